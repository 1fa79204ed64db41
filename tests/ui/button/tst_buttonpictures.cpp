/*
 * Checks how a button's picture is drawn, pixel by pixel, on images in memory. One group calls
 * CompositePicture directly and covers mask colour, tint, greyscale, blending and clipping. The
 * other builds a FaceSnapshot with a small picture in a known box, runs PaintPicture through a
 * helper for the up, down or disabled mode, and reads pixels in and around that box. Expected
 * colours mostly come from the snapshot's derived colours, so snapshot and colours must be built
 * from the same scheme and type. The last tests cover the caption that is drawn again over a
 * picture behind it.
 */
#include "captionpainter.h"
#include "facepainter.h"
#include "picturepainter.h"

#include <QPainter>
#include <QtTest>

using namespace velmora;

namespace {

// Used both as the mask passed to the compositor and as a picture colour, so that rows can show
// the same pixel hidden or drawn.
constexpr ColorRef Mask = 0xC0C0C0;

// Pixels are read back as ColorRef, which holds red in the low byte, unlike QRgb. Comparing the
// two forms directly would swap red and blue.
ColorRef At(const QImage &image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

QImage Surface(int w, int h, ColorRef fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQRgb(fill));
    return image;
}

// A picture of one colour. The false marks it as a plain bitmap and not an icon, whose transparent
// parts are handled differently.
ButtonPicture Bitmap(int w, int h, ColorRef fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQRgb(fill));
    return {image, false};
}

ColorRef sh(ColorRef c, int n) { return NudgeColor(c, n, false, false); }

// A face 40 by 30 with a 4 by 4 picture box at (18, 13); the picture is one
// colour so every copy of it shows as a square.
FaceSnapshot PictureFace(int type, ColorRef picture = 0x2040E0)
{
    FaceSnapshot f;
    f.W = 40;
    f.H = 30;
    f.ButtonType = type;
    f.ColorScheme = 2;
    ColorInputs in;
    in.ColorScheme = 2;
    in.ButtonType = type;
    in.BackColor = 0xC8D0D4;
    f.colors = DeriveColorsFrom(in);
    f.PictureNormal = Bitmap(4, 4, picture);
    f.PictureWidth = 4;
    f.PictureHeight = 4;
    f.PictureLeft = 18;
    f.PictureTop = 13;
    return f;
}

// The colour of the square whose top-left corner is (x, y), or the face when
// the square there is not uniform.
ColorRef SquareAt(const QImage &s, int x, int y, int size = 4)
{
    // Every pixel is compared with the first. On a mismatch the result is 0xFFFFFFFF, which equals
    // none of the colours the tests expect, so a square that is shifted or partly covered fails
    // the comparison.
    const ColorRef first = At(s, x, y);
    for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx)
            if (At(s, x + dx, y + dy) != first)
                return 0xFFFFFFFF;
    return first;
}

// Starts from a surface in the plain face colour and runs just the picture step. Without borders
// or a normal caption pass, a pixel that differs from FaceColor was put there by PaintPicture.
QImage Paint(const FaceSnapshot &f, int mode)
{
    QImage s = Surface(f.W, f.H, f.colors.FaceColor);
    PaintPicture(s, f, mode);
    return s;
}

} // namespace

// As Qt Test requires, each _data slot must keep the name of the test it feeds. The tests share no
// state: each one builds its own surface and snapshot.
class TestButtonPictures : public QObject
{
    Q_OBJECT

private slots:
    void greyOf_data();
    void greyOf();
    void composite_data();
    void composite();
    void compositeIcon();
    void compositeClipped();
    void compositeEmptyBox();
    void compositeSmallerPicture();
    void upLook_data();
    void upLook();
    void type9Hovered();
    void pictureOver_data();
    void pictureOver();
    void downOffset_data();
    void downOffset();
    void disabledLook_data();
    void disabledLook();
    void relief_data();
    void relief();
    void noPictureNoCaption();
    void captionOverPicture();
    void type10PictureAndCaption();
};

