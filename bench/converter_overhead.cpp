// Wall time of avformat.dll converting a 20-second 640x480 clip with the
// "Zune MPEG-4 Video" options, against FFmpeg run directly with the translated
// line, writing straight to the destination, alternating in one run so that
// both see the same machine. The difference is all the converter adds: the
// translation, relaying FFmpeg's log and progress, and writing through a hidden
// file that is synced and renamed into place. Prints the median of each, their ratio and the median of the
// pairs' ratios (goal: at most 1.02).
//
//   bench_converter_overhead [pairs]     (default 7 pairs)
#include "childprocess.h"
#include "commandline.h"
#include "encoderset.h"
#include "joboptions.h"
#include "presettable.h"
#include "translatearguments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchtools.h"

using velmora::bench::median;

namespace {

struct Run
{
    enum Outcome { Done, Killed, Failed } outcome;
    double seconds;
};

/// One run to its end. A run killed by a signal is repeated by the caller:
/// another program's cancel sweep kills every process named avformat.dll.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitStatus() == QProcess::CrashExit)
        return {Run::Killed, seconds};
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", qPrintable(program), process.exitCode());
        return {Run::Failed, seconds};
    }
    return {Run::Done, seconds};
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        std::fputs("ffmpeg not found\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mp4");
    const Run generation = run(ffmpeg, {"-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=20",
                                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-ac",
                                        "2", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac", "-shortest", source});
    if (generation.outcome != Run::Done)
        return 1;

    JobOptions job;
    const auto extension = PresetTable::ApplyPreset("Zune MPEG-4 Video", job);
    if (!extension) {
        std::fputs("no preset \"Zune MPEG-4 Video\"\n", stderr);
        return 1;
    }
    job.setText(JobField::SourceFile, source);
    job.setText(JobField::DestFile, dir.filePath("converted" + *extension));
    const QStringList legacy = SplitCommandLine(ComposeCommandLine(ShortPath(AVFORMAT_DLL_PATH), job, true)).mid(1);

    std::vector<std::string> legacyArguments;
    for (const auto &argument : legacy)
        legacyArguments.push_back(argument.toStdString());
    const std::string ffmpegPath = ffmpeg.toStdString();
    const EncoderSet encoders = EncoderSet::deferred(
        [&ffmpegPath] { return ParseEncoderList(CaptureOutput(ffmpegPath, {"-hide_banner", "-encoders"})); });
    QStringList direct;
    for (const auto &argument : TranslateArguments(legacyArguments, encoders).arguments)
        direct << QString::fromStdString(argument);

    std::printf("avformat.dll %s\nffmpeg       %s\n", qPrintable(legacy.join(' ')), qPrintable(direct.join(' ')));
    std::vector<double> viaConverter;
    std::vector<double> viaFfmpeg;
    int killed = 0;
    for (int i = 0; i < pairs;) {
        const Run converter = run(AVFORMAT_DLL_PATH, legacy);
        const Run reference = run(ffmpeg, direct);
        if (converter.outcome == Run::Failed || reference.outcome == Run::Failed)
            return 1;
        if (converter.outcome == Run::Killed || reference.outcome == Run::Killed) {
            if (++killed > pairs) {
                std::fputs("too many runs killed from outside\n", stderr);
                return 1;
            }
            continue;
        }
        viaConverter.push_back(converter.seconds);
        viaFfmpeg.push_back(reference.seconds);
        ++i;
        std::printf("pair %d: avformat.dll %.3f s, ffmpeg %.3f s\n", i, converter.seconds, reference.seconds);
        std::fflush(stdout);
    }
    // Each pair ran back to back under nearly the same load, so the median of
    // the pairs' ratios is steadier than the ratio of the medians on a busy machine.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < viaConverter.size(); ++i)
        ratios.push_back(viaConverter[i] / viaFfmpeg[i]);
    const double converter = median(viaConverter);
    const double reference = median(viaFfmpeg);
    std::printf("median avformat.dll %.3f s, ffmpeg %.3f s, ratio of medians %.4f, median of pair ratios %.4f "
                "(goal <= 1.02)\n",
                converter, reference, converter / reference, median(ratios));
    return 0;
}
