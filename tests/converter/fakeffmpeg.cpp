// A stand-in for FFmpeg, copied beside a copy of avformat.dll under the name
// "ffmpeg". What it does is chosen through the environment, which avformat.dll
// hands on unchanged:
//   FAKE_FFMPEG_RECORD    file that receives its arguments (one per line), then
//                         "stdin=eof" or "stdin=data", "sigpipe=ignored" or
//                         "sigpipe=default" and "pid=N"
//   FAKE_FFMPEG_ENCODERS  file printed on standard output when asked for -encoders
//   FAKE_FFMPEG_LOG       file copied to standard error, as FFmpeg's log
//   FAKE_FFMPEG_PROGRESS  file copied to the descriptor named by "-progress pipe:N"
//   FAKE_FFMPEG_OUTPUT    text written to the output file (the last argument)
//   FAKE_FFMPEG_WAITFOR   file whose appearance it waits for before going on
//   FAKE_FFMPEG_CHATTER   number of lines then written to standard error
//   FAKE_FFMPEG_HANG      when set, it waits until killed
//   FAKE_FFMPEG_SIGNAL    signal it ends itself with
//   FAKE_FFMPEG_EXIT      its exit status (default 0)
// Last it appends "finished" to the record.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *setting(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void record(const std::string &line)
{
    if (const char *path = setting("FAKE_FFMPEG_RECORD")) {
        std::ofstream out(path, std::ios::app);
        out << line << '\n';
    }
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-encoders") == 0) {
            if (const char *path = setting("FAKE_FFMPEG_ENCODERS"))
                std::cout << std::ifstream(path).rdbuf();
            return 0;
        }
    }

    for (int i = 1; i < argc; ++i)
        record(argv[i]);
    char byte = 0;
    record(::read(STDIN_FILENO, &byte, 1) > 0 ? "stdin=data" : "stdin=eof");
    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    record(current.sa_handler == SIG_IGN ? "sigpipe=ignored" : "sigpipe=default");
    record("pid=" + std::to_string(::getpid()));

    std::cout << "fake ffmpeg standard output" << std::endl;
    std::cerr << "fake ffmpeg standard error" << std::endl;

    if (const char *text = setting("FAKE_FFMPEG_OUTPUT"); text && argc > 1) {
        std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
        out << text << std::flush;
    }
    if (const char *path = setting("FAKE_FFMPEG_LOG"))
        std::cerr << std::ifstream(path).rdbuf() << std::flush;
    if (const char *path = setting("FAKE_FFMPEG_PROGRESS")) {
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::strcmp(argv[i], "-progress") == 0 && std::strncmp(argv[i + 1], "pipe:", 5) == 0) {
                std::ifstream in(path);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                (void)!::write(std::atoi(argv[i + 1] + 5), text.data(), text.size());
            }
        }
    }

    if (const char *path = setting("FAKE_FFMPEG_WAITFOR")) {
        struct stat info {};
        while (::stat(path, &info) != 0)
            ::usleep(10000);
    }
    if (const char *lines = setting("FAKE_FFMPEG_CHATTER")) {
        for (int i = 0; i < std::atoi(lines); ++i)
            std::fprintf(stderr, "frame=%d progress line that nobody reads any more\n", i);
    }
    if (setting("FAKE_FFMPEG_HANG")) {
        while (true)
            ::pause();
    }
    if (const char *signal = setting("FAKE_FFMPEG_SIGNAL")) {
        std::signal(std::atoi(signal), SIG_DFL);
        std::raise(std::atoi(signal));
    }
    record("finished");
    const char *status = setting("FAKE_FFMPEG_EXIT");
    return status ? std::atoi(status) : 0;
}
