/*
 * Formats one CommandLineHelp in two ways, as plain text for a terminal and as man(7) source.
 * TerminalHelp passes running text through wrapped, which breaks lines itself, while ManualPage
 * leaves the filling to the man formatter and passes text through roffLine for escaping and fonts.
 * Both take an option's text from optionText, which places the default value differently for each.
 * The functions share no mutable state: each builds and returns a string, so they can be called in
 * any order.
 */
#include "commandlinehelp.h"

#include "commandlinetext.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype LineWidth = 79;
/// Where an option's text starts, as in GNU programs' help.
constexpr qsizetype TextColumn = 24;

/// text broken between words into lines of at most LineWidth columns, the first
/// after firstPrefix, the others after restPrefix; each line ends with a newline.
QString wrapped(const QString &text, const QString &firstPrefix, const QString &restPrefix)
{
    // Runs of spaces collapse, since the split drops empty parts. Empty text still gives
    // firstPrefix and a newline.
    QString out;
    QString line = firstPrefix;
    bool lineHasWord = false;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the joining space: after 70 characters a word of 8 still fits (79), one of 9
        // starts a new line. Requiring a word on the line first means that a word too long for any
        // line overflows instead of leaving a bare prefix above it.
        if (lineHasWord && line.size() + 1 + word.size() > LineWidth) {
            out += line + u'\n';
            line = restPrefix;
            lineHasWord = false;
        }
        if (lineHasWord)
            line += u' ';
        line += word;
        lineHasWord = true;
    }
    return out + line + u'\n';
}

// True for "-h, --help", false for "--preset NAME".
bool hasShortName(const HelpOption &option)
{
    return option.names.startsWith(u'-') && !option.names.startsWith(QLatin1String("--"));
}

QString optionText(const HelpOption &option, bool inBrackets)
{
    if (option.defaultValue.isEmpty())
        return option.text;
    if (inBrackets)
        return option.text + QStringLiteral(" [") + option.defaultValue + u']';
    return option.text + QStringLiteral(" (default: ") + option.defaultValue + u')';
}

/// text with what man(7) would read as markup made literal.
QString roffEscaped(const QString &text)
{
    // Working character by character keeps the backslashes added here from being escaped again. A
    // plain hyphen may be typeset as a typographic one, which can't be pasted into a shell, hence
    // the escaped form.
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QLatin1String("\\e");
        else if (c == u'-')
            out += QLatin1String("\\-");
        else
            out += c;
    }
    return out;
}

/// A line of text for man(7): option names in bold and, when withValues, the names of
/// their values (words in capitals) in italics.
QString roffLine(const QString &text, bool withValues)
{
    // The lookbehind keeps a hyphen inside a word, as in "re-encode", from starting an option.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z0-9-]*"));
    // The second alternative takes any word that begins with a capital, so it suits usages and
    // option names but would set the first word of a prose sentence in italics.
    static const QRegularExpression optionOrValue(
        QStringLiteral("(?<![\\w-])--?[a-z][a-z0-9-]*|\\b[A-Z][A-Za-z0-9]*\\b"));
    const QRegularExpression &markup = withValues ? optionOrValue : option;
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &match : markup.globalMatch(text)) {
        // The text between matches and the match are escaped separately, so the font changes put
        // around the match stay live markup. "--preset NAME" becomes a bold option, a plain space
        // and an italic value.
        out += roffEscaped(text.mid(done, match.capturedStart() - done));
        const QString word = match.captured();
        const bool isOption = word.startsWith(u'-');
        out += (isOption ? QLatin1String("\\fB") : QLatin1String("\\fI")) + roffEscaped(word) + QLatin1String("\\fR");
        done = match.capturedEnd();
    }
    out += roffEscaped(text.mid(done));
    // A line starting with a dot or an apostrophe would be read as a request.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QLatin1String("\\&"));
    return out;
}

