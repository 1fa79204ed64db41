/*
 * Checks button geometry as plain calculations, without creating a button: the region a type
 * occupies, its focus rectangle, a caption's access key, picture and caption sizes, and where both
 * land on the face. Table-driven tests come in pairs, a _data slot that fills rows and a namesake
 * that fetches them. The layout tests share one input builder and pass the text measure in as a
 * function: a fixed box where exact pixels are expected, the application font where gaps and
 * centring are checked. Each layout call also takes a previous layout, because some results carry
 * over from it.
 */
#include "buttongeometry.h"

#include <QApplication>
#include <QTest>

#include <set>
#include <utility>

using namespace velmora;

using Pixel = std::pair<int, int>;
using PixelList = QList<Pixel>;

namespace {

// Walks the w by h box and collects the coordinates the region leaves out. Returning a set makes
// the comparison independent of the order in which a row lists its pixels. Pixels outside the box
// are not examined, so the caller has to check the bounding rectangle as well.
std::set<Pixel> MissingPixels(const QRegion &shape, int w, int h)
{
    std::set<Pixel> missing;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!shape.contains(QPoint(x, y)))
                missing.insert({x, y});
    return missing;
}

// Sums the rectangles a QRegion is made of. They never overlap, so no pixel is counted twice. The
// width is widened before the multiplication, because widening the finished product would be too
// late to prevent overflow.
qint64 Area(const QRegion &region)
{
    qint64 area = 0;
    for (const QRect &r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

/// A measure with a fixed text box, so that layout arithmetic can be checked
/// to the pixel without depending on the machine's fonts.
CaptionMeasure FixedMeasure(QSize box)
{
    // The width argument is ignored, so this measure never wraps. An empty caption still gives 0 x
    // 0, as MeasureCaptionText does. The box is captured by value because the returned function
    // outlives this call.
    return [box](const QString &caption, int) { return caption.isEmpty() ? QSize(0, 0) : box; };
}

CaptionMeasure FontMeasure()
{
    // The font is copied into the returned function, so layouts made with the same measure use the
    // same font and can be compared with each other.
    const QFont font = QApplication::font();
    return [font](const QString &caption, int width) {
        return MeasureCaptionText(font, caption, width);
    };
}

// Whether there is a picture is passed apart from its size, because a present picture may measure
// 0 x 0, as when just PictureOver is set. The 89 x 25 face is built into the numbers the layout
// tests expect, so changing it here means recalculating them.
LayoutInputs Inputs(int position, const QString &caption, QSize picture, bool hasPicture)
{
    LayoutInputs in;
    in.FaceWidth = 89;
    in.FaceHeight = 25;
    in.PictureWidth = picture.width();
    in.PictureHeight = picture.height();
    in.PicturePosition = position;
    in.Caption = caption;
    in.HasPicture = hasPicture;
    return in;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it runs before its namesake, which is then called once for each row it added.
// Renaming one of a pair without the other breaks that link.
class tst_ButtonGeometry : public QObject
{
    Q_OBJECT

private slots:
    void shapeCutsCorners_data();
    void shapeCutsCorners();
    void shapeOfEllipse();
    void shapeOfTinyButton();
    void focusRect_data();
    void focusRect();
    void accessKey_data();
    void accessKey();
    void measurePicture_data();
    void measurePicture();
    void measureCaptionHandlesMnemonics_data();
    void measureCaptionHandlesMnemonics();
    void measureCaptionWraps();
    void layoutArithmetic_data();
    void layoutArithmetic();
    void captionWithoutPicture_data();
    void captionWithoutPicture();
    void pictureBesideCaption_data();
    void pictureBesideCaption();
    void blankCaptionCentresPicture_data();
    void blankCaptionCentresPicture();
    void pictureOverOnlyIsPlacedWithZeroSize();
    void noPictureKeepsPreviousPlace();
    void outOfRangePositionStartsFromPressedRect();
    void wordWiderThanFaceWidensCaption();
};

void tst_ButtonGeometry::shapeCutsCorners_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<PixelList>("removed");

    const int w = 89, h = 25;
    const PixelList four{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    // Three pixels go at each corner: the corner itself and its neighbour along both edges. At the
    // bottom right of an 89 x 25 face these are (88, 24), (87, 24) and (88, 23).
    const PixelList twelve{{0, 0},         {1, 0},         {0, 1},         {w - 2, 0},
                           {w - 1, 0},     {w - 1, 1},     {0, h - 1},     {1, h - 1},
                           {0, h - 2},     {w - 2, h - 1}, {w - 1, h - 1}, {w - 1, h - 2}};
    const PixelList two{{0, h - 1}, {w - 1, 0}};

    QTest::newRow("type 1: four corner pixels") << 1 << four;
    QTest::newRow("type 3: three pixels at each corner") << 3 << twelve;
    QTest::newRow("type 4: as type 3") << 4 << twelve;
    QTest::newRow("type 5: bottom-left and top-right") << 5 << two;
    QTest::newRow("type 14: four corner pixels") << 14 << four;
    // Types outside the known range (0, 15 and -1) are expected to give the full rectangle, just
    // like the types with no cut corners, and not an empty region.
    for (int type : {2, 6, 7, 8, 9, 10, 11, 12, 0, 15, -1})
        QTest::addRow("type %d: whole rectangle", type) << type << PixelList{};
}

void tst_ButtonGeometry::shapeCutsCorners()
{
    QFETCH(int, type);
    // The PixelList alias is needed here: written out, the comma inside std::pair<int, int> would
    // split the macro's arguments.
    QFETCH(PixelList, removed);

    const QRegion shape = ShapeFor(type, 89, 25);
    // Cutting corners must not shrink the bounding box, since the middle of each edge stays.
    // Together with the box, the area proves that nothing lies outside the face: for type 3 it is
    // 89 * 25 - 12 = 2213.
    QCOMPARE(shape.boundingRect(), QRect(0, 0, 89, 25));
    QCOMPARE(Area(shape), qint64(89 * 25 - removed.size()));
    const std::set<Pixel> expected(removed.cbegin(), removed.cend());
    QCOMPARE(MissingPixels(shape, 89, 25), expected);
}

void tst_ButtonGeometry::shapeOfEllipse()
{
    const int w = 89, h = 25;
    const QRegion shape = ShapeFor(13, w, h);

    QVERIFY(QRect(0, 0, w, h).contains(shape.boundingRect()));
    // Besides the four corners, (3, 2) and the opposite point (85, 22) must be outside too. A
    // rectangle with just a few pixels cut off would fail there.
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
                          QPoint(3, 2), QPoint(w - 4, h - 3)})
        QVERIFY2(!shape.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    QVERIFY(shape.contains(QPoint(w / 2, h / 2)));
    // One pixel in from the middle of each side has to be inside, so the ellipse must span nearly
    // the whole width and height.
    QVERIFY(shape.contains(QPoint(1, h / 2)));
    QVERIFY(shape.contains(QPoint(w - 2, h / 2)));
    QVERIFY(shape.contains(QPoint(w / 2, 1)));
    QVERIFY(shape.contains(QPoint(w / 2, h - 2)));
    // An ellipse covers pi/4 of its box.
    const double ratio = double(Area(shape)) / (w * h);
    // The exact value is about 0.785. The band around it allows for the rounding of a curve to
    // whole pixels on a face of only 25 rows.
    QVERIFY2(ratio > 0.74 && ratio < 0.83, qPrintable(QString::number(ratio)));
}

void tst_ButtonGeometry::shapeOfTinyButton()
{
    // Cut corners of a one-pixel-wide button overlap; the shape must stay sane.
    QVERIFY(ShapeFor(3, 1, 1).isEmpty());
    QVERIFY(ShapeFor(1, 0, 0).isEmpty());
    // Type 5 removes two opposite corners, which leaves 4 - 2 = 2 pixels of a 2 x 2 button.
    QCOMPARE(Area(ShapeFor(5, 2, 2)), qint64(2));
}

void tst_ButtonGeometry::focusRect_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRect>("expected");

    // MakeRect takes left, top, right and bottom, the last two lying just past the rectangle. Type
    // 14 is uneven: 6 pixels in from the left and top, but 4 from the right (100 - 96) and bottom
    // (30 - 26).
    QTest::newRow("type 14, 100 x 30") << 14 << MakeRect(6, 6, 96, 26);
    QTest::newRow("type 9, 100 x 30") << 9 << MakeRect(3, 3, 97, 27);
    QTest::newRow("type 2, 100 x 30") << 2 << MakeRect(4, 4, 96, 26);
    for (int type : {1, 3, 4, 5, 6, 0, 15})
        QTest::addRow("type %d insets 4", type) << type << MakeRect(4, 4, 96, 26);
    for (int type : {7, 8, 10, 11, 12, 13})
        QTest::addRow("type %d insets 3", type) << type << MakeRect(3, 3, 97, 27);
}

void tst_ButtonGeometry::focusRect()
{
    QFETCH(int, type);
    QFETCH(QRect, expected);
    QCOMPARE(FocusRectFor(type, 100, 30), expected);
}

void tst_ButtonGeometry::accessKey_data()
{
    QTest::addColumn<QString>("caption");
    // A null QChar is the expected result for a caption that has no access key.
    QTest::addColumn<QChar>("key");

    QTest::newRow("Con&vertir") << "Con&vertir" << QChar(u'v');
    QTest::newRow("&&Salir") << "&&Salir" << QChar();
    QTest::newRow("A&&B&c") << "A&&B&c" << QChar(u'c');
    QTest::newRow("A&&B") << "A&&B" << QChar();
    // A mark needs a character after it, so a trailing & yields no key.
    QTest::newRow("Fin&") << "Fin&" << QChar();
    QTest::newRow("&Ok") << "&Ok" << QChar(u'o');
    QTest::newRow("upper case key is lowered") << "&SALIR" << QChar(u's');
    QTest::newRow("digit") << "Paso &2" << QChar(u'2');
    QTest::newRow("empty") << "" << QChar();
    QTest::newRow("single &") << "&" << QChar();
    QTest::newRow("single letter") << "a" << QChar();
    QTest::newRow("no &") << "Cancelar" << QChar();
    QTest::newRow("only a doubled &") << "&&" << QChar();
    // Marks pair up from the left: the first two form a literal &, and the third stands alone
    // before x. Pairing from the right would lose the key.
    QTest::newRow("doubled then single") << "&&&x" << QChar(u'x');
    QTest::newRow("doubled, then another doubled") << "a&&b&&c" << QChar();
    QTest::newRow("doubled, then & at the end") << "&&a&" << QChar();
    QTest::newRow("only the first single & counts") << "&a&b" << QChar(u'a');
    // Whatever follows a single & is the key, even a blank; the search does not move on to the x.
    QTest::newRow("space after &") << "& x" << QChar(u' ');
}

void tst_ButtonGeometry::accessKey()
{
    QFETCH(QString, caption);
    QFETCH(QChar, key);
    QCOMPARE(AccessKeyOf(caption), key);
}

void tst_ButtonGeometry::measurePicture_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("none") << QImage() << QSize(0, 0);
    QTest::newRow("16 x 16") << QImage(16, 16, QImage::Format_ARGB32) << QSize(16, 16);
    QTest::newRow("32 x 20") << QImage(32, 20, QImage::Format_RGB32) << QSize(32, 20);
    // The size is in device-independent pixels: 32 stored pixels at ratio 2 occupy 16 on the face.
    QImage hiDpi(32, 32, QImage::Format_ARGB32);
    hiDpi.setDevicePixelRatio(2.0);
    QTest::newRow("32 x 32 at ratio 2") << hiDpi << QSize(16, 16);
}

