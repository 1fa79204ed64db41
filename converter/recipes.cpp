/*
 * Turns a recipe name and the probed facts of a source into the FFmpeg argument lists that carry
 * the recipe out, or into a refusal that says why it cannot work. PlanRecipe looks the name up
 * among the video targets, then the audio targets, then the size-limited and copying recipes, and
 * hands over to that family's planner. A planner copies streams that already fit and encodes the
 * rest. Each pass begins with "-i SOURCE", because the caller splices seek and length options
 * around those two arguments, and the writing pass records where its destination stands so that
 * the caller can substitute another path.
 */
#include "recipes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

using Names = std::initializer_list<std::string_view>;

// The match is exact and an empty list matches nothing, so a caller for whom an empty list means
// "any" must test for that first, as videoFits does with profiles.
bool among(Names names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The index is the stream's place in the source, not in the output, so notes read like "stream
// #0:1 (audio, aac)" and agree with FFmpeg's own numbering of the first input.
std::string describe(const MediaStream &stream)
{
    return "stream #0:" + std::to_string(stream.index) + " (" + stream.type + ", " + stream.codec + ')';
}

/// A name FFmpeg takes as a file whatever it looks like ("-a", "x:y").
std::string fileArgument(const std::string &path)
{
    // An absolute path cannot be taken for an option or a protocol and passes unchanged; "-a"
    // becomes "file:-a". An empty path stays empty.
    return path.empty() || path.front() == '/' ? path : "file:" + path;
}

bool isTextSubtitle(std::string_view codec)
{
    // These are the subtitle codecs FFmpeg can convert into one another as text. Bitmap subtitles
    // are not among them, so mapSubtitles leaves them out of MP4 and WebM and planCopy refuses
    // them for MP4.
    return among({"subrip", "srt", "ass", "ssa", "webvtt", "mov_text", "text"}, codec);
}

// The container decides which subtitles fit, whether a picture's turn survives a copy and which
// muxer options are added.
enum class Home { Mp4, WebM, Matroska };

/// What one video recipe writes.
struct VideoTarget
{
    Home home;
    // The codec is compared with what the prober found, to decide on a copy; the encoder is the
    // name given to "-c:v" when the copy is not possible. The two differ for one format: "hevc" is
    // written by "libx265".
    std::string_view codec;
    std::string_view encoder;
    std::vector<std::string> quality;
    /// Pixel formats and profiles a copied stream may have; empty profiles: any.
    Names copyPixelFormats;
    // Names only points at its elements. The lists live as long as the static target they are
    // written in, so a target built from a shorter-lived list would be left pointing at nothing.
    Names copyProfiles;
    /// A source of more than 8 bits keeps its depth (10-bit HEVC and AV1 play where 8-bit does).
    bool keepsDeepColour = false;
    std::string_view audioCodec;
    std::string_view audioEncoder;
    /// Options for each encoded audio stream, each name without its stream specifier ("-b").
    std::vector<std::string> audioQuality;
    /// Sources with more channels are mixed down to stereo.
    int maxAudioChannels = 8;
    // Muxer options for the output as a whole, added whether the picture was copied or encoded.
    std::vector<std::string> extra;
    /// The picture is analysed in a first pass, which the encoder's quality mode spends
    /// better with: where the picture needs bits and where it can spare them.
    bool twoPass = false;
};

// Bounds of a stream that is copied: what phones and televisions of today decode.
constexpr int MaxCopiedWidth = 4096;
constexpr int MaxCopiedHeight = 2304;
// The half frame above 60 lets a nominal 60 fps stream through when its measured rate comes out
// slightly higher.
constexpr double MaxCopiedFrameRate = 60.5;

// The targets are static, so the returned pointer stays valid for the whole run. Null means the
// name is no video recipe, on which PlanRecipe tries the other families.
const VideoTarget *videoTarget(std::string_view name)
{
    static const VideoTarget h264{Home::Mp4, "h264", "libx264",
                                  {"-preset", "fast", "-crf", "24", "-profile:v", "high"},
                                  {"yuv420p", "yuvj420p"}, {"Constrained Baseline", "Baseline", "Main", "High"},
                                  false, "aac", "aac", {"-b", "160k"}, 2, {"-movflags", "+faststart"}};
    // The x265 library logs through its own parameter, not FFmpeg's log level, hence
    // "log-level=error". The "hvc1" tag replaces FFmpeg's default "hev1", which some players
    // refuse in MP4; it sits among the extras so that a copied stream gets it too.
    static const VideoTarget h265{Home::Mp4, "hevc", "libx265",
                                  {"-preset", "fast", "-crf", "24", "-x265-params", "log-level=error"},
                                  {"yuv420p", "yuvj420p", "yuv420p10le"}, {"Main", "Main 10"},
                                  true, "aac", "aac", {"-b", "160k"}, 2,
                                  {"-tag:v", "hvc1", "-movflags", "+faststart"}};
    // A bitrate of 0 leaves the quality to "-crf" alone; with another bitrate the encoder would
    // treat that as a cap. The last value turns on two passes, the only video target here that
    // does so.
    static const VideoTarget vp9{Home::WebM, "vp9", "libvpx-vp9",
                                 {"-crf", "33", "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1"},
                                 {"yuv420p"}, {},
                                 false, "opus", "libopus", {"-b", "160k"}, 8, {}, true};
    static const VideoTarget av1{Home::Matroska, "av1", "libsvtav1",
                                 {"-preset", "8", "-crf", "35"},
                                 {"yuv420p", "yuv420p10le"}, {},
                                 true, "opus", "libopus", {"-b", "160k"}, 8, {}};
    if (name == "mp4-h264")
        return &h264;
    if (name == "mp4-h265")
        return &h265;
    if (name == "webm-vp9")
        return &vp9;
    if (name == "mkv-av1")
        return &av1;
    return nullptr;
}

std::string_view homeName(Home home)
{
    return home == Home::Mp4 ? "MP4" : home == Home::WebM ? "WebM" : "MKV";
}

/// Whether a video stream can go into the output as it is.
bool videoFits(const MediaStream &video, const VideoTarget &target, std::string &why)
{
    // A source in another codec is simply encoded, so `why` stays empty and planVideo writes no
    // note. The later checks fill it, because a user whose source already has the right codec
    // would expect a copy.
    if (video.codec != target.codec)
        return false;
    if (!among(target.copyPixelFormats, video.pixelFormat)) {
        why = "its pixel format " + video.pixelFormat + " is not one every player takes";
        return false;
    }
    if (target.copyProfiles.size() > 0 && !among(target.copyProfiles, video.profile)) {
        why = "its profile " + video.profile + " is not one every player takes";
        return false;
    }
    // The sides are compared as stored, before any turn. A size or rate of 0, which stands for
    // unknown, does not stop the copy.
    if (video.width > MaxCopiedWidth || video.height > MaxCopiedHeight || video.frameRate > MaxCopiedFrameRate) {
        why = "its picture is larger or faster than players take";
        return false;
    }
    // Only MP4 records a picture's turn in this FFmpeg; elsewhere the picture is turned by re-encoding.
    if (video.rotation != 0 && target.home != Home::Mp4) {
        why = "its picture is turned, which " + std::string(homeName(target.home)) + " cannot record";
        return false;
    }
    return true;
}

bool audioFits(const MediaStream &audio, std::string_view codec, int maxChannels)
{
    // A 5.1 AAC track fails here for the MP4 recipes, whose limit is 2 channels, and is then
    // encoded and mixed down to stereo.
    if (audio.codec != codec || audio.channels > maxChannels)
        return false;
    // HE-AAC and its relatives are not decoded by every player.
    return codec != "aac" || audio.profile == "LC";
}

/// Arguments that keep or convert the subtitles of `facts` for `home`, with notes.
void mapSubtitles(const MediaFacts &facts, Home home, std::vector<std::string> &arguments,
                  std::vector<std::string> &notes)
{
    // Counts the subtitles written, not those read, because "-c:s:N" numbers output streams. With
    // a bitmap subtitle followed by SubRip going into MP4, the first is skipped and the second
    // gets "-c:s:0 mov_text".
    int outputIndex = 0;
    for (const MediaStream *subtitle : facts.all("subtitle")) {
        std::string codec;
        // Matroska takes the subtitles as they are, except mov_text, which belongs to MP4 and
        // becomes SubRip. For the other two containers an empty codec marks a subtitle to leave
        // out.
        if (home == Home::Matroska)
            codec = subtitle->codec == "mov_text" ? "srt" : "copy";
        else if (!isTextSubtitle(subtitle->codec))
            codec.clear();
        else if (home == Home::Mp4)
            codec = subtitle->codec == "mov_text" ? "copy" : "mov_text";
        else
            codec = subtitle->codec == "webvtt" ? "copy" : "webvtt";
        if (codec.empty()) {
            notes.push_back(describe(*subtitle) + " left out: " + std::string(homeName(home))
                            + " holds only text subtitles");
            continue;
        }
        arguments.insert(arguments.end(), {"-map", "0:" + std::to_string(subtitle->index),
                                           "-c:s:" + std::to_string(outputIndex), codec});
        if (codec != "copy")
            notes.push_back(describe(*subtitle) + " converted to " + codec);
        ++outputIndex;
    }
}

/// Opus and Vorbis take surround sound only in the layouts their own channel
/// orders know; another layout of as many channels (5.1 with side speakers,
/// as AC-3 has it) is resampled into the nearest of those.
std::string surroundFilter(std::string_view encoder, int channels)
{
    // Mono and stereo need no choice of layout, and an empty result tells the caller to add no
    // filter option at all.
    if (channels <= 2 || (encoder != "libopus" && encoder != "libvorbis"))
        return {};
    return "aformat=channel_layouts=7.1|6.1|5.1|5.0|quad|3.0|stereo|mono";
}

RecipePlan refused(std::string reason)
{
    // A refusal carries no passes, so a caller must look at `refusal` before it runs anything.
    RecipePlan plan;
    plan.refusal = std::move(reason);
    return plan;
}

/// A first pass of two: the picture of `source` analysed with `videoOptions` (its map, encoder
/// and pass log included), for the second pass to spend its bits by; nothing is written.
RecipePass analysisPass(const std::string &source, const std::vector<std::string> &videoOptions)
{
    // destinationIndex stays unset: this pass ends in the null muxer, and the caller must not put
    // an output path in place of its "-".
    RecipePass pass;
    pass.arguments = {"-i", fileArgument(source)};
    pass.arguments.insert(pass.arguments.end(), videoOptions.begin(), videoOptions.end());
    // Sound and subtitles are switched off because only the picture is analysed; the statistics go
    // to the pass log named in `videoOptions`, where the second pass finds them.
    pass.arguments.insert(pass.arguments.end(), {"-pass", "1", "-an", "-sn", "-map_metadata", "-1", "-f", "null", "-"});
    return pass;
}

/// The even picture size filter when a 4:2:0 encoder would refuse an odd side.
std::vector<std::string> evenSizeFilter(const MediaStream &video)
{
    if (video.width % 2 == 0 && video.height % 2 == 0)
        return {};
    // Rounds each side down to the nearest even number: 1919x1081 becomes 1918x1080.
    return {"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2"};
}

/// The rate and buffer ceiling of a picture's level (kbit/s): 4.0 up to 1080p,
/// 5.0 up to 1440p, 5.1 beyond, with the same buffer-to-rate share as level 4.
std::pair<int, int> h264RateCeiling(const MediaStream &video)
{
    // The shorter side counts, so a portrait clip of 1080x1920 gets the same ceiling as 1920x1080.
    // The bound is 1088 because H.264 codes pictures in blocks of 16 lines, and 1080 lines are
    // stored as 1088.
    const int lines = std::min(video.width, video.height);
    if (lines <= 1088)
        return {20000, 25000};
    if (lines <= 1440)
        return {40000, 50000};
    return {60000, 75000};
}

// Builds the writing pass first and puts the analysis pass before it at the end, once it is known
// that the picture is encoded. Picture options are gathered apart from the other arguments so that
// both passes use the very same ones.
RecipePlan planVideo(const VideoTarget &target, const std::string &source, const std::string &destination,
                     const MediaFacts &facts, const std::string &passLogPrefix)
{
    const MediaStream *video = facts.first("video");
    if (!video)
        return refused("the source has no video stream, and this format writes video");

    RecipePlan plan;
    auto &args = plan.passes.emplace_back().arguments;
    // The source must stay the first two arguments: the caller inserts a window's length right
    // behind them.
    args = {"-i", fileArgument(source), "-map", "0:" + std::to_string(video->index)};
    std::string why;
    // What encodes the picture, the same in each pass.
    std::vector<std::string> videoOptions;
    if (videoFits(*video, target, why)) {
        plan.videoCopied = true;
        args.insert(args.end(), {"-c:v", "copy"});
        plan.notes.push_back(describe(*video) + " copied: it already is what this format writes (vídeo copiado)");
    } else {
        if (!why.empty())
            plan.notes.push_back(describe(*video) + " re-encoded: " + why);
        videoOptions = {"-c:v", std::string(target.encoder)};
        videoOptions.insert(videoOptions.end(), target.quality.begin(), target.quality.end());
        // A deep source is written with 10 bits even when it has 12. An 8-bit source is not
        // raised, and a target that does not keep depth brings everything to 8 bits.
        const bool deep = target.keepsDeepColour && video->bitDepth > 8;
        videoOptions.insert(videoOptions.end(), {"-pix_fmt", deep ? "yuv420p10le" : "yuv420p"});
        const auto filter = evenSizeFilter(*video);
        if (!filter.empty())
            plan.notes.push_back("picture rounded down to even sides, as 4:2:0 video needs");
        videoOptions.insert(videoOptions.end(), filter.begin(), filter.end());
        // Frames keep their own times: a phone's variable frame rate is neither padded nor thinned.
        videoOptions.insert(videoOptions.end(), {"-fps_mode", "vfr"});
        if (target.codec == "h264") {
            // Players promise a decoder level, not a quality: a grainy source at a
            // constant quality would otherwise ask for more than a 1080p player
            // reads (level 4's 20 Mbit/s), and grow to twice the size for grain
            // nobody sees.
            const auto [rate, buffer] = h264RateCeiling(*video);
            videoOptions.insert(videoOptions.end(), {"-maxrate:v", std::to_string(rate) + 'k', "-bufsize:v",
                                                     std::to_string(buffer) + 'k'});
            // The ceiling table is in kbit/s, the plan in bit/s: up to 1080p, 20000 becomes
            // 20,000,000 for the caller's report.
            plan.videoCeiling = std::int64_t(rate) * 1000;
            plan.videoCeilingBuffer = std::int64_t(buffer) * 1000;
        }
        // The log's prefix belongs to the shared options because both passes must name the same
        // files. The pass number differs, so it is added separately.
        if (target.twoPass)
            videoOptions.insert(videoOptions.end(), {"-passlogfile", passLogPrefix});
        args.insert(args.end(), videoOptions.begin(), videoOptions.end());
        if (target.twoPass)
            args.insert(args.end(), {"-pass", "2"});
    }

    int audioIndex = 0;
    for (const MediaStream *audio : facts.all("audio")) {
        // Each audio stream of the source is mapped, so this index matches the output's numbering.
        // The suffix ":a:0" ties an option to one stream, which lets one track be copied while the
        // next is encoded.
        const std::string stream = ":a:" + std::to_string(audioIndex++);
        args.insert(args.end(), {"-map", "0:" + std::to_string(audio->index)});
        if (audioFits(*audio, target.audioCodec, target.maxAudioChannels)) {
            plan.audioCopied = true;
            args.insert(args.end(), {"-c" + stream, "copy"});
            plan.notes.push_back(describe(*audio) + " copied (audio copiado)");
            continue;
        }
        args.insert(args.end(), {"-c" + stream, std::string(target.audioEncoder)});
        // Options come in pairs of name and value, and the stream suffix goes on the name: "-b"
        // and "160k" become "-b:a:0 160k".
        for (std::size_t i = 0; i + 1 < target.audioQuality.size(); i += 2)
            args.insert(args.end(), {target.audioQuality[i] + stream, target.audioQuality[i + 1]});
        if (audio->channels > target.maxAudioChannels)
            args.insert(args.end(), {"-ac" + stream, std::to_string(target.maxAudioChannels)});
        else if (const auto filter = surroundFilter(target.audioEncoder, audio->channels); !filter.empty())
            args.insert(args.end(), {"-filter" + stream, filter});
    }
    mapSubtitles(facts, target.home, args, plan.notes);
    args.insert(args.end(), {"-map_metadata", "0", "-map_chapters", "0"});
    args.insert(args.end(), target.extra.begin(), target.extra.end());
    // Taken just before the destination is appended, so that it is the destination's own position.
    plan.passes.back().destinationIndex = args.size();
    args.push_back(fileArgument(destination));
    // This must come last. The insertion moves the passes in memory, so `args` may not be used
    // after it; the destination index stays right because it counts within its own pass. The map
    // is put in front because the analysis pass has no other one.
    if (target.twoPass && !plan.videoCopied) {
        videoOptions.insert(videoOptions.begin(), {"-map", "0:" + std::to_string(video->index)});
        plan.passes.insert(plan.passes.begin(), analysisPass(source, videoOptions));
    }
    return plan;
}

/// Copies every stream into MKV or MP4, or says which stream the container cannot hold.
RecipePlan planCopy(Home home, const std::string &source, const std::string &destination, const MediaFacts &facts)
{
    RecipePlan plan;
    auto &args = plan.passes.emplace_back().arguments;
    args = {"-i", fileArgument(source)};
    // Per-stream options wait here until after "-c copy". FFmpeg lets the last matching option
    // win, so a "-c:s:0 mov_text" placed earlier would be overridden by the general copy.
    std::vector<std::string> codecs;
    int videoIndex = 0;
    int subtitleIndex = 0;
    bool any = false;
    for (const MediaStream &stream : facts.streams) {
        const std::string map = "0:" + std::to_string(stream.index);
        if (stream.type == "video") {
            // A real video or audio stream that does not fit refuses the whole copy, since
            // dropping it would lose content. A cover that does not fit is only left out, with a
            // note.
            if (home == Home::Mp4 && !stream.attachedPicture
                && !among({"h264", "hevc", "av1", "vp9", "mpeg4", "mpeg2video", "mpeg1video"}, stream.codec))
                return refused(describe(stream) + " cannot be stored in MP4 without re-encoding; the MKV copy can hold it");
            if (home == Home::Mp4 && stream.attachedPicture && !among({"mjpeg", "png"}, stream.codec)) {
                plan.notes.push_back(describe(stream) + " left out: MP4 holds covers only as JPEG or PNG");
                continue;
            }
            if (home == Home::Matroska && stream.rotation != 0)
                return refused(describe(stream) + " is turned " + std::to_string(stream.rotation)
                               + " degrees, which MKV cannot record without re-encoding; the MP4 copy keeps it");
            args.insert(args.end(), {"-map", map});
            if (stream.codec == "hevc" && home == Home::Mp4)
                codecs.insert(codecs.end(), {"-tag:v:" + std::to_string(videoIndex), "hvc1"});
            // Without this mark the cover could turn up as an ordinary video track in the output.
            if (stream.attachedPicture)
                codecs.insert(codecs.end(), {"-disposition:v:" + std::to_string(videoIndex), "attached_pic"});
            // Counts written video streams, covers included. A cover that was left out has already
            // skipped this line, so the numbers in the "-tag:v:N" and "-disposition:v:N" options
            // still match the output.
            ++videoIndex;
            any = true;
        } else if (stream.type == "audio") {
            if (home == Home::Mp4 && !among({"aac", "mp3", "ac3", "eac3", "alac", "opus", "dts", "mp2"}, stream.codec))
                return refused(describe(stream) + " cannot be stored in MP4 without re-encoding; the MKV copy can hold it");
            args.insert(args.end(), {"-map", map});
            any = true;
        } else if (stream.type == "subtitle") {
            std::string codec = "copy";
            if (home == Home::Mp4) {
                if (!isTextSubtitle(stream.codec))
                    return refused(describe(stream) + " cannot be stored in MP4, which holds only text subtitles; the MKV copy can hold it");
                if (stream.codec != "mov_text")
                    codec = "mov_text";
            } else if (stream.codec == "mov_text") {
                codec = "srt";
            }
            args.insert(args.end(), {"-map", map});
            if (codec != "copy") {
                codecs.insert(codecs.end(), {"-c:s:" + std::to_string(subtitleIndex), codec});
                plan.notes.push_back(describe(stream) + " converted to " + codec + " (text kept, styling may not be)");
            }
            ++subtitleIndex;
        } else if (stream.type == "attachment" && home == Home::Matroska) {
            // Attachments, such as the fonts that styled subtitles use, go only into Matroska, and
            // they do not count as something worth copying on their own.
            args.insert(args.end(), {"-map", map});
        } else {
            plan.notes.push_back(describe(stream) + " left out: it is neither picture, sound nor subtitle");
        }
    }
    if (!any)
        return refused("the source has no video or audio stream to copy");
    args.insert(args.end(), {"-c", "copy"});
    args.insert(args.end(), codecs.begin(), codecs.end());
    args.insert(args.end(), {"-map_metadata", "0", "-map_chapters", "0"});
    // Moves the index to the front of the file, so that playback can start before the whole file
    // has arrived.
    if (home == Home::Mp4)
        args.insert(args.end(), {"-movflags", "+faststart"});
    // The checksums of each cluster cost three times the copy itself (1.6 s of processor
    // against 0.4 s for 700 MB), and no player checks them.
    if (home == Home::Matroska)
        args.insert(args.end(), {"-write_crc32", "0"});
    plan.videoCopied = videoIndex > 0;
    plan.audioCopied = !facts.all("audio").empty();
    plan.notes.push_back(std::string(plan.videoCopied ? "every stream copied without re-encoding (vídeo copiado)"
                                                      : "every stream copied without re-encoding (audio copiado)"));
    plan.passes.back().destinationIndex = args.size();
    args.push_back(fileArgument(destination));
    return plan;
}

/// What one audio recipe writes.
struct AudioTarget
{
    std::string_view codec;
    std::string_view encoder;
    std::vector<std::string> quality;
    // False for the Ogg targets, Opus and Vorbis; planAudio then leaves the cover out and says so.
    bool holdsCover;
    int maxChannels = 8;
    std::vector<std::string> extra;
};

const AudioTarget *audioTarget(std::string_view name)
{
    static const AudioTarget aac{"aac", "aac", {"-b:a", "192k"}, true, 8, {"-movflags", "+faststart"}};
    static const AudioTarget opus{"opus", "libopus", {"-b:a", "128k"}, false, 8, {}};
    static const AudioTarget flac{"flac", "flac", {"-compression_level", "8"}, true, 8, {}};
    static const AudioTarget alac{"alac", "alac", {}, true, 8, {"-movflags", "+faststart"}};
    static const AudioTarget mp3{"mp3", "libmp3lame", {"-q:a", "2"}, true, 2, {"-id3v2_version", "3"}};
    static const AudioTarget vorbis{"vorbis", "libvorbis", {"-q:a", "6"}, false, 8, {}};
    if (name == "m4a-aac")
        return &aac;
    if (name == "opus")
        return &opus;
    if (name == "flac")
        return &flac;
    if (name == "m4a-alac")
        return &alac;
    if (name == "mp3-vbr")
        return &mp3;
    if (name == "ogg-vorbis")
        return &vorbis;
    return nullptr;
}

RecipePlan planAudio(const AudioTarget &target, const std::string &source, const std::string &destination,
                     const MediaFacts &facts)
{
    const MediaStream *audio = facts.first("audio");
    if (!audio)
        return refused("the source has no audio stream, and this format writes only sound");
    RecipePlan plan;
    plan.audioOnly = true;
    auto &args = plan.passes.emplace_back().arguments;
    args = {"-i", fileArgument(source), "-map", "0:" + std::to_string(audio->index)};
    if (facts.all("audio").size() > 1)
        plan.notes.push_back("only the first audio stream is kept, " + describe(*audio));
    // For M4A, AAC is copied whatever its profile or channel count, unlike in the video recipes:
    // encoding it again could only lose quality.
    if (audioFits(*audio, target.codec, target.maxChannels) || (target.codec == "aac" && audio->codec == "aac")) {
        plan.audioCopied = true;
        args.insert(args.end(), {"-c:a", "copy"});
        plan.notes.push_back(describe(*audio) + " copied (audio copiado)");
    } else {
        args.insert(args.end(), {"-c:a", std::string(target.encoder)});
        args.insert(args.end(), target.quality.begin(), target.quality.end());
        if (audio->channels > target.maxChannels)
            args.insert(args.end(), {"-ac", std::to_string(target.maxChannels)});
        else if (const auto filter = surroundFilter(target.encoder, audio->channels); !filter.empty())
            args.insert(args.end(), {"-filter:a", filter});
    }
    const MediaStream *cover = facts.cover();
    if (cover && target.holdsCover && among({"mjpeg", "png"}, cover->codec)) {
        // The cover is the only picture mapped, so it is video stream 0 of the output.
        args.insert(args.end(), {"-map", "0:" + std::to_string(cover->index), "-c:v", "copy",
                                 "-disposition:v:0", "attached_pic"});
    } else {
        if (cover)
            plan.notes.push_back("the cover picture is left out: this container keeps tags only");
        args.push_back("-vn");
    }
    args.insert(args.end(), {"-map_metadata", "0"});
    args.insert(args.end(), target.extra.begin(), target.extra.end());
    plan.passes.back().destinationIndex = args.size();
    args.push_back(fileArgument(destination));
    return plan;
}

// A share of the budget kept for the container's own bytes.
constexpr double ContainerShare = 0.965;
// Below this the picture is no longer watchable even at 360 lines.
constexpr std::int64_t MinVideoBitrate = 150'000;
// Sound gets a tenth of the total within these bounds: the floor holds below a total of 480
// kbit/s, the cap above 1280 kbit/s.
constexpr std::int64_t MinAudioBitrate = 48'000;
constexpr std::int64_t MaxAudioBitrate = 128'000;

/// The height the picture is shared at for a video bitrate: a larger picture
/// at a low rate looks worse than a smaller one.
int sharedHeight(std::int64_t videoBitrate, int sourceHeight)
{
    int height = 360;
    if (videoBitrate >= 2'000'000)
        height = 1080;
    else if (videoBitrate >= 1'000'000)
        height = 720;
    else if (videoBitrate >= 500'000)
        height = 480;
    // The picture is never enlarged: 1.1 Mbit/s allows 720 lines, but a source of 480 lines stays
    // at 480.
    return std::min(height, sourceHeight);
}

/// The most a picture of `height` lines needs; a short source does not fill the budget with waste.
std::int64_t enoughBitrate(int height)
{
    return height >= 1080 ? 8'000'000 : height >= 720 ? 5'000'000 : height >= 480 ? 2'500'000 : 1'200'000;
}

} // namespace

// Splits a byte limit into bitrates. `seconds` must be above 0, which planSizeLimited checks
// beforehand. For 25,000,000 bytes over 600 s with sound, the total is 25,000,000 * 8 * 0.965 /
// 600, about 321,667 bit/s; a tenth is below the audio floor, so sound gets 48,000 and the picture
// 273,667, which is shown at 360 lines.
SizeBudget PlanSizeBudget(std::int64_t limit, double seconds, bool hasAudio, int sourceHeight, double budgetScale)
{
    SizeBudget budget;
    // The length at which both streams sit at their lowest rates: 193,000,000 usable bits over
    // 198,000 bit/s give about 975 s for 25 MB with sound. The retry's scale is left out of it.
    budget.longestSeconds =
        double(limit) * 8 * ContainerShare / double(MinVideoBitrate + (hasAudio ? MinAudioBitrate : 0));
    const double totalBitrate = double(limit) * 8 * ContainerShare * budgetScale / seconds;
    budget.audioBitrate =
        hasAudio ? std::clamp<std::int64_t>(std::llround(totalBitrate * 0.1), MinAudioBitrate, MaxAudioBitrate) : 0;
    budget.videoBitrate = std::llround(totalBitrate) - budget.audioBitrate;
    budget.watchable = budget.videoBitrate >= MinVideoBitrate;
    // The height follows from the full share, and the cap on the next line from the height, so the
    // order matters. An unknown source height counts as 1080.
    budget.height = sharedHeight(budget.videoBitrate, sourceHeight > 0 ? sourceHeight : 1080);
    budget.videoBitrate = std::min(budget.videoBitrate, enoughBitrate(budget.height));
    return budget;
}

namespace {

RecipePlan planSizeLimited(std::int64_t limit, const std::string &source, const std::string &destination,
                           const MediaFacts &facts, const std::string &passLogPrefix, double budgetScale)
{
    const MediaStream *video = facts.first("video");
    if (!video)
        return refused("the source has no video stream, and this format writes video");
    if (facts.duration <= 0)
        return refused("the source does not say how long it is, so no bitrate can keep it under "
                       + std::to_string(limit / 1'000'000) + " MB");
    const MediaStream *audio = facts.first("audio");
    // FFmpeg turns the picture before it filters it, so for a quarter turn the stored width is the
    // height the scale filter sees.
    const int sourceHeight = std::abs(video->rotation) == 90 ? video->width : video->height;
    const SizeBudget budget = PlanSizeBudget(limit, facts.duration, audio != nullptr, sourceHeight, budgetScale);
    // A second attempt with a smaller scale can also end here, when the first one was only just
    // watchable.
    if (!budget.watchable) {
        return refused("the source lasts " + std::to_string(std::lround(facts.duration)) + " s, too long for "
                       + std::to_string(limit / 1'000'000) + " MB at a watchable quality (at most about "
                       + std::to_string(std::lround(budget.longestSeconds)) + " s fit)");
    }
    const std::int64_t videoBitrate = budget.videoBitrate;
    const std::int64_t audioBitrate = budget.audioBitrate;
    const int height = budget.height;
    const std::string rate = std::to_string(videoBitrate / 1000) + "k";

    RecipePlan plan;
    // Only a plan with a limit has its finished file measured. If 25 MB came out at 26,000,000
    // bytes, the caller plans again with a scale of 0.97 * 25 / 26, about 0.933.
    plan.sizeLimit = limit;
    // Shared by both passes, because the second spends its bits by what the first saw in the same
    // frames at the same rate. Rates are cut to whole kbit/s, which errs below the budget. A
    // source of 355 lines gets 354, the even number below.
    const std::vector<std::string> common = {
        "-map", "0:" + std::to_string(video->index), "-c:v", "libx264", "-preset", "medium", "-b:v", rate,
        "-maxrate:v", std::to_string(videoBitrate * 2 / 1000) + "k", "-bufsize:v", std::to_string(videoBitrate * 2 / 1000) + "k",
        "-pix_fmt", "yuv420p", "-profile:v", "high",
        // Even sides at most `height` lines tall, never enlarged; the width follows the picture's shape.
        "-vf", "scale=-2:'min(" + std::to_string(height) + ",trunc(ih/2)*2)'", "-fpsmax", "30",
        // Both passes must see the same frames, whatever each muxer would pick.
        "-fps_mode", "cfr",
        "-passlogfile", passLogPrefix};
    plan.passes.push_back(analysisPass(source, common));

    auto &second = plan.passes.emplace_back().arguments;
    second = {"-i", fileArgument(source)};
    second.insert(second.end(), common.begin(), common.end());
    second.insert(second.end(), {"-pass", "2"});
    if (audio) {
        // Only the first audio stream is mapped, and it is written as stereo whatever its
        // channels; further tracks and subtitles are left out, as the budget has no share for
        // them.
        second.insert(second.end(), {"-map", "0:" + std::to_string(audio->index), "-c:a", "aac", "-b:a",
                                     std::to_string(audioBitrate / 1000) + "k", "-ac", "2"});
    }
    second.insert(second.end(), {"-map_metadata", "0", "-movflags", "+faststart"});
    plan.passes.back().destinationIndex = second.size();
    second.push_back(fileArgument(destination));
    plan.notes.push_back("two passes at " + rate + "bit/s for the video, " + std::to_string(audioBitrate / 1000)
                         + "k for the sound, at most " + std::to_string(height) + " lines, to stay under "
                         + std::to_string(limit / 1'000'000) + " MB");
    return plan;
}

} // namespace

// A name listed here also needs its branch in videoTarget, audioTarget or PlanRecipe; without one
// IsRecipe accepts it, yet PlanRecipe refuses it as unknown.
const std::vector<std::string_view> &RecipeNames()
{
    static const std::vector<std::string_view> names = {
        "mp4-h264", "mp4-h265", "webm-vp9", "mkv-av1", "mp4-25mb", "mp4-10mb", "mkv-copy",
        "mp4-copy", "m4a-aac", "opus", "flac", "m4a-alac", "mp3-vbr", "ogg-vorbis"};
    return names;
}

bool IsRecipe(std::string_view name)
{
    const auto &names = RecipeNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

RecipePlan PlanRecipe(std::string_view name, const std::string &source, const std::string &destination,
                      const MediaFacts &facts, const std::string &passLogPrefix, double budgetScale)
{
    // Checked first: an unreadable source yields no streams, and a planner would otherwise blame a
    // missing video or audio stream.
    if (!facts.error.empty())
        return refused("FFmpeg cannot read the source: " + facts.error);
    if (const VideoTarget *target = videoTarget(name))
        return planVideo(*target, source, destination, facts, passLogPrefix);
    if (const AudioTarget *target = audioTarget(name))
        return planAudio(*target, source, destination, facts);
    // Megabytes are decimal here, 1,000,000 bytes each. The budget scale reaches only the two
    // size-limited recipes; the others ignore it.
    if (name == "mp4-25mb")
        return planSizeLimited(25'000'000, source, destination, facts, passLogPrefix, budgetScale);
    if (name == "mp4-10mb")
        return planSizeLimited(10'000'000, source, destination, facts, passLogPrefix, budgetScale);
    if (name == "mkv-copy")
        return planCopy(Home::Matroska, source, destination, facts);
    if (name == "mp4-copy")
        return planCopy(Home::Mp4, source, destination, facts);
    return refused("no such format: " + std::string(name));
}
