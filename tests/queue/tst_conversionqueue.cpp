/*
 * Checks how a list of files is converted by several converter processes at once, and how its
 * progress is worked out. The first group of tests feeds hand-made QueueFile lists to QueueReport,
 * so no process is needed. The second group drives a ConversionQueue with a fake converter whose
 * behaviour is set by the text in each source file, such as "sleep 50", "fail" or "hang". Those
 * tests watch the queue through signal spies, then compare its file list, the output folder and
 * the log the fake converter writes. init() must have made the folders and named the log before a
 * queue starts, and the event loop must run for the queue to go on.
 */
#include "converterrun.h"
#include "clocktext.h"
#include "conversionqueue.h"
#include "converterlock.h"
#include "testfiles.h"
#include "processstate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace velmora;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so the types used as
// columns are declared to it. The macro belongs at global scope, which is why it stands before the
// unnamed namespace and relies on the using directive above.
Q_DECLARE_METATYPE(QueueFile)
Q_DECLARE_METATYPE(QList<QueueFile>)
Q_DECLARE_METATYPE(QList<FileState>)

namespace {

// Upper limit in milliseconds for waiting on a queue. A wait ends as soon as its signal arrives,
// so a large value costs time only when a test is about to fail.
constexpr int QueueGuardMs = 20000;

// Builds a list entry without running anything. The defaults give a file of unknown duration (-1)
// that has converted nothing but did run.
QueueFile file(FileState state, qint64 durationUs = -1, qint64 convertedUs = 0, bool ran = true)
{
    QueueFile result;
    result.state = state;
    result.durationUs = durationUs;
    result.convertedUs = convertedUs;
    // A waiting file cannot have run, so the flag is forced to false for it:
    // file(FileState::Waiting) gives ran == false although the parameter defaults to true.
    result.ran = ran && state != FileState::Waiting;
    return result;
}

// Durations and positions are in microseconds, so 30 * Second is 30,000,000. Times left and
// elapsed times are in milliseconds.
constexpr qint64 Second = 1000000;

// The fake converter's log: how many ran at once at most, and every pid it saw.
struct RunLog
{
    int mostAtOnce = 0;
    QList<qint64> pids;
};

// Turns each log line of the form "word pid time" into a change of +1 or -1 in the number of
// running converters, then adds the changes up in order of time. Starts at 100 and 150 with an end
// at 300 give 1, 2, 1, so mostAtOnce is 2. If the log is empty or absent from disk, tests that
// poll it expect to go on polling until the pids turn up.
RunLog readRunLog(const QString &path)
{
    struct Event
    {
        qint64 at;
        int change;
    };
    QList<Event> events;
    RunLog log;
    for (const QByteArray &line : readFile(path).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // Skips what is not a complete entry, including the empty piece that split() leaves after
        // the last newline. A poll may also read the log while a converter is still writing to it.
        if (words.size() != 3)
            continue;
        // Any first word other than "start" counts as an end. Only starts add a pid, so
        // pids.size() is the number of converter runs logged.
        const bool start = words.at(0) == "start";
        events.append({words.at(2).toLongLong(), start ? 1 : -1});
        if (start)
            log.pids << words.at(1).toLongLong();
    }
    // Several processes share the log, so its lines need not be in order of time. The stable sort
    // keeps the log's own order for entries with equal times.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at < b.at; });
    int running = 0;
    for (const Event &event : events) {
        running += event.change;
        log.mostAtOnce = std::max(log.mostAtOnce, running);
    }
    return log;
}

// Takes the states in list order, so a whole run can be compared with one expected list and a
// mismatch in position shows as well as one in state.
QList<FileState> statesOf(const ConversionQueue &queue)
{
    QList<FileState> states;
    for (const QueueFile &queued : queue.files())
        states << queued.state;
    return states;
}

QStringList titlesOf(const ConversionQueue &queue)
{
    QStringList titles;
    for (const QueueFile &queued : queue.files())
        titles << queued.source.title;
    return titles;
}

// The title of every file the queue starts, in the order it starts them.
QStringList *recordStarts(ConversionQueue &queue)
{
    // The list is on the heap because the lambda goes on writing to it after this function has
    // returned. It is freed when the queue is destroyed, so the returned pointer must not be used
    // after that.
    auto *titles = new QStringList;
    // The title is looked up at the moment of the signal. An index kept for later could point to
    // another file once entries are moved or removed.
    QObject::connect(&queue, &ConversionQueue::fileStarted, &queue,
                     [&queue, titles](int index) { *titles << queue.files().at(index).source.title; });
    // Captures only the list, since the queue is already being torn down when destroyed() is
    // emitted.
    QObject::connect(&queue, &QObject::destroyed, [titles] { delete titles; });
    return titles;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and runs a test once for each row
// that its _data slot adds. The slots up to rerunCountsOutputsInPlaceAsDone() only calculate; the
// later ones run a queue, apart from the refused start in refusesAnUnknownFormat().
class tst_ConversionQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void workFraction_data();
    void workFraction();
    void timeLeft_data();
    void timeLeft();
    void timeLeftAfterResuming_data();
    void timeLeftAfterResuming();
    void retryable_data();
    void retryable();
    void texts_data();
    void texts();
    void counterCountsFinishedFiles();
    void rerunCountsOutputsInPlaceAsDone();

    void runsAtMostMaxJobsSideBySide_data();
    void runsAtMostMaxJobsSideBySide();
    void reportsEachFilesOutcome_data();
    void reportsEachFilesOutcome();
    void refusesDestinationsItWouldDestroy();
    void checkRefusesFilesBeforeTheirConverter();
    void outputsKeepTheirFolders_data();
    void outputsKeepTheirFolders();
    void aggregatesTheJobsProgress();
    void cancelStopsRunningAndRest();
    void refusesAnUnknownFormat();
    void emptyQueueAndMissingConverterStillFinish();

    void removesOnlyWaitingFiles();
    void runsWaitingFilesInTheOrderOfTheList();
    void movesAndRetriesAroundRunningFiles();
    void retriesCancelledFilesDuringAndAfterTheRun();
    void retriesFailedFilesWithTheSameRequest();
    void raisingMaxJobsStartsMoreAtOnce();

private:
    QueueRequest request(const QStringList &names, int maxJobs = 2, bool overwrite = false) const;
    bool runToEnd(ConversionQueue &queue, const QueueRequest &request);

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Owns the folder that holds everything a test writes. Replacing the pointer in init()
    // destroys the previous QTemporaryDir, which removes its folder and contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sources;
    QString m_outputs;
    QString m_log;
};

// Runs once before the tests. A failure here keeps the test functions from running at all, so a
// lock that is not held or a missing fake converter is reported once and not as a series of
// timeouts.
void tst_ConversionQueue::initTestCase()
{
    QVERIFY(m_converterLock.isHeld());
    QVERIFY(QFileInfo(QStringLiteral(VELMORA_QUEUE_FAKE_DIR "/avformat.dll")).isExecutable());
}

// Runs before each test function and again before each data row. The new folder gives every run an
// empty output folder and a new log, which the exact pid counts in the tests depend on.
void tst_ConversionQueue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sources = m_dir->filePath(QStringLiteral("in"));
    m_outputs = m_dir->filePath(QStringLiteral("out"));
    m_log = m_dir->filePath(QStringLiteral("runs.log"));
    QVERIFY(QDir().mkpath(m_sources));
    QVERIFY(QDir().mkpath(m_outputs));
    // Child processes inherit the environment as it is when they are started, so the variable has
    // to be set before a queue starts its first converter.
    qputenv("VELMORA_FAKE_LOG", QFile::encodeName(m_log));
}

