/*
 * Runs a list of files through converters, several side by side, and reports how far it has got.
 * start builds the list and schedules pump, which takes files in order and gives each a
 * ConverterRun in m_slots; the end of a run goes through endFile back to pump, until finishIfDone
 * announces the end. m_files and m_work run in parallel under one index, slots refer to files by
 * that index, and m_next is the next file to take, so whatever removes, moves or retries files
 * must keep all of them in step. The QueueReport functions compute texts and figures from the list
 * alone.
 */
#include "conversionqueue.h"

#include "converterlocation.h"
#include "converterrun.h"
#include "jobcheck.h"
#include "processorshare.h"
#include "sourcetree.h"
#include "timeleftestimator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Two names for one file compare equal once the folder's symbolic links are resolved;
// the file itself need not exist.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    // A folder that does not exist has no canonical path, so the cleaned absolute path stands in
    // for it. A link in the last part of the path is not resolved.
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

bool pathTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; isSymLink() makes such a
    // name count as taken too.
    return info.exists() || info.isSymLink();
}

} // namespace

QueueSource QueueSource::fromPath(const QString &path, const QString &folder)
{
    return {path, QFileInfo(path).fileName(), folder};
}

namespace QueueReport {

// Weighs each file by its duration, or by an estimate from its size while the duration is unknown.
// With one finished file of 60 s and 10 MB and a waiting one of 20 MB, the second weighs 120 s and
// the result is 60 / 180, about 0.33.
double WorkFraction(const QList<QueueFile> &files, bool thisRunOnly)
{
    // A file refused before it ran took no time and is left out of the work; so is one
    // whose output was there already, when only this run's own work is weighed.
    const auto counts = [thisRunOnly](const QueueFile &file) {
        // Unfinished files count whatever happens, and so does a finished one that ran, even if it
        // failed.
        if (!file.isFinished() || file.ran)
            return true;
        return !thisRunOnly && file.state == FileState::Skipped;
    };
    double knownSum = 0.0;
    int knownCount = 0;
    double sizedDuration = 0.0; // of the files whose duration and size are both known
    double sizedBytes = 0.0;
    double sizeSum = 0.0;
    int sizeCount = 0;
    bool allFinished = true;
    for (const QueueFile &file : files) {
        allFinished = allFinished && file.isFinished();
        if (!counts(file))
            continue;
        if (file.sizeBytes > 0) {
            sizeSum += double(file.sizeBytes);
            ++sizeCount;
        }
        if (file.durationUs > 0) {
            knownSum += double(file.durationUs);
            ++knownCount;
            if (file.sizeBytes > 0) {
                sizedDuration += double(file.durationUs);
                sizedBytes += double(file.sizeBytes);
            }
        }
    }
    // An empty list ends here too, as does one where every file was refused, which would otherwise
    // have no weight to divide by.
    if (allFinished)
        return 1.0;
    // Until a duration is known, sizes are the only measure, and every weight is one.
    const bool bySize = knownCount == 0 && sizeCount > 0;
    // The fallback for a file with neither duration nor usable size: the average of whatever
    // measure is in use, so that it weighs as much as a typical one.
    const double meanWeight = knownCount > 0 ? knownSum / knownCount : bySize ? sizeSum / sizeCount : 1.0;
    // By size alone, the bytes are the weight themselves, as the unit cancels out in the final
    // division. Otherwise this is microseconds per byte, taken only from files with both values
    // known; 0 means there is no such file, and the mean is used.
    const double perByte = bySize ? 1.0 : sizedBytes > 0.0 ? sizedDuration / sizedBytes : 0.0;
    const auto weightOf = [&](const QueueFile &file) {
        if (file.durationUs > 0)
            return double(file.durationUs);
        if (file.sizeBytes > 0 && perByte > 0.0)
            return double(file.sizeBytes) * perByte;
        return meanWeight;
    };
    double whole = 0.0;
    double done = 0.0;
    for (const QueueFile &file : files) {
        if (!counts(file))
            continue;
        const double weight = weightOf(file);
        whole += weight;
        // A running file adds the converted share of its weight, clamped because the converted
        // time may run past the stated duration. Without a duration it adds nothing until it ends.
        if (file.isFinished())
            done += weight;
        else if (file.state == FileState::Running && file.durationUs > 0)
            done += weight * std::clamp(double(file.convertedUs) / double(file.durationUs), 0.0, 1.0);
    }
    if (whole <= 0.0)
        return 0.0;
    return std::clamp(done / whole, 0.0, 1.0);
}

int FinishedCount(const QList<QueueFile> &files)
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const QueueFile &file) { return file.isFinished(); }));
}

