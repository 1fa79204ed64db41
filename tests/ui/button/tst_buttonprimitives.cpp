/*
 * Checks the drawing primitives pixel by pixel on small in-memory images. A test makes a surface
 * in a known background colour, calls a primitive on it, then reads pixels back, either as a set
 * of points that differ from the background or as exact colours. Table-driven tests take boxes,
 * line ends or shading parameters from a companion data slot, while others work out the expected
 * colour of a pixel from its coordinates. Each test builds its own image, so the tests share no
 * state and need no order.
 */
#include "buttonprimitives.h"

#include <QtTest>

using namespace velmora;

namespace {

constexpr ColorRef Back = 0x102030;
constexpr ColorRef Ink = 0x0000FF;

// The fill is needed because a QImage built from a size starts with uninitialised pixels, and
// stray values would count as painted.
QImage Surface(int w, int h, ColorRef fill = Back)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQRgb(fill));
    return image;
}

// The coordinates must lie inside the image, since QImage::pixel has no defined result outside it.
ColorRef At(const QImage &image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// The pixels of image that differ from the background, as a set of points.
QSet<QPoint> Painted(const QImage &image, ColorRef background = Back)
{
    // A set drops paint order and repeated writes, so comparisons cover only which pixels ended up
    // changed. A pixel drawn in the background colour does not appear in it.
    QSet<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != background)
                points.insert({x, y});
    return points;
}

QSet<QPoint> Points(std::initializer_list<QPoint> list)
{
    return QSet<QPoint>(list.begin(), list.end());
}

} // namespace

using PointSet = QSet<QPoint>;

// Qt Test runs the private slots as tests and pairs a slot with its table by name: fillBox_data()
// fills the rows, then fillBox() runs once per row. Renaming one of a pair without the other
// breaks that link.
class TestButtonPrimitives : public QObject
{
    Q_OBJECT

private slots:
    void fillBox_data();
    void fillBox();
    void outlineBox_data();
    void outlineBox();
    void strokeLine_data();
    void strokeLine();
    void strokeLineIsContinuous_data();
    void strokeLineIsContinuous();
    void plotPixelOutside();
    void fillOval();
    void fillOvalMatchesEllipticShape();
    void bevelEdgesOwnership_data();
    void bevelEdgesOwnership();
    void shadeRowsAmounts_data();
    void shadeRowsAmounts();
    void shadeRowsUpwards();
    void focusMark();
    void focusMarkTwiceRestores();
    void focusMarkClipped();
    void primitivesOnEmptySurface();
};

// The boxes are meant for the 5 by 4 surface made in fillBox(), so changing that size changes the
// clipping results. The box at (-1, -1) of size 2 by 2 covers columns and rows -1 to 0, which
// leaves only (0, 0). Column 5 is the first one beyond the right edge.
void TestButtonPrimitives::fillBox_data()
{
    QTest::addColumn<QRect>("box");
    // The type named here must be the one given to QFETCH in the test, which checks that the two
    // match.
    QTest::addColumn<PointSet>("expected");
    QTest::newRow("inside") << QRect(1, 1, 2, 2) << Points({{1, 1}, {2, 1}, {1, 2}, {2, 2}});
    QTest::newRow("clipped at top left") << QRect(-1, -1, 2, 2) << Points({{0, 0}});
    QTest::newRow("clipped at bottom right") << QRect(4, 3, 5, 5) << Points({{4, 3}});
    QTest::newRow("zero width") << QRect(1, 1, 0, 3) << PointSet();
    QTest::newRow("negative height") << QRect(1, 1, 2, -2) << PointSet();
    QTest::newRow("wholly outside") << QRect(5, 0, 3, 3) << PointSet();
}

void TestButtonPrimitives::fillBox()
{
    QFETCH(QRect, box);
    QFETCH(PointSet, expected);
    QImage s = Surface(5, 4);
    FillBox(s, box.x(), box.y(), box.width(), box.height(), Ink);
    // This proves the position only, because Painted() accepts any colour other than the
    // background; the loop below checks the colour.
    QCOMPARE(Painted(s), expected);
    for (const QPoint &p : expected)
        QCOMPARE(At(s, p.x(), p.y()), Ink);
}