// Names are relative to the sources folder and may contain subfolders. Nothing is written here:
// the test creates the source files itself. Tests that need another destination, folder or check
// change the returned copy before they start the queue.
QueueRequest tst_ConversionQueue::request(const QStringList &names, int maxJobs, bool overwrite) const
{
    QueueRequest request;
    request.choices.format = QStringLiteral("MP3 Sound (MP3)");
    request.destinationFolder = m_outputs;
    request.maxJobs = maxJobs;
    request.overwrite = overwrite;
    for (const QString &name : names)
        request.sources << QueueSource::fromPath(m_sources + QLatin1Char('/') + name);
    return request;
}

// The spy is made before start(), so no signal can be missed. True means that finished came within
// the guard time, came exactly once, and left the queue no longer running. A refused start returns
// false at once, without waiting.
bool tst_ConversionQueue::runToEnd(ConversionQueue &queue, const QueueRequest &request)
{
    QSignalSpy finished(&queue, &ConversionQueue::finished);
    if (!queue.start(request))
        return false;
    return finished.wait(QueueGuardMs) && finished.size() == 1 && !queue.isRunning();
}

// Each row fixes one rule for weighing files against each other. The expected values are written
// as quotients where that shows the weights, such as 35.0 / 60.0.
void tst_ConversionQueue::workFraction_data()
{
    QTest::addColumn<QList<QueueFile>>("files");
    QTest::addColumn<double>("expected");

    const FileState W = FileState::Waiting;
    const FileState R = FileState::Running;
    const FileState C = FileState::Converted;
    QTest::newRow("no files") << QList<QueueFile>{} << 1.0;
    QTest::newRow("nothing started") << QList<QueueFile>{file(W), file(W), file(W), file(W)} << 0.0;
    // With neither durations nor sizes, each file weighs the same. A failed file that ran is work
    // dealt with, so two of four give 0.5.
    QTest::newRow("by count while no duration is known")
        << QList<QueueFile>{file(C), file(FileState::Failed), file(W), file(W)} << 0.5;
    // The known durations are 30 s and 10 s, so the waiting file is taken at their mean of 20 s.
    // Done are 30 s and 5 s, out of 60 s in all.
    QTest::newRow("by duration, unknown ones at the mean")
        << QList<QueueFile>{file(C, 30 * Second), file(R, 10 * Second, 5 * Second), file(W)} << 35.0 / 60.0;
    // The first two entries drop out of both the work done and the total, which leaves one of two
    // files. Counting them as done would give 3/4.
    QTest::newRow("files refused before they ran weigh nothing")
        << QList<QueueFile>{file(FileState::Failed, -1, 0, false), file(FileState::Cancelled, -1, 0, false), file(C), file(W)}
        << 0.5;
    // Skipped files did not run either, yet unlike refused ones they stay in the sum, because
    // their output exists: two of three.
    QTest::newRow("outputs already in place count as done")
        << QList<QueueFile>{file(FileState::Skipped, -1, 0, false), file(C), file(W)} << 2.0 / 3.0;
    // Takes the entry by value and returns the changed copy, so a size can be added inside the
    // list expression.
    const auto sized = [](QueueFile file, qint64 bytes) {
        file.sizeBytes = bytes;
        return file;
    };
    QTest::newRow("by size while no duration is known")
        << QList<QueueFile>{sized(file(C), 100), sized(file(W), 300)} << 0.25;
    // The converted file took 100 bytes for 10 s, which is 0.1 s per byte, so the 300 bytes of the
    // second file stand for 30 s.
    QTest::newRow("unknown durations from the size, at the known seconds per byte")
        << QList<QueueFile>{sized(file(C, 10 * Second), 100), sized(file(W), 300), file(W)}
        // The third, of no known size, weighs the mean of the known durations.
        << 10.0 / (10.0 + 30.0 + 10.0);
    QTest::newRow("running without a duration counts nothing yet") << QList<QueueFile>{file(R), file(W)} << 0.0;
    // The converted time is capped at the duration: 10 s count, not 15 s. With the waiting file at
    // the mean of 10 s this makes 10 / 20.
    QTest::newRow("more converted than the duration counts whole")
        << QList<QueueFile>{file(R, 10 * Second, 15 * Second), file(W)} << 0.5;
    // Two of these files never ran, and only one has a duration. Once nothing waits or runs, the
    // result must still be exactly 1.0, or the display would stop short of the end.
    QTest::newRow("everything ended is whole")
        << QList<QueueFile>{file(C, 10 * Second), file(FileState::Failed), file(FileState::Skipped, -1, 0, false),
                            file(FileState::Cancelled, -1, 0, false)}
        << 1.0;
}

// QCOMPARE allows doubles a tiny relative difference, so quotients need not match to the last bit.
// An expected 0.0 leaves no such room and must be met exactly.
void tst_ConversionQueue::workFraction()
{
    QFETCH(QList<QueueFile>, files);
    QFETCH(double, expected);
    QCOMPARE(QueueReport::WorkFraction(files), expected);
}

