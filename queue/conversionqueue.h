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

/// One file of the queue as a value; a thousand of them cost a few hundred kilobytes.
struct QueueFile
{
    QueueSource source;
    QString destination;
    FileState state = FileState::Waiting;
    QString reason;          ///< why it failed or was skipped; for a converted file, what was copied as it was
    bool ran = false;        ///< a converter was started for it
    qint64 durationUs = -1;  ///< the source's duration once the converter has told it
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
    /// How many converters may run side by side; values below 1 count as 1.
    int maxJobs = 0;
    /// Replace destinations that exist; otherwise such files are skipped.
    bool overwrite = false;
};

/// The whole queue's progress, as the window's status line and title show it.
struct QueueProgress
{
    int current = 0;          ///< files started so far: "which file of how many"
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

/// The fraction of the whole queue's work done: every file weighs its duration, a file
/// whose duration is not known yet weighs the mean of the known ones (all weigh the same
/// while none is known), and a file that ended without running (skipped, refused) weighs
/// nothing. Finished files count whole, running ones by their own fraction.
double WorkFraction(const QList<QueueFile> &files);

/// Files started so far, finished or running.
int StartedCount(const QList<QueueFile> &files);

/// Everything the window shows of a running queue. The fraction is never below
/// floorFraction, what was shown before: a file whose duration becomes known reweighs the
/// work, and a bar must not run backwards for it. The time left is the whole queue's at the
/// pace seen since it started, start-ups included, for they recur with every file, and
/// never less than the longest time left of a running file; unknown (-1) under 1 % done.
QueueProgress Aggregate(const QList<QueueFile> &files, qint64 elapsedMs, double floorFraction = 0.0);

QueueTally Tally(const QList<QueueFile> &files);

/// "3/12 · 42 %": the file started last of how many, and the whole queue's percentage,
/// rounded down so that 100 % only shows when everything is done.
QString ProgressText(const QueueProgress &progress);

} // namespace QueueReport

/// Converts many files with one format: one converter run per file, at most `maxJobs`
/// at a time. A file that fails does not stop the others. Each file's request is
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
    /// the sources, fail at once with a reason naming both; files whose destination
    /// exists are skipped unless overwriting was asked for. A file's folder under the
    /// destination is made, with its parents, when the file starts. finished() follows even when no file is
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
    void endFile(int index, FileState state, const QString &reason);
    void onProgress(ConverterRun *run, const ConversionProgress &progress);
    void finishIfDone();
    void reportProgress();
    int slotOf(const ConverterRun *run) const;

    QString m_converterFile;
    int m_maxJobs = 1;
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
