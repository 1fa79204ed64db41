// How the conversion job treats its converter, measured against references taken in the same
// run:
//   Drain: a converter writing 16 MB as fast as it can, run through AVC and run with its
//     output sent to /dev/null. writer_ratio compares the converter's own writing time
//     (so the job must never slow it down); total_ratio compares the whole runs, and
//     complete_after_end_ms is how long after the converter's last write Complete came. plain_reader_ratio compares the same run with the
//     flood read through a pipe by a plain blocking loop, which shows what the pipe itself
//     costs.
//   max_gap_ms: the longest gap between ticks of a 1 ms probe timer on the GUI thread while
//     the job drains that flood.
//   Complete after exit: from the converter's exit (it records the moment) to Complete,
//     which is when the window shows "Listo" (median_ms; goal at most 20 ms), against
//     QProcess's finished for the same program, Qt's own child-death event
//     (qprocess_median_ms).
//   Cancel: from CancelConvert to Complete for a converter that hangs and stops when asked
//     (median_ms; goal at most 350 ms), and for one that ignores the request, with a child of
//     its own doing the same, so that only the kill of its group after the grace ends it.

#include "avc.h"
#include "posixprocess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char **environ;

namespace {

long long nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

double ms(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

bool installConverter(const QString &program, const QString &folder)
{
    const QString target = folder + QStringLiteral("/avformat.dll");
    QFile::remove(target);
    return QFile::copy(program, target)
        && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The converter's own begin and end of writing, as it recorded them.
std::pair<long long, long long> recordedTiming(const QString &folder)
{
    QFile file(folder + QStringLiteral("/timing.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> parts = file.readAll().split(' ');
    if (parts.size() != 2)
        return {0, 0};
    return {parts[0].toLongLong(), parts[1].toLongLong()};
}

// Runs the converter in folder with every output on /dev/null and waits for it.
long long runToDevNull(const QString &folder)
{
    const QByteArray program = QFile::encodeName(folder + QStringLiteral("/avformat.dll"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    const long long began = nowNs();
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return nowNs() - began;
}

// Runs the converter in folder into a pipe read by a plain blocking loop, the least any
// reader of a pipe costs, and waits for it.
long long runThroughPlainReader(const QString &folder)
{
    const QByteArray program = QFile::encodeName(folder + QStringLiteral("/avformat.dll"));
    const long long began = nowNs();
    const auto started = PosixProcess::Start(program, {program});
    if (!started)
        return -1;
    ::fcntl(started->outputFd, F_SETFL, ::fcntl(started->outputFd, F_GETFL) & ~O_NONBLOCK);
    static char buffer[65536];
    while (::read(started->outputFd, buffer, sizeof buffer) > 0) {
    }
    ::close(started->outputFd);
    int status = 0;
    ::waitpid(started->pid, &status, 0);
    return nowNs() - began;
}

struct JobRun
{
    long long startedNs = 0;
    long long endedNs = 0;
    bool completed = false;
};

// Runs one job and waits for its end; cancelAfter (from the first tick) cancels it.
JobRun runJob(const QString &folder, int cancelAfterMs = -1, double *maxGapMs = nullptr)
{
    QTimer pollTimer;
    AVC job(&pollTimer, folder);
    QEventLoop loop;
    JobRun run;
    QObject::connect(&job, &AVC::Complete, &loop, [&] {
        run.endedNs = nowNs();
        run.completed = true;
        loop.quit();
    });
    QObject::connect(&job, &AVC::ErrorEvent, &loop, [&](QString &) {
        run.endedNs = nowNs();
        loop.quit();
    });

    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    long long lastProbe = 0;
    long long longestGap = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const long long now = nowNs();
        if (lastProbe != 0)
            longestGap = std::max(longestGap, now - lastProbe);
        lastProbe = now;
    });

    if (cancelAfterMs >= 0) {
        QObject::connect(&job, &AVC::Converting, &loop, [&] {
            if (run.startedNs != 0)
                return;
            run.startedNs = -1;
            QTimer::singleShot(cancelAfterMs, &loop, [&] {
                run.startedNs = nowNs();
                job.CancelConvert();
            });
        });
    }

    job.setSourceFile(QStringLiteral("/bench/in.avi"));
    job.setDestFile(QStringLiteral("/bench/out.mp4"));
    if (maxGapMs)
        probe.start();
    if (cancelAfterMs < 0)
        run.startedNs = nowNs();
    job.ConvertMedia(true);
    loop.exec();
    probe.stop();
    if (maxGapMs)
        *maxGapMs = std::max(*maxGapMs, ms(longestGap));
    return run;
}

void BM_Drain(benchmark::State &state)
{
    QTemporaryDir folder;
    if (!installConverter(QStringLiteral(FAKE_FLOOD), folder.path())) {
        state.SkipWithError("cannot install the flood converter");
        return;
    }
    double writerRatio = 0;
    double totalRatio = 0;
    double pipeRatio = 0;
    double afterEnd = 0;
    double maxGap = 0;
    double reference = 0;
    int runs = 0;
    for (auto _ : state) {
        const long long devNullTotal = runToDevNull(folder.path());
        const auto [refBegan, refEnded] = recordedTiming(folder.path());
        const long long plainReaderTotal = runThroughPlainReader(folder.path());

        const JobRun run = runJob(folder.path(), -1, &maxGap);
        const auto [began, ended] = recordedTiming(folder.path());
        if (!run.completed || devNullTotal <= 0) {
            state.SkipWithError("the flood did not complete");
            return;
        }
        state.SetIterationTime(static_cast<double>(run.endedNs - run.startedNs) / 1e9);
        writerRatio += static_cast<double>(ended - began) / static_cast<double>(refEnded - refBegan);
        // The wait for the end to be noticed is not drain time.
        totalRatio += static_cast<double>(ended - run.startedNs) / static_cast<double>(devNullTotal);
        pipeRatio += static_cast<double>(ended - run.startedNs) / static_cast<double>(plainReaderTotal);
        afterEnd += ms(run.endedNs - ended);
        reference += ms(devNullTotal);
        ++runs;
    }
    state.counters["writer_ratio"] = writerRatio / runs;
    state.counters["total_ratio"] = totalRatio / runs;
    state.counters["plain_reader_ratio"] = pipeRatio / runs;
    state.counters["devnull_ms"] = reference / runs;
    state.counters["complete_after_end_ms"] = afterEnd / runs;
    state.counters["max_gap_ms"] = maxGap;
}
BENCHMARK(BM_Drain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CompleteAfterExit(benchmark::State &state)
{
    QTemporaryDir folder;
    if (!installConverter(QStringLiteral(FAKE_EXITSTAMP), folder.path())) {
        state.SkipWithError("cannot install the converter");
        return;
    }
    std::vector<double> job;
    std::vector<double> reference;
    for (auto _ : state) {
        const JobRun run = runJob(folder.path());
        const long long exited = recordedTiming(folder.path()).second;
        if (!run.completed || exited <= 0) {
            state.SkipWithError("the job did not complete");
            return;
        }
        job.push_back(ms(run.endedNs - exited));
        state.SetIterationTime(job.back() / 1e3);

        QProcess process;
        QEventLoop loop;
        long long finishedNs = 0;
        QObject::connect(&process, &QProcess::finished, &loop, [&] {
            finishedNs = nowNs();
            loop.quit();
        });
        process.start(folder.path() + QStringLiteral("/avformat.dll"), {});
        loop.exec();
        reference.push_back(ms(finishedNs - recordedTiming(folder.path()).second));
    }
    std::sort(job.begin(), job.end());
    std::sort(reference.begin(), reference.end());
    state.counters["median_ms"] = job[job.size() / 2];
    state.counters["max_ms"] = job.back();
    state.counters["qprocess_median_ms"] = reference[reference.size() / 2];
}
BENCHMARK(BM_CompleteAfterExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void cancelLatency(benchmark::State &state, const QString &converter)
{
    QTemporaryDir folder;
    if (!installConverter(converter, folder.path())) {
        state.SkipWithError("cannot install the converter");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        // Cancel at a random point between two ticks.
        const int offset = static_cast<int>(QRandomGenerator::global()->bounded(300));
        const JobRun run = runJob(folder.path(), offset);
        if (!run.completed) {
            state.SkipWithError("the cancelled job did not complete");
            return;
        }
        const double latency = ms(run.endedNs - run.startedNs);
        latencies.push_back(latency);
        state.SetIterationTime(latency / 1e3);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
}

void BM_Cancel(benchmark::State &state)
{
    cancelLatency(state, QStringLiteral(FAKE_HANG));
}
BENCHMARK(BM_Cancel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_CancelIgnored(benchmark::State &state)
{
    cancelLatency(state, QStringLiteral(FAKE_STUBBORN));
}
BENCHMARK(BM_CancelIgnored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
