/*
 * Finds programs on disk and runs them as child processes with fork and exec, reading what they
 * write through pipes. RunConverter and CaptureOutput share one course: make the pipes and the
 * argument vector, fork, let the child place its descriptors in execChild, close the write ends in
 * the parent, read to end of file, then reap. RunConverter also watches a signal descriptor, so a
 * stop request interrupts both the reading and the final wait. Its caller must have the
 * StopSignals set blocked and routed to that descriptor before the call.
 */
#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The regular-file test is needed because a folder with search permission also passes the X_OK
// check. stat follows symbolic links, so a link to a program counts.
bool isExecutableFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

/// Where the forked child's descriptors come from; -1 leaves one as it is.
struct ChildWiring
{
    // These are the parent's descriptor numbers, valid in the child because fork copies the table.
    // execChild moves them into place.
    int standardOutput = -1;
    int standardError = -1;
    bool discardStandardError = false;
    int progress = -1;
    int progressTarget = -1;
};

/// Runs in the forked child up to exec. This program has a single thread, so
/// the child may use anything the parent could.
[[noreturn]] void execChild(pid_t parent, const std::string &program, char *const argv[], const ChildWiring &wiring)
{
    // FFmpeg must not outlive the converter, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the line above took effect.
    if (::getppid() != parent)
        ::_exit(127);
    // A blocked signal mask survives both fork and exec, so without this the program would start
    // deaf to SIGTERM, SIGINT and SIGHUP.
    const sigset_t stops = StopSignals();
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);

    // Lifted above the numbers they go to first, so that no dup2 overwrites a
    // descriptor still to be placed; the lifted copies close at exec.
    const auto lifted = [](int fd) { return fd < 0 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 10); };
    // Lifting also matters when a descriptor already has its target number: dup2(3, 3) changes
    // nothing and would leave close-on-exec set, so exec would close it. From 10 or above, dup2
    // makes a fresh copy that stays open.
    const int output = lifted(wiring.standardOutput);
    const int error = lifted(wiring.standardError);
    const int progress = lifted(wiring.progress);
    // Standard input becomes /dev/null, so the program reads end of file instead of waiting for
    // someone to type.
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd >= 0) {
        ::dup2(nullFd, STDIN_FILENO);
        if (wiring.discardStandardError)
            ::dup2(nullFd, STDERR_FILENO);
    }
    if (output >= 0)
        ::dup2(output, STDOUT_FILENO);
    if (error >= 0)
        ::dup2(error, STDERR_FILENO);
    if (progress >= 0)
        ::dup2(progress, wiring.progressTarget);
    ::execv(program.c_str(), argv);
    // Reached only when execv fails. Standard error is already in place, so under RunConverter
    // this text arrives at onLog, and exit status 127 tells the parent the same.
    const char *reason = std::strerror(errno);
    const std::string line = "cannot run " + program + ": " + reason + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(127);
}

// Follows the shell's convention: a child killed by SIGKILL (9) gives status 137 and signal 9,
// while a plain exit with 1 gives status 1 and signal 0.
ChildEnding endingOf(int status)
{
    if (WIFEXITED(status))
        return {WEXITSTATUS(status), 0, 0};
    if (WIFSIGNALED(status))
        return {128 + WTERMSIG(status), WTERMSIG(status), 0};
    return {};
}

// SIGKILL cannot be caught or ignored, so the blocking wait is short. The stop signal is recorded
// separately because the ending itself normally shows only signal 9.
ChildEnding killAndReap(pid_t child, int stopSignal)
{
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ChildEnding ending = endingOf(status);
    ending.stopSignal = stopSignal;
    return ending;
}

