// Wall time of `velmora --preset "Zune MPEG-4 Video"` converting one 20-second 640x480
// clip, against avformat.dll run directly with the arguments the job gives it, alternating
// in one run so that both see the same machine. Prints the median of each, their ratio and
// the median of the pairs' ratios (goal: at most 1.02).
//
//   bench_commandline_overhead [pairs]     (default 7 pairs)
#include "commandline.h"
#include "joboptions.h"
#include "presettable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString PresetName = QStringLiteral("Zune MPEG-4 Video");

/// Seconds of one run to its end, or a negative number when it failed.
double timedRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", qPrintable(program), process.exitCode());
        return -1;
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
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fputs("ffmpeg not found\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mp4"));
    if (timedRun(ffmpeg, {"-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=20", "-f",
                          "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-ac", "2", "-c:v",
                          "mpeg4", "-q:v", "3", "-c:a", "aac", "-shortest", source})
        < 0)
        return 1;

    JobOptions job;
    const auto extension = PresetTable::ApplyPreset(PresetName, job);
    job.setText(JobField::SourceFile, source);
    job.setText(JobField::DestFile, dir.filePath(QStringLiteral("source") + *extension));
    const QStringList direct = SplitCommandLine(ComposeCommandLine(QStringLiteral("avformat.dll"), job, true)).mid(1);
    const QStringList viaVelmora{"--preset", PresetName, "--overwrite", "--jobs", "1", "--dest", dir.path(), source};

    std::vector<double> velmoraTimes;
    std::vector<double> converterTimes;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const double velmora = timedRun(QStringLiteral(VELMORA_PROGRAM), viaVelmora);
        const double converter = timedRun(QStringLiteral(AVFORMAT_DLL_PATH), direct);
        if (velmora < 0 || converter < 0)
            return 1;
        velmoraTimes.push_back(velmora);
        converterTimes.push_back(converter);
        ratios.push_back(velmora / converter);
        std::printf("pair %d: velmora %.3f s, avformat.dll %.3f s\n", i + 1, velmora, converter);
        std::fflush(stdout);
    }
    const double velmora = median(velmoraTimes);
    const double converter = median(converterTimes);
    std::printf("median velmora %.3f s, avformat.dll %.3f s, ratio of medians %.4f, median of pair ratios %.4f "
                "(goal <= 1.02)\n",
                velmora, converter, velmora / converter, median(ratios));
    return 0;
}