// The estimate is elapsed * (1 - fraction) / fraction: 10,000 ms at one half leave 10,000 ms, and
// 3,000 ms at one quarter leave 9,000 ms. A value of -1 means that no estimate can be given, as
// with less than one percent done or only 400 ms passed.
void tst_ConversionQueue::timeLeft_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("fileLeftMs");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("nothing done") << 0.0 << qint64(5000) << qint64(-1) << qint64(-1);
    QTest::newRow("under one percent") << 0.005 << qint64(5000) << qint64(-1) << qint64(-1);
    QTest::newRow("too early to tell") << 0.5 << qint64(400) << qint64(-1) << qint64(-1);
    QTest::newRow("half way") << 0.5 << qint64(10000) << qint64(-1) << qint64(10000);
    QTest::newRow("a quarter") << 0.25 << qint64(3000) << qint64(-1) << qint64(9000);
    QTest::newRow("done") << 1.0 << qint64(0) << qint64(-1) << qint64(0);
    // The running file's own pace says it needs longer than the queue's pace would give.
    QTest::newRow("the slowest file outlasts the pace") << 0.5 << qint64(10000) << qint64(25000) << qint64(25000);
    // The larger of the two estimates wins. Here 4,000 ms for the file is below the queue's 10,000
    // ms, while in the row above the file's 25,000 ms is the larger.
    QTest::newRow("a faster file changes nothing") << 0.5 << qint64(10000) << qint64(4000) << qint64(10000);
}

// The queue's time left: from the start, at the pace of the share done so far.
void tst_ConversionQueue::timeLeft()
{
    QFETCH(double, fraction);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, fileLeftMs);
    QFETCH(qint64, expected);
    // One running file of a known duration stands for the whole queue's share.
    QueueFile running = file(FileState::Running, 1000 * Second, qint64(fraction * 1000 * Second));
    running.remainingMs = fileLeftMs;
    // The last share is shown by a converted file, as a file that has ended has no time left of
    // its own. The new entry also replaces the remainingMs set just above.
    if (fraction >= 1.0)
        running = file(FileState::Converted, 1000 * Second, 1000 * Second);
    QCOMPARE(QueueReport::Aggregate({running}, elapsedMs).remainingMs, expected);
}

// The pace counts only the share gained since resuming, so the time left is elapsed * (1 -
// fraction) / (fraction - startFraction). With a start of 0 this is the ordinary estimate.
void tst_ConversionQueue::timeLeftAfterResuming_data()
{
    QTest::addColumn<double>("startFraction");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("from the start") << 0.0 << 0.5 << qint64(10000) << qint64(10000);
    // Resumed at 80 %: 10 % more in 10 s leaves the last 10 % for 10 s, not 2.5 s.
    QTest::newRow("resumed late") << 0.8 << 0.9 << qint64(10000) << qint64(10000);
    // Only half a percent has been gained since resuming. That is too little to judge a pace by,
    // although 80.5 % of the whole is done, so the result is -1.
    QTest::newRow("nothing since resuming") << 0.8 << 0.805 << qint64(10000) << qint64(-1);
    QTest::newRow("done after resuming") << 0.8 << 1.0 << qint64(10000) << qint64(0);
}

// A queue resumed for retried files measures its pace from where it resumed.
void tst_ConversionQueue::timeLeftAfterResuming()
{
    QFETCH(double, startFraction);
    QFETCH(double, fraction);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, expected);
    const QueueFile running = fraction >= 1.0 ? file(FileState::Converted, 1000 * Second, 1000 * Second)
                                              : file(FileState::Running, 1000 * Second, qint64(fraction * 1000 * Second));
    QCOMPARE(QueueReport::Aggregate({running}, elapsedMs, 0.0, startFraction).remainingMs, expected);
}

// The state alone does not decide: a failed file can be retried only if it ran, while a cancelled
// one can be retried whether it ran or not. Converted and skipped files already have their output
// in place.
void tst_ConversionQueue::retryable_data()
{
    QTest::addColumn<QueueFile>("queued");
    QTest::addColumn<bool>("expected");

    QTest::newRow("waiting") << file(FileState::Waiting) << false;
    QTest::newRow("running") << file(FileState::Running) << false;
    QTest::newRow("converted") << file(FileState::Converted) << false;
    QTest::newRow("skipped") << file(FileState::Skipped, -1, 0, false) << false;
    QTest::newRow("failed while converting") << file(FileState::Failed) << true;
    // The same request would refuse it again: its destination is taken or is a source.
    QTest::newRow("refused before running") << file(FileState::Failed, -1, 0, false) << false;
    QTest::newRow("cancelled while converting") << file(FileState::Cancelled) << true;
    QTest::newRow("cancelled before starting") << file(FileState::Cancelled, -1, 0, false) << true;
}

void tst_ConversionQueue::retryable()
{
    QFETCH(QueueFile, queued);
    QFETCH(bool, expected);
    QCOMPARE(queued.isRetryable(), expected);
}

// The percentage is cut off, not rounded, so 0.999 shows as 99 % and 100 % is kept for work that
// is really complete. The counter and the percentage are independent: 12/12 can stand beside 99 %.
void tst_ConversionQueue::texts_data()
{
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("total");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("3 of 12") << 3 << 12 << 0.42 << QStringLiteral("3/12 · 42 %");
    QTest::newRow("rounds down") << 12 << 12 << 0.999 << QStringLiteral("12/12 · 99 %");
    QTest::newRow("done") << 1 << 1 << 1.0 << QStringLiteral("1/1 · 100 %");
    QTest::newRow("at start") << 0 << 1000 << 0.0 << QStringLiteral("0/1000 · 0 %");
}

void tst_ConversionQueue::texts()
{
    QFETCH(int, finished);
    QFETCH(int, total);
    QFETCH(double, fraction);
    QFETCH(QString, expected);
    // The last member is the time left. It is unknown here and must leave no trace in the text.
    QCOMPARE(QueueReport::ProgressText({finished, total, fraction, -1}), expected);
}

void tst_ConversionQueue::counterCountsFinishedFiles()
{
    const QList<QueueFile> files{file(FileState::Converted), file(FileState::Running),
                                 file(FileState::Skipped, -1, 0, false), file(FileState::Cancelled, -1, 0, false),
                                 file(FileState::Cancelled), file(FileState::Waiting)};
    const QueueProgress progress = QueueReport::Aggregate(files, 0);
    // Finished means ended in whatever way: the converted file, the skipped one and both cancelled
    // ones make 4. The running and the waiting file count only towards the total.
    QCOMPARE(progress.finished, 4);
    QCOMPARE(progress.total, 6);
    QCOMPARE(progress.remainingMs, qint64(-1));
}

