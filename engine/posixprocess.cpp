#include "posixprocess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace PosixProcess {

namespace {

constexpr int PipeSize = 1024 * 1024;

// Closes a descriptor and keeps errno, so the caller still sees why a start failed.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// A descriptor that turns readable when pid exits; -1 on kernels before 5.3.
int openExitFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

} // namespace

std::optional<Started> Start(const QByteArray &program, const QList<QByteArray> &arguments)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const int readFd = fds[0];
    const int writeFd = fds[1];
    // A roomier pipe lets a chatty converter write on while the reader waits for its turn
    // in the event loop. The default size still works when the system refuses.
    ::fcntl(writeFd, F_SETPIPE_SZ, PipeSize);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);

    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeFd, STDERR_FILENO);

    // The child starts with default signal handling, whatever this process had set up for
    // itself, and with SIGPIPE blocked: when its reader goes away (the program closes while
    // the converter runs) its writes fail instead of killing it, and the conversion goes on.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<QByteArray> storage(arguments.cbegin(), arguments.cend());
    if (storage.empty())
        storage.push_back(program);
    std::vector<char *> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);

    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child holds the only write end from now on, so its end closes the pipe.
    ::close(writeFd);

    if (result != 0) {
        closeKeepingErrno(readFd);
        errno = result;
        return std::nullopt;
    }

    const int flags = ::fcntl(readFd, F_GETFL);
    ::fcntl(readFd, F_SETFL, flags | O_NONBLOCK);
    return Started{pid, readFd};
}

