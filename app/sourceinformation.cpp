/*
 * Describes media files, or estimates the size of their converted output, and prints the result as
 * text or as one JSON array. Both entry points wrap the file arguments in a Sources object, which
 * gives each file a path the prober can open and the name to show, and then handle the files in
 * order by index. Results go to standard output through print, complaints about single files to
 * standard error through say. A file that fails does not stop the others but turns the exit status
 * to 1, while a write error ends the run at once.
 */
#include "sourceinformation.h"

#include "commandlinetext.h"
#include "invocation.h"
#include "mediadescription.h"
#include "converterlocation.h"
#include "outputestimate.h"
#include "sampleestimator.h"
#include "sourcedescriptiontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unistd.h>

using velmora::MediaDescription;
using velmora::MediaReader;
using velmora::OutputEstimate;

namespace {

// Standard error keeps these messages out of the text or JSON that a script reads from standard
// output.
void say(const QString &line)
{
    std::fputs(("velmora: " + line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

QString quoted(const QString &name)
{
    return QLatin1Char('\'') + velmora::SanitisedText(name, 4096) + QLatin1Char('\'');
}

/// Writes to standard output and checks it got there. Returns false on a write error.
bool print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Cleared so that a value left by some earlier call is not reported as the cause; if it is
    // still 0 after a failure, the message names no cause.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
    // fwrite may only have filled the buffer, so a full disk can first show at the flush. The
    // flush stands first in the condition so that it runs even after a short write.
    if (std::fflush(stdout) == 0 && written && !std::ferror(stdout))
        return true;
    // Saved before say is called, since its own output could change errno.
    const int error = errno;
    say(error != 0 ? CommandLine::tr("write error: %1").arg(QString::fromLocal8Bit(std::strerror(error)))
                   : CommandLine::tr("write error"));
    return false;
}

/// The files of the command line as names the prober can be given. Qt's names are
/// Unicode, so a name whose bytes are not valid UTF-8 is read through a symbolic link
/// with a plain name; the description still shows the name as it was given.
class Sources
{
public:
    // Adds exactly one entry per argument to both m_paths and m_shown, whatever goes wrong, so
    // that one index means the same file in each.
    explicit Sources(const QList<QByteArray> &files)
    {
        for (const QByteArray &file : files) {
            const QString decoded = QFile::decodeName(file);
            // A name that comes back unchanged from decoding and encoding needs no link. A byte
            // such as 0xFF does not come back, so that name goes on to the link below. A file that
            // cannot be found keeps its decoded name, and describing it then gives the failure.
            if (QFile::encodeName(decoded) == file || ::access(file.constData(), F_OK) != 0) {
                m_paths << decoded;
                continue;
            }
            if (!m_stage)
                m_stage = std::make_unique<QTemporaryDir>();
            // The number is the index this file is about to get, so link names cannot clash: the
            // third argument would be source-2.
            const QString link = m_stage->filePath(QStringLiteral("source-%1").arg(m_paths.size()));
            // A relative link target is resolved from the folder the link lies in, not from the
            // current one, so the target has to be made absolute.
            const QByteArray target = file.startsWith('/') ? file : QFile::encodeName(QDir::currentPath()) + '/' + file;
            // Without a usable folder or link the decoded name is entered instead, which keeps the
            // two lists in step.
            m_paths << (m_stage->isValid() && ::symlink(target.constData(), QFile::encodeName(link).constData()) == 0
                            ? link
                            : decoded);
        }
        for (const QByteArray &file : files)
            m_shown << QFile::decodeName(file);
    }

    qsizetype size() const { return m_paths.size(); }

    /// File number `index` described, under the name it was given.
    MediaDescription describe(qsizetype index) const
    {
        // The path read may be a link in the temporary folder; the next line puts the given name
        // back so that the link's name does not reach the output.
        MediaDescription description = MediaReader::ReadBlocking(m_paths.at(index));
        description.file = m_shown.at(index);
        return description;
    }

    const QString &shown(qsizetype index) const { return m_shown.at(index); }
    /// The name the prober and the converter are given for file number `index`.
    const QString &path(qsizetype index) const { return m_paths.at(index); }

private:
    QStringList m_paths;
    QStringList m_shown;
    // Empty until a name first needs a link. The folder and its links are removed when this object
    // is destroyed, so the object must outlive each use of path().
    std::unique_ptr<QTemporaryDir> m_stage;
};

/// Sizes for the command line, in units of 1000: "950 bytes", "48.2 MB".
QString sizeText(qint64 bytes)
{
    // The size arrives with a decimal comma and is shown here with a point: "48,2 MB" becomes
    // "48.2 MB".
    return velmora::SpanishSize(bytes).replace(u',', u'.');
}

QString durationText(double seconds)
{
    return velmora::SpanishDuration(seconds);
}

/// Why description could not be read. The words of the JSON's "error", which stays
/// English for scripts, in the command line's language.
QString failureReason(const MediaDescription &description)
{
    using velmora::DescriptionFailure;
    switch (description.failure) {
    case DescriptionFailure::None: return QString();
    case DescriptionFailure::Missing: return CommandLine::tr("no such file");
    case DescriptionFailure::NotAFile: return CommandLine::tr("not a regular file");
    case DescriptionFailure::Unreadable: return CommandLine::tr("FFmpeg cannot read it: %1").arg(description.error);
    case DescriptionFailure::ProberUnavailable: return CommandLine::tr("cannot run ffprobe: %1").arg(description.error);
    case DescriptionFailure::ProberFailed:
        return CommandLine::tr("ffprobe gave no description: %1").arg(description.error);
    case DescriptionFailure::TimedOut: return CommandLine::tr("ffprobe was stopped: %1").arg(description.error);
    }
    // Reached only by a value that has no case above.
    return description.failureTextEnglish();
}

/// "about 40 s", "about 3 min", "about 2 h 5 min".
QString conversionTime(double seconds)
{
    // Anything that rounds to 0 is raised to 1, so 0.3 gives "about 1 s" rather than none.
    if (seconds < 90)
        return CommandLine::tr("about %1 s").arg(std::max<qint64>(1, std::llround(seconds)));
    // Rounded to whole minutes before the form is chosen: 5399 seconds become 90 minutes and so
    // "about 1 h 30 min", and 7500 seconds become 125 minutes, "about 2 h 5 min".
    const qint64 minutes = std::llround(seconds / 60);
    if (minutes < 90)
        return CommandLine::tr("about %1 min").arg(minutes);
    return CommandLine::tr("about %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

} // namespace

// Returns 0 when every file could be described, otherwise 1.
int RunInfo(const Invocation &invocation)
{
    // With the signal ignored, writing to a closed pipe fails with an error that print can report,
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const Sources sources(invocation.files);
    bool allDescribed = true;
    QJsonArray array;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const MediaDescription description = sources.describe(i);
        if (!description.isDescribed()) {
            allDescribed = false;
            say(CommandLine::tr("cannot describe %1: %2").arg(quoted(sources.shown(i)), failureReason(description)));
        }
        // Comes before the check below so that a file that could not be described still gets its
        // element: the array has one for each argument, in their order.
        if (invocation.json) {
            array.append(description.toJson());
            continue;
        }
        if (!description.isDescribed())
            continue;
        QString text = velmora::SanitisedText(sources.shown(i), 4096) + QLatin1Char('\n');
        for (const QString &line : SourceDescriptionLines(description))
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
        if (i + 1 < sources.size())
            text += QLatin1Char('\n');
        // Printed and flushed file by file, so each description appears without waiting for the
        // next file to be probed.
        if (!print(text))
            return 1;
    }
    if (invocation.json && !print(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented))))
        return 1;
    return allDescribed ? 0 : 1;
}

// Returns 0 when every file got an estimate, otherwise 1. The sum and the count cover only files
// with a size, whether calculated or measured.
int RunEstimate(const Invocation &invocation)
{
    std::signal(SIGPIPE, SIG_IGN);
    const Sources sources(invocation.files);
    qint64 total = 0;
    int estimated = 0;
    QJsonArray array;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const MediaDescription description = sources.describe(i);
        const OutputEstimate estimate = velmora::EstimateOutput(invocation.choices, description);
        QString line = velmora::SanitisedText(sources.shown(i), 4096) + QStringLiteral(": ");
        QJsonObject object{{QStringLiteral("file"), sources.shown(i)}};
        switch (estimate.basis) {
        case OutputEstimate::Basis::Bitrates:
        case OutputEstimate::Basis::SizeLimit: {
            QStringList rates;
            // A rate of 0 is left out of the text, while the JSON below carries both rates,
            // undivided: 1500000 there is "video 1500 kb/s" here.
            if (estimate.videoBitrate > 0)
                rates << CommandLine::tr("video %1 kb/s").arg(estimate.videoBitrate / 1000);
            if (estimate.audioBitrate > 0)
                rates << CommandLine::tr("audio %1 kb/s").arg(estimate.audioBitrate / 1000);
            line += CommandLine::tr("about %1 (%2 for %3)")
                        .arg(sizeText(estimate.bytes), rates.join(QStringLiteral(" + ")), durationText(description.duration));
            object.insert(QStringLiteral("basis"), estimate.basis == OutputEstimate::Basis::SizeLimit
                                                       ? QStringLiteral("size limit")
                                                       : QStringLiteral("bitrates"));
            object.insert(QStringLiteral("videoBitrate"), estimate.videoBitrate);
            object.insert(QStringLiteral("audioBitrate"), estimate.audioBitrate);
            break;
        }
        case OutputEstimate::Basis::Copy:
            line += CommandLine::tr("about %1 (the streams are copied)").arg(sizeText(estimate.bytes));
            object.insert(QStringLiteral("basis"), QStringLiteral("copy"));
            break;
        case OutputEstimate::Basis::NeedsSamples: {
            // Measured on the source itself, converting samples with the same options.
            MediaDescription real = description;
            // describe() has put the shown name in the description, but the sampler has to open
            // the file, so the copy gets the real path, possibly a link, back.
            real.file = sources.path(i);
            const velmora::MeasuredEstimate measured = velmora::SampleEstimator::MeasureBlocking(
                invocation.choices, real,
                velmora::converterFile(ConverterFolder(QCoreApplication::applicationDirPath())));
            object.insert(QStringLiteral("basis"), QStringLiteral("samples"));
            // Such a file keeps its "basis" beside the "error", has no "bytes", and does not count
            // as estimated.
            if (!measured.isValid()) {
                line += CommandLine::tr("no estimate: %1").arg(measured.reason);
                object.insert(QStringLiteral("error"), measured.reason);
                break;
            }
            object.insert(QStringLiteral("bytes"), measured.bytes);
            object.insert(QStringLiteral("seconds"), measured.seconds);
            object.insert(QStringLiteral("samples"), measured.samples);
            object.insert(QStringLiteral("sampledSeconds"), measured.sampledSeconds);
            QJsonArray samples;
            for (const velmora::MeasuredEstimate::Sample &sample : measured.measured)
                samples.append(QJsonObject{{QStringLiteral("sourceSeconds"), sample.sourceSeconds},
                                           {QStringLiteral("bytes"), sample.bytes},
                                           {QStringLiteral("encodeSeconds"), sample.encodeSeconds},
                                           {QStringLiteral("weight"), sample.weight},
                                           {QStringLiteral("warmUpSeconds"), sample.warmUpSeconds}});
            object.insert(QStringLiteral("measured"), samples);
            // This key and "keyFrame" are present only when there is a value for them, here an
            // encoding time that is not negative.
            if (measured.startUp.encodeSeconds >= 0)
                object.insert(QStringLiteral("startUp"),
                              QJsonObject{{QStringLiteral("sourceSeconds"), measured.startUp.sourceSeconds},
                                          {QStringLiteral("bytes"), measured.startUp.bytes},
                                          {QStringLiteral("encodeSeconds"), measured.startUp.encodeSeconds}});
            if (measured.keyFrame.bytes > 0)
                object.insert(QStringLiteral("keyFrame"),
                              QJsonObject{{QStringLiteral("sourceSeconds"), measured.keyFrame.sourceSeconds},
                                          {QStringLiteral("bytes"), measured.keyFrame.bytes}});
            // Counted here because the size is in `measured`; the check after the switch looks
            // only at `estimate`, which measuring leaves unchanged.
            estimated += 1;
            total += measured.bytes;
            // The first arg call fills %1 and %2 together, and the next two take %3 and %4, so
            // their order matters. Seconds get one decimal: 12.34 shows as 12.3.
            line += (measured.samples == 1
                         ? CommandLine::tr("about %1, %2 to convert (measured on %3 s of it in %4 sample)")
                         : CommandLine::tr("about %1, %2 to convert (measured on %3 s of it in %4 samples)"))
                        .arg(sizeText(measured.bytes), conversionTime(measured.seconds))
                        .arg(measured.sampledSeconds, 0, 'f', 1)
                        .arg(measured.samples);
            break;
        }
        case OutputEstimate::Basis::None:
            // What the prober said of an unreadable source is worded here; the estimate's own
            // reasons come as the estimate words them.
            const QString reason = description.isDescribed() ? estimate.reason : failureReason(description);
            line += CommandLine::tr("no estimate: %1").arg(reason);
            object.insert(QStringLiteral("error"), reason);
            break;
        }
        // Shared by the cases above that leave a size in `estimate`, so they need not add to the
        // totals themselves.
        if (estimate.hasSize()) {
            total += estimate.bytes;
            ++estimated;
            object.insert(QStringLiteral("bytes"), estimate.bytes);
        }
        // JSON objects are gathered for one array after the loop, while text lines are printed as
        // soon as each file is done.
        if (invocation.json)
            array.append(object);
        else if (!print(line + QLatin1Char('\n')))
            return 1;
    }
    if (invocation.json) {
        if (!print(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented))))
            return 1;
        // The JSON form ends here, without a total line that would spoil the document for a
        // parser.
        return estimated == sources.size() ? 0 : 1;
    }
    // tr itself replaces %n with the number of files; the arg calls then fill in the sum and the
    // count. With sizes of 1000000 and 2500000 bytes and a third file without an estimate, the
    // line gives the sum 3500000 as a size for 2 of 3 files, and the status is 1.
    QString totalLine = CommandLine::tr("total: about %1 for %2 of %n files", nullptr, int(sources.size()))
                            .arg(sizeText(total))
                            .arg(estimated)
                        + u'\n';
    if (!print(totalLine))
        return 1;
    return estimated == sources.size() ? 0 : 1;
}