void tst_ConversionQueue::rerunCountsOutputsInPlaceAsDone()
{
    // A rerun of four files of 100 s found three outputs in place; the fourth is half
    // done after 50 s. The bar shows the whole job seven eighths done, yet the pace is
    // this run's own: 50 s more for the half left, not the few seconds that 7/8 in
    // 50 s would promise.
    QList<QueueFile> files(3, file(FileState::Skipped, -1, 0, false));
    files << file(FileState::Running, 100 * Second, 50 * Second);
    const QueueProgress progress = QueueReport::Aggregate(files, 50'000);
    QCOMPARE(progress.finished, 3);
    // The skipped files have no duration and take the mean of the known ones, 100 s each. That
    // gives (300 + 50) / 400 = 0.875.
    QCOMPARE(progress.fraction, 0.875);
    QCOMPARE(progress.remainingMs, qint64(50'000));

    // A file refused before it ran is no work done.
    files[0] = file(FileState::Failed, -1, 0, false);
    // The refused file now leaves the sum altogether: two skipped files and one half done make 2.5
    // out of 3, not 3.5 out of 4.
    QCOMPARE(QueueReport::WorkFraction(files), 2.5 / 3.0);
}

void tst_ConversionQueue::runsAtMostMaxJobsSideBySide_data()
{
    QTest::addColumn<int>("maxJobs");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
}

// Each converter sleeps long enough to overlap with the others. The peak must equal maxJobs, which
// checks both that the limit is kept and that the queue really fills its places. Six files are
// more than any row's limit, so places also have to be used again.
void tst_ConversionQueue::runsAtMostMaxJobsSideBySide()
{
    QFETCH(int, maxJobs);
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << QStringLiteral("clip%1.wav").arg(i);
        QVERIFY(writeFile(m_sources + QLatin1Char('/') + names.last(), "sleep 400"));
    }
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QVERIFY(runToEnd(queue, request(names, maxJobs)));

    const RunLog log = readRunLog(m_log);
    QCOMPARE(log.pids.size(), 6);
    QCOMPARE(log.mostAtOnce, maxJobs);
    QCOMPARE(started.size(), 6);
    // In a tally written as four numbers the first counts converted files and the last cancelled
    // ones.
    QCOMPARE(queue.tally(), (QueueTally{6, 0, 0, 0}));
    for (int i = 0; i < 6; ++i)
        QVERIFY(QFileInfo::exists(m_outputs + QStringLiteral("/clip%1.mp3").arg(i)));
}

void tst_ConversionQueue::reportsEachFilesOutcome_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QList<FileState>>("expected");

    QTest::newRow("existing destination kept")
        << false << QList<FileState>{FileState::Converted, FileState::Failed, FileState::Converted, FileState::Skipped};
    QTest::newRow("existing destination replaced")
        << true << QList<FileState>{FileState::Converted, FileState::Failed, FileState::Converted, FileState::Converted};
}

void tst_ConversionQueue::reportsEachFilesOutcome()
{
    QFETCH(bool, overwrite);
    QFETCH(QList<FileState>, expected);
    QVERIFY(writeFile(m_sources + QStringLiteral("/good1.wav"), "sleep 50"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/bad.wav"), "fail"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/good2.wav"), "sleep 50"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/kept.wav"), "sleep 50"));
    const QString existing = m_outputs + QStringLiteral("/kept.mp3");
    QVERIFY(writeFile(existing, "the user's own file"));

    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy finished(&queue, &ConversionQueue::fileFinished);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(runToEnd(queue, request({"good1.wav", "bad.wav", "good2.wav", "kept.wav"}, 1, overwrite)));

    QCOMPARE(statesOf(queue), expected);
    // Each file reports its end once, including the skipped one, for which no converter was
    // started.
    QCOMPARE(finished.size(), 4);
    const QueueTally tally = ended.at(0).at(0).value<QueueTally>();
    QCOMPARE(tally, queue.tally());
    QCOMPARE(tally.failed, 1);
    // The reason opens with the exit code and also carries the converter's own message, so a user
    // can tell why this particular file failed.
    QVERIFY2(queue.files().at(1).reason.contains(QLatin1String("Invalid data found")), qPrintable(queue.files().at(1).reason));
    QVERIFY(queue.files().at(1).reason.startsWith(QLatin1String("Conversion failed (exit code 1)")));
    QVERIFY(readFile(m_outputs + QStringLiteral("/good2.mp3")).startsWith("converted from"));
    if (overwrite) {
        QVERIFY(readFile(existing).startsWith("converted from"));
    } else {
        QCOMPARE(readFile(existing), QByteArray("the user's own file"));
        QVERIFY(queue.files().at(3).reason.contains(existing));
        QVERIFY(!queue.files().at(3).ran);
    }
    QCOMPARE(queue.progress().fraction, 1.0);
}

// Five sources whose destinations collide in different ways; only the first may be converted. The
// refused files keep the run going, so the queue still finishes normally.
void tst_ConversionQueue::refusesDestinationsItWouldDestroy()
{
    QVERIFY(QDir().mkpath(m_sources + QStringLiteral("/other")));
    for (const char *name : {"/clip.wav", "/other/clip.ogg", "/song.wav", "/song.mp3", "/ab"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "sleep 10"));

    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    // Overwriting is switched on, so a refusal here cannot be mistaken for an existing output
    // being skipped. clip.wav and other/clip.ogg both lead to clip.mp3 in the destination, because
    // neither source names a folder of its own; the first in the list keeps it.
    QueueRequest twice = request({"clip.wav", "other/clip.ogg", "song.wav", "song.mp3", "ab"}, 2, true);
    // The sources' own folder is the destination, so song.wav would overwrite song.mp3.
    twice.destinationFolder = m_sources;
    QVERIFY(runToEnd(queue, twice));

    const QList<QueueFile> &files = queue.files();
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Converted, FileState::Failed, FileState::Failed,
                                                FileState::Failed, FileState::Failed}));
    QVERIFY2(files.at(1).reason.contains(QLatin1String("same destination as")), qPrintable(files.at(1).reason));
    QVERIFY(files.at(1).reason.contains(files.at(0).source.path));
    QVERIFY2(files.at(2).reason.contains(QLatin1String("one of the files to convert")), qPrintable(files.at(2).reason));
    QVERIFY2(files.at(3).reason.contains(QLatin1String("one of the files to convert")), qPrintable(files.at(3).reason));
    QVERIFY2(files.at(4).reason.contains(QLatin1String("too short")), qPrintable(files.at(4).reason));
    // The source still holds its own script, so neither song.wav nor song.mp3 was written over it.
    // The single logged pid below shows that no converter was started for any refused file.
    QCOMPARE(readFile(m_sources + QStringLiteral("/song.mp3")), QByteArray("sleep 10"));
    QCOMPARE(readRunLog(m_log).pids.size(), 1);
}

