// Says it started, then waits until it is killed. Also serves as the harmless sleeper of
// the kill-by-name tests. A forgotten copy ends itself after ten minutes.
#include "fakecommon.h"

#include <unistd.h>

int main()
{
    recordPid();
    std::printf("waiting\n");
    std::fflush(stdout);
    ::alarm(600);
    for (;;)
        ::pause();
}
