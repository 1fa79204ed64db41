// Stands in for the converter in the window's tests. Built three times:
// FAKE_talk writes progress lines until the file named by VELMORA_FAKE_STOP
// exists (a minute at most; three seconds when no such file is named) and ends, FAKE_hang writes until it is killed,
// FAKE_fail writes an error and exits with 3.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

int main()
{
    using namespace std::chrono_literals;
#if defined(FAKE_talk)
    // The test says when it has seen enough polls, however slow the machine.
    const char *stop = std::getenv("VELMORA_FAKE_STOP");
    const int frames = stop ? 600 : 30;
    for (int frame = 0; frame < frames && !(stop && ::access(stop, F_OK) == 0); ++frame) {
        std::printf("frame=%d\n", frame);
        std::fflush(stdout);
        std::this_thread::sleep_for(100ms);
    }
    return 0;
#elif defined(FAKE_hang)
    for (;;) {
        std::fprintf(stderr, "still working\n");
        std::this_thread::sleep_for(100ms);
    }
#elif defined(FAKE_fail)
    std::fprintf(stderr, "reading input\nbad input\n");
    return 3;
#endif
}