void tst_ConversionQueue::checkRefusesFilesBeforeTheirConverter()
{
    for (const char *name : {"/first.wav", "/silent.wav", "/last.wav"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "sleep 10"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QueueRequest checked = request({"first.wav", "silent.wav", "last.wav"}, 2);
    QStringList looked;
    // An empty string lets the file through, and any other text becomes the reason for refusing
    // it. The lambda holds a reference to looked, which must therefore outlive the run.
    checked.check = [&looked](const QString &path) {
        looked << QFileInfo(path).fileName();
        return path.endsWith(QLatin1String("silent.wav")) ? QStringLiteral("The source has no audio stream") : QString();
    };
    const QStringList *started = recordStarts(queue);
    QSignalSpy finished(&queue, &ConversionQueue::fileFinished);
    QVERIFY(runToEnd(queue, checked));

    // The check is asked once per file and in list order, even with two jobs. The refused file
    // gives a fileFinished but no fileStarted, which is why three ends stand against two starts.
    QCOMPARE(looked, (QStringList{"first.wav", "silent.wav", "last.wav"}));
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Converted, FileState::Failed, FileState::Converted}));
    QCOMPARE(*started, (QStringList{"first.wav", "last.wav"}));
    QCOMPARE(finished.size(), 3);
    QCOMPARE(readRunLog(m_log).pids.size(), 2);
    const QueueFile &refused = queue.files().at(1);
    QCOMPARE(refused.reasonKind, QueueReason::NotConvertible);
    QCOMPARE(refused.reason, QStringLiteral("The source has no audio stream"));
    QVERIFY(!refused.ran);
    QVERIFY(!QFileInfo::exists(m_outputs + QStringLiteral("/silent.mp3")));
    // The same request would refuse it again.
    QCOMPARE(queue.retry({1}), 0);
}

// Each row lists the sources with the folder asked for, the expected state of each, the sorted
// files under out/ and a part of the reason given to failed files.
void tst_ConversionQueue::outputsKeepTheirFolders_data()
{
    // "path under in/ => folder under out/", @ standing for the test's own folder.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QList<FileState>>("states");
    QTest::addColumn<QStringList>("outputs"); // what out/ holds afterwards
    QTest::addColumn<QString>("reason");      // of every failed file

    const FileState C = FileState::Converted;
    const FileState F = FileState::Failed;
    QTest::newRow("trees kept, folders made with their parents")
        << QStringList{"a/intro.wav => a", "b/intro.wav => b", "a/live/x.wav => a/live", "a/live/deep/y.wav => a/live/deep"}
        << QList<FileState>{C, C, C, C}
        << QStringList{"a/intro.mp3", "a/live/deep/y.mp3", "a/live/x.mp3", "b/intro.mp3"} << QString();
    QTest::newRow("a flat file beside a tree")
        << QStringList{"x.wav => ", "a/x.wav => a"} << QList<FileState>{C, C} << QStringList{"a/x.mp3", "x.mp3"}
        << QString();
    QTest::newRow("two trees of one name clash")
        << QStringList{"x/a/t.wav => a", "y/a/t.wav => a"} << QList<FileState>{C, F} << QStringList{"a/t.mp3"}
        << QStringLiteral("same destination as");
    QTest::newRow("two flat files of one name clash")
        << QStringList{"x/t.wav => ", "y/t.ogg => "} << QList<FileState>{C, F} << QStringList{"t.mp3"}
        << QStringLiteral("same destination as");
    // Three ways out of the destination: a leading "..", an absolute path, and a path that starts
    // inside but climbs out, since a/../../w comes to ../w. All three would land in the test's own
    // folder, where the check for stray entries would find them.
    QTest::newRow("a folder that would leave the destination")
        << QStringList{"t.wav => ../escape", "u.wav => @/elsewhere", "v.wav => a/../../w"} << QList<FileState>{F, F, F}
        << QStringList() << QStringLiteral("is not inside the destination");
    // The second source shows that a folder which cannot be made fails only its own file. The
    // blocking file itself is listed among the outputs because it has to survive the run.
    QTest::newRow("a folder that cannot be made")
        << QStringList{"t.wav => blocked/t", "u.wav => "} << QList<FileState>{F, C}
        << QStringList{"blocked", "u.mp3"} << QStringLiteral("Unable to make the folder");
}

