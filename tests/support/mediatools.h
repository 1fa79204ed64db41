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

/// A generated clip: a test picture (unless videoSize is empty) and a tone.
struct ClipSpec
{
    QSize videoSize{176, 144};
    int frameRate = 25;
    QString videoCodec; ///< empty: FFmpeg's choice for the container
    int sampleRate = 44100;
    int channels = 2;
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
