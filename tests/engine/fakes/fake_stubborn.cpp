// Ignores SIGTERM, and so does the child it starts in its process group: only a kill of
// the group ends them. Records its pid in pid.txt and the child's in child.txt. Forgotten
// copies end themselves after ten minutes.
#include "fakecommon.h"

#include <csignal>

int main()
{
    std::signal(SIGTERM, SIG_IGN);
    const pid_t child = ::fork();
    if (child == 0) {
        writeRecord("child.txt", std::to_string(::getpid()));
        ::alarm(600);
        for (;;)
            ::pause();
    }
    recordPid();
    say("waiting\n");
    ::alarm(600);
    for (;;)
        ::pause();
}
