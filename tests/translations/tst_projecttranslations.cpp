// The translation file against the sources, the programs picking it by locale, and the
// command line speaking it.
#include "projecttranslations.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The paths of the program, of lupdate, of the translation file and of the list of sources come in
// as macros from the build. The command line tests start velmora as a process of its own, while
// pickedByLocale calls VelmoraTranslationFor directly.
class tst_ProjectTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated();
    void pickedByLocale_data();
    void pickedByLocale();
    void commandLineFollowsLocale_data();
    void commandLineFollowsLocale();
    void cLocaleOutranksLanguage();
};

namespace {

// A file that cannot be opened gives an empty array. Parsed as XML, that is a premature end of the
// document, which the hasError() check in everyTextIsTranslated reports.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one run left behind. The default exit code of -1 also stands for a run that did not start,
// timed out or crashed, and differs from the codes the tests expect (0, 1 and 2).
struct VelmoraRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

/// velmora run with arguments in a fresh folder holding the empty files `files`, with
/// LC_ALL set to locale and LANGUAGE to language, and nothing else that names a language.
VelmoraRun runVelmora(const QString &locale, const QStringList &arguments, const QStringList &files = {},
                      const QString &language = QString())
{
    QTemporaryDir dir;
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LANG", "LC_MESSAGES"})
        environment.remove(QLatin1String(name));
    // LC_ALL outranks LANG and the single LC_ variables, so one value settles the locale. LANGUAGE
    // is a list of preferred languages that can override it, so it is set only when a test asks
    // for it.
    environment.insert(QStringLiteral("LC_ALL"), locale);
    if (!language.isEmpty())
        environment.insert(QStringLiteral("LANGUAGE"), language);
    // Declared after dir and so destroyed before it: a program still running after the timeout is
    // killed before its folder is removed.
    QProcess velmora;
    velmora.setProcessEnvironment(environment);
    velmora.setWorkingDirectory(dir.path());
    velmora.start(QStringLiteral(VELMORA_PROGRAM), arguments);
    // waitForFinished is false for a program that could not be started too, so that case also ends
    // with the exit code of -1.
    if (!velmora.waitForFinished(60000) || velmora.exitStatus() != QProcess::NormalExit)
        return {};
    return {velmora.exitCode(), QString::fromUtf8(velmora.readAllStandardOutput()),
            QString::fromUtf8(velmora.readAllStandardError())};
}

} // namespace

// A text added or changed in the code without its translation would reach the user
// as written: English on a Spanish command line, or the old wording.
void tst_ProjectTranslations::everyTextIsTranslated()
{
    QTemporaryDir dir;
    const QString refreshed = dir.filePath(QStringLiteral("velmora_es.ts"));
    // lupdate rewrites the file it is given, so it works on a copy and the project's file stays as
    // it was.
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_TS_FILE), refreshed));
    QProcess lupdate;
    // Locations are left out, so a text that merely moved in the sources makes no difference.
    // Entries whose text is gone from the sources are dropped, so a leftover makes the copy differ
    // from the project's file below. The @ names a file that lists the sources.
    lupdate.start(QStringLiteral(VELMORA_LUPDATE),
                  {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                   QStringLiteral("@" VELMORA_TRANSLATED_SOURCES_LIST), QStringLiteral("-ts"), refreshed});
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    // Each message whose translation is missing or marked (unfinished, vanished).
    QStringList untranslated;
    int messages = 0;
    QString context;
    QString source;
    QXmlStreamReader reader(readAll(refreshed));
    // A context holds its name before its messages, and a message its source before its
    // translation. The last name and source read therefore belong to the translation at hand, and
    // are reported as "context: source".
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("TS") || name == QLatin1String("context") || name == QLatin1String("message")) {
            // The comparison counts as 1 for a message and as 0 for the two outer elements.
            messages += name == QLatin1String("message");
            continue; // what they hold comes next
        }
        if (name == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (name == QLatin1String("source")) {
            source = reader.readElementText();
        } else if (name == QLatin1String("translation")) {
            // A finished translation has no type attribute, so its presence is enough, whatever
            // its value.
            const bool marked = reader.attributes().hasAttribute(QLatin1String("type"));
            // A plural message keeps its texts in child elements. IncludeChildElements gathers
            // them, where the default would raise an error at the first child.
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (marked || text.isEmpty())
                untranslated << context + QStringLiteral(": ") + source;
        } else {
            // Skipping the whole element keeps anything nested in it from being taken for a
            // context's name or a message's source.
            reader.skipCurrentElement();
        }
    }
    // Malformed XML ends the loop early; without this check the messages after the error would go
    // unread and pass as translated.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("not translated (run the update_translations target "
                                                               "and translate them):\n")
                                                + untranslated.join(u'\n')));
    // A file without any message would pass the check above as well.
    QVERIFY(messages > 0);
    // Compares byte for byte, so an entry that lupdate would add, drop or reword fails here even
    // when each text has a translation.
    QVERIFY2(readAll(refreshed) == readAll(QStringLiteral(VELMORA_TS_FILE)),
             "velmora_es.ts is not what lupdate makes of the sources: run the update_translations target");
}