// What the subject holds depends on the kind: a path, a folder, a title, the kinds of stream
// copied, or a complete message that is returned unchanged. NotStarted does not use it and names
// the converter instead.
QString EnglishReason(QueueReason kind, const QString &subject)
{
    switch (kind) {
    case QueueReason::None:
        return {};
    case QueueReason::NameTooShort:
        return QCoreApplication::translate("CommandLine", "The name %1 is too short to name an output after it")
            .arg(subject);
    case QueueReason::SameDestination:
        return QCoreApplication::translate("CommandLine", "It has the same destination as %1").arg(subject);
    case QueueReason::DestinationIsSource:
        return QCoreApplication::translate("CommandLine", "The destination %1 is one of the files to convert")
            .arg(subject);
    case QueueReason::DestinationExists:
        return QCoreApplication::translate("CommandLine", "The destination %1 exists").arg(subject);
    case QueueReason::FolderOutside:
        return QCoreApplication::translate("CommandLine", "The folder %1 is not inside the destination").arg(subject);
    case QueueReason::FolderNotMade:
        return QCoreApplication::translate("CommandLine", "Unable to make the folder %1").arg(subject);
    case QueueReason::NotStarted:
        return QCoreApplication::translate("CommandLine", "Unable to start %1").arg(QLatin1String(ConverterName));
    case QueueReason::Copied: {
        // The subject names the kinds of stream copied, "video" and "audio", as the converter does.
        QStringList kinds = subject.split(QLatin1String(" and "));
        for (QString &copied : kinds) {
            if (copied == QLatin1String("video"))
                copied = QCoreApplication::translate("CommandLine", "video");
            else if (copied == QLatin1String("audio"))
                copied = QCoreApplication::translate("CommandLine", "audio");
        }
        return QCoreApplication::translate("CommandLine", "%1 copied")
            .arg(kinds.join(QCoreApplication::translate("CommandLine", " and ")));
    }
    case QueueReason::Refused:
    case QueueReason::NotConvertible:
    case QueueReason::ConverterFailed:
        // The job's, the check's and the converter's own messages, which stay as they are.
        return subject;
    }
    return subject;
}

QueueProgress Aggregate(const QList<QueueFile> &files, qint64 elapsedMs, double floorFraction, double startFraction)
{
    QueueProgress progress;
    progress.total = int(files.size());
    progress.finished = FinishedCount(files);
    // Durations learned along the way change the weights and could make the fraction fall; the
    // floor, the last fraction shown, keeps it from going back.
    progress.fraction = std::max(WorkFraction(files), std::clamp(floorFraction, 0.0, 1.0));
    // The pace is this run's own: outputs a rerun found in place took no time, nor did the
    // work done before the queue resumed for retried files.
    const double converted = WorkFraction(files, true);
    const double start = std::clamp(startFraction, 0.0, 1.0);
    // With less than a hundredth of the work done in this run, a projection would swing wildly, so
    // the remaining time keeps its initial value. A start of 0.5 and 0.505 converted is still too
    // little.
    if (converted < 1.0 && converted - start < 0.01)
        return progress;
    // Both values are measured from the start point: resuming at 0.5 and now at 0.75 means 0.25
    // done out of 0.5 to do in the elapsed time.
    progress.remainingMs = TimeLeftEstimator::extrapolate(elapsedMs, converted - start, 1.0 - start);
    // However fast the others went, the queue lasts as long as its slowest running file.
    for (const QueueFile &file : files) {
        if (file.state == FileState::Running && file.remainingMs > progress.remainingMs)
            progress.remainingMs = file.remainingMs;
    }
    return progress;
}

