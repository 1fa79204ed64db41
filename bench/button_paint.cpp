// Cost of drawing a button face: one forced PaintFace of an 89 x 25 button
// captioned "Convertir", per button type, against rendering a QPushButton of
// the same size and caption into an image; the same with a caption the button
// has not drawn before, each time (its text is laid out and rasterised anew,
// as QPushButton's is at every render); and a paint the skip rule turns away.
// Compare the figures of one run: their ratios are what matters.

#include "button.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include <benchmark/benchmark.h>

using namespace velmora;


namespace {

constexpr QSize ButtonSize(89, 25);
const QString ButtonCaption = QStringLiteral("Convertir");

struct ShownButton
{
    explicit ShownButton(int type)
    {
        window.resize(200, 100);
        button = new Button(QStringLiteral("Button1"), &window);
        button->SetCaption(ButtonCaption);
        button->SetButtonType(type);
        button->setGeometry(QRect(QPoint(10, 10), ButtonSize));
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    Button *button = nullptr;
};

void BM_QPushButtonRender(benchmark::State &state)
{
    QPushButton push(ButtonCaption);
    push.resize(ButtonSize);
    push.ensurePolished();
    QImage image(ButtonSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        push.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPushButtonRender);

void BM_PaintFaceForced(benchmark::State &state)
{
    ShownButton shown(int(state.range(0)));
    for (auto _ : state) {
        shown.button->Model().PaintFace(FaceState::Up, true);
        benchmark::DoNotOptimize(shown.button->Model().Surface().constBits());
    }
    // The widget's pending update requests are dropped with it.
}
BENCHMARK(BM_PaintFaceForced)->DenseRange(1, 14);

// Captions that differ from each other and outnumber every cache of laid-out
// text, so none is reused.
QStringList FreshCaptions()
{
    QStringList captions;
    for (int i = 0; i < 4096; ++i)
        captions.append(QStringLiteral("Convertir %1").arg(i));
    return captions;
}

void BM_QPushButtonRenderNewCaption(benchmark::State &state)
{
    const QStringList captions = FreshCaptions();
    QPushButton push(ButtonCaption);
    push.resize(ButtonSize);
    push.ensurePolished();
    QImage image(ButtonSize, QImage::Format_ARGB32_Premultiplied);
    qsizetype i = 0;
    for (auto _ : state) {
        push.setText(captions.at(i++ % captions.size()));
        push.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPushButtonRenderNewCaption);

// SetCaption lays the caption out and forces a paint of the face.
void BM_PaintFaceNewCaption(benchmark::State &state)
{
    const QStringList captions = FreshCaptions();
    ShownButton shown(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        shown.button->SetCaption(captions.at(i++ % captions.size()));
        benchmark::DoNotOptimize(shown.button->Model().Surface().constBits());
    }
}
BENCHMARK(BM_PaintFaceNewCaption)->Arg(2)->Arg(3)->Arg(14);

void BM_PaintFaceSkipped(benchmark::State &state)
{
    ShownButton shown(3);
    for (auto _ : state)
        shown.button->Model().PaintFace(FaceState::Up, false);
}
BENCHMARK(BM_PaintFaceSkipped);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