void tst_ButtonGeometry::measurePicture()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, expected);
    QCOMPARE(PictureSizeOf(picture), expected);
}

void tst_ButtonGeometry::measureCaptionHandlesMnemonics_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    QTest::newRow("access key mark is not shown") << "Con&vertir" << "Convertir";
    QTest::newRow("doubled & shows one") << "A&&B" << "A&B";
    QTest::newRow("plain text") << "Salir" << "Salir";
}

void tst_ButtonGeometry::measureCaptionHandlesMnemonics()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    const QFont font = QApplication::font();
    // "&&" is how the shown text itself must be written to keep its "&".
    QString escapedShown = shown;
    // Without this, an & that should be visible would be read as an access key mark and left out
    // of the measured text.
    escapedShown.replace(u'&', QStringLiteral("&&"));
    QCOMPARE(MeasureCaptionText(font, caption, 200), MeasureCaptionText(font, escapedShown, 200));
    QVERIFY(MeasureCaptionText(font, caption, 200).width() > 0);
    QCOMPARE(MeasureCaptionText(font, QString(), 200), QSize(0, 0));
}

void tst_ButtonGeometry::measureCaptionWraps()
{
    const QFont font = QApplication::font();
    const QString caption = QStringLiteral("Por favor espere un momento");
    // A width of 10000 is far more than the text needs, so it stays on one line. Half of the
    // resulting width then forces a break whatever font the machine has.
    const QSize oneLine = MeasureCaptionText(font, caption, 10000);
    const QSize wrapped = MeasureCaptionText(font, caption, oneLine.width() / 2);
    // The height of a single letter serves as the height of one line, so the wrapped caption must
    // be at least two lines tall.
    QVERIFY(wrapped.height() >= 2 * MeasureCaptionText(font, QStringLiteral("P"), 100).height());
    QVERIFY(wrapped.width() < oneLine.width());
}

