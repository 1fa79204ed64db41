// The window's panels, pictures and backgrounds at the window's own scale.
// CTest runs this at 100 % and again under QT_SCALE_FACTOR 1.25 and 2, as a
// desktop scaled to 125 % and 200 % shows it; the panel renders below also
// try every usual scale in one run.

#include "choices.h"
#include "fakedialogs.h"
#include "form1.h"
#include "namedchild.h"
#include "panel.h"
#include "resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

/// The device pixels a span of logical pixels [from, to] covers at ratio:
/// every device pixel whose centre lies inside it.
std::pair<int, int> deviceSpan(int from, int to, qreal ratio)
{
    return {int(std::ceil(from * ratio - 0.5)), int(std::ceil((to + 1) * ratio - 0.5)) - 1};
}

/// Whether the frame line covering logical area (one pixel thick) is drawn
/// whole in image, whose device pixel ratio says how it was scaled: along
/// the line's whole length, at every device pixel, some pixel across the
/// line's thickness is black. offset places the area in the image.
QString checkLine(const QImage &image, const QRect &area, const QPoint &offset = QPoint())
{
    const qreal ratio = image.devicePixelRatio();
    const QRect placed = area.translated(offset);
    const bool horizontal = placed.height() == 1;
    const auto [alongFrom, alongTo] =
        horizontal ? deviceSpan(placed.left(), placed.right(), ratio) : deviceSpan(placed.top(), placed.bottom(), ratio);
    const auto [acrossFrom, acrossTo] =
        horizontal ? deviceSpan(placed.top(), placed.top(), ratio) : deviceSpan(placed.left(), placed.left(), ratio);
    if (acrossTo < acrossFrom)
        return QStringLiteral("no device pixel across the line");
    for (int along = alongFrom; along <= alongTo; ++along) {
        bool black = false;
        for (int across = acrossFrom; across <= acrossTo && !black; ++across) {
            const QPoint p = horizontal ? QPoint(along, across) : QPoint(across, along);
            black = image.rect().contains(p) && image.pixelColor(p) == QColor(Qt::black);
        }
        if (!black)
            return QStringLiteral("gap at device pixel %1 along the line").arg(along);
    }
    return QString();
}

QImage render(QWidget &widget, qreal ratio)
{
    const QSize size(int(std::ceil(widget.width() * ratio)), int(std::ceil(widget.height() * ratio)));
    QImage image(size, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::red);
    widget.render(&image);
    return image;
}

QRect twipsLine(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1 / 15, y1 / 15), QPoint(x2 / 15, y2 / 15)).normalized();
}

} // namespace

class TestForm1Look : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_noConverter;
    FakeDialogs m_dialogs;

