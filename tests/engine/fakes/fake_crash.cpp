// Prints a line, then dies from SIGSEGV without leaving a core file.
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main()
{
    std::printf("starting\n");
    std::fflush(stdout);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    return 0;
}