void tst_ProjectTranslations::pickedByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("spanish");

    // The country must not matter: es_MX gets the same file as es_ES and as the bare language.
    QTest::newRow("Spain") << QStringLiteral("es_ES") << true;
    QTest::newRow("Mexico") << QStringLiteral("es_MX") << true;
    QTest::newRow("Spanish alone") << QStringLiteral("es") << true;
    QTest::newRow("English") << QStringLiteral("en_GB") << false;
    QTest::newRow("French") << QStringLiteral("fr_FR") << false;
    QTest::newRow("C") << QStringLiteral("C") << false;
}

void tst_ProjectTranslations::pickedByLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, spanish);
    const QString path = VelmoraTranslationFor(QLocale(locale));
    // Both checks are needed: for fr_FR a path to some other file would pass the first and fail
    // the second.
    QCOMPARE(path.endsWith(QLatin1String("/velmora_es.qm")), spanish);
    QCOMPARE(path.isEmpty(), !spanish);
}

void tst_ProjectTranslations::commandLineFollowsLocale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    // One code serves both runs: the language may change the words, not the outcome.
    QTest::addColumn<int>("exitCode");
    // Each is looked for in the run's standard output and error together; neither
    // language's may show in the other's run.
    QTest::addColumn<QStringList>("spanish");
    QTest::addColumn<QStringList>("english");
    // What scripts read is the same whatever the locale.
    QTest::addColumn<bool>("sameOutput");

    // Used by the conversion row, whose folder holds abc, song.wav and song.mp3 but no
    // missing.wav. Two sources fail, and song.wav is kept back because song.mp3 exists; hence 0
    // converted, 2 failed, 1 kept and the exit code 1.
    const QString mp3 = QStringLiteral("MP3 Sound (MP3)");
    // The pieces come from the usage line, an option's placeholder and a heading, so a help text
    // translated only in part fails.
    QTest::newRow("help") << QStringList{"--help"} << QStringList() << 0
                          << QStringList{"Uso: velmora [ARCHIVO]...\n", "  --preset NOMBRE ", "\nEstado de salida:\n"}
                          << QStringList{"Usage: velmora [FILE]...\n", "  --preset NAME ", "\nExit status:\n"} << false;
    QTest::newRow("usage error")
        << QStringList{"--jobs", "0", "a.wav"} << QStringList() << 2
        << QStringList{"velmora: número de trabajos no válido '0'", "Pruebe 'velmora --help' para más información."}
        << QStringList{"velmora: invalid number of jobs '0'", "Try 'velmora --help' for more information."} << false;
    QTest::newRow("version") << QStringList{"--version"} << QStringList() << 0
                             << QStringList{"\nLicencia GPL-3.0-or-later: "}
                             << QStringList{"\nLicense GPL-3.0-or-later: "} << false;
    // Nothing here needs a converter: the queue refuses a name too short to name an
    // output, and keeps an output that exists, before it would start one.
    QTest::newRow("conversion")
        << QStringList{"--preset", mp3, "missing.wav", "abc", "song.wav"} << QStringList{"abc", "song.wav", "song.mp3"}
        << 1
        << QStringList{"velmora: no se puede convertir 'missing.wav': ",
                       "velmora: error en 'abc': El nombre abc es demasiado corto para nombrar una salida",
                       "/song.mp3': ya existe (--overwrite lo sustituye)\n",
                       "velmora: 0 convertidos, 2 con error, 1 conservado\n"}
        << QStringList{"velmora: cannot convert 'missing.wav': ",
                       "velmora: failed 'abc': The name abc is too short to name an output",
                       "/song.mp3': it exists (--overwrite replaces it)\n", "velmora: 0 converted, 2 failed, 1 kept\n"}
        << false;
    QTest::newRow("info") << QStringList{"--info", "missing.mp4"} << QStringList() << 1
                          << QStringList{"velmora: no se puede describir 'missing.mp4': no existe el archivo\n"}
                          << QStringList{"velmora: cannot describe 'missing.mp4': no such file\n"} << false;
    // The message must follow the language while standard output stays the same in both runs. That
    // output may not be empty, so something has to be printed there even for a missing file.
    QTest::newRow("info as JSON") << QStringList{"--info", "--json", "missing.mp4"} << QStringList() << 1
                                  << QStringList{"velmora: no se puede describir 'missing.mp4'"}
                                  << QStringList{"velmora: cannot describe 'missing.mp4'"} << true;
    // There are no texts to look for: this row rests on the exit code and on the equal output.
    QTest::newRow("preset list") << QStringList{"--list-presets"} << QStringList() << 0 << QStringList()
                                 << QStringList() << true;
}

