/*
 * Runs a list of conversions, at most m_maxJobs at a time, and reports them by signals. start()
 * settles all destinations and refusals first and then queues pump(), which moves m_next through
 * m_files and fills m_slots. A job's end comes back through endFile(), which frees the slot and
 * pumps again, until finishIfDone() finds nothing left and emits the tally. m_files keeps its
 * order and size during a run, so an index identifies a file throughout, and progress is computed
 * afresh from that list each time.
 */
#include "conversionqueue.h"

#include "avc.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Two names for one file compare equal once the folder's symbolic links are resolved;
// the file itself need not exist.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    // canonicalPath() is empty for a folder that does not exist; the key is then the cleaned
    // absolute path, with no links resolved.
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

bool pathTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false for a dangling one, so the link itself is tested too.
    return info.exists() || info.isSymLink();
}

WindowChoices choicesFor(const WindowChoices &common, const QString &folder, const QueueSource &source)
{
    WindowChoices choices = common;
    choices.sourceFile = source.path;
    choices.fileTitle = source.title;
    choices.destFolder = folder;
    return choices;
}

void copyOptions(const JobOptions &options, AVC &job)
{
    // Relies on the JobField values running from 0 to JobFieldCount - 1, in step with the index
    // into texts.
    for (std::size_t i = 0; i < JobFieldCount; ++i)
        job.setText(static_cast<JobField>(i), options.texts[i]);
    job.setSwitch(JobSwitch::DeInterlace, options.DeInterlace);
    job.setSwitch(JobSwitch::SameQuality, options.SameQuality);
}

// A job learns that its converter has ended only on a tick of its poll. At the window's
// 300 ms a queue of short files would leave the processors idle for a good part of each
// file, so the queue's jobs tick faster; a tick costs one read and one waitpid.
constexpr int QueuePollMs = 10;

QString counted(int count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

} // namespace

QueueSource QueueSource::fromPath(const QString &path)
{
    return {path, QFileInfo(path).fileName()};
}

namespace QueueReport {

// Weighs each file by its media duration. With one file of 100 s converted, one of 100 s half done
// and one waiting with no known duration, the third weighs the mean of 100 s, and the result is
// 150 / 300 = 0.5.
double WorkFraction(const QList<QueueFile> &files)
{
    // Files that ended without running took no time and are left out of the work.
    const auto counts = [](const QueueFile &file) { return !(file.isFinished() && !file.ran); };
    double knownSum = 0.0;
    int knownCount = 0;
    // Stays true for an empty list, which therefore reports 1.0, as does a list in which every
    // file was refused.
    bool allFinished = true;
    for (const QueueFile &file : files) {
        allFinished = allFinished && file.isFinished();
        if (counts(file) && file.durationUs > 0) {
            knownSum += double(file.durationUs);
            ++knownCount;
        }
    }
    if (allFinished)
        return 1.0;
    // While no duration is known every file weighs 1, and the fraction is finished files over
    // counted files.
    const double meanWeight = knownCount > 0 ? knownSum / knownCount : 1.0;
    double whole = 0.0;
    double done = 0.0;
    for (const QueueFile &file : files) {
        if (!counts(file))
            continue;
        const double weight = file.durationUs > 0 ? double(file.durationUs) : meanWeight;
        whole += weight;
        // Failed and cancelled files that ran count in full here: no work is left in them.
        if (file.isFinished())
            done += weight;
        else if (file.state == FileState::Running && file.durationUs > 0)
            done += weight * std::clamp(double(file.convertedUs) / double(file.durationUs), 0.0, 1.0);
    }
    if (whole <= 0.0)
        return 0.0;
    return std::clamp(done / whole, 0.0, 1.0);
}

// Files refused by prepareFiles() are Failed from the outset, so they count even before pump()
// reaches them.
int StartedCount(const QList<QueueFile> &files)
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const QueueFile &file) {
        return file.state != FileState::Waiting && !(file.state == FileState::Cancelled && !file.ran);
    }));
}