void TestButtonPictures::greyOf_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<int>("grey");
    // White gives 254 and not 255. The pure channels below give 76, 150 and 28, which add up to
    // the same 254.
    QTest::newRow("white") << qRgb(255, 255, 255) << 254;
    QTest::newRow("red") << qRgb(255, 0, 0) << 76;
    QTest::newRow("green") << qRgb(0, 255, 0) << 150;
    QTest::newRow("blue") << qRgb(0, 0, 255) << 28;
    QTest::newRow("mid grey") << qRgb(128, 128, 128) << 128;
    QTest::newRow("black") << qRgb(0, 0, 0) << 0;
}

void TestButtonPictures::greyOf()
{
    QFETCH(QRgb, pixel);
    QFETCH(int, grey);
    QCOMPARE(GreyOf(pixel), grey);
}

void TestButtonPictures::composite_data()
{
    QTest::addColumn<ColorRef>("picture");
    QTest::addColumn<ColorRef>("surface");
    QTest::addColumn<bool>("useMask");
    // An int, so that -1 can mean no tint: each ColorRef value, black included, is a possible
    // tint.
    QTest::addColumn<int>("tint"); // -1 for none
    QTest::addColumn<bool>("darkOnly");
    QTest::addColumn<bool>("greyscale");
    QTest::addColumn<bool>("blend");
    QTest::addColumn<ColorRef>("expected");

    const ColorRef red = 0x0000FF;
    const ColorRef face = 0x336699;
    QTest::newRow("plain copy") << red << face << true << -1 << false << false << false << red;
    QTest::newRow("mask colour not drawn") << Mask << face << true << -1 << false << false << false << face;
    QTest::newRow("mask colour drawn without UseMaskColor") << Mask << face << false << -1 << false << false << false << Mask;
    // The match with the mask is exact; a difference of one in a single channel is enough for the
    // pixel to be drawn.
    QTest::newRow("near the mask colour is drawn") << ColorRef(0xC0C0C1) << face << true << -1 << false << false << false << ColorRef(0xC0C0C1);
    QTest::newRow("greyscale white") << ColorRef(0xFFFFFF) << face << true << -1 << false << true << false << ColorRef(0xFEFEFE);
    QTest::newRow("greyscale red") << red << face << true << -1 << false << true << false << ColorRef(0x4C4C4C);
    // The mask is tested on the original colour, before any conversion to grey, so the hole stays
    // a hole.
    QTest::newRow("greyscale mask colour not drawn") << Mask << face << true << -1 << false << true << false << face;
    // Blending takes two parts picture and one part surface per channel: (2 * 255 + 0) / 3 = 170,
    // which is 0xAA. The next row reverses the colours: (0 + 255) / 3 = 85, or 0x55.
    QTest::newRow("blend white over black") << ColorRef(0xFFFFFF) << ColorRef(0) << true << -1 << false << false << true << ColorRef(0xAAAAAA);
    QTest::newRow("blend black over white") << ColorRef(0) << ColorRef(0xFFFFFF) << true << -1 << false << false << true << ColorRef(0x555555);
    // Integer division drops the remainder: (2 * 1 + 0) / 3 = 0.
    QTest::newRow("blend rounds down") << ColorRef(0x010101) << ColorRef(0) << true << -1 << false << false << true << ColorRef(0);
    QTest::newRow("greyscale wins over blend") << ColorRef(0xFFFFFF) << ColorRef(0) << true << -1 << false << true << true << ColorRef(0xFEFEFE);
    QTest::newRow("tint silhouette") << ColorRef(0xFFFFFF) << face << true << 0x123456 << false << false << false << ColorRef(0x123456);
    // A tint replaces the colour outright, so the greyscale and blend flags have no effect on it.
    QTest::newRow("tint ignores greyscale and blend") << red << face << true << 0x123456 << false << true << true << ColorRef(0x123456);
    QTest::newRow("tint keeps the mask hole") << Mask << face << true << 0x123456 << false << false << false << face;
    // Dark is decided by the sum of the three channels: 3 * 128 = 384 still counts, and the next
    // row's 385 does not.
    QTest::newRow("dark only: sum 384 takes the tint") << ColorRef(0x808080) << face << true << 0x123456 << true << false << false << ColorRef(0x123456);
    QTest::newRow("dark only: sum 385 leaves the face") << ColorRef(0x808081) << face << true << 0x123456 << true << false << false << face;
    QTest::newRow("dark only: black takes the tint") << ColorRef(0) << face << true << 0x123456 << true << false << false << ColorRef(0x123456);
}

