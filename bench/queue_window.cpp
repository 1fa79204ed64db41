// The queue's window over a queue of 10,000 files, two converters running (a fake that
// waits until it is stopped) and the rest waiting:
//   stalls  the longest single pass of the event loop while the window opens (built,
//           shown and painted), while its list scrolls from top to bottom a page at a
//           time, and when it jumps to the end, chooses every row and takes every waiting
//           file out. Goal: none over 50 ms.
//   memory  heap and resident memory the queue and its table model hold with 10,000 files
//           against an empty queue, then with the window shown too, each count in a fresh
//           child of this program. Goal: at most 20 MB more. The resident figure also
//           holds what malloc kept of the queue's start (the sets that find clashing
//           destinations), freed but not given back.
//
//   bench_queue_window
#include "conversionqueue.h"
#include "converterlock.h"
#include "memoryuse.h"
#include "queuetablemodel.h"
#include "queuewindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

constexpr int Files = 10000;

/// Bytes malloc has handed out, large blocks it mapped on their own included: the queue's
/// per-file vectors are such blocks, which heapInUse() leaves out.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

/// A queue of `count` files that runs two and keeps the rest waiting.
struct WaitingQueue
{
    QTemporaryDir dir;
    std::unique_ptr<ConversionQueue> queue;

    bool start(int count)
    {
        const QString folder = dir.filePath(QStringLiteral("Music/Some Artist/A Rather Long Album Title (Deluxe Edition)"));
        QDir().mkpath(folder);
        QueueRequest request;
        request.choices.format = QStringLiteral("MP3 Sound (MP3)");
        request.destinationFolder = dir.filePath(QStringLiteral("out"));
        request.maxJobs = 2;
        for (int i = 0; i < count; ++i) {
            const QString path =
                folder + QStringLiteral("/%1 - A Track With A Fairly Long Title.wav").arg(i, 5, 10, QLatin1Char('0'));
            if (i < 2) {
                QFile source(path);
                if (!source.open(QIODevice::WriteOnly) || source.write("hang") != 4)
                    return false;
            }
            request.sources << QueueSource::fromPath(path);
        }
        queue = std::make_unique<ConversionQueue>(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
        QSignalSpy started(queue.get(), &ConversionQueue::fileStarted);
        return queue->start(request) && QTest::qWaitFor([&] { return started.size() >= std::min(count, 2); }, 20000);
    }

    bool stop()
    {
        if (!queue->isRunning())
            return true;
        QSignalSpy ended(queue.get(), &ConversionQueue::finished);
        queue->cancel();
        return ended.wait(20000);
    }
};

/// Milliseconds `step` and the event loop's handling of what it caused (paints
/// included) take, as one stall.
template<typename Step>
double stallOf(Step step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

int measureStalls()
{
    ConverterProcessesLock lock;
    WaitingQueue waiting;
    if (!waiting.start(Files))
        return 1;

    // The first window of the process pays for the style, the fonts and the glyphs once;
    // an empty one opened first takes that out of the figure and is the reference.
    const double openEmpty = stallOf([&] { QueueWindow().show(); });
    const double openEmptyAgain = stallOf([&] {
        QueueWindow empty;
        empty.show();
        QCoreApplication::processEvents();
    });
    std::unique_ptr<QueueWindow> window;
    const double open = stallOf([&] {
        window = std::make_unique<QueueWindow>();
        window->setQueue(waiting.queue.get());
        window->show();
    });
    auto *table = window->findChild<QTableView *>(QStringLiteral("files"));
    QScrollBar *bar = table->verticalScrollBar();
    QTest::qWait(100);
    // Counts the list's paints, to show that every step was drawn.
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    table->viewport()->installEventFilter(&painted);

    std::vector<double> stalls;
    while (bar->value() < bar->maximum())
        stalls.push_back(stallOf([&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }));
    std::sort(stalls.begin(), stalls.end());
    const int steps = int(stalls.size());
    const double longest = stalls.empty() ? 0.0 : stalls.back();
    const double median = stalls.empty() ? 0.0 : stalls[stalls.size() / 2];
    const double p99 = stalls.empty() ? 0.0 : stalls[stalls.size() * 99 / 100];
    table->viewport()->removeEventFilter(&painted);
    bar->setValue(0);
    QTest::qWait(50);
    table->setFocus();
    const double toEnd = stallOf([&] { QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier); });
    const double chooseAll = stallOf([&] { QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier); });
    const double removeAll = stallOf([&] { window->findChild<QPushButton *>(QStringLiteral("remove"))->click(); });
    const int left = table->model()->rowCount();