qint64 TimeLeftMs(double fraction, qint64 elapsedMs)
{
    if (fraction >= 1.0)
        return 0;
    // Under 1 % a small step in the fraction would swing the quotient widely; the bound also keeps
    // the division away from zero. A quarter done after 30000 ms gives 30000 * 0.75 / 0.25 = 90000
    // ms.
    if (fraction < 0.01 || elapsedMs < 500)
        return -1;
    return qint64(std::llround(double(elapsedMs) * (1.0 - fraction) / fraction));
}

QueueProgress Aggregate(const QList<QueueFile> &files, qint64 elapsedMs)
{
    QueueProgress progress;
    progress.total = int(files.size());
    progress.current = StartedCount(files);
    progress.fraction = WorkFraction(files);
    progress.remainingMs = TimeLeftMs(progress.fraction, elapsedMs);
    return progress;
}

QueueTally Tally(const QList<QueueFile> &files)
{
    QueueTally tally;
    for (const QueueFile &file : files) {
        switch (file.state) {
        case FileState::Converted:
            ++tally.converted;
            break;
        case FileState::Failed:
            ++tally.failed;
            break;
        case FileState::Skipped:
            ++tally.skipped;
            break;
        case FileState::Cancelled:
            ++tally.cancelled;
            break;
        // Unfinished files are in no count, so the sum stays below the number of files while a run
        // goes on.
        case FileState::Waiting:
        case FileState::Running:
            break;
        }
    }
    return tally;
}

QString ProgressText(const QueueProgress &progress)
{
    // Floored, so that 100 % is shown only at a fraction of 1.0: 0.999 gives 99.
    const int percent = int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100.0));
    return QStringLiteral("%1/%2 · %3 %").arg(progress.current).arg(progress.total).arg(percent);
}

QString DurationText(qint64 ms)
{
    // Negative is how TimeLeftMs() says that it has no estimate.
    if (ms < 0)
        return {};
    // Rounded up: "0:00" would claim the work is done.
    const qint64 seconds = (ms + 999) / 1000;
    // Splitting after the rounding carries correctly: 3599001 ms become 3600 s and thus "1:00:00",
    // and 1 ms becomes "0:01".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secondsText);
    return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
}

QString SummaryText(const QueueTally &tally)
{
    // The converted count is shown even at 0, the others only when they occurred: "3 convertidos,
    // 1 con error, 2 cancelados".
    QStringList parts{counted(tally.converted, "convertido", "convertidos")};
    if (tally.failed > 0)
        parts << QString::number(tally.failed) + QStringLiteral(" con error");
    if (tally.skipped > 0)
        parts << counted(tally.skipped, "omitido", "omitidos");
    if (tally.cancelled > 0)
        parts << counted(tally.cancelled, "cancelado", "cancelados");
    return parts.join(QStringLiteral(", "));
}

} // namespace QueueReport

ConversionQueue::ConversionQueue(const QString &applicationFolder, QObject *parent)
    : QObject(parent)
    , m_applicationFolder(applicationFolder)
{
}

ConversionQueue::~ConversionQueue()
{
    // Cuts the signals of jobs still running, so that none can reach onProgress() or endFile()
    // while the queue is being destroyed.
    for (const Slot &slot : m_slots)
        slot.job->disconnect(this);
}

bool ConversionQueue::start(const QueueRequest &request)
{
    if (m_running)
        return false;
    // Tried before any member changes, so a refused request leaves the queue as it was.
    JobOptions probe;
    if (!AssembleRequest(request.choices.format, request.choices, probe))
        return false;

    m_format = request.choices.format;
    m_choices = request.choices;
    // A maxJobs of 0 or less asks for as many jobs as the machine runs threads; the outer max
    // guarantees one slot, without which nothing would ever start.
    m_maxJobs = std::max(1, request.maxJobs > 0 ? request.maxJobs : QThread::idealThreadCount());
    m_overwrite = request.overwrite;
    m_next = 0;
    m_cancelled = false;
    m_running = true;
    prepareFiles(request);
    m_clock.start();
    // Everything the queue reports, the end of an empty queue included, comes from the
    // event loop, never from inside start().
    QMetaObject::invokeMethod(this, &ConversionQueue::pump, Qt::QueuedConnection);
    return true;
}

