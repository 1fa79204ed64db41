// Start-up and idle memory of the main window against a minimal Qt Widgets
// window, measured in the same run:
//   first_paint/*              window built, shown and painted, in a warm process
//   fresh_process/interleaved  a new process from its start to its first painted
//                              frame, and its resident memory once idle
// The ratios Form1 / minimal are printed at the end. A third window, the
// minimal one with a single text label, shows how much of the difference any
// window pays once it draws text (font database, shaping, glyph cache).
// Form1's process loads Qt's Spanish texts first; under QT_SCALE_FACTOR=2 it also
// draws its 2x pictures. A fourth process, Form1 with Velmora's own translation
// loaded as well, as velmora-window starts it, gives what the translation costs
// (goal: start-up and idle memory within 3 % of Form1 without it).
#include "form1.h"
#include "projecttranslations.h"
#include "translations.h"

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

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchtools.h"

using velmora::bench::median;

namespace {

enum class Kind { Minimal, Label, Form1, Form1Translated };

std::unique_ptr<QWidget> makeWindow(Kind kind)
{
    if (kind == Kind::Form1 || kind == Kind::Form1Translated)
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

/// The child side: one window, a line on standard output at its first frame,
/// a second of idling, then its resident memory.
int runChild(int argc, char *argv[], Kind kind)
{
    QApplication app(argc, argv);
    // Velmora starts with Qt's Spanish texts loaded, as main() does.
    if (kind == Kind::Form1 || kind == Kind::Form1Translated)
        InstallSpanishTranslations(app);
    if (kind == Kind::Form1Translated)
        InstallWindowTranslations(app);
    const std::unique_ptr<QWidget> window = makeWindow(kind);
    showAndWaitForPaint(*window);
    std::printf("painted\n");
    std::fflush(stdout);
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
    case Kind::Form1Translated:
        return QStringLiteral("form1_translated");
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

struct ChildRun
{
    double startMs = 0;  ///< from starting the process to its first painted frame
    double rssKiB = 0;   ///< resident memory once idle
};

ChildRun runChildProcess(Kind kind)
{
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(g_self, {QStringLiteral("--child"), kindName(kind)});
    // The child writes its first line right after its first frame.
    child.waitForReadyRead(-1);
    ChildRun run;
    run.startMs = double(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(-1);
    run.rssKiB = child.readAllStandardOutput().split('\n').value(1).toDouble();
    return run;
}


/// Fresh processes, the three windows taking turns in every round so that a
/// change in the machine's load hits them alike; ratios are the medians of
/// the rounds' ratios.
void BM_FreshProcess(benchmark::State &state)
{
    std::map<Kind, std::vector<double>> startMs, rssKiB;
    std::vector<double> startVsMinimal, startVsLabel, rssVsMinimal, rssVsLabel, translatedStart, translatedRss;
    for (auto _ : state) {
        std::map<Kind, ChildRun> round;
        for (Kind kind : {Kind::Minimal, Kind::Label, Kind::Form1, Kind::Form1Translated}) {
            round[kind] = runChildProcess(kind);
            startMs[kind].push_back(round[kind].startMs);
            rssKiB[kind].push_back(round[kind].rssKiB);
        }
        startVsMinimal.push_back(round[Kind::Form1].startMs / round[Kind::Minimal].startMs);
        startVsLabel.push_back(round[Kind::Form1].startMs / round[Kind::Label].startMs);
        rssVsMinimal.push_back(round[Kind::Form1].rssKiB / round[Kind::Minimal].rssKiB);
        rssVsLabel.push_back(round[Kind::Form1].rssKiB / round[Kind::Label].rssKiB);
        translatedStart.push_back(round[Kind::Form1Translated].startMs / round[Kind::Form1].startMs);
        translatedRss.push_back(round[Kind::Form1Translated].rssKiB / round[Kind::Form1].rssKiB);
    }
    for (Kind kind : {Kind::Minimal, Kind::Label, Kind::Form1, Kind::Form1Translated}) {
        const std::string name = kindName(kind).toStdString();
        state.counters["start_ms_" + name] = median(startMs[kind]);
        state.counters["rss_KiB_" + name] = median(rssKiB[kind]);
    }
    g_results["start_vs_minimal"] = median(startVsMinimal);
    g_results["start_vs_label"] = median(startVsLabel);
    g_results["rss_vs_minimal"] = median(rssVsMinimal);
    g_results["rss_vs_label"] = median(rssVsLabel);
    g_results["translated_start"] = median(translatedStart);
    g_results["translated_rss"] = median(translatedRss);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads its settings, and any run to take up, at start; keep them away
    // from the user's.
    QTemporaryDir config;
    if (qEnvironmentVariableIsEmpty("VELMORA_BENCH_CHILD")) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", config.path().toLocal8Bit());
        qputenv("VELMORA_BENCH_CHILD", "1");
    }

    if (argc == 3 && std::string(argv[1]) == "--child") {
        for (Kind kind : {Kind::Minimal, Kind::Label, Kind::Form1, Kind::Form1Translated})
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
    benchmark::RegisterBenchmark("fresh_process/interleaved", BM_FreshProcess)->Iterations(15)->Unit(
        benchmark::kSecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_results.count("paint_min") && g_results.count("paint_label")) {
        std::printf("%-30s Form1/minimal %6.2f   Form1/label %6.2f\n", "first paint, warm process",
                    g_results["paint_form1"] / g_results["paint_min"],
                    g_results["paint_form1"] / g_results["paint_label"]);
    }
    if (g_results.count("start_vs_minimal")) {
        std::printf("%-30s Form1/minimal %6.2f   Form1/label %6.2f   (goal <= 1.5 against minimal)\n",
                    "start-up to first frame", g_results["start_vs_minimal"], g_results["start_vs_label"]);
        std::printf("%-30s Form1/minimal %6.2f   Form1/label %6.2f   (goal <= 1.3 against minimal)\n",
                    "idle resident memory", g_results["rss_vs_minimal"], g_results["rss_vs_label"]);
        std::printf("%-30s start-up %6.3f   idle resident memory %6.3f   (goal <= 1.03 each)\n",
                    "with its translation / without", g_results["translated_start"], g_results["translated_rss"]);
    }
    return 0;
}