void TestButtonPrimitives::outlineBox_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<PointSet>("expected");
    QTest::newRow("3 by 3 leaves the centre")
        << QRect(1, 1, 3, 3)
        << Points({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}});
    QTest::newRow("one pixel") << QRect(2, 2, 1, 1) << Points({{2, 2}});
    QTest::newRow("one row") << QRect(0, 1, 3, 1) << Points({{0, 1}, {1, 1}, {2, 1}});
    // On the 5 by 5 surface this box spans columns and rows 3 to 6. Its right and bottom edges at
    // 6 are cut off, leaving parts of the top and left edges. Pixel (4, 4) is interior and must
    // stay unpainted, so clipping may not move an edge inwards.
    QTest::newRow("far edges outside")
        << QRect(3, 3, 4, 4) << Points({{3, 3}, {4, 3}, {3, 4}});
    QTest::newRow("empty") << QRect(1, 1, 0, 0) << PointSet();
}

void TestButtonPrimitives::outlineBox()
{
    QFETCH(QRect, box);
    QFETCH(PointSet, expected);
    QImage s = Surface(5, 5);
    OutlineBox(s, box.x(), box.y(), box.width(), box.height(), Ink);
    QCOMPARE(Painted(s), expected);
}

// The end point is excluded in each direction: (1, 1) to (4, 1) paints columns 1 to 3, while the
// reverse paints 4 to 2. A line of zero length therefore paints nothing. Only horizontal, vertical
// and exact diagonal lines are listed, as their pixels do not depend on how a slope is rounded.
void TestButtonPrimitives::strokeLine_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<PointSet>("expected");
    QTest::newRow("rightwards") << QPoint(1, 1) << QPoint(4, 1) << Points({{1, 1}, {2, 1}, {3, 1}});
    QTest::newRow("leftwards") << QPoint(4, 1) << QPoint(1, 1) << Points({{4, 1}, {3, 1}, {2, 1}});
    QTest::newRow("downwards") << QPoint(0, 0) << QPoint(0, 3) << Points({{0, 0}, {0, 1}, {0, 2}});
    QTest::newRow("upwards") << QPoint(2, 4) << QPoint(2, 2) << Points({{2, 4}, {2, 3}});
    QTest::newRow("zero length") << QPoint(2, 2) << QPoint(2, 2) << PointSet();
    QTest::newRow("one step") << QPoint(2, 2) << QPoint(3, 2) << Points({{2, 2}});
    QTest::newRow("diagonal down left")
        << QPoint(4, 1) << QPoint(1, 4) << Points({{4, 1}, {3, 2}, {2, 3}});
    QTest::newRow("diagonal up right") << QPoint(0, 4) << QPoint(2, 2) << Points({{0, 4}, {1, 3}});
    // Columns -2 and -1 are dropped but the line carries on, so 0 and 1 are still painted.
    QTest::newRow("clipped start") << QPoint(-2, 0) << QPoint(2, 0) << Points({{0, 0}, {1, 0}});
    QTest::newRow("row beyond the surface") << QPoint(0, 5) << QPoint(5, 5) << PointSet();
}

void TestButtonPrimitives::strokeLine()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(PointSet, expected);
    QImage s = Surface(5, 5);
    StrokeLine(s, from.x(), from.y(), to.x(), to.y(), Ink);
    QCOMPARE(Painted(s), expected);
}

// The end points stay within 0 to 9, inside the 10 by 10 surface. Clipping would remove pixels and
// upset the count of steps.
void TestButtonPrimitives::strokeLineIsContinuous_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("shallow") << QPoint(0, 0) << QPoint(9, 3);
    QTest::newRow("steep") << QPoint(1, 2) << QPoint(2, 0);
    QTest::newRow("steep backwards") << QPoint(8, 9) << QPoint(5, 0);
    QTest::newRow("shallow backwards") << QPoint(9, 8) << QPoint(0, 5);
}

