#include "converterlock.h"
#include "enginetestsupport.h"
#include "posixprocess.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace EngineTest;

class tst_PosixProcess : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nameMatches_data();
    void nameMatches();
    void killByName_data();
    void killByName();
    void executableNameOfGoneProcess();
    void startFailures_data();
    void startFailures();
    void outputEndsWhenChildEnds();
    void childOutlivesItsReader();

private:
    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QList<pid_t> m_started;
    // Kept open until the end: a sleeper that writes into a closed pipe would die early.
    QList<int> m_descriptors;
};

void tst_PosixProcess::cleanup()
{
    for (pid_t pid : std::as_const(m_started))
        killAndReap(pid);
    m_started.clear();
    for (int fd : std::as_const(m_descriptors))
        ::close(fd);
    m_descriptors.clear();
    QVERIFY(noChildrenLeft());
}

void tst_PosixProcess::nameMatches_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("matches");

    QTest::newRow("exact") << QStringLiteral("avformat.dll") << true;
    QTest::newRow("upper case") << QStringLiteral("AVFORMAT.DLL") << true;
    QTest::newRow("mixed case") << QStringLiteral("AvFormat.Dll") << true;
    QTest::newRow("longer name ending in it") << QStringLiteral("xavformat.dll") << true;
    QTest::newRow("extension after it") << QStringLiteral("avformat.dll.exe") << false;
    QTest::newRow("without extension") << QStringLiteral("avformat") << false;
    QTest::newRow("shorter than the name") << QStringLiteral("dll") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_PosixProcess::nameMatches()
{
    QFETCH(QString, executable);
    QFETCH(bool, matches);
    QCOMPARE(PosixProcess::ExecutableNameMatches(executable, QStringLiteral("avformat.dll")), matches);
}

void tst_PosixProcess::killByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("killed");

    QTest::newRow("AVFORMAT.DLL") << QStringLiteral("AVFORMAT.DLL") << true;
    QTest::newRow("xavformat.dll") << QStringLiteral("xavformat.dll") << true;
    QTest::newRow("avformat.dll.exe") << QStringLiteral("avformat.dll.exe") << false;
    QTest::newRow("avformat") << QStringLiteral("avformat") << false;
}

void tst_PosixProcess::killByName()
{
    QFETCH(QString, name);
    QFETCH(bool, killed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A sleeper under the exact name is killed for sure; once it is gone, the walk has also
    // passed the candidate.
    QVERIFY(installProgram(QStringLiteral(FAKE_HANG), folder.path(), QStringLiteral("avformat.dll")));
    QVERIFY(installProgram(QStringLiteral(FAKE_HANG), folder.path(), name));

    const auto control = PosixProcess::Start(QFile::encodeName(folder.filePath(QStringLiteral("avformat.dll"))), {});
    QVERIFY(control);
    m_started << control->pid;
    m_descriptors << control->outputFd;
    const auto candidate = PosixProcess::Start(QFile::encodeName(folder.filePath(name)), {});
    QVERIFY(candidate);
    m_started << candidate->pid;
    m_descriptors << candidate->outputFd;
    QTRY_COMPARE(PosixProcess::ExecutableName(candidate->pid), name);
    QTRY_COMPARE(PosixProcess::ExecutableName(control->pid), QStringLiteral("avformat.dll"));

    QVERIFY(PosixProcess::KillProcessesByName(QStringLiteral("avformat.dll")) >= (killed ? 2 : 1));

    const auto controlEnding = waitForEnding(control->pid);
    QVERIFY(controlEnding);
    m_started.removeOne(control->pid);
    QCOMPARE(controlEnding->exited, false);
    QCOMPARE(controlEnding->code, SIGKILL);

    if (killed) {
        const auto ending = waitForEnding(candidate->pid);
        QVERIFY(ending);
        m_started.removeOne(candidate->pid);
        QCOMPARE(ending->exited, false);
        QCOMPARE(ending->code, SIGKILL);
    } else {
        QTest::qWait(100);
        QVERIFY(!PosixProcess::TryReap(candidate->pid));
        QVERIFY(processRunning(candidate->pid));
    }
}

void tst_PosixProcess::executableNameOfGoneProcess()
{
    const auto started = PosixProcess::Start(QByteArrayLiteral(FAKE_FAIL), {});
    QVERIFY(started);
    const auto ending = waitForEnding(started->pid);
    ::close(started->outputFd);
    QVERIFY(ending);
    QVERIFY(ending->exited);
    QCOMPARE(PosixProcess::ExecutableName(started->pid), QString());
}

void tst_PosixProcess::startFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expectedErrno");

    QTest::newRow("missing file") << QStringLiteral("missing") << ENOENT;
    QTest::newRow("not executable") << QStringLiteral("no-exec") << EACCES;
    QTest::newRow("folder") << QStringLiteral("folder") << EACCES;
}

void tst_PosixProcess::startFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, expectedErrno);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("prog"));
    if (kind == QLatin1String("no-exec")) {
        QVERIFY(QFile::copy(QStringLiteral(FAKE_RECORD), path));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("prog")));
    }

    const int descriptorsBefore = QDir(QStringLiteral("/proc/self/fd")).count();
    errno = 0;
    QVERIFY(!PosixProcess::Start(QFile::encodeName(path), {}));
    QCOMPARE(errno, expectedErrno);
    // Neither pipe end may leak from a failed start.
    QCOMPARE(QDir(QStringLiteral("/proc/self/fd")).count(), descriptorsBefore);
    QVERIFY(noChildrenLeft());
}

void tst_PosixProcess::outputEndsWhenChildEnds()
{
    const auto started = PosixProcess::Start(QByteArrayLiteral(FAKE_FAIL), {QByteArrayLiteral("fake")});
    QVERIFY(started);
    QByteArray output;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(started->outputFd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            QTest::qWait(10);
            continue;
        }
        break;
    }
    ::close(started->outputFd);
    QVERIFY(output.contains("Unknown encoder 'xvid'"));
    const auto ending = waitForEnding(started->pid);
    QVERIFY(ending);
    QVERIFY(ending->exited);
    QCOMPARE(ending->code, 3);
}

void tst_PosixProcess::childOutlivesItsReader()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(installProgram(QStringLiteral(FAKE_FLOOD), folder.path(), QStringLiteral("flood")));
    const auto started = PosixProcess::Start(QFile::encodeName(folder.filePath(QStringLiteral("flood"))), {});
    QVERIFY(started);
    ::close(started->outputFd);
    // Its writes fail and it ends by its own decision, not by SIGPIPE.
    const auto ending = waitForEnding(started->pid);
    QVERIFY(ending);
    QVERIFY(ending->exited);
    QCOMPARE(ending->code, 1);
}

QTEST_GUILESS_MAIN(tst_PosixProcess)
#include "tst_posixprocess.moc"
