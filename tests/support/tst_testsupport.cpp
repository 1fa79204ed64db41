/*
 * Checks the test helpers themselves: the lock between test runs, the making and probing of media
 * clips, the test for an ended process and the running of outside tools. A clip is made by one
 * helper and read back by another, so a wrong parameter in either shows as a mismatch. Each test
 * works on its own temporary folder, child process or short command, so none depends on what
 * another left behind.
 */
#include "converterlock.h"
#include "mediatools.h"
#include "processstate.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace MediaTools;

// Lets a ClipSpec travel through QTest's data table, whose cells are handled by metatype.
Q_DECLARE_METATYPE(ClipSpec)

class TestSupport : public QObject
{
    Q_OBJECT

private slots:
    void lockIsExclusiveUntilReleased();
    void clipReadsBackAsMade_data();
    void clipReadsBackAsMade();
    void unreadableFileIsReported();
    void processEndsAsZombieAndWhenGone();
    void runToolReportsFailures_data();
    void runToolReportsFailures();
};

// flock locks belong to an open file, so a second opening in this process
// stands for another test run. A file of its own keeps this test out of the
// way of the tests that hold the machine's lock meanwhile.
void TestSupport::lockIsExclusiveUntilReleased()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("converter.lock"));
    const auto No = ConverterProcessesLock::Wait::No;

    auto first = std::make_unique<ConverterProcessesLock>(No, file);
    QVERIFY(first->isHeld());
    {
        // With Wait::No this attempt must come back unheld while the first lock lives. The block
        // destroys it before the first is released.
        const ConverterProcessesLock second(No, file);
        QVERIFY(!second.isHeld());
    }
    // Destroying the holder releases the lock, so a third attempt on the same file gets it.
    first.reset();
    const ConverterProcessesLock third(No, file);
    QVERIFY(third.isHeld());
}

void TestSupport::clipReadsBackAsMade_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ClipSpec>("clip");
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");

    ClipSpec picture;
    picture.videoSize = QSize(160, 120);
    picture.videoCodec = QStringLiteral("mpeg1video");
    picture.audioCodec = QStringLiteral("mp2");
    picture.sampleRate = 22050;
    picture.channels = 1;
    QTest::newRow("picture and mono tone in MPEG-PS") << "clip.mpg" << picture << "mpeg" << "mpeg1video" << "mp2";

    ClipSpec tone;
    // A default QSize is invalid and asks for a clip without picture; the sound values stay at the
    // defaults of ClipSpec.
    tone.videoSize = QSize();
    QTest::newRow("stereo tone alone in WAVE") << "tone.wav" << tone << "wav" << "" << "pcm_s16le";
}

void TestSupport::clipReadsBackAsMade()
{
    QFETCH(QString, name);
    QFETCH(ClipSpec, clip);
    QFETCH(QString, formatName);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A space in the name: arguments go as a list, never through a shell.
    const QString path = dir.filePath(QStringLiteral("test ") + name);
    const ToolRun made = MakeClip(path, clip);
    QVERIFY2(made.succeeded, made.errors.constData());

    const Probe probe = ProbeFile(path);
    QVERIFY2(probe.readable, probe.errors.constData());
    QCOMPARE(probe.formatName, formatName);
    // An empty codec in the row means that the clip must have no video stream at all.
    QCOMPARE(probe.count(QStringLiteral("video")), videoCodec.isEmpty() ? 0 : 1);
    if (!videoCodec.isEmpty()) {
        // The count above has already ended the test unless there is exactly one video stream, so
        // first() has something to point at.
        const ProbedStream video = *probe.first(QStringLiteral("video"));
        QCOMPARE(video.codec, videoCodec);
        QCOMPARE(QSize(video.width, video.height), clip.videoSize);
    }
    QCOMPARE(probe.count(QStringLiteral("audio")), 1);
    const ProbedStream audio = *probe.first(QStringLiteral("audio"));
    QCOMPARE(audio.codec, audioCodec);
    QCOMPARE(audio.sampleRate, clip.sampleRate);
    QCOMPARE(audio.channels, clip.channels);
}

void TestSupport::unreadableFileIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Probe probe = ProbeFile(dir.filePath(QStringLiteral("missing.avi")));
    QVERIFY(!probe.readable);
    QVERIFY(probe.streams.isEmpty());
    QVERIFY(!probe.errors.isEmpty());
}

void TestSupport::processEndsAsZombieAndWhenGone()
{
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    // The child only sleeps until a signal comes, and would leave by _exit, so that it does not
    // run on into the test framework it copied from the parent.
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    // Kept and checked only after the child is reaped: a failing QVERIFY returns at once and would
    // leave the child running.
    const bool runningSeenAsRunning = !ProcessHasEnded(pid);
    ::kill(pid, SIGKILL);
    // Not reaped yet: a zombie, which no longer runs.
    QTRY_VERIFY(ProcessHasEnded(pid));
    int status = 0;
    // Reaping removes the process entry, so the last check sees a process that is gone, no longer
    // a zombie.
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(runningSeenAsRunning);
    QVERIFY(ProcessHasEnded(pid));
}

void TestSupport::runToolReportsFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("succeeded");

    QTest::newRow("ends with 0") << "sh" << QStringList{"-c", "echo out; echo err >&2"} << true;
    QTest::newRow("ends with 1") << "sh" << QStringList{"-c", "exit 1"} << false;
    // $$ is the shell's own process id, so the run ends by a signal, not by an exit code.
    QTest::newRow("killed by a signal") << "sh" << QStringList{"-c", "kill -9 $$"} << false;
    QTest::newRow("no such program") << "/nonexistent/program" << QStringList{} << false;
}

void TestSupport::runToolReportsFailures()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, succeeded);

    const ToolRun run = RunTool(program, arguments);
    QCOMPARE(run.succeeded, succeeded);
    // Only the successful row prints; each stream must come back apart from the other, with its
    // newline.
    if (succeeded) {
        QCOMPARE(run.output, QByteArray("out\n"));
        QCOMPARE(run.errors, QByteArray("err\n"));
    }
}

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_testsupport.moc"