void tst_ButtonGeometry::layoutArithmetic_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QRect>("caption");
    QTest::addColumn<QPoint>("picture");

    // 89 x 25 face, 16 x 16 picture, 20 x 13 caption.
    QTest::newRow("0 picture left") << 0 << MakeRect(43, 6, 63, 19) << QPoint(23, 4);
    QTest::newRow("1 picture right") << 1 << MakeRect(25, 6, 45, 19) << QPoint(49, 4);
    // Above and below, the 25-pixel face is too low for both: the truncating
    // halves push the pair out by a pixel on one side.
    QTest::newRow("2 picture above") << 2 << MakeRect(35, 15, 55, 28) << QPoint(36, -3);
    QTest::newRow("3 picture below") << 3 << MakeRect(35, -3, 55, 10) << QPoint(36, 12);
    // The odd pixel falls differently for the two: the caption's 34.5 becomes 35, while the
    // picture's 36.5 becomes 36.
    QTest::newRow("4 picture behind") << 4 << MakeRect(35, 6, 55, 19) << QPoint(36, 4);
}

void tst_ButtonGeometry::layoutArithmetic()
{
    QFETCH(int, position);
    QFETCH(QRect, caption);
    QFETCH(QPoint, picture);

    const CaptionLayout out = CaptionLayoutFor(Inputs(position, QStringLiteral("Ok"), {16, 16}, true),
                                            CaptionLayout{}, FixedMeasure({20, 13}));
    QCOMPARE(out.CaptionRect, caption);
    // The pressed rectangle is the normal one moved a pixel right and down, whatever the position.
    QCOMPARE(out.PressedCaptionRect, caption.translated(1, 1));
    QCOMPARE(out.CaptionWidth, 20);
    QCOMPARE(out.CaptionHeight, 13);
    QCOMPARE(out.PicturePos, picture);
}