void TestButtonPictures::composite()
{
    QFETCH(ColorRef, picture);
    QFETCH(ColorRef, surface);
    QFETCH(bool, useMask);
    QFETCH(int, tint);
    QFETCH(bool, darkOnly);
    QFETCH(bool, greyscale);
    QFETCH(bool, blend);
    QFETCH(ColorRef, expected);
    // The picture is a single pixel in the middle of a 3 by 3 surface, so two opposite corners can
    // show that nothing outside the box was touched.
    QImage s = Surface(3, 3, surface);
    CompositeOptions options;
    options.mask = Mask;
    options.useMaskColor = useMask;
    // The option is left unset for -1, which is how the compositor is told to keep the picture's
    // own colours.
    if (tint >= 0)
        options.tint = ColorRef(tint);
    options.darkOnly = darkOnly;
    options.greyscale = greyscale;
    options.blend = blend;
    CompositePicture(s, 1, 1, 1, 1, Bitmap(1, 1, picture), options);
    QCOMPARE(At(s, 1, 1), expected);
    QCOMPARE(At(s, 0, 0), surface);
    QCOMPARE(At(s, 2, 2), surface);
}

// An icon's transparent parts take the mask colour: hidden while the mask
// colour is in use, drawn as a block of it otherwise.
void TestButtonPictures::compositeIcon()
{
    // The pixels of a new QImage are uninitialised, so both are set. The transparent one is black
    // underneath, which shows that its stored colour is not what gets drawn.
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(1, 0, qRgb(10, 200, 30));
    const ButtonPicture picture{icon, true};
    CompositeOptions options;
    options.mask = Mask;

    QImage s = Surface(2, 1, 0x112233);
    CompositePicture(s, 0, 0, 2, 1, picture, options);
    QCOMPARE(At(s, 0, 0), ColorRef(0x112233));
    QCOMPARE(At(s, 1, 0), MakeColorRef(10, 200, 30));

    options.useMaskColor = false;
    // A fresh surface is needed, or the pixel drawn in the first pass would still be there and
    // satisfy the last check.
    s = Surface(2, 1, 0x112233);
    CompositePicture(s, 0, 0, 2, 1, picture, options);
    QCOMPARE(At(s, 0, 0), Mask);
    QCOMPARE(At(s, 1, 0), MakeColorRef(10, 200, 30));
}

