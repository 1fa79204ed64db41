/*
 * Picks one line out of FFmpeg's log to explain a failure and rewords it where it can.
 * FailureReason tries the causes in a fixed order: a signal, a full disk anywhere in the log, the
 * newest line that is neither description nor generic, the newest usable generic line, and last
 * the bare exit status. A line taken from the log then passes through inPlainWords and has the
 * temporary file's name replaced by the destination.
 */
#include "failurereason.h"

#include "converterprotocol.h"
#include "textview.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

using TextView::startsWith;
using TextView::trimmed;

/// "[libmp3lame @ 0x55cc...] Specified sample rate..." without the part in
/// brackets, which names FFmpeg's component and its address in memory.
std::string_view withoutComponent(std::string_view text)
{
    // Loops because prefixes can follow each other. The " @ " test keeps other bracketed text: "[a
    // @ 0x1] [b] c" becomes "[b] c" and stops there.
    while (startsWith(text, "[")) {
        const auto close = text.find("] ");
        if (close == std::string_view::npos || text.substr(0, close).find(" @ ") == std::string_view::npos)
            break;
        text = trimmed(text.substr(close + 2));
    }
    return text;
}

/// Lines of FFmpeg's description of its inputs and outputs, its statistics and
/// the converter's own lines: they never name a cause.
bool isDescription(std::string_view line, std::string_view text)
{
    // `line` is the raw log line, since the indentation that marks a description is already
    // trimmed from `text`.
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return true;
    static constexpr std::array prefixes = {
        std::string_view("Input #"), std::string_view("Output #"), std::string_view("Stream mapping:"),
        std::string_view("Press [q]"), std::string_view("frame="), std::string_view("size="),
        std::string_view("video:"), velmora::protocol::Marker, std::string_view("avformat.dll: "),
    };
    for (const auto prefix : prefixes) {
        if (startsWith(text, prefix))
            return true;
    }
    return false;
}

/// FFmpeg's closing lines that follow the cause and only say that something failed.
bool isGeneric(std::string_view text)
{
    static constexpr std::array prefixes = {
        std::string_view("Conversion failed!"),
        std::string_view("Error initializing output stream"),
        std::string_view("Error while opening encoder"),
        std::string_view("Error splitting the argument list"),
        std::string_view("av_interleaved_write_frame(): "),
        std::string_view("Error opening output file"),
        std::string_view("Could not write header"),
        std::string_view("Nothing was written into output file"),
        std::string_view("Task finished with error code"),
        std::string_view("Terminating thread with return code"),
        std::string_view("Error while filtering"),
        std::string_view("Error sending frames to consumers"),
        std::string_view("Error marking filters as finished"),
        std::string_view("Could not open encoder before EOF"),
        std::string_view("Error while processing the decoded data"),
    };
    // Only the start of the text counts, so a cause that merely mentions one of these phrases
    // further on is still taken as a cause.
    for (const auto prefix : prefixes) {
        if (startsWith(text, prefix))
            return true;
    }
    return false;
}

std::string replacedAll(std::string text, const std::string &from, const std::string &to)
{
    // find matches an empty string at every position, so the loop below would not end. `from` is
    // empty when the conversion had no temporary file.
    if (from.empty())
        return text;
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again: "a" to "aa" turns "ba" into "baa" and stops.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// The cause in words a user can act on, where FFmpeg's are not.
std::string inPlainWords(std::string cause, const FailureContext &context)
{
    static constexpr std::string_view unknownEncoder = "Unknown encoder '";
    if (startsWith(cause, unknownEncoder) && cause.back() == '\'') {
        // Takes what stands between the quotes: "Unknown encoder 'foo'" has 21 characters, less 17
        // for the prefix and 1 for the closing quote leaves the 3 of "foo".
        const std::string encoder = cause.substr(unknownEncoder.size(), cause.size() - unknownEncoder.size() - 1);
        // The message names the codec the user asked for, not the encoder chosen for it. The check
        // for empty keeps an unset encoder from matching an empty name.
        if (!context.videoEncoder.empty() && encoder == context.videoEncoder)
            return "This FFmpeg cannot encode the video codec '" + context.videoCodecAsked + "'";
        if (!context.audioEncoder.empty() && encoder == context.audioEncoder)
            return "This FFmpeg cannot encode the audio codec '" + context.audioCodecAsked + "'";
        return "This FFmpeg cannot encode '" + encoder + "'";
    }

    // FFmpeg 5 numbers the file, FFmpeg 7 does not.
    if (startsWith(cause, "Output file") && cause.find("does not contain any stream") != std::string::npos) {
        const LogFacts &facts = context.facts;
        if (facts.sawInputStreams && !facts.inputHasAudio && !facts.inputHasVideo)
            return "The source has no audio or video stream";
        // Without logged input streams, inputHasAudio says nothing about the source, so a
        // destination that holds sound only decides alone. In the remaining cases FFmpeg's own
        // line stands.
        if ((facts.sawInputStreams && !facts.inputHasAudio && context.audioOnly) || (!facts.sawInputStreams && context.audioOnly))
            return "The source has no audio stream";
    }
    return cause;
}

} // namespace

std::string FailureReason(const std::deque<std::string> &logLines, const FailureContext &context)
{
    // Comes before the log is searched, because a process ended by a signal may leave no line that
    // explains it.
    if (context.signal > 0) {
        const char *name = ::strsignal(context.signal);
        return "FFmpeg was ended by signal " + std::to_string(context.signal) + (name ? std::string(" (") + name + ')' : "");
    }
    // The whole log is searched, oldest line first, because later lines may report only what
    // followed from the full disk.
    for (const auto &line : logLines) {
        if (line.find("No space left on device") != std::string::npos)
            return "No space left on device";
    }

    std::string cause;
    std::string fallback;
    // Goes from the newest line to the oldest. With "x: Invalid argument", "Error initializing
    // output stream 0:0" and "Conversion failed!" in the log, the last is skipped, the middle one
    // becomes the fallback and the first becomes the cause.
    for (auto it = logLines.rbegin(); it != logLines.rend(); ++it) {
        const std::string_view line = *it;
        const std::string_view text = withoutComponent(trimmed(line));
        if (text.empty() || isDescription(line, text))
            continue;
        if (isGeneric(text)) {
            if (fallback.empty() && !startsWith(text, "Conversion failed!"))
                fallback = text;
            continue;
        }
        cause = text;
        break;
    }
    if (cause.empty())
        cause = fallback;
    if (cause.empty())
        return "FFmpeg failed with exit status " + std::to_string(context.exitStatus);
    // The rewording goes first because it matches FFmpeg's own phrases; the name is replaced in
    // whatever text results.
    return replacedAll(inPlainWords(cause, context), context.temporaryFile, context.destination);
}