void tst_ButtonGeometry::captionWithoutPicture_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("shiftFromCentre");

    QTest::newRow("0 centred") << 0 << QPoint(0, 0);
    QTest::newRow("2 centred") << 2 << QPoint(0, 0);
    QTest::newRow("4 centred") << 4 << QPoint(0, 0);
    // Positions 1 and 3 keep their shift even when there is no picture to make room for.
    QTest::newRow("1 two pixels left") << 1 << QPoint(-2, 0);
    QTest::newRow("3 two pixels up") << 3 << QPoint(0, -2);
}

void tst_ButtonGeometry::captionWithoutPicture()
{
    QFETCH(int, position);
    QFETCH(QPoint, shiftFromCentre);

    const auto measure = FontMeasure();
    const QString caption = QStringLiteral("Ok");
    // Position 4 serves as the reference. Its own centring is verified first, because the other
    // positions are then measured as offsets from it.
    const CaptionLayout centre =
        CaptionLayoutFor(Inputs(4, caption, {0, 0}, false), CaptionLayout{}, measure);
    const QRect c = centre.CaptionRect;
    QVERIFY(c.width() > 0 && c.height() > 0);
    // Centred: the gaps on either side differ by at most the odd pixel.
    QVERIFY(qAbs(c.x() - (89 - RightOf(c))) <= 1);
    QVERIFY(qAbs(c.y() - (25 - BottomOf(c))) <= 1);

    const CaptionLayout out =
        CaptionLayoutFor(Inputs(position, caption, {0, 0}, false), CaptionLayout{}, measure);
    QCOMPARE(out.CaptionRect, c.translated(shiftFromCentre));
    QCOMPARE(out.PressedCaptionRect, out.CaptionRect.translated(1, 1));
    QCOMPARE(out.CaptionWidth, c.width());
    QCOMPARE(out.CaptionHeight, c.height());
}