    std::printf("window open (built, shown, painted): empty %.1f ms the first time, %.1f ms after; "
                "over a queue of %d files %.1f ms\n",
                openEmpty, openEmptyAgain, Files, open);
    std::printf("scrolled top to bottom in %d pages, %d paints: longest %.1f ms, 99th percentile %.1f ms, median %.1f ms\n",
                steps, painted.paints, longest, p99, median);
    std::printf("jump to the end: %.1f ms; choose every row: %.1f ms; take every waiting file out: %.1f ms (%d rows left)\n",
                toEnd, chooseAll, removeAll, left);
    const double worst = std::max({open, longest, toEnd, chooseAll, removeAll});
    std::printf("longest single stall %.1f ms (goal <= 50 ms)\n", worst);
    window.reset();
    return waiting.stop() ? 0 : 1;
}

// Builds a queue of `count` files with its model and prints the heap and resident
// memory grown, then the same with the window shown as well.
int measureMemory(int count)
{
    ConverterProcessesLock lock;
    QTest::qWait(100);
    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = MemoryUse::residentBytes();
    WaitingQueue waiting;
    if (!waiting.start(count))
        return 1;
    QueueTableModel model;
    model.setQueue(waiting.queue.get());
    QTest::qWait(300);
    const qint64 heap = heapInUse() - heapBefore;
    const qint64 resident = MemoryUse::residentBytes() - residentBefore;

    QueueWindow window;
    window.setQueue(waiting.queue.get());
    window.show();
    QTest::qWait(300);
    const qint64 heapWindow = heapInUse() - heapBefore;
    const qint64 residentWindow = MemoryUse::residentBytes() - residentBefore;
    if (!waiting.stop())
        return 1;
    std::printf("%lld %lld %lld %lld\n", heap, resident, heapWindow, residentWindow);
    return 0;
}

struct Memory
{
    bool ok = false;
    double heapMb = 0, residentMb = 0, heapWindowMb = 0, residentWindowMb = 0;
};

Memory measured(int count)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::number(count)});
    child.waitForFinished(-1);
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || numbers.size() != 4)
        return {};
    return {true, numbers.at(0).toDouble() / 1e6, numbers.at(1).toDouble() / 1e6, numbers.at(2).toDouble() / 1e6,
            numbers.at(3).toDouble() / 1e6};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (argc == 3 && QByteArray(argv[1]) == "--memory") {
        QApplication app(argc, argv);
        return measureMemory(std::atoi(argv[2]));
    }
    QApplication app(argc, argv);
    if (measureStalls() != 0) {
        std::fputs("the stall run failed\n", stderr);
        return 1;
    }
    const Memory empty = measured(0);
    const Memory full = measured(Files);
    if (!empty.ok || !full.ok) {
        std::fputs("a measuring run failed\n", stderr);
        return 1;
    }
    std::printf("empty queue + model: heap +%.3f MB, resident +%.3f MB; with the window: heap +%.3f MB, resident +%.3f MB\n",
                empty.heapMb, empty.residentMb, empty.heapWindowMb, empty.residentWindowMb);
    std::printf("%d files + model: heap +%.3f MB, resident +%.3f MB; with the window: heap +%.3f MB, resident +%.3f MB\n",
                Files, full.heapMb, full.residentMb, full.heapWindowMb, full.residentWindowMb);
    std::printf("%d files cost %.3f MB of heap and %.3f MB resident more than none, %.3f MB and %.3f MB with the "
                "window (goal <= 20 MB)\n",
                Files, full.heapMb - empty.heapMb, full.residentMb - empty.residentMb,
                full.heapWindowMb - empty.heapWindowMb, full.residentWindowMb - empty.residentWindowMb);
    return 0;
}