void TestButtonPictures::compositeClipped()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    // Each pixel encodes its own column and row in red and green, so a result tells which source
    // pixel ended up there.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 10, 5));
    CompositeOptions options;
    QImage s = Surface(5, 5, 0);
    // Two columns hang off the left edge, so surface (0, 3) shows picture pixel (2, 0), coloured
    // (20, 0, 5). The last two rows fall below the surface, whose bottom row is 4.
    CompositePicture(s, -2, 3, 4, 4, {picture, false}, options);
    // Only the part on the surface is drawn, each pixel in its own place.
    QCOMPARE(At(s, 0, 3), MakeColorRef(20, 0, 5));
    QCOMPARE(At(s, 1, 4), MakeColorRef(30, 10, 5));
    QCOMPARE(At(s, 2, 3), ColorRef(0));
    QCOMPARE(At(s, 0, 2), ColorRef(0));

    s = Surface(5, 5, 0);
    // Now three rows are above the surface and three columns past its right edge. Just picture
    // pixel (0, 3) remains, at (4, 0).
    CompositePicture(s, 4, -3, 4, 4, {picture, false}, options);
    QCOMPARE(At(s, 4, 0), MakeColorRef(0, 30, 5));
    QCOMPARE(At(s, 3, 0), ColorRef(0));

    const QImage before = Surface(5, 5, 0);
    s = before;
    // Boxes entirely off the surface must change nothing. The second one ends at column -1,
    // directly beside the edge, where a clip that is off by one would show.
    CompositePicture(s, 9, 9, 4, 4, {picture, false}, options);
    CompositePicture(s, -4, 0, 4, 4, {picture, false}, options);
    QCOMPARE(s, before);
}

void TestButtonPictures::compositeEmptyBox()
{
    const QImage before = Surface(4, 4, 0x445566);
    QImage s = before;
    // A box without width or height draws nothing, even though the picture itself has pixels.
    CompositePicture(s, 0, 0, 0, 4, Bitmap(4, 4, 0), {});
    CompositePicture(s, 0, 0, 4, 0, Bitmap(4, 4, 0), {});
    QCOMPARE(s, before);
}

// A picture smaller than the box leaves the rest of the box to the face.
void TestButtonPictures::compositeSmallerPicture()
{
    QImage s = Surface(4, 4, 0x445566);
    // The picture is neither stretched nor repeated to fill the box: (1, 1) is its last pixel, and
    // the remaining rows and columns are left alone.
    CompositePicture(s, 0, 0, 4, 4, Bitmap(2, 2, 0x000001), {});
    QCOMPARE(At(s, 1, 1), ColorRef(0x000001));
    QCOMPARE(At(s, 2, 2), ColorRef(0x445566));
    QCOMPARE(At(s, 3, 0), ColorRef(0x445566));
}

void TestButtonPictures::upLook_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("greyscale");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("expectGrey");
    QTest::addColumn<bool>("expectBlend");
    QTest::newRow("colour") << 1 << false << false << false << false;
    QTest::newRow("greyscale, pointer away") << 1 << true << false << true << false;
    // Hovering cancels greyscale, so the colours come back while the pointer is over the button.
    QTest::newRow("greyscale, hovered: colour") << 1 << true << true << false << false;
    QTest::newRow("type 9: blended") << 9 << false << false << false << true;
    // On type 9, greyscale replaces the blend instead of being mixed with the face.
    QTest::newRow("type 9, greyscale wins") << 9 << true << false << true << false;
}

void TestButtonPictures::upLook()
{
    QFETCH(int, type);
    QFETCH(bool, greyscale);
    QFETCH(bool, hovered);
    QFETCH(bool, expectGrey);
    QFETCH(bool, expectBlend);
    const ColorRef colour = 0x2040E0;
    FaceSnapshot f = PictureFace(type, colour);
    f.UseGreyscale = greyscale;
    f.IsMouseOver = hovered;
    const QImage s = Paint(f, PictureUp);
    // Converted to QRgb because GreyOf and the qRed family read that byte order and not
    // ColorRef's.
    const QRgb p = ToQRgb(colour);
    const QRgb face = ToQRgb(f.colors.FaceColor);
    ColorRef expected = colour;
    if (expectGrey) {
        const int g = GreyOf(p);
        expected = MakeColorRef(g, g, g);
    } else if (expectBlend) {
        // Uses the compositor's own rule, two parts picture to one part face, with integer
        // division in each channel.
        expected = MakeColorRef((2 * qRed(p) + qRed(face)) / 3, (2 * qGreen(p) + qGreen(face)) / 3,
                                (2 * qBlue(p) + qBlue(face)) / 3);
    }
    QCOMPARE(SquareAt(s, 18, 13), expected);
}

