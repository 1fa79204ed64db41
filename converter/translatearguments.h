#pragma once

#include "encoderset.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the converter hands to FFmpeg for one legacy command line.
struct Translation
{
    /// FFmpeg's arguments, without the program name.
    std::vector<std::string> arguments;
    /// One line per substitution, in the order of the legacy arguments, so that
    /// a user reading a failed conversion can see what FFmpeg was really asked.
    std::vector<std::string> notes;
    /// Where the destination file stands in `arguments`, when the line names one.
    std::optional<std::size_t> destinationIndex;
    /// Whether the line lets an existing destination be replaced: "-y" and no "-n".
    bool overwrite = false;
    /// Whether the destination's container holds sound only.
    bool audioOnly = false;
    /// The codec names the line asked for and the encoders handed to FFmpeg for
    /// them; empty when the line names none.
    std::string videoCodecAsked;
    std::string videoEncoder;
    std::string audioCodecAsked;
    std::string audioEncoder;
    /// The recipe that "-target" names, when it names one of Velmora's own
    /// rather than one of FFmpeg's; the converter then plans FFmpeg's
    /// arguments from the source itself, and `arguments` is not used.
    std::string recipe;
    /// The source ("-i"), as the line gives it.
    std::string source;
    /// A stretch of the source to convert instead of all of it: where it starts ("-ss"
    /// before the source) and how long it lasts ("-t" after it), in seconds; empty when
    /// the line names none or not as a plain number. Recipes plan their own arguments,
    /// so they apply these to each of their runs.
    std::string windowStart;
    std::string windowLength;
    /// A key frame forced at that many seconds into the output ("-force_key_frames" after
    /// the source, as a plain number), which recipes also apply to each of their runs.
    std::string windowKeyFrame;
    /// The bits the picture's rate-control buffer holds as the stretch starts
    /// ("-rc_init_occupancy" after the source, as a plain number), likewise.
    std::string windowBufferFill;
};

/// The stretch of the source a line converts, in seconds: from `start`, for at most
/// `length` (negative: to the end).
struct SourceWindow
{
    double start = 0;
    double length = -1;

    bool isWhole() const { return start <= 0 && length < 0; }
    /// How much of a source of `duration` seconds the stretch holds; an unknown
    /// (negative) duration stays unknown.
    double of(double duration) const;
};
SourceWindow WindowOf(const Translation &translation);

/// The FFmpeg muxer that a destination is written with: the forced format when
/// one is given, else the one its extension implies ("clip.MPG" gives "mpeg").
/// Empty when neither tells.
std::string ContainerOf(std::string_view destination, std::string_view forcedFormat);

/// Turns Velmora's historical command line ("-i SOURCE -y -b 360 ... DESTINATION")
/// into one today's FFmpeg accepts. Bare-number bitrates are kbit/s, "-sameq"
/// becomes a constant high quality, "-deinterlace" a deinterlacing filter, old
/// encoder names the encoders `encoders` has, and a codec that the destination's
/// container cannot hold the nearest one it can. RealVideo in .rm gets a picture
/// size its encoder accepts and frames small enough for the container. Arguments
/// it does not know pass unchanged. `encoders` is queried only when the answer matters.
Translation TranslateArguments(const std::vector<std::string> &legacy, const EncoderSet &encoders);

/// FFmpeg's arguments for running `translation`: FFmpeg's status line replaced by
/// its machine-readable progress on descriptor `progressFd`, about every 0.25 s;
/// and, when `writtenFile` is not empty, that file written in place of the
/// destination, replaced without asking ("-y") since the converter created it.
std::vector<std::string> FfmpegArguments(const Translation &translation, const std::string &writtenFile, int progressFd);
