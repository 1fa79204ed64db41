/*
 * Runs AVC conversion jobs against small fake converters and checks the events, command lines,
 * progress and processes that result. Before each test or data row, init() builds fresh folders, a
 * poll timer and a job whose signals append to one shared log, m_events. A typical test installs a
 * fake as avformat.dll, sets the options, calls ConvertMedia() and spins the event loop in
 * runToEnd() until the log ends in Complete or an error. The fakes leave files such as args.bin
 * and pid.txt in their folder, from which the tests learn what the converter received and which
 * process to watch.
 */
#include "avc.h"
#include "converteroutput.h"
#include "converterlock.h"
#include "enginetestsupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

// Lets a whole JobOptions travel through a QTest data column, as argumentsReceived_data() needs.
Q_DECLARE_METATYPE(JobOptions)

using namespace EngineTest;

namespace {

// These three texts are the entries of the event log. Errors carry a prefix before their message,
// so that runToEnd() and filter() can recognise an error whatever it says.
const QString Completed = QStringLiteral("Complete");
const QString Ticked = QStringLiteral("Converting");
const QString ErrorPrefix = QStringLiteral("ErrorEvent: ");
// Longer than a cancel's grace before the group is killed, with room to spare.
constexpr int CancelWait = AVC::CancelGraceMs + 300;

// Builds the log entry of an error. The signal handlers and the expected lists both go through it,
// so the two sides compare equal without repeating the prefix.
QString errorEntry(const QString &message)
{
    return ErrorPrefix + message;
}

// The event log with each run of Converting folded into one entry.
QStringList folded(const QStringList &events)
{
    // How many ticks a run gives depends on timing, so tests compare this form: Converting,
    // Converting, Complete becomes Converting, Complete. Only neighbours are merged; in
    // Converting, Complete, Converting all three entries stay, and a tick after the end still
    // fails the comparison.
    QStringList result;
    for (const QString &event : events) {
        if (event == Ticked && !result.isEmpty() && result.last() == Ticked)
            continue;
        result << event;
    }
    return result;
}

// The least a job needs to start. The other options keep the defaults of a new JobOptions, so they
// add nothing to the expected command line.
JobOptions filesOnly(const QString &source, const QString &destination)
{
    JobOptions options;
    options.setText(JobField::SourceFile, source);
    options.setText(JobField::DestFile, destination);
    return options;
}

// Copies the options into a job by way of the generic setters. Empty texts are copied too and
// replace what the job held before, so an option set by hand on the job has to come after this
// call.
void assign(JobTarget &target, const JobOptions &options)
{
    // The cast relies on the JobField values running from 0 to JobFieldCount - 1 in the same order
    // as options.texts.
    for (std::size_t i = 0; i < JobFieldCount; ++i)
        target.setText(static_cast<JobField>(i), options.texts[i]);
    target.setSwitch(JobSwitch::DeInterlace, options.DeInterlace);
    target.setSwitch(JobSwitch::SameQuality, options.SameQuality);
}

} // namespace

// The fixture. QTest calls init() and cleanup() around each test slot, and once per row where a
// slot of the same name with the suffix _data supplies rows. Helpers that use QVERIFY or QCOMPARE
// return only from themselves when a check fails.
class tst_AVC : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void argumentsReceived_data();
    void argumentsReceived();
    void namedSetters();
    void applicationFolderWithOddCharacters_data();
    void applicationFolderWithOddCharacters();
    void childrenReapedBySystem();
    void pollTimerDestroyedFirst();
    void startedWithPipeAndOwnGroup();
    void eventOrder();
    void endIsHeardWithoutATick();
    void optionsClearedAfterComplete();
    void floodIsDrained();
    void outputClosedBeforeExit();

    void rejections_data();
    void rejections();
    void rejectionKeepsOptions_data();
    void rejectionKeepsOptions();
    void failures_data();
    void failures();
    void secondConversionWhileRunningIsRefused();

    void progress_data();
    void progress();

    void cancel_data();
    void cancel();
    void cancelAsksTheConverterFirst();
    void cancelWhenIdle();
    void cancelOneOfTwoJobs();
    void destroyWhileRunning_data();
    void destroyWhileRunning();

private:
    void createJob(const QString &folder);
    bool install(const char *fake);
    bool runToEnd();
    QStringList receivedArguments() const;
    pid_t recordedPid(const QString &folder, const QString &record = QStringLiteral("pid.txt")) const;
    void verifyCleared();

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Holds the default application folder; applicationFolderWithOddCharacters() moves the job to
    // a subfolder of it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // A separate place for source and destination files, so that the files a rejection test
    // creates don't mix with the converter and its records.
    std::unique_ptr<QTemporaryDir> m_data;
    // The job is given a plain pointer to this timer; the test keeps the ownership and may destroy
    // it first, as pollTimerDestroyedFirst() does.
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<AVC> m_avc;
    std::unique_ptr<QSignalSpy> m_convertingSpy;
    // One list for all logged signals of m_avc, so that the order between different signals can be
    // checked and not just their number.
    QStringList m_events;
    // The folder the current m_avc was built with. install(), receivedArguments() and cleanup()
    // work on this path, so it has to change together with the job.
    QString m_applicationFolder;
};

void tst_AVC::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_data->isValid());
    // The timer has to exist before createJob(), which hands its address to the job.
    m_timer = std::make_unique<QTimer>();
    createJob(m_folder->path());
}

// Replaces the current job by one for the given folder and wires its signals to an empty log. Call
// it before install(), which puts the converter into the folder noted here.
void tst_AVC::createJob(const QString &folder)
{
    m_applicationFolder = folder;
    m_events.clear();
    // The new job is built before the assignment destroys the previous one, so for a moment both
    // hold the same timer; the old job should be idle by then.
    m_avc = std::make_unique<AVC>(m_timer.get(), folder);
    connect(m_avc.get(), &AVC::Converting, this, [this] { m_events << Ticked; });
    connect(m_avc.get(), &AVC::Complete, this, [this] { m_events << Completed; });
    // ErrorEvent passes its message as a non-const reference, so the handler has to take it that
    // way; the text is copied into the log at once.
    connect(m_avc.get(), &AVC::ErrorEvent, this, [this](QString &message) { m_events << errorEntry(message); });
    m_convertingSpy = std::make_unique<QSignalSpy>(m_avc.get(), &AVC::Converting);
}

