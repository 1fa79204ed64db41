#include "childprocess.h"
#include "encoderset.h"
#include "translatearguments.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // Velmora may close its end of our output while we convert; the file must
    // still be finished. Ignoring SIGPIPE is inherited by FFmpeg across exec.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string ffmpeg = FindProgram("ffmpeg", ExecutableDirectory(), SearchPath(std::getenv("PATH")));
    if (ffmpeg.empty()) {
        std::fputs("ffmpeg not found\n", stderr);
        return 127;
    }

    const EncoderSet encoders = EncoderSet::deferred(
        [&ffmpeg] { return ParseEncoderList(CaptureOutput(ffmpeg, {"-hide_banner", "-encoders"})); });
    const Translation translation = TranslateArguments(std::vector<std::string>(argv + 1, argv + argc), encoders);
    for (const auto &note : translation.notes)
        std::fprintf(stderr, "avformat.dll: %s\n", note.c_str());
    return RunChild(ffmpeg, translation.arguments);
}