void tst_ButtonGeometry::pictureBesideCaption_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("0 picture left") << 0;
    QTest::newRow("1 picture right") << 1;
    QTest::newRow("2 picture above") << 2;
    QTest::newRow("3 picture below") << 3;
    QTest::newRow("4 picture behind") << 4;
}

void tst_ButtonGeometry::pictureBesideCaption()
{
    QFETCH(int, position);

    LayoutInputs in = Inputs(position, QStringLiteral("Ok"), {16, 16}, true);
    in.FaceHeight = 40; // room for a picture above or below the caption
    const CaptionLayout out = CaptionLayoutFor(in, CaptionLayout{}, FontMeasure());
    const QRect c = out.CaptionRect;
    const QRect p(out.PicturePos, QSize(16, 16));
    const int w = in.FaceWidth, h = in.FaceHeight;
    // Compares the gaps on both sides. They may differ by one, since an odd remainder cannot be
    // split evenly.
    auto centredAcross = [w](const QRect &r) { return qAbs(r.x() - (w - RightOf(r))) <= 1; };
    auto centredDown = [h](const QRect &r) { return qAbs(r.y() - (h - BottomOf(r))) <= 1; };

    switch (position) {
    case 0:
        // The gap between picture and caption is 4 pixels side by side but 2 pixels when stacked.
        // RightOf and BottomOf give the edge just past a rectangle, so no extra 1 is needed.
        QCOMPARE(RightOf(p) + 4, c.x());
        QVERIFY(centredDown(p));
        QVERIFY(centredDown(c));
        break;
    case 1:
        QCOMPARE(RightOf(c) + 4, p.x());
        QVERIFY(centredDown(p));
        QVERIFY(centredDown(c));
        break;
    case 2:
        QCOMPARE(BottomOf(p) + 2, c.y());
        QVERIFY(centredAcross(p));
        QVERIFY(centredAcross(c));
        break;
    case 3:
        QCOMPARE(BottomOf(c) + 2, p.y());
        QVERIFY(centredAcross(p));
        QVERIFY(centredAcross(c));
        break;
    case 4:
        QVERIFY(centredAcross(p) && centredDown(p));
        QVERIFY(centredAcross(c) && centredDown(c));
        break;
    }
    if (position <= 1) {
        // Side by side, the pair stands as one group near the middle of the
        // face: the caption is centred in the space right of a picture plus
        // one pixel, so with the picture left the group sits up to 4 pixels
        // left of the exact middle.
        const QRect group = p.united(c);
        // This compares the two outer gaps. With the fixed 20-pixel caption, picture left would
        // span 23 to 63, leaving 23 and 26, a difference of 3.
        QVERIFY2(qAbs(group.x() - (w - RightOf(group))) <= 4, qPrintable(QString::number(group.x())));
    }
}

