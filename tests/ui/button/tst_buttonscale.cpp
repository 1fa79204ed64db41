#include "button.h"

#include <QApplication>
#include <QTest>

using namespace velmora;

// The button on a screen of two device pixels per logical pixel: the face's
// lines and fills stay whole logical pixels, the caption is drawn at the
// device's resolution.
class tst_ButtonScale : public QObject
{
    Q_OBJECT

private slots:
    void faceRulesPerLogicalPixel_data();
    void faceRulesPerLogicalPixel();
    void captionAtDeviceResolution();
};

namespace {

struct Shown
{
    explicit Shown(int type)
    {
        window.resize(200, 100);
        button = new Button(QStringLiteral("Command1"), &window);
        button->setFocusPolicy(Qt::NoFocus);
        button->SetButtonType(type);
        button->SetCaption(QStringLiteral("Convertir"));
        button->setGeometry(10, 10, 89, 25);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    Button *button = nullptr;
};

} // namespace

void tst_ButtonScale::faceRulesPerLogicalPixel_data()
{
    QTest::addColumn<int>("type");
    for (int type : {1, 2, 3, 9, 13, 14})
        QTest::addRow("type %d", type) << type;
}

// Away from the caption, each logical pixel of the face is a 2 by 2 block of
// the same colour as the face painted per logical pixel.
void tst_ButtonScale::faceRulesPerLogicalPixel()
{
    QFETCH(int, type);
    Shown shown(type);
    QCOMPARE(shown.button->devicePixelRatioF(), 2.0);
    const ButtonModel &model = shown.button->Model();
    const QImage &logical = model.Surface();
    const QImage &device = model.ScreenSurface();
    QCOMPARE(device.devicePixelRatio(), 2.0);
    QCOMPARE(device.size(), logical.size() * 2);
    const QRect caption = model.CaptionRect().adjusted(-2, -2, 2, 2);
    for (int y = 0; y < logical.height(); ++y)
        for (int x = 0; x < logical.width(); ++x) {
            if (caption.contains(x, y))
                continue;
            const QRgb expected = logical.pixel(x, y);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    QVERIFY2(device.pixel(2 * x + dx, 2 * y + dy) == expected,
                             qPrintable(QStringLiteral("logical pixel (%1, %2)").arg(x).arg(y)));
        }
}

// The caption's edges are anti-aliased at the device's resolution: within
// the caption some 2 by 2 blocks are not of one colour, which an enlarged
// logical caption could never give.
void tst_ButtonScale::captionAtDeviceResolution()
{
    Shown shown(2);
    const ButtonModel &model = shown.button->Model();
    const QImage &device = model.ScreenSurface();
    const QRect caption = model.CaptionRect();
    QVERIFY(!caption.isEmpty());
    const QRgb face = device.pixel(2 * caption.left() - 4, 2 * caption.top());
    int inked = 0;
    int splitBlocks = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const QRgb a = device.pixel(2 * x, 2 * y);
            const QRgb b = device.pixel(2 * x + 1, 2 * y);
            const QRgb c = device.pixel(2 * x, 2 * y + 1);
            const QRgb d = device.pixel(2 * x + 1, 2 * y + 1);
            if (a != face || b != face || c != face || d != face)
                ++inked;
            if (a != b || a != c || a != d)
                ++splitBlocks;
        }
    QVERIFY(inked > 0);
    QVERIFY2(splitBlocks > inked / 4, qPrintable(QStringLiteral("%1 split blocks of %2 inked")
                                                    .arg(splitBlocks)
                                                    .arg(inked)));
}

int main(int argc, char **argv)
{
    // A screen of two device pixels per logical pixel, as at 200 % scaling.
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_ButtonScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_buttonscale.moc"