void tst_ProjectTranslations::commandLineFollowsLocale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QStringList, spanish);
    QFETCH(QStringList, english);
    QFETCH(bool, sameOutput);

    // es_ES.UTF-8 need not be a locale the system has: Qt reads the name alone.
    const VelmoraRun inSpanish = runVelmora(QStringLiteral("es_ES.UTF-8"), arguments, files);
    // In the C locale the program keeps the texts as written in its code, which are English.
    const VelmoraRun inEnglish = runVelmora(QStringLiteral("C"), arguments, files);
    const QString saidInSpanish = inSpanish.output + inSpanish.errors;
    const QString saidInEnglish = inEnglish.output + inEnglish.errors;
    // Checked before the texts and shown with what was printed, so that a failed run is reported
    // as such and not as a missing translation.
    QVERIFY2(inSpanish.exitCode == exitCode, qPrintable(saidInSpanish));
    QVERIFY2(inEnglish.exitCode == exitCode, qPrintable(saidInEnglish));
    for (const QString &text : spanish) {
        QVERIFY2(saidInSpanish.contains(text), qPrintable(text + QStringLiteral("\nnot in:\n") + saidInSpanish));
        // Searching the other run as well catches a piece that reads the same in both languages
        // and would prove nothing.
        QVERIFY2(!saidInEnglish.contains(text), qPrintable(text + QStringLiteral("\nin:\n") + saidInEnglish));
    }
    for (const QString &text : english) {
        QVERIFY2(saidInEnglish.contains(text), qPrintable(text + QStringLiteral("\nnot in:\n") + saidInEnglish));
        QVERIFY2(!saidInSpanish.contains(text), qPrintable(text + QStringLiteral("\nin:\n") + saidInSpanish));
    }
    if (sameOutput) {
        // Two runs that both print nothing would be equal too.
        QVERIFY(!inEnglish.output.isEmpty());
        QCOMPARE(inSpanish.output, inEnglish.output);
    }
}

// Scripts set LC_ALL=C to read the messages; a LANGUAGE left in the user's environment
// must not translate them, as it would not translate other programs' (gettext's rule).
void tst_ProjectTranslations::cLocaleOutranksLanguage()
{
    const VelmoraRun run = runVelmora(QStringLiteral("C"), {QStringLiteral("--help")}, {}, QStringLiteral("es_ES:es"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.startsWith(QLatin1String("Usage: velmora [FILE]...\n")), qPrintable(run.output));
    // The counterpart: under a locale other than C the LANGUAGE list wins, so a French locale with
    // a Spanish list speaks Spanish. It also shows that the variable does reach the program,
    // without which the first check would prove little.
    const VelmoraRun spanish = runVelmora(QStringLiteral("fr_FR.UTF-8"), {QStringLiteral("--help")}, {},
                                          QStringLiteral("es_ES:es"));
    QVERIFY2(spanish.output.startsWith(QLatin1String("Uso: velmora [ARCHIVO]...\n")), qPrintable(spanish.output));
}

QTEST_GUILESS_MAIN(tst_ProjectTranslations)
#include "tst_projecttranslations.moc"