void tst_AVC::cleanup()
{
    // Whatever a failed test left running is killed before the folders go.
    for (const QString &folder : {m_applicationFolder, m_applicationFolder + QStringLiteral("/real")}) {
        // The subfolder "real" is where cancel() puts a program that a link or script leads to,
        // and child.txt is the record of the child that the stubborn fake starts. Most tests have
        // neither, and those lookups give -1.
        for (const QString &record : {QStringLiteral("pid.txt"), QStringLiteral("child.txt")}) {
            const pid_t pid = recordedPid(folder, record);
            // The test for a positive pid matters: kill() with 0 would signal the test's own
            // process group, and with -1 every process it may signal.
            if (pid > 0 && processRunning(pid))
                ::kill(pid, SIGKILL);
        }
    }
    // The spy goes before the job it watches, and the job before the timer it was given a pointer
    // to.
    m_convertingSpy.reset();
    m_avc.reset();
    m_timer.reset();
    // Polls with the event loop running, since a converter killed above or left behind by the job
    // may take a moment to be reaped. Only then are the folders removed, so no process still
    // writes records into them.
    QTRY_VERIFY(noChildrenLeft());
    m_folder.reset();
    m_data.reset();
}

// Puts a fake under the name that the job looks for in its application folder. Calling it again
// swaps the converter between two runs of the same job, which verifyCleared() and progress() rely
// on.
bool tst_AVC::install(const char *fake)
{
    return installProgram(QString::fromLocal8Bit(fake), m_applicationFolder, QStringLiteral("avformat.dll"));
}

// Waits until the job reports its end, at most 30 seconds, and tells whether it did. It doesn't
// tell success from failure; callers compare m_events for that.
bool tst_AVC::runToEnd()
{
    // Only the last entry is looked at. An error or Complete left last from an earlier run would
    // end the wait at once, so m_events is cleared before the same job is started again.
    const auto ended = [this] {
        return !m_events.isEmpty() && (m_events.last() == Completed || m_events.last().startsWith(ErrorPrefix));
    };
    QDeadlineTimer deadline(30000);
    // qWait() runs the event loop between the checks; without it neither the poll timer nor the
    // notice of the converter's end could reach the job.
    while (!ended() && !deadline.hasExpired())
        QTest::qWait(10);
    // Asks once more instead of reporting the deadline, so an end that arrives during the last
    // wait still counts.
    return ended();
}