// Each output goes to its source's folder under the destination, never outside it; two
// sources that would still write one destination are refused with both names.
void tst_ConversionQueue::outputsKeepTheirFolders()
{
    QFETCH(QStringList, sources);
    QFETCH(QList<FileState>, states);
    QFETCH(QStringList, outputs);
    QFETCH(QString, reason);
    // Only one row needs this file. It has to exist before the queue starts, so that making a
    // folder of the same name fails.
    if (sources.join(u' ').contains(QLatin1String("=> blocked/")))
        QVERIFY(writeFile(m_outputs + QStringLiteral("/blocked"), "a file where a folder would go"));

    QueueRequest tree = request({}, 2);
    for (const QString &line : sources) {
        // split() keeps empty parts, so "x.wav => " yields an empty second part, which means
        // directly under the destination.
        const QStringList parts = line.split(QStringLiteral(" => "));
        const QString path = m_sources + QLatin1Char('/') + parts.at(0);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeFile(path, "sleep 0"));
        tree.sources << QueueSource::fromPath(path, QString(parts.at(1)).replace(u'@', m_dir->path()));
    }
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QVERIFY(runToEnd(queue, tree));

    QCOMPARE(statesOf(queue), states);
    QStringList written;
    for (QDirIterator it(m_outputs, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written << QDir(m_outputs).relativeFilePath(it.next());
    // QDirIterator promises no order, so both sides are compared sorted. The expected lists in the
    // rows must therefore be written in sorted order.
    written.sort();
    QCOMPARE(written, outputs);
    // Nothing beside the destination, the sources and the converters' log.
    QStringList beside = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The log exists only if a converter ran. In the row where all files are refused there is
    // nothing to remove, which is fine.
    beside.removeAll(QStringLiteral("runs.log"));
    QCOMPARE(beside, (QStringList{"in", "out"}));
    for (const QueueFile &queued : queue.files()) {
        if (queued.state != FileState::Failed)
            continue;
        // Rows without an expected failure pass an empty reason, which every string contains; the
        // comparison of states above has already ruled out unexpected failures there.
        QVERIFY2(queued.reason.contains(reason), qPrintable(queued.reason));
        if (reason == QLatin1String("same destination as")) {
            // The reason names the other file; whoever shows it names this one.
            for (const QueueFile &other : queue.files()) {
                if (&other != &queued)
                    QVERIFY2(queued.reason.contains(other.source.path), qPrintable(queued.reason));
            }
        }
    }
}

// The sources hang, so the two running converters stay in place while the test emits progress on
// their behalf. That makes the numbers exact and independent of timing.
void tst_ConversionQueue::aggregatesTheJobsProgress()
{
    for (const char *name : {"/a.wav", "/b.wav", "/c.wav"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "hang"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy progress(&queue, &ConversionQueue::progressChanged);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"a.wav", "b.wav", "c.wav"}, 2)));
    QTRY_COMPARE(started.size(), 2);

    // The runs are children of the queue and are found in the order they were created, so at(0)
    // belongs to a.wav and at(1) to b.wav. Each emitted signal must reach the queue and give one
    // progressChanged at once, as the count of 2 below expects.
    const QList<ConverterRun *> runs = queue.findChildren<ConverterRun *>();
    QCOMPARE(runs.size(), 2);
    progress.clear();
    emit runs.at(1)->progressed({0, 30 * Second, -1});
    emit runs.at(0)->progressed({5 * Second, 10 * Second, -1});
    QCOMPARE(progress.size(), 2);
    // 5 s of 10 + 30 + 20 (the third file at the mean of the known ones).
    const QueueProgress last = progress.last().at(0).value<QueueProgress>();
    // Two files run, none has finished.
    QCOMPARE(last.finished, 0);
    QCOMPARE(last.total, 3);
    QCOMPARE(last.fraction, 5.0 / 60.0);
    QCOMPARE(QueueReport::ProgressText(last), QStringLiteral("0/3 · 8 %"));

    // The second file turns out ten times longer: the work grows, and the share done
    // shrinks, but what was shown does not run backwards.
    emit runs.at(1)->progressed({0, 300 * Second, -1});
    // The mean is now 155 s, so the true share is 5 / (10 + 300 + 155), about 1 %. The queue goes
    // on showing the earlier 5/60, about 8 %. Even with the first file complete the true share is
    // only 10/465, so the value is held there too.
    QCOMPARE(progress.last().at(0).value<QueueProgress>().fraction, 5.0 / 60.0);
    emit runs.at(0)->progressed({10 * Second, 10 * Second, -1});
    QVERIFY(progress.last().at(0).value<QueueProgress>().fraction >= 5.0 / 60.0);

    // The converters would hang for ever. They are cancelled and awaited so that no process is
    // left when the queue goes out of scope.
    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
}

void tst_ConversionQueue::cancelStopsRunningAndRest()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/quick.wav"), "sleep 0"));
    for (const char *name : {"/slow1.wav", "/slow2.wav", "/slow3.wav"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "hang"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"quick.wav", "slow1.wav", "slow2.wav", "slow3.wav"}, 2)));
    // The third start is slow2.wav, which takes the place that quick.wav gave up; slow1.wav holds
    // the other one. slow3.wav is still waiting when the queue is cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 3, QueueGuardMs);
    // fileStarted can come before the converter has written to its log. Waiting for three pids
    // makes sure that every process is known before the check below that all of them have ended.
    QTRY_COMPARE(readRunLog(m_log).pids.size(), 3);

    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
    QVERIFY(queue.wasCancelled());
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Converted, FileState::Cancelled, FileState::Cancelled,
                                                FileState::Cancelled}));
    // slow3.wav was cancelled while waiting, so it counts among the three cancelled files without
    // having run.
    QVERIFY(!queue.files().at(3).ran);
    QCOMPARE(ended.at(0).at(0).value<QueueTally>(), (QueueTally{1, 0, 0, 3}));
    QVERIFY(readFile(m_outputs + QStringLiteral("/quick.mp3")).startsWith("converted from"));
    const RunLog log = readRunLog(m_log);
    QCOMPARE(log.pids.size(), 3);
    for (const qint64 pid : log.pids)
        QVERIFY2(ProcessHasEnded(pid), qPrintable(QString::number(pid)));
    // The run objects may outlive the finished signal for a moment, so this polls while the event
    // loop clears them away.
    QTRY_VERIFY(queue.findChildren<ConverterRun *>().isEmpty());
}

// Format names must match exactly, including case. An unknown one is refused by start() itself,
// before anything runs.
void tst_ConversionQueue::refusesAnUnknownFormat()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/a.wav"), "sleep 0"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QueueRequest unknown = request({"a.wav"});
    unknown.choices.format = QStringLiteral("mp3 sound (mp3)");
    QVERIFY(!queue.start(unknown));
    QVERIFY(!queue.isRunning());
    // Lets the event loop run for a while, so that a signal sent late would be caught by the spies
    // and not missed.
    QTest::qWait(50);
    QCOMPARE(started.size(), 0);
    QCOMPARE(ended.size(), 0);
}

