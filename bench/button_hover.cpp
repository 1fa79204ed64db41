// What hovering costs. The hover timer runs while the pointer rests over a
// button: the process's CPU time (getrusage, every thread) over 5 seconds
// with the pointer resting over a button, against the same 5 seconds with it
// resting elsewhere in the window, measured in the same run. The goal is
// less than 2% of one core above the reference.
// Also the paints that pointer moves over an unchanged face cause (none is
// the goal), against moves that cross the edge and change the face.
//
// scripts/bench runs it offscreen, which asks no window system; on the
// platform users have it runs as
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" scripts/bench bench_button_hover

#include "button.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>

using namespace velmora;


namespace {

constexpr int RestMilliseconds = 5000;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Window
{
    Window()
    {
        window.setGeometry(100, 100, 320, 200);
        button = new Button(QStringLiteral("Command1"), &window);
        button->SetCaption(QStringLiteral("Convertir"));
        button->SetButtonType(3);
        button->setGeometry(40, 40, 89, 25);
        window.show();
        window.activateWindow();
        Spin(200);
    }

    static void Spin(int milliseconds)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    /// Puts the real pointer at p (window coordinates) and lets the window
    /// system's move arrive.
    void PointerAt(QPoint p)
    {
        QCursor::setPos(window.mapToGlobal(p));
        Spin(100);
    }

    QWidget window;
    Button *button = nullptr;
};

/// CPU percent of one core per benchmark, for the summary.
std::map<std::string, double> &CpuPercent()
{
    static std::map<std::string, double> figures;
    return figures;
}

void Rest(benchmark::State &state, bool overButton)
{
    Window w;
    w.PointerAt(overButton ? QPoint(60, 50) : QPoint(250, 150));
    if (overButton != w.button->OverTimerRunning()) {
        state.SkipWithError("the pointer could not be placed (no window system that moves it?)");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        const double cpuStart = ProcessCpuSeconds();
        clock.start();
        Window::Spin(RestMilliseconds);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += double(clock.nsecsElapsed()) / 1e9;
    }
    const double percent = 100.0 * cpu / wall;
    state.counters["cpu_percent_of_core"] = percent;
    state.counters["still_hovered"] = w.button->Model().IsMouseOver() ? 1 : 0;
    CpuPercent()[overButton ? "over" : "elsewhere"] = percent;
}

void BM_PointerRestsElsewhere(benchmark::State &state)
{
    Rest(state, false);
}
BENCHMARK(BM_PointerRestsElsewhere)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointerRestsOverButton(benchmark::State &state)
{
    Rest(state, true);
}
BENCHMARK(BM_PointerRestsOverButton)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// One tick's question, with the pointer over the button.
void BM_IsCursorOverControl(benchmark::State &state)
{
    Window w;
    w.PointerAt(QPoint(60, 50));
    for (auto _ : state)
        benchmark::DoNotOptimize(w.button->IsCursorOverControl());
}
BENCHMARK(BM_IsCursorOverControl);

void SendMove(Button *button, QPoint p, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, p, button->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
}

/// Pointer moves inside a hovered button (range 0) or with the left button
/// held on a pressed one (range 1): the face does not change.
void BM_MovesOverUnchangedFace(benchmark::State &state)
{
    Window w;
    const bool pressed = state.range(0) == 1;
    const Qt::MouseButtons held = pressed ? Qt::LeftButton : Qt::NoButton;
    SendMove(w.button, QPoint(20, 10), Qt::NoButton);
    if (pressed) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), w.button->mapToGlobal(QPointF(20, 10)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.button, &press);
    }
    int paints = 0;
    QObject::connect(&w.button->Model(), &ButtonModel::faceChanged, [&paints] { ++paints; });
    int x = 0;
    for (auto _ : state) {
        SendMove(w.button, QPoint(10 + x, 12), held);
        x = (x + 1) % 60;
    }
    state.counters["paints_per_move"] =
        benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MovesOverUnchangedFace)->Arg(0)->Arg(1);

/// The reference: a held left button dragged in and out, so every move
/// changes the face.
void BM_MovesChangingFace(benchmark::State &state)
{
    Window w;
    SendMove(w.button, QPoint(20, 10), Qt::NoButton);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), w.button->mapToGlobal(QPointF(20, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.button, &press);
    int paints = 0;
    QObject::connect(&w.button->Model(), &ButtonModel::faceChanged, [&paints] { ++paints; });
    bool inside = false;
    for (auto _ : state) {
        SendMove(w.button, inside ? QPoint(20, 10) : QPoint(200, 10), Qt::LeftButton);
        inside = !inside;
    }
    state.counters["paints_per_move"] =
        benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MovesChangingFace);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto &figures = CpuPercent();
    if (figures.count("over") && figures.count("elsewhere")) {
        const double above = figures.at("over") - figures.at("elsewhere");
        std::printf("Hover timer: %.2f%% of one core resting over the button, %.2f%% elsewhere: "
                    "%.2f%% above the reference (goal under 2%%), on %s\n",
                    figures.at("over"), figures.at("elsewhere"), above,
                    qPrintable(QGuiApplication::platformName()));
    }
    return 0;
}