// Waiting and running files are in none of the counts, so the four add up to the list's size only
// once every file has ended.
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
        case FileState::Waiting:
        case FileState::Running:
            break;
        }
    }
    return tally;
}

QString ProgressText(const QueueProgress &progress)
{
    // Rounded down, so that 99.9 % reads 99 and 100 appears only when the fraction is 1.
    const int percent = int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100.0));
    return QStringLiteral("%1/%2 · %3 %").arg(progress.finished).arg(progress.total).arg(percent);
}

} // namespace QueueReport

ConversionQueue::ConversionQueue(const QString &applicationFolder, QObject *parent)
    : QObject(parent)
    , m_converterFile(converterFile(applicationFolder))
{
}

// The runs are children of this object and are deleted by the QObject base, after the queue's own
// members are gone. Disconnecting them first keeps a late signal from reaching those members.
ConversionQueue::~ConversionQueue()
{
    // The runs go with the queue, and hand the converters that still run to the reaper.
    for (const Slot &slot : m_slots)
        slot.run->disconnect(this);
}

// False when a queue is already running or the choices give no options; in both cases the present
// list and state are untouched.
bool ConversionQueue::start(const QueueRequest &request)
{
    if (m_running)
        return false;
    // The format's options are assembled once for every file; each file adds its paths.
    std::optional<JobOptions> format = FormatOptions(request.choices);
    if (!format)
        return false;
    m_format = std::move(*format);

    m_processors = UsableProcessors();
    // Done while m_running is still false, so that it sets the limit without scheduling a pump
    // over the old list.
    setMaxJobs(request.maxJobs);
    m_overwrite = request.overwrite;
    m_check = request.check;
    m_next = 0;
    m_cancelled = false;
    // Set before the signals below, so that a start called from one of their slots is turned down.
    m_running = true;
    emit filesAboutToBeReplaced();
    prepareFiles(request);
    emit filesReplaced();
    m_shownFraction = 0.0;
    m_startFraction = 0.0;
    m_clock.start();
    schedulePump();
    return true;
}

