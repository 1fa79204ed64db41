// The help and the manual page: both made from the option table the parser reads,
// so every option is told in both and only what the parser takes is told; the
// terminal's lines fit, and the manual page's markup cannot be broken by a text.
#include "commandlinehelp.h"
#include "invocation.h"
#include "presettable.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// ParseInvocation is fed a list of byte arrays, as a program's arguments arrive, so the test's
// strings are encoded as UTF-8 first.
QList<QByteArray> words(const QStringList &texts)
{
    QList<QByteArray> arguments;
    for (const QString &text : texts)
        arguments << text.toUtf8();
    return arguments;
}

/// The line of text that holds needle, or an empty string.
QString lineWith(const QString &text, const QString &needle)
{
    for (const QString &line : text.split(u'\n')) {
        if (line.contains(needle))
            return line;
    }
    return QString();
}

/// An option's spelling as the manual page marks it up.
QString roffOption(const QString &option)
{
    // The option is copied before the replacement because QString::replace edits in place. For
    // "--list-presets" the result is \fB\-\-list\-presets\fR. The closing \fR also matters to the
    // searches below: a name that is merely the beginning of a longer one does not match.
    return QStringLiteral("\\fB") + QString(option).replace(u'-', QLatin1String("\\-")) + QStringLiteral("\\fR");
}

// Fixed facts, so that the page can be compared with literal text: version and date come back in
// the .TH line, and "ffmpeg(1)" comes back as ".BR ffmpeg (1)".
ManualFacts facts()
{
    ManualFacts facts;
    facts.version = QStringLiteral("1.0");
    facts.date = QStringLiteral("2026-12-16");
    facts.seeAlso = {QStringLiteral("ffmpeg(1)")};
    return facts;
}

} // namespace

class tst_CommandLineHelp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus _data, and runs the test once for
    // each row that one adds.
    void everyOptionIsTold_data();
    void everyOptionIsTold();
    void onlyWhatTheParserTakesIsTold();
    void helpFitsTheTerminal();
    void manualPageLayout();
    void manualPageListsThePresets();
    void roffMarkup_data();
    void roffMarkup();
    void terminalColumns();
    void versionStatesTheLicence();
};

// One row for each long option. A new option needs a row here and a higher count in
// onlyWhatTheParserTakesIsTold, which walks the same options from the other side.
void tst_CommandLineHelp::everyOptionIsTold_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    // Empty when no default is checked. Otherwise the value must end the option's text in both
    // outputs, "[mpeg4]" on the terminal and "(default: mpeg4)." in the manual.
    QTest::addColumn<QString>("defaultValue");

    QTest::newRow("preset") << "--preset" << "NAME" << QString();
    QTest::newRow("dest") << "--dest" << "DIR" << QString();
    QTest::newRow("jobs") << "--jobs" << "N" << QString();
    QTest::newRow("overwrite") << "--overwrite" << QString() << QString();
    QTest::newRow("skip-existing") << "--skip-existing" << QString() << QString();
    QTest::newRow("list-presets") << "--list-presets" << QString() << QString();
    QTest::newRow("help") << "--help" << QString() << QString();
    QTest::newRow("version") << "--version" << QString() << QString();
    QTest::newRow("info") << "--info" << QString() << QString();
    QTest::newRow("json") << "--json" << QString() << QString();
    QTest::newRow("estimate") << "--estimate" << QString() << QString();
    QTest::newRow("video-codec") << "--video-codec" << "CODEC" << "mpeg4";
    QTest::newRow("video-bitrate") << "--video-bitrate" << "KBPS" << "360";
    QTest::newRow("frame-rate") << "--frame-rate" << "FPS" << "29.97";
    QTest::newRow("size") << "--size" << "WxH" << "320x240";
    QTest::newRow("extension") << "--extension" << ".EXT" << ".avi";
    QTest::newRow("same-quality") << "--same-quality" << QString() << QString();
    QTest::newRow("deinterlace") << "--deinterlace" << QString() << QString();
    QTest::newRow("audio-codec") << "--audio-codec" << "CODEC" << "mp2";
    QTest::newRow("audio-bitrate") << "--audio-bitrate" << "KBPS" << "128";
    QTest::newRow("sample-rate") << "--sample-rate" << "HZ" << "44100";
    QTest::newRow("channels") << "--channels" << "mono|stereo" << "stereo";
}

