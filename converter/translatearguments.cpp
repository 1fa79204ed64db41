#include "translatearguments.h"

#include "recipes.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

using Names = std::vector<std::string_view>;

bool contains(const Names &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// The legacy options that take a value, with the spelling FFmpeg wants today.
/// `kbit` marks the bitrates that the legacy line gives in kbit/s as bare numbers.
struct OptionRow
{
    std::string_view legacy;
    std::string_view modern;
    bool kbit = false;
};

const std::vector<OptionRow> &optionRows()
{
    // "-b" and "-qscale" get a stream specifier because without one today's
    // FFmpeg applies them to the audio as well.
    static const std::vector<OptionRow> rows = {
        {"-b", "-b:v", true},
        {"-ab", "-b:a", true},
        {"-bt", "-bt", true},
        {"-maxrate", "-maxrate", true},
        {"-bufsize", "-bufsize", true},
        {"-qscale", "-q:v"},
        {"-vcodec", "-c:v"},
        {"-acodec", "-c:a"},
        {"-i", "-i"},
        {"-r", "-r"},
        {"-s", "-s"},
        {"-vtag", "-vtag"},
        {"-atag", "-atag"},
        {"-aspect", "-aspect"},
        {"-f", "-f"},
        {"-target", "-target"},
        {"-g", "-g"},
        {"-ar", "-ar"},
        {"-ac", "-ac"},
        // Modern filter options, known only so that "-deinterlace" can join them.
        {"-vf", "-vf"},
        {"-filter:v", "-filter:v"},
        // A stretch of the source, as FFmpeg has it; recipes need to know it.
        {"-ss", "-ss"},
        {"-t", "-t"},
        // A key frame at a time of the output, which a measure counts its bytes from.
        {"-force_key_frames", "-force_key_frames:v"},
        // And the bits its picture's rate-control buffer holds as the stretch starts.
        {"-rc_init_occupancy", "-rc_init_occupancy:v"},
    };
    return rows;
}

const OptionRow *findOption(std::string_view name)
{
    const auto &rows = optionRows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const OptionRow &row) { return row.legacy == name; });
    return found == rows.end() ? nullptr : &*found;
}

/// Legacy encoder names that name a codec rather than an encoder of today's
/// FFmpeg: the encoders that write it, the library one first and a built-in
/// one of the same codec, when there is one, as the fallback.
struct EncoderRow
{
    std::string_view legacy;
    std::string_view codec;
    Names encoders;
};

const std::vector<EncoderRow> &encoderRows()
{
    static const std::vector<EncoderRow> rows = {
        {"xvid", "mpeg4", {"libxvid", "mpeg4"}},
        {"h264", "h264", {"libx264", "libopenh264"}},
        {"mp3", "mp3", {"libmp3lame", "libshine"}},
        {"amr_nb", "amr_nb", {"libopencore_amrnb"}},
        {"amr_wb", "amr_wb", {"libvo_amrwbenc"}},
        {"theora", "theora", {"libtheora"}},
        {"vorbis", "vorbis", {"libvorbis"}},
        {"hevc", "hevc", {"libx265"}},
        {"vp8", "vp8", {"libvpx"}},
        {"vp9", "vp9", {"libvpx-vp9"}},
        {"av1", "av1", {"libsvtav1", "libaom-av1"}},
        {"opus", "opus", {"libopus", "opus"}},
    };
    return rows;
}

/// What a container holds. An empty codec list means the muxer takes nearly
/// anything and FFmpeg is left to judge; the fallbacks are encoders, nearest
/// first, used when the requested codec cannot be stored or has no encoder.
struct ContainerRow
{
    std::string_view muxer;
    Names extensions;
    Names videoCodecs;
    Names audioCodecs;
    Names videoFallbacks;
    Names audioFallbacks;
    /// FFmpeg picks H.264 for these when no video codec is named.
    bool videoDefaultsToH264 = false;
};