void ConversionQueue::prepareFiles(const QueueRequest &request)
{
    QString folder = request.destinationFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    m_files.clear();
    m_files.reserve(request.sources.size());
    // All source keys are gathered before any destination is judged, since the first file's
    // destination may be the last file's source.
    QSet<QString> sourceKeys;
    sourceKeys.reserve(request.sources.size());
    for (const QueueSource &source : request.sources)
        sourceKeys.insert(fileKey(source.path));

    QHash<QString, int> firstWithDestination;
    for (const QueueSource &source : request.sources) {
        QueueFile file;
        file.source = source;
        JobOptions options;
        AssembleRequest(m_format, choicesFor(m_choices, folder, source), options);
        file.destination = options.text(JobField::DestFile);
        const int index = int(m_files.size());
        // A destination equal to the folder has no file name in it. The comparison needs the
        // trailing slash added above.
        if (file.destination == folder) {
            file.state = FileState::Failed;
            file.reason = QStringLiteral("The name %1 is too short to name an output after it").arg(source.title);
        } else {
            const QString key = fileKey(file.destination);
            const auto earlier = firstWithDestination.constFind(key);
            if (earlier != firstWithDestination.cend()) {
                file.state = FileState::Failed;
                file.reason = QStringLiteral("%1 has the same destination as %2")
                                  .arg(source.path, m_files.at(*earlier).source.path);
            } else if (sourceKeys.contains(key)) {
                // Converting onto a file that this run also reads would destroy it.
                file.state = FileState::Failed;
                file.reason = QStringLiteral("The destination %1 is one of the files to convert").arg(file.destination);
            } else {
                // Only an accepted file claims its destination, so a second and a third file with
                // the same one are both reported against the first.
                firstWithDestination.insert(key, index);
            }
        }
        m_files.append(std::move(file));
    }
}

void ConversionQueue::pump()
{
    // A job that ends inside startFile() leads back here through endFile(). The nested call only
    // leaves a mark and the outer loop goes round again, so a row of files failing at once does
    // not deepen the stack.
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    do {
        m_pumpAgain = false;
        // Tested anew on each turn, because a receiver of the signals below may call cancel().
        while (m_running && !m_cancelled && int(m_slots.size()) < m_maxJobs && m_next < m_files.size()) {
            const int index = m_next++;
            QueueFile &file = m_files[index];
            // Refused by prepareFiles(), but reported only now, when its turn in the list comes.
            if (file.state == FileState::Failed) {
                emit fileFinished(index);
                continue;
            }
            // Checked at the file's turn and not up front, so that outputs which appeared during
            // the run are seen too.
            if (!m_overwrite && pathTaken(file.destination)) {
                file.state = FileState::Skipped;
                file.reason = QStringLiteral("The destination %1 exists").arg(file.destination);
                emit fileFinished(index);
                continue;
            }
            startFile(index);
        }
    } while (m_pumpAgain);
    // Must be cleared before finishIfDone(), which does nothing while it is set.
    m_pumping = false;
    emit progressChanged(progress());
    finishIfDone();
}

