// The time left a queue shows, against the time that truly remained: twelve generated
// clips of 5 to 40 seconds (320x240 picture and a tone) converted to "MP4 H.264 + AAC
// (tamaño original)" by the queue with two jobs and the real converter (avformat.dll of
// this build, with the system's FFmpeg). At the first report at or past 25, 50 and 75 %
// of the queue, the time left it gave is compared with the time until the queue ended.
// Printed for each run and as medians: left<N>_error_pct (goal: within 20 %).
//
// It holds the machine-wide converter lock of the tests while it measures.
//
//   bench_queue_timeleft [runs]     (default 3 runs)
#include "conversionqueue.h"
#include "converterlock.h"
#include "mediatools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "benchtools.h"

using velmora::bench::median;

namespace {

constexpr std::array<double, 3> Fractions{0.25, 0.50, 0.75};
const QString PresetName = QStringLiteral("MP4 H.264 + AAC (tamaño original)");


struct Checkpoint
{
    qint64 atMs = -1;
    qint64 remainingMs = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir folder;
    const QString converter = folder.filePath(QStringLiteral("avformat.dll"));
    if (!QFile::copy(QStringLiteral(AVFORMAT_DLL_PATH), converter)
        || !QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        std::fprintf(stderr, "cannot install the converter\n");
        return 1;
    }
    QList<velmora::QueueSource> sources;
    for (int i = 0; i < 12; ++i) {
        // 5 to 40 seconds, long and short ones mixed as a real folder has them.
        const int seconds = 5 + (i * 7) % 12 * 35 / 11;
        const QString clip = folder.filePath(QStringLiteral("clip%1.avi").arg(i, 2, 10, QLatin1Char('0')));
        MediaTools::ClipSpec shape;
        shape.videoSize = QSize(320, 240);
        shape.seconds = seconds;
        shape.videoCodec = QStringLiteral("mpeg4");
        shape.audioCodec = QStringLiteral("mp3");
        if (!MediaTools::MakeClip(clip, shape).succeeded) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(clip));
            return 1;
        }
        sources << velmora::QueueSource::fromPath(clip);
        std::printf("clip%02d: %d s\n", i, seconds);
    }

    ConverterProcessesLock lock;
    std::array<std::vector<double>, 3> errors;
    for (int run = 0; run < runs; ++run) {
        const QString out = folder.filePath(QStringLiteral("out%1").arg(run));
        QDir().mkpath(out);
        velmora::QueueRequest request;
        request.choices.format = PresetName;
        request.destinationFolder = out;
        request.sources = sources;
        request.maxJobs = 2;

        velmora::ConversionQueue queue(folder.path());
        std::array<Checkpoint, 3> checkpoints;
        QElapsedTimer clock;
        QEventLoop loop;
        QObject::connect(&queue, &velmora::ConversionQueue::progressChanged, &loop,
                         [&](const velmora::QueueProgress &progress) {
                             for (size_t i = 0; i < Fractions.size(); ++i) {
                                 if (checkpoints[i].atMs < 0 && progress.fraction >= Fractions[i])
                                     checkpoints[i] = {clock.elapsed(), progress.remainingMs};
                             }
                         });
        QObject::connect(&queue, &velmora::ConversionQueue::finished, &loop, &QEventLoop::quit);
        clock.start();
        if (!queue.start(request)) {
            std::fprintf(stderr, "the queue did not start\n");
            return 1;
        }
        loop.exec();
        const qint64 endedMs = clock.elapsed();
        if (queue.tally().converted != sources.size()) {
            std::fprintf(stderr, "only %d of %d converted\n", queue.tally().converted, int(sources.size()));
            return 1;
        }
        std::printf("run %d: %.1f s;", run + 1, double(endedMs) / 1000.0);
        for (size_t i = 0; i < Fractions.size(); ++i) {
            const double trulyLeft = double(endedMs - checkpoints[i].atMs);
            const double error = checkpoints[i].remainingMs < 0
                ? 100.0
                : 100.0 * std::abs(double(checkpoints[i].remainingMs) - trulyLeft) / trulyLeft;
            errors[i].push_back(error);
            std::printf("  at %d %%: shown %.1f s, truly %.1f s (%.0f %%)", int(Fractions[i] * 100),
                        double(checkpoints[i].remainingMs) / 1000.0, trulyLeft / 1000.0, error);
        }
        std::printf("\n");
    }
    for (size_t i = 0; i < Fractions.size(); ++i)
        std::printf("left%d_error_pct %.1f (goal: at most 20)\n", int(Fractions[i] * 100), median(errors[i]));
    return 0;
}
