#pragma once

#include "conversionprogress.h"
#include "requestassembly.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

class ConverterRun;

/// One file to convert: the path the converter reads and the name the output is
/// named after (its file name unless the caller stages it under another path).
struct QueueSource
{
    QString path;
    QString title;

    /// A source named after its own file name.
    static QueueSource fromPath(const QString &path);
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
    Refused,             ///< the job's own check refused it; subject: the job's message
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

/// The English wording of a file's reason, as the command line prints it.
QString EnglishReason(QueueReason kind, const QString &subject);

/// Everything the window shows of a running queue. The fraction is never below
/// floorFraction, what was shown before: a file whose duration becomes known reweighs the
/// work, and a bar must not run backwards for it. The time left is the whole queue's at the
/// pace seen since it started, start-ups included, for they recur with every file, and
/// never less than the longest time left of a running file; unknown (-1) under 1 % done.
QueueProgress Aggregate(const QList<QueueFile> &files, qint64 elapsedMs, double floorFraction = 0.0);

QueueTally Tally(const QList<QueueFile> &files);

/// "3/12 · 42 %": the files finished of how many, and the whole queue's percentage,
/// rounded down so that 100 % only shows when everything is done.
QString ProgressText(const QueueProgress &progress);

} // namespace QueueReport

/// Converts many files with one format: one converter run per file, at most `maxJobs`
/// at a time, each allowed its share of the processors (see ThreadsPerConverter) when
/// others may run beside it. A file that fails does not stop the others. Each file's request is
/// assembled once, when the queue starts; the queue keeps its files as plain values, and a
/// run object exists only while its file is converted. Every signal comes from the thread
/// that owns the queue.
class ConversionQueue : public QObject
{
    Q_OBJECT

public:
    /// applicationFolder is where the converter is looked for.
    explicit ConversionQueue(const QString &applicationFolder, QObject *parent = nullptr);
    /// Running converters are left to finish on their own, as a released job leaves them.
    ~ConversionQueue() override;

    /// Starts the queue. Returns false, starting nothing, when the format is neither a
    /// preset nor the custom format or when a queue is already running. Files whose
    /// destination is taken by an earlier file of the same request, or is itself one of
    /// the sources, fail at once with a reason; files whose destination exists are
    /// skipped unless overwriting was asked for. finished() follows even when no file is
    /// left to run, from the event loop.
    bool start(const QueueRequest &request);

    /// Stops the running conversions and starts no more; files already converted stay.
    /// finished() follows once the running converters have ended.
    void cancel();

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

private:
    struct Slot
    {
        int index = -1;
        ConverterRun *run = nullptr;
    };

    void prepareFiles(const QueueRequest &request);
    void pump();
    void startFile(int index);
    void onRunFinished(ConverterRun *run);
    void endFile(int index, FileState state, QueueReason kind = QueueReason::None, const QString &subject = {});
    void onProgress(ConverterRun *run, const ConversionProgress &progress);
    void finishIfDone();
    void reportProgress();
    int slotOf(const ConverterRun *run) const;

    QString m_converterFile;
    int m_maxJobs = 1;
    // What the converters running side by side share.
    int m_processors = 1;
    bool m_overwrite = false;

    QList<QueueFile> m_files;
    // Each file's options, assembled once when the queue starts; emptied as it ends.
    std::vector<JobOptions> m_options;
    std::vector<Slot> m_slots;
    int m_next = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_pumping = false;
    bool m_pumpAgain = false;
    QElapsedTimer m_clock;
    // The fraction last reported, below which the next may not go.
    double m_shownFraction = 0.0;
};

} // namespace velmora