// Hovered, type 9 lifts the picture up and left over its shadow silhouette.
void TestButtonPictures::type9Hovered()
{
    const ColorRef colour = 0x2040E0;
    FaceSnapshot f = PictureFace(9, colour);
    f.IsMouseOver = true;
    f.PictureOver = Bitmap(4, 4, 0x00FF00); // type 9 never shows it
    const QImage s = Paint(f, PictureUp);
    // The picture moves from (18, 13) to (17, 12) and covers columns 17 to 20. Its shadow starts
    // at (19, 14) and ends at (22, 17), so what shows is the strip right of and below the picture.
    QCOMPARE(SquareAt(s, 17, 12), colour);
    QCOMPARE(At(s, 21, 16), f.colors.ShadowColor);
    QCOMPARE(At(s, 21, 14), f.colors.ShadowColor);
    QCOMPARE(At(s, 22, 17), f.colors.ShadowColor);
    QCOMPARE(At(s, 16, 12), f.colors.FaceColor);
    QCOMPARE(At(s, 23, 18), f.colors.FaceColor);

    // Pressing the button cancels the lift: the picture returns to its own box even though the
    // pointer is still over it.
    f.down = true;
    const QImage down = Paint(f, PictureDown);
    QCOMPARE(SquareAt(down, 18, 13), colour);
}

void TestButtonPictures::pictureOver_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("over");
    QTest::newRow("up, away: normal") << 1 << 0 << false << QPoint(18, 13) << false;
    QTest::newRow("up, hovered: over") << 1 << 0 << true << QPoint(18, 13) << true;
    // The down look shows PictureOver without any hover, so the pressed state alone selects it.
    QTest::newRow("down: over, pressed in") << 1 << 1 << false << QPoint(19, 14) << true;
    QTest::newRow("down, type 5: over, in place") << 5 << 1 << false << QPoint(18, 13) << true;
}

void TestButtonPictures::pictureOver()
{
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(bool, hovered);
    QFETCH(QPoint, at);
    QFETCH(bool, over);
    FaceSnapshot f = PictureFace(type, 0x2040E0);
    f.PictureOver = Bitmap(4, 4, 0x00FF00);
    f.IsMouseOver = hovered;
    f.SpecialEffect = 1; // no relief around PictureOver in the down look
    const QImage s = Paint(f, mode);
    QCOMPARE(SquareAt(s, at.x(), at.y()), over ? ColorRef(0x00FF00) : ColorRef(0x2040E0));
    // The pixel diagonally past the square is where the raised effect would leave its dark copy.
    // Finding the face there proves that PictureOver gets no relief.
    if (mode == PictureDown)
        QCOMPARE(At(s, at.x() + 4, at.y() + 4), f.colors.FaceColor);
}

void TestButtonPictures::downOffset_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    for (int type : {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14})
        QTest::addRow("type %d", type) << type << 1;
    // Types 5 and 9 keep the picture in place when pressed; the types in the loop move it one
    // pixel right and down.
    QTest::newRow("type 5") << 5 << 0;
    QTest::newRow("type 9") << 9 << 0;
}

void TestButtonPictures::downOffset()
{
    QFETCH(int, type);
    QFETCH(int, offset);
    FaceSnapshot f = PictureFace(type);
    const QImage s = Paint(f, PictureDown);
    QCOMPARE(SquareAt(s, 18 + offset, 13 + offset), ColorRef(0x2040E0));
    // The pixel left of the square must be bare face. Without this check, a second copy drawn one
    // pixel to the left would go unnoticed.
    QCOMPARE(At(s, 17 + offset, 13 + offset), f.colors.FaceColor);
}

void TestButtonPictures::disabledLook_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    QTest::newRow("type 1 etched") << 1 << "etched";
    QTest::newRow("type 14 etched") << 14 << "etched";
    QTest::newRow("type 3 grey") << 3 << "grey";
    QTest::newRow("type 5 shadow") << 5 << "shadow";
    QTest::newRow("type 6 shadow") << 6 << "shadow";
    QTest::newRow("type 9 lighter shadow") << 9 << "shadow9";
}

