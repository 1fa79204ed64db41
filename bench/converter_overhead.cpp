// Wall time of avformat.dll against FFmpeg run directly with the translated line,
// writing straight to the destination, alternating in one run so that both see the
// same machine, for two cases: a 20-second 640x480 clip with the "Zune MPEG-4 Video"
// options (goal: at most 1.02) and a 10-second WAV with "MP3 Sound (MP3)", where the
// converter's own start-up weighs most (goal: at most 1.05). The difference is all the
// converter adds: the translation, relaying FFmpeg's log and progress, and writing
// through a hidden file that is synced and renamed into place. Prints, for each case,
// the median of each, their ratio and the median of the pairs' ratios.
//
//   bench_converter_overhead [pairs]     (default 7 pairs a case)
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


struct Case
{
    const char *preset;
    QStringList generate; ///< FFmpeg's arguments that write the source, before its name
    const char *sourceName;
    double goal;
};

/// Measures one case in pairs; false when a run failed.
bool measure(const QString &ffmpeg, const QTemporaryDir &dir, const Case &bench, int pairs)
{
    const QString source = dir.filePath(bench.sourceName);
    if (run(ffmpeg, QStringList{"-nostdin", "-y"} + bench.generate + QStringList{source}).outcome != Run::Done)
        return false;

    JobOptions job;
    const auto extension = PresetTable::ApplyPreset(bench.preset, job);
    if (!extension) {
        std::fprintf(stderr, "no preset \"%s\"\n", bench.preset);
        return false;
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

    std::printf("%s\navformat.dll %s\nffmpeg       %s\n", bench.preset, qPrintable(legacy.join(' ')),
                qPrintable(direct.join(' ')));
    std::vector<double> viaConverter;
    std::vector<double> viaFfmpeg;
    int killed = 0;
    for (int i = 0; i < pairs;) {
        const Run converter = run(AVFORMAT_DLL_PATH, legacy);
        const Run reference = run(ffmpeg, direct);
        if (converter.outcome == Run::Failed || reference.outcome == Run::Failed)
            return false;
        if (converter.outcome == Run::Killed || reference.outcome == Run::Killed) {
            if (++killed > pairs) {
                std::fputs("too many runs killed from outside\n", stderr);
                return false;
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
                "(goal <= %.2f)\n\n",
                converter, reference, converter / reference, median(ratios), bench.goal);
    return true;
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
    const Case cases[] = {
        {"Zune MPEG-4 Video",
         {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=20", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=20", "-ac", "2", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac",
          "-shortest"},
         "source.mp4", 1.02},
        {"MP3 Sound (MP3)",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2"},
         "source.wav", 1.05},
    };
    for (const Case &bench : cases) {
        if (!measure(ffmpeg, dir, bench, pairs))
            return 1;
    }
    return 0;
}
