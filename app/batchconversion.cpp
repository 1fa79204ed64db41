#include "batchconversion.h"

#include "clocktext.h"
#include "commandlinetext.h"
#include "converterprotocol.h"
#include "conversionqueue.h"
#include "converterlocation.h"
#include "invocation.h"
#include "presettable.h"
#include "requestcheck.h"
#include "sourceinformation.h"
#include "sourcetree.h"
#include "stopsignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

constexpr int UsageStatus = 2;
constexpr qint64 TerminalRefreshMs = 200;

QString printable(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text;
}

QString quoted(const QString &name)
{
    return QLatin1Char('\'') + printable(name) + QLatin1Char('\'');
}

void say(const QString &line)
{
    std::fputs(("velmora: " + line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

bool lexists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

/// Makes path and its missing parents, as `mkdir -p` does. Returns 0, or the errno of
/// the step that failed (ENOTDIR where a part of the path is something else than a folder).
int makeFolder(const QByteArray &path)
{
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (!part.isEmpty() && !part.endsWith('/') && ::mkdir(part.constData(), 0777) != 0) {
            const int error = errno;
            struct stat info;
            if (error != EEXIST)
                return error;
            if (::stat(part.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                return ENOTDIR;
        }
        if (end < 0)
            return 0;
    }
}

/// Writes text to standard output and makes sure it got there: a full disk or a closed
/// output must not pass for success in a script. Returns the exit status.
int print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
    if (std::fflush(stdout) == 0 && written && !std::ferror(stdout))
        return 0;
    const int error = errno;
    say(error != 0 ? CommandLine::tr("write error: %1").arg(QString::fromLocal8Bit(std::strerror(error)))
                   : CommandLine::tr("write error"));
    return 1;
}

// Qt's file names are Unicode, so a name whose bytes are not valid UTF-8 cannot reach
// the converter as it is. Such a source is read through a symbolic link with a plain
// name, converted to a hidden name unique to this process beside its destination, and
// renamed to its real destination (a name of the same bytes) once it is complete.
struct Staged
{
    QByteArray finalDestination;
};

/// One file of the command line on its way through the queue.
struct Entry
{
    QString shownName;
    std::optional<Staged> staged;
};

class Batch : public QObject
{
public:
    explicit Batch(const Invocation &invocation)
        : m_invocation(invocation)
        , m_queue(ConverterFolder(QCoreApplication::applicationDirPath()))
        , m_terminal(::isatty(STDERR_FILENO) == 1)
    {
    }

    int run()
    {
        const QString folder = m_invocation.destination.isEmpty() ? QDir::currentPath() : m_invocation.destination;
        m_folder = QFileInfo(folder).absoluteFilePath();
        // A file that is not there at run time (deleted since it was listed, a name split
        // by a line-based list) is one failed file: the others still convert.
        const QList<SourceEntry> files = checkFiles();
        if (files.isEmpty())
            return finish({});
        // Which of two such files would win is anybody's guess, and a rerun would guess
        // again: the command is wrong, so nothing runs.
        if (!refuseSharedDestinations(files))
            return UsageStatus;
        // Made only once some file is known to be there, so that a mistyped command
        // leaves nothing behind.
        if (!QFileInfo(folder).isDir()) {
            if (const int error = makeFolder(QFile::encodeName(folder))) {
                say(CommandLine::tr("cannot make the destination folder %1: %2")
                        .arg(quoted(folder), QString::fromLocal8Bit(std::strerror(error))));
                return UsageStatus;
            }
            say(CommandLine::tr("made the destination folder %1").arg(quoted(folder)));
        }

        // The converters end with this program even when it is killed outright, so a
        // scheduler that kills a task ends all of it; the window's converters, unlike
        // these, outlive their window.
        qputenv(velmora::protocol::StopWithVariable, QByteArray::number(QCoreApplication::applicationPid()));

        QueueRequest request;
        request.choices = m_invocation.choices;
        request.destinationFolder = m_folder;
        request.maxJobs = m_invocation.jobs;
        request.overwrite = m_invocation.overwrite;
        // Only formats whose check can find something cost a description: the others
        // start their converter at once, as they always have.
        if (RequestCheckApplies(request.choices))
            request.check = [choices = request.choices](const QString &path) { return refusalOf(choices, path); };
        if (!prepareSources(files, request))
            return UsageStatus;

        StopSignals stopSignals;
        connect(&stopSignals, &StopSignals::stopRequested, this, [this](int signalNumber) { stop(signalNumber); });
        connect(&m_queue, &ConversionQueue::fileFinished, this, [this](int index) { onFileFinished(index); });
        connect(&m_queue, &ConversionQueue::progressChanged, this,
                [this](const QueueProgress &progress) { showProgress(progress, false); });
        QEventLoop loop;
        connect(&m_queue, &ConversionQueue::finished, &loop, &QEventLoop::quit);
        m_queue.start(request);
        m_refresh.start();
        loop.exec();

        clearProgressLine();
        return finish(m_queue.tally());
    }

private:
    /// Why `choices` cannot work on the file at `path`, in the converter's words, as
    /// its description shows before any converter starts; empty when nothing does.
    static QString refusalOf(const WindowChoices &choices, const QString &path)
    {
        return CheckRequest(choices, MediaReader::ReadBlocking(path)).detail;
    }

    int finish(const QueueTally &queueTally)
    {
        QueueTally tally;
        tally.converted = queueTally.converted - m_renameFailures;
        tally.failed = queueTally.failed + m_failedEarly + m_renameFailures;
        tally.skipped = queueTally.skipped + m_keptEarly;
        tally.cancelled = queueTally.cancelled;
        QStringList parts{CommandLine::tr("%n converted", nullptr, tally.converted),
                          CommandLine::tr("%n failed", nullptr, tally.failed)};
        if (tally.skipped > 0)
            parts << CommandLine::tr("%n kept", nullptr, tally.skipped);
        if (tally.cancelled > 0)
            parts << CommandLine::tr("%n cancelled", nullptr, tally.cancelled);
        say(parts.join(QStringLiteral(", ")));
        if (m_stopSignal != 0)
            return 128 + m_stopSignal;
        const int kept = m_invocation.skipExisting ? 0 : tally.skipped;
        return tally.failed + kept + tally.cancelled > 0 ? 1 : 0;
    }

    /// The files the arguments stand for (a folder for the media files of its tree) that
    /// can be read; each of the others is reported and counted as failed.
    QList<SourceEntry> checkFiles()
    {
        const SourceExpansion expansion = ExpandSourceTree(m_invocation.files);
        for (const QByteArray &folder : expansion.unreadableFolders) {
            DIR *directory = ::opendir(folder.constData());
            const int error = directory ? EACCES : errno;
            if (directory)
                ::closedir(directory);
            say(CommandLine::tr("cannot convert the files in %1: %2")
                    .arg(quoted(QFile::decodeName(folder)), QString::fromLocal8Bit(std::strerror(error))));
            ++m_failedEarly;
        }
        for (const QByteArray &folder : expansion.emptyFolders)
            say(CommandLine::tr("nothing to convert in %1").arg(quoted(QFile::decodeName(folder))));

        QList<SourceEntry> readable;
        for (const SourceEntry &file : expansion.sources) {
            struct stat info;
            const QString shown = quoted(QFile::decodeName(file.path));
            QString problem;
            if (::stat(file.path.constData(), &info) != 0)
                problem = QString::fromLocal8Bit(std::strerror(errno));
            else if (!S_ISREG(info.st_mode))
                problem = CommandLine::tr("not a regular file");
            else if (::access(file.path.constData(), R_OK) != 0)
                problem = QString::fromLocal8Bit(std::strerror(errno));
            else if (QFile::encodeName(QFile::decodeName(file.folder)) != file.folder)
                problem = CommandLine::tr("the name of a folder above it is not valid UTF-8");
            if (problem.isEmpty()) {
                readable << file;
            } else {
                say(CommandLine::tr("cannot convert %1: %2").arg(shown, problem));
                ++m_failedEarly;
            }
        }
        return readable;
    }

    /// Where file's output is to end up, as bytes; empty when its name is too short to
    /// name one, which the queue reports.
    QByteArray finalDestination(const SourceEntry &file) const
    {
        QByteArray folder = QFile::encodeName(m_folder) + '/';
        if (!file.folder.isEmpty())
            folder += file.folder + '/';
        const QString decoded = QFile::decodeName(file.path);
        const QByteArray name = file.path.mid(file.path.lastIndexOf('/') + 1);
        if (QFile::encodeName(decoded) == file.path || name.size() < 4) {
            const QString output = OutputName(QFileInfo(decoded).fileName(), outputExtension());
            return output.isEmpty() ? QByteArray() : folder + QFile::encodeName(output);
        }
        return folder + name.chopped(4) + QFile::encodeName(outputExtension());
    }

    /// Reports every two files that would write the same output. False when there are any.
    bool refuseSharedDestinations(const QList<SourceEntry> &files) const
    {
        QHash<QByteArray, QByteArray> firstFor;
        bool shared = false;
        for (const SourceEntry &file : files) {
            const QByteArray destination = finalDestination(file);
            if (destination.isEmpty())
                continue;
            const auto first = firstFor.constFind(destination);
            if (first == firstFor.cend()) {
                firstFor.insert(destination, file.path);
                continue;
            }
            say(CommandLine::tr("%1 and %2 would both be converted to %3")
                    .arg(quoted(QFile::decodeName(*first)), quoted(QFile::decodeName(file.path)),
                         quoted(QFile::decodeName(destination))));
            shared = true;
        }
        if (shared)
            say(CommandLine::tr("nothing converted: every file needs an output of its own"));
        return !shared;
    }

    QString outputExtension() const
    {
        const std::optional<JobOptions> options = FormatOptions(m_invocation.choices);
        return options ? options->text(JobField::DestFile) : QString();
    }

    bool prepareSources(const QList<SourceEntry> &files, QueueRequest &request)
    {
        for (const SourceEntry &file : files) {
            const QString decoded = QFile::decodeName(file.path);
            const QString folder = QFile::decodeName(file.folder);
            const QByteArray name = file.path.mid(file.path.lastIndexOf('/') + 1);
            if (QFile::encodeName(decoded) == file.path || name.size() < 4) {
                request.sources << QueueSource::fromPath(QFileInfo(decoded).absoluteFilePath(), folder);
                m_entries.push_back({decoded, std::nullopt});
                continue;
            }
            const QByteArray finalDestination = this->finalDestination(file);
            if (!m_invocation.overwrite && lexists(finalDestination)) {
                say(keptText(QFile::decodeName(finalDestination)));
                ++m_keptEarly;
                continue;
            }
            if (!m_stage) {
                m_stage = std::make_unique<QTemporaryDir>();
                if (!m_stage->isValid()) {
                    say(CommandLine::tr("cannot make a temporary folder: %1").arg(m_stage->errorString()));
                    return false;
                }
            }
            const int number = int(m_entries.size());
            const QByteArray absolute =
                file.path.startsWith('/') ? file.path : QFile::encodeName(QDir::currentPath()) + '/' + file.path;
            const QString link = m_stage->filePath(QStringLiteral("source-%1").arg(number));
            if (::symlink(absolute.constData(), QFile::encodeName(link).constData()) != 0) {
                say(CommandLine::tr("cannot convert %1: %2")
                        .arg(quoted(decoded), QString::fromLocal8Bit(std::strerror(errno))));
                return false;
            }
            // OutputName cuts the last four characters of the title and adds the extension.
            // Machines sharing the destination folder may run velmora under the same pid.
            const QString title = QStringLiteral(".velmora-%1-%2-%3-%4xxxx")
                                      .arg(QSysInfo::machineHostName())
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(m_token, 8, 16, QLatin1Char('0'))
                                      .arg(number);
            request.sources << QueueSource{link, title, folder};
            m_entries.push_back({decoded, Staged{finalDestination}});
        }
        return true;
    }

    void onFileFinished(int index)
    {
        const QueueFile &file = m_queue.files().at(index);
        const Entry &entry = m_entries.at(std::size_t(index));
        QString destination = file.destination;
        if (entry.staged) {
            const QByteArray staged = QFile::encodeName(file.destination);
            destination = QFile::decodeName(entry.staged->finalDestination);
            if (file.state == FileState::Converted) {
                if (::rename(staged.constData(), entry.staged->finalDestination.constData()) != 0) {
                    const QString why = QString::fromLocal8Bit(std::strerror(errno));
                    ::unlink(staged.constData());
                    ++m_renameFailures;
                    report(CommandLine::tr("failed %1: cannot name the output %2: %3")
                               .arg(quoted(entry.shownName), quoted(destination), why));
                    return;
                }
            } else if (file.ran) {
                ::unlink(staged.constData());
            }
        }
        switch (file.state) {
        case FileState::Converted:
            report(CommandLine::tr("converted %1 -> %2%3")
                       .arg(quoted(entry.shownName), quoted(destination),
                            file.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(file.reason)));
            break;
        case FileState::Failed:
            report(CommandLine::tr("failed %1: %2").arg(quoted(entry.shownName), printable(file.reason)));
            break;
        case FileState::Skipped:
            report(keptText(destination));
            break;
        case FileState::Cancelled:
            report(CommandLine::tr("cancelled %1").arg(quoted(entry.shownName)));
            break;
        case FileState::Waiting:
        case FileState::Running:
            break;
        }
        if (!m_terminal)
            say(progressText(m_queue.progress()));
    }

    QString keptText(const QString &destination) const
    {
        // With --skip-existing keeping it was asked for; otherwise the way to replace it is told.
        return CommandLine::tr("kept %1: it exists%2")
            .arg(quoted(destination),
                 m_invocation.skipExisting ? QString() : CommandLine::tr(" (--overwrite replaces it)"));
    }

    void stop(int signalNumber)
    {
        if (m_stopSignal != 0)
            return;
        m_stopSignal = signalNumber;
        report(CommandLine::tr("stopping every conversion (%1)")
                   .arg(QLatin1String(signalNumber == SIGINT ? "SIGINT" : signalNumber == SIGHUP ? "SIGHUP" : "SIGTERM")));
        m_queue.cancel();
    }

    static QString progressText(const QueueProgress &progress)
    {
        QString text = QueueReport::ProgressText(progress);
        if (progress.remainingMs > 0)
            text += CommandLine::tr(" · %1 left")
                        .arg(velmora::clockText(progress.remainingMs, velmora::ClockRounding::Up));
        return text;
    }

    // Outcome lines go above the terminal's progress line, which is then drawn again.
    void report(const QString &line)
    {
        clearProgressLine();
        say(line);
        showProgress(m_queue.progress(), true);
    }

    void showProgress(const QueueProgress &progress, bool now)
    {
        if (!m_terminal || !m_queue.isRunning())
            return;
        if (!now && m_lineShown && m_refresh.elapsed() < TerminalRefreshMs)
            return;
        m_refresh.restart();
        const QByteArray line = ("\rvelmora: " + progressText(progress) + QStringLiteral("\033[K")).toUtf8();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        m_lineShown = true;
    }

    void clearProgressLine()
    {
        if (!m_lineShown)
            return;
        std::fputs("\r\033[K", stderr);
        m_lineShown = false;
    }

    const Invocation &m_invocation;
    ConversionQueue m_queue;
    const bool m_terminal;
    QString m_folder;
    std::vector<Entry> m_entries;
    std::unique_ptr<QTemporaryDir> m_stage;
    QElapsedTimer m_refresh;
    bool m_lineShown = false;
    int m_stopSignal = 0;
    int m_failedEarly = 0;
    int m_keptEarly = 0;
    int m_renameFailures = 0;
    const quint32 m_token = QRandomGenerator::system()->generate();
};

} // namespace

int RunConversion(const Invocation &invocation)
{
    // A reader of our messages that goes away (`velmora ... 2>&1 | head`) must not end
    // velmora while its converters run.
    std::signal(SIGPIPE, SIG_IGN);
    Batch batch(invocation);
    return batch.run();
}

int RunWithoutWindow(const Invocation &invocation)
{
    switch (invocation.mode) {
    case InvocationMode::Help:
        return print(HelpText());
    case InvocationMode::Version:
        return print(VersionText());
    case InvocationMode::ListPresets: {
        QString names;
        for (const Preset &preset : PresetTable::rows())
            names += preset.name + QLatin1Char('\n');
        return print(names);
    }
    case InvocationMode::UsageError:
        say(invocation.error);
        std::fputs((CommandLine::tr("Try 'velmora --help' for more information.") + u'\n').toUtf8().constData(),
                   stderr);
        return UsageStatus;
    case InvocationMode::Window:
        say(CommandLine::tr("no display to open the window on; to convert without one, give --preset NAME "
                            "(see --help)"));
        return UsageStatus;
    case InvocationMode::Info:
        return RunInfo(invocation);
    case InvocationMode::Estimate:
        return RunEstimate(invocation);
    case InvocationMode::Convert:
        break;
    }
    return RunConversion(invocation);
}
