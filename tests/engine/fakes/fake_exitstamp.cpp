// Works for a while (its pid modulo 300 ms, so that runs end at any phase of a poll),
// says how far it came, records the moment it exits (CLOCK_MONOTONIC, nanoseconds) in
// timing.txt and succeeds: a benchmark measures how long the end takes to be noticed.
#include "fakecommon.h"

#include <ctime>

int main()
{
    timespec pause{0, long(::getpid() % 300) * 1000000L};
    ::nanosleep(&pause, nullptr);
    say("@velmora duration 1000000\n@velmora progress 1000000\n@velmora end\n");
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    writeRecord("timing.txt", "0 " + std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec));
    return 0;
}
