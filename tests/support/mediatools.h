#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

/// Test clips made and read back with the system's FFmpeg tools, for the tests
/// that follow a conversion to the file it writes.
namespace MediaTools {

/// How a program run by RunTool ended.
struct ToolRun
{
    bool succeeded = false; ///< started, ended by itself in time, with status 0
    QByteArray output;      ///< its standard output
    QByteArray errors;      ///< its standard error, or why it did not run
};

/// Runs program to its end, never through a shell; a run that outlasts
/// timeoutMs is killed and counts as failed.
ToolRun RunTool(const QString &program, const QStringList &arguments, int timeoutMs = 120000);

/// A generated clip: a test picture (unless videoSize is empty) and a tone
/// (unless audio is off), with what files from other encoders bring along.
struct ClipSpec
{
    QSize videoSize{176, 144}; ///< odd sizes too (720x405), given a pixelFormat that allows them
    int frameRate = 25;
    QString videoCodec;  ///< empty: FFmpeg's choice for the container
    QString pixelFormat; ///< empty: the encoder's choice
    /// A constant quantiser for the picture (FFmpeg's -q:v, 1 best to 31); 0 leaves the
    /// encoder's own rate control, whose quality drifts over the first seconds.
    int videoQuality = 0;
    /// Frames at uneven intervals: the second half of the clip at half the rate.
    bool variableFrameRate = false;
    /// Strength of moving film grain (0 to 100), which makes frames hard to compress.
    int grain = 0;
    bool audio = true;
    int sampleRate = 44100;
    int channels = 2; ///< 6 gives 5.1 sound
    QString audioCodec; ///< empty: FFmpeg's choice for the container
    int seconds = 2;
};

/// Writes the clip to path, replacing what is there; the container follows
/// the extension.
ToolRun MakeClip(const QString &path, const ClipSpec &clip = ClipSpec());

struct ProbedStream
{
    QString type; ///< "video" or "audio"
    QString codec;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
};

/// What ffprobe reads in a media file.
struct Probe
{
    bool readable = false;
    QString formatName;
    /// The major brand of the ISO family (".mov", ".3gp"...), whose files all
    /// share one format name; empty for the others.
    QString majorBrand;
    QList<ProbedStream> streams;
    QByteArray errors;

    std::optional<ProbedStream> first(const QString &type) const;
    qsizetype count(const QString &type) const;
};

Probe ProbeFile(const QString &file);

} // namespace MediaTools