const std::vector<ContainerRow> &containerRows()
{
    static const std::vector<ContainerRow> rows = {
        {"avi", {"avi"}, {}, {}, {"mpeg4"}, {"libmp3lame", "mp2"}},
        {"asf", {"asf", "wmv", "wma", "wm"}, {}, {}, {"wmv2"}, {"wmav2"}},
        {"mpeg",
         {"mpg", "mpeg", "mpe"},
         {},
         {"mp1", "mp2", "mp3", "ac3", "dts", "pcm_dvd", "pcm_s16be"},
         {"mpeg1video"},
         {"mp2"}},
        {"flv",
         {"flv"},
         {"flv1", "h264", "vp6", "vp6f", "vp6a", "flashsv", "flashsv2"},
         {"mp3", "aac", "adpcm_swf", "nellymoser", "pcm_u8", "pcm_s16be", "pcm_s16le", "pcm_mulaw", "pcm_alaw",
          "speex"},
         {"flv"},
         {"libmp3lame", "aac"}},
        {"swf",
         {"swf"},
         {"flv1", "vp6", "vp6f", "flashsv", "png", "mjpeg"},
         {"mp3"},
         {"flv"},
         {"libmp3lame", "libshine"}},
        {"3gp", {"3gp"}, {"h263", "h264", "mpeg4"}, {"aac", "amr_nb", "amr_wb"}, {"mpeg4"}, {"aac"}},
        {"3g2", {"3g2"}, {"h263", "h264", "mpeg4"}, {"aac", "amr_nb", "amr_wb"}, {"mpeg4"}, {"aac"}},
        {"mp4",
         {"mp4", "m4v", "m4a"},
         {"mpeg4", "h264", "hevc", "av1", "vp9", "mpeg1video", "mpeg2video", "mjpeg", "png", "vc1", "dirac"},
         {"aac", "mp3", "mp2", "mp1", "ac3", "eac3", "alac", "opus", "dts"},
         {"mpeg4"},
         {"aac"},
         true},
        {"mov", {"mov", "qt"}, {}, {}, {"mpeg4"}, {"aac"}, true},
        {"matroska", {"mkv"}, {}, {}, {"mpeg4"}, {"libvorbis", "aac"}, true},
        {"rm", {"rm", "ra"}, {}, {"ac3", "aac", "ra_144"}, {"rv20"}, {"ac3"}},
        {"ogg", {"ogg", "ogv", "oga"}, {"theora", "vp8"}, {"vorbis", "flac", "opus", "speex"}, {"libtheora"},
         {"libvorbis", "flac"}},
        {"mp3", {"mp3"}, {}, {"mp3"}, {}, {"libmp3lame", "libshine"}},
        {"wav", {"wav"}, {}, {}, {}, {"pcm_s16le"}},
        {"webm", {"webm"}, {"vp8", "vp9", "av1"}, {"vorbis", "opus"}, {"libvpx-vp9", "libvpx"}, {"libopus", "libvorbis"}},
        {"flac", {"flac"}, {}, {"flac"}, {}, {"flac"}},
        {"opus", {"opus"}, {}, {"opus"}, {}, {"libopus", "opus"}},
        {"mpegts", {"ts"}, {}, {}, {"mpeg2video"}, {"mp2"}},
    };
    return rows;
}

const ContainerRow *findContainer(std::string_view muxer)
{
    const auto &rows = containerRows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const ContainerRow &row) { return row.muxer == muxer; });
    return found == rows.end() ? nullptr : &*found;
}

bool isBareNumber(std::string_view text)
{
    bool digits = false;
    bool dot = false;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return digits;
}

enum class Stream { Video, Audio };

struct CodecChoice
{
    std::string encoder;
    std::string reason;
};

