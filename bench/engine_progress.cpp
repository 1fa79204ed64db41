// The conversion job following the real converter (avformat.dll of this build, with the
// system's FFmpeg) converting a generated 30-second clip to H.264/AAC in MP4:
//   Progress: when the first Progress comes after ConvertMedia (first_progress_ms; goal at
//     most 1 s) and the first with media converted (first_media_ms), against when FFmpeg run
//     directly on the same clip prints its "Duration:" line, the first thing a progress can
//     rest on (ffmpeg_duration_line_ms, first_progress_ratio); and at 25, 50 and 75 %
//     the time left that Progress gave against the time that truly remained until Complete,
//     measured in the same run (left<N>_error_pct, the median relative error;
//     left<N>_within_goal, the share of runs within 20 % or 1 s, the goal being 1). The
//     clip's own pace, media seconds a second over 10-45 % and over 55-90 % of it
//     (pace_first_half, pace_second_half), shows what no extrapolation from the past can
//     know: how much harder the rest of the picture is to encode. The clip's picture is
//     of the same difficulty throughout, so the two should be close.
//   Cancel: from CancelConvert, at a random moment of the conversion, to Complete
//     (median_ms; goal at most 350 ms).
// Both hold the machine-wide converter lock, so they wait for converter tests of other runs.

#include "avc.h"
#include "converterlock.h"
#include "mediatools.h"
#include "posixprocess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "benchtools.h"

using velmora::bench::median;

namespace {

long long nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

double ms(long long ns)
{
    return double(ns) / 1e6;
}


// The converter and the clip, made once for every benchmark of the run.
struct Setup
{
    QTemporaryDir folder;
    QString clip;
    QString error;

    Setup()
    {
        const QString converter = folder.filePath(QStringLiteral("avformat.dll"));
        if (!QFile::copy(QStringLiteral(AVFORMAT_DLL_PATH), converter)
            || !QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            error = QStringLiteral("cannot install the converter");
            return;
        }
        clip = folder.filePath(QStringLiteral("clip.avi"));
        MediaTools::ClipSpec shape;
        shape.videoSize = QSize(640, 360);
        shape.seconds = 30;
        shape.videoCodec = QStringLiteral("mpeg4");
        shape.audioCodec = QStringLiteral("mp3");
        // At a constant quality every stretch of the clip is as hard to encode as any other,
        // as in a recording; with the encoder's default rate control its quality sinks over
        // the first seconds and the rest takes a fifth longer to encode.
        shape.videoQuality = 3;
        const MediaTools::ToolRun made = MediaTools::MakeClip(clip, shape);
        if (!made.succeeded)
            error = QStringLiteral("cannot make the clip: ") + QString::fromLocal8Bit(made.errors);
    }

