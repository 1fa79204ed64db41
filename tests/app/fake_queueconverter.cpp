// A converter that takes the job's command line (-i SOURCE ... DESTINATION) and acts as
// the first word of its source file says:
//   "sleep MS"  writes the destination after MS milliseconds and succeeds
//   "fail"      prints a reason as its last line and exits with 1
//   "hang"      waits until it is killed
// Anything else converts at once. The destination says "converted from SOURCE", then
// "threads N" when the line allowed the conversion N threads ("-threads N"). When
// VELMORA_FAKE_LOG names a file, it appends
// "start PID NS" and "stop PID NS" there (monotonic clock), so a test can count how
// many ran side by side. Plain C++: it starts fast and is like any foreign program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void logLine(const char *what)
{
    const char *log = std::getenv("VELMORA_FAKE_LOG");
    if (!log || !*log)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %d %lld\n", what, int(::getpid()),
                                (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line, size_t(n));
    ::close(fd);
}

std::string firstWord(const char *path, long *number)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return {};
    char word[32] = {};
    *number = 0;
    const int read = std::fscanf(file, "%31s %ld", word, number);
    std::fclose(file);
    return read >= 1 ? word : "";
}

} // namespace

int main(int argc, char **argv)
{
    logLine("start");
    const char *source = nullptr;
    const char *threads = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-i") == 0)
            source = argv[i + 1];
        else if (std::strcmp(argv[i], "-threads") == 0)
            threads = argv[i + 1];
    }
    const char *destination = argc > 1 ? argv[argc - 1] : nullptr;
    if (!source || !destination) {
        std::puts("usage: avformat.dll -i SOURCE ... DESTINATION");
        logLine("stop");
        return 2;
    }
    long number = 0;
    const std::string word = firstWord(source, &number);
    std::printf("Input #0, wav, from '%s':\n", source);
    std::fflush(stdout);
    if (word == "hang") {
        ::alarm(600);
        for (;;)
            ::pause();
    }
    if (word == "sleep")
        ::usleep(useconds_t(number) * 1000);
    if (word == "fail") {
        std::printf("%s: Invalid data found when processing input\n", source);
        logLine("stop");
        return 1;
    }
    if (FILE *out = std::fopen(destination, "wb")) {
        std::fprintf(out, "converted from %s\n", source);
        if (threads)
            std::fprintf(out, "threads %s\n", threads);
        std::fclose(out);
    } else {
        std::printf("%s: %s\n", destination, std::strerror(errno));
        logLine("stop");
        return 1;
    }
    logLine("stop");
    return 0;
}
