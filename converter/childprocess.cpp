#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool isExecutableFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

/// Runs in the forked child up to exec. This program has a single thread, so
/// the child may use anything the parent could.
[[noreturn]] void execChild(pid_t parent, const std::string &program, char *const argv[], int outputFd)
{
    // A cancel kills the converter by name; its FFmpeg must not outlive it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the line above took effect.
    if (::getppid() != parent)
        ::_exit(127);
    const int nullFd = ::open("/dev/null", O_RDWR);
    if (nullFd >= 0) {
        ::dup2(nullFd, STDIN_FILENO);
        if (outputFd >= 0)
            ::dup2(nullFd, STDERR_FILENO);
    }
    if (outputFd >= 0)
        ::dup2(outputFd, STDOUT_FILENO);
    ::execv(program.c_str(), argv);
    const char *reason = std::strerror(errno);
    const std::string line = "cannot run " + program + ": " + reason + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(127);
}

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

int RunChild(const std::string &program, const std::vector<std::string> &arguments)
{
    auto argv = argumentVector(program, arguments);
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
        return 127;
    }
    if (child == 0)
        execChild(parent, program, argv.data(), -1);
    return waitForExit(child);
}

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
        execChild(parent, program, argv.data(), fds[1]);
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
    waitForExit(child);
    return output;
}
