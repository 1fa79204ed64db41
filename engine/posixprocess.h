#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

/// The few process services the conversion job needs, on plain POSIX calls. QProcess does
/// not fit: destroying it kills the child, and a converter must outlive its job.
namespace PosixProcess {

struct Started
{
    pid_t pid = -1;
    /// Read end of the pipe that carries the child's standard output and standard error;
    /// non-blocking and close-on-exec.
    int outputFd = -1;
};

/// Runs program with arguments (arguments[0] is the child's argv[0]), never through a shell:
/// standard input from /dev/null, standard output and standard error into one pipe, in a
/// process group of its own so that it and its children can be killed together and a
/// terminal's Ctrl+C aimed at us does not reach it, and with SIGPIPE blocked so that it
/// outlives its reader. errno tells why when nothing is returned.
std::optional<Started> Start(const QByteArray &program, const QList<QByteArray> &arguments);

/// How a child ended.
struct Ending
{
    bool exited = false;   ///< ended by exit (code) rather than by a signal
    int code = 0;          ///< the exit code, or the signal number
};

/// Reaps pid if it has ended, without waiting.
std::optional<Ending> TryReap(pid_t pid);

/// Turns a wait status into an Ending.
Ending EndingFromStatus(int status);

/// The executable name of a running process: the base name of /proc/PID/exe, or when that
/// cannot be read (another user's process, a kernel thread) /proc/PID/comm. Empty when the
/// process is gone.
QString ExecutableName(pid_t pid);

/// Whether executableName ends in name, ignoring case: "xavformat.dll" matches
/// "avformat.dll", "avformat.dll.exe" does not.
bool ExecutableNameMatches(const QString &executableName, const QString &name);

/// Kills (SIGKILL, which like TerminateProcess cannot be caught) every process but this one
/// whose executable name matches name. Returns how many were signalled.
int KillProcessesByName(const QString &name);

} // namespace PosixProcess