// Reads back the arguments that the recording fake was started with, the program path first.
// Without a record the list is empty, which makes a comparison with expected arguments fail.
QStringList tst_AVC::receivedArguments() const
{
    QFile file(m_applicationFolder + QStringLiteral("/args.bin"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    const QList<QByteArray> parts = file.readAll().split('\0');
    // A zero byte follows each argument, so splitting leaves one empty piece at the end:
    // "-i\0/a.avi\0" gives "-i", "/a.avi" and "". The loop stops before that last piece, while an
    // empty argument in the middle would be kept.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        arguments << QFile::decodeName(parts.at(i));
    return arguments;
}

// Gives -1 while the record doesn't exist and 0 while it exists but is still empty, because the
// fakes create the file before its content is flushed. Callers therefore wait for a value above 0.
pid_t tst_AVC::recordedPid(const QString &folder, const QString &record) const
{
    QFile file(folder + QLatin1Char('/') + record);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().toInt();
}

// After a conversion has ended every option must be back to empty: the next job must state
// its source again, and a job with only its files gives the bare command line.
void tst_AVC::verifyCleared()
{
    m_events.clear();
    // A missing source is reported before ConvertMedia() returns, so the log can be compared
    // without waiting. This message shows that the source was cleared.
    m_avc->ConvertMedia(false);
    QCOMPARE(m_events, QStringList{errorEntry(QStringLiteral("No source filename defined"))});

    QVERIFY(install(FAKE_RECORD));
    // The record of an earlier run would otherwise be read as if it came from this one, should the
    // converter fail to write its own.
    QFile::remove(m_applicationFolder + QStringLiteral("/args.bin"));
    m_events.clear();
    m_avc->setSourceFile(QStringLiteral("/in.avi"));
    m_avc->setDestFile(QStringLiteral("/out.mp4"));
    m_avc->ConvertMedia(false);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    // An option or switch that survived the previous job would appear between the files. The first
    // argument, the program's own path, is skipped.
    QCOMPARE(receivedArguments().mid(1), (QStringList{"-i", "/in.avi", "/out.mp4"}));
}

// Each row pairs options with the arguments expected after the program path. The source comes
// first, then the overwrite switch, video options, the two switches, audio options and the
// destination last.
void tst_AVC::argumentsReceived_data()
{
    QTest::addColumn<JobOptions>("options");
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<QStringList>("expected");

    JobOptions example = filesOnly(QStringLiteral("/home/ana/clip.avi"), QStringLiteral("/srv/salida/clip.mp4"));
    example.setText(JobField::VideoBitrate, QStringLiteral("1500"));
    example.setText(JobField::VideoFrameRate, QStringLiteral("29.97"));
    example.setText(JobField::VideoSize, QStringLiteral("320x240"));
    example.setText(JobField::VideoCodec, QStringLiteral("mpeg4"));
    example.setText(JobField::AudioCodec, QStringLiteral("aac"));
    example.setText(JobField::AudioBitrate, QStringLiteral("128"));
    example.setText(JobField::AudioSamples, QStringLiteral("48000"));
    example.setText(JobField::AudioChannels, QStringLiteral("2"));
    QTest::newRow("worked example")
        << example << true
        << QStringList{"-i", "/home/ana/clip.avi", "-y", "-b", "1500", "-r", "29.97", "-s", "320x240", "-vcodec",
                       "mpeg4", "-acodec", "aac", "-ab", "128", "-ar", "48000", "-ac", "2", "/srv/salida/clip.mp4"};

    QTest::newRow("nothing but the files, no overwrite")
        << filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")) << false
        << QStringList{"-i", "/a.avi", "/b.mp4"};

    JobOptions every = filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4"));
    // Indexed by JobField. Each value is the name of its own command line option, so a field that
    // lands under the wrong option shows at once. The two null entries, at 6 and 7, are the source
    // and destination that filesOnly() has already set. A new JobField needs its entry at the same
    // index here, since the loop below runs to JobFieldCount.
    const char *const values[] = {"bufsize", "bt", "target", "g", "qscale", "maxrate", nullptr, nullptr, "s", "b",
                                  "r", "vcodec", "vtag", "aspect", "f", "ab", "acodec", "atag", "ar", "ac"};
    for (std::size_t i = 0; i < JobFieldCount; ++i) {
        if (values[i])
            every.setText(static_cast<JobField>(i), QString::fromLatin1(values[i]));
    }
    every.DeInterlace = true;
    every.SameQuality = true;
    QTest::newRow("every option and both switches")
        << every << true
        << QStringList{"-i", "/a.avi", "-y", "-b", "b", "-r", "r", "-s", "s", "-vcodec", "vcodec", "-vtag", "vtag",
                       "-aspect", "aspect", "-bt", "bt", "-f", "f", "-target", "target", "-bufsize", "bufsize",
                       "-g", "g", "-qscale", "qscale", "-maxrate", "maxrate", "-deinterlace", "-sameq",
                       "-acodec", "acodec", "-atag", "atag", "-ab", "ab", "-ar", "ar", "-ac", "ac", "/b.mp4"};

    JobOptions spaced = filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4"));
    // Option values are split at spaces: "320 240" reaches the converter as two arguments. The
    // spaces around "mpeg4" vanish and leave no empty argument.
    spaced.setText(JobField::VideoSize, QStringLiteral("320 240"));
    spaced.setText(JobField::VideoCodec, QStringLiteral("  mpeg4 "));
    QTest::newRow("a space in a value splits it")
        << spaced << false << QStringList{"-i", "/a.avi", "-s", "320", "240", "-vcodec", "mpeg4", "/b.mp4"};

    // File names, unlike option values, stay one argument each, with their spaces, quotes and
    // backslashes. The "-y" inside the destination's name must not be split off; the only separate
    // one comes from the overwrite flag.
    QTest::newRow("odd file names come through whole")
        << filesOnly(QStringLiteral("/mis vídeos/say \"hi\" \\\".avi"), QStringLiteral("/sal ida/-y \\")) << true
        << QStringList{"-i", "/mis vídeos/say \"hi\" \\\".avi", "-y", "/sal ida/-y \\"};

    JobOptions switchedBack = filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4"));
    switchedBack.DeInterlace = true;
    // Turned on and off again before the job sees it: a switch set to false must leave no trace of
    // having been true.
    switchedBack.setSwitch(JobSwitch::DeInterlace, false);
    QTest::newRow("switch set back to false") << switchedBack << false << QStringList{"-i", "/a.avi", "/b.mp4"};
}

void tst_AVC::argumentsReceived()
{
    QFETCH(JobOptions, options);
    QFETCH(bool, overWrite);
    QFETCH(QStringList, expected);

    // The recording fake stores the arguments it is started with, so this checks what arrives in
    // the new process rather than a command line built inside the job.
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, options);
    m_avc->ConvertMedia(overWrite);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    const QStringList arguments = receivedArguments();
    // first() below needs a list that isn't empty.
    QVERIFY(!arguments.isEmpty());
    QCOMPARE(arguments.first(), m_applicationFolder + QStringLiteral("/avformat.dll"));
    QCOMPARE(arguments.mid(1), expected);
}

// The other argument tests go through the generic setText() and setSwitch(); this one calls each
// named setter. Every text gets its own number, so a setter that writes to another field shows up
// as a wrong pair, for instance anything but 10 after "-b". The expected list follows the order of
// the command line, not of the calls.
void tst_AVC::namedSetters()
{
    QVERIFY(install(FAKE_RECORD));
    m_avc->setRateControlBuffer(QStringLiteral("1"));
    m_avc->setVideoBitrateTolerance(QStringLiteral("2"));
    m_avc->setTargetFormat(QStringLiteral("3"));
    m_avc->setGroupOfPictureSize(QStringLiteral("4"));
    m_avc->setVideoQuantiserScale(QStringLiteral("5"));
    m_avc->setMaxVideoBitrate(QStringLiteral("6"));
    m_avc->setSourceFile(QStringLiteral("/7"));
    m_avc->setDestFile(QStringLiteral("/8"));
    m_avc->setDeInterlace(true);
    m_avc->setSameQuality(true);
    m_avc->setVideoSize(QStringLiteral("9"));
    m_avc->setVideoBitrate(QStringLiteral("10"));
    m_avc->setVideoFrameRate(QStringLiteral("11"));
    m_avc->setVideoCodec(QStringLiteral("12"));
    m_avc->setVideoFourCCTag(QStringLiteral("13"));
    m_avc->setVideoAspectRatio(QStringLiteral("14"));
    m_avc->setForceFormat(QStringLiteral("15"));
    m_avc->setAudioBitrate(QStringLiteral("16"));
    m_avc->setAudioCodec(QStringLiteral("17"));
    m_avc->setAudioFourCCTag(QStringLiteral("18"));
    m_avc->setAudioSamples(QStringLiteral("19"));
    m_avc->setAudioChannels(QStringLiteral("20"));
    m_avc->ConvertMedia(false);
    QVERIFY(runToEnd());
    QCOMPARE(receivedArguments().mid(1),
             (QStringList{"-i", "/7", "-b", "10", "-r", "11", "-s", "9", "-vcodec", "12", "-vtag", "13", "-aspect", "14",
                          "-bt", "2", "-f", "15", "-target", "3", "-bufsize", "1", "-g", "4", "-qscale", "5",
                          "-maxrate", "6", "-deinterlace", "-sameq", "-acodec", "17", "-atag", "18", "-ab", "16",
                          "-ar", "19", "-ac", "20", "/8"}));
}

// Folder names with the characters that quoting and splitting treat specially. The last one would
// close a quoted word and leave a loose "-y" behind if the path were pasted into a command text
// and split again.
void tst_AVC::applicationFolderWithOddCharacters_data()
{
    QTest::addColumn<QString>("folderName");

    QTest::newRow("space") << QStringLiteral("mis programas");
    QTest::newRow("tab") << QStringLiteral("a\tb");
    QTest::newRow("double quote") << QStringLiteral("say \"conv\"");
    QTest::newRow("unbalanced quote and a space") << QStringLiteral("q\"x y");
    QTest::newRow("unbalanced quote") << QStringLiteral("q\"x");
    QTest::newRow("trailing backslash") << QStringLiteral("q\\");
    QTest::newRow("backslash before a quote") << QStringLiteral("q\\\" -y");
}

void tst_AVC::applicationFolderWithOddCharacters()
{
    QFETCH(QString, folderName);
    const QString folder = m_folder->filePath(folderName);
    QVERIFY(QDir().mkpath(folder));
    // The job from init() belongs to the parent folder. The new one has to be made before
    // install(), so that the fake goes into the odd folder.
    createJob(folder);
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    // Compares the whole list, because the odd folder name appears only in the first argument.
    QCOMPARE(receivedArguments(),
             (QStringList{folder + QStringLiteral("/avformat.dll"), "-i", "/a.avi", "-y", "/b.mp4"}));
}

void tst_AVC::childrenReapedBySystem()
{
    // With SIGCHLD ignored the kernel discards the exit status of ended children, and waiting for
    // one fails with ECHILD. The job must still notice the end and report Complete instead of
    // waiting for a status that can't come.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    QCOMPARE(::sigaction(SIGCHLD, &ignore, &previous), 0);
    // The setting belongs to the whole process. The guard restores it even when a failed check
    // returns early, so later tests get their exit codes again.
    const auto restore = qScopeGuard([&previous] { ::sigaction(SIGCHLD, &previous, nullptr); });

    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(!m_timer->isActive());
}

// The window may destroy its timer before the job; the job then neither touches it nor
// stops working.
void tst_AVC::pollTimerDestroyedFirst()
{
    // Destroyed before the conversion starts, so no tick can help: the end has to reach the job by
    // another way.
    m_timer.reset();
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    // Destroyed here rather than in cleanup(), so that the destructor also runs within the test
    // while the timer is already gone.
    m_avc.reset();
}

void tst_AVC::startedWithPipeAndOwnGroup()
{
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    // The fake describes in this file how it was started. A group of its own is what allows a
    // cancel to reach the converter's children without touching the test program, and one pipe for
    // both outputs keeps their lines in the order written.
    QFile record(m_applicationFolder + QStringLiteral("/start.txt"));
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(record.readAll()),
             QStringLiteral("stdin /dev/null\noutputs one-pipe\ngroup own\nsigpipe blocked\n"));
}

