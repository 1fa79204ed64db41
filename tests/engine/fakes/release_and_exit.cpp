// Starts the program named by its first argument and waits for its first output; then, with
// a grace (in milliseconds) as second argument, asks it to stop and lets it go with that
// grace, or with -1 lets it go to run on; and exits at once: an owner that closes right
// after "Cancelar", or during a conversion.
#include "posixprocess.h"

#include <cstdio>
#include <cstdlib>
#include <poll.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QByteArray program(argv[1]);
    PosixProcess::Child child;
    if (!child.start(program, {program}))
        return 1;
    // The child's first line says it has set up how it takes signals.
    pollfd output{child.outputFd(), POLLIN, 0};
    char line[256];
    while (::poll(&output, 1, 10000) > 0 && child.read(line, sizeof line) == 0) {
    }
    std::printf("%d\n", int(child.pid()));
    std::fflush(stdout);
    const int graceMs = std::atoi(argv[2]);
    if (graceMs >= 0)
        child.terminate();
    child.release(graceMs);
    return 0;
}
