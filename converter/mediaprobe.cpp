/*
 * Turns the prober's flat "key=value" output into MediaFacts. ParseProbe reads the text line by
 * line and gathers each stream's values under its number; once all lines are read, it derives
 * frame rate, bit depth and rotation and moves the streams into the result. A value that cannot be
 * parsed becomes a fallback such as 0 or -1 instead of stopping the parse, and a failed probe
 * shows in the error field. The lookups in MediaFacts return pointers into its own stream list, so
 * they hold only while that list is unchanged.
 */
#include "mediaprobe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

/// The value of a flat line: a quoted string with its escapes undone, or a bare word.
std::string unquoted(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    value = value.substr(1, value.size() - 2);
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        // Any other escaped character stands for itself, which covers \" and \\.
        text += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return text;
}

// The whole text must be one number in range: "N/A", "12x", an empty text and an overflow all give
// the fallback.
std::int64_t integer(std::string_view text, std::int64_t fallback = 0)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

double decimal(const std::string &text, double fallback)
{
    // strtod would convert nothing here and leave `end` at the start, which the test below would
    // accept as a valid 0.
    if (text.empty())
        return fallback;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", so isfinite is needed to turn them into the fallback.
    return end == text.c_str() + text.size() && std::isfinite(value) ? value : fallback;
}

// A stream under construction. The strings stay raw until the last line is read, because one may
// stand in for another and the lines may come in any order.
struct StreamFields
{
    MediaStream stream;
    std::string averageRate;
    std::string baseRate;
    std::string rawBits;
    std::string rotateTag;
    std::string sideRotation;
};

} // namespace

// Passes over attached pictures, so that cover art is not taken for the film itself; null when no
// stream of the type is left.
const MediaStream *MediaFacts::first(std::string_view type) const
{
    for (const auto &stream : streams) {
        if (stream.type == type && !stream.attachedPicture)
            return &stream;
    }
    return nullptr;
}

// `covers` decides whether attached pictures count as streams of their type. The order is that of
// the stream list.
std::vector<const MediaStream *> MediaFacts::all(std::string_view type, bool covers) const
{
    std::vector<const MediaStream *> found;
    for (const auto &stream : streams) {
        if (stream.type == type && (covers || !stream.attachedPicture))
            found.push_back(&stream);
    }
    return found;
}

const MediaStream *MediaFacts::cover() const
{
    for (const auto &stream : streams) {
        if (stream.attachedPicture)
            return &stream;
    }
    return nullptr;
}

// With -show_error a failure becomes part of the output, where ParseProbe finds it as
// error.string.
std::vector<std::string> ProbeArguments(const std::string &source)
{
    // "file:" keeps a name such as "http:x" or "-" a plain file name.
    return {"-hide_banner", "-v", "error", "-print_format", "flat", "-show_error", "-show_format", "-show_streams",
            source.find(':') == std::string::npos && source != "-" ? source : "file:" + source};
}

