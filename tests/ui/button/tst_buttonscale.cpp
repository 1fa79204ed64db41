#include "button.h"
#include "shownlayout.h"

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
    void pictureAtDeviceResolution_data();
    void pictureAtDeviceResolution();
    void smoothPictureAtDeviceResolution();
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
    const QRect caption = ShownLayout(*shown.button).CaptionRect.adjusted(-2, -2, 2, 2);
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
    const QRect caption = ShownLayout(*shown.button).CaptionRect;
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

namespace {

constexpr QRgb Ink = 0xFF2040E0;
constexpr QRgb Paper = 0xFFF0E010;
constexpr QRgb Mask = 0xFFC0C0C0;

// A picture of 8 by 8 logical pixels made for two device pixels per logical
// pixel, a checkerboard of single device pixels of ink and other; an icon
// when other is transparent.
QImage Checkerboard(QRgb other)
{
    QImage image(16, 16, qAlpha(other) == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? Ink : other);
    image.setDevicePixelRatio(2.0);
    return image;
}

int GreyOf(QRgb pixel)
{
    return qRound(qRound(0.3 * qRed(pixel)) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel));
}

QRgb Grey(QRgb pixel)
{
    const int g = GreyOf(pixel);
    return qRgb(g, g, g);
}

} // namespace

void tst_ButtonScale::pictureAtDeviceResolution_data()
{
    QTest::addColumn<QRgb>("other");
    QTest::addColumn<bool>("greyscale");
    QTest::addColumn<bool>("faceShowsThrough");
    QTest::addRow("two colours") << Paper << false << false;
    QTest::addRow("greyscale") << Paper << true << false;
    QTest::addRow("mask colour") << Mask << false << true;
    QTest::addRow("icon with transparent pixels") << QRgb(0) << false << true;
}

// A picture made for the screen's resolution keeps its one-device-pixel
// detail: the checkerboard is there pixel for pixel (in grey when asked), and
// its mask-coloured pixels leave the face showing, one device pixel at a time.
void tst_ButtonScale::pictureAtDeviceResolution()
{
    QFETCH(QRgb, other);
    QFETCH(bool, greyscale);
    QFETCH(bool, faceShowsThrough);
    Shown shown(2);
    shown.button->SetCaption(QString());
    shown.button->SetMaskColor(0xC0C0C0);
    shown.button->SetUseGreyscale(greyscale);
    shown.button->SetPictureNormal(Checkerboard(other));
    QCoreApplication::processEvents();
    const ButtonModel &model = shown.button->Model();
    const QImage &device = model.ScreenSurface();
    QCOMPARE(device.devicePixelRatio(), 2.0);
    const QPoint at = 2 * ShownLayout(*shown.button).PicturePos;
    const QRgb face = device.pixel(at.x() - 2, at.y() - 2);
    QVERIFY(face != Ink && face != Paper);
    const QRgb ink = greyscale ? Grey(Ink) : Ink;
    const QRgb paper = faceShowsThrough ? face : greyscale ? Grey(other) : other;
    QVERIFY(ink != paper);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QVERIFY2(device.pixel(at.x() + x, at.y() + y) == ((x + y) % 2 ? ink : paper),
                     qPrintable(QStringLiteral("device pixel (%1, %2) of the picture").arg(x).arg(y)));
}

// A picture of a lower resolution is scaled smoothly rather than enlarged:
// a one-pixel checkerboard of ink and mask colour at one pixel per logical
// pixel shows colours between the ink and the face, and 2 by 2 blocks that
// are not of one colour.
void tst_ButtonScale::smoothPictureAtDeviceResolution()
{
    QImage picture = Checkerboard(Mask).scaled(16, 16);
    picture.setDevicePixelRatio(1.0);
    Shown shown(2);
    shown.button->SetCaption(QString());
    shown.button->SetMaskColor(0xC0C0C0);
    shown.button->SetPictureNormal(picture);
    QCoreApplication::processEvents();
    const ButtonModel &model = shown.button->Model();
    const QImage &device = model.ScreenSurface();
    const QPoint at = 2 * ShownLayout(*shown.button).PicturePos;
    const QRgb face = device.pixel(at.x() - 2, at.y() - 2);
    int between = 0;
    int splitBlocks = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb a = device.pixel(at.x() + 2 * x, at.y() + 2 * y);
            if (a != face && a != Ink && qBlue(a) >= qMin(qBlue(face), qBlue(Ink))
                && qBlue(a) <= qMax(qBlue(face), qBlue(Ink)))
                ++between;
            if (a != device.pixel(at.x() + 2 * x + 1, at.y() + 2 * y)
                || a != device.pixel(at.x() + 2 * x, at.y() + 2 * y + 1)
                || a != device.pixel(at.x() + 2 * x + 1, at.y() + 2 * y + 1))
                ++splitBlocks;
        }
    QVERIFY2(between > 64, qPrintable(QString::number(between)));
    QVERIFY2(splitBlocks > 64, qPrintable(QString::number(splitBlocks)));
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
