// Wall time of a queue of 16 ten-second audio files converted to "MP3 Sound (MP3)" by
// `velmora --jobs 2` against two references, measured in the same run:
//
// - a plain shell loop that runs avformat.dll on them one after another with the same
//   arguments the job gives it (goal: at most 0.6 on two processors, whose limit is 0.5);
// - GNU parallel running FFmpeg itself on them, two at a time, with the options the
//   converter hands FFmpeg for that preset (goal: at most 1.10): what the queue, the
//   converter front and its temporary output cost over a scheduler calling FFmpeg.
//
// hyperfine measures one run of each in turn, triple after triple, so that a machine
// whose load changes treats them alike; the figures are the ratios of the medians and the
// medians of the triples' ratios. The converter may itself keep more than one processor
// busy; the best ratio to the loop that the processors allow, from the processor time the
// loop used, is printed beside the figures.
//
// It holds the machine-wide converter lock of the tests while it measures, so that no
// test run's conversions share the processors with the ones being timed.
//
//   bench_queue_throughput [runs]     (default 5 runs of each)
#include "converterlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchtools.h"
#include "converterline.h"

using velmora::bench::median;
using velmora::bench::converterShellLine;
using velmora::bench::shellQuoted;

namespace {

const QString PresetName = QStringLiteral("MP3 Sound (MP3)");
// What the converter hands FFmpeg for that preset, less its progress and thread options.
const QStringList FfmpegOptions{"-f", "mp3", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"};
constexpr int Files = 16;



bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString hyperfine = QStandardPaths::findExecutable(QStringLiteral("hyperfine"));
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    if (ffmpeg.isEmpty() || hyperfine.isEmpty() || parallel.isEmpty()) {
        std::fputs("ffmpeg, hyperfine and GNU parallel are needed\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(sources);
    QStringList names;
    for (int i = 0; i < Files; ++i) {
        names << QStringLiteral("track%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        if (!run(ffmpeg, {"-nostdin", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=10").arg(220 + 20 * i), "-ac",
                          "2", sources + QLatin1Char('/') + names.last()})) {
            std::fputs("could not make the sources\n", stderr);
            return 1;
        }
    }

    // The loop runs the converter exactly as a job would: the same arguments, one file
    // after another.
    QString loop = QStringLiteral("set -e\n");
    for (const QString &name : names) {
        loop += converterShellLine(QStringLiteral(AVFORMAT_DLL_PATH), PresetName, sources + QLatin1Char('/') + name,
                                   dir.filePath(QStringLiteral("out")));
    }
    const QString loopFile = dir.filePath(QStringLiteral("loop.sh"));
    QFile script(loopFile);
    if (!script.open(QIODevice::WriteOnly) || script.write(loop.toUtf8()) < 0)
        return 1;
    script.close();

    // GNU parallel reads its command again with a shell, hence the folder quoted once more;
    // it quotes each file name itself.
    const QString direct = QStringLiteral("%1 --will-cite -j 2 %2 -nostdin -hide_banner -y -i {} %3 %4/{/.}.mp3 ::: %5")
                               .arg(shellQuoted(parallel), shellQuoted(ffmpeg), FfmpegOptions.join(QLatin1Char(' ')),
                                    shellQuoted(shellQuoted(dir.filePath(QStringLiteral("out")))),
                                    shellQuoted(sources) + QStringLiteral("/*.wav"));

    const ConverterProcessesLock lock;
    QStringList queue{shellQuoted(QStringLiteral(VELMORA_PROGRAM)), "--preset", shellQuoted(PresetName), "--jobs", "2",
                      "--dest", shellQuoted(dir.filePath(QStringLiteral("out")))};
    for (const QString &name : names)
        queue << shellQuoted(sources + QLatin1Char('/') + name);
    const QString json = dir.filePath(QStringLiteral("result.json"));
    const QString out = shellQuoted(dir.filePath(QStringLiteral("out")));
    std::vector<double> queueTimes;
    std::vector<double> loopTimes;
    std::vector<double> directTimes;
    std::vector<double> loopRatios;
    std::vector<double> directRatios;
    std::vector<double> bounds;
    const double processors = std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < runs; ++i) {
        if (!run(hyperfine, {"--runs", "1", "--style", "none", "--prepare",
                             QStringLiteral("rm -rf %1 && mkdir %1").arg(out), "--export-json", json, "-n", "queue",
                             queue.join(QLatin1Char(' ')) + QStringLiteral(" 2>/dev/null"), "-n", "loop",
                             QStringLiteral("sh ") + shellQuoted(loopFile), "-n", "parallel", direct})) {
            std::fputs("hyperfine failed\n", stderr);
            return 1;
        }
        QFile result(json);
        if (!result.open(QIODevice::ReadOnly))
            return 1;
        const QJsonArray results = QJsonDocument::fromJson(result.readAll()).object().value("results").toArray();
        const double queueTime = results.at(0).toObject().value("mean").toDouble();
        const QJsonObject loopResult = results.at(1).toObject();
        const double loopTime = loopResult.value("mean").toDouble();
        const double loopProcessorTime = loopResult.value("user").toDouble() + loopResult.value("system").toDouble();
        const double directTime = results.at(2).toObject().value("mean").toDouble();
        bounds.push_back(std::max(1.0 / processors, loopProcessorTime / (processors * loopTime)));
        queueTimes.push_back(queueTime);
        loopTimes.push_back(loopTime);
        directTimes.push_back(directTime);
        loopRatios.push_back(queueTime / loopTime);
        directRatios.push_back(queueTime / directTime);
        std::printf("run %d: queue %.3f s, shell loop %.3f s (processor time %.3f s), GNU parallel with FFmpeg %.3f s\n",
                    i + 1, queueTime, loopTime, loopProcessorTime, directTime);
        std::fflush(stdout);
    }
    const double queueMedian = median(queueTimes);
    const double loopMedian = median(loopTimes);
    const double directMedian = median(directTimes);
    std::printf("median queue (--jobs 2) %.3f s, shell loop %.3f s, ratio of medians %.3f, median of ratios "
                "%.3f (goal <= 0.6; best the %g processors allow for this converter: %.3f)\n",
                queueMedian, loopMedian, queueMedian / loopMedian, median(loopRatios), processors, median(bounds));
    std::printf("median GNU parallel -j 2 running FFmpeg %.3f s, queue to it: ratio of medians %.3f, median of "
                "ratios %.3f (goal <= 1.10)\n",
                directMedian, queueMedian / directMedian, median(directRatios));
    return 0;
}
