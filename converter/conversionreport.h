#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// What avformat.dll tells the program that runs it, on its standard error
/// (which Velmora's job merges with its standard output into one pipe).
///
/// FFmpeg's own text passes through line by line, unchanged. Between those
/// lines the converter writes lines of its own, each alone on a line and ended
/// by '\n', all beginning with the marker "@velmora ":
///
///   @velmora duration <microseconds>   the source's duration, from the
///                                      "Duration:" line of FFmpeg's input #0;
///                                      -1 when FFmpeg says N/A or never says
///   @velmora progress <microseconds>   media time written so far, from FFmpeg's
///                                      machine-readable progress (out_time_us);
///                                      about every 0.25 s, the first as soon as
///                                      FFmpeg starts writing
///   @velmora end                       FFmpeg reported progress=end
///   @velmora copied video|audio        a stream of that kind went into the
///                                      output as it was, without re-encoding
///   @velmora reason <text>             on failure only, just before the
///                                      converter exits non-zero: the one line
///                                      that names the cause (never FFmpeg's
///                                      closing "Conversion failed!")
///
/// After a reason line the same text follows as the very last plain line, so a
/// reader that knows nothing of the marker still ends on the cause.
///
/// The converter exits with FFmpeg's status, 128 + N when signal N ended
/// FFmpeg or the converter itself (SIGTERM, SIGINT, SIGHUP: FFmpeg is killed
/// and reaped, the unfinished output removed), 127 when FFmpeg cannot be run,
/// and 1 when it fails on its own (the destination exists without "-y", the
/// finished file cannot be put in place, FFmpeg reported a failed write).
namespace Protocol {

inline constexpr std::string_view Marker = "@velmora ";

std::string DurationLine(std::int64_t microseconds);
std::string ProgressLine(std::int64_t microseconds);
std::string EndLine();
/// `what` is "video" or "audio".
std::string CopiedLine(std::string_view what);
/// The reason line and the plain line after it; line breaks in `reason` become spaces.
std::string ReasonLines(std::string_view reason);

} // namespace Protocol

/// "HH:MM:SS.ff" as microseconds, or nothing when `clock` is no such time ("N/A").
std::optional<std::int64_t> ParseClock(std::string_view clock);

/// What FFmpeg's log said that matters once it has ended.
struct LogFacts
{
    /// The duration of input #0 in microseconds: -1 for N/A, nothing when not (yet) seen.
    std::optional<std::int64_t> durationUs;
    /// Whether FFmpeg described input #0's streams, and which kinds it has.
    bool sawInputStreams = false;
    bool inputHasVideo = false;
    bool inputHasAudio = false;
    /// FFmpeg reported that writing the output failed. FFmpeg 5 still exits
    /// with 0 when the trailer or the file's close fails (a full disk).
    bool writeFailed = false;
};

/// Turns FFmpeg's log and its machine-readable progress into what the converter
/// writes (see Protocol), through `sink`. Fed in chunks of any size; keeps the
/// last lines of the log for naming the cause of a failure.
class ConversionReport
{
public:
    using Sink = std::function<void(std::string_view)>;

    explicit ConversionReport(Sink sink);

    /// Bytes from FFmpeg's standard error: complete lines pass on at once, an
    /// unfinished one when it ends or the log does.
    void feedLog(std::string_view bytes);
    /// Bytes from FFmpeg's -progress output.
    void feedProgress(std::string_view bytes);
    /// FFmpeg's log has ended: an unfinished last line passes on.
    void finishLog();
    /// Writes the reason lines, after ending any unfinished line.
    void reportFailure(std::string_view reason);
    /// Writes a plain line of the converter's own.
    void note(std::string_view line);
    /// FFmpeg runs pass `index` of `count` over the same source: progress is
    /// reported as a share of all passes, so it never runs backwards, and only
    /// the last pass's end is reported as the end.
    void beginPass(int index, int count);
    /// Says that a stream of kind `what` ("video", "audio") is copied as it was.
    void copied(std::string_view what);

    const LogFacts &facts() const { return m_facts; }
    /// The log's last lines, oldest first, without their line ends and without
    /// blank lines.
    const std::deque<std::string> &recentLines() const { return m_recent; }

    /// Lines kept for naming a failure.
    static constexpr std::size_t KeptLines = 100;

private:
    void logLine(std::string_view line);
    void progressLine(std::string_view line);
    void write(std::string_view bytes);
    void flush();
    void writeOwnLine(const std::string &line);
    void announceDuration();

    Sink m_sink;
    LogFacts m_facts;
    std::deque<std::string> m_recent;
    std::string m_pending;
    std::string m_logPartial;
    std::string m_progressPartial;
    std::optional<std::int64_t> m_outTimeUs;
    bool m_midLine = false;
    int m_passIndex = 0;
    int m_passCount = 1;
    bool m_durationAnnounced = false;
    enum class Section { Other, Input0 } m_section = Section::Other;
};