void tst_CommandLineHelp::everyOptionIsTold()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(QString, defaultValue);

    // The spelling has to be escaped in the pattern below: the bar in "mono|stereo" would
    // otherwise split the pattern into alternatives, and the dot in ".EXT" would match any
    // character. The two spaces or line end required after it stop an option listed with an
    // unexpected value from matching.
    const QString spelling = value.isEmpty() ? option : option + u' ' + value;
    const QStringList lines = HelpText().split(u'\n');
    // The option's line, its text beside it or below it, and the text's further lines.
    const QRegularExpression start(QStringLiteral("^  (-h, |    )?") + QRegularExpression::escape(spelling)
                                   + QStringLiteral("( {2,}|$)"));
    // When nothing matches, at ends up equal to lines.size(), so the check after the loop has to
    // come before lines.at(at) is read.
    qsizetype at = 0;
    while (at < lines.size() && !start.match(lines.at(at)).hasMatch())
        ++at;
    QVERIFY2(at < lines.size(), qPrintable(HelpText()));
    QString text = lines.at(at);
    // Further lines of a description are indented by 24 spaces. An option's own line starts with
    // two or six, so the next option ends the loop, as does a blank line.
    while (++at < lines.size() && lines.at(at).startsWith(QString(24, u' ')))
        text += lines.at(at);
    // Collapsing the column padding makes the length check count real text. "--jobs N" has 8
    // characters, so its joined text needs at least 17, and an option with no description fails.
    text = text.simplified();
    QVERIFY2(text.size() > spelling.size() + 8, qPrintable(text));
    if (!defaultValue.isEmpty())
        QVERIFY2(text.endsWith(QStringLiteral("[%1]").arg(defaultValue)), qPrintable(text));

    const QStringList page = ManualPage(InvocationHelp(), facts()).split(u'\n');
    // The search starts at 1 because the line before the match is read afterwards.
    qsizetype pageAt = 1;
    // An option with a short form begins its line with that form, each half in bold by itself, so
    // "--help" would not be found by its long name alone.
    const QString shortAndLong = roffOption(QStringLiteral("-h")) + QStringLiteral(", ") + roffOption(option);
    while (pageAt < page.size() && !page.at(pageAt).startsWith(roffOption(option))
           && !page.at(pageAt).startsWith(shortAndLong))
        ++pageAt;
    QVERIFY2(pageAt < page.size(), qPrintable(option));
    // In man(7), .TP makes the next line the tag and what follows its indented text. Without it,
    // the option would run into the paragraph before.
    QCOMPARE(page.at(pageAt - 1), QStringLiteral(".TP"));
    // value() gives an empty string past the end of the page, so a missing description fails the
    // check instead of reading out of range.
    if (!defaultValue.isEmpty())
        QVERIFY2(page.value(pageAt + 1).endsWith(QStringLiteral("(default: %1).").arg(defaultValue)),
                 qPrintable(page.value(pageAt + 1)));
}

// The reverse of everyOptionIsTold: it starts from the help's own sections and asks the parser
// about each name found there.
void tst_CommandLineHelp::onlyWhatTheParserTakesIsTold()
{
    int told = 0;
    for (const HelpSection &section : InvocationHelp().sections) {
        for (const HelpOption &option : section.options) {
            // Takes the long name out of the listed spelling: "-h, --help" gives "--help", and
            // "--jobs N" gives "--jobs".
            const QString longName = QRegularExpression(QStringLiteral("--[a-z-]+")).match(option.names).captured();
            QVERIFY2(!longName.isEmpty(), qPrintable(option.names));
            // Anything after the long name is a value's placeholder: "--jobs N" does not end with
            // "--jobs", so it takes a value, while "-h, --help" does end with "--help".
            const bool takesValue = !option.names.endsWith(longName);
            QStringList arguments{longName};
            if (takesValue)
                arguments << QStringLiteral("mono");
            // "mono" suits --channels but not, say, a bit rate. That does no harm, since just two
            // errors are looked for: an unknown option and a missing argument. A complaint about
            // the value itself passes.
            const Invocation invocation = ParseInvocation(words(arguments));
            QVERIFY2(!invocation.error.startsWith(QLatin1String("unrecognized option")), qPrintable(invocation.error));
            QVERIFY2(!invocation.error.contains(QLatin1String("requires an argument")), qPrintable(invocation.error));
            ++told;
        }
    }
    // Without the count, the loops would also pass on an empty table. It equals the number of rows
    // in everyOptionIsTold_data.
    QCOMPARE(told, 22);
}

