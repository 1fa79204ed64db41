#pragma once

#include "posixprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace EngineTest {

/// Copies program into folder under name, executable.
inline bool installProgram(const QString &program, const QString &folder, const QString &name)
{
    const QString target = folder + QLatin1Char('/') + name;
    QFile::remove(target);
    return QFile::copy(program, target)
        && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

/// No child of this process is left, neither running nor a zombie.
inline bool noChildrenLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

/// The process has been reaped: not even a zombie remains.
inline bool processGone(pid_t pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

/// The process runs (is neither gone nor a zombie).
inline bool processRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
}

/// Waits for pid to end and reaps it; nothing when it still runs after timeoutMs.
inline std::optional<PosixProcess::Ending> waitForEnding(pid_t pid, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (const auto ending = PosixProcess::TryReap(pid))
            return ending;
        QTest::qWait(5);
    }
    return PosixProcess::TryReap(pid);
}

/// Kills and reaps a child the test started, so that none is left behind on failure.
inline void killAndReap(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace EngineTest
