// Start-up and idle memory of the main window against a minimal Qt Widgets
// window, measured in the same run:
//   first_paint/*      window built, shown and painted once, in one process
//   process_start/*    a fresh process from exec to its first painted frame
//   idle_rss/*         resident memory of such a process once it is idle
// The ratios Form1 / minimal are printed at the end. A third window, the
// minimal one with a single text label, shows how much of the difference any
// window pays once it draws text (font database, shaping, glyph cache).
#include "form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

enum class Kind { Minimal, Label, Form1 };

std::unique_ptr<QWidget> makeWindow(Kind kind)
{
    if (kind == Kind::Form1)
        return std::make_unique<Form1>();
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Minimal"));
    window->resize(512, 378);
    if (kind == Kind::Label)
        new QLabel(QStringLiteral("Convertidor"), window.get());
    return window;
}

/// Shows `window` and returns once its first frame has been painted. The
/// window paints before its children in one pass, so leaving the loop after
/// that pass means the whole frame is drawn.
void showAndWaitForPaint(QWidget &window)
{
    struct PaintWatch : QObject
    {
        QEventLoop loop;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, &loop, [this] { loop.quit(); });
            return false;
        }
    } watch;
    window.installEventFilter(&watch);
    window.show();
    watch.loop.exec();
    window.removeEventFilter(&watch);
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

/// The child side: one window, its first frame, a second of idling, then its
/// resident memory on standard output.
int runChild(int argc, char *argv[], Kind kind)
{
    QApplication app(argc, argv);
    const std::unique_ptr<QWidget> window = makeWindow(kind);
    showAndWaitForPaint(*window);
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();
    std::printf("%ld\n", residentKiB());
    return 0;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Minimal:
        return QStringLiteral("minimal");
    case Kind::Label:
        return QStringLiteral("label");
    case Kind::Form1:
        break;
    }
    return QStringLiteral("form1");
}

std::map<std::string, double> g_results;
QString g_self;

void BM_FirstPaint(benchmark::State &state, Kind kind, const char *key)
{
    QElapsedTimer clock;
    qint64 total = 0;
    for (auto _ : state) {
        clock.start();
        std::unique_ptr<QWidget> window = makeWindow(kind);
        showAndWaitForPaint(*window);
        total += clock.nsecsElapsed();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    g_results[key] = double(total) / double(state.iterations());
}

QProcess *startChild(Kind kind)
{
    auto *child = new QProcess;
    child->start(g_self, {QStringLiteral("--child"), kindName(kind)});
    return child;
}

void BM_ProcessStart(benchmark::State &state, Kind kind, const char *key)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QProcess> child(startChild(kind));
        // The child prints once it has painted and idled a second; that
        // second is not start-up.
        child->waitForFinished(-1);
        const double seconds = double(clock.nsecsElapsed()) / 1e9 - 1.0;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_results[key] = total / double(state.iterations());
}

void BM_IdleRss(benchmark::State &state, Kind kind, const char *key)
{
    double total = 0;
    for (auto _ : state) {
        std::unique_ptr<QProcess> child(startChild(kind));
        child->waitForFinished(-1);
        total += child->readAllStandardOutput().trimmed().toDouble();
    }
    g_results[key] = total / double(state.iterations());
    state.counters["rss_KiB"] = g_results[key];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads its settings at start; keep them away from the user's.
    QTemporaryDir config;
    if (qEnvironmentVariableIsEmpty("VELMORA_BENCH_CHILD")) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("VELMORA_BENCH_CHILD", "1");
    }

    if (argc == 3 && std::string(argv[1]) == "--child") {
        for (Kind kind : {Kind::Minimal, Kind::Label, Kind::Form1})
            if (kindName(kind) == QLatin1String(argv[2]))
                return runChild(argc, argv, kind);
        return 2;
    }
    // The offscreen platform warns about every window it cannot decorate.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();

    benchmark::RegisterBenchmark("first_paint/minimal", BM_FirstPaint, Kind::Minimal, "paint_min")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_paint/label", BM_FirstPaint, Kind::Label, "paint_label")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_paint/form1", BM_FirstPaint, Kind::Form1, "paint_form1")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process_start/minimal", BM_ProcessStart, Kind::Minimal, "start_min")
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process_start/label", BM_ProcessStart, Kind::Label, "start_label")
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process_start/form1", BM_ProcessStart, Kind::Form1, "start_form1")
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("idle_rss/minimal", BM_IdleRss, Kind::Minimal, "rss_min")->Iterations(3);
    benchmark::RegisterBenchmark("idle_rss/label", BM_IdleRss, Kind::Label, "rss_label")->Iterations(3);
    benchmark::RegisterBenchmark("idle_rss/form1", BM_IdleRss, Kind::Form1, "rss_form1")->Iterations(3);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto ratio = [](const char *name, const std::string &measure, double goal) {
        const double minimal = g_results[measure + "_min"];
        const double label = g_results[measure + "_label"];
        const double form1 = g_results[measure + "_form1"];
        if (minimal <= 0 || label <= 0)
            return;
        std::printf("%-26s Form1/minimal %6.2f   Form1/label %6.2f   (goal <= %.1f against minimal)\n", name,
                    form1 / minimal, form1 / label, goal);
    };
    ratio("first paint, in process", "paint", 1.5);
    ratio("start-up, fresh process", "start", 1.5);
    ratio("idle resident memory", "rss", 1.3);
    return 0;
}
