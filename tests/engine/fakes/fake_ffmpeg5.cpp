// Converts nothing, but talks like FFmpeg 5 while "converting" a 3-second source: its
// status line rewritten in place with '\r', sizes in kB, one line written in two pieces.
#include "fakecommon.h"

int main()
{
    recordPid();
    sayHeader("00:00:03.00");
    say("frame=    0 fps=0.0 q=0.0 size=       0kB time=-00:00:00.04 bitrate=N/A speed=N/A    \r");
    for (int step = 1; step <= 5; ++step) {
        sleepMs(stepMs(60));
        const std::string line = "frame=  " + std::to_string(step * 12) + " fps= 25 q=2.0 size=     "
            + std::to_string(step * 40) + "kB time=" + clockText(step * 50) + " bitrate= 524.3kbits/s speed=2.5x    \r";
        // A reader sees lines cut anywhere.
        say(line.substr(0, 30));
        sleepMs(5);
        say(line.substr(30));
    }
    sleepMs(stepMs(60));
    say("frame=   75 fps= 25 q=-1.0 Lsize=     247kB time=00:00:03.00 bitrate= 674.4kbits/s speed=2.5x    \n");
    say(FinalLine);
    return 0;
}
