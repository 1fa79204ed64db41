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

/// One started child and everything about its end: the pipe of its output, whether it
/// has exited, its reaping, the signals that stop it, and the background reaper that takes
/// over when its owner lets it go first. The child is reaped only once its output has ended
/// as well: until then the child, or its zombie, keeps its process group id reserved, so a
/// signal to the group reaches that group and nobody else.
class Child
{
public:
    Child() = default;
    /// A child that has not ended is let go as release() says.
    ~Child();
    Child(Child &&other) noexcept;
    Child &operator=(Child &&other) noexcept;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    /// Starts program as Start() does. False when it could not, errno telling why.
    /// Only for a Child that holds no process.
    bool start(const QByteArray &program, const QList<QByteArray> &arguments);

    /// True from a successful start until close() or release().
    bool isStarted() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    /// The read end of the output pipe, non-blocking; -1 once closed.
    int outputFd() const { return m_outputFd; }
    /// A descriptor that becomes readable when the child exits (a pidfd), so that an event
    /// loop hears of the exit instead of asking for it; -1 where the system has none.
    int exitFd() const { return m_exitFd; }

    /// Reads what the pipe holds now, at most size bytes, without waiting. Returns the
    /// number of bytes read, 0 when nothing is waiting or the output has ended.
    qsizetype read(char *buffer, qsizetype size);
    /// Every write end of the pipe is closed: the child and whatever it started are done
    /// writing.
    bool outputEnded() const { return m_outputEnded; }

    /// Checks without waiting whether the child has exited, and reaps it once its output has
    /// ended too. Returns hasEnded().
    bool poll();
    /// The child has exited (it may not be reaped yet).
    bool hasExited() const { return m_exited; }
    /// The child has exited and been reaped, and its output has ended.
    bool hasEnded() const { return m_outputEnded && m_reaped; }
    /// How it ended; meaningful once hasExited(). A child the system reaped by itself
    /// (SIGCHLD ignored) counts as having exited with 0.
    Ending ending() const { return m_ending; }

    /// Asks the child, and only the child, to stop (SIGTERM), so that it can clean up and
    /// stop what it started. Nothing once it has been reaped.
    void terminate();
    /// Kills (SIGKILL) the child's whole process group. Nothing once it has been reaped.
    void killGroup();

    /// After hasEnded(): closes the pipe and forgets the child.
    void close();
    /// Gives the child up without stopping it, to the program's one reaper (see Reaper),
    /// which goes on reading its output, so that it never blocks on a full pipe, and reaps
    /// it, so that it never stays a zombie; with killAfterMs >= 0 the reaper also kills the
    /// group if it is still there after that long, even when the program exits first. A
    /// child that has ended is just closed.
    void release(int killAfterMs = -1);

private:
    void updateExited();

    pid_t m_pid = -1;
    int m_outputFd = -1;
    int m_exitFd = -1;
    bool m_outputEnded = false;
    bool m_exited = false;
    bool m_reaped = false;
    Ending m_ending;
};

/// The one owner of the children that their jobs let go. Its thread drains and reaps
/// them and kills, when their time comes, those that were released with a deadline. At
/// the program's exit it stays until every such deadline has been kept, so that a
/// converter that was being cancelled is stopped even when the window closes at once;
/// the children released without a deadline run on by themselves.
namespace Reaper {

/// Takes child over; killAfterMs as Child::release() says.
void adopt(Child &&child, int killAfterMs);

/// Children the reaper still holds.
int heldCount();

} // namespace Reaper

} // namespace PosixProcess
