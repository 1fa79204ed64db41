/*
 * Holds the output formats as a constant table and copies one of them onto a conversion job. A row
 * is plain data: option texts, an extension and one flag, so a new format needs a row and no new
 * code path. ApplyPreset walks the list that rows() hands out, writes the matching row's texts
 * into the job and returns the extension, from which the caller builds the destination name. The
 * job is the one thing changed here; the table stays as it was built.
 */
#include "presettable.h"

namespace PresetTable {

namespace {

using F = JobField;

// Each inner brace fills a Preset member by member in the order the struct declares them: name,
// extension, texts, switchesOn. Name and extension are both strings, so swapping them, here or in
// the struct, would still compile and break every lookup. Values are texts even where they look
// like numbers, and "29.97" reaches the job exactly as written. A field missing from a row is not
// reset: "iPOD Nano (MP3)" assigns AudioCodec alone, and whatever size or bitrate the job already
// held stays.
QList<Preset> buildRows()
{
    // Position matters as well as content. The first 28 rows must be the device and container
    // targets, because DevicePresetCount says where they end: index 27 is "MP3 Sound (MP3)" and
    // index 28 is "MP4 H.264 + AAC (tamaño original)". Adding or removing a row before that
    // boundary means changing the constant too. A row with TargetFormat is also checked
    // differently before converting: CheckRequest asks for that recipe's plan, while for a row
    // without it only the extension and the source's streams count.
    return {
        {"AVI (MPEG4-DivX-Compatible)", ".avi",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "360"},
          {F::AudioBitrate, "48"}, {F::AudioSamples, "22050"}, {F::AudioChannels, "2"}},
         true},
        {"AVI (MPEG4-DivX-Best Quality)", ".avi",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "360"},
          {F::AudioChannels, "2"}},
         true},
        {"AVI (MPEG4-XviD-Compatible)", ".avi",
         {{F::VideoCodec, "xvid"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "360"},
          {F::AudioBitrate, "48"}, {F::AudioSamples, "22050"}, {F::AudioChannels, "2"}},
         true},
        {"AVI (MPEG4-XviD-Best Quality)", ".avi",
         {{F::VideoCodec, "xvid"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "360"},
          {F::AudioChannels, "2"}},
         true},
        {"iPOD Video (320x240) MPEG4", ".mpg",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "320x240"}, {F::VideoBitrate, "512"}, {F::VideoAspectRatio, "4:3"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "64"}, {F::AudioSamples, "44100"}, {F::AudioChannels, "2"}},
         false},
        {"iPOD Video2 (640x480) MPEG4", ".mpg",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "640x480"}, {F::VideoBitrate, "1200"}, {F::VideoAspectRatio, "4:3"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "80"}, {F::AudioSamples, "44100"}, {F::AudioChannels, "2"}},
         false},
        {"iPhone Video", ".mpg",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "320x240"}, {F::VideoBitrate, "1200"}, {F::VideoAspectRatio, "4:3"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "80"}, {F::AudioSamples, "44100"}, {F::AudioChannels, "2"}},
         false},
        {"iPOD Nano (MP3)", ".mp3", {{F::AudioCodec, "mp3"}}, false},
        {"iPOD Mini (MP3)", ".mp3", {{F::AudioCodec, "mp3"}}, false},
        {"iPOD Shuffle (MP3)", ".mp3", {{F::AudioCodec, "mp3"}}, false},
        {"MPEG (Max Compatible)", ".mpg",
         {{F::VideoCodec, "mpeg1video"}, {F::VideoFrameRate, "29.97"}, {F::AudioSamples, "44100"},
          {F::AudioChannels, "2"}},
         true},
        {"MPEG (Best Quality)", ".mpg",
         {{F::VideoCodec, "mpeg1video"}, {F::VideoFrameRate, "29.97"}, {F::AudioChannels, "2"}}, true},
        {"WMV(WindowsMedia-Compatible)", ".wmv",
         {{F::VideoCodec, "wmv2"}, {F::AudioSamples, "44100"}, {F::AudioChannels, "2"}}, true},
        {"WMV(WindowsMedia-Best Quality)", ".wmv", {{F::VideoCodec, "wmv2"}, {F::AudioChannels, "2"}}, true},
        {"RM (RealONE/RealPlayer)", ".rm",
         {{F::VideoCodec, "rv20"}, {F::AudioSamples, "44100"}, {F::AudioChannels, "2"}}, true},
        {"QuickTime MOV", ".mov",
         {{F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "360"}, {F::AudioCodec, "aac"},
          {F::AudioBitrate, "48"}, {F::AudioSamples, "44100"}, {F::AudioChannels, "2"}},
         true},
        {"FLV (Flash Live Video)", ".flv",
         {{F::VideoCodec, "h263"}, {F::VideoSize, "352x288"}, {F::VideoFrameRate, "25"}, {F::VideoBitrate, "360"},
          {F::AudioCodec, "mp3"}, {F::AudioBitrate, "64"}, {F::AudioSamples, "22050"}, {F::AudioChannels, "1"}},
         false},
        {"Sony PSP (Normal)", ".avi",
         {{F::VideoCodec, "xvid"}, {F::VideoSize, "368x208"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "512"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "64"}, {F::AudioSamples, "24000"}, {F::AudioChannels, "2"}},
         false},
        {"Sony PSP (Excellent Quality)", ".avi",
         {{F::VideoCodec, "xvid"}, {F::VideoSize, "368x208"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "768"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "64"}, {F::AudioSamples, "24000"}, {F::AudioChannels, "2"}},
         false},
        {"Sony PSP (Minimal Size)", ".avi",
         {{F::VideoCodec, "xvid"}, {F::VideoSize, "160x112"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "216"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "64"}, {F::AudioSamples, "24000"}, {F::AudioChannels, "2"}},
         false},
        {"Sony PSP (PSP AVC)", ".avi",
         {{F::VideoCodec, "h264"}, {F::VideoSize, "368x208"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "400"},
          {F::GroupOfPictureSize, "250"}, {F::VideoQuantiserScale, "25"}, {F::MaxVideoBitrate, "1500"},
          {F::RateControlBuffer, "128"}, {F::AudioCodec, "aac"}, {F::AudioBitrate, "128"}, {F::AudioSamples, "48000"},
          {F::AudioChannels, "2"}},
         false},
        {"Zune MPEG-4 Video", ".avi",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "1500"},
          {F::AudioCodec, "aac"}, {F::AudioBitrate, "128"}, {F::AudioSamples, "48000"}, {F::AudioChannels, "2"}},
         false},
        {"Zune MPEG-4 AVC", ".avi",
         {{F::VideoCodec, "h264"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "1500"},
          {F::GroupOfPictureSize, "250"}, {F::VideoQuantiserScale, "25"}, {F::MaxVideoBitrate, "1500"},
          {F::RateControlBuffer, "128"}, {F::AudioCodec, "aac"}, {F::AudioBitrate, "64"}, {F::AudioSamples, "48000"},
          {F::AudioChannels, "2"}},
         false},
        {"Zune WMV", ".wmv",
         {{F::VideoCodec, "wmv2"}, {F::VideoSize, "320x240"}, {F::VideoFrameRate, "29.97"}, {F::VideoBitrate, "1500"},
          {F::AudioCodec, "mp3"}, {F::AudioBitrate, "128"}, {F::AudioSamples, "48000"}, {F::AudioChannels, "2"}},
         false},
        {"3GP (for Mobile)", ".3gp",
         {{F::VideoCodec, "h263"}, {F::VideoSize, "176x144"}, {F::VideoFrameRate, "11"}, {F::VideoBitrate, "120"},
          {F::VideoBitrateTolerance, "60"}, {F::AudioCodec, "amr_nb"}, {F::AudioBitrate, "48"},
          {F::AudioSamples, "8000"}, {F::AudioChannels, "1"}},
         false},
        {"3G2 (for Mobile)", ".3g2",
         {{F::VideoCodec, "mpeg4"}, {F::VideoSize, "176x144"}, {F::VideoFrameRate, "11"}, {F::VideoBitrate, "120"},
          {F::VideoBitrateTolerance, "60"}, {F::AudioCodec, "amr_nb"}, {F::AudioBitrate, "48"},
          {F::AudioSamples, "8000"}, {F::AudioChannels, "1"}},
         false},
        // 41000 is not a usual sample rate, but it is what this target has always sent.
        {"WAVE Sound (WAV)", ".wav",
         {{F::ForceFormat, "wav"}, {F::AudioCodec, "pcm_s16le"}, {F::AudioBitrate, "128"}, {F::AudioSamples, "41000"},
          {F::AudioChannels, "2"}},
         false},
        {"MP3 Sound (MP3)", ".mp3",
         {{F::ForceFormat, "mp3"}, {F::AudioCodec, "mp3"}, {F::AudioBitrate, "128"}, {F::AudioSamples, "44100"},
          {F::AudioChannels, "2"}},
         false},

        // Today's targets. Each names a recipe of the converter's, which looks
        // at the source first: streams that already are what the target writes
        // are copied, the rest encoded at a quality chosen from what the
        // well-known converters ship, tags and covers kept.
        {"MP4 H.264 + AAC (tamaño original)", ".mp4", {{F::TargetFormat, "mp4-h264"}}, false},
        {"MP4 H.265/HEVC + AAC (tamaño original)", ".mp4", {{F::TargetFormat, "mp4-h265"}}, false},
        {"WebM VP9 + Opus (tamaño original)", ".webm", {{F::TargetFormat, "webm-vp9"}}, false},
        {"MKV AV1 + Opus (tamaño original)", ".mkv", {{F::TargetFormat, "mkv-av1"}}, false},
        {"MP4 para compartir (hasta 25 MB)", ".mp4", {{F::TargetFormat, "mp4-25mb"}}, false},
        {"MP4 para compartir (hasta 10 MB)", ".mp4", {{F::TargetFormat, "mp4-10mb"}}, false},
        {"MKV (copiar sin recodificar)", ".mkv", {{F::TargetFormat, "mkv-copy"}}, false},
        {"MP4 (copiar sin recodificar)", ".mp4", {{F::TargetFormat, "mp4-copy"}}, false},
        {"M4A Audio (AAC)", ".m4a", {{F::TargetFormat, "m4a-aac"}}, false},
        {"Opus Audio (Opus)", ".opus", {{F::TargetFormat, "opus"}}, false},
        {"FLAC Audio (sin pérdida)", ".flac", {{F::TargetFormat, "flac"}}, false},
        {"ALAC Audio (sin pérdida, M4A)", ".m4a", {{F::TargetFormat, "m4a-alac"}}, false},
        {"MP3 Audio (VBR alta calidad)", ".mp3", {{F::TargetFormat, "mp3-vbr"}}, false},
        {"Ogg Vorbis Audio (Vorbis)", ".ogg", {{F::TargetFormat, "ogg-vorbis"}}, false},
    };
}

} // namespace

