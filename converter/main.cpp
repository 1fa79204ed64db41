#include "childprocess.h"
#include "conversionreport.h"
#include "encodercache.h"
#include "encoderset.h"
#include "failurereason.h"
#include "mediaprobe.h"
#include "recipes.h"
#include "temporaryoutput.h"
#include "threadlimit.h"
#include "translatearguments.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <dirent.h>

#include <sys/prctl.h>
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

/// A private folder for a first pass's analysis files, removed with everything in it.
class PassLogFolder
{
public:
    PassLogFolder()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-pass-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PassLogFolder() { remove(); }
    PassLogFolder(const PassLogFolder &) = delete;
    PassLogFolder &operator=(const PassLogFolder &) = delete;

    std::string prefix() const { return m_path.empty() ? std::string("velmora-pass") : m_path + "/pass"; }

    /// Removes the folder now: a converter killed outright would leave it behind.
    void remove()
    {
        if (m_path.empty())
            return;
        if (DIR *folder = ::opendir(m_path.c_str())) {
            while (const dirent *entry = ::readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    ::unlink((m_path + '/' + name).c_str());
            }
            ::closedir(folder);
        }
        ::rmdir(m_path.c_str());
        m_path.clear();
    }

private:
    std::string m_path;
};

/// FFmpeg's runs for one conversion: the legacy line's one run, or a recipe's passes.
/// A recipe plans every other option itself, but the threads a caller allows
/// each conversion ("-threads N") still bound each of its runs.
std::vector<Translation> runsOf(const Translation &translation, const RecipePlan *plan, std::optional<int> threads)
{
    std::vector<Translation> runs;
    if (!plan) {
        runs.push_back(translation);
    } else {
        for (const RecipePass &pass : plan->passes) {
            Translation run;
            run.arguments = {"-nostdin", "-hide_banner"};
            // Every pass reads the one source first ("-i SOURCE ..."): a seek goes
            // before it, and a length right after it, where it bounds the output.
            std::size_t added = 2;
            if (!translation.windowStart.empty()) {
                run.arguments.insert(run.arguments.end(), {"-ss", translation.windowStart});
                added += 2;
            }
            const auto afterSource = pass.arguments.begin() + std::min<std::ptrdiff_t>(2, std::ssize(pass.arguments));
            run.arguments.insert(run.arguments.end(), pass.arguments.begin(), afterSource);
            if (!translation.windowLength.empty()) {
                run.arguments.insert(run.arguments.end(), {"-t", translation.windowLength});
                added += 2;
            }
            if (!translation.windowKeyFrame.empty()) {
                run.arguments.insert(run.arguments.end(), {"-force_key_frames:v", translation.windowKeyFrame});
                added += 2;
            }
            if (!translation.windowBufferFill.empty()) {
                run.arguments.insert(run.arguments.end(), {"-rc_init_occupancy:v", translation.windowBufferFill});
                added += 2;
            }
            run.arguments.insert(run.arguments.end(), afterSource, pass.arguments.end());
            if (pass.destinationIndex)
                run.destinationIndex = *pass.destinationIndex + added;
            run.overwrite = translation.overwrite;
            runs.push_back(std::move(run));
        }
    }
    if (threads) {
        for (Translation &run : runs)
            LimitThreads(run, *threads);
    }
    return runs;
}

// Asked to, the converter ends with the program that runs it: the end of that program
// sends the stop signal, which waits in the signalfd like any other stop.
void stopWithOwner()
{
    const char *owner = std::getenv(velmora::protocol::StopWithVariable);
    if (!owner)
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The owner may have ended before the request was made.
    if (std::to_string(::getppid()) != owner)
        ::kill(::getpid(), SIGTERM);
    ::unsetenv(velmora::protocol::StopWithVariable);
}

// What the prober says of the source; read back from the caller's file when an earlier
// run on the same source kept it there.
std::string probeSource(const std::string &ffprobe, const std::string &source)
{
    const char *kept = std::getenv(velmora::protocol::ProbeKeptInVariable);
    if (kept && *kept) {
        std::ifstream in(kept, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty())
            return text;
    }
    std::string text = CaptureOutput(ffprobe, ProbeArguments(source));
    if (kept && *kept && !text.empty()) {
        // Whole or not at all: a later run must not read half of it.
        const std::string partial = std::string(kept) + ".partial";
        if (std::ofstream(partial, std::ios::binary | std::ios::trunc) << text)
            std::rename(partial.c_str(), kept);
    }
    return text;
}

