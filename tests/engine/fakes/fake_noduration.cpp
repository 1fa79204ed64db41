// Converts nothing, but "converts" a source whose duration FFmpeg cannot tell (a stream, a
// damaged header) and reports its progress in FFmpeg's machine-readable key=value blocks.
#include "fakecommon.h"

int main()
{
    recordPid();
    sayHeader("N/A");
    for (int step = 1; step <= 5; ++step) {
        sleepMs(stepMs(60));
        const std::string us = std::to_string(step * 500000);
        const bool last = step == 5;
        say("frame=" + std::to_string(step * 12) + "\nfps=25.00\nstream_0_0_q=2.0\nbitrate= 524.3kbits/s\n"
            "total_size=" + std::to_string(step * 40960) + "\nout_time_us=" + us + "\nout_time_ms=" + us
            + "\nout_time=00:00:0" + std::to_string(step / 2) + (step % 2 ? ".500000" : ".000000")
            + "\ndup_frames=0\ndrop_frames=0\nspeed=2.5x\nprogress=" + (last ? "end" : "continue") + "\n");
    }
    say(FinalLine);
    return 0;
}
