#pragma once

#include "converterprotocol.h"
#include "translatearguments.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// The lines of our own that the converter writes between FFmpeg's: see
/// converterprotocol.h.
namespace Protocol = velmora::protocol;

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
    /// Says what the picture's encoder may spend at most (bits a second, and its buffer).
    void ceiling(std::int64_t bitsPerSecond, std::int64_t bufferBits);
    /// Only a stretch of the source is converted: the duration reported is the stretch's.
    void setWindow(const SourceWindow &window) { m_window = window; }
    /// Every later line of the log names `to` where FFmpeg wrote `from`.
    void setRenamed(std::string from, std::string to);

    const LogFacts &facts() const { return m_facts; }
    /// The log's last lines, oldest first, without their line ends and without
    /// blank lines.
    const std::deque<std::string> &recentLines() const { return m_recent; }

    /// Lines kept for naming a failure.
    static constexpr std::size_t KeptLines = 100;

private:
    void logLine(std::string_view line);
    void renameIn(std::string &line) const;
    void progressLine(std::string_view line);
    void write(std::string_view bytes);
    void flush();
    void writeOwnLine(const std::string &line);
    void announceDuration();

    Sink m_sink;
    LogFacts m_facts;
    SourceWindow m_window;
    std::string m_renamedFrom;
    std::string m_renamedTo;
    std::deque<std::string> m_recent;
    std::string m_pending;
    std::string m_logPartial;
    std::string m_progressPartial;
    std::optional<std::int64_t> m_outTimeUs;
    std::optional<std::int64_t> m_totalSize;
    bool m_midLine = false;
    int m_passIndex = 0;
    int m_passCount = 1;
    bool m_durationAnnounced = false;
    enum class Section { Other, Input0 } m_section = Section::Other;
};