    static Setup &instance()
    {
        static Setup setup;
        return setup;
    }
};

struct Checkpoint
{
    long long atNs = 0;
    qint64 remainingMs = -1;
};

struct Run
{
    long long startedNs = 0;
    long long firstProgressNs = 0;
    long long firstMediaNs = 0;
    long long cancelledNs = 0;
    long long endedNs = 0;
    bool completed = false;
    std::array<Checkpoint, 3> checkpoints;
    // When media time first reached 10, 45, 55 and 90 % of the clip.
    std::array<long long, 4> paceMarksNs{};
    std::array<qint64, 4> paceMarksUs{};
};

constexpr std::array<double, 4> PaceMarks{0.10, 0.45, 0.55, 0.90};

constexpr std::array<double, 3> Fractions{0.25, 0.50, 0.75};

// How long FFmpeg run directly takes to print the source's duration; -1 when it does not.
double ffmpegDurationLineMs(const Setup &setup)
{
    const QByteArray ffmpeg = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    const QByteArray output = QFile::encodeName(setup.folder.filePath(QStringLiteral("direct.mp4")));
    const long long began = nowNs();
    PosixProcess::Child child;
    if (ffmpeg.isEmpty()
        || !child.start(ffmpeg, {ffmpeg, "-nostdin", "-hide_banner", "-i", QFile::encodeName(setup.clip), "-y",
                                 "-vcodec", "libx264", "-acodec", "aac", output}))
        return -1;
    QByteArray seen;
    double result = -1;
    char buffer[65536];
    while (result < 0 && !child.outputEnded()) {
        pollfd watched{child.outputFd(), POLLIN, 0};
        ::poll(&watched, 1, 1000);
        for (qsizetype n; (n = child.read(buffer, sizeof buffer)) > 0;)
            seen.append(buffer, n);
        if (seen.contains("Duration:"))
            result = ms(nowNs() - began);
    }
    child.killGroup();
    while (!child.poll()) {
        child.read(buffer, sizeof buffer);
        ::usleep(1000);
    }
    child.close();
    return result;
}

// Converts the clip once; cancelAfterMs >= 0 cancels that long after the first Progress.
Run convert(const Setup &setup, int cancelAfterMs = -1)
{
    QTimer pollTimer;
    AVC job(&pollTimer, setup.folder.path());
    QEventLoop loop;
    Run run;
    QObject::connect(&job, &AVC::Complete, &loop, [&] {
        run.endedNs = nowNs();
        run.completed = true;
        loop.quit();
    });
    QObject::connect(&job, &AVC::ErrorEvent, &loop, [&](QString &message) {
        run.endedNs = nowNs();
        qWarning("conversion failed: %s", qPrintable(message));
        loop.quit();
    });
    QObject::connect(&job, &AVC::Progress, &loop, [&](const ConversionProgress &progress) {
        const long long now = nowNs();
        if (run.firstProgressNs == 0) {
            run.firstProgressNs = now;
            if (cancelAfterMs >= 0) {
                QTimer::singleShot(cancelAfterMs, &loop, [&] {
                    run.cancelledNs = nowNs();
                    job.CancelConvert();
                });
            }
        }
        if (run.firstMediaNs == 0 && progress.convertedUs > 0)
            run.firstMediaNs = now;
        for (size_t i = 0; i < Fractions.size(); ++i) {
            if (run.checkpoints[i].atNs == 0 && progress.fraction() >= Fractions[i])
                run.checkpoints[i] = Checkpoint{now, progress.remainingMs};
        }
        for (size_t i = 0; i < PaceMarks.size(); ++i) {
            if (run.paceMarksNs[i] == 0 && progress.fraction() >= PaceMarks[i]) {
                run.paceMarksNs[i] = now;
                run.paceMarksUs[i] = progress.convertedUs;
            }
        }
    });

    job.setSourceFile(setup.clip);
    job.setDestFile(setup.folder.filePath(QStringLiteral("out.mp4")));
    job.setVideoCodec(QStringLiteral("libx264"));
    job.setAudioCodec(QStringLiteral("aac"));
    run.startedNs = nowNs();
    job.ConvertMedia(true);
    loop.exec();
    return run;
}

void BM_Progress(benchmark::State &state)
{
    ConverterProcessesLock lock;
    Setup &setup = Setup::instance();
    if (!setup.error.isEmpty()) {
        state.SkipWithError(qPrintable(setup.error));
        return;
    }
    std::vector<double> firstProgress;
    std::vector<double> firstMedia;
    std::vector<double> ffmpegDurationLine;
    std::array<std::vector<double>, 3> errorPct;
    std::array<int, 3> withinGoal{};
    std::array<std::vector<double>, 3> estimated;
    std::array<std::vector<double>, 3> actual;
    std::vector<double> paceFirstHalf;
    std::vector<double> paceSecondHalf;
    int runs = 0;
    for (auto _ : state) {
        ffmpegDurationLine.push_back(ffmpegDurationLineMs(setup));
        const Run run = convert(setup);
        if (!run.completed || run.firstProgressNs == 0) {
            state.SkipWithError("the conversion did not complete with progress");
            return;
        }
        state.SetIterationTime(double(run.endedNs - run.startedNs) / 1e9);
        const auto pace = [&run](size_t from, size_t to) {
            const long long wallNs = run.paceMarksNs[to] - run.paceMarksNs[from];
            return wallNs > 0 ? double(run.paceMarksUs[to] - run.paceMarksUs[from]) * 1e3 / double(wallNs) : 0.0;
        };
        paceFirstHalf.push_back(pace(0, 1));
        paceSecondHalf.push_back(pace(2, 3));
        firstProgress.push_back(ms(run.firstProgressNs - run.startedNs));
        firstMedia.push_back(ms(run.firstMediaNs - run.startedNs));
        for (size_t i = 0; i < Fractions.size(); ++i) {
            const Checkpoint &checkpoint = run.checkpoints[i];
            if (checkpoint.atNs == 0) {
                errorPct[i].push_back(100.0);
                continue;
            }
            const double trulyLeft = ms(run.endedNs - checkpoint.atNs);
            const double estimate = double(checkpoint.remainingMs);
            const double error = std::abs(estimate - trulyLeft);
            errorPct[i].push_back(checkpoint.remainingMs < 0 ? 100.0 : 100.0 * error / trulyLeft);
            estimated[i].push_back(estimate);
            actual[i].push_back(trulyLeft);
            if (checkpoint.remainingMs >= 0 && error <= std::max(0.2 * trulyLeft, 1000.0))
                ++withinGoal[i];
        }
        ++runs;
    }
    state.counters["first_progress_ms"] = median(firstProgress);
    state.counters["first_progress_max_ms"] = *std::max_element(firstProgress.begin(), firstProgress.end());
    state.counters["first_media_ms"] = median(firstMedia);
    state.counters["ffmpeg_duration_line_ms"] = median(ffmpegDurationLine);
    state.counters["first_progress_ratio"] = median(firstProgress) / median(ffmpegDurationLine);
    state.counters["pace_first_half"] = median(paceFirstHalf);
    state.counters["pace_second_half"] = median(paceSecondHalf);
    const char *names[] = {"left25", "left50", "left75"};
    for (size_t i = 0; i < Fractions.size(); ++i) {
        const std::string name = names[i];
        state.counters[name + "_error_pct"] = median(errorPct[i]);
        state.counters[name + "_estimate_ms"] = median(estimated[i]);
        state.counters[name + "_actual_ms"] = median(actual[i]);
        state.counters[name + "_within_goal"] = double(withinGoal[i]) / runs;
    }
}
BENCHMARK(BM_Progress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CancelConversion(benchmark::State &state)
{
    ConverterProcessesLock lock;
    Setup &setup = Setup::instance();
    if (!setup.error.isEmpty()) {
        state.SkipWithError(qPrintable(setup.error));
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        const int after = int(QRandomGenerator::global()->bounded(100, 1500));
        const Run run = convert(setup, after);
        if (!run.completed || run.cancelledNs == 0) {
            state.SkipWithError("the cancelled conversion did not complete");
            return;
        }
        const double latency = ms(run.endedNs - run.cancelledNs);
        latencies.push_back(latency);
        state.SetIterationTime(latency / 1e3);
    }
    state.counters["median_ms"] = median(latencies);
    state.counters["max_ms"] = *std::max_element(latencies.begin(), latencies.end());
}
BENCHMARK(BM_CancelConversion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