// The disabled look always shows PictureNormal: dark pixels become
// silhouettes, light ones leave the face alone (except type 3's grey copy).
void TestButtonPictures::disabledLook()
{
    QFETCH(int, type);
    QFETCH(QString, kind);
    QImage picture(4, 4, QImage::Format_RGB32);
    // The channels add up to 90, well below the dark limit of 384, while the light row set next
    // adds up to 750. One picture thus covers both outcomes.
    picture.fill(qRgb(20, 30, 40));
    for (int x = 0; x < 4; ++x)
        picture.setPixel(x, 3, qRgb(250, 250, 250)); // a light bottom row
    FaceSnapshot f = PictureFace(type);
    f.PictureNormal = ButtonPicture{picture, false};
    f.PictureOver = Bitmap(4, 4, 0x00FF00);
    f.IsMouseOver = true;
    const QImage s = Paint(f, PictureDisabled);
    const DerivedColors &c = f.colors;
    if (kind == "etched") {
        QCOMPARE(At(s, 18, 13), c.ShadowColor);
        // The two copies overlap here, and the shadow colour shows, so the shadow copy has to be
        // drawn after the highlight copy.
        QCOMPARE(At(s, 21, 15), c.ShadowColor);
        QCOMPARE(At(s, 22, 14), c.HighlightColor); // the highlight copy one pixel right and down
        // Row 16 is the light row of the shadow copy, which leaves a gap. Through it shows the
        // highlight copy, for which this is still a dark row.
        QCOMPARE(At(s, 21, 16), c.HighlightColor); // under the light row of the shadow copy
        QCOMPARE(At(s, 22, 17), c.FaceColor);      // light pixels leave the face
        QCOMPARE(At(s, 18, 17), c.FaceColor);
    } else if (kind == "grey") {
        const int g = GreyOf(qRgb(20, 30, 40));
        // The grey copy lies one pixel right and down of the box, which is why (18, 13) is bare
        // face. It is a full copy, so its light row is drawn as well.
        QCOMPARE(At(s, 19, 14), MakeColorRef(g, g, g));
        QCOMPARE(At(s, 19, 17), MakeColorRef(GreyOf(qRgb(250, 250, 250)), GreyOf(qRgb(250, 250, 250)), GreyOf(qRgb(250, 250, 250))));
        QCOMPARE(At(s, 18, 13), c.FaceColor);
    } else {
        const ColorRef tint = kind == "shadow9" ? sh(c.ShadowColor, 13) : c.ShadowColor;
        // A single silhouette in the box itself, without an offset or a highlight copy: the light
        // row and the column to the right stay face.
        QCOMPARE(At(s, 18, 13), tint);
        QCOMPARE(At(s, 21, 15), tint);
        QCOMPARE(At(s, 21, 16), c.FaceColor);
        QCOMPARE(At(s, 22, 14), c.FaceColor);
    }
}