// Requests made before the queued call has run fold into that one call. It is tied to this object,
// so it is dropped if the queue is destroyed first.
void ConversionQueue::schedulePump()
{
    // Everything the queue reports, the end of an empty queue included, comes from the
    // event loop, never from inside the call that asked for it.
    if (std::exchange(m_pumpScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before pumping, so that a request made during the pump schedules a new call
            // and is not lost.
            m_pumpScheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

// Builds m_files and m_work with one entry for each source, in the order asked. Refused files stay
// in the list as failed, so their indices still match the request.
void ConversionQueue::prepareFiles(const QueueRequest &request)
{
    QString folder = request.destinationFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_folder = folder;
    m_formatName = request.choices.format;

    m_files.clear();
    m_files.reserve(request.sources.size());
    m_work.clear();
    m_work.reserve(std::size_t(request.sources.size()));
    // All sources are gathered before any destination is judged, since a destination may clash
    // with a source further down the list.
    QSet<QString> sourceKeys;
    sourceKeys.reserve(request.sources.size());
    for (const QueueSource &source : request.sources)
        sourceKeys.insert(fileKey(source.path));

    QHash<QString, int> firstWithDestination;
    for (const QueueSource &source : request.sources) {
        QueueFile file;
        file.source = source;
        // A file that is not there has size 0, which WorkFraction treats as unknown.
        file.sizeBytes = QFileInfo(source.path).size();
        const QString fileFolder = folderFor(source);
        file.destination = DestinationFor(m_folder, source, m_format);
        const int index = int(m_files.size());
        // Works on the local file through a reference, so it can only be used before that file is
        // moved into m_files.
        const auto refuse = [&file](QueueReason kind, const QString &subject) {
            file.state = FileState::Failed;
            file.reasonKind = kind;
            file.reasonSubject = subject;
            file.reason = QueueReport::EnglishReason(kind, subject);
        };
        if (!IsInsideFolder(source.folder)) {
            refuse(QueueReason::FolderOutside, source.folder);
        } else if (file.destination == fileFolder) {
            // A destination equal to its folder means that the output name came out empty.
            refuse(QueueReason::NameTooShort, source.title);
        } else {
            // Compared by key rather than by text, so that two routes to one folder through
            // symbolic links still clash.
            const QString key = fileKey(file.destination);
            const auto earlier = firstWithDestination.constFind(key);
            if (earlier != firstWithDestination.cend()) {
                refuse(QueueReason::SameDestination, m_files.at(*earlier).source.path);
            } else if (sourceKeys.contains(key)) {
                // Converting onto a file that this run also reads would destroy it.
                refuse(QueueReason::DestinationIsSource, file.destination);
            } else {
                // Only accepted destinations are recorded; a refused file does not block a later
                // one with the same destination.
                firstWithDestination.insert(key, index);
            }
        }
        // Read before the move below. The flag notes that the file still owes its fileFinished
        // signal, which pump or cancel sends later.
        const bool refused = file.state == FileState::Failed;
        m_files.append(std::move(file));
        m_work.push_back(Work{refused});
    }
}

QString ConversionQueue::folderFor(const QueueSource &source) const
{
    return FolderFor(m_folder, source);
}

QString ConversionQueue::FolderFor(const QString &folder, const QueueSource &source)
{
    QString top = folder;
    // An empty folder stays empty and gives a relative path; adding the slash would turn it into
    // the root. "/out" with a source folder "a/b" gives "/out/a/b/".
    if (!top.isEmpty() && !top.endsWith(QLatin1Char('/')))
        top += QLatin1Char('/');
    return source.folder.isEmpty() ? top : top + source.folder + QLatin1Char('/');
}

QString ConversionQueue::DestinationFor(const QString &folder, const QueueSource &source, const JobOptions &format)
{
    // The format's options carry its extension where a file's destination goes.
    return FolderFor(folder, source) + OutputName(source.title, format.text(JobField::DestFile));
}

JobOptions ConversionQueue::optionsFor(const QueueFile &file) const
{
    // A copy, because m_format must keep the bare extension in DestFile, where DestinationFor
    // reads it.
    JobOptions options = m_format;
    options.setText(JobField::SourceFile, file.source.path);
    options.setText(JobField::DestFile, file.destination);
    return options;
}

// Takes files in order while there is a free slot, then reports progress and checks for the end.
void ConversionQueue::pump()
{
    // A file that fails to start comes back here through endFile, and a slot may do so as well.
    // Only a further pass is noted, so thousands of failures in a row loop instead of nesting ever
    // deeper.
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    do {
        m_pumpAgain = false;
        while (m_running && !m_cancelled && int(m_slots.size()) < m_maxJobs && m_next < m_files.size()) {
            // Moved on before any signal goes out, so that a slot calling back into the queue
            // finds this file already taken.
            const int index = m_next++;
            QueueFile &file = m_files[index];
            Work &work = m_work[std::size_t(index)];
            // A file refused in prepareFiles is reported when its turn comes; the flag is cleared
            // first so that it is reported once.
            if (std::exchange(work.unreported, false)) {
                emit fileFinished(index);
                continue;
            }
            // retry can set m_next back over files that have ended or are running. With m_next at
            // 7 and file 2 retried, files 3 to 6 are passed again and left alone.
            if (file.state != FileState::Waiting)
                continue;
            // Looked at when the file's turn comes, so an output that appeared since the queue
            // started is noticed too.
            if (!m_overwrite && pathTaken(file.destination)) {
                file.state = FileState::Skipped;
                file.reasonKind = QueueReason::DestinationExists;
                file.reasonSubject = file.destination;
                file.reason = QueueReport::EnglishReason(file.reasonKind, file.reasonSubject);
                markChanged(index);
                emit fileFinished(index);
                continue;
            }
            startFile(index);
        }
    } while (m_pumpAgain);
    // Must be cleared before finishIfDone, which does nothing while a pump is under way.
    m_pumping = false;
    reportProgress();
    finishIfDone();
}

void ConversionQueue::startFile(int index)
{
    QueueFile &file = m_files[index];
    if (m_check) {
        // Comes before the file is marked as running: a refusal here sends no fileStarted and
        // leaves ran false, so the file does not count as work done.
        if (const QString refusal = m_check(file.source.path); !refusal.isEmpty()) {
            endFile(index, FileState::Failed, QueueReason::NotConvertible, refusal);
            return;
        }
    }
    const JobOptions options = optionsFor(file);
    file.state = FileState::Running;
    // From here on a failure counts as work in WorkFraction, even if no converter gets to start.
    file.ran = true;
    markChanged(index);
    emit fileStarted(index);

    const QString refusal = refusalOf(options, m_converterFile);
    if (!refusal.isEmpty()) {
        endFile(index, FileState::Failed, QueueReason::Refused, refusal);
        return;
    }
    // Only sources with a folder of their own need one made under the destination. mkpath makes
    // missing parents too and succeeds when the folder is already there.
    if (!file.source.folder.isEmpty()) {
        const QString outputFolder = QFileInfo(file.destination).path();
        if (!QDir().mkpath(outputFolder)) {
            endFile(index, FileState::Failed, QueueReason::FolderNotMade, outputFolder);
            return;
        }
    }
    QStringList arguments = converterArguments(m_converterFile, options, m_overwrite);
    // Converters side by side share the processors rather than each taking all of them;
    // the converter takes "-threads N" just before the destination.
    const int sideBySide = std::min(m_maxJobs, int(m_slots.size()) + int(m_files.size()) - index);
    // The number side by side is the running ones plus this file and those after it, within the
    // limit: with a limit of 4, one running, and index 8 of 10 files, it is 1 + 10 - 8 = 3. A
    // result of 0 leaves the arguments as they are.
    if (const int threads = ThreadsPerConverter(m_processors, sideBySide); threads > 0) {
        // Each insertion goes just before the last argument, so the second lands after the first:
        // "-threads", the number, then the destination.
        arguments.insert(arguments.size() - 1, QStringLiteral("-threads"));
        arguments.insert(arguments.size() - 1, QString::number(threads));
    }
    auto *run = new ConverterRun(this);
    // Nothing is connected yet and no slot holds the run, so it can be deleted at once, unlike in
    // onRunFinished.
    if (!run->start(arguments)) {
        delete run;
        endFile(index, FileState::Failed, QueueReason::NotStarted);
        return;
    }
    connect(run, &ConverterRun::progressed, this, [this, run](const ConversionProgress &progress) { onProgress(run, progress); });
    connect(run, &ConverterRun::finished, this, [this, run] { onRunFinished(run); });
    m_slots.push_back({index, run});
}

// Gives -1 for a run that holds no slot any more, which callers take as a signal to ignore.
int ConversionQueue::slotOf(const ConverterRun *run) const
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].run == run)
            return int(i);
    }
    return -1;
}

