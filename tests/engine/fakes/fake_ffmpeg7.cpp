// Converts nothing, but talks like FFmpeg 7 while "converting" a 3-second source: sizes in
// KiB, "time=N/A" before the first frame, and the elapsed time at the end of the status.
#include "fakecommon.h"

int main()
{
    recordPid();
    sayHeader("00:00:03.00");
    say("size=N/A time=N/A bitrate=N/A speed=N/A elapsed=0:00:00.50    \r");
    for (int step = 1; step <= 5; ++step) {
        sleepMs(stepMs(60));
        say("frame=  " + std::to_string(step * 12) + " fps= 25 q=2.0 size=     " + std::to_string(step * 40)
            + "KiB time=" + clockText(step * 50) + " bitrate= 524.3kbits/s speed=2.5x elapsed=0:00:0"
            + std::to_string(step) + ".00    \r");
    }
    sleepMs(stepMs(60));
    say("[out#0/mp4 @ 0x55d0c8a0] video:200KiB audio:47KiB subtitle:0KiB other streams:0KiB global "
        "headers:0KiB muxing overhead: 3.5%\n");
    say("frame=   75 fps= 25 q=-1.0 Lsize=     247KiB time=00:00:03.00 bitrate= 674.4kbits/s speed=2.5x "
        "elapsed=0:00:01.20    \n");
    return 0;
}
