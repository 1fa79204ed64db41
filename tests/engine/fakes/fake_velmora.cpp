// Talks like Velmora's converter front: FFmpeg's text passed through, and the front's own
// "@velmora" lines for the duration, the progress, the end and the reason of a failure.
// With "-ar 41000" among its arguments it fails the way FFmpeg does. SIGTERM makes it stop
// as the front does: it notes the request in terminated.txt and exits with 143.
#include "fakecommon.h"

#include <csignal>
#include <cstring>

namespace {

volatile sig_atomic_t stopRequested = 0;

void onTerminate(int)
{
    stopRequested = 1;
}

bool hasArguments(int argc, char **argv, const char *option, const char *value)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0 && std::strcmp(argv[i + 1], value) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    struct sigaction stop = {};
    stop.sa_handler = onTerminate;
    ::sigaction(SIGTERM, &stop, nullptr);
    recordPid();
    sayHeader("00:00:03.00");
    say("@velmora duration 3000000\n");
    // More ordinary lines than the job keeps.
    for (int i = 1; i <= 32; ++i)
        say("    Metadata line " + std::to_string(i) + "\n");

    if (hasArguments(argc, argv, "-ar", "41000")) {
        say("[aac @ 0x55d0c8a0e6c0] Specified sample rate 41000 is not supported\n");
        say("Error initializing output stream 0:1 -- Error while opening encoder for output stream #0:1 - "
            "maybe incorrect parameters such as bit_rate, rate, width or height\n");
        say("@velmora reason Specified sample rate 41000 is not supported\n");
        say("Conversion failed!\n");
        return 1;
    }

    say("@velmora progress 0\n");
    for (int step = 1; step <= 6; ++step) {
        sleepMs(stepMs(50));
        if (stopRequested) {
            writeRecord("terminated.txt", "SIGTERM");
            say("Exiting normally, received signal 15.\n");
            return 143;
        }
        say("@velmora progress " + std::to_string(step * 500000) + "\n");
    }
    say("@velmora end\n");
    say(FinalLine);
    return 0;
}