void tst_AVC::eventOrder()
{
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    // Nothing is raised during a successful ConvertMedia() itself; the events come later from the
    // event loop, which hasn't run yet at this point.
    QVERIFY(m_events.isEmpty());
    QVERIFY(m_avc->isRunning());
    QVERIFY(m_timer->isActive());
    QCOMPARE(m_timer->interval(), 300);

    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(m_convertingSpy->count() >= 1);
    QVERIFY(!m_timer->isActive());
    QVERIFY(!m_avc->isRunning());
    QVERIFY(noChildrenLeft());

    // Two more periods of the poll bring nothing.
    const QStringList ended = m_events;
    // Longer than two intervals of 300 ms, so a timer still running or a second report of the end
    // would add to the log.
    QTest::qWait(700);
    QCOMPARE(m_events, ended);
}

// The converter's end reaches the job as an event: with the poll slowed to an hour,
// Complete still follows the converter's exit, after one last Converting.
void tst_AVC::endIsHeardWithoutATick()
{
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(m_avc->isRunning());
    // Changing the interval of an active timer restarts it, so the tick that was due after 300 ms
    // no longer comes.
    m_timer->setInterval(3600 * 1000);
    // Compared without folded(): with no tick to add more, exactly one Converting must precede
    // Complete.
    QTRY_COMPARE_WITH_TIMEOUT(m_events, (QStringList{Ticked, Completed}), 10000);
    QVERIFY(!m_timer->isActive());
    QVERIFY(noChildrenLeft());
}

void tst_AVC::optionsClearedAfterComplete()
{
    QVERIFY(install(FAKE_RECORD));
    JobOptions options = filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4"));
    // Fills each field that is still empty, so that any single one the job forgets to clear shows
    // up in verifyCleared().
    for (std::size_t i = 0; i < JobFieldCount; ++i) {
        if (options.texts[i].isEmpty())
            options.texts[i] = QStringLiteral("x");
    }
    options.DeInterlace = true;
    options.SameQuality = true;
    assign(*m_avc, options);
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    // Shows that all the options were really in use: the program path, "-i" with the source, "-y",
    // 18 options with a value each (36), the two switches and the destination make 1 + 2 + 1 + 36
    // + 2 + 1 = 43.
    QCOMPARE(receivedArguments().size(), 43);
    verifyCleared();
}