void tst_CommandLineHelp::helpFitsTheTerminal()
{
    const QStringList lines = HelpText().split(u'\n');
    // Keeps the loop below from passing on an empty or nearly empty text.
    QVERIFY(lines.size() > 20);
    for (const QString &line : lines) {
        // One column less than the usual 80.
        QVERIFY2(line.size() <= 79, qPrintable(line));
        QVERIFY2(!line.endsWith(u' '), qPrintable(line));
    }
    QVERIFY(HelpText().startsWith(QLatin1String("Usage: velmora [FILE]...\n")));
    QVERIFY(HelpText().contains(QLatin1String("\nExit status:\n 0  every file was converted, or with --skip-existing")));
}

void tst_CommandLineHelp::manualPageLayout()
{
    const QString page = ManualPage(InvocationHelp(), facts());
    QVERIFY2(page.contains(QLatin1String("\n.TH VELMORA 1 2026-12-16 \"velmora 1.0\" \"User Commands\"\n")),
             qPrintable(page));
    QVERIFY(page.contains(QLatin1String("\n.SH NAME\nvelmora \\- convert audio and video files\n")));
    // indexOf gives -1 for a missing section, which is never greater than previous, so this one
    // comparison catches both a missing heading and one out of order.
    qsizetype previous = -1;
    for (const char *section : {".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SS \"Describing and estimating\"",
                                ".SS \"Custom format\"",
                                ".SH \"PRESETS\"", ".SH NOTES", ".SH \"EXIT STATUS\"", ".SH \"SEE ALSO\""}) {
        const qsizetype at = page.indexOf(QLatin1String(section));
        QVERIFY2(at > previous, section);
        previous = at;
    }
    // Every line that begins with a dot is a request of man(7); a text that happened
    // to begin with one would vanish from the page.
    static const QRegularExpression request(QStringLiteral("^\\.(\\\\\"|TH|SH|SS|PP|TP|B|BR|nf|fi)( |$)"));
    for (const QString &line : page.split(u'\n', Qt::SkipEmptyParts)) {
        // An apostrophe at the start of a line also introduces a request in roff. The pattern
        // accepts none of those, so such a line fails.
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            QVERIFY2(request.match(line).hasMatch(), qPrintable(line));
    }
    QVERIFY(page.contains(QLatin1String("\n.BR ffmpeg (1)\n")));
}

void tst_CommandLineHelp::manualPageListsThePresets()
{
    const QString page = ManualPage(InvocationHelp(), facts());
    // Cuts out the part between the PRESETS heading and the next .SH, so that a preset's name
    // mentioned elsewhere on the page does not count.
    const QString presets = page.section(QStringLiteral(".SH \"PRESETS\"\n"), 1).section(QStringLiteral("\n.SH"), 0, 0);
    const QList<Preset> &rows = PresetTable::rows();
    QVERIFY(!rows.isEmpty());
    for (const Preset &preset : rows) {
        // The name must fill a whole line, so a name contained in a longer one is not enough. The
        // \& prints nothing, but keeps a name that starts with a dot or an apostrophe from being
        // read as a request.
        const QString line = QStringLiteral("\n\\&") + QString(preset.name).replace(u'-', QLatin1String("\\-")) + u'\n';
        QVERIFY2(presets.contains(line), qPrintable(preset.name));
    }
}