void ConversionQueue::onRunFinished(ConverterRun *run)
{
    const int slot = slotOf(run);
    if (slot < 0)
        return;
    // The slot is given up before endFile, whose pump can then fill it with the next file. The
    // index has to be read before the erase.
    const int index = m_slots[std::size_t(slot)].index;
    m_slots.erase(m_slots.begin() + slot);
    run->disconnect(this);
    // The run is still inside the emit that brought us here.
    run->deleteLater();

    // Success is asked first: a converter that finished its file in spite of a cancel still counts
    // as converted.
    if (run->succeeded()) {
        // A converted file's reason tells what was copied rather than encoded.
        const QStringList copied = run->output().copied();
        if (copied.isEmpty())
            endFile(index, FileState::Converted);
        else
            endFile(index, FileState::Converted, QueueReason::Copied, copied.join(QLatin1String(" and ")));
    } else if (m_cancelled || run->cancelRequested()) {
        // Reached when the whole queue was cancelled or just this run was asked to stop. The
        // failure is then the result of stopping, so no reason is kept.
        endFile(index, FileState::Cancelled);
    } else {
        endFile(index, FileState::Failed, QueueReason::ConverterFailed, run->failureMessage());
    }
}

// The common end of a file that reached startFile. The state is complete before the signals go
// out, and the file is not touched after them, since a slot may change the list.
void ConversionQueue::endFile(int index, FileState state, QueueReason kind, const QString &subject)
{
    QueueFile &file = m_files[index];
    file.state = state;
    file.reasonKind = kind;
    file.reasonSubject = subject;
    file.reason = QueueReport::EnglishReason(kind, subject);
    file.remainingMs = -1;
    // The last progress report may fall short of the end, so a converted file is set to its full
    // duration.
    if (state == FileState::Converted && file.durationUs > 0)
        file.convertedUs = file.durationUs;
    markChanged(index);
    emit fileFinished(index);
    // Outside a pump this starts the next file or ends the queue; inside one it only asks for
    // another pass.
    pump();
}

