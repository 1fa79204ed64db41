#pragma once

#include "conversionprogress.h"
#include "requestassembly.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velmora {

class ConverterRun;

/// One file to convert: the path the converter reads, the name the output is named
/// after (its file name unless the caller stages it under another path), and the folder
/// under the destination its output goes to.
struct QueueSource
{
    QString path;
    QString title;
    /// Relative to the destination folder, "" for the destination itself: a file that
    /// came from a folder keeps its place in that folder's tree (see ExpandSourceTree).
    /// One that would leave the destination (absolute, "..") fails with a reason.
    QString folder;

    /// A source named after its own file name.
    static QueueSource fromPath(const QString &path, const QString &folder = QString());

    bool operator==(const QueueSource &) const = default;
};

/// Where one file of the queue stands.
enum class FileState {
    Waiting,   ///< not started yet
    Running,   ///< its converter runs
    Converted, ///< the converter finished it
    Failed,    ///< the converter failed, or the file was refused before it ran; see `reason`
    Skipped,   ///< its destination existed and overwriting was not asked for
    Cancelled, ///< stopped by cancel(), or never started because of it
};

/// Why a file ended as it did, so that each front words it in its own language.
enum class QueueReason {
    None,                ///< converted, or cancelled
    NameTooShort,        ///< the source's name cannot name an output; subject: the name
    SameDestination,     ///< an earlier file writes the same destination; subject: that file
    DestinationIsSource, ///< the destination is one of the files read; subject: the destination
    DestinationExists,   ///< kept, not replaced; subject: the destination
    FolderOutside,       ///< its folder would leave the destination; subject: the folder
    FolderNotMade,       ///< its folder under the destination could not be made; subject: that folder
    Refused,             ///< the job's own check refused it; subject: the job's message
    NotConvertible,      ///< the request's check refused it before a converter started; subject: its words
    NotStarted,          ///< the converter could not be started
    ConverterFailed,     ///< subject: the converter's message
    Copied,              ///< converted, some streams copied as they were; subject: which ("audio and video")
};

/// One file of the queue as a value; a thousand of them cost a few hundred kilobytes.
struct QueueFile
{
    QueueSource source;
    QString destination;
    FileState state = FileState::Waiting;
    QString reason;          ///< why it failed or was skipped; for a converted file, what was copied as it was
    QueueReason reasonKind = QueueReason::None;
    QString reasonSubject;   ///< what the reason names besides the file itself
    bool ran = false;        ///< a converter was started for it
    qint64 durationUs = -1;  ///< the source's duration once the converter has told it
    qint64 sizeBytes = -1;   ///< the source's size on disk when the queue started, -1 if unknown
    qint64 convertedUs = 0;  ///< media time converted so far
    qint64 remainingMs = -1; ///< while it runs, its own time left as its converter's pace gives it

    bool isFinished() const { return state != FileState::Waiting && state != FileState::Running; }
    /// It failed or was cancelled, and converting it again may end otherwise. A file
    /// refused before it ran is not: the same request would refuse it again.
    bool isRetryable() const
    {
        return state == FileState::Cancelled || (state == FileState::Failed && ran);
    }
};

/// Everything a queue needs to run.
struct QueueRequest
{
    /// The window's format and custom-format choices; `sourceFile`, `destFolder` and
    /// `fileTitle` are ignored and filled per file.
    WindowChoices choices;
    /// Where the outputs go; a missing trailing separator is added.
    QString destinationFolder;
    QList<QueueSource> sources;
    /// How many converters may run side by side; below 1, one per usable processor (UsableProcessors).
    int maxJobs = 0;
    /// Replace destinations that exist; otherwise such files are skipped.
    bool overwrite = false;
    /// Looks at a source just before its converter would start: why the format cannot
    /// work on it, in the front's own words, or empty to go on. A file it refuses fails
    /// without a converter (QueueReason::NotConvertible) and is not retried. Called on
    /// the queue's thread; none checks nothing.
    std::function<QString(const QString &sourcePath)> check;
};

/// The whole queue's progress, as the window's status line and title show it.
struct QueueProgress
{
    int finished = 0;         ///< files that have ended, whichever way: "3 of 12"
    int total = 0;
    double fraction = 0.0;    ///< of the whole queue's work, within [0, 1]
    qint64 remainingMs = -1;  ///< wall-clock time left for the whole queue, -1 while unknown

    bool operator==(const QueueProgress &) const = default;
};

