#pragma once

#include "translatearguments.h"

#include <optional>
#include <string_view>

/// The threads a caller allows one conversion, from "-threads N" on the
/// converter's command line (the last one given): a whole number of 1 or more,
/// or nothing when none is given or it is "0" ("auto") or not a number.
std::optional<int> AllowedThreads(std::string_view value);

/// Bounds what one FFmpeg run of `run` keeps busy to about `threads` processors, so
/// that conversions run side by side share the machine instead of each starting a
/// thread per processor: the decoders of its inputs ("-threads" before each "-i"),
/// its filter graphs ("-filter_threads", "-filter_complex_threads"), its encoders
/// ("-threads" as an output option, unless the line already has one there), and
/// the encoders that do not take FFmpeg's thread count by their own options
/// (x265's thread pool, SVT-AV1's logical processors, merged into options the line
/// already gives them). `destinationIndex` follows the destination.
void LimitThreads(Translation &run, int threads);
