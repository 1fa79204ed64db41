// Wall time of avformat.dll converting a 20-second 640x480 clip with the
// "Zune MPEG-4 Video" options, against FFmpeg run directly with the arguments
// avformat.dll hands it, alternating in one run so that both see the same
// machine. Prints the median of each and their ratio (goal: at most 1.02).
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

namespace {

double runSeconds(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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
    runSeconds(ffmpeg, {"-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=20", "-f",
                        "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-ac", "2", "-c:v", "mpeg4",
                        "-q:v", "3", "-c:a", "aac", "-shortest", source});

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
    for (int i = 0; i < pairs; ++i) {
        viaConverter.push_back(runSeconds(AVFORMAT_DLL_PATH, legacy));
        viaFfmpeg.push_back(runSeconds(ffmpeg, direct));
        std::printf("pair %d: avformat.dll %.3f s, ffmpeg %.3f s\n", i + 1, viaConverter.back(), viaFfmpeg.back());
        std::fflush(stdout);
    }
    const double converter = median(viaConverter);
    const double reference = median(viaFfmpeg);
    std::printf("median avformat.dll %.3f s, ffmpeg %.3f s, ratio %.4f (goal <= 1.02)\n", converter, reference,
                converter / reference);
    return 0;
}
