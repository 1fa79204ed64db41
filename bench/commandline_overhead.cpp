// Wall time of `velmora --preset "Zune MPEG-4 Video"` converting one 20-second 640x480
// clip, against avformat.dll run directly with the arguments the job gives it, alternating
// in one run so that both see the same machine. Prints the median of each, their ratio and
// the median of the pairs' ratios (goal: at most 1.02). On a machine busy with other work
// the wall times mostly measure the wait for a processor, so the processor time of each
// run (with all its descendants) is compared as well.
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
#include <sys/resource.h>
#include <vector>

#include "benchtools.h"

using velmora::bench::median;

namespace {

const QString PresetName = QStringLiteral("Zune MPEG-4 Video");

double childrenCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing
{
    double wall = -1; ///< negative when the run failed
    double cpu = 0;
    bool killed = false; ///< ended by a signal from outside: another program's cancel sweep
                         ///< kills every process named avformat.dll; the caller runs it again
};

/// Seconds of one run to its end.
Timing timedRun(const QString &program, const QStringList &arguments)
{
    const double cpuBefore = childrenCpuSeconds();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // velmora reports its converter killed as a failed file.
    const bool converterKilled = process.readAllStandardError().contains("(signal 9)");
    if (process.exitStatus() == QProcess::CrashExit || process.exitCode() == 128 + 9 || converterKilled) {
        Timing killed;
        killed.killed = true;
        return killed;
    }
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", qPrintable(program), process.exitCode());
        return {};
    }
    return {seconds, childrenCpuSeconds() - cpuBefore};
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
            .wall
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
    std::vector<double> cpuRatios;
    int killed = 0;
    for (int i = 0; i < pairs;) {
        const Timing velmora = timedRun(QStringLiteral(VELMORA_PROGRAM), viaVelmora);
        const Timing converter = timedRun(QStringLiteral(AVFORMAT_DLL_PATH), direct);
        if (velmora.killed || converter.killed) {
            if (++killed > pairs) {
                std::fputs("too many runs killed from outside\n", stderr);
                return 1;
            }
            continue;
        }
        if (velmora.wall < 0 || converter.wall < 0)
            return 1;
        ++i;
        velmoraTimes.push_back(velmora.wall);
        converterTimes.push_back(converter.wall);
        ratios.push_back(velmora.wall / converter.wall);
        cpuRatios.push_back(velmora.cpu / converter.cpu);
        std::printf("pair %d: velmora %.3f s (processor %.3f s), avformat.dll %.3f s (processor %.3f s)\n", i,
                    velmora.wall, velmora.cpu, converter.wall, converter.cpu);
        std::fflush(stdout);
    }
    const double velmora = median(velmoraTimes);
    const double converter = median(converterTimes);
    std::printf("median velmora %.3f s, avformat.dll %.3f s, ratio of medians %.4f, median of pair ratios %.4f, "
                "median of pair ratios of processor time %.4f (goal <= 1.02)\n",
                velmora, converter, velmora / converter, median(ratios), median(cpuRatios));
    return 0;
}