/// Picks the encoder for a requested codec name: the legacy name's encoders
/// first, then, when the container cannot hold the codec or nothing writes it,
/// the container's nearest alternative.
CodecChoice chooseEncoder(Stream stream, const std::string &requested, const ContainerRow *container,
                          const EncoderSet &encoders)
{
    if (requested == "copy")
        return {requested, {}};

    const auto &aliases = encoderRows();
    const auto alias = std::find_if(aliases.begin(), aliases.end(), [&](const EncoderRow &row) { return row.legacy == requested; });

    std::optional<std::string> encoder;
    std::optional<std::string> codec;
    std::string reason;
    if (alias != aliases.end()) {
        codec = std::string(alias->codec);
        for (const auto candidate : alias->encoders) {
            if (encoders.contains(candidate)) {
                encoder = std::string(candidate);
                break;
            }
        }
        if (!encoder)
            reason = "no encoder for " + requested + " in this FFmpeg";
        else if (*encoder != alias->encoders.front())
            reason = std::string(alias->encoders.front()) + " is not in this FFmpeg";
    } else {
        encoder = requested;
    }

    const Names noNames;
    const Names &held = !container ? noNames : stream == Stream::Video ? container->videoCodecs : container->audioCodecs;
    const Names &fallbacks =
        !container ? noNames : stream == Stream::Video ? container->videoFallbacks : container->audioFallbacks;

    bool substitute = !encoder;
    if (encoder && !held.empty() && !(codec && contains(held, *codec)) && !contains(held, *encoder)) {
        if (!codec)
            codec = encoders.codecOf(*encoder);
        // An encoder FFmpeg does not know is left for FFmpeg to report by its own name.
        if (codec && !contains(held, *codec)) {
            substitute = true;
            reason = std::string(container->muxer) + " cannot hold " + *codec;
        }
    }
    if (!substitute)
        return {encoder.value_or(requested), reason};

    for (const auto candidate : fallbacks) {
        if (encoders.contains(candidate))
            return {std::string(candidate), reason};
    }
    return {encoder.value_or(requested), reason};
}

/// The option that asks `encoder` for a constant high quality, the nearest
/// today's FFmpeg has to keeping the source's quality.
std::vector<std::string> sameQualityFor(std::string_view encoder)
{
    if (encoder == "libx264" || encoder == "libx264rgb" || encoder == "libx265")
        return {"-crf", "18"};
    if (encoder == "libtheora")
        return {"-q:v", "10"};
    return {"-q:v", "2"};
}

/// The picture-size step RealVideo's encoder needs when it writes into .rm
/// (rv10, the muxer's default, wants multiples of 16; rv20 multiples of 4), or
/// nothing when the line writes no RealVideo.
std::optional<int> realVideoSizeStep(const ContainerRow *container, const std::optional<CodecChoice> &video)
{
    if (!container || container->muxer != "rm")
        return std::nullopt;
    const std::string encoder = video ? video->encoder : std::string("rv10");
    if (encoder == "rv10")
        return 16;
    if (encoder == "rv20")
        return 4;
    return std::nullopt;
}

/// "WxH" with both sides rounded down to multiples of `step` (never below
/// `step`), or nothing when `size` is no such pair ("hd720" names a size FFmpeg knows).
std::optional<std::string> roundedSize(std::string_view size, int step)
{
    const auto cross = size.find('x');
    if (cross == std::string_view::npos || cross == 0 || cross + 1 == size.size())
        return std::nullopt;
    const auto side = [step](std::string_view digits) -> std::optional<long> {
        if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        return std::max<long>(step, std::stol(std::string(digits)) / step * step);
    };
    const auto width = side(size.substr(0, cross));
    const auto height = side(size.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return std::to_string(*width) + 'x' + std::to_string(*height);
}

std::string joinedFilters(std::initializer_list<std::string_view> filters)
{
    std::string chain;
    for (const auto filter : filters) {
        if (filter.empty())
            continue;
        if (!chain.empty())
            chain += ',';
        chain += filter;
    }
    return chain;
}

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const auto &word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

/// One argument of the legacy line, with its value when it takes one.
struct Item
{
    std::string name;
    std::optional<std::string> value;
    const OptionRow *option = nullptr;
};

} // namespace