Ending EndingFromStatus(int status)
{
    if (WIFEXITED(status))
        return Ending{true, WEXITSTATUS(status)};
    return Ending{false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

std::optional<Ending> TryReap(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != pid)
        return std::nullopt;
    return EndingFromStatus(status);
}

Child::~Child()
{
    release();
}

Child::Child(Child &&other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_outputFd(std::exchange(other.m_outputFd, -1))
    , m_exitFd(std::exchange(other.m_exitFd, -1))
    , m_outputEnded(std::exchange(other.m_outputEnded, false))
    , m_exited(std::exchange(other.m_exited, false))
    , m_reaped(std::exchange(other.m_reaped, false))
    , m_ending(std::exchange(other.m_ending, Ending()))
{
}

Child &Child::operator=(Child &&other) noexcept
{
    if (this != &other) {
        release();
        m_pid = std::exchange(other.m_pid, -1);
        m_outputFd = std::exchange(other.m_outputFd, -1);
        m_exitFd = std::exchange(other.m_exitFd, -1);
        m_outputEnded = std::exchange(other.m_outputEnded, false);
        m_exited = std::exchange(other.m_exited, false);
        m_reaped = std::exchange(other.m_reaped, false);
        m_ending = std::exchange(other.m_ending, Ending());
    }
    return *this;
}

bool Child::start(const QByteArray &program, const QList<QByteArray> &arguments)
{
    const auto started = Start(program, arguments);
    if (!started)
        return false;
    *this = Child();
    m_pid = started->pid;
    m_outputFd = started->outputFd;
    // Not reaped yet, so the pid still names our child even if it has ended already.
    m_exitFd = openExitFd(m_pid);
    return true;
}

qsizetype Child::read(char *buffer, qsizetype size)
{
    if (m_outputFd < 0 || m_outputEnded)
        return 0;
    for (;;) {
        const ssize_t n = ::read(m_outputFd, buffer, size_t(size));
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // End of file: every write end is closed. Any other failure ends the reading too.
        m_outputEnded = true;
        return 0;
    }
}

void Child::updateExited()
{
    if (m_pid <= 0 || m_exited)
        return;
    siginfo_t info = {};
    int result;
    // Looked at, not reaped: the zombie keeps the group id ours while the output is open.
    do {
        result = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    if (result == 0 && info.si_pid == m_pid) {
        m_exited = true;
        m_ending = info.si_code == CLD_EXITED ? Ending{true, info.si_status} : Ending{false, info.si_status};
    } else if (result < 0 && errno == ECHILD) {
        // With SIGCHLD ignored (a disposition a parent may hand down) the system reaps
        // children itself and their status is lost; the end of the output then says all
        // there is.
        m_exited = true;
        m_reaped = true;
        m_ending = Ending{true, 0};
    }
}

bool Child::poll()
{
    updateExited();
    if (m_exited && !m_reaped && m_outputEnded) {
        int status = 0;
        pid_t result;
        do {
            result = ::waitpid(m_pid, &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        m_reaped = result == m_pid || (result < 0 && errno == ECHILD);
    }
    return hasEnded();
}

void Child::terminate()
{
    if (m_pid > 0 && !m_reaped)
        ::kill(m_pid, SIGTERM);
}

void Child::killGroup()
{
    if (m_pid > 0 && !m_reaped)
        ::kill(-m_pid, SIGKILL);
}

void Child::close()
{
    if (m_outputFd >= 0)
        ::close(m_outputFd);
    if (m_exitFd >= 0)
        ::close(m_exitFd);
    m_outputFd = m_exitFd = -1;
    m_pid = -1;
    m_outputEnded = m_exited = m_reaped = false;
}

void Child::release(int killAfterMs)
{
    if (m_pid <= 0)
        return;
    if (poll()) {
        close();
        return;
    }
    Reaper::adopt(std::move(*this), killAfterMs);
}

namespace Reaper {

namespace {

using Clock = std::chrono::steady_clock;

struct Held
{
    Child child;
    bool killPending = false;
    Clock::time_point killAt;
};

// One thread for every released child, woken through a pipe when a child is added or the
// program exits. It lives as long as the program: its destructor runs at exit and keeps
// the pending kills before letting the program go.
class ReaperThread
{
public:
    ReaperThread()
    {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
    }

    ~ReaperThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_exiting = true;
        }
        wake();
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_wake) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    void adopt(Child &&child, int killAfterMs)
    {
        Held held;
        held.child = std::move(child);
        held.killPending = killAfterMs >= 0;
        held.killAt = Clock::now() + std::chrono::milliseconds(std::max(killAfterMs, 0));
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(held));
        ++m_count;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        wake();
    }

    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    void wake()
    {
        if (m_wake[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        }
    }

    void run()
    {
        std::vector<Held> held;
        char buffer[65536];
        for (;;) {
            bool exiting;
            {
                std::lock_guard lock(m_mutex);
                for (Held &h : m_incoming)
                    held.push_back(std::move(h));
                m_incoming.clear();
                exiting = m_exiting;
            }
            const Clock::time_point now = Clock::now();
            for (auto it = held.begin(); it != held.end();) {
                Child &child = it->child;
                while (child.read(buffer, sizeof buffer) > 0) {
                }
                if (it->killPending && now >= it->killAt) {
                    child.killGroup();
                    it->killPending = false;
                }
                // At exit only the promised kills matter; the others run on by themselves.
                const bool drop = child.poll() || (exiting && !it->killPending);
                if (drop) {
                    child.close();
                    it = held.erase(it);
                    std::lock_guard lock(m_mutex);
                    --m_count;
                } else {
                    ++it;
                }
            }
            if (exiting && held.empty())
                return;

            std::vector<pollfd> watched;
            watched.push_back({m_wake[0], POLLIN, 0});
            int timeoutMs = -1;
            for (const Held &h : held) {
                if (!h.child.outputEnded())
                    watched.push_back({h.child.outputFd(), POLLIN, 0});
                if (h.child.exitFd() >= 0 && !h.child.hasExited())
                    watched.push_back({h.child.exitFd(), POLLIN, 0});
                else if (h.child.exitFd() < 0)
                    timeoutMs = timeoutMs < 0 ? 50 : std::min(timeoutMs, 50);
                if (h.killPending) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(h.killAt - now).count();
                    const int ms = int(std::clamp<long long>(left + 1, 0, 60000));
                    timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
                }
            }
            ::poll(watched.data(), nfds_t(watched.size()), timeoutMs);
            while (::read(m_wake[0], buffer, sizeof buffer) > 0) {
            }
        }
    }

    std::mutex m_mutex;
    std::vector<Held> m_incoming;
    int m_count = 0;
    bool m_exiting = false;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

ReaperThread &instance()
{
    static ReaperThread reaper;
    return reaper;
}

} // namespace

void adopt(Child &&child, int killAfterMs)
{
    instance().adopt(std::move(child), killAfterMs);
}

int heldCount()
{
    return instance().count();
}

} // namespace Reaper

} // namespace PosixProcess