void ConversionQueue::startFile(int index)
{
    QueueFile &file = m_files[index];
    auto *pollTimer = new QTimer(this);
    auto *job = new AVC(pollTimer, m_applicationFolder, this);
    // The job needs a timer to be constructed with, so the timer starts out under the queue and
    // moves under the job here, to be deleted with it.
    pollTimer->setParent(job);
    JobOptions options;
    // prepareFiles() kept only the destination, so the options are assembled again; the settled
    // destination then replaces the one derived here without a folder.
    AssembleRequest(m_format, choicesFor(m_choices, QString(), file.source), options);
    options.setText(JobField::DestFile, file.destination);
    copyOptions(options, *job);

    connect(job, &AVC::Progress, this, [this, job](const ConversionProgress &progress) { onProgress(job, progress); });
    connect(job, &AVC::Complete, this, [this, job] {
        // A converted file's reason tells what was copied rather than encoded.
        const QStringList copied = job->CopiedStreams();
        // After cancel() a job counts as Cancelled even if it came to its regular end.
        endFile(job, m_cancelled ? FileState::Cancelled : FileState::Converted,
                copied.isEmpty() ? QString() : copied.join(QLatin1String(" and ")) + QLatin1String(" copied"));
    });
    connect(job, &AVC::ErrorEvent, this, [this, job](QString &message) {
        endFile(job, m_cancelled ? FileState::Cancelled : FileState::Failed, message);
    });

    // The slot must exist before ConvertMedia() runs, because endFile() ignores a job that
    // slotOf() cannot find.
    m_slots.push_back({index, job});
    file.state = FileState::Running;
    // Keeps the file in WorkFraction()'s work even if it fails or is cancelled later.
    file.ran = true;
    emit fileStarted(index);
    // A job that is rejected at once reports it from inside ConvertMedia, and may be gone
    // from the slots by the time it returns.
    job->ConvertMedia(m_overwrite);
    if (slotOf(job) >= 0 && pollTimer->isActive())
        pollTimer->setInterval(QueuePollMs);
}

// The position holds only until the next erase, which shifts later slots; that is why jobs are
// looked up by pointer.
int ConversionQueue::slotOf(const AVC *job) const
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].job == job)
            return int(i);
    }
    return -1;
}

void ConversionQueue::endFile(AVC *job, FileState state, const QString &reason)
{
    const int slot = slotOf(job);
    if (slot < 0)
        return;
    // Copied before the erase, which destroys the slot. The slot is free by the time the signal
    // and pump() below run.
    const int index = m_slots[std::size_t(slot)].index;
    m_slots.erase(m_slots.begin() + slot);
    job->disconnect(this);
    // The job is still inside the emit that brought us here.
    job->deleteLater();

    QueueFile &file = m_files[index];
    file.state = state;
    file.reason = reason;
    // The last progress report may fall short of the end, so a converted file is set to its full
    // duration.
    if (state == FileState::Converted && file.durationUs > 0)
        file.convertedUs = file.durationUs;
    emit fileFinished(index);
    pump();
}

void ConversionQueue::onProgress(AVC *job, const ConversionProgress &progress)
{
    const int slot = slotOf(job);
    if (slot < 0)
        return;
    QueueFile &file = m_files[m_slots[std::size_t(slot)].index];
    // Until a report brings a duration, WorkFraction() gives the file the mean weight.
    file.durationUs = progress.durationUs;
    file.convertedUs = progress.convertedUs;
    emit progressChanged(this->progress());
}

void ConversionQueue::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    const int firstUnreported = m_next;
    // Moving m_next to the end stops pump() from taking further files, and the loop below reports
    // those that were left.
    m_next = int(m_files.size());
    for (int i = firstUnreported; i < m_files.size(); ++i) {
        // Files that were waiting get no signal of their own; they show up in the final tally.
        if (m_files[i].state == FileState::Waiting)
            m_files[i].state = FileState::Cancelled;
        else
            emit fileFinished(i); // refused before it could run; its reason still stands
    }
    // Cancelling may end a job at once; work on a copy of the slots.
    const std::vector<Slot> running = m_slots;
    for (const Slot &slot : running)
        slot.job->CancelConvert();
    // With no job running, no endFile() would follow to end the run, so the check is queued here.
    QMetaObject::invokeMethod(this, &ConversionQueue::finishIfDone, Qt::QueuedConnection);
}

void ConversionQueue::finishIfDone()
{
    // Both pump() and cancel() lead here. The first call to find the work over clears m_running,
    // so finished() is emitted once per run.
    if (!m_running || m_pumping || !m_slots.empty())
        return;
    if (!m_cancelled && m_next < m_files.size())
        return;
    // Cleared before the signal, so that a receiver can call start() again at once.
    m_running = false;
    emit finished(tally());
}

QueueProgress ConversionQueue::progress() const
{
    // Before the first start() the clock is not valid and its elapsed time would mean nothing.
    return QueueReport::Aggregate(m_files, m_clock.isValid() ? m_clock.elapsed() : 0);
}
