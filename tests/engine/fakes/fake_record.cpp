// Records its arguments (each ended by a NUL byte) and how it was started, prints a few
// lines on both outputs and succeeds.
#include "fakecommon.h"

#include <csignal>
#include <sys/stat.h>

namespace {

std::string linkTarget(const char *path)
{
    char target[PATH_MAX];
    // readlink adds no terminator, so the length it returns marks the end of the text.
    const ssize_t n = ::readlink(path, target, sizeof target - 1);
    if (n <= 0)
        return {};
    return std::string(target, static_cast<size_t>(n));
}

} // namespace

int main(int argc, char **argv)
{
    recordPid();
    std::string arguments;
    for (int i = 0; i < argc; ++i) {
        arguments += argv[i];
        // The NUL keeps arguments apart even when they hold spaces or are empty: "a" and "" give
        // a, NUL, NUL.
        arguments += '\0';
    }
    writeRecord("args.bin", arguments);

    struct stat out;
    struct stat err;
    // Two descriptors are the same pipe when both inode and device match.
    const bool sameOutput = ::fstat(1, &out) == 0 && ::fstat(2, &err) == 0 && S_ISFIFO(out.st_mode)
        && out.st_ino == err.st_ino && out.st_dev == err.st_dev;
    std::string start = "stdin " + linkTarget("/proc/self/fd/0") + "\n";
    start += std::string("outputs ") + (sameOutput ? "one-pipe" : "other") + "\n";
    start += std::string("group ") + (::getpgrp() == ::getpid() ? "own" : "shared") + "\n";
    // With a null set, sigprocmask changes nothing and only reports the current mask.
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    start += std::string("sigpipe ") + (::sigismember(&blocked, SIGPIPE) ? "blocked" : "open") + "\n";
    writeRecord("start.txt", start);

    std::printf("fake converter\n");
    // Into a pipe stdout is buffered, so without this flush the line would come after the one on
    // stderr.
    std::fflush(stdout);
    std::fprintf(stderr, "Input #0, avi, from 'clip.avi':\n");
    std::printf("video:1kB audio:1kB\n");
    return 0;
}