// Each expected text starts and ends with a line break, so it describes the whole output line. It
// also shows what is done to every description: a final full stop is added, and a phrase gets a
// capital.
void tst_CommandLineHelp::roffMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a leading dot is not a request") << ".hidden file" << "\n\\&.hidden file.\n";
    QTest::newRow("a phrase begins a sentence") << "say less" << "\nSay less.\n";
    QTest::newRow("a leading apostrophe is not a request") << "'quoted' name" << "\n\\&'quoted' name.\n";
    // With the C++ escapes removed, C:\music becomes C:\emusic: \e is roff's way to print a
    // backslash, where a bare \m would be read as an escape.
    QTest::newRow("a backslash is printed") << "C:\\music" << "\nC:\\emusic.\n";
    QTest::newRow("hyphens are minus signs") << "A first-start" << "\nA first\\-start.\n";
    QTest::newRow("options are bold") << "See --list-presets" << "\nSee \\fB\\-\\-list\\-presets\\fR.\n";
    QTest::newRow("a lone double dash is plain") << "Use -- first" << "\nUse \\-\\- first.\n";
    // An upper-case word is set in italics in an option's spelling or a usage line, as VALUE and
    // FILE are below, but not in a description.
    QTest::newRow("capitals in prose stay plain") << "Stopped by SIGINT" << "\nStopped by SIGINT.\n";
}

void tst_CommandLineHelp::roffMarkup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CommandLineHelp help;
    help.program = QStringLiteral("tool");
    help.summary = QStringLiteral("Do things.");
    help.usages = {QStringLiteral("[FILE]...")};
    HelpSection section;
    // The last field is the default. It is left empty so that no "(default: ...)" follows the text
    // under test.
    section.options = {{QStringLiteral("--name VALUE"), text, QString()}};
    help.sections = {section};
    const QString page = ManualPage(help, facts());
    QVERIFY2(page.contains(expected), qPrintable(page));
    QVERIFY2(page.contains(QLatin1String("\n.TP\n\\fB\\-\\-name\\fR \\fIVALUE\\fR\n")), qPrintable(page));
    QVERIFY2(page.contains(QLatin1String("\n\\fBtool\\fR [\\fIFILE\\fR]...\n")), qPrintable(page));
}

void tst_CommandLineHelp::terminalColumns()
{
    CommandLineHelp help;
    help.program = QStringLiteral("tool");
    help.summary = QStringLiteral("Do things.");
    help.usages = {QStringLiteral("[FILE]...")};
    HelpSection section;
    // 149 characters, while 79 columns less the indent of 24 leave 55, so the text must wrap onto
    // at least three lines.
    const QString longText = QStringLiteral("word ").repeated(30).trimmed();
    section.options = {{QStringLiteral("-q, --quiet"), QStringLiteral("say less"), QString()},
                       {QStringLiteral("--level N"), longText, QStringLiteral("3")},
                       {QStringLiteral("--a-very-long-option-name VALUE"), QStringLiteral("on its own line"), QString()}};
    help.sections = {section};
    const QString text = TerminalHelp(help);
    const QStringList lines = text.split(u'\n');
    // "  -q, --quiet" takes 13 columns, and 11 spaces bring the text to column 24.
    QVERIFY2(lines.contains(QStringLiteral("  -q, --quiet           say less")), qPrintable(text));
    // A long-only option lines up with the long names of those that have a short one.
    const qsizetype level = lines.indexOf(lineWith(text, QStringLiteral("--level")));
    QVERIFY2(lines.at(level).startsWith(QLatin1String("      --level N         word word")), qPrintable(text));
    QVERIFY2(lines.at(level + 1).startsWith(QString(24, u' ') + QStringLiteral("word")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("word [3]\n")), qPrintable(text));
    // Six spaces and this 31-character spelling reach column 37, past the start of the text
    // column, so the description moves to the next line.
    QVERIFY2(text.contains(QLatin1String("      --a-very-long-option-name VALUE\n") + QString(24, u' ')
                           + QLatin1String("on its own line\n")),
             qPrintable(text));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 79, qPrintable(line));
}

void tst_CommandLineHelp::versionStatesTheLicence()
{
    const QStringList lines = VersionText().split(u'\n', Qt::SkipEmptyParts);
    // VELMORA_VERSION has to be a string literal macro, since it is joined to the text before it
    // at compile time.
    QCOMPARE(lines.value(0), QStringLiteral("velmora (Velmora) " VELMORA_VERSION));
    QVERIFY2(lines.value(1).startsWith(QLatin1String("Copyright (C) ")), qPrintable(VersionText()));
    QVERIFY2(lines.value(2).startsWith(QLatin1String("License GPL-3.0-or-later: GNU GPL version 3 or later")),
             qPrintable(VersionText()));
    QVERIFY2(VersionText().contains(QLatin1String("There is NO WARRANTY")), qPrintable(VersionText()));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CommandLineHelp)
#include "tst_commandlinehelp.moc"
