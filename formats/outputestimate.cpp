#include "outputestimate.h"
#include "recipes.h"
#include "requestcheck.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using Kind = StreamDescription::Kind;
using Basis = OutputEstimate::Basis;

// What FFmpeg's encoders spend when no bitrate is given (measured with Debian's
// FFmpeg 5.1 on a stereo tone: libmp3lame 128 kb/s, aac 128, wmav2 128, ac3 192,
// mp2 384); the video encoders these formats name all start from libavcodec's
// 200 kb/s.
constexpr qint64 DefaultVideoBitrate = 200'000;

qint64 defaultAudioBitrate(const QString &codec, int channels)
{
    if (codec == QLatin1String("mp2"))
        return channels == 1 ? 192'000 : 384'000;
    if (codec == QLatin1String("ac3"))
        return channels == 1 ? 96'000 : channels <= 2 ? 192'000 : 448'000;
    // libopus starts at 96 kb/s for stereo; libvorbis's default quality 3 averages about 112.
    if (codec == QLatin1String("opus"))
        return 96'000;
    if (codec == QLatin1String("vorbis"))
        return 112'000;
    return 128'000;
}

/// The codec FFmpeg writes into a container when the format names none.
QString containerAudioCodec(const QString &extension)
{
    static const QHash<QString, QString> codecs = {
        {".avi", "mp3"}, {".mpg", "mp2"}, {".ts", "mp2"}, {".wmv", "wmav2"}, {".rm", "ac3"}, {".flv", "mp3"},
        {".3gp", "amr_nb"}, {".3g2", "amr_nb"}, {".mp3", "mp3"}, {".wav", "pcm_s16le"}, {".mkv", "vorbis"},
        {".webm", "opus"}, {".ogg", "vorbis"}, {".opus", "opus"}, {".flac", "flac"},
    };
    return codecs.value(extension, QStringLiteral("aac"));
}

/// Containers that hold sound only: a source's picture is left out.
/// Video encoders that keep to the bitrate they are given; the others (lossless,
/// raw, or codecs FFmpeg only decodes) write what the picture takes.
bool followsVideoBitrate(const QString &codec)
{
    static const QSet<QString> codecs = {
        "mpeg4", "xvid", "h264", "hevc", "vp8", "vp9", "av1", "flv", "h261", "h263", "h263p", "mpeg1video",
        "mpeg2video", "mpegvideo", "msmpeg4", "msmpeg4v1", "msmpeg4v2", "wmv1", "wmv2", "rv10", "rv20", "mjpeg",
        "theora", "snow", "svq1"};
    return codecs.contains(codec);
}

bool followsAudioBitrate(const QString &codec)
{
    static const QSet<QString> codecs = {"ac3", "aac", "mp2", "mp3", "wmav1", "wmav2", "opus", "vorbis",
                                         "amr_nb", "real_144"};
    return codecs.contains(codec);
}

/// Bits a PCM sample takes, or 0 for a codec that is not plain PCM.
int pcmBits(const QString &codec)
{
    if (!codec.startsWith(QLatin1String("pcm_")))
        return 0;
    if (codec == QLatin1String("pcm_alaw") || codec == QLatin1String("pcm_mulaw") || codec.contains(u'8'))
        return 8;
    if (codec.contains(QLatin1String("24")))
        return 24;
    if (codec.contains(QLatin1String("32")))
        return 32;
    return 16;
}

qint64 kilobits(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? std::llround(value * 1000) : 0;
}

OutputEstimate none(const QString &reason)
{
    OutputEstimate estimate;
    estimate.reason = reason;
    return estimate;
}

OutputEstimate needsSamples(const QString &reason)
{
    OutputEstimate estimate;
    estimate.basis = Basis::NeedsSamples;
    estimate.reason = reason;
    return estimate;
}

OutputEstimate fromBitrates(qint64 video, qint64 audio, double duration)
{
    OutputEstimate estimate;
    estimate.basis = Basis::Bitrates;
    estimate.videoBitrate = video;
    estimate.audioBitrate = audio;
    estimate.bytes = std::llround(double(video + audio) * duration / 8);
    return estimate;
}

/// The video bitrate of a source's stream: the stream's own, or the file's less its sound.
qint64 sourceVideoBitrate(const MediaDescription &source)
{
    const StreamDescription *video = source.first(Kind::Video);
    if (!video)
        return 0;
    if (video->bitRate > 0)
        return video->bitRate;
    qint64 rest = source.bitRate;
    for (const StreamDescription &stream : source.streams) {
        if (stream.kind == Kind::Audio)
            rest -= stream.bitRate;
    }
    return std::max<qint64>(rest, 0);
}

OutputEstimate sizeLimited(qint64 limit, const MediaDescription &source)
{
    const StreamDescription *video = source.first(Kind::Video);
    if (!video)
        return none(QStringLiteral("the source has no video stream, and this format writes video"));
    // The converter's own sums, so that the estimate is what the conversion will spend.
    const int sourceHeight = std::abs(video->rotation) == 90 ? video->width : video->height;
    const SizeBudget budget =
        PlanSizeBudget(limit, source.duration, source.first(Kind::Audio) != nullptr, sourceHeight);
    if (!budget.watchable)
        return none(QStringLiteral("the source is too long for %1 MB at a watchable quality").arg(limit / 1'000'000));
    // The recipe's rates are whole kbit/s.
    OutputEstimate estimate =
        fromBitrates(budget.videoBitrate / 1000 * 1000, budget.audioBitrate / 1000 * 1000, source.duration);
    estimate.basis = Basis::SizeLimit;
    estimate.bytes = std::min(estimate.bytes, limit);
    return estimate;
}