private slots:
    void initTestCase()
    {
        OpenChoicesStore()->clear();
    }

    void frameLineArea_data()
    {
        QTest::addColumn<QLine>("line");
        QTest::addColumn<QRect>("area");
        QTest::newRow("along the top edge") << QLine(0, 0, 280, 0) << QRect(0, 0, 281, 1);
        QTest::newRow("down the right side") << QLine(280, 0, 280, 72) << QRect(280, 0, 1, 73);
        QTest::newRow("given bottom to top") << QLine(0, 144, 0, 0) << QRect(0, 0, 1, 145);
        QTest::newRow("given right to left") << QLine(208, 120, 0, 120) << QRect(0, 120, 209, 1);
        QTest::newRow("a single point") << QLine(5, 7, 5, 7) << QRect(5, 7, 1, 1);
    }

    void frameLineArea()
    {
        QFETCH(QLine, line);
        QFETCH(QRect, area);
        QCOMPARE(FrameLineArea(line), area);
    }

    void panelFrameAtScale_data()
    {
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
            QTest::addRow("%d %%", int(ratio * 100)) << ratio;
    }

    // The input panel's frame: the top and left lines lie on the panel's
    // first row and column, where a centred pen would fall half outside.
    void panelFrameAtScale()
    {
        QFETCH(qreal, ratio);
        Panel panel;
        panel.resize(281, 73);
        const QList<QLine> lines = {QLine(0, 0, 280, 0), QLine(280, 0, 280, 72), QLine(0, 72, 280, 72),
                                    QLine(0, 0, 0, 72)};
        for (const QLine &line : lines)
            panel.addLine(line);
        const QImage image = render(panel, ratio);
        for (const QLine &line : lines) {
            const QString gap = checkLine(image, FrameLineArea(line));
            QVERIFY2(gap.isEmpty(), qPrintable(gap));
        }
        // One logical pixel thick: the inside next to the top line is white.
        const int inside = deviceSpan(1, 1, ratio).second;
        QCOMPARE(image.pixelColor(image.width() / 2, inside), QColor(Qt::white));
    }

    void windowFrames_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QRect>("line");
        QTest::newRow("Line4") << "Frame3" << twipsLine(0, 0, 4200, 0);
        QTest::newRow("Line5") << "Frame3" << twipsLine(4200, 0, 4200, 1080);
        QTest::newRow("Line6") << "Frame3" << twipsLine(0, 1080, 4200, 1080);
        QTest::newRow("Line7") << "Frame3" << twipsLine(0, 0, 0, 1080);
        QTest::newRow("Line8") << "Frame4" << twipsLine(0, 0, 4200, 0);
        QTest::newRow("Line9") << "Frame4" << twipsLine(0, 1080, 4320, 1080);
        QTest::newRow("Line10") << "Frame4" << twipsLine(0, 0, 0, 1440);
        QTest::newRow("Line11") << "Frame4" << twipsLine(4200, 0, 4200, 1440);
        QTest::newRow("Line12") << "Frame5" << twipsLine(0, 0, 4200, 0);
        QTest::newRow("Line13") << "Frame5" << twipsLine(0, 1680, 4200, 1680);
        QTest::newRow("Line14") << "Frame5" << twipsLine(0, 0, 0, 1680);
        QTest::newRow("Line15") << "Frame5" << twipsLine(4200, 0, 4200, 1680);
        QTest::newRow("Line16") << "Frame1" << twipsLine(0, 0, 3120, 0);
        QTest::newRow("Line17") << "Frame1" << twipsLine(3120, 0, 3120, 2400);
        QTest::newRow("Line18") << "Frame1" << twipsLine(0, 0, 0, 2400);
        QTest::newRow("Line19") << "Frame2" << twipsLine(3120, 0, 3120, 2160);
        QTest::newRow("Line20") << "Frame2" << twipsLine(0, 2160, 0, 0);
        QTest::newRow("Line21") << "Frame2" << twipsLine(0, 1800, 3120, 1800);
    }

    // Every frame line of the window, as the screen shows it at the
    // window's scale, whole where it lies inside its panel.
    void windowFrames()
    {
        QFETCH(QString, panel);
        QFETCH(QRect, line);
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget *client = form.centralWidget();
        const QImage shown = client->grab().toImage();
        QCOMPARE(shown.devicePixelRatio(), form.devicePixelRatioF());
        auto *frame = child<QWidget>(form, qPrintable(panel));
        const QRect inside = line & frame->rect();
        QVERIFY(!inside.isEmpty());
        const QString gap = checkLine(shown, inside, frame->mapTo(client, QPoint(0, 0)));
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
    }

    void pictureVersions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("screenRatio");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("logo at 100 %") << "logo.png" << 1.0 << QSize(233, 216) << 1.0;
        QTest::newRow("logo at 125 %") << "logo.png" << 1.25 << QSize(114, 96) << 2.0;
        QTest::newRow("logo at 200 %") << "logo.png" << 2.0 << QSize(114, 96) << 2.0;
        QTest::newRow("backdrop at 100 %") << "backdrop.png" << 1.0 << QSize(680, 575) << 1.0;
        QTest::newRow("backdrop at 200 %") << "backdrop.png" << 2.0 << QSize(1024, 720) << 2.0;
        QTest::newRow("icon at 200 %") << "icon.png" << 2.0 << QSize(32, 32) << 2.0;
        QTest::newRow("About picture at 100 %") << "about.png" << 1.0 << QSize(523, 305) << 1.0;
        QTest::newRow("About picture at 200 %") << "about.png" << 2.0 << QSize(776, 248) << 2.0;
    }

    void pictureVersions()
    {
        QFETCH(QString, name);
        QFETCH(qreal, screenRatio);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        InitVelmoraResources();
        const QImage picture = VelmoraPicture(name, screenRatio);
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.devicePixelRatio(), ratio);
    }

    void fitPictures_data()
    {
        QTest::addColumn<qreal>("pictureRatio");
        QTest::addColumn<qreal>("screenRatio");
        QTest::addColumn<bool>("palette");
        QTest::addColumn<QSize>("deviceSize");
        QTest::newRow("same ratio") << 2.0 << 2.0 << false << QSize(1024, 722);
        QTest::newRow("finer picture, coarser screen") << 2.0 << 1.25 << false << QSize(640, 452);
        QTest::newRow("plain picture, plain screen") << 1.0 << 1.0 << false << QSize(512, 361);
        // The backdrop's kind of picture, which Qt cannot scale as it is.
        QTest::newRow("with a palette, finer picture, coarser screen") << 2.0 << 1.25 << true << QSize(640, 452);
        QTest::newRow("with a palette, plain picture, 150 %") << 1.0 << 1.5 << true << QSize(768, 542);
    }

    // Cropped and stretched pictures come out one picture pixel per device
    // pixel, so drawing them enlarges nothing.
    void fitPictures()
    {
        QFETCH(qreal, pictureRatio);
        QFETCH(qreal, screenRatio);
        QFETCH(bool, palette);
        QFETCH(QSize, deviceSize);
        // Large enough that Qt scales it in parts on several threads.
        QImage picture(QSize(640, 480) * pictureRatio, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.setPixelColor(0, 0, Qt::yellow);
        if (palette)
            picture = picture.convertToFormat(QImage::Format_Indexed8);
        picture.setDevicePixelRatio(pictureRatio);

        // The window's size, one more row to see a partly covered pixel counted.
        const QSize logicalSize(512, 361);
        const QImage cropped = CropPicture(picture, logicalSize, screenRatio);
        QCOMPARE(cropped.size(), deviceSize);
        QCOMPARE(cropped.devicePixelRatio(), screenRatio);
        if (qFuzzyCompare(pictureRatio, screenRatio))
            QCOMPARE(cropped.pixelColor(0, 0), QColor(Qt::yellow));

        const QImage stretched = StretchPicture(picture, logicalSize, screenRatio);
        QCOMPARE(stretched.size(), deviceSize);
        QCOMPARE(stretched.devicePixelRatio(), screenRatio);
    }

    // The logo and the backdrop are kept at the screen's resolution.
    void windowPictures()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        const qreal ratio = form.devicePixelRatioF();
        for (const char *name : {"Image1", "Image2"}) {
            const QLabel *image = child<QLabel>(form, name);
            const QPixmap shown = image->pixmap();
            QCOMPARE(shown.devicePixelRatio(), ratio);
            const QSize logical = name == QLatin1String("Image1") ? form.centralWidget()->size() : image->size();
            QCOMPARE(shown.size(), QSize(int(std::ceil(logical.width() * ratio)),
                                         int(std::ceil(logical.height() * ratio))));
        }
    }

    void optionButtonsOnWhite_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("custom format: enabled") << "Formato Personalizado";
        QTest::newRow("a preset: disabled") << "AVI (MPEG4-XviD-Best Quality)";
    }

    // "Mono" and "Stereo" sit on the panel's white, as the check boxes do,
    // whether the panel rule has them enabled or not.
    void optionButtonsOnWhite()
    {
        QFETCH(QString, format);
        Form1 form(&m_dialogs, m_noConverter.path());
        auto *formats = child<QComboBox>(form, "Combo1");
        formats->setCurrentIndex(formats->findText(format));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(child<QWidget>(form, "Option1")->isEnabled(), format == QLatin1String("Formato Personalizado"));
        for (const char *name : {"Option1", "Option2", "Check1", "Check2"}) {
            QWidget *control = child<QWidget>(form, name);
            const QImage shown = render(*control, 1.0);
            // The top right corner, past the caption and above it.
            const QPoint background(shown.width() - 1, 0);
            QVERIFY2(shown.pixelColor(background) == QColor(Qt::white),
                     qPrintable(QLatin1String(name) + u' ' + shown.pixelColor(background).name()));
        }
    }
};

QTEST_MAIN(TestForm1Look)
#include "tst_form1_look.moc"