// Whatever the rasterisation, a line is one pixel per step along its major
// axis, starts at its start pixel and stops one step before its end.
void TestButtonPrimitives::strokeLineIsContinuous()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QImage s = Surface(10, 10);
    StrokeLine(s, from.x(), from.y(), to.x(), to.y(), Ink);
    const PointSet painted = Painted(s);
    // The longer of the two distances is the step count: (0, 0) to (9, 3) gives max(9, 3) = 9
    // pixels, and (1, 2) to (2, 0) gives 2.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    QCOMPARE(painted.size(), steps);
    QVERIFY(painted.contains(from));
    QVERIFY(!painted.contains(to));
    for (const QPoint &p : painted) {
        // Diagonal contact counts as touching, since a sloped line changes row or column that way.
        // A line of one pixel has no neighbour and is exempt below.
        const bool hasNeighbour = std::any_of(painted.begin(), painted.end(), [&](const QPoint &q) {
            return q != p && std::abs(q.x() - p.x()) <= 1 && std::abs(q.y() - p.y()) <= 1;
        });
        QVERIFY2(hasNeighbour || painted.size() == 1, "the line has a gap");
    }
}

void TestButtonPrimitives::plotPixelOutside()
{
    QImage s = Surface(3, 3);
    // These are the first positions beyond the left, right and bottom edges of a 3 by 3 image. The
    // later write to (2, 2) shows that the last valid pixel is still accepted.
    PlotPixel(s, -1, 0, Ink);
    PlotPixel(s, 3, 1, Ink);
    PlotPixel(s, 1, 3, Ink);
    QVERIFY(Painted(s).isEmpty());
    PlotPixel(s, 2, 2, Ink);
    QCOMPARE(Painted(s), Points({{2, 2}}));
}

void TestButtonPrimitives::fillOval()
{
    constexpr ColorRef outline = 0x000080;
    constexpr ColorRef fill = 0x00FF00;
    // With a width of 89 and a height of 25, the last column is 88, the last row is 24 and the
    // middle column is 44.
    QImage s = Surface(89, 25);
    FillOval(s, 0, 0, 89, 25, outline, fill);
    // The corners lie outside the ellipse.
    QCOMPARE(At(s, 0, 0), Back);
    QCOMPARE(At(s, 88, 0), Back);
    QCOMPARE(At(s, 0, 24), Back);
    QCOMPARE(At(s, 88, 24), Back);
    // Two outline pixels at each end of the vertical and horizontal axes.
    QCOMPARE(At(s, 44, 0), outline);
    QCOMPARE(At(s, 44, 1), outline);
    QCOMPARE(At(s, 44, 2), fill);
    QCOMPARE(At(s, 44, 24), outline);
    QCOMPARE(At(s, 44, 23), outline);
    QCOMPARE(At(s, 44, 22), fill);
    QCOMPARE(At(s, 0, 13), outline);
    QCOMPARE(At(s, 1, 13), outline);
    QCOMPARE(At(s, 2, 13), fill);
    QCOMPARE(At(s, 88, 13), outline);
    QCOMPARE(At(s, 87, 13), outline);
    QCOMPARE(At(s, 86, 13), fill);
    QCOMPARE(At(s, 44, 12), fill);
    // Only the two colours are used: no anti-aliasing.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 89; ++x)
            QVERIFY(At(s, x, y) == Back || At(s, x, y) == outline || At(s, x, y) == fill);
}

// The oval covers exactly the pixels of the elliptic window shape of the same
// rectangle, so the face has no gap and nothing is hidden.
void TestButtonPrimitives::fillOvalMatchesEllipticShape()
{
    for (const QSize size : {QSize(89, 25), QSize(40, 40), QSize(31, 12)}) {
        QImage s = Surface(size.width(), size.height());
        // Outline and fill share one colour, so the whole oval can be told from the background
        // with a single comparison.
        FillOval(s, 0, 0, size.width(), size.height(), Ink, Ink);
        const QRegion shape(0, 0, size.width(), size.height(), QRegion::Ellipse);
        int mismatches = 0;
        // Each pixel where region and oval disagree adds one, so a failure reports how many pixels
        // differ instead of stopping at the first.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                mismatches += shape.contains(QPoint(x, y)) != (At(s, x, y) == Ink);
        QCOMPARE(mismatches, 0);
    }
}