QString sentence(const QString &phrase)
{
    // An empty phrase stays empty, so callers never print a lone full stop.
    if (phrase.isEmpty() || phrase.endsWith(u'.'))
        return phrase;
    return phrase + u'.';
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

QString TerminalHelp(const CommandLineHelp &help)
{
    QString out;
    for (qsizetype i = 0; i < help.usages.size(); ++i) {
        // The two prefixes are as wide as each other, so that the forms line up.
        const QString prefix = (i == 0 ? CommandLine::tr("Usage: ") : CommandLine::tr("  or:  ")) + help.program + u' ';
        out += wrapped(help.usages.at(i), prefix, QString(prefix.size(), u' '));
    }
    out += help.summary + u'\n';
    for (const QString &paragraph : help.description)
        out += u'\n' + wrapped(paragraph, QString(), QString());

    for (const HelpSection &section : help.sections) {
        out += u'\n';
        // When some option here has a short name, the others are indented by four more columns,
        // the width of "-h, ", so that the long names line up.
        const bool anyShort = std::any_of(section.options.cbegin(), section.options.cend(), hasShortName);
        const bool anyDefault = std::any_of(section.options.cbegin(), section.options.cend(),
                                            [](const HelpOption &option) { return !option.defaultValue.isEmpty(); });
        if (!section.heading.isEmpty()) {
            QString intro = section.intro;
            // Added before sentence() runs, so the full stop lands after it.
            if (anyDefault)
                intro += CommandLine::tr(", shown in brackets");
            out += wrapped(section.heading + QStringLiteral(": ") + sentence(intro), QString(), QString());
        }
        for (const HelpOption &option : section.options) {
            QString names = QStringLiteral("  ");
            if (anyShort && !hasShortName(option))
                names += QStringLiteral("    ");
            names += option.names;
            const QString indent(TextColumn, u' ');
            // At least two spaces must separate names from text. "      --preset NAME" takes 19
            // columns and is padded to 24; names of 22 columns still fit, and from 23 on the text
            // starts on the next line.
            if (names.size() + 2 > TextColumn) {
                out += names + u'\n';
                out += wrapped(optionText(option, true), indent, indent);
            } else {
                out += wrapped(optionText(option, true), names.leftJustified(TextColumn), indent);
            }
        }
    }

    for (const QString &paragraph : help.notes)
        out += u'\n' + wrapped(paragraph, QString(), QString());

    if (!help.exitStatuses.isEmpty()) {
        out += u'\n' + CommandLine::tr("Exit status:") + u'\n';
        // For a one-digit status the first prefix is four columns wide, the same as the indent of
        // the following lines.
        for (const auto &[status, meaning] : help.exitStatuses)
            out += wrapped(meaning, QStringLiteral(" ") + status + QStringLiteral("  "), QStringLiteral("    "));
    }
    return out;
}

QString ManualPage(const CommandLineHelp &help, const ManualFacts &facts)
{
    // The NAME section conventionally holds a short phrase, not a sentence, so this copy loses its
    // full stop and initial capital. DESCRIPTION below uses the untouched summary.
    QString summary = help.summary;
    if (summary.endsWith(u'.'))
        summary.chop(1);
    if (!summary.isEmpty())
        summary[0] = summary.at(0).toLower();

    QString out;
    out += QStringLiteral(".\\\" Made from the program's option table when it is built.\n");
    // These values go in unescaped, and the date is unquoted, so a space in it would split it into
    // two arguments.
    out += QStringLiteral(".TH %1 1 %2 \"%3 %4\" \"User Commands\"\n")
               .arg(help.program.toUpper(), facts.date, help.program, facts.version);
    out += QStringLiteral(".SH NAME\n") + roffEscaped(help.program) + QStringLiteral(" \\- ") + roffEscaped(summary)
         + u'\n';

    // Filling is turned off so that each usage keeps its own line, and must be turned on again for
    // the prose that follows.
    out += QStringLiteral(".SH SYNOPSIS\n.nf\n");
    for (const QString &usage : help.usages)
        out += QStringLiteral("\\fB") + roffEscaped(help.program) + QStringLiteral("\\fR ") + roffLine(usage, true)
             + u'\n';
    out += QStringLiteral(".fi\n");

    out += QStringLiteral(".SH DESCRIPTION\n") + roffLine(help.summary, false) + u'\n';
    for (const QString &paragraph : help.description)
        out += QStringLiteral(".PP\n") + roffLine(paragraph, false) + u'\n';

    out += QStringLiteral(".SH OPTIONS\n");
    for (const HelpSection &section : help.sections) {
        if (!section.heading.isEmpty())
            out += QStringLiteral(".SS \"") + section.heading + QStringLiteral("\"\n");
        if (!section.intro.isEmpty())
            out += QStringLiteral(".PP\n") + roffLine(capitalised(sentence(section.intro)), false) + u'\n';
        for (const HelpOption &option : section.options) {
            // .TP takes the next line as the tag and what follows as its indented body, so the
            // names must stay on a single line.
            out += QStringLiteral(".TP\n") + roffLine(option.names, true) + u'\n';
            // The default is appended before the full stop, giving "Text (default: x)."
            // Capitalising comes before roffLine, whose result may begin with a backslash instead
            // of a letter.
            out += roffLine(capitalised(sentence(optionText(option, false))), false) + u'\n';
        }
    }

    if (!help.list.isEmpty()) {
        out += QStringLiteral(".SH \"") + help.listHeading.toUpper() + QStringLiteral("\"\n");
        if (!help.listIntro.isEmpty())
            out += roffLine(help.listIntro, false) + QStringLiteral("\n.PP\n");
        out += QStringLiteral(".nf\n");
        // The prefix has no width, so an item that already got one from roffLine for a leading dot
        // or apostrophe looks the same with two.
        for (const QString &item : help.list)
            out += roffLine(item, false).prepend(QLatin1String("\\&")) + u'\n';
        out += QStringLiteral(".fi\n");
    }

    if (!help.notes.isEmpty()) {
        out += QStringLiteral(".SH NOTES\n");
        // .SH already begins a paragraph, so .PP is needed just between notes.
        for (qsizetype i = 0; i < help.notes.size(); ++i)
            out += (i == 0 ? QString() : QStringLiteral(".PP\n")) + roffLine(help.notes.at(i), false) + u'\n';
    }

    if (!help.exitStatuses.isEmpty()) {
        out += QStringLiteral(".SH \"EXIT STATUS\"\n");
        for (const auto &[status, meaning] : help.exitStatuses)
            out += QStringLiteral(".TP\n.B ") + roffEscaped(status) + u'\n' + roffLine(capitalised(sentence(meaning)), false) + u'\n';
    }

    if (!facts.seeAlso.isEmpty()) {
        out += QStringLiteral(".SH \"SEE ALSO\"\n");
        for (qsizetype i = 0; i < facts.seeAlso.size(); ++i) {
            const QString &page = facts.seeAlso.at(i);
            // Splits "ffmpeg(1)" into "ffmpeg" and "(1)". .BR sets its arguments alternately in
            // bold and roman and joins them without a space, and the comma sticks to the roman
            // part. Each entry needs its bracket, as that is where the two arguments are divided.
            const qsizetype bracket = page.indexOf(u'(');
            out += QStringLiteral(".BR ") + roffEscaped(page.left(bracket)) + u' ' + page.mid(bracket)
                 + (i + 1 < facts.seeAlso.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        }
    }
    return out;
}