MediaFacts ParseProbe(std::string_view flat)
{
    MediaFacts facts;
    std::map<int, StreamFields> streams;
    std::string errorText;
    while (!flat.empty()) {
        const auto end = flat.find('\n');
        const std::string_view line = flat.substr(0, end);
        // A last line without a newline takes all that is left, so the loop ends.
        flat.remove_prefix(end == std::string_view::npos ? flat.size() : end + 1);
        // Splits at the first equals sign, so a title that contains one stays whole.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string value = unquoted(line.substr(equals + 1));

        constexpr std::string_view streamPrefix = "streams.stream.";
        if (key.substr(0, streamPrefix.size()) == streamPrefix) {
            std::string_view rest = key.substr(streamPrefix.size());
            const auto dot = rest.find('.');
            if (dot == std::string_view::npos)
                continue;
            // In "streams.stream.0.codec_name" this reads the 0, and what follows the dot picks
            // the field. The fallback of -1 marks a key without a valid number, which is skipped.
            const auto number = integer(rest.substr(0, dot), -1);
            if (number < 0)
                continue;
            rest.remove_prefix(dot + 1);
            // The first mention of a number creates its entry. The map is ordered by number, and
            // so is the resulting stream list, whatever the order of the lines.
            StreamFields &fields = streams[static_cast<int>(number)];
            MediaStream &stream = fields.stream;
            if (rest == "index")
                stream.index = static_cast<int>(integer(value, -1));
            else if (rest == "codec_type")
                stream.type = value;
            else if (rest == "codec_name")
                stream.codec = value;
            else if (rest == "profile")
                stream.profile = value;
            else if (rest == "pix_fmt")
                stream.pixelFormat = value;
            else if (rest == "width")
                stream.width = static_cast<int>(integer(value));
            else if (rest == "height")
                stream.height = static_cast<int>(integer(value));
            else if (rest == "avg_frame_rate")
                fields.averageRate = value;
            else if (rest == "r_frame_rate")
                fields.baseRate = value;
            else if (rest == "bits_per_raw_sample")
                fields.rawBits = value;
            else if (rest == "channels")
                stream.channels = static_cast<int>(integer(value));
            else if (rest == "sample_rate")
                stream.sampleRate = static_cast<int>(integer(value));
            else if (rest == "disposition.attached_pic")
                stream.attachedPicture = value == "1";
            else if (rest == "tags.language")
                stream.language = value;
            else if (rest == "tags.title")
                stream.title = value;
            else if (rest == "tags.rotate")
                fields.rotateTag = value;
            else if (rest.find("side_data.") != std::string_view::npos && rest.substr(rest.rfind('.') + 1) == "rotation")
                fields.sideRotation = value;
        } else if (key == "format.format_name") {
            facts.container = value;
        } else if (key == "format.duration") {
            facts.duration = decimal(value, -1);
        } else if (key == "format.size") {
            facts.size = integer(value, -1);
        } else if (key == "error.string") {
            errorText = value;
        }
    }

    for (auto &[number, fields] : streams) {
        MediaStream &stream = fields.stream;
        // No usable index was printed, so the number from the key stands in.
        if (stream.index < 0)
            stream.index = number;
        // An average rate of "0/0" or a missing one gives 0, and the base rate is used instead.
        stream.frameRate = RateOfFraction(fields.averageRate);
        if (stream.frameRate <= 0)
            stream.frameRate = RateOfFraction(fields.baseRate);
        // A missing or unreadable count gives 0. For video the name of the pixel format then
        // supplies the depth.
        stream.bitDepth = static_cast<int>(integer(fields.rawBits));
        if (stream.bitDepth <= 0 && stream.type == "video")
            stream.bitDepth = DepthOfPixelFormat(stream.pixelFormat);
        // Side data wins over the rotate tag when both are present.
        if (!fields.sideRotation.empty())
            stream.rotation = NormalisedRotation(decimal(fields.sideRotation, 0));
        else if (!fields.rotateTag.empty())
            stream.rotation = NormalisedRotation(decimal(fields.rotateTag, 0));
        facts.streams.push_back(std::move(stream));
    }
    // The prober's own message comes first. Without one, a result with neither streams nor a
    // container name still counts as a failure, so empty output is reported as an error.
    if (!errorText.empty())
        facts.error = errorText;
    else if (facts.streams.empty() && facts.container.empty())
        facts.error = "the prober could not read the source";
    return facts;
}

// "30000/1001" gives about 29.97. Text without a slash, or with a part that is zero, negative or
// no number, gives 0, which also rules out a division by zero.
double RateOfFraction(std::string_view text)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return 0;
    const auto numerator = integer(text.substr(0, slash));
    const auto denominator = integer(text.substr(slash + 1));
    return numerator > 0 && denominator > 0 ? double(numerator) / double(denominator) : 0;
}

int DepthOfPixelFormat(std::string_view format)
{
    // "yuv420p10le" contains "p10" and gives 10, while "yuv420p" has none of these tags and gives
    // 8. An empty name gives 0, for unknown.
    for (const int depth : {16, 14, 12, 10, 9}) {
        const std::string tag = 'p' + std::to_string(depth);
        if (format.find(tag) != std::string_view::npos)
            return depth;
    }
    return format.empty() ? 0 : 8;
}

int NormalisedRotation(double degrees)
{
    // The remainder keeps its sign, so it lies between -359 and 359 and one turn is enough to
    // bring it into -179 to 180: 270 becomes -90, and -180 becomes 180.
    long turned = std::lround(degrees) % 360;
    if (turned > 180)
        turned -= 360;
    if (turned <= -180)
        turned += 360;
    return static_cast<int>(turned);
}
