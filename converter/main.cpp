#include "childprocess.h"
#include "conversionreport.h"
#include "encoderset.h"
#include "failurereason.h"
#include "temporaryoutput.h"
#include "translatearguments.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The descriptor on which FFmpeg writes its machine-readable progress.
constexpr int ProgressFd = 3;

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Velmora may have gone away; the conversion still finishes.
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

/// A stop signal that arrived while FFmpeg was not running, or 0.
int stopAlreadyReceived(int signalFd)
{
    signalfd_siginfo info {};
    if (signalFd >= 0 && ::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        return static_cast<int>(info.ssi_signo);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Velmora may close its end of our output while we convert; the file must
    // still be finished. Ignoring SIGPIPE is inherited by FFmpeg across exec.
    std::signal(SIGPIPE, SIG_IGN);
    // From here on a stop waits in the signalfd until the moment it can be
    // answered cleanly: FFmpeg killed and reaped, its unfinished file removed.
    const sigset_t stops = StopSignals();
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int signalFd = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);

    ConversionReport report([](std::string_view bytes) { writeAll(STDERR_FILENO, bytes); });

    const std::string ffmpeg = FindProgram("ffmpeg", ExecutableDirectory(), SearchPath(std::getenv("PATH")));
    if (ffmpeg.empty()) {
        report.reportFailure("ffmpeg not found");
        return 127;
    }

    const EncoderSet encoders = EncoderSet::deferred(
        [&ffmpeg] { return ParseEncoderList(CaptureOutput(ffmpeg, {"-hide_banner", "-encoders"})); });
    const Translation translation = TranslateArguments(std::vector<std::string>(argv + 1, argv + argc), encoders);
    for (const auto &note : translation.notes)
        report.note("avformat.dll: " + note);

    const std::string destination =
        translation.destinationIndex ? translation.arguments[*translation.destinationIndex] : std::string();
    std::optional<TemporaryOutput> output;
    if (WritesThroughTemporary(destination)) {
        struct stat info {};
        const bool exists = ::stat(destination.c_str(), &info) == 0;
        if (exists && S_ISDIR(info.st_mode)) {
            report.reportFailure(destination + ": " + std::strerror(EISDIR));
            return 1;
        }
        // Devices and pipes ("/dev/null") are written directly, as FFmpeg would.
        if (!exists || S_ISREG(info.st_mode)) {
            if (exists && !translation.overwrite) {
                report.reportFailure("File '" + destination + "' already exists. Exiting.");
                return 1;
            }
            output = TemporaryOutput::Create(destination);
            if (!output) {
                report.reportFailure(destination + ": " + std::strerror(errno));
                return 1;
            }
        }
    }

    if (const int stop = stopAlreadyReceived(signalFd))
        return 128 + stop;

    const ChildEnding ending =
        RunConverter(ffmpeg, FfmpegArguments(translation, output ? output->path() : std::string(), ProgressFd),
                     ProgressFd, signalFd, [&report](std::string_view bytes) { report.feedLog(bytes); },
                     [&report](std::string_view bytes) { report.feedProgress(bytes); });
    report.finishLog();
    if (ending.stopSignal)
        return 128 + ending.stopSignal;

    int status = ending.status;
    // FFmpeg 5 ends with 0 even when the disk filled up under its trailer.
    if (status == 0 && report.facts().writeFailed)
        status = 1;
    // A stop that came as FFmpeg finished still means the user wants no file.
    if (status == 0) {
        if (const int stop = stopAlreadyReceived(signalFd))
            return 128 + stop;
    }
    if (status == 0 && output) {
        if (const int error = output->Commit(translation.overwrite)) {
            report.reportFailure(error == EEXIST ? "File '" + output->destination() + "' already exists. Exiting."
                                                 : output->destination() + ": " + std::strerror(error));
            return 1;
        }
    }
    if (status != 0) {
        FailureContext context;
        context.exitStatus = status;
        context.signal = ending.signal;
        context.facts = report.facts();
        if (output) {
            context.temporaryFile = output->path();
            context.destination = output->destination();
            output->Discard();
        }
        context.audioOnly = translation.audioOnly;
        context.videoCodecAsked = translation.videoCodecAsked;
        context.videoEncoder = translation.videoEncoder;
        context.audioCodecAsked = translation.audioCodecAsked;
        context.audioEncoder = translation.audioEncoder;
        report.reportFailure(FailureReason(report.recentLines(), context));
    }
    return status;
}