off_t fileSize(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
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
    stopWithOwner();

    ConversionReport report([](std::string_view bytes) { writeAll(STDERR_FILENO, bytes); });

    const std::string ffmpeg = FindProgram("ffmpeg", ExecutableDirectory(), SearchPath(std::getenv("PATH")));
    if (ffmpeg.empty()) {
        report.reportFailure("ffmpeg not found");
        return 127;
    }

    const EncoderSet encoders = EncoderSet::deferred(
        [&ffmpeg] {
            return ParseEncoderList(
                CachedEncoderListing(ffmpeg, [&ffmpeg] { return CaptureOutput(ffmpeg, {"-hide_banner", "-encoders"}); }));
        });
    const Translation translation = TranslateArguments(std::vector<std::string>(argv + 1, argv + argc), encoders);
    for (const auto &note : translation.notes)
        report.note("avformat.dll: " + note);

    const SourceWindow window = WindowOf(translation);
    report.setWindow(window);

    const std::string destination =
        translation.destinationIndex ? translation.arguments[*translation.destinationIndex] : std::string();

    // A recipe looks at the source before anything is written, so that a
    // request that cannot work is refused with its reason and leaves no file.
    std::optional<RecipePlan> plan;
    MediaFacts facts;
    PassLogFolder passLog;
    if (!translation.recipe.empty()) {
        const std::string ffprobe = FindProgram("ffprobe", ExecutableDirectory(), SearchPath(std::getenv("PATH")));
        if (ffprobe.empty()) {
            report.reportFailure("ffprobe not found");
            return 127;
        }
        if (destination.empty()) {
            report.reportFailure("no destination file named");
            return 1;
        }
        facts = ParseProbe(probeSource(ffprobe, translation.source));
        // A size limit is spent over what is converted, not over the whole source.
        facts.duration = window.of(facts.duration);
        plan = PlanRecipe(translation.recipe, translation.source, destination, facts, passLog.prefix());
        if (!plan->refusal.empty()) {
            report.reportFailure(plan->refusal);
            return 1;
        }
        // Only a first pass writes there; most recipes have none.
        if (plan->passes.size() < 2)
            passLog.remove();
        for (const auto &note : plan->notes)
            report.note("avformat.dll: " + note);
        if (plan->videoCopied)
            report.copied("video");
        if (plan->audioCopied)
            report.copied("audio");
        if (plan->videoCeiling > 0)
            report.ceiling(plan->videoCeiling, plan->videoCeilingBuffer);
    }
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
            // The hidden name is ours; whoever reads the log knows the file by its own.
            report.setRenamed(output->path(), destination);
        }
    }

    if (const int stop = stopAlreadyReceived(signalFd))
        return 128 + stop;

    std::optional<int> threads;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "-threads")
            threads = AllowedThreads(argv[i + 1]);
    }
    std::vector<Translation> runs = runsOf(translation, plan ? &*plan : nullptr, threads);
    ChildEnding ending;
    for (int attempt = 0;; ++attempt) {
        for (std::size_t index = 0; index < runs.size(); ++index) {
            report.beginPass(static_cast<int>(index), static_cast<int>(runs.size()));
            ending = RunConverter(ffmpeg, FfmpegArguments(runs[index], output ? output->path() : std::string(), ProgressFd),
                                  ProgressFd, signalFd, [&report](std::string_view bytes) { report.feedLog(bytes); },
                                  [&report, &output](std::string_view bytes) {
                                      report.feedProgress(bytes);
                                      // A copy writes as fast as the disk: flushing only at the
                                      // end would double its time.
                                      if (output)
                                          output->StartWriteback();
                                  });
            report.finishLog();
            if (ending.stopSignal || ending.status != 0)
                break;
        }
        if (ending.stopSignal)
            return 128 + ending.stopSignal;
        // Two passes land within a few per cent of their bitrate; a file that
        // still came out too big is made again with the budget shrunk by its excess.
        if (ending.status != 0 || !plan || plan->sizeLimit <= 0 || !output)
            break;
        const off_t written = fileSize(output->path());
        if (written <= plan->sizeLimit)
            break;
        if (attempt == 1) {
            output->Discard();
            report.reportFailure("the output came out at " + std::to_string(written) + " bytes, over its limit of "
                                 + std::to_string(plan->sizeLimit) + " bytes, twice");
            return 1;
        }
        const double scale = 0.97 * double(plan->sizeLimit) / double(written);
        report.note("avformat.dll: the output came out " + std::to_string(written)
                    + " bytes, over the limit; converting again at a lower bitrate");
        plan = PlanRecipe(translation.recipe, translation.source, destination, facts, passLog.prefix(), scale);
        if (!plan->refusal.empty()) {
            output->Discard();
            report.reportFailure(plan->refusal);
            return 1;
        }
        runs = runsOf(translation, &*plan, threads);
    }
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
        context.audioOnly = plan ? plan->audioOnly : translation.audioOnly;
        context.videoCodecAsked = translation.videoCodecAsked;
        context.videoEncoder = translation.videoEncoder;
        context.audioCodecAsked = translation.audioCodecAsked;
        context.audioEncoder = translation.audioEncoder;
        report.reportFailure(FailureReason(report.recentLines(), context));
    }
    return status;
}
