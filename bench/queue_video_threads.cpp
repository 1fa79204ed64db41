// What sharing the processors out saves when converters run side by side: `velmora --jobs 2`
// converting 4 video clips to "MP4 H.264 + AAC (tamaño original)", each FFmpeg allowed its
// share of the processors, against GNU parallel running avformat.dll on them two at a time
// with the arguments the job gives it but no thread bound, as the queue ran them before,
// each FFmpeg then starting threads for every processor (a dozen for x264 on two). hyperfine
// measures one run of each in turn; the figures are the medians, the ratio of the medians
// and the median of the pairs' ratios (below 1: sharing pays), with the processor time of
// each. On a machine busy with other work, the unbounded runs' extra threads win them a
// larger part of the processors, which hides the gain.
//
// It holds the machine-wide converter lock of the tests while it measures.
//
//   bench_queue_video_threads [pairs]     (default 3 pairs)
#include "converterlock.h"
#include "mediatools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchtools.h"
#include "converterline.h"

using velmora::bench::median;
using velmora::bench::converterShellLine;
using velmora::bench::shellQuoted;

namespace {

const QString PresetName = QStringLiteral("MP4 H.264 + AAC (tamaño original)");
constexpr int Files = 4;



} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString hyperfine = QStandardPaths::findExecutable(QStringLiteral("hyperfine"));
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    if (hyperfine.isEmpty() || parallel.isEmpty()) {
        std::fputs("hyperfine and GNU parallel are needed\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("src"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(sources);
    MediaTools::ClipSpec clip;
    clip.videoSize = QSize(1280, 720);
    clip.videoCodec = QStringLiteral("mpeg4"); // re-encoded, not copied, by the H.264 preset
    clip.seconds = 6;
    clip.grain = 20;
    QStringList names;
    for (int i = 0; i < Files; ++i) {
        names << QStringLiteral("clip%1.mp4").arg(i);
        const MediaTools::ToolRun made = MediaTools::MakeClip(sources + QLatin1Char('/') + names.last(), clip);
        if (!made.succeeded) {
            std::fprintf(stderr, "could not make the sources: %s\n", made.errors.constData());
            return 1;
        }
    }

    // Each line is what the job gives the converter, before any thread bound.
    QString lines;
    for (const QString &name : names) {
        lines += converterShellLine(QStringLiteral(AVFORMAT_DLL_PATH), PresetName, sources + QLatin1Char('/') + name, out);
    }
    const QString linesFile = dir.filePath(QStringLiteral("lines.txt"));
    QFile file(linesFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.toUtf8()) < 0)
        return 1;
    file.close();

    QStringList queue{shellQuoted(QStringLiteral(VELMORA_PROGRAM)), "--preset", shellQuoted(PresetName), "--jobs", "2",
                      "--dest", shellQuoted(out)};
    for (const QString &name : names)
        queue << shellQuoted(sources + QLatin1Char('/') + name);
    const QString unbounded = QStringLiteral("%1 --will-cite -j 2 < %2").arg(shellQuoted(parallel), shellQuoted(linesFile));
    const QString json = dir.filePath(QStringLiteral("result.json"));

    const ConverterProcessesLock lock;
    std::vector<double> sharedTimes;
    std::vector<double> unboundedTimes;
    std::vector<double> ratios;
    std::vector<double> sharedCpu;
    std::vector<double> unboundedCpu;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(hyperfine, {"--runs", "1", "--style", "none", "--prepare",
                                  QStringLiteral("rm -rf %1 && mkdir %1").arg(shellQuoted(out)), "--export-json", json,
                                  "-n", "shared", queue.join(QLatin1Char(' ')) + QStringLiteral(" 2>/dev/null"), "-n",
                                  "unbounded", unbounded});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fputs("hyperfine failed\n", stderr);
            return 1;
        }
        QFile result(json);
        if (!result.open(QIODevice::ReadOnly))
            return 1;
        const QJsonArray results = QJsonDocument::fromJson(result.readAll()).object().value("results").toArray();
        const auto wall = [&results](int at) { return results.at(at).toObject().value("mean").toDouble(); };
        const auto cpu = [&results](int at) {
            const QJsonObject object = results.at(at).toObject();
            return object.value("user").toDouble() + object.value("system").toDouble();
        };
        sharedTimes.push_back(wall(0));
        unboundedTimes.push_back(wall(1));
        sharedCpu.push_back(cpu(0));
        unboundedCpu.push_back(cpu(1));
        ratios.push_back(wall(0) / wall(1));
        std::printf("pair %d: shared %.3f s (processor time %.3f s), unbounded %.3f s (processor time %.3f s)\n", i + 1,
                    wall(0), cpu(0), wall(1), cpu(1));
        std::fflush(stdout);
    }
    std::printf("median shared (--jobs 2, a share each) %.3f s, unbounded %.3f s, ratio of medians %.3f, median of "
                "pair ratios %.3f; processor time %.3f s against %.3f s\n",
                median(sharedTimes), median(unboundedTimes), median(sharedTimes) / median(unboundedTimes), median(ratios),
                median(sharedCpu), median(unboundedCpu));
    return 0;
}