void ConversionQueue::markChanged(int index)
{
    emit filesChanged(index, index);
}

void ConversionQueue::onProgress(ConverterRun *run, const ConversionProgress &progress)
{
    const int slot = slotOf(run);
    if (slot < 0)
        return;
    // Looked up afresh for each report, because removing or moving files changes the index of a
    // running one.
    const int index = m_slots[std::size_t(slot)].index;
    QueueFile &file = m_files[index];
    // A duration learned here also refines the weights of the files whose duration is still
    // unknown.
    file.durationUs = progress.durationUs;
    file.convertedUs = progress.convertedUs;
    file.remainingMs = progress.remainingMs;
    emit fileProgressed(index);
    reportProgress();
}

// Stops new files at once, while running ones end later through onRunFinished. Does nothing when
// the queue is idle or already cancelled.
void ConversionQueue::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    const int firstUnreported = m_next;
    // With m_next at the end, a pump finds nothing more to take.
    m_next = int(m_files.size());
    for (int i = firstUnreported; i < m_files.size(); ++i) {
        Work &work = m_work[std::size_t(i)];
        // Waiting files get no fileFinished of their own; the single filesChanged below covers
        // them.
        if (m_files[i].state == FileState::Waiting)
            m_files[i].state = FileState::Cancelled;
        else if (std::exchange(work.unreported, false))
            emit fileFinished(i); // refused before it could run; its reason still stands
    }
    if (firstUnreported < m_files.size())
        emit filesChanged(firstUnreported, int(m_files.size()) - 1);
    for (const Slot &slot : m_slots)
        slot.run->cancel();
    // Ends the queue from the event loop when no converter is running. Otherwise this call finds
    // slots in use and returns, and the last run to end closes the queue.
    QMetaObject::invokeMethod(this, &ConversionQueue::finishIfDone, Qt::QueuedConnection);
}

// All or nothing: one file in the range that is not waiting leaves the whole list as it was.
bool ConversionQueue::removeWaiting(int first, int count)
{
    // Subtracting from the size, rather than adding first and count, avoids an overflow with large
    // arguments.
    if (first < 0 || count < 1 || first > m_files.size() - count)
        return false;
    const int last = first + count - 1;
    for (int i = first; i <= last; ++i) {
        if (m_files.at(i).state != FileState::Waiting)
            return false;
    }
    emit filesAboutToBeRemoved(first, last);
    m_files.remove(first, count);
    m_work.erase(m_work.begin() + first, m_work.begin() + last + 1);
    // A running file can lie after waiting ones once earlier files have been retried. Removing 3
    // and 4 turns a slot's index 7 into 5.
    for (Slot &slot : m_slots) {
        if (slot.index > last)
            slot.index -= count;
    }
    // Every file before m_next is neither waiting nor unreported, so m_next <= first.
    if (m_next > last)
        m_next -= count;
    emit filesRemoved(first, last);
    // The last file may have been the one the queue still waited for.
    if (m_running)
        schedulePump();
    return true;
}

// Both places must hold waiting files. Moving a file onto itself succeeds without any signal.
bool ConversionQueue::moveWaiting(int from, int to)
{
    const auto waiting = [this](int index) {
        return index >= 0 && index < m_files.size() && m_files.at(index).state == FileState::Waiting;
    };
    if (!waiting(from) || !waiting(to))
        return false;
    if (from == to)
        return true;
    emit fileAboutToBeMoved(from, to);
    m_files.move(from, to);
    const auto first = m_work.begin() + std::min(from, to);
    const auto last = m_work.begin() + std::max(from, to) + 1;
    // Gives m_work the same order that move gave m_files: from 1 to 3 turns a b c d into a c d b,
    // and the other branch does the reverse.
    if (from < to)
        std::rotate(first, first + 1, last);
    else
        std::rotate(first, last - 1, last);
    // Running files between the two places shift by one. The pump needs no change: every
    // file before m_next is neither waiting nor unreported, so both places are at or after it.
    for (Slot &slot : m_slots) {
        if (from < to && slot.index > from && slot.index <= to)
            --slot.index;
        else if (to < from && slot.index >= to && slot.index < from)
            ++slot.index;
    }
    emit fileMoved(from, to);
    return true;
}