void TestButtonPictures::relief_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("soft");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<int>("offset");  // where the picture itself lies, from its box
    QTest::addColumn<int>("baseKind"); // 0 face, 1 tint, 2 hot fill
    QTest::newRow("none") << 1 << 2 << 0 << false << 0 << false << 0 << 0;
    QTest::newRow("raised") << 1 << 2 << 1 << false << 0 << false << 0 << 0;
    QTest::newRow("sunken") << 1 << 2 << 2 << false << 0 << false << 0 << 0;
    QTest::newRow("shadow") << 1 << 2 << 3 << false << 0 << false << 0 << 0;
    QTest::newRow("raised, soft bevel") << 1 << 2 << 1 << true << 0 << false << 0 << 0;
    QTest::newRow("raised, type 3 from the tint") << 3 << 2 << 1 << false << 0 << false << 0 << 1;
    QTest::newRow("raised, hovered") << 1 << 2 << 1 << false << 0 << true << 0 << 0;
    QTest::newRow("raised, down, pressed in") << 1 << 2 << 1 << false << 1 << false << 1 << 0;
    QTest::newRow("raised, down, type 5 in place") << 5 << 2 << 1 << false << 1 << false << 0 << 0;
    // The lifted picture lies at offset -1. The base colour depends on the scheme here: the hot
    // fill in scheme 3, but the face in scheme 2, as the next row shows.
    QTest::newRow("raised, type 9 hovered, scheme 3: hot fill") << 9 << 3 << 1 << false << 0 << true << -1 << 2;
    QTest::newRow("raised, type 9 hovered, scheme 2: face") << 9 << 2 << 1 << false << 0 << true << -1 << 0;
}

void TestButtonPictures::relief()
{
    QFETCH(int, type);
    QFETCH(int, scheme);
    QFETCH(int, effect);
    QFETCH(bool, soft);
    QFETCH(int, mode);
    QFETCH(bool, hovered);
    QFETCH(int, offset);
    QFETCH(int, baseKind);
    // A one-pixel picture shows each silhouette as one pixel beside it.
    FaceSnapshot f = PictureFace(type);
    // The snapshot was built for scheme 2 without a soft bevel, so the colours are derived again
    // from the row's values. The matching snapshot fields must change too, or painter and colours
    // would disagree.
    ColorInputs in;
    in.ColorScheme = scheme;
    in.ButtonType = type;
    in.SoftBevel = soft;
    in.BackColor = 0xC8D0D4;
    f.colors = DeriveColorsFrom(in);
    f.ColorScheme = scheme;
    f.SoftBevel = soft;
    f.SpecialEffect = effect;
    f.IsMouseOver = hovered;
    // The pressed state and the paint mode are separate inputs, so both are set to agree.
    f.down = mode == PictureDown;
    f.PictureNormal = Bitmap(1, 1, 0x2040E0);
    f.PictureWidth = f.PictureHeight = 1;
    const QImage s = Paint(f, mode);

    const ColorRef base = baseKind == 1 ? f.colors.TintColor
                          : baseKind == 2 ? f.colors.HotFillColor
                                          : f.colors.FaceColor;
    // The relief colours lie 40 steps either side of the base, and the soft flag goes through to
    // NudgeColor. A wrong base or a missing flag therefore shows up as a wrong colour.
    const ColorRef light = NudgeColor(base, 40, false, soft);
    const ColorRef dark = NudgeColor(base, -40, false, soft);
    const int x = 18 + offset, y = 13 + offset;
    const ColorRef face = f.colors.FaceColor;
    // The picture is at (17, 12), with the light copy at (16, 11) and the dark one at (18, 13).
    // The shadow at (19, 14) is the extra copy that the switch below has no case for, hence the
    // early return.
    if (type == 9 && hovered) {
        // The silhouettes surround the lifted picture; the shadow copy sits
        // one pixel right and down of the picture's own place.
        QCOMPARE(At(s, x, y), ColorRef(0x2040E0));
        QCOMPARE(At(s, x - 1, y - 1), light);
        QCOMPARE(At(s, x + 1, y + 1), dark);
        QCOMPARE(At(s, x + 2, y + 2), f.colors.ShadowColor);
        return;
    }
    QCOMPARE(At(s, x, y), ColorRef(0x2040E0));
    switch (effect) {
    case 0:
        QCOMPARE(At(s, x + 1, y + 1), face);
        QCOMPARE(At(s, x - 1, y - 1), face);
        break;
    case 1:
        QCOMPARE(At(s, x + 1, y + 1), dark);
        QCOMPARE(At(s, x - 1, y - 1), light);
        break;
    // Sunken is raised with the two colours swapped, while the default case, effect 3, has just
    // the dark copy at the lower right.
    case 2:
        QCOMPARE(At(s, x + 1, y + 1), light);
        QCOMPARE(At(s, x - 1, y - 1), dark);
        break;
    default:
        QCOMPARE(At(s, x + 1, y + 1), dark);
        QCOMPARE(At(s, x - 1, y - 1), face);
        break;
    }
}

