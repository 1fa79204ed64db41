// Heap and resident memory a ConversionQueue holds while it runs a queue of 1,000 files
// against the same queue with one file: two converters run (a fake that waits until it is
// stopped), the rest wait. Each queue runs in a fresh child of this program so the figures
// do not mix; the request (the list of sources a window would hand over) counts too.
// Goal: the 1,000-file queue at most 5 MB more than the one-file queue.
//
//   bench_queue_memory
#include "conversionqueue.h"
#include "converterlock.h"
#include "memoryuse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace velmora;

namespace {

using MemoryUse::heapInUse;
using MemoryUse::residentBytes;

// Runs one queue of `count` files and prints "heap resident" grown while it ran.
int measure(int count)
{
    // Other runs' converters would crowd the processors while this one is measured.
    ConverterProcessesLock lock;
    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = residentBytes();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Music/Some Artist/A Rather Long Album Title (Deluxe Edition)"));
    QDir().mkpath(folder);
    QueueRequest request;
    request.choices.format = QStringLiteral("MP3 Sound (MP3)");
    request.destinationFolder = dir.filePath(QStringLiteral("out"));
    request.maxJobs = 2;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/%1 - A Track With A Fairly Long Title.flac").arg(i, 4, 10, QLatin1Char('0'));
        if (i < 2) {
            QFile source(path);
            if (!source.open(QIODevice::WriteOnly) || source.write("hang") != 4)
                return 1;
        }
        request.sources << QueueSource::fromPath(path);
    }

    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy finished(&queue, &ConversionQueue::finished);
    queue.start(request);
    if (!QTest::qWaitFor([&] { return started.size() >= std::min(count, 2); }, 10000))
        return 1;
    QTest::qWait(300);
    const qint64 heap = heapInUse() - heapBefore;
    const qint64 resident = residentBytes() - residentBefore;
    queue.cancel();
    if (!finished.wait(10000))
        return 1;
    std::printf("%lld %lld\n", heap, resident);
    return 0;
}

struct Figures
{
    double heapMb = -1;
    double residentMb = -1;
};

Figures measured(const QString &self, int count)
{
    QProcess child;
    child.start(self, {QStringLiteral("--files"), QString::number(count)});
    child.waitForFinished(-1);
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || numbers.size() != 2)
        return {};
    return {numbers.at(0).toDouble() / 1e6, numbers.at(1).toDouble() / 1e6};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--files")
        return measure(std::atoi(argv[2]));

    const Figures one = measured(QCoreApplication::applicationFilePath(), 1);
    const Figures thousand = measured(QCoreApplication::applicationFilePath(), 1000);
    if (one.heapMb < 0 || thousand.heapMb < 0) {
        std::fputs("a measuring run failed\n", stderr);
        return 1;
    }
    std::printf("queue of 1 file: heap +%.3f MB, resident +%.3f MB\n", one.heapMb, one.residentMb);
    std::printf("queue of 1000 files: heap +%.3f MB, resident +%.3f MB\n", thousand.heapMb, thousand.residentMb);
    std::printf("1000 files cost %.3f MB of heap and %.3f MB resident more than one (goal <= 5 MB)\n",
                thousand.heapMb - one.heapMb, thousand.residentMb - one.residentMb);
    return 0;
}