/// The stop signal waiting on `signalFd`, or 0.
int pendingStop(int signalFd, short revents)
{
    // Without POLLIN the read could block on an empty signal descriptor. A successful read
    // consumes the signal, so it is reported once.
    if (!(revents & POLLIN))
        return 0;
    signalfd_siginfo info {};
    if (::read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return 0;
    return static_cast<int>(info.ssi_signo);
}

// Blocks until the child ends and reaps it, so that no zombie is left. A wait cut short by a
// signal is simply repeated.
int waitForExit(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 127;
}

// The pointers borrow from `program` and `arguments`, which must stay alive and unchanged until
// exec. The two extra places hold the program's own path and the closing null that execv requires.
std::vector<char *> argumentVector(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string ExecutableDirectory()
{
    char buffer[4096];
    // readlink adds no terminating null, so the path is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string SearchPath(const char *pathVariable)
{
    if (pathVariable)
        return pathVariable;
    // An empty search path would mean the current folder.
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return "/usr/bin:/bin";
    // confstr counts the terminating null in its size: "/bin:/usr/bin" needs 14 bytes, and the
    // resize cuts the string back to 13.
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

std::string FindProgram(std::string_view name, const std::string &besideDirectory, std::string_view searchPath)
{
    if (!besideDirectory.empty()) {
        const std::string beside = besideDirectory + '/' + std::string(name);
        if (isExecutableFile(beside))
            return beside;
    }
    // Takes one entry per round. "/usr/bin::/bin" tries /usr/bin, then "." for the empty entry,
    // then /bin. Without a colon left, substr takes the rest and the round is the last.
    while (true) {
        const auto colon = searchPath.find(':');
        std::string directory(searchPath.substr(0, colon));
        if (directory.empty())
            directory = ".";
        const std::string candidate = directory + '/' + std::string(name);
        if (isExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        searchPath.remove_prefix(colon + 1);
    }
}

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// Both callbacks run on the calling thread, before this returns. The chunks they get are cut
// wherever a read ended, not at line ends, and their views are valid only during the call.
ChildEnding RunConverter(const std::string &program, const std::vector<std::string> &arguments, int progressFd,
                         int signalFd, const std::function<void(std::string_view)> &onLog,
                         const std::function<void(std::string_view)> &onProgress)
{
    // A failure before the child exists is reported as a failed exec would be: a line in the log
    // and the default status 127.
    const auto cannotRun = [&](int error) {
        onLog("cannot run " + program + ": " + std::strerror(error) + "\n");
        return ChildEnding{};
    };
    int logPipe[2];
    int progressPipe[2];
    if (::pipe2(logPipe, O_CLOEXEC) != 0)
        return cannotRun(errno);
    if (::pipe2(progressPipe, O_CLOEXEC) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(logPipe[0]);
        ::close(logPipe[1]);
        return cannotRun(error);
    }
    auto argv = argumentVector(program, arguments);
    const pid_t parent = ::getpid();
    // The child shares standard output, so text still buffered here has to go out before anything
    // the child writes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ChildWiring wiring;
        wiring.standardError = logPipe[1];
        wiring.progress = progressPipe[1];
        wiring.progressTarget = progressFd;
        execChild(parent, program, argv.data(), wiring);
    }
    // Saved before the closes below can change it. The parent must give up both write ends, or its
    // reads would never see end of file.
    const int forkError = errno;
    ::close(logPipe[1]);
    ::close(progressPipe[1]);
    if (child < 0) {
        ::close(logPipe[0]);
        ::close(progressPipe[0]);
        return cannotRun(forkError);
    }

    // poll skips negative descriptors, so setting an entry to -1 takes a finished stream out of
    // the watch while the others keep their places.
    pollfd watched[3] = {{logPipe[0], POLLIN, 0}, {progressPipe[0], POLLIN, 0}, {signalFd, POLLIN, 0}};
    const std::function<void(std::string_view)> *readers[2] = {&onLog, &onProgress};
    const auto closeStreams = [&] {
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd >= 0)
                ::close(watched[i].fd);
            watched[i].fd = -1;
        }
    };
    char buffer[65536];
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        if (::poll(watched, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the streams, so a chatty child cannot delay a stop. Output still in the
        // pipes is dropped.
        if (const int stop = pendingStop(signalFd, watched[2].revents)) {
            closeStreams();
            return killAndReap(child, stop);
        }
        // The log first: FFmpeg names the source's duration there before it
        // reports any progress.
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || !(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // One read per stream and round. Whatever exceeds the buffer makes the next poll
            // return at once, and after a hang-up the reads go on until they return 0, so the last
            // output is not lost.
            const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (*readers[i])(std::string_view(buffer, static_cast<std::size_t>(got)));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(watched[i].fd);
                watched[i].fd = -1;
            }
        }
    }
    closeStreams();

    // Both streams have ended, so the child is on its way out; a stop still counts meanwhile.
    while (true) {
        int status = 0;
        // A child can close its streams and still run, so this does not block. Between checks the
        // poll waits up to 10 ms on the signal descriptor: a stop wakes it at once, an exit is
        // noticed at the next round.
        const pid_t reaped = ::waitpid(child, &status, WNOHANG);
        if (reaped == child)
            return endingOf(status);
        if (reaped < 0 && errno != EINTR)
            return {};
        pollfd stop = {signalFd, POLLIN, 0};
        if (::poll(&stop, 1, 10) > 0) {
            if (const int signal = pendingStop(signalFd, stop.revents))
                return killAndReap(child, signal);
        }
    }
}

// The exit status is not passed on, so a program that fails halfway still yields what it had
// written. Stop signals are not watched here.
std::string CaptureOutput(const std::string &program, const std::vector<std::string> &arguments)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    auto argv = argumentVector(program, arguments);
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (child == 0)
        {
        ChildWiring wiring;
        wiring.standardOutput = fds[1];
        // This also swallows execChild's "cannot run" line, so a program that cannot be started
        // gives an empty string.
        wiring.discardStandardError = true;
        execChild(parent, program, argv.data(), wiring);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    // The read end is closed by now, so a child that still writes cannot hang on a full pipe while
    // it is waited for.
    waitForExit(child);
    return output;
}