// A pipe holds a limited amount, and a converter that fills it blocks in its next write. Reaching
// Complete shows that the job keeps reading during the conversion.
void tst_AVC::floodIsDrained()
{
    QVERIFY(install(FAKE_FLOOD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(noChildrenLeft());
}

// The end of the output alone is not the end: the converter must also be reaped, or it
// would stay a zombie.
void tst_AVC::outputClosedBeforeExit()
{
    QFile script(m_applicationFolder + QStringLiteral("/avformat.dll"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // After its first line the shell points both outputs to /dev/null, which closes the last
    // writing end of the pipe. The job sees the end of the output while the shell lives on for
    // another second.
    script.write("#!/bin/sh\necho closing\nexec >/dev/null 2>&1\nsleep 1\nexit 0\n");
    // Until the close the text may still sit in QFile's buffer, and the shell would find an empty
    // script.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(noChildrenLeft());
}

// Rows with two faults fix the order of the checks: source first, then destination, then the same
// file, and the converter last. With both names empty, for instance, only the missing source is
// reported.
void tst_AVC::rejections_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("converter");
    QTest::addColumn<QString>("expected");

    const QString noSource = QStringLiteral("No source filename defined");
    const QString noDestination = QStringLiteral("No destination filename defined");
    const QString sameFile = QStringLiteral("Source and destination are the same file");
    const QString noConverter = QStringLiteral("Unable to locate avformat.dll");

    // "@" stands for a data folder of the test; "files" says what exists in it.
    QTest::newRow("both empty") << "" << "" << "" << "none" << noSource;
    QTest::newRow("no source") << "" << "@/b.mp4" << "" << "record" << noSource;
    QTest::newRow("no destination") << "@/a.avi" << "" << "" << "record" << noDestination;
    QTest::newRow("no destination and no converter") << "@/a.avi" << "" << "" << "none" << noDestination;
    QTest::newRow("same existing file") << "@/a.avi" << "@/a.avi" << "file" << "record" << sameFile;
    // Nothing exists under this name, so the comparison can't depend on looking up the file.
    QTest::newRow("same missing file") << "@/a.avi" << "@/a.avi" << "" << "record" << sameFile;
    // The folder "sub" is never created, so the file system can't follow this path; the two names
    // match only after "." and ".." are resolved in the text.
    QTest::newRow("same file by another spelling") << "@/a.avi" << "@/./sub/../a.avi" << "file" << "record" << sameFile;
    QTest::newRow("same file through a symlink") << "@/a.avi" << "@/link.avi" << "symlink" << "record" << sameFile;
    // Neither name of a hard link leads to the other, so the paths stay different even when
    // resolved. Only the identity of the file on disk shows that they are the same.
    QTest::newRow("same file through a hard link") << "@/a.avi" << "@/hard.avi" << "hardlink" << "record" << sameFile;
    QTest::newRow("same file through a linked folder") << "@/a.avi" << "@/dirlink/a.avi" << "dirlink" << "record" << sameFile;
    QTest::newRow("same file and no converter") << "@/a.avi" << "@/a.avi" << "file" << "none" << sameFile;
    QTest::newRow("no converter") << "@/a.avi" << "@/b.mp4" << "file" << "none" << noConverter;
    // In this row and the next an entry named avformat.dll does exist, but there is no file behind
    // it to run; the message must be the same as for a missing one.
    QTest::newRow("converter is a folder") << "@/a.avi" << "@/b.mp4" << "file" << "folder" << noConverter;
    QTest::newRow("converter is a dangling link") << "@/a.avi" << "@/b.mp4" << "file" << "dangling" << noConverter;
}

void tst_AVC::rejections()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, files);
    QFETCH(QString, converter);
    QFETCH(QString, expected);

    const QString data = m_data->path();
    // An empty name holds no "@" and stays empty, as the rows about missing names need.
    source.replace(QLatin1Char('@'), data);
    destination.replace(QLatin1Char('@'), data);
    // Each kind of link needs a.avi to exist, so the file is written for any non-empty value and
    // the link is added afterwards. It is closed at the end of this block.
    if (!files.isEmpty()) {
        QFile file(data + QStringLiteral("/a.avi"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    if (files == QLatin1String("symlink"))
        QVERIFY(QFile::link(data + QStringLiteral("/a.avi"), data + QStringLiteral("/link.avi")));
    // QFile::link() makes symbolic links, so the hard link takes the POSIX call, which returns 0
    // on success.
    if (files == QLatin1String("hardlink"))
        QCOMPARE(::link(QFile::encodeName(data + QStringLiteral("/a.avi")).constData(),
                        QFile::encodeName(data + QStringLiteral("/hard.avi")).constData()), 0);
    if (files == QLatin1String("dirlink"))
        QVERIFY(QFile::link(data, data + QStringLiteral("/dirlink")));

    const QString converterPath = m_applicationFolder + QStringLiteral("/avformat.dll");
    // The value "none" matches no branch and leaves the application folder without a converter.
    if (converter == QLatin1String("record"))
        QVERIFY(install(FAKE_RECORD));
    else if (converter == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(converterPath));
    else if (converter == QLatin1String("dangling"))
        QVERIFY(QFile::link(m_applicationFolder + QStringLiteral("/gone"), converterPath));

    m_avc->setVideoCodec(QStringLiteral("mpeg4"));
    m_avc->setSourceFile(source);
    m_avc->setDestFile(destination);
    m_avc->ConvertMedia(true);
    // The rejection is raised before ConvertMedia returns, and nothing follows it.
    QCOMPARE(m_events, QStringList{errorEntry(expected)});
    QVERIFY(!m_avc->isRunning());
    QVERIFY(!m_timer->isActive());
    // Longer than the 300 ms poll, so a timer started by mistake would have added an event by now.
    QTest::qWait(400);
    QCOMPARE(m_events, QStringList{errorEntry(expected)});
    // The recording fake writes this file when it runs, so its absence shows that no converter was
    // started.
    QVERIFY(!QFile::exists(m_applicationFolder + QStringLiteral("/args.bin")));
    QVERIFY(noChildrenLeft());
}

// The cause names the one thing that rejectionKeepsOptions() gets wrong. In the last row the
// converter is found but can't be executed, which gives a message of its own.
void tst_AVC::rejectionKeepsOptions_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no source") << QStringLiteral("source") << QStringLiteral("No source filename defined");
    QTest::newRow("no destination") << QStringLiteral("destination") << QStringLiteral("No destination filename defined");
    QTest::newRow("same file") << QStringLiteral("same") << QStringLiteral("Source and destination are the same file");
    QTest::newRow("no converter") << QStringLiteral("converter") << QStringLiteral("Unable to locate avformat.dll");
    QTest::newRow("converter not executable") << QStringLiteral("exec") << QStringLiteral("Unable to start avformat.dll");
}

void tst_AVC::rejectionKeepsOptions()
{
    QFETCH(QString, cause);
    QFETCH(QString, expected);

    const QString converterPath = m_applicationFolder + QStringLiteral("/avformat.dll");
    if (cause != QLatin1String("converter"))
        QVERIFY(install(FAKE_RECORD));
    // Without any execute permission the file passes the search for the converter and the start
    // itself fails.
    if (cause == QLatin1String("exec"))
        QVERIFY(QFile::setPermissions(converterPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // A video text, an audio text and a switch serve as markers; they are not set again before the
    // second attempt.
    m_avc->setVideoCodec(QStringLiteral("mpeg4"));
    m_avc->setAudioChannels(QStringLiteral("2"));
    m_avc->setSameQuality(true);
    if (cause != QLatin1String("source"))
        m_avc->setSourceFile(QStringLiteral("/a.avi"));
    if (cause == QLatin1String("same"))
        m_avc->setDestFile(QStringLiteral("/a.avi"));
    else if (cause != QLatin1String("destination"))
        m_avc->setDestFile(QStringLiteral("/b.mp4"));

    m_avc->ConvertMedia(true);
    // Even a failed start is reported before ConvertMedia() returns, and it leaves neither an
    // active timer nor a child to reap.
    QCOMPARE(m_events, QStringList{errorEntry(expected)});
    QVERIFY(!m_timer->isActive());
    QVERIFY(noChildrenLeft());

    // Mend only the cause; every other option must still be there.
    if (cause == QLatin1String("source"))
        m_avc->setSourceFile(QStringLiteral("/a.avi"));
    else if (cause == QLatin1String("destination") || cause == QLatin1String("same"))
        m_avc->setDestFile(QStringLiteral("/b.mp4"));
    else if (cause == QLatin1String("converter"))
        QVERIFY(install(FAKE_RECORD));
    else
        QVERIFY(QFile::setPermissions(converterPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner));
    // The rejection is still the last entry, and runToEnd() would take it for the end of the new
    // run.
    m_events.clear();
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QCOMPARE(receivedArguments().mid(1),
             (QStringList{"-i", "/a.avi", "-y", "-vcodec", "mpeg4", "-sameq", "-ac", "2", "/b.mp4"}));
}

// The reason in the message and the last line of the output are separate columns, because they can
// differ. The sample rate 41000 is what makes the Velmora fake fail; an empty one leaves the
// option out.
void tst_AVC::failures_data()
{
    QTest::addColumn<QString>("fake");
    QTest::addColumn<QString>("sampleRate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("lastOfTail");

    QTest::newRow("exit code with its last line")
        << QStringLiteral(FAKE_FAIL) << QString()
        << QStringLiteral("Conversion failed (exit code 3): Unknown encoder 'xvid'")
        << QStringLiteral("Unknown encoder 'xvid'");
    // The converter names the cause before FFmpeg's generic closing line.
    QTest::newRow("exit code with the converter's reason")
        << QStringLiteral(FAKE_VELMORA) << QStringLiteral("41000")
        << QStringLiteral("Conversion failed (exit code 1): Specified sample rate 41000 is not supported")
        << QStringLiteral("Conversion failed!");
    // A converter ended by a signal is reported by the signal's number alone: its last line,
    // "starting", is kept in the output tail but doesn't become a reason.
    QTest::newRow("crash") << QStringLiteral(FAKE_CRASH) << QString() << QStringLiteral("Conversion failed (signal 11)")
                           << QStringLiteral("starting");
}

void tst_AVC::failures()
{
    QFETCH(QString, fake);
    QFETCH(QString, sampleRate);
    QFETCH(QString, expected);
    QFETCH(QString, lastOfTail);

    QVERIFY(install(fake.toLocal8Bit().constData()));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    // Set after assign(), which would overwrite both fields with empty texts.
    m_avc->setVideoCodec(QStringLiteral("xvid"));
    m_avc->setAudioSamples(sampleRate);
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    // A failed conversion ends with its error alone; Complete doesn't follow.
    QCOMPARE(folded(m_events), (QStringList{Ticked, errorEntry(expected)}));
    // Fetched before verifyCleared(), whose own conversion empties the tail.
    const QStringList tail = m_avc->OutputTail();
    QVERIFY(!tail.isEmpty());
    QCOMPARE(tail.last(), lastOfTail);
    // The front's "@velmora" lines feed the duration, progress and reason, and must not reach the
    // output shown to a user.
    QVERIFY(tail.filter(QStringLiteral("@velmora")).isEmpty());
    QVERIFY(!m_timer->isActive());
    QVERIFY(noChildrenLeft());
    QTest::qWait(400);
    QCOMPARE(folded(m_events), (QStringList{Ticked, errorEntry(expected)}));
    // A conversion that started and failed clears the options, while a rejected one keeps them for
    // another attempt; see rejectionKeepsOptions().
    verifyCleared();
}

void tst_AVC::secondConversionWhileRunningIsRefused()
{
    QVERIFY(install(FAKE_HANG));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    // Once the pid is on record the fake is surely running, so the second call meets a conversion
    // under way.
    QTRY_VERIFY(recordedPid(m_applicationFolder) > 0);
    const pid_t pid = recordedPid(m_applicationFolder);

    m_avc->ConvertMedia(true);
    // Filtered, because ticks of the first conversion may lie in the log too. The refusal must
    // leave that conversion and its timer untouched.
    QCOMPARE(m_events.filter(ErrorPrefix), QStringList{errorEntry(QStringLiteral("A conversion is already running"))});
    QVERIFY(m_avc->isRunning());
    QVERIFY(m_timer->isActive());

    // Removes the refusal, which runToEnd() would otherwise take for the end of the first
    // conversion.
    m_events.clear();
    m_avc->CancelConvert();
    QVERIFY(runToEnd());
    QCOMPARE(m_events.last(), Completed);
    // Checked without a retry: when Complete is raised, the converter has already ended and been
    // reaped.
    QVERIFY(processGone(pid));
}

// Times are in microseconds, and a duration of -1 means that the converter gave none. The last
// column counts the kept lines that contain " time=".
void tst_AVC::progress_data()
{
    QTest::addColumn<QString>("fake");
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<qint64>("finalUs");
    QTest::addColumn<QString>("lastOfTail");
    QTest::addColumn<int>("tailSize");
    QTest::addColumn<int>("statusLines");

    const QString finalLine = QStringLiteral(
        "video:200kB audio:47kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 3.5%");
    // 9 lines of FFmpeg's opening, the status line, the closing line.
    // Its status line, rewritten in place, counts once.
    QTest::newRow("ffmpeg 5 status lines") << QStringLiteral(FAKE_FFMPEG5) << qint64(3000000) << qint64(3000000)
                                           << finalLine << 11 << 1;
    QTest::newRow("ffmpeg 7 status lines")
        << QStringLiteral(FAKE_FFMPEG7) << qint64(3000000) << qint64(3000000)
        << QStringLiteral("frame=   75 fps= 25 q=-1.0 Lsize=     247KiB time=00:00:03.00 bitrate= 674.4kbits/s "
                          "speed=2.5x elapsed=0:00:01.20")
        << 12 << 2;
    // The fake prints 9 opening lines, 32 metadata lines and a closing line, 42 ordinary lines in
    // all. The job keeps the last 30, so the opening and the first three metadata lines are
    // dropped. Its progress runs in six steps of 500000 up to 3000000.
    QTest::newRow("converter front's own lines") << QStringLiteral(FAKE_VELMORA) << qint64(3000000) << qint64(3000000)
                                                 << finalLine << 30 << 0;
    QTest::newRow("unknown duration, machine-readable progress")
        << QStringLiteral(FAKE_NODURATION) << qint64(-1) << qint64(2500000) << finalLine << 10 << 0;
}

// Progress rises with the converter's reports, never goes back, ends at the whole source
// when its duration is known and never comes after the end; the output tail holds the
// converter's ordinary lines and none of the machine-readable ones.
void tst_AVC::progress()
{
    QFETCH(QString, fake);
    QFETCH(qint64, durationUs);
    QFETCH(qint64, finalUs);
    QFETCH(QString, lastOfTail);
    QFETCH(int, tailSize);
    QFETCH(int, statusLines);

    QList<ConversionProgress> reports;
    bool reportAfterEnd = false;
    connect(m_avc.get(), &AVC::Progress, this, [&](const ConversionProgress &progress) {
        reports << progress;
        // Looks at the log at the moment of each report and stays true once set, so one late
        // report is enough to fail the test.
        reportAfterEnd = reportAfterEnd || m_events.contains(Completed) || !m_events.filter(ErrorPrefix).isEmpty();
    });

    QVERIFY(install(fake.toLocal8Bit().constData()));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(!m_avc->wasCancelled());
    // More than one poll interval, to give a late report the time to show up.
    QTest::qWait(350);
    QVERIFY(!reportAfterEnd);

    // Fewer reports would make the checks for a rising progress say little.
    QVERIFY2(reports.size() >= 3, qPrintable(QString::number(reports.size())));
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const ConversionProgress &report = reports.at(i);
        QCOMPARE(report.durationUs, durationUs);
        if (i > 0)
            QVERIFY(report.convertedUs >= reports.at(i - 1).convertedUs);
        // Without a duration neither a share nor a remaining time can be worked out, and both are
        // reported as -1 throughout.
        if (durationUs < 0) {
            QCOMPARE(report.fraction(), -1.0);
            QCOMPARE(report.remainingMs, -1);
        }
    }
    // A job that reported only the final position would pass the other checks; this one asks for a
    // start below it.
    QVERIFY(reports.first().convertedUs < finalUs);
    QCOMPARE(reports.last().convertedUs, finalUs);
    if (durationUs > 0) {
        QCOMPARE(reports.last().fraction(), 1.0);
        QCOMPARE(reports.last().remainingMs, 0);
    }

    const QStringList tail = m_avc->OutputTail();
    QCOMPARE(tail.size(), tailSize);
    QCOMPARE(tail.last(), lastOfTail);
    for (const QString &line : tail)
        QVERIFY2(ParseConverterLine(line.toLocal8Bit()).kind != ConverterLine::Kind::MachineReadable, qPrintable(line));
    QCOMPARE(tail.filter(QStringLiteral(" time=")).size(), statusLines);

    // The tail stays readable after the end, until the next conversion starts.
    QVERIFY(install(FAKE_RECORD));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_events.clear();
    m_avc->ConvertMedia(true);
    // The event loop hasn't run since ConvertMedia(), so the old lines must be dropped by the
    // start itself and not by the first new output.
    QVERIFY(m_avc->OutputTail().isEmpty());
    QVERIFY(runToEnd());
    QCOMPARE(m_avc->OutputTail(), (QStringList{"fake converter", "Input #0, avi, from 'clip.avi':", "video:1kB audio:1kB"}));
}

// Four ways in which the process to stop can differ from a plain program called avformat.dll. A
// cancel has to reach what the job started, whatever its name and however many processes it has.
void tst_AVC::cancel_data()
{
    QTest::addColumn<QString>("installation");

    QTest::newRow("copy named avformat.dll") << QStringLiteral("copy");
    QTest::newRow("link to a program of another name") << QStringLiteral("symlink");
    // The shell ends on the stop request; the child it waits for is left to the group kill.
    QTest::newRow("script that runs a child") << QStringLiteral("script");
    QTest::newRow("converter and child that ignore the stop request") << QStringLiteral("stubborn");
}

void tst_AVC::cancel()
{
    QFETCH(QString, installation);

    // The linked program and the script's child record their pid in "real".
    const QString real = m_applicationFolder + QStringLiteral("/real");
    const QString converterPath = m_applicationFolder + QStringLiteral("/avformat.dll");
    // The fakes find their folder through /proc/self/exe, which gives the program's real location.
    // Started through a link, they therefore write their records beside the target and not beside
    // the link.
    QString pidFolder = m_applicationFolder;
    if (installation == QLatin1String("copy")) {
        QVERIFY(install(FAKE_HANG));
    } else if (installation == QLatin1String("stubborn")) {
        QVERIFY(install(FAKE_STUBBORN));
    } else {
        QVERIFY(QDir().mkdir(real));
        QVERIFY(installProgram(QStringLiteral(FAKE_HANG), real, QStringLiteral("sleeper")));
        pidFolder = real;
        if (installation == QLatin1String("symlink")) {
            QVERIFY(QFile::link(real + QStringLiteral("/sleeper"), converterPath));
        } else {
            QFile script(converterPath);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The command after the sleeper obliges the shell to stay and wait for it, so there
            // are two processes in the group. The quotes keep a folder with spaces in one word.
            script.write("#!/bin/sh\n\"" + QFile::encodeName(real) + "/sleeper\"\necho after\n");
            script.close();
            QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
    }

    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QTRY_VERIFY(recordedPid(pidFolder) > 0);
    const pid_t pid = recordedPid(pidFolder);
    pid_t child = -1;
    if (installation == QLatin1String("stubborn")) {
        // The child writes its record on its own, perhaps after the parent's. Cancelling earlier
        // could leave the test without a pid to watch.
        QTRY_VERIFY(recordedPid(pidFolder, QStringLiteral("child.txt")) > 0);
        child = recordedPid(pidFolder, QStringLiteral("child.txt"));
    }
    // The expected log begins with Converting, so at least one has to arrive before the cancel.
    QTRY_VERIFY(m_convertingSpy->count() >= 1);
    QVERIFY(processRunning(pid));

    m_avc->CancelConvert();
    QVERIFY(runToEnd());
    // A cancelled conversion ends with Complete, even where the converter was killed;
    // wasCancelled() tells it from a finished one.
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(m_avc->wasCancelled());
    QVERIFY(!m_timer->isActive());
    // Retried, because the script's sleeper isn't a child of the test: once its shell is gone
    // another process reaps it, perhaps shortly after Complete.
    QTRY_VERIFY(processGone(pid));
    if (child > 0)
        QTRY_VERIFY(processGone(child));
    QVERIFY(noChildrenLeft());
    verifyCleared();
    // The conversion inside verifyCleared() ran to its end, so the flag must describe that latest
    // run.
    QVERIFY(!m_avc->wasCancelled());
}

// The converter is asked to stop before anything is killed, so that it can clean up.
void tst_AVC::cancelAsksTheConverterFirst()
{
    // The fake inherits this when it is started. Its six steps then take six seconds, which leaves
    // ample time to cancel in the middle.
    qputenv("FAKE_STEP_MS", "1000");
    const auto restore = qScopeGuard([] { qunsetenv("FAKE_STEP_MS"); });
    QVERIFY(install(FAKE_VELMORA));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QTRY_VERIFY(recordedPid(m_applicationFolder) > 0);
    // The fake prints 41 ordinary lines before its first pause, and the tail holds 30. A full tail
    // shows that the job is reading and that the fake has long installed its signal handler.
    QTRY_VERIFY(m_avc->OutputTail().size() == 30);

    m_avc->CancelConvert();
    // A repeated request while the first is under way must change nothing: the log still ends in a
    // single Complete.
    m_avc->CancelConvert();
    QVERIFY(runToEnd());
    QCOMPARE(folded(m_events), (QStringList{Ticked, Completed}));
    QVERIFY(m_avc->wasCancelled());
    QFile record(m_applicationFolder + QStringLiteral("/terminated.txt"));
    // The fake writes this file only after it has noticed SIGTERM, which a SIGKILL sent first
    // would have prevented. It then exits with 143, and the job still reports Complete rather than
    // a failure.
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), QByteArray("SIGTERM"));
    QCOMPARE(m_avc->OutputTail().last(), QStringLiteral("Exiting normally, received signal 15."));
    QVERIFY(noChildrenLeft());
}

// No process is looked for by name: another program called avformat.dll, like the converter
// of another window, survives a cancel whether or not this job converts.
void tst_AVC::cancelWhenIdle()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    QVERIFY(installProgram(QStringLiteral(FAKE_HANG), other.path(), QStringLiteral("avformat.dll")));
    // Started directly and not through a job, so the test itself has to end it, reap it and close
    // its output, which the guard below does on each way out.
    const auto stranger = PosixProcess::Start(QFile::encodeName(other.filePath(QStringLiteral("avformat.dll"))), {});
    QVERIFY(stranger);
    const auto stopStranger = qScopeGuard([&stranger] {
        killAndReap(stranger->pid);
        ::close(stranger->outputFd);
    });
    QTRY_VERIFY(recordedPid(other.path()) == stranger->pid);

    // With no conversion running a cancel does nothing: no event, no timer and no signal to the
    // stranger.
    m_avc->CancelConvert();
    QTest::qWait(400);
    QVERIFY(m_events.isEmpty());
    QVERIFY(!m_timer->isActive());
    // The stranger is a child of this program, so its end could be collected here; that there is
    // nothing to collect shows it has not ended.
    QVERIFY(!PosixProcess::TryReap(stranger->pid));
    QVERIFY(processRunning(stranger->pid));

    QVERIFY(install(FAKE_HANG));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QTRY_VERIFY(recordedPid(m_applicationFolder) > 0);
    m_avc->CancelConvert();
    QVERIFY(runToEnd());
    QCOMPARE(m_events.last(), Completed);
    // Waits beyond the moment at which the group would be killed, so that a late kill aimed at the
    // wrong process is noticed as well.
    QTest::qWait(CancelWait);
    QVERIFY(!PosixProcess::TryReap(stranger->pid));
    QVERIFY(processRunning(stranger->pid));
}

// Two jobs convert at once; cancelling one leaves the other to convert to its end.
void tst_AVC::cancelOneOfTwoJobs()
{
    // Six steps of 150 ms make a conversion of about 0.9 seconds, long enough for the second to be
    // still under way when the first has been cancelled.
    qputenv("FAKE_STEP_MS", "150");
    const auto restore = qScopeGuard([] { qunsetenv("FAKE_STEP_MS"); });
    QTemporaryDir otherFolder;
    QVERIFY(otherFolder.isValid());
    QVERIFY(install(FAKE_VELMORA));
    QVERIFY(installProgram(QStringLiteral(FAKE_VELMORA), otherFolder.path(), QStringLiteral("avformat.dll")));

    // Declared before the job that uses it and so destroyed after it. Each job has a timer of its
    // own.
    QTimer otherTimer;
    AVC other(&otherTimer, otherFolder.path());
    QStringList otherEvents;
    ConversionProgress otherLast;
    connect(&other, &AVC::Complete, this, [&] { otherEvents << Completed; });
    connect(&other, &AVC::ErrorEvent, this, [&](QString &message) { otherEvents << errorEntry(message); });
    connect(&other, &AVC::Progress, this, [&](const ConversionProgress &progress) { otherLast = progress; });

    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    assign(other, filesOnly(QStringLiteral("/c.avi"), QStringLiteral("/d.mp4")));
    m_avc->ConvertMedia(true);
    other.ConvertMedia(true);
    QTRY_VERIFY(recordedPid(m_applicationFolder) > 0 && recordedPid(otherFolder.path()) > 0);
    // The first position above 0 comes after one step, which leaves the second job five more
    // steps, about 750 ms, while the first is cancelled.
    QTRY_VERIFY(otherLast.convertedUs > 0);

    m_avc->CancelConvert();
    QVERIFY(runToEnd());
    QCOMPARE(m_events.last(), Completed);
    QVERIFY(m_avc->wasCancelled());
    QVERIFY(other.isRunning());
    QVERIFY(otherEvents.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!otherEvents.isEmpty(), 10000);
    QCOMPARE(otherEvents, QStringList{Completed});
    QVERIFY(!other.wasCancelled());
    // The last report stands at the whole source, 6 x 500000 of 3000000, so the second conversion
    // wasn't cut short.
    QCOMPARE(otherLast.fraction(), 1.0);
    // The fake would have left this file on SIGTERM; without it the request went to the other
    // converter alone.
    QVERIFY(!QFile::exists(otherFolder.filePath(QStringLiteral("terminated.txt"))));
}

// The last column says whether the converter goes away without the test killing it, be it by
// finishing or through a cancel begun earlier.
void tst_AVC::destroyWhileRunning_data()
{
    QTest::addColumn<QString>("fake");
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<bool>("endsByItself");

    QTest::newRow("silent converter") << QStringLiteral(FAKE_HANG) << false << false;
    // Ends only if its output is still read after the job is gone.
    QTest::newRow("chatty converter") << QStringLiteral(FAKE_FLOOD) << false << true;
    // A cancel that was under way still ends with the kill of the group.
    QTest::newRow("cancelled converter that ignores the request") << QStringLiteral(FAKE_STUBBORN) << true << true;
}

void tst_AVC::destroyWhileRunning()
{
    QFETCH(QString, fake);
    QFETCH(bool, cancelFirst);
    QFETCH(bool, endsByItself);

    QVERIFY(install(fake.toLocal8Bit().constData()));
    assign(*m_avc, filesOnly(QStringLiteral("/a.avi"), QStringLiteral("/b.mp4")));
    m_avc->ConvertMedia(true);
    QTRY_VERIFY(recordedPid(m_applicationFolder) > 0);
    const pid_t pid = recordedPid(m_applicationFolder);
    if (cancelFirst) {
        QTRY_VERIFY(recordedPid(m_applicationFolder, QStringLiteral("child.txt")) > 0);
        m_avc->CancelConvert();
    }
    // Stays -1 for fakes that start no child, and the check on it below is then skipped.
    const pid_t child = recordedPid(m_applicationFolder, QStringLiteral("child.txt"));

    m_convertingSpy.reset();
    m_avc.reset();
    // The timer outlives the job here, so the destructor has to stop it.
    QVERIFY(!m_timer->isActive());
    // Copied after the job is gone; an entry added from now on could only come from something that
    // outlived it.
    const QStringList before = m_events;
    if (endsByItself) {
        // The flooding fake needs time to write all its output, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 30000);
        if (child > 0)
            QTRY_VERIFY(processGone(child));
        QCOMPARE(m_events, before);
        return;
    }
    QTest::qWait(400);
    QCOMPARE(m_events, before);
    // Destroying a job without a cancel leaves its converter running; only the reading and reaping
    // are still taken care of.
    QVERIFY(processRunning(pid));

    // Whoever ends it later, it must not stay a zombie of ours.
    ::kill(pid, SIGKILL);
    QTRY_VERIFY(processGone(pid));
}

// Runs the tests with a QCoreApplication, which supplies the event loop without needing a display.
// The moc output is included below because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(tst_AVC)
#include "tst_avc.moc"