void tst_ButtonGeometry::blankCaptionCentresPicture_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    // A caption of blanks must behave like an empty one: at each position the picture is centred
    // as if it stood alone.
    for (int position = 0; position <= 4; ++position) {
        QTest::addRow("blanks, position %d", position) << position << QStringLiteral("   ");
        QTest::addRow("empty, position %d", position) << position << QString();
    }
}

void tst_ButtonGeometry::blankCaptionCentresPicture()
{
    QFETCH(int, position);
    QFETCH(QString, caption);
    const CaptionLayout out =
        CaptionLayoutFor(Inputs(position, caption, {16, 16}, true), CaptionLayout{}, FontMeasure());
    // Both halves truncate: 73 / 2 = 36 and 9 / 2 = 4.
    QCOMPARE(out.PicturePos, QPoint((89 - 16) / 2, (25 - 16) / 2));
}

void tst_ButtonGeometry::pictureOverOnlyIsPlacedWithZeroSize()
{
    // Only PictureOver set: it is placed, but with PictureNormal's size (none).
    const CaptionLayout out = CaptionLayoutFor(Inputs(0, QStringLiteral("Ok"), {0, 0}, true),
                                            CaptionLayout{}, FixedMeasure({20, 13}));
    // With a width of 0 the picture's place is just the 4-pixel gap left of the caption, and with
    // a height of 0 it is half the face, 25 / 2 = 12.
    QCOMPARE(out.PicturePos, QPoint(out.CaptionRect.x() - 4, 12));
}

void tst_ButtonGeometry::noPictureKeepsPreviousPlace()
{
    CaptionLayout previous;
    // Arbitrary values that no calculation here would produce, so finding them in the result shows
    // they were carried over.
    previous.PicturePos = QPoint(7, 9);
    const CaptionLayout out = CaptionLayoutFor(Inputs(0, QStringLiteral("Ok"), {0, 0}, false),
                                            previous, FixedMeasure({20, 13}));
    QCOMPARE(out.PicturePos, QPoint(7, 9));
}

void tst_ButtonGeometry::outOfRangePositionStartsFromPressedRect()
{
    CaptionLayout previous;
    // The old rectangle is 20 wide and the new caption 24, which lets the result show what is kept
    // and what is measured again.
    previous.PressedCaptionRect = MakeRect(30, 8, 50, 21);
    previous.PicturePos = QPoint(7, 9);
    const CaptionLayout out = CaptionLayoutFor(Inputs(7, QStringLiteral("Ok"), {16, 16}, true),
                                            previous, FixedMeasure({24, 13}));
    // The corner (30, 8) comes from the previous pressed rectangle, while the width is the new
    // one: 30 + 24 = 54. The pressed rectangle moves on by one from there, so repeated layouts at
    // such a position would drift.
    QCOMPARE(out.CaptionRect, MakeRect(30, 8, 54, 21));
    QCOMPARE(out.PressedCaptionRect, MakeRect(31, 9, 55, 22));
    // Even though a picture is present, no position case places it, so the previous place stays.
    QCOMPARE(out.PicturePos, QPoint(7, 9));
}

void tst_ButtonGeometry::wordWiderThanFaceWidensCaption()
{
    const QString word = QStringLiteral("Desentrelazado");
    LayoutInputs in = Inputs(4, word, {0, 0}, false);
    in.FaceWidth = 20;
    const CaptionLayout out = CaptionLayoutFor(in, CaptionLayout{}, FontMeasure());
    // The caption may grow past the space the face offers, because a single word has no place to
    // break.
    QVERIFY(out.CaptionWidth > 20 - 3);
    // Measuring at 10000 gives the unbroken width of the word; equality shows that it was neither
    // split nor cut.
    QCOMPARE(out.CaptionWidth, MeasureCaptionText(QApplication::font(), word, 10000).width());
}

// Creates the application object before the tests run, which QApplication::font() depends on.
QTEST_MAIN(tst_ButtonGeometry)
#include "tst_buttongeometry.moc"

