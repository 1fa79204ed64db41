/*
 * Builds the converter's command line as one string from the job's options, and splits such a
 * string back into arguments. The path, the quoted source, the option text and the quoted
 * destination are joined in that order, the option text coming from two tables with the two plain
 * switches between them. QuoteArgument and SplitCommandLine are a pair: the escapes one writes are
 * those the other undoes, so a change to either needs its match in the other. No state is kept
 * between calls.
 */
#include "commandline.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

struct OptionSwitch
{
    JobField field;
    const char *text;
};

// The converter reads its options in this order; the first group goes before the two
// switches, the audio group after them.
constexpr OptionSwitch VideoOptions[] = {
    {JobField::VideoBitrate, "-b "},
    {JobField::VideoFrameRate, "-r "},
    {JobField::VideoSize, "-s "},
    {JobField::VideoCodec, "-vcodec "},
    {JobField::VideoFourCCTag, "-vtag "},
    {JobField::VideoAspectRatio, "-aspect "},
    {JobField::VideoBitrateTolerance, "-bt "},
    {JobField::ForceFormat, "-f "},
    {JobField::TargetFormat, "-target "},
    {JobField::RateControlBuffer, "-bufsize "},
    {JobField::GroupOfPictureSize, "-g "},
    {JobField::VideoQuantiserScale, "-qscale "},
    {JobField::MaxVideoBitrate, "-maxrate "},
};

constexpr OptionSwitch AudioOptions[] = {
    {JobField::AudioCodec, "-acodec "},
    {JobField::AudioFourCCTag, "-atag "},
    {JobField::AudioBitrate, "-ab "},
    {JobField::AudioSamples, "-ar "},
    {JobField::AudioChannels, "-ac "},
};

// The order of the table's rows is the order on the command line. An empty value drops its switch
// too, so no switch is left without a value.
void appendOptions(QString &text, const JobOptions &options, const auto &table)
{
    for (const OptionSwitch &option : table) {
        const QString &value = options.text(option.field);
        if (!value.isEmpty())
            text += QLatin1String(option.text) + value + QLatin1Char(' ');
    }
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QString ComposeOptionText(const JobOptions &options, bool overWrite)
{
    QString text;
    if (overWrite)
        text += QLatin1String("-y ");
    appendOptions(text, options, VideoOptions);
    if (options.DeInterlace)
        text += QLatin1String("-deinterlace ");
    if (options.SameQuality)
        text += QLatin1String("-sameq ");
    appendOptions(text, options, AudioOptions);
    return text;
}

// The option text is either empty or ends in a space, so the destination's opening quote can
// follow it directly.
QString ComposeCommandLine(const QString &converterPath, const JobOptions &options, bool overWrite)
{
    return converterPath + QLatin1String(" -i ") + QuoteArgument(options.text(JobField::SourceFile))
        + QLatin1Char(' ') + ComposeOptionText(options, overWrite)
        + QuoteArgument(options.text(JobField::DestFile));
}

QString QuoteArgument(const QString &text)
{
    QString quoted(QLatin1Char('"'));
    // Length of the backslash run just before the current character. The run itself is already
    // copied, so only the extra ones are added: a\"b counts 1, gains 2 and comes out as a\\\"b
    // inside the outer quotes.
    qsizetype backslashes = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
        } else if (c == QLatin1Char('"')) {
            // 2n+1 backslashes before a quote give n backslashes and a literal quote.
            quoted += QString(backslashes + 1, QLatin1Char('\\'));
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        quoted += c;
    }
    // Backslashes before the closing quote would escape it unless doubled.
    quoted += QString(backslashes, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QStringList SplitCommandLine(const QString &commandLine)
{
    QStringList arguments;
    if (commandLine.isEmpty())
        return arguments;

    const qsizetype length = commandLine.size();
    // The program name is not preceded by blanks: a line that starts with one has an empty
    // program name.
    qsizetype i = 0;
    // The only way out is the blank skipping of a later pass, so trailing blanks add no empty
    // argument.
    for (bool first = true;; first = false) {
        if (!first) {
            while (i < length && isSeparator(commandLine.at(i)))
                ++i;
            if (i >= length)
                break;
        }

        QString argument;
        bool inQuotes = false;
        while (i < length) {
            const QChar c = commandLine.at(i);
            if (!inQuotes && isSeparator(c))
                break;
            if (c == QLatin1Char('\\')) {
                qsizetype backslashes = 0;
                while (i < length && commandLine.at(i) == QLatin1Char('\\')) {
                    ++backslashes;
                    ++i;
                }
                // i now stands after the whole run. Three backslashes and a quote give one
                // backslash and a literal quote; two give one backslash and leave the quote for
                // the branch below.
                if (i < length && commandLine.at(i) == QLatin1Char('"')) {
                    argument += QString(backslashes / 2, QLatin1Char('\\'));
                    if (backslashes % 2 == 1) {
                        argument += QLatin1Char('"');
                        ++i;
                    }
                    // With an even count the quote is handled as a delimiter below.
                } else {
                    argument += QString(backslashes, QLatin1Char('\\'));
                }
                continue;
            }
            if (c == QLatin1Char('"')) {
                if (inQuotes && i + 1 < length && commandLine.at(i + 1) == QLatin1Char('"')) {
                    argument += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                // Quotes may open and close in the middle of an argument: "a b"c is the single
                // argument a bc. An unclosed quote runs to the end of the line.
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            argument += c;
            ++i;
        }
        // Appended even when empty, so that a bare "" still counts as an argument.
        arguments << argument;
    }
    return arguments;
}

QString ShortPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // isSpace covers more than the space and tab that split arguments; the quotes this adds
    // needlessly are removed again by SplitCommandLine.
    const bool needsQuotes = std::any_of(absolute.cbegin(), absolute.cend(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('"');
    });
    return needsQuotes ? QuoteArgument(absolute) : absolute;
}