std::string ContainerOf(std::string_view destination, std::string_view forcedFormat)
{
    if (!forcedFormat.empty())
        return std::string(forcedFormat);
    const auto slash = destination.find_last_of("/\\");
    const auto fileName = slash == std::string_view::npos ? destination : destination.substr(slash + 1);
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(fileName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto &row : containerRows()) {
        if (contains(row.extensions, extension))
            return std::string(row.muxer);
    }
    return {};
}

double SourceWindow::of(double duration) const
{
    if (duration < 0)
        return duration;
    const double rest = std::max(0.0, duration - start);
    return length < 0 ? rest : std::min(rest, length);
}

SourceWindow WindowOf(const Translation &translation)
{
    // Both were taken only as plain numbers.
    SourceWindow window;
    if (!translation.windowStart.empty())
        window.start = std::stod(translation.windowStart);
    if (!translation.windowLength.empty())
        window.length = std::stod(translation.windowLength);
    return window;
}

Translation TranslateArguments(const std::vector<std::string> &legacy, const EncoderSet &encoders)
{
    std::vector<Item> items;
    for (std::size_t i = 0; i < legacy.size(); ++i) {
        const OptionRow *option = findOption(legacy[i]);
        if (option && i + 1 < legacy.size()) {
            items.push_back({legacy[i], legacy[i + 1], option});
            ++i;
        } else {
            items.push_back({legacy[i], std::nullopt, nullptr});
        }
    }

    // The destination is the last argument unless that is an option; an output
    // format forced after the last input names the container.
    std::string destination;
    if (!items.empty() && !items.back().option && (items.back().name.size() < 2 || items.back().name[0] != '-'))
        destination = items.back().name;
    std::string forcedFormat;
    for (const auto &item : items) {
        if (item.name == "-i")
            forcedFormat.clear();
        else if (item.name == "-f" && item.value)
            forcedFormat = *item.value;
    }
    const ContainerRow *container = findContainer(ContainerOf(destination, forcedFormat));

    Translation result;
    bool afterSource = false;
    for (const auto &item : items) {
        if (item.name == "-i" && item.value) {
            result.source = *item.value;
            afterSource = true;
        } else if (item.name == "-target" && item.value && IsRecipe(*item.value)) {
            result.recipe = *item.value;
        } else if (item.name == "-ss" && item.value && !afterSource && isBareNumber(*item.value)) {
            result.windowStart = *item.value;
        } else if (item.name == "-t" && item.value && afterSource && isBareNumber(*item.value)) {
            result.windowLength = *item.value;
        } else if (item.name == "-force_key_frames" && item.value && afterSource && isBareNumber(*item.value)) {
            result.windowKeyFrame = *item.value;
        } else if (item.name == "-rc_init_occupancy" && item.value && afterSource && isBareNumber(*item.value)) {
            result.windowBufferFill = *item.value;
        }
    }

    // A copied stream is not decoded, so what would shape its decoded pictures or sound cannot apply.
    bool videoCopied = false;
    bool audioCopied = false;
    for (const auto &item : items) {
        if (item.name == "-vcodec" && item.value)
            videoCopied = *item.value == "copy";
        else if (item.name == "-acodec" && item.value)
            audioCopied = *item.value == "copy";
    }
    const auto droppedForCopy = [&](const Item &item) -> const char * {
        static const Names videoShaping = {"-b", "-r", "-s", "-bt", "-maxrate", "-bufsize", "-qscale", "-g",
                                           "-aspect", "-vf", "-filter:v", "-deinterlace", "-sameq",
                                           "-force_key_frames", "-rc_init_occupancy"};
        static const Names audioShaping = {"-ab", "-ar", "-ac"};
        if (videoCopied && contains(videoShaping, item.name))
            return "the video is copied";
        if (audioCopied && contains(audioShaping, item.name))
            return "the audio is copied";
        return nullptr;
    };

    bool sameQuality = false;
    bool deinterlace = false;
    bool hasVideoFilter = false;
    bool hasSize = false;
    bool hasMaxrate = false;
    bool hasBufsize = false;
    bool overwrite = false;
    bool neverOverwrite = false;
    std::optional<CodecChoice> video;
    for (const auto &item : items) {
        if (droppedForCopy(item))
            continue;
        sameQuality = sameQuality || item.name == "-sameq";
        deinterlace = deinterlace || item.name == "-deinterlace";
        overwrite = overwrite || item.name == "-y";
        neverOverwrite = neverOverwrite || item.name == "-n";
        hasVideoFilter = hasVideoFilter || (item.option && (item.option->modern == "-vf" || item.option->modern == "-filter:v"));
        hasSize = hasSize || (item.name == "-s" && item.value);
        hasMaxrate = hasMaxrate || (item.name == "-maxrate" && item.value);
        hasBufsize = hasBufsize || (item.name == "-bufsize" && item.value);
        if (item.name == "-vcodec" && item.value)
            video = chooseEncoder(Stream::Video, *item.value, container, encoders);
    }

    // RealVideo's encoder refuses other picture sizes, and the rm muxer refuses
    // packets over 64 kB, which a constant high quality reaches even at 320x240.
    // A small rate-control buffer makes the encoder raise the quantiser of any
    // frame that would not fit; the high ceiling leaves every other frame alone.
    const std::optional<int> sizeStep = realVideoSizeStep(container, video);
    const std::string rvEncoder = video ? video->encoder : std::string("rv10");
    const std::string sizeReason =
        sizeStep ? rvEncoder + " needs a picture size in multiples of " + std::to_string(*sizeStep) : std::string();
    const std::string roundingFilter =
        sizeStep && !hasSize ? "scale=trunc(iw/" + std::to_string(*sizeStep) + ")*" + std::to_string(*sizeStep) +
                                   ":trunc(ih/" + std::to_string(*sizeStep) + ")*" + std::to_string(*sizeStep)
                             : std::string();
    const std::string deinterlaceFilter = deinterlace ? "yadif" : "";
    const auto filterReason = [&] {
        std::string reason;
        if (deinterlace)
            reason = "for -deinterlace";
        if (!roundingFilter.empty())
            reason += (reason.empty() ? "" : "; ") + sizeReason;
        return reason;
    };

    result.arguments = {"-nostdin", "-hide_banner"};
    result.overwrite = overwrite && !neverOverwrite;
    result.audioOnly = container && container->videoFallbacks.empty();
    bool qualityDone = false;
    bool filterDone = false;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Item &item = items[index];
        if (!destination.empty() && index + 1 == items.size()) {
            if (!filterDone && !roundingFilter.empty()) {
                filterDone = true;
                result.arguments.insert(result.arguments.end(), {"-vf", roundingFilter});
                result.notes.push_back("+ -vf " + roundingFilter + " (" + sizeReason + ')');
            }
            if (sizeStep && !hasBufsize) {
                std::vector<std::string> cap;
                if (!hasMaxrate)
                    cap = {"-maxrate", "20M"};
                cap.insert(cap.end(), {"-bufsize", "400k"});
                result.arguments.insert(result.arguments.end(), cap.begin(), cap.end());
                result.notes.push_back("+ " + joined(cap) + " (rm holds frames of at most 64 kB)");
            }
            result.destinationIndex = result.arguments.size();
            result.arguments.push_back(item.name);
            continue;
        }
        if (const char *why = droppedForCopy(item)) {
            result.notes.push_back(item.name + (item.value ? ' ' + *item.value : std::string()) + " left out (" + why + ')');
            continue;
        }
        if (item.option && item.value) {
            const std::string modern(item.option->modern);
            std::string value = *item.value;
            std::string reason;
            if (item.option->kbit && isBareNumber(value)) {
                value += 'k';
                reason = "kbit/s";
            } else if (item.name == "-vcodec") {
                const auto choice = chooseEncoder(Stream::Video, value, container, encoders);
                value = choice.encoder;
                reason = choice.reason;
                result.videoCodecAsked = *item.value;
                result.videoEncoder = value;
            } else if (item.name == "-acodec") {
                const auto choice = chooseEncoder(Stream::Audio, value, container, encoders);
                value = choice.encoder;
                reason = choice.reason;
                result.audioCodecAsked = *item.value;
                result.audioEncoder = value;
            } else if (item.name == "-s" && sizeStep) {
                if (const auto rounded = roundedSize(value, *sizeStep); rounded && *rounded != value) {
                    value = *rounded;
                    reason = sizeReason;
                }
            } else if (modern == "-vf" || modern == "-filter:v") {
                if (!filterDone && (deinterlace || !roundingFilter.empty())) {
                    value = joinedFilters({deinterlaceFilter, value, roundingFilter});
                    reason = filterReason();
                    filterDone = true;
                }
            }
            result.arguments.push_back(modern);
            result.arguments.push_back(value);
            if (value != *item.value) {
                std::string note = item.name + ' ' + *item.value + " -> " + modern + ' ' + value;
                if (!reason.empty())
                    note += " (" + reason + ')';
                result.notes.push_back(note);
            } else if (!reason.empty()) {
                // Nothing could be put in its place; FFmpeg will fail, and this says why.
                result.notes.push_back(item.name + ' ' + value + ": " + reason);
            }
        } else if (item.name == "-sameq") {
            if (qualityDone)
                continue;
            qualityDone = true;
            std::string encoder = video ? video->encoder : std::string();
            if (!video && container && container->videoDefaultsToH264 && encoders.contains("libx264"))
                encoder = "libx264";
            const auto quality = sameQualityFor(encoder);
            result.arguments.insert(result.arguments.end(), quality.begin(), quality.end());
            result.notes.push_back("-sameq -> " + joined(quality));
        } else if (item.name == "-deinterlace") {
            // Joined into the filter chain the line already names, if any.
            if (hasVideoFilter || filterDone)
                continue;
            filterDone = true;
            const std::string chain = joinedFilters({deinterlaceFilter, roundingFilter});
            result.arguments.push_back("-vf");
            result.arguments.push_back(chain);
            std::string note = "-deinterlace -> -vf " + chain;
            if (!roundingFilter.empty())
                note += " (" + sizeReason + ')';
            result.notes.push_back(note);
        } else if (item.name == "-n") {
            // Expressed by `overwrite`; it would also stop FFmpeg from writing
            // the file the converter creates for it.
            continue;
        } else {
            result.arguments.push_back(item.name);
        }
    }
    return result;
}

std::vector<std::string> FfmpegArguments(const Translation &translation, const std::string &writtenFile, int progressFd)
{
    std::vector<std::string> arguments = translation.arguments;
    // The translation always starts with "-nostdin -hide_banner".
    const auto lead = arguments.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(arguments.size()));
    std::size_t added = 0;
    if (!writtenFile.empty() && translation.destinationIndex) {
        arguments[*translation.destinationIndex] = writtenFile;
        if (std::find(arguments.begin(), arguments.end(), "-y") == arguments.end()) {
            arguments.insert(lead, "-y");
            added = 1;
        }
    }
    const std::vector<std::string> progress = {"-nostats", "-progress", "pipe:" + std::to_string(progressFd),
                                               "-stats_period", "0.25"};
    arguments.insert(arguments.begin() + std::min<std::size_t>(2, arguments.size()) + added, progress.begin(),
                     progress.end());
    return arguments;
}
