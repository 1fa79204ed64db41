#pragma once

// Helpers shared by the fake converters. They are plain programs without Qt so that they
// start fast and behave like any foreign executable.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

// The folder of the running executable: the fakes leave their records beside themselves,
// which is the test's temporary application folder.
inline std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string folder(path);
    return folder.substr(0, folder.rfind('/'));
}

inline void writeRecord(const std::string &name, const std::string &content)
{
    const std::string path = ownFolder() + "/" + name;
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

inline void recordPid()
{
    writeRecord("pid.txt", std::to_string(::getpid()));
}

// Writes text to standard error, where FFmpeg writes everything it says, unbuffered.
inline void say(const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(2, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Sleeps ms milliseconds; a signal cuts the sleep short, so a fake that stops on SIGTERM
// answers at once.
inline void sleepMs(int ms)
{
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    ::nanosleep(&pause, nullptr);
}

// The pause between two progress reports: FAKE_STEP_MS when set, else fallback. Tests that
// need a conversion to last set it.
inline int stepMs(int fallback)
{
    const char *value = std::getenv("FAKE_STEP_MS");
    const int ms = value ? std::atoi(value) : 0;
    return ms > 0 ? ms : fallback;
}

// The opening FFmpeg prints before it converts: an input of the given duration text
// ("00:00:03.00" or "N/A").
inline void sayHeader(const std::string &duration)
{
    say("ffmpeg version 5.1.9 Copyright (c) 2000-2026 the FFmpeg developers\n"
        "Input #0, avi, from 'in.avi':\n"
        "  Duration: " + duration + ", start: 0.000000, bitrate: 1205 kb/s\n"
        "  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 176x144, 25 fps\n"
        "  Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp, 128 kb/s\n"
        "Stream mapping:\n"
        "  Stream #0:0 -> #0:0 (mpeg4 (native) -> mpeg4 (native))\n"
        "  Stream #0:1 -> #0:1 (mp3 (mp3float) -> aac (native))\n"
        "Output #0, mp4, to 'out.mp4':\n");
}

// "HH:MM:SS.cc" of a time in hundredths of a second.
inline std::string clockText(int hundredths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

inline const char *const FinalLine =
    "video:200kB audio:47kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 3.5%\n";
