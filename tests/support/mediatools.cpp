/*
 * Generates test clips with ffmpeg and reads media files back with ffprobe. MakeClip turns a
 * ClipSpec into an argument list and ProbeFile turns ffprobe's JSON into a Probe; both go through
 * RunTool, which waits for the program and gathers its output. Failures come back in the results,
 * not as exceptions, so callers have to look at succeeded or readable.
 */
#include "mediatools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>

namespace MediaTools {

ToolRun RunTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        // A program that never started has no standard error, so QProcess's own message takes its
        // place.
        run.errors = process.errorString().toLocal8Bit();
        return run;
    }
    // The limit counts afresh here, apart from the time already spent on starting.
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        process.kill();
        // Waits for the killed process to end, so that what it wrote until then can still be
        // collected below.
        process.waitForFinished();
    }
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    if (!ended)
        run.errors += "\n(killed after " + QByteArray::number(timeoutMs) + " ms)";
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    run.succeeded = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

ToolRun MakeClip(const QString &path, const ClipSpec &clip)
{
    const QString seconds = QString::number(clip.seconds);
    const bool video = !clip.videoSize.isEmpty();
    // With -nostdin and -y ffmpeg neither waits for input nor asks before replacing a file.
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-y")};
    if (video) {
        // The test source rounds odd sizes down, so an odd size is scaled to.
        const int width = clip.videoSize.width();
        const int height = clip.videoSize.height();
        // Odd sizes are rounded up here and scaled down by a filter later: 720x405 is generated as
        // 720x406.
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4")
                         .arg(width + width % 2)
                         .arg(height + height % 2)
                         .arg(clip.frameRate)
                         .arg(seconds);
    }
    if (clip.audio)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(clip.sampleRate).arg(seconds)
                  << QStringLiteral("-ac") << QString::number(clip.channels);
    // ffmpeg applies options to the next file named, so these output options must come after both
    // inputs and before the path.
    if (video) {
        QStringList filters;
        if (clip.videoSize.width() % 2 || clip.videoSize.height() % 2)
            filters << QStringLiteral("scale=%1:%2").arg(clip.videoSize.width()).arg(clip.videoSize.height());
        if (clip.grain > 0)
            filters << QStringLiteral("noise=alls=%1:allf=t+u").arg(clip.grain);
        // For a clip of 2 seconds the split is at 1: a frame at 0.5 stays, one at 1.5 moves to
        // 2*1.5-1 = 2. The single quotes keep the commas inside from splitting the filter list.
        if (clip.variableFrameRate)
            filters << QStringLiteral("setpts='if(lt(T,%1),PTS,2*PTS-%1/TB)'").arg(clip.seconds / 2.0);
        if (!clip.pixelFormat.isEmpty())
            filters << QStringLiteral("format=%1").arg(clip.pixelFormat);
        if (!filters.isEmpty())
            arguments << QStringLiteral("-vf") << filters.join(u',');
        // Keeps the uneven times, which a constant output rate would even out by repeating or
        // dropping frames.
        if (clip.variableFrameRate)
            arguments << QStringLiteral("-fps_mode") << QStringLiteral("vfr");
        if (!clip.videoCodec.isEmpty())
            arguments << QStringLiteral("-c:v") << clip.videoCodec;
        if (clip.videoQuality > 0)
            arguments << QStringLiteral("-q:v") << QString::number(clip.videoQuality);
    }
    if (clip.audio && !clip.audioCodec.isEmpty())
        arguments << QStringLiteral("-c:a") << clip.audioCodec;
    // Stretching the second half makes the picture outlast the tone, about 3 seconds against 2;
    // the clip ends with the shorter one.
    if (video && clip.audio)
        arguments << QStringLiteral("-shortest");
    // One thread: the tests share a small machine.
    arguments << QStringLiteral("-threads") << QStringLiteral("1") << path;
    return RunTool(QStringLiteral("ffmpeg"), arguments);
}

// Returns a copy of the first match in the file's stream order, or nothing when the type is
// absent.
std::optional<ProbedStream> Probe::first(const QString &type) const
{
    for (const ProbedStream &stream : streams) {
        if (stream.type == type)
            return stream;
    }
    return std::nullopt;
}

qsizetype Probe::count(const QString &type) const
{
    return std::count_if(streams.cbegin(), streams.cend(),
                         [&type](const ProbedStream &stream) { return stream.type == type; });
}

Probe ProbeFile(const QString &file)
{
    const ToolRun run = RunTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
         QStringLiteral("-show_entries"),
         QStringLiteral("format=format_name:format_tags=major_brand:"
                        "stream=codec_type,codec_name,width,height,sample_rate,channels"),
         file});
    Probe probe;
    probe.readable = run.succeeded;
    probe.errors = run.errors;
    // Output that isn't valid JSON gives an empty object, so the names stay empty and no streams
    // are added.
    const QJsonObject root = QJsonDocument::fromJson(run.output).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    probe.formatName = format.value(QStringLiteral("format_name")).toString();
    probe.majorBrand =
        format.value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString();
    for (const QJsonValue &value : root.value(QStringLiteral("streams")).toArray()) {
        // Keys a stream lacks, such as the width of a sound stream, become 0 or an empty text. The
        // sample rate goes through toString first because QJsonValue's toInt gives 0 for a text.
        const QJsonObject stream = value.toObject();
        // ffprobe gives the sample rate as a text.
        probe.streams << ProbedStream{stream.value(QStringLiteral("codec_type")).toString(),
                                      stream.value(QStringLiteral("codec_name")).toString(),
                                      stream.value(QStringLiteral("width")).toInt(),
                                      stream.value(QStringLiteral("height")).toInt(),
                                      stream.value(QStringLiteral("sample_rate")).toString().toInt(),
                                      stream.value(QStringLiteral("channels")).toInt()};
    }
    return probe;
}

} // namespace MediaTools