// Two runs that start no converter must still end with finished, or a caller waiting for it would
// wait for ever.
void tst_ConversionQueue::emptyQueueAndMissingConverterStillFinish()
{
    ConversionQueue empty(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy emptyEnded(&empty, &ConversionQueue::finished);
    QVERIFY(empty.start(request({})));
    // Even with nothing to do, finished is not emitted inside start() but comes later through the
    // event loop. A caller can thus connect or update its own state after start() returns.
    QCOMPARE(emptyEnded.size(), 0);
    QVERIFY(emptyEnded.wait(QueueGuardMs));
    QCOMPARE(emptyEnded.at(0).at(0).value<QueueTally>(), QueueTally());

    for (const char *name : {"/a.wav", "/b.wav", "/c.wav"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "sleep 0"));
    const QString noConverter = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(noConverter));
    ConversionQueue queue(noConverter);
    // With one job at a time, each failure has to lead on to the next file although no process
    // ever ends to trigger it.
    QVERIFY(runToEnd(queue, request({"a.wav", "b.wav", "c.wav"}, 1)));
    for (const QueueFile &failed : queue.files()) {
        QCOMPARE(failed.state, FileState::Failed);
        QCOMPARE(failed.reason, QStringLiteral("Unable to locate avformat.dll"));
    }
}

// first.wav hangs in the only place, so the other four reliably stay waiting while the list is
// changed.
void tst_ConversionQueue::removesOnlyWaitingFiles()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/first.wav"), "hang"));
    for (const char *name : {"/a.wav", "/b.wav", "/c.wav", "/d.wav"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "sleep 0"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy aboutToRemove(&queue, &ConversionQueue::filesAboutToBeRemoved);
    QSignalSpy removed(&queue, &ConversionQueue::filesRemoved);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"first.wav", "a.wav", "b.wav", "c.wav", "d.wav"}, 1)));
    QVERIFY(started.wait(QueueGuardMs));
    QTRY_COMPARE(readRunLog(m_log).pids.size(), 1);

    QVERIFY(!queue.removeWaiting(0)); // running
    // A range is refused as a whole if one of its files cannot be removed: this one begins with
    // the running file. The next starts at the last of five files and reaches past the end; a
    // negative index and a count of zero are refused as well.
    QVERIFY(!queue.removeWaiting(0, 2));
    QVERIFY(!queue.removeWaiting(4, 2));
    QVERIFY(!queue.removeWaiting(-1));
    QVERIFY(!queue.removeWaiting(1, 0));
    QCOMPARE(aboutToRemove.size(), 0);
    QVERIFY(queue.removeWaiting(2, 2));
    QCOMPARE(titlesOf(queue), (QStringList{"first.wav", "a.wav", "d.wav"}));
    QCOMPARE(aboutToRemove.size(), 1);
    // The call takes a first index and a count, while the signals carry the first and last index,
    // both included. Removing 2 files from index 2 reports 2 and 3. Here the two happen to share a
    // digit, so they are easy to mix up.
    QCOMPARE(aboutToRemove.at(0), (QVariantList{2, 3}));
    QCOMPARE(removed.at(0), (QVariantList{2, 3}));
    QVERIFY(queue.removeWaiting(2));
    QCOMPARE(titlesOf(queue), (QStringList{"first.wav", "a.wav"}));

    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
    // Removed files are gone from the tally too: only first.wav and a.wav are left to be
    // cancelled.
    QCOMPARE(ended.at(0).at(0).value<QueueTally>(), (QueueTally{0, 0, 0, 2}));
    QCOMPARE(readRunLog(m_log).pids.size(), 1);
    QVERIFY(!QFileInfo::exists(m_outputs + QStringLiteral("/b.mp3")));
}

void tst_ConversionQueue::runsWaitingFilesInTheOrderOfTheList()
{
    const QStringList names{"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"};
    for (const QString &name : names)
        QVERIFY(writeFile(m_sources + QLatin1Char('/') + name, "sleep 0"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const QStringList *starts = recordStarts(queue);
    QSignalSpy moved(&queue, &ConversionQueue::fileMoved);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request(names, 1)));
    // Nothing runs before the event loop does: every file is still waiting.
    QVERIFY(queue.moveWaiting(4, 1));
    // The second number is the index the file has afterwards. From a b c d e, moving 4 to 1 gives
    // a e b c d, 1 to 3 gives a b c e d, and 0 to 4 gives b c e d a.
    QVERIFY(queue.moveWaiting(1, 3));
    QVERIFY(queue.moveWaiting(0, 4));
    QVERIFY(queue.moveWaiting(2, 2));
    QCOMPARE(titlesOf(queue), (QStringList{"b.wav", "c.wav", "e.wav", "d.wav", "a.wav"}));
    // Moving a file to its own place succeeds but changes nothing, so the fourth call sends no
    // signal.
    QCOMPARE(moved.size(), 3);
    QCOMPARE(moved.at(0), (QVariantList{4, 1}));
    QVERIFY(!queue.moveWaiting(0, 5));
    QVERIFY(!queue.moveWaiting(-1, 0));

    QVERIFY(ended.wait(QueueGuardMs));
    QCOMPARE(*starts, titlesOf(queue));
    QCOMPARE(queue.tally(), (QueueTally{5, 0, 0, 0}));
    QVERIFY(!queue.moveWaiting(0, 1)); // converted
}

// A retried file waits before files that run; moving a waiting file past them must
// leave each run's outcome with its own file.
void tst_ConversionQueue::movesAndRetriesAroundRunningFiles()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/bad.wav"), "fail"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/slow1.wav"), "sleep 1500"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/slow2.wav"), "sleep 1500"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/last.wav"), "sleep 0"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const QStringList *starts = recordStarts(queue);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QSignalSpy resumed(&queue, &ConversionQueue::resumed);
    QVERIFY(queue.start(request({"bad.wav", "slow1.wav", "slow2.wav", "last.wav"}, 2)));
    // Three starts mean that bad.wav has failed and slow2.wav has taken its place. Both slow files
    // now sleep long enough for the changes below to happen while they run.
    QTRY_COMPARE_WITH_TIMEOUT(starts->size(), 3, QueueGuardMs);
    QCOMPARE(queue.files().at(0).state, FileState::Failed);

    QCOMPARE(queue.retry({0, 1, 3}), 1); // slow1 runs and last waits: only bad goes back
    QCOMPARE(queue.files().at(0).state, FileState::Waiting);
    QVERIFY(queue.files().at(0).reason.isEmpty());
    // The move shifts the running files from indexes 1 and 2 to 2 and 3. Their results must follow
    // them, so a run may not hold on to the index it started with.
    QVERIFY(queue.moveWaiting(3, 0));
    QCOMPARE(titlesOf(queue), (QStringList{"last.wav", "bad.wav", "slow1.wav", "slow2.wav"}));
    QCOMPARE(statesOf(queue),
             (QList<FileState>{FileState::Waiting, FileState::Waiting, FileState::Running, FileState::Running}));

    QVERIFY(ended.wait(QueueGuardMs));
    QCOMPARE(ended.size(), 1);
    // The retry came while the queue was still running, so the run simply goes on: there is one
    // finished and no resumed.
    QCOMPARE(resumed.size(), 0);
    QCOMPARE(statesOf(queue),
             (QList<FileState>{FileState::Converted, FileState::Failed, FileState::Converted, FileState::Converted}));
    QCOMPARE(*starts, (QStringList{"bad.wav", "slow1.wav", "slow2.wav", "last.wav", "bad.wav"}));
    QVERIFY(queue.files().at(1).reason.contains(QLatin1String("Invalid data found")));
}