/// How many files ended each way.
struct QueueTally
{
    int converted = 0;
    int failed = 0;
    int skipped = 0;
    int cancelled = 0;

    bool operator==(const QueueTally &) const = default;
};

namespace QueueReport {

/// The fraction of the whole queue's work done: every file weighs its duration; a file
/// whose duration is not known yet weighs its size at the seconds per byte of the files
/// whose both are known (by size alone while no duration is known), or the mean of the
/// known ones when its size is unknown too; a file refused before it ran weighs nothing. Finished files
/// count whole, running ones by their own fraction. A file skipped because its output was
/// there already counts as done work, as a rerun expects, unless `thisRunOnly`: the
/// pace of this run is measured on what it converted itself.
double WorkFraction(const QList<QueueFile> &files, bool thisRunOnly = false);

/// Files that have ended, whichever way; those a rerun found done already included.
int FinishedCount(const QList<QueueFile> &files);

/// A file's reason as the command line prints it: in English as written, or in the
/// language of the installed translation (the command line installs the user's). The
/// job's and the converter's own messages are given as they are.
QString EnglishReason(QueueReason kind, const QString &subject);

/// Everything the window shows of a running queue. The fraction is never below
/// floorFraction, what was shown before: a file whose duration becomes known reweighs the
/// work, and a bar must not run backwards for it. The time left is the whole queue's at the
/// pace seen since it started, start-ups included, for they recur with every file, and
/// never less than the longest time left of a running file; unknown (-1) under 1 % done.
/// A queue that resumed after files were retried had done startFraction of its own work
/// (WorkFraction(files, true)) when it resumed, elapsedMs ago: its pace is that of the
/// work done since.
QueueProgress Aggregate(const QList<QueueFile> &files, qint64 elapsedMs, double floorFraction = 0.0,
                        double startFraction = 0.0);

QueueTally Tally(const QList<QueueFile> &files);

/// "3/12 · 42 %": the files finished of how many, and the whole queue's percentage,
/// rounded down so that 100 % only shows when everything is done.
QString ProgressText(const QueueProgress &progress);

} // namespace QueueReport

/// Converts many files with one format: one converter run per file, at most `maxJobs`
/// at a time, the waiting files in the order of the list, each allowed its share of the
/// processors (see ThreadsPerConverter) when others may run beside it. A file that fails
/// does not stop the others. Each file's request is assembled once, when the queue starts
/// (and again from the same choices when it is retried); the queue keeps its files as plain
/// values, and a run object exists only while its file is converted. Waiting files may be
/// removed and reordered, failed and cancelled ones retried, even after finished(): the
/// queue then runs again and ends with finished() once more. Every signal comes from the
/// thread that owns the queue; the list's signals come in pairs around each change, so that
/// a model can follow it.
class ConversionQueue : public QObject
{
    Q_OBJECT

public:
    /// applicationFolder is where the converter is looked for.
    explicit ConversionQueue(const QString &applicationFolder, QObject *parent = nullptr);
    /// Running converters are left to finish on their own, as a released job leaves them.
    ~ConversionQueue() override;

    /// The folder under `folder` that `source` is converted into: its own folder of a
    /// dropped tree, or `folder` itself.
    static QString FolderFor(const QString &folder, const QueueSource &source);
    /// Where `source` is converted to, in the format whose options `format` are (as
    /// FormatOptions gives them); the folder alone when the title leaves no name.
    static QString DestinationFor(const QString &folder, const QueueSource &source, const JobOptions &format);

    /// Starts the queue. Returns false, starting nothing, when the format is neither a
    /// preset nor the custom format or when a queue is already running. Files whose
    /// destination is taken by an earlier file of the same request, or is itself one of
    /// the sources, fail at once with a reason naming both; files whose destination
    /// exists are skipped unless overwriting was asked for. A file's folder under the
    /// destination is made, with its parents, when the file starts. finished() follows even when no file is
    /// left to run, from the event loop.
    bool start(const QueueRequest &request);

    /// Stops the running conversions and starts no more; files already converted stay.
    /// finished() follows once the running converters have ended.
    void cancel();

    /// Takes the `count` files from `first` on out of the queue. False, changing nothing,
    /// unless every one of them is waiting.
    bool removeWaiting(int first, int count = 1);

