#pragma once

#include "mediaprobe.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A recipe is one of today's output targets that Velmora's presets name by
/// "-target <name>": the converter looks at the source first and then decides
/// per stream whether to copy it (when it already is what the target writes)
/// or encode it, which streams to keep, and how many passes FFmpeg needs.

/// One FFmpeg run of a recipe: its arguments (without "-nostdin -hide_banner"),
/// and where the destination stands among them when the run writes it.
struct RecipePass
{
    std::vector<std::string> arguments;
    std::optional<std::size_t> destinationIndex;
};

struct RecipePlan
{
    /// Why the recipe cannot be applied to this source; the rest is then empty.
    std::string refusal;
    /// One line per decision a user may want to know about (a stream copied, dropped, converted).
    std::vector<std::string> notes;
    std::vector<RecipePass> passes;
    bool videoCopied = false;
    bool audioCopied = false;
    /// The size the output must stay under, in bytes; 0 when the recipe sets none.
    std::int64_t sizeLimit = 0;
    /// Whether the destination's container holds sound only.
    bool audioOnly = false;
    /// The most the picture's encoder may spend, in bits a second and with a buffer of
    /// that many bits; 0 when the recipe sets no ceiling.
    std::int64_t videoCeiling = 0;
    std::int64_t videoCeilingBuffer = 0;
};

/// How a size-limited recipe spends its budget on a source: the same sums
/// plan the conversion and estimate its output beforehand.
struct SizeBudget
{
    /// Under the least watchable rate: the source is too long for the limit.
    bool watchable = false;
    /// The longest source that fits the limit at a watchable rate, in seconds.
    double longestSeconds = 0;
    /// Bits per second; the audio's is 0 without sound.
    std::int64_t videoBitrate = 0;
    std::int64_t audioBitrate = 0;
    /// The picture's height at most, in lines.
    int height = 0;
};

/// The budget of `limit` bytes over `seconds` of a source whose upright
/// picture is `sourceHeight` lines tall (0 when unknown); `budgetScale` as in PlanRecipe.
SizeBudget PlanSizeBudget(std::int64_t limit, double seconds, bool hasAudio, int sourceHeight,
                          double budgetScale = 1.0);

/// Whether `name` is a recipe's name, rather than one of FFmpeg's own targets ("pal-dvd").
bool IsRecipe(std::string_view name);

/// The recipe names, in the order the presets list them.
const std::vector<std::string_view> &RecipeNames();

/// Plans the conversion of `source` (described by `facts`) to `destination` with
/// the recipe `name`. `passLogPrefix` names the files of a first pass's analysis,
/// in a folder of the caller's. `budgetScale` (below 1) shrinks a size-limited
/// recipe's bitrate for another try when a first one came out too big.
RecipePlan PlanRecipe(std::string_view name, const std::string &source, const std::string &destination,
                      const MediaFacts &facts, const std::string &passLogPrefix, double budgetScale = 1.0);
