#include "converterlock.h"
#include "enginetestsupport.h"
#include "posixprocess.h"

#include <QTemporaryDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

using namespace EngineTest;

class tst_PosixProcess : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void startFailures_data();
    void startFailures();
    void outputEndsWhenChildEnds();
    void childOutlivesItsReader();
    void childKeepsItsGroupUntilTheOutputEnds();
    void releasedChildIsKilledAfterItsGrace();
    void releasedChildAfterItsOwnerExits_data();
    void releasedChildAfterItsOwnerExits();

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

// A converter that has exited while something of its group still writes into the pipe is
// not reaped yet: its zombie keeps the group id, so the group can still be killed safely.
void tst_PosixProcess::childKeepsItsGroupUntilTheOutputEnds()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(installProgram(QStringLiteral(FAKE_HANG), folder.path(), QStringLiteral("sleeper")));
    const QString script = folder.filePath(QStringLiteral("leader"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n\"" + QFile::encodeName(folder.path()) + "/sleeper\" &\nexit 0\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    PosixProcess::Child child;
    QVERIFY(child.start(QFile::encodeName(script), {QFile::encodeName(script)}));
    const pid_t leader = child.pid();
    QTRY_VERIFY(QFile::exists(folder.filePath(QStringLiteral("pid.txt"))));
    QTRY_VERIFY((child.poll(), child.hasExited()));
    char buffer[256];
    while (child.read(buffer, sizeof buffer) > 0) {
    }
    QVERIFY(!child.poll());
    QVERIFY(!processGone(leader));
    QVERIFY(child.ending().exited);
    QCOMPARE(child.ending().code, 0);

    child.killGroup();
    QTRY_VERIFY((child.read(buffer, sizeof buffer), child.poll()));
    QVERIFY(processGone(leader));
    child.close();
    QVERIFY(!child.isStarted());
}

// A child given up while it is being stopped is still killed, group and all, when its grace
// runs out, and reaped.
void tst_PosixProcess::releasedChildIsKilledAfterItsGrace()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(installProgram(QStringLiteral(FAKE_STUBBORN), folder.path(), QStringLiteral("stubborn")));
    const QByteArray program = QFile::encodeName(folder.filePath(QStringLiteral("stubborn")));
    PosixProcess::Child child;
    QVERIFY(child.start(program, {program}));
    const pid_t pid = child.pid();
    m_started << pid;
    const auto recordedChild = [&folder] {
        QFile record(folder.filePath(QStringLiteral("child.txt")));
        return record.open(QIODevice::ReadOnly) ? record.readAll().toInt() : 0;
    };
    QTRY_VERIFY(recordedChild() > 0);
    const pid_t grandchild = recordedChild();

    child.terminate();
    QTest::qWait(100);
    QVERIFY(processRunning(pid));
    child.release(100);
    QVERIFY(!child.isStarted());
    QTRY_VERIFY(processGone(pid));
    QTRY_VERIFY(processGone(grandchild));
    m_started.removeOne(pid);
}

void tst_PosixProcess::releasedChildAfterItsOwnerExits_data()
{
    QTest::addColumn<int>("graceMs");
    QTest::addColumn<bool>("runsOn");
    // "Cancelar", then the window closes at once: the promised kill still comes.
    QTest::newRow("being cancelled") << 300 << false;
    // The window closes during a conversion: the converter finishes on its own.
    QTest::newRow("let go") << -1 << true;
}

// The reaper's promise does not end with its program: the owner exits right after letting
// the child go, and the child is killed when its grace runs out, or left running.
void tst_PosixProcess::releasedChildAfterItsOwnerExits()
{
    QFETCH(int, graceMs);
    QFETCH(bool, runsOn);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(installProgram(QStringLiteral(FAKE_STUBBORN), folder.path(), QStringLiteral("stubborn")));
    QProcess owner;
    owner.start(QStringLiteral(RELEASE_AND_EXIT), {folder.filePath(QStringLiteral("stubborn")), QString::number(graceMs)});
    QVERIFY(owner.waitForFinished(10000));
    QCOMPARE(owner.exitCode(), 0);
    const pid_t pid = owner.readAllStandardOutput().trimmed().toInt();
    QVERIFY(pid > 0);
    const auto cleanup = qScopeGuard([pid] { ::kill(-pid, SIGKILL); });
    // Not our child any more: once ended it may stay a zombie of whoever adopted it.
    if (runsOn) {
        QTest::qWait(graceMs < 0 ? 600 : graceMs + 600);
        QVERIFY(processRunning(pid));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!processRunning(pid), 5000);
    }
}

QTEST_GUILESS_MAIN(tst_PosixProcess)
#include "tst_posixprocess.moc"
