// Stands in for the converter in the window's tests. Built three times:
// FAKE_talk writes progress lines for a few seconds and ends, FAKE_hang
// writes until it is killed, FAKE_fail writes an error and exits with 3.
#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    using namespace std::chrono_literals;
#if defined(FAKE_talk)
    for (int frame = 0; frame < 30; ++frame) {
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