// Covers both moments for a retry: while a cancelled queue is still winding down, and after it has
// finished.
void tst_ConversionQueue::retriesCancelledFilesDuringAndAfterTheRun()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/stuck.wav"), "hang"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/a.wav"), "sleep 0"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/b.wav"), "sleep 0"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QSignalSpy resumed(&queue, &ConversionQueue::resumed);
    QSignalSpy changed(&queue, &ConversionQueue::filesChanged);
    QVERIFY(queue.start(request({"stuck.wav", "a.wav", "b.wav"}, 1)));
    QVERIFY(started.wait(QueueGuardMs));
    QTRY_COMPARE(readRunLog(m_log).pids.size(), 1);

    changed.clear();
    queue.cancel();
    // cancel() marks waiting files at once, but the running file stays Running until its converter
    // has really ended. Both waiting files are reported in one change, as first and last index.
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Running, FileState::Cancelled, FileState::Cancelled}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0), (QVariantList{1, 2}));
    // While the cancelled converter still ends, the queue takes a file back and goes on.
    QCOMPARE(queue.retry({1}), 1);
    QVERIFY(ended.wait(QueueGuardMs));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(resumed.size(), 0);
    // Taking a file back withdraws the cancellation of the queue as a whole, although stuck.wav
    // and b.wav remain cancelled.
    QVERIFY(!queue.wasCancelled());
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Cancelled, FileState::Converted, FileState::Cancelled}));

    // After the end, the same queue runs again for what was cancelled.
    QVERIFY(writeFile(m_sources + QStringLiteral("/stuck.wav"), "sleep 0"));
    // Only stuck.wav and b.wav go back; a.wav is converted by now and is passed over. Because the
    // queue had finished, this retry starts it again and announces that with resumed before
    // returning.
    QCOMPARE(queue.retry({0, 1, 2}), 2);
    QVERIFY(queue.isRunning());
    QCOMPARE(resumed.size(), 1);
    QVERIFY(ended.wait(QueueGuardMs));
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(1).at(0).value<QueueTally>(), (QueueTally{3, 0, 0, 0}));
    QCOMPARE(queue.progress().fraction, 1.0);
    // Two runs of stuck.wav and one each of a.wav and b.wav.
    QCOMPARE(readRunLog(m_log).pids.size(), 4);
}

void tst_ConversionQueue::retriesFailedFilesWithTheSameRequest()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/good.wav"), "sleep 0"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/bad.wav"), "fail"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/kept.wav"), "sleep 0"));
    QVERIFY(writeFile(m_outputs + QStringLiteral("/kept.mp3"), "the user's own file"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QSignalSpy resumed(&queue, &ConversionQueue::resumed);
    // bad.wav came from a folder of a dropped tree: run again, its output still goes there.
    QueueRequest firstRun = request({"good.wav", "bad.wav", "kept.wav"}, 2);
    firstRun.sources[1].folder = QStringLiteral("disc 2");
    QVERIFY(runToEnd(queue, firstRun));
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Converted, FileState::Failed, FileState::Skipped}));

    // Converted and skipped files stay as they are: nothing runs again.
    QCOMPARE(queue.retry({0, 2, 7, -1}), 0);
    QVERIFY(!queue.isRunning());
    QCOMPARE(resumed.size(), 0);

    QVERIFY(writeFile(m_sources + QStringLiteral("/bad.wav"), "sleep 0"));
    // An index given twice takes its file back only once, so the result is the number of files and
    // not of indexes.
    QCOMPARE(queue.retry({1, 1}), 1);
    QVERIFY(ended.wait(QueueGuardMs));
    QCOMPARE(ended.size(), 2);
    QCOMPARE(statesOf(queue), (QList<FileState>{FileState::Converted, FileState::Converted, FileState::Skipped}));
    QCOMPARE(queue.files().at(1).destination, m_outputs + QStringLiteral("/disc 2/bad.mp3"));
    QVERIFY(readFile(m_outputs + QStringLiteral("/disc 2/bad.mp3")).startsWith("converted from"));
    QVERIFY(!QFile::exists(m_outputs + QStringLiteral("/bad.mp3")));
    QCOMPARE(readFile(m_outputs + QStringLiteral("/kept.mp3")), QByteArray("the user's own file"));
    // good.wav ran once and bad.wav twice. kept.wav was skipped, so no converter was started for
    // it in either run.
    QCOMPARE(readRunLog(m_log).pids.size(), 3);
}

// Every converter hangs, so no place ever becomes free. Further starts can only come from the
// raised limit.
void tst_ConversionQueue::raisingMaxJobsStartsMoreAtOnce()
{
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("stuck%1.wav").arg(i);
        QVERIFY(writeFile(m_sources + QLatin1Char('/') + names.last(), "hang"));
    }
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request(names, 1)));
    QVERIFY(started.wait(QueueGuardMs));
    QCOMPARE(queue.maxJobs(), 1);

    queue.setMaxJobs(3);
    QCOMPARE(queue.maxJobs(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 3, QueueGuardMs);
    // Gives the queue time to start a fourth file by mistake, which the repeated count would show.
    QTest::qWait(100);
    QCOMPARE(started.size(), 3);
    // Zero asks for as many jobs as the machine has threads, and at least one. maxJobs() returns
    // the number worked out, not the zero.
    queue.setMaxJobs(0);
    QCOMPARE(queue.maxJobs(), std::max(1, QThread::idealThreadCount()));

    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
}

// Supplies a main() with a QCoreApplication, which gives the queue its event loop without needing
// a display. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_ConversionQueue)
#include "tst_conversionqueue.moc"