/// One of today's recipes, named by its TargetFormat.
OutputEstimate recipe(const QString &name, const MediaDescription &source)
{
    if (name == QLatin1String("mp4-25mb"))
        return sizeLimited(25'000'000, source);
    if (name == QLatin1String("mp4-10mb"))
        return sizeLimited(10'000'000, source);
    if (name == QLatin1String("mkv-copy") || name == QLatin1String("mp4-copy")) {
        if (source.size < 0)
            return none(QStringLiteral("the source's size is unknown"));
        OutputEstimate estimate;
        estimate.basis = Basis::Copy;
        estimate.bytes = source.size;
        return estimate;
    }
    if (name == QLatin1String("flac") || name == QLatin1String("m4a-alac"))
        return needsSamples(QStringLiteral("lossless sound takes what the sound needs"));
    // The sound recipes: the nominal rate of each encoder's setting (LAME V2 averages
    // about 190 kb/s, Vorbis q6 about 192), or the source's own when it is copied.
    struct Sound { const char *recipe; const char *codec; qint64 bitrate; };
    static const Sound sounds[] = {{"m4a-aac", "aac", 192'000}, {"opus", "opus", 128'000},
                                   {"mp3-vbr", "mp3", 190'000}, {"ogg-vorbis", "vorbis", 192'000}};
    for (const Sound &sound : sounds) {
        if (name != QLatin1String(sound.recipe))
            continue;
        const StreamDescription *audio = source.first(Kind::Audio);
        if (!audio)
            return none(QStringLiteral("the source has no audio stream, and this format writes only sound"));
        qint64 bitrate = sound.bitrate;
        if (audio->codec == QLatin1String(sound.codec) && audio->bitRate > 0)
            bitrate = audio->bitRate;
        return fromBitrates(0, bitrate, source.duration);
    }
    return needsSamples(QStringLiteral("a quality-bound format"));
}

/// What the format's bitrates or the source's size tell, or that only samples can.
OutputEstimate fromDescription(const WindowChoices &choices, const MediaDescription &source)
{
    if (!source.isDescribed())
        return none(source.failureTextEnglish());
    if (source.duration <= 0)
        return none(QStringLiteral("the source does not say how long it is"));

    const std::optional<JobOptions> assembled = FormatOptions(choices);
    if (!assembled)
        return none(QStringLiteral("no such format"));
    const JobOptions &options = *assembled;
    if (const QString target = options.text(JobField::TargetFormat); !target.isEmpty())
        return recipe(target, source);
    if (options.SameQuality)
        return needsSamples(QStringLiteral("\"Misma Calidad\" keeps a quality, not a bitrate"));

    const QString extension = options.text(JobField::DestFile).toLower();
    qint64 video = 0;
    if (source.first(Kind::Video) && !IsSoundOnlyExtension(extension)) {
        const QString codec = options.text(JobField::VideoCodec);
        if (codec == QLatin1String("copy")) {
            video = sourceVideoBitrate(source);
            if (video <= 0)
                return none(QStringLiteral("the source's video bitrate is unknown"));
        } else if (!codec.isEmpty() && !followsVideoBitrate(codec)) {
            return needsSamples(QStringLiteral("the video codec %1 does not keep to a bitrate").arg(codec));
        } else {
            video = kilobits(options.text(JobField::VideoBitrate));
            if (video <= 0)
                video = DefaultVideoBitrate;
        }
    }

    qint64 audio = 0;
    if (const StreamDescription *sound = source.first(Kind::Audio)) {
        QString codec = options.text(JobField::AudioCodec);
        if (codec.isEmpty())
            codec = containerAudioCodec(extension);
        const int asked = options.text(JobField::AudioChannels).toInt();
        const int channels = asked > 0 ? asked : std::max(sound->channels, 1);
        if (codec == QLatin1String("copy")) {
            audio = sound->bitRate;
            if (audio <= 0)
                return none(QStringLiteral("the source's audio bitrate is unknown"));
        } else if (const int bits = pcmBits(codec); bits > 0) {
            const int rate = options.text(JobField::AudioSamples).toInt();
            audio = qint64(rate > 0 ? rate : sound->sampleRate) * bits * channels;
        } else if (codec == QLatin1String("amr_nb")) {
            // AMR's highest mode; the encoder takes the nearest mode to what is asked.
            audio = std::min<qint64>(kilobits(options.text(JobField::AudioBitrate)), 12'200);
            if (audio <= 0)
                audio = 12'200;
        } else if (!followsAudioBitrate(codec)) {
            return needsSamples(QStringLiteral("the audio codec %1 does not keep to a bitrate").arg(codec));
        } else {
            audio = kilobits(options.text(JobField::AudioBitrate));
            if (audio <= 0)
                audio = defaultAudioBitrate(codec, channels);
        }
    }
    if (video == 0 && audio == 0)
        return none(QStringLiteral("nothing of the source would be written"));
    return fromBitrates(video, audio, source.duration);
}

} // namespace

OutputEstimate EstimateOutput(const WindowChoices &choices, const MediaDescription &source)
{
    OutputEstimate estimate = fromDescription(choices, source);
    // Samples of a request that cannot work would only be refused by the converter: the
    // description already tells why, as it tells the window and the queue.
    if (estimate.basis == OutputEstimate::Basis::NeedsSamples) {
        if (const RequestProblem problem = CheckRequest(choices, source); problem.isProblem())
            return none(problem.detail);
    }
    return estimate;
}

} // namespace velmora
