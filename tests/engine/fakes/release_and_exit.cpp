// Starts the program named by its first argument, asks it to stop, lets it go with the
// grace (in milliseconds, -1 for none) named by its second argument and exits at once:
// an owner that closes right after "Cancelar".
#include "posixprocess.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QByteArray program(argv[1]);
    PosixProcess::Child child;
    if (!child.start(program, {program}))
        return 1;
    std::printf("%d\n", int(child.pid()));
    std::fflush(stdout);
    child.terminate();
    child.release(std::atoi(argv[2]));
    return 0;
}
