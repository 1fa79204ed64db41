#pragma once

#include <QString>

#include <array>
#include <cstddef>

/// The text options of a conversion job, in the order the job declares them.
/// Every value is passed to the converter unchanged; the empty text means "not set".
enum class JobField {
    RateControlBuffer,
    VideoBitrateTolerance,
    TargetFormat,
    GroupOfPictureSize,
    VideoQuantiserScale,
    MaxVideoBitrate,
    SourceFile,
    DestFile,
    VideoSize,
    VideoBitrate,
    VideoFrameRate,
    VideoCodec,
    VideoFourCCTag,
    VideoAspectRatio,
    ForceFormat,
    AudioBitrate,
    AudioCodec,
    AudioFourCCTag,
    AudioSamples,
    AudioChannels,
};
inline constexpr std::size_t JobFieldCount = 20;

/// The job's two on/off options.
enum class JobSwitch {
    DeInterlace,
    SameQuality,
};

/// Anything that takes a job's options: the conversion job itself, or a plain
/// JobOptions value where a test wants to look at what was assigned.
class JobTarget
{
public:
    virtual ~JobTarget() = default;
    virtual void setText(JobField field, const QString &value) = 0;
    virtual void setSwitch(JobSwitch which, bool on) = 0;
};

/// The options of one job as a value. A new value has every text empty and both switches off.
struct JobOptions final : JobTarget
{
    std::array<QString, JobFieldCount> texts;
    bool DeInterlace = false;
    bool SameQuality = false;

    const QString &text(JobField field) const { return texts[static_cast<std::size_t>(field)]; }
    void setText(JobField field, const QString &value) override { texts[static_cast<std::size_t>(field)] = value; }
    void setSwitch(JobSwitch which, bool on) override
    {
        (which == JobSwitch::DeInterlace ? DeInterlace : SameQuality) = on;
    }
    bool operator==(const JobOptions &other) const
    {
        return texts == other.texts && DeInterlace == other.DeInterlace && SameQuality == other.SameQuality;
    }
};