// Puts ended files back to waiting and returns how many. Indices out of range or not retryable are
// passed over without stopping the rest.
int ConversionQueue::retry(const QList<int> &indices)
{
    // Sorted and without duplicates, so that a repeated index counts once and neighbours can be
    // gathered into ranges.
    QList<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    int count = 0;
    int first = int(m_files.size());
    // Neighbouring files are reported as one change, so that retrying thousands stays cheap.
    int changedFrom = -1;
    int changedTo = -1;
    for (const int index : std::as_const(sorted)) {
        if (index < 0 || index >= m_files.size() || !m_files.at(index).isRetryable())
            continue;
        QueueFile &file = m_files[index];
        file.state = FileState::Waiting;
        file.reason.clear();
        file.reasonKind = QueueReason::None;
        file.reasonSubject.clear();
        // The old attempt no longer counts as finished work. The duration is kept, which gives the
        // file its proper weight from the start.
        file.ran = false;
        file.sizeBytes = QFileInfo(file.source.path).size();
        file.convertedUs = 0;
        file.remainingMs = -1;
        first = std::min(first, index);
        ++count;
        // A gap closes the current range: 2, 3 and 7 are reported as 2 to 3 here and as 7 to 7
        // after the loop.
        if (changedTo >= 0 && index != changedTo + 1) {
            emit filesChanged(changedFrom, changedTo);
            changedFrom = -1;
        }
        if (changedFrom < 0)
            changedFrom = index;
        changedTo = index;
    }
    if (count == 0)
        return 0;
    emit filesChanged(changedFrom, changedTo);
    // Goes back to the earliest retried file; pump skips those in between that are not waiting.
    m_next = std::min(m_next, first);
    // Lifts a cancel still in progress so that pump takes files again. Runs already told to stop
    // still end as cancelled, through their own cancelRequested.
    m_cancelled = false;
    if (!m_running) {
        m_running = true;
        m_shownFraction = 0.0;
        // The work of this list already done is the zero point for the pace, as the clock restarts
        // now. A queue still running keeps its clock and start point.
        m_startFraction = QueueReport::WorkFraction(m_files, true);
        m_clock.start();
        emit resumed();
    }
    schedulePump();
    return count;
}

// Zero or less leaves the number to the machine. Lowering the limit stops no running converter;
// pump just starts none until enough of them have ended.
void ConversionQueue::setMaxJobs(int jobs)
{
    // Left to the machine, as many as the processors this process may use.
    m_maxJobs = std::max(1, jobs > 0 ? jobs : UsableProcessors());
    if (m_running)
        schedulePump();
}

// The queue is over when no slot is in use and no file is left to take. The pumping check keeps it
// from ending halfway through a pass.
void ConversionQueue::finishIfDone()
{
    if (!m_running || m_pumping || !m_slots.empty())
        return;
    if (!m_cancelled && m_next < m_files.size())
        return;
    // Cleared before the signal, so that a slot can start a new queue or retry files straight
    // away.
    m_running = false;
    emit finished(tally());
}

QueueProgress ConversionQueue::progress() const
{
    // Before the first start the clock is not valid and the elapsed time counts as 0.
    return QueueReport::Aggregate(m_files, m_clock.isValid() ? m_clock.elapsed() : 0, m_shownFraction, m_startFraction);
}

void ConversionQueue::reportProgress()
{
    const QueueProgress now = progress();
    // The fraction shown becomes the floor for the next calculation. Calling progress() on its own
    // does not move it.
    m_shownFraction = now.fraction;
    emit progressChanged(now);
}

} // namespace velmora