void TestButtonPictures::noPictureNoCaption()
{
    FaceSnapshot f = PictureFace(1);
    // Without PictureNormal nothing is drawn at all. The hover with a PictureOver, and the caption
    // at position 4, are set up on purpose to show that neither gets through in any of the three
    // modes.
    f.PictureNormal.reset();
    f.PictureOver = Bitmap(4, 4, 0x00FF00);
    f.PicturePosition = 4;
    f.Caption = QStringLiteral("WMW");
    f.CaptionRect = QRect(5, 5, 30, 15);
    f.IsMouseOver = true;
    for (int mode : {PictureUp, PictureDown, PictureDisabled})
        QCOMPARE(Paint(f, mode), Surface(f.W, f.H, f.colors.FaceColor));
}

// With the picture behind the caption, the caption is drawn again over it in
// the recorded caption mode; at any other position it is not.
void TestButtonPictures::captionOverPicture()
{
    FaceSnapshot f = PictureFace(1);
    f.Caption = QStringLiteral("WMW");
    f.font.setPixelSize(11);
    f.CaptionRect = QRect(5, 8, 30, 14);
    f.PressedCaptionRect = f.CaptionRect.translated(1, 1);
    f.CaptionMode = CaptionEtched;
    f.PicturePosition = 4;
    const QImage s = Paint(f, PictureUp);
    QImage expected = Surface(f.W, f.H, f.colors.FaceColor);
    // The expected image is built from the same two steps, picture first and caption second. The
    // empty braces mean no tint, and the flags after them are off.
    CompositePicture(expected, 18, 13, 4, 4, *f.PictureNormal, {f.colors.MaskRgb, true, {}, false, false, false});
    QImage pictureOnly = expected;
    PaintCaption(expected, f, CaptionEtched);
    // If text leaves no pixels, the images with and without the caption are equal and the
    // comparison below would prove nothing. The skip also ends the test before the check at
    // position 0.
    if (expected == pictureOnly)
        QSKIP("no font draws text on this machine");
    QCOMPARE(s, expected);

    f.PicturePosition = 0;
    QCOMPARE(Paint(f, PictureUp), pictureOnly);
}

// Type 10 draws no caption of its own, but the picture behind the caption
// brings it back in the last recorded mode.
void TestButtonPictures::type10PictureAndCaption()
{
    FaceSnapshot f = PictureFace(10);
    f.Caption = QStringLiteral("WMW");
    f.font.setPixelSize(11);
    f.CaptionRect = QRect(5, 8, 30, 14);
    f.PressedCaptionRect = f.CaptionRect.translated(1, 1);
    f.CaptionMode = CaptionUpHovered;
    f.PicturePosition = 4;
    // The image is not filled, so its contents are undefined until DrawFace paints them. The
    // comparisons below hold only if it covers the whole surface.
    QImage s(f.W, f.H, QImage::Format_RGB32);
    const FacePaintOutcome outcome = DrawFace(s, f);
    // The caption mode comes back unchanged: drawing type 10 records no mode of its own, so the
    // one already in the snapshot is still in force.
    QCOMPARE(outcome.CaptionMode, int(CaptionUpHovered));
    QCOMPARE(s, Paint(f, PictureUp));

    f.PictureNormal.reset();
    DrawFace(s, f);
    // With the picture gone, the caption goes too, since it was drawn as part of the picture step.
    QCOMPARE(s, Surface(f.W, f.H, f.colors.FaceColor));
}

// Provides the application object that the font and text drawing need.
QTEST_MAIN(TestButtonPictures)
#include "tst_buttonpictures.moc"

