#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// What avformat.dll tells the program that runs it, on its standard error (which
/// Velmora's job merges with its standard output into one pipe); both ends of the pipe
/// read their words from here.
///
/// FFmpeg's own text passes through line by line, unchanged. Between those lines the
/// converter writes lines of its own, each alone on a line and ended by '\n', all
/// beginning with the marker "@velmora ":
///
///   @velmora duration <microseconds>   the source's duration, from the "Duration:" line
///                                      of FFmpeg's input #0; -1 when FFmpeg says N/A or
///                                      never says
///   @velmora progress <microseconds>   media time written so far, from FFmpeg's
///                                      machine-readable progress (out_time_us); about
///                                      every 0.25 s, the first as soon as FFmpeg starts
///                                      writing
///   @velmora size <bytes>              bytes of the output written so far (FFmpeg's
///                                      total_size), just before a progress line; only
///                                      while the output is the destination (the last pass)
///   @velmora end                       FFmpeg reported progress=end
///   @velmora copied video|audio        a stream of that kind went into the output as it
///                                      was, without re-encoding
///   @velmora reason <text>             on failure only, just before the converter exits
///                                      non-zero: the one line that names the cause (never
///                                      FFmpeg's closing "Conversion failed!")
///
/// After a reason line the same text follows as the very last plain line, so a reader
/// that knows nothing of the marker still ends on the cause. A reader skips words it does
/// not know: they belong to later converters.
///
/// The converter exits with FFmpeg's status, 128 + N when signal N ended FFmpeg or the
/// converter itself (SIGTERM, SIGINT, SIGHUP: FFmpeg is killed and reaped, the unfinished
/// output removed), 127 when FFmpeg cannot be run, and 1 when it fails on its own (the
/// destination exists without "-y", the finished file cannot be put in place, FFmpeg
/// reported a failed write).
namespace velmora::protocol {

/// Set in the converter's environment to the pid of the program that runs it, the
/// converter stops (as on SIGTERM, removing its unfinished output) when that program
/// ends, however it ends.
inline constexpr char StopWithVariable[] = "VELMORA_STOP_WITH";

/// Set in the converter's environment to a file's path, the converter keeps its reading
/// of the source there, and the next converter given the same path reads it back instead
/// of probing again. For a caller that converts stretches of one source in a row.
inline constexpr char ProbeKeptInVariable[] = "VELMORA_PROBE_KEPT_IN";

inline constexpr std::string_view Marker = "@velmora ";

inline constexpr std::string_view DurationWord = "duration";
inline constexpr std::string_view ProgressWord = "progress";
inline constexpr std::string_view SizeWord = "size";
inline constexpr std::string_view EndWord = "end";
inline constexpr std::string_view CopiedWord = "copied";
inline constexpr std::string_view ReasonWord = "reason";
inline constexpr std::string_view CeilingWord = "ceiling";

std::string durationLine(std::int64_t microseconds);
std::string progressLine(std::int64_t microseconds);
std::string sizeLine(std::int64_t bytes);
std::string endLine();
/// `what` is "video" or "audio".
std::string copiedLine(std::string_view what);
/// The most the picture's encoder may spend: `bitsPerSecond` on average, with a rate-control
/// buffer of `bufferBits` ("@velmora ceiling 20000000 25000000").
std::string ceilingLine(std::int64_t bitsPerSecond, std::int64_t bufferBits);
/// The reason line and the plain line after it; line breaks in `reason` become spaces.
std::string reasonLines(std::string_view reason);

/// "[-]HH:MM:SS[.fraction]", as FFmpeg writes times, in microseconds; nothing when `clock`
/// is no such time ("N/A"). A negative time (FFmpeg shows one while the first timestamps
/// are still before zero) reads as 0.
std::optional<std::int64_t> parseClock(std::string_view clock);

} // namespace velmora::protocol