void TestButtonPrimitives::bevelEdgesOwnership_data()
{
    QTest::addColumn<int>("inset");
    QTest::addColumn<bool>("outerOnly");
    QTest::newRow("inset 0") << 0 << false;
    QTest::newRow("inset 1") << 1 << false;
    QTest::newRow("inset 0, outer only") << 0 << true;
    QTest::newRow("inset 1, outer only") << 1 << true;
}

// Settles which colour owns each pixel where edges meet. With inset 0 the outer top edge covers
// columns 0 to 10 and the left edge rows 0 to 7, both in c1. The corners (11, 0) and (0, 8) belong
// to c2, as does (11, 8). The inner ring in c3 and c4 follows the same pattern one pixel further
// in.
void TestButtonPrimitives::bevelEdgesOwnership()
{
    QFETCH(int, inset);
    QFETCH(bool, outerOnly);
    constexpr int W = 12;
    constexpr int H = 9;
    constexpr ColorRef c1 = 0x000001, c2 = 0x000002, c3 = 0x000003, c4 = 0x000004;
    QImage s = Surface(W, H);
    BevelEdges(s, c1, c2, c3, c4, inset, outerOnly);

    // L serves as both the left column and the top row, because the inset is the same on each
    // side. Inset 1 gives L = 1, R = 10 and B = 7.
    const int L = inset, R = W - 1 - inset, B = H - 1 - inset;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            ColorRef expected = Back;
            if ((y == L && x >= L && x <= R - 1) || (x == L && y >= L && y <= B - 1))
                expected = c1;
            if ((x == R && y >= L && y <= B - 1) || (y == B && x >= L && x <= R))
                expected = c2;
            // With outerOnly set, the inner ring must keep the background colour, so expected is
            // left as it was.
            if (!outerOnly) {
                if ((y == L + 1 && x >= L + 1 && x <= R - 2) || (x == L + 1 && y >= L + 1 && y <= B - 2))
                    expected = c3;
                if ((x == R - 1 && y >= L + 1 && y <= B - 2) || (y == B - 1 && x >= L + 1 && x <= R - 1))
                    expected = c4;
            }
            QVERIFY2(At(s, x, y) == expected, qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

// The amounts follow row * k / height, rounded and then subtracted from each channel. For height
// 50 and k 25, rows 1, 3 and 5 give 0.5, 1.5 and 2.5, which round to 0, 2 and 2. The soft variant
// halves the rounded result and drops the fraction, so -3 becomes -1. For k 58 and height 25, row
// 2 gives 4.64 and so -5.
void TestButtonPrimitives::shadeRowsAmounts_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("soft");
    QTest::addColumn<QList<int>>("amounts"); // of rows 1, 2, ...
    QList<int> oneEach;
    for (int i = 1; i <= 25; ++i)
        oneEach << -i;
    QTest::newRow("H 25, k 25: one per row") << 25 << 25 << false << oneEach;
    QTest::newRow("H 50, k 25: ties go to even") << 50 << 25 << false << QList<int>{0, -1, -2, -2, -2, -3};
    QTest::newRow("H 50, k 25, soft bevel halves toward zero")
        << 50 << 25 << true << QList<int>{0, 0, -1, -1, -1, -1};
    QTest::newRow("H 25, k 58") << 25 << 58 << false
                                             << QList<int>{-2, -5, -7, -9, -12, -14, -16, -19};
}

void TestButtonPrimitives::shadeRowsAmounts()
{
    QFETCH(int, height);
    QFETCH(int, k);
    QFETCH(bool, soft);
    QFETCH(QList<int>, amounts);
    // A grey base far from both ends, so that every amount shows unclamped.
    constexpr ColorRef base = 0x808080;
    QImage s = Surface(7, height);
    ShadeRows(s, base, k, false, true, soft);
    // Shading downwards starts at row 1 and leaves row 0 untouched.
    QCOMPARE(At(s, 3, 0), Back);
    // The table may be shorter than the surface, or longer: the first row of data lists 25
    // amounts, but only rows 1 to 24 exist at height 25.
    for (int i = 0; i < amounts.size() && i + 1 < height; ++i) {
        const int amount = amounts[i];
        const ColorRef expected = MakeColorRef(128 + amount, 128 + amount, 128 + amount);
        QVERIFY2(At(s, 0, i + 1) == expected && At(s, 6, i + 1) == expected,
                 qPrintable(QStringLiteral("row %1").arg(i + 1)));
    }
}

// With the fourth argument false, the amount grows from the bottom: row 24 gets -1, row 12 gets
// -13 and row 0 the full -25. Unlike the downward direction, row 0 is shaded here.
void TestButtonPrimitives::shadeRowsUpwards()
{
    constexpr ColorRef base = 0x808080;
    QImage s = Surface(4, 25);
    ShadeRows(s, base, 25, false, false, false);
    QCOMPARE(At(s, 0, 24), MakeColorRef(127, 127, 127));
    QCOMPARE(At(s, 0, 12), MakeColorRef(115, 115, 115));
    QCOMPARE(At(s, 3, 0), MakeColorRef(103, 103, 103));
}

void TestButtonPrimitives::focusMark()
{
    constexpr ColorRef face = 0xC0C0C0;
    QImage s = Surface(12, 9, face);
    const QRect rect(2, 2, 8, 5); // columns 2..9, rows 2..6
    DrawFocusMark(s, rect);
    // Inversion flips each colour bit, so 0xC0C0C0 becomes 0x3F3F3F.
    const ColorRef inverted = face ^ 0xFFFFFF;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool onOutline = rect.contains(x, y)
                                   && (x == rect.left() || x == rect.right() || y == rect.top()
                                       || y == rect.bottom());
            // Dots fall where x + y is even: on the top edge, (2, 2) is inverted, (3, 2) is not
            // and (4, 2) is again.
            const ColorRef expected = onOutline && (x + y) % 2 == 0 ? inverted : face;
            QVERIFY2(At(s, x, y) == expected, qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
    // Corners are combined once: (2, 2) is a dot and inverted, not restored.
    QCOMPARE(At(s, 2, 2), inverted);
}

// The mark can be erased by drawing it again, because inverting a pixel twice gives back its
// colour. This depends on each dot being inverted exactly once per call.
void TestButtonPrimitives::focusMarkTwiceRestores()
{
    QImage s = Surface(20, 10);
    // Row 3 is the top edge of the mark, so its dots land on varied colours. At x = 19 the
    // channels reach 190, 209 and 228, so none overflows into the next.
    for (int x = 0; x < 20; ++x)
        PlotPixel(s, x, 3, ColorRef(x * 0x0A0B0C));
    const QImage before = s.copy();
    DrawFocusMark(s, QRect(3, 3, 10, 4));
    // Without this check, a mark that drew nothing would also pass the final comparison.
    QVERIFY(s != before);
    DrawFocusMark(s, QRect(3, 3, 10, 4));
    QCOMPARE(s, before);
}

void TestButtonPrimitives::focusMarkClipped()
{
    QImage s = Surface(6, 6);
    // The rectangle spans -2 to 17, so all four edges miss the 6 by 6 surface. Clipping must drop
    // them, not pull them in to the border.
    DrawFocusMark(s, QRect(-2, -2, 20, 20));
    QVERIFY(Painted(s).isEmpty());
    DrawFocusMark(s, QRect(4, 4, 0, 3));
    QVERIFY(Painted(s).isEmpty());
}

void TestButtonPrimitives::primitivesOnEmptySurface()
{
    // A height of 0 makes this a null QImage with no pixel memory. The point is that each call
    // returns without touching pixels; the height check only gives the test something to assert.
    QImage s(10, 0, QImage::Format_RGB32);
    FillBox(s, 0, 0, 10, 10, Ink);
    StrokeLine(s, 0, 0, 9, 9, Ink);
    FillOval(s, 0, 0, 10, 10, Ink, Ink);
    BevelEdges(s, Ink, Ink, Ink, Ink, 1, false);
    ShadeRows(s, Ink, 25, true, true, false);
    DrawFocusMark(s, QRect(0, 0, 10, 10));
    QCOMPARE(s.height(), 0);
}

// Supplies a main() without an application object, which the QImage and QRegion work here does not
// need. The moc include after it is required because the Q_OBJECT class is declared in a source
// file, and it must come after the class definition.
QTEST_APPLESS_MAIN(TestButtonPrimitives)
#include "tst_buttonprimitives.moc"

