#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One stream of a source as FFmpeg's prober describes it.
struct MediaStream
{
    int index = -1;
    /// "video", "audio", "subtitle", "data" or "attachment".
    std::string type;
    /// FFmpeg's codec name ("h264", "aac", "subrip").
    std::string codec;
    /// The codec's profile as the prober names it ("High", "Main 10", "LC").
    std::string profile;
    std::string pixelFormat;
    int width = 0;
    int height = 0;
    /// Frames per second; 0 when unknown.
    double frameRate = 0;
    /// Bits per sample of a picture; 0 when unknown.
    int bitDepth = 0;
    /// Degrees the picture is to be turned when shown (a phone's portrait clip: 90 or -90).
    int rotation = 0;
    int channels = 0;
    int sampleRate = 0;
    /// A still picture stored with the sound (an album's cover), not a video.
    bool attachedPicture = false;
    std::string language;
    std::string title;
};

/// What FFmpeg's prober says of a source.
struct MediaFacts
{
    /// FFmpeg's name of the container ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm").
    std::string container;
    /// Seconds; negative when the source does not say (a live capture).
    double duration = -1;
    /// Bytes on disk; negative when unknown.
    std::int64_t size = -1;
    std::vector<MediaStream> streams;
    /// The prober's reason when it could not read the source; empty when it could.
    std::string error;

    /// The first stream of `type` that is a real stream (not a cover picture), or null.
    const MediaStream *first(std::string_view type) const;
    /// Every stream of `type`; covers are counted as video only when `covers` is set.
    std::vector<const MediaStream *> all(std::string_view type, bool covers = false) const;
    /// The first cover picture, or null.
    const MediaStream *cover() const;
};

/// The prober's arguments for `source`, in the form ParseProbe reads.
std::vector<std::string> ProbeArguments(const std::string &source);

/// Reads the prober's "flat" output (one key=value a line, strings quoted and
/// escaped). Keys it does not know are skipped; a value it cannot read counts as unknown.
MediaFacts ParseProbe(std::string_view flat);

// The prober's numbers read the same whichever of its output forms carried them, so the
// converter and the program describe a source alike.

/// "30000/1001" as a number; 0 for "0/0" or anything unreadable.
double RateOfFraction(std::string_view text);
/// Bits per sample that a pixel format name tells ("yuv420p10le" holds 10); 0 for none.
int DepthOfPixelFormat(std::string_view format);
/// A rotation in whole degrees within (-180, 180].
int NormalisedRotation(double degrees);
