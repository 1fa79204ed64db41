#pragma once

#include "encoderset.h"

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
};

/// The FFmpeg muxer that a destination is written with: the forced format when
/// one is given, else the one its extension implies ("clip.MPG" gives "mpeg").
/// Empty when neither tells.
std::string ContainerOf(std::string_view destination, std::string_view forcedFormat);

/// Turns Velmora's historical command line ("-i SOURCE -y -b 360 ... DESTINATION")
/// into one today's FFmpeg accepts. Bare-number bitrates are kbit/s, "-sameq"
/// becomes a constant high quality, "-deinterlace" a deinterlacing filter, old
/// encoder names the encoders `encoders` has, and a codec that the destination's
/// container cannot hold the nearest one it can. Arguments it does not know pass
/// unchanged. `encoders` is queried only when the answer matters.
Translation TranslateArguments(const std::vector<std::string> &legacy, const EncoderSet &encoders);
