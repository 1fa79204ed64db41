// Writes 16 MB of output as fast as it can, then succeeds. It records when its writing
// began and ended (CLOCK_MONOTONIC, nanoseconds) so that a benchmark can tell whether the
// reader slowed it down.
#include "fakecommon.h"

#include <cstring>
#include <ctime>

namespace {

long long nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

} // namespace

int main()
{
    const long long began = nowNs();
    recordPid();
    constexpr size_t Total = 16u * 1024u * 1024u;
    static char block[65536];
    const char line[] = "frame=  100 fps= 25 q=2.0 size=     512kB time=00:00:04.00 bitrate=1048.6kbits/s\n";
    const size_t lineLength = sizeof line - 1;
    for (size_t i = 0; i + lineLength <= sizeof block; i += lineLength)
        std::memcpy(block + i, line, lineLength);
    const size_t usable = sizeof block - sizeof block % lineLength;

    size_t written = 0;
    while (written < Total) {
        const ssize_t n = ::write(1, block, usable);
        if (n <= 0)
            return 1;
        written += static_cast<size_t>(n);
    }
    const char last[] = "flood done\n";
    const bool done = ::write(2, last, sizeof last - 1) > 0;
    writeRecord("timing.txt", std::to_string(began) + " " + std::to_string(nowNs()));
    return done ? 0 : 1;
}