// Returns a reference to the single shared table, so callers may keep references to its rows for
// as long as the program runs normally.
const QList<Preset> &rows()
{
    // A static local is built on the first call, and the language guarantees that this happens
    // once even when threads race to it. Code that runs during static initialisation can therefore
    // call rows() without depending on the order in which source files are initialised.
    static const QList<Preset> table = buildRows();
    return table;
}

// A linear search in which the first row with the name wins, so names must stay unique or the
// later row could not be reached. For "FLV (Flash Live Video)" it assigns eight texts, from codec
// "h263" to one audio channel, leaves both switches alone and returns ".flv".
std::optional<QString> ApplyPreset(const QString &name, JobTarget &job)
{
    for (const Preset &preset : rows()) {
        // The comparison is exact: "iphone video" does not find "iPhone Video". Renaming a row
        // therefore breaks any caller that still holds the old name.
        if (preset.name != name)
            continue;
        // Nothing is written to the job before a row has matched. AssembleRequest relies on this
        // when it goes on to try the custom format, or gives up, with the same job.
        for (const auto &[field, value] : preset.texts)
            job.setText(field, value);
        // A false flag means "leave alone", not "turn off": a switch already on in the job
        // survives a preset that does not ask for it.
        if (preset.switchesOn) {
            job.setSwitch(JobSwitch::SameQuality, true);
            job.setSwitch(JobSwitch::DeInterlace, true);
        }
        // The dot is part of the extension, so OutputName can append it directly.
        return preset.extension;
    }
    // Tells an unknown name apart from a preset, which gives an extension.
    return std::nullopt;
}

} // namespace PresetTable