    /// Moves the waiting file at `from` to `to`, the place of another waiting file, the
    /// files between shifting by one as in QList::move(). Waiting files run in the order of
    /// the list. False, changing nothing, unless both places hold waiting files.
    bool moveWaiting(int from, int to);

    /// Puts the retryable files among indices (QueueFile::isRetryable()) back to waiting,
    /// with their options assembled again from the request the queue started with, and
    /// runs them: at once when the queue runs, even while it is being cancelled, by
    /// running it again otherwise (resumed(), then finished() at its end). Returns how
    /// many files were put back.
    int retry(const QList<int> &indices);

    /// How many converters may run side by side from now on; 0 or less means as many
    /// as the machine has cores. Running files are left to end; a raise starts more at
    /// once. start() sets it from its request.
    void setMaxJobs(int jobs);
    int maxJobs() const { return m_maxJobs; }

    /// Where the outputs go, with a trailing separator; empty before start().
    QString destinationFolder() const { return m_folder; }
    /// The format the files convert to, as the request named it; empty before start().
    QString format() const { return m_formatName; }

    bool isRunning() const { return m_running; }
    bool wasCancelled() const { return m_cancelled; }
    const QList<QueueFile> &files() const { return m_files; }
    QueueProgress progress() const;
    QueueTally tally() const { return QueueReport::Tally(m_files); }

signals:
    void fileStarted(int index);
    /// The file at index has its final state and reason. Files that cancel() stops
    /// before they start are not reported one by one; they are Cancelled in files().
    void fileFinished(int index);
    void progressChanged(const QueueProgress &progress);
    void finished(const QueueTally &tally);
    /// A queue that had finished runs again, for files retry() put back.
    void resumed();

    /// The state, reason or progress of the files first to last changed. Emitted for every
    /// such change, those that fileStarted() and fileFinished() report included, except
    /// a running file's progress, which fileProgressed() reports.
    void filesChanged(int first, int last);
    /// The running file at index has converted more. As often as its converter tells.
    void fileProgressed(int index);
    /// start() is about to replace every file, then has.
    void filesAboutToBeReplaced();
    void filesReplaced();
    void filesAboutToBeRemoved(int first, int last);
    void filesRemoved(int first, int last);
    /// The file at from is about to go to to, as QList::move(from, to) moves it, then has.
    void fileAboutToBeMoved(int from, int to);
    void fileMoved(int from, int to);

private:
    struct Slot
    {
        int index = -1;
        ConverterRun *run = nullptr;
    };

    // What the queue keeps of each file beside its QueueFile. A file's options are
    // assembled again when it starts rather than kept: with thousands of files waiting
    // they would be most of the queue's memory.
    struct Work
    {
        // Refused before it ran, and not reported yet: fileFinished() comes when the
        // queue reaches it, so that outcomes are reported in the order of the list.
        bool unreported = false;
    };

    void prepareFiles(const QueueRequest &request);
    /// Where the output of source goes: its own folder inside the destination, if any.
    QString folderFor(const QueueSource &source) const;
    /// The request that converts `file`: the format's options with its own paths.
    JobOptions optionsFor(const QueueFile &file) const;
    void schedulePump();
    void pump();
    void startFile(int index);
    void onRunFinished(ConverterRun *run);
    void endFile(int index, FileState state, QueueReason kind = QueueReason::None, const QString &subject = {});
    void markChanged(int index);
    void onProgress(ConverterRun *run, const ConversionProgress &progress);
    void finishIfDone();
    void reportProgress();
    int slotOf(const ConverterRun *run) const;

    QString m_converterFile;
    int m_maxJobs = 1;
    // What the converters running side by side share.
    int m_processors = 1;
    bool m_overwrite = false;
    // The request's format, as the list names it and as assembled once at the start
    // (DestFile holds its extension), and its folder: for every file, retried ones too.
    QString m_formatName;
    JobOptions m_format;
    std::function<QString(const QString &)> m_check;
    QString m_folder;

    QList<QueueFile> m_files;
    std::vector<Work> m_work;
    std::vector<Slot> m_slots;
    // Every file before it is neither waiting nor unreported; the pump goes on from here.
    int m_next = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_pumping = false;
    bool m_pumpAgain = false;
    QElapsedTimer m_clock;
    // The fraction last reported, below which the next may not go.
    double m_shownFraction = 0.0;
    // The fraction done when the queue last started or resumed: the pace is measured from it.
    double m_startFraction = 0.0;
    bool m_pumpScheduled = false;
};

} // namespace velmora
