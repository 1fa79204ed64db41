/*
 * Drives DrawFace over fixed snapshots of a button and checks the resulting images, either pixel
 * by pixel against listed colours or as whole images against an expected one. Face turns a type, a
 * look and a scheme into a complete snapshot, Draw paints it on a fresh surface, and At reads a
 * pixel back in the colour format the snapshot uses. The expected colours come mostly from the
 * same derivation that fills the snapshot, so the tests pin where each derived colour lands and
 * not how it is derived. Each test builds its own snapshots, so nothing is shared between tests or
 * depends on their order.
 */
#include "captionpainter.h"
#include "facepainter.h"
#include "picturepainter.h"

#include <QtTest>

using namespace velmora;

namespace {

// The pixel coordinates in the tables are written out for this size: the right column is x = 88,
// the bottom row is y = 24 and the middle is (44, 12). Changing either constant means rewriting
// the tables.
constexpr int W = 89;
constexpr int H = 25;

// One value stands for a combination of the snapshot's state flags, which Face unpacks. Down alone
// means pressed without the mouse over the button, a state type 9 paints differently from
// HoveredDown.
enum class Look {
    Up,
    Hovered,
    Down,
    HoveredDown,
    Disabled,
    Focused,
    Default,
    FocusedDefault,
    HoveredFocused,
    DownFocused,
    DownFocusedDefault,
};

// Both helpers shift a colour by n and differ only in the third argument of NudgeColor. The type 3
// rows use shp and the other faces use sh, so swapping them changes the expected values.
ColorRef sh(ColorRef c, int n) { return NudgeColor(c, n, false, false); }
ColorRef shp(ColorRef c, int n) { return NudgeColor(c, n, true, false); }

DerivedColors ColorsFor(int type, int scheme = 2)
{
    ColorInputs in;
    in.ColorScheme = scheme;
    in.ButtonType = type;
    in.BackColor = 0xC8D0D4; // (212, 208, 200)
    in.ForeColor = 0x000000;
    // The high byte of a ColorRef is blue and the low byte red, so this is (0, 0, 128), a dark
    // blue. It differs from ForeColor, which lets a test tell the two text colours apart.
    in.ForeOver = 0x800000;
    return DeriveColorsFrom(in);
}

// Sets no caption, so a face drawn straight from the result holds no text and its pixels don't
// depend on the fonts installed.
FaceSnapshot Face(int type, Look look, int scheme = 2)
{
    FaceSnapshot f;
    f.W = W;
    f.H = H;
    f.ButtonType = type;
    f.ColorScheme = scheme;
    f.colors = ColorsFor(type, scheme);
    // The flags are independent tests on the same value, so a combined look sets several:
    // DownFocusedDefault sets down, HasFocus and isDefault, while Disabled only clears Enabled.
    f.down = look == Look::Down || look == Look::HoveredDown || look == Look::DownFocused
             || look == Look::DownFocusedDefault;
    f.Enabled = look != Look::Disabled;
    f.IsMouseOver = look == Look::Hovered || look == Look::HoveredDown || look == Look::HoveredFocused;
    f.HasFocus = look == Look::Focused || look == Look::FocusedDefault || look == Look::HoveredFocused
                 || look == Look::DownFocused || look == Look::DownFocusedDefault;
    f.isDefault = look == Look::Default || look == Look::FocusedDefault || look == Look::DownFocusedDefault;
    // Types 7 to 13 get a focus rectangle 3 pixels in, the others 4, and type 14 has its own. On
    // the 89 by 25 face that gives (3, 3, 83, 19), (4, 4, 81, 17) and (6, 6, 79, 15).
    const int inset = type >= 7 && type <= 13 ? 3 : 4;
    f.FocusRect = type == 14 ? QRect(6, 6, W - 10, H - 10) : QRect(inset, inset, W - 2 * inset, H - 2 * inset);
    // A fixed layout in place of measured text. It covers x 30 to 58 and y 7 to 17, and the type 5
    // caption frame in the tables is worked out from these edges.
    f.CaptionRect = QRect(30, 7, 29, 11);
    f.PressedCaptionRect = f.CaptionRect.translated(1, 1);
    f.CaptionWidth = f.CaptionRect.width();
    f.CaptionHeight = f.CaptionRect.height();
    return f;
}

QImage Draw(const FaceSnapshot &f, FacePaintOutcome *outcome = nullptr)
{
    QImage s(f.W, f.H, QImage::Format_RGB32);
    // Magenta shows up any pixel the face fails to paint, since a comparison with an expected
    // colour then fails instead of passing on leftover memory.
    s.fill(Qt::magenta);
    const FacePaintOutcome result = DrawFace(s, f);
    if (outcome)
        *outcome = result;
    return s;
}

// QImage::pixel returns red in the high byte, while ColorRef keeps it in the low one, so the value
// must be converted before it is compared with a table entry.
ColorRef At(const QImage &image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

struct Pixel
{
    int x;
    int y;
    ColorRef colour;
};

} // namespace

// These must stand outside any namespace because they specialise a Qt template. QTest needs them
// to store the types in a data column, and the list of Pixel is then registered by Qt itself.
Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(Pixel)

class TestButtonFaces : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs each test with the slot of the same name plus _data and runs the test once per
    // row. Renaming one without the other leaves the test without its rows.
    void facePixels_data();
    void facePixels();
    void plainFaceTypes_data();
    void plainFaceTypes();
    void focusMark_data();
    void focusMark();
    void captionMode_data();
    void captionMode();
    void type4DownReliefUsesBorrowedTint();
    void type5DownCaptionInPlace();
    void type14DefaultCaptionIsBold();
    void type11WithoutBackground();
    void smallSurfaces_data();
    void smallSurfaces();
};

void TestButtonFaces::facePixels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QList<Pixel>>("pixels");

    auto row = [](const char *name, int type, Look look, QList<Pixel> pixels, int scheme = 2) {
        QTest::newRow(name) << type << look << scheme << pixels;
    };
    // This set serves the rows of every type except 3, 14 and the scheme 3 rows of type 9, so
    // those rows also require the other types to derive the same colours as type 1.
    const DerivedColors c = ColorsFor(1);
    const ColorRef F = c.FaceColor, Hi = c.HighlightColor, Sh = c.ShadowColor,
                   Dk = c.DarkShadowColor, Lt = c.LightColor;

    row("1 up", 1, Look::Up,
        {{0, 0, Dk}, {88, 24, Dk}, {1, 1, Hi}, {86, 1, Hi}, {87, 1, Sh}, {1, 23, Sh}, {87, 23, Sh},
         {2, 2, Hi}, {86, 2, Sh}, {2, 22, Sh}, {44, 12, F}});
    row("1 down", 1, Look::Down,
        {{0, 0, Dk}, {1, 1, Sh}, {87, 1, Hi}, {1, 23, Hi}, {2, 2, Sh}, {86, 12, Hi}, {44, 22, Hi}, {44, 12, F}});
    row("1 disabled", 1, Look::Disabled, {{0, 0, Dk}, {1, 1, Hi}, {87, 1, Sh}, {2, 2, Hi}, {86, 2, Sh}});

    row("2 up", 2, Look::Up, {{0, 0, Hi}, {87, 0, Hi}, {88, 0, Dk}, {0, 24, Dk}, {1, 1, Lt}, {87, 1, Sh}, {1, 23, Sh}, {44, 12, F}});
    // Being default adds a dark outer frame and pushes the bevel in by one pixel: Hi moves from
    // (0, 0) to (1, 1) and Lt from (1, 1) to (2, 2). Focus without default, in the next row,
    // leaves the plain bevel.
    row("2 up default", 2, Look::Default, {{0, 0, Dk}, {88, 24, Dk}, {1, 1, Hi}, {87, 1, Dk}, {1, 23, Dk}, {2, 2, Lt}, {86, 2, Sh}});
    row("2 up focused, not default", 2, Look::Focused, {{0, 0, Hi}, {88, 0, Dk}, {1, 1, Lt}, {4, 4, F}});
    row("2 down", 2, Look::Down, {{0, 0, Dk}, {88, 0, Hi}, {0, 24, Hi}, {1, 1, Sh}, {87, 1, Lt}, {1, 23, Lt}});
    row("2 down default", 2, Look::DownFocusedDefault, {{0, 0, Dk}, {88, 24, Dk}, {1, 1, Sh}, {87, 23, Sh}, {2, 2, F}});
    row("2 disabled", 2, Look::Disabled, {{0, 0, Hi}, {88, 0, Dk}, {1, 1, Lt}, {87, 1, Sh}});

    const DerivedColors c3 = ColorsFor(3);
    const ColorRef T = c3.TintColor;
    // The outline and its softened corners are fixed colours that don't follow the scheme:
    // 0x733C00 is (0, 60, 115) and 0x7B4D10 is (16, 77, 123). Only the disabled face replaces them
    // with shades of the tint.
    const QList<Pixel> frame3{{0, 0, 0x733C00}, {44, 24, 0x733C00}, {88, 12, 0x733C00},
                              {1, 1, 0x7B4D10}, {1, 23, 0x7B4D10}, {87, 1, 0x7B4D10}, {87, 23, 0x7B4D10}};
    // Places the five line colours of a highlighted type 3 face just inside its frame: row 1 is
    // top, row 2 second, row 22 and columns 1 and 87 inner, row 23 bottom, columns 2 and 86 sides.
    // The second line spans columns 1 to 87, so it wins over the side lines where they meet.
    auto lines = [](ColorRef inner, ColorRef bottom, ColorRef top, ColorRef second, ColorRef sides) {
        return QList<Pixel>{{1, 12, inner}, {87, 12, inner}, {44, 22, inner}, {44, 23, bottom},
                            {44, 1, top}, {44, 2, second}, {1, 2, second}, {87, 2, second},
                            {2, 12, sides}, {86, 12, sides}};
    };
    row("3 up", 3, Look::Up,
        frame3 + QList<Pixel>{{44, 12, shp(T, -12)}, {44, 23, shp(T, -48)}, {44, 22, shp(T, -32)},
                              {87, 12, shp(T, -36)}, {86, 12, shp(T, -24)}, {44, 1, shp(T, 16)},
                              {44, 2, shp(T, 10)}, {1, 12, shp(T, -5)}, {2, 12, shp(T, -10)},
                              {2, 22, shp(T, -32)}});
    // With blue in the high byte, 0x31B2FF is (255, 178, 49), an orange, while 0xE7AE8C in the
    // focused set is (140, 174, 231), a blue.
    row("3 hovered", 3, Look::Hovered,
        frame3 + lines(0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF) + QList<Pixel>{{44, 12, shp(T, -12)}});
    const QList<Pixel> blue = lines(0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5);
    row("3 focused", 3, Look::Focused, frame3 + blue);
    row("3 default", 3, Look::Default, frame3 + blue);
    row("3 hovered and focused: warm lines win", 3, Look::HoveredFocused,
        lines(0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF));
    // The pressed shades are nudged twice, first to this base and then by their own offset, so the
    // middle is shp(shp(T, -32), -13). The right side at (86, 12) is the exception and shows the
    // tint itself.
    const ColorRef base = shp(T, -32);
    row("3 down", 3, Look::Down,
        frame3 + QList<Pixel>{{44, 12, shp(base, -13)}, {44, 23, shp(base, 16)}, {44, 22, shp(base, 10)},
                              {87, 12, shp(base, 5)}, {86, 12, T}, {44, 1, shp(base, -32)},
                              {44, 2, shp(base, -24)}, {1, 12, shp(base, -32)}, {2, 12, shp(base, -22)}});
    row("3 disabled", 3, Look::Disabled,
        {{44, 12, shp(T, -24)}, {0, 0, shp(T, -84)}, {88, 24, shp(T, -84)}, {1, 1, shp(T, -72)},
         {87, 23, shp(T, -72)}, {44, 1, shp(T, -24)}});

    const QList<Pixel> up4{{0, 0, Dk}, {1, 1, Dk}, {87, 23, Dk}, {44, 12, Lt}, {1, 2, F}, {2, 0, Dk},
                           {2, 12, Hi}, {44, 2, Hi}, {2, 2, Hi}, {3, 3, Hi}, {86, 12, F}, {44, 22, F},
                           {85, 21, F}, {87, 12, Sh}, {44, 23, Sh}, {86, 22, Sh}};
    row("4 up", 4, Look::Up, up4);
    row("4 disabled", 4, Look::Disabled, up4);
    row("4 down", 4, Look::Down,
        {{0, 0, Dk}, {44, 12, sh(Sh, -16)}, {44, 1, sh(Sh, -64)}, {2, 12, sh(Sh, -32)},
         {2, 2, sh(Sh, -64)}, {3, 3, sh(Sh, -32)}, {1, 1, Dk}, {87, 23, Dk}, {86, 12, Sh}, {86, 2, Sh},
         {44, 22, Sh}, {85, 21, Sh}, {87, 12, sh(Sh, -16)}, {44, 23, sh(Sh, -16)}, {87, 22, sh(Sh, -32)},
         {2, 23, sh(Sh, -32)}, {87, 2, sh(Sh, -32)}});

    row("5 up", 5, Look::Up,
        {{44, 12, sh(F, 12)}, {88, 12, Hi}, {44, 24, Hi}, {1, 12, Hi}, {44, 1, Hi}, {0, 0, sh(Sh, -26)},
         {87, 12, sh(Sh, -26)}, {44, 23, sh(Sh, -26)}, {1, 23, sh(Sh, 26)}, {87, 1, sh(Sh, 26)},
         {88, 0, F}, {0, 24, F}, {28, 6, sh(F, 12)}});
    // The frame lies 2 pixels outside the caption at the sides and 1 above and below: 30 - 2 = 28
    // and 58 + 2 = 60, 7 - 1 = 6 and 17 + 1 = 18. Pixel (29, 7) shows it is one pixel thick, and
    // (4, 4) that no mark is drawn at the corner of the focus rectangle.
    row("5 up focused: caption frame", 5, Look::Focused,
        {{28, 6, 0xCC9999}, {60, 6, 0xCC9999}, {28, 18, 0xCC9999}, {60, 18, 0xCC9999}, {44, 6, 0xCC9999},
         {29, 7, sh(F, 12)}, {4, 4, sh(F, 12)}});
    row("5 down", 5, Look::Down,
        {{44, 12, sh(Sh, 16)}, {0, 0, sh(Sh, -26)}, {87, 12, sh(Sh, -26)}, {44, 23, sh(Sh, -26)},
         {88, 12, Hi}, {88, 24, Hi}, {44, 24, Hi}, {88, 0, F}, {0, 24, F}});
    // The frame keeps the coordinates of the up face, so it follows CaptionRect. Had it followed
    // PressedCaptionRect, its corner would be at (29, 7), which must still show the fill.
    row("5 down focused: caption frame", 5, Look::DownFocused, {{28, 6, 0xCC9999}, {60, 18, 0xCC9999}, {29, 7, sh(Sh, 16)}});
    row("5 disabled", 5, Look::Disabled, {{0, 0, Sh}, {88, 24, Sh}, {44, 12, F}, {28, 6, F}});

    const ColorRef a = sh(Lt, 8);
    row("6 up", 6, Look::Up, {{0, 0, a}, {88, 0, Sh}, {1, 1, a}, {87, 1, Sh}, {0, 24, Sh}, {44, 12, F}});
    row("6 down", 6, Look::Down, {{0, 0, Sh}, {88, 0, a}, {1, 1, Sh}, {87, 1, a}});
    row("6 disabled", 6, Look::Disabled, {{0, 0, a}, {88, 0, Sh}});

    row("7 up", 7, Look::Up, {{0, 0, Hi}, {88, 12, Sh}, {44, 24, Sh}, {1, 1, F}});
    row("7 down", 7, Look::Down, {{0, 0, Sh}, {88, 12, Hi}, {1, 1, F}});
    row("7 disabled", 7, Look::Disabled, {{0, 0, Hi}, {88, 12, Sh}});
    // Type 8 is flat until hovered, then shows the edge type 7 has when up. Type 12 does the same
    // with the bevel of type 2.
    row("8 up", 8, Look::Up, {{0, 0, F}, {88, 12, F}});
    row("8 hovered", 8, Look::Hovered, {{0, 0, Hi}, {88, 12, Sh}, {1, 1, F}});
    row("8 down", 8, Look::Down, {{0, 0, Sh}, {88, 12, Hi}});
    row("12 up", 12, Look::Up, {{0, 0, F}, {1, 1, F}});
    row("12 hovered", 12, Look::Hovered, {{0, 0, Hi}, {88, 0, Dk}, {1, 1, Lt}, {87, 1, Sh}});
    row("12 down", 12, Look::Down, {{0, 0, Dk}, {88, 0, Hi}, {1, 1, Sh}, {87, 1, Lt}});

    row("9 up", 9, Look::Up, {{0, 0, F}, {44, 12, F}});
    row("9 hovered", 9, Look::Hovered, {{0, 0, c.HotFrameColor}, {88, 24, c.HotFrameColor}, {44, 12, c.HotFillColor}});
    row("9 down hovered, scheme 2", 9, Look::HoveredDown,
        {{0, 0, c.HotFrameColor}, {44, 12, sh(c.HotFillColor, -32)}});
    const DerivedColors grey = ColorsFor(9, 3);
    row("9 down hovered, scheme 3", 9, Look::HoveredDown,
        {{0, 0, 0x800000}, {88, 24, 0x800000}, {44, 12, LightenColor(0x800000, 128)}}, 3);
    row("9 hovered, scheme 3", 9, Look::Hovered, {{0, 0, 0x800000}, {44, 12, grey.HotFillColor}}, 3);
    // Pressed with the mouse elsewhere keeps the hot frame but leaves the middle in the face
    // colour, so the fill depends on hovering and the frame does not.
    row("9 down not hovered", 9, Look::Down, {{0, 0, c.HotFrameColor}, {44, 12, F}});

    row("13 up", 13, Look::Up, {{0, 0, F}, {44, 0, F}, {44, 12, F}});
    // The oval's line is two pixels thick, rows 0 and 1 at the top and columns 0 and 1 at the
    // left. The corner at (0, 0) lies outside the curve and keeps the face colour.
    row("13 hovered", 13, Look::Hovered, {{0, 0, F}, {44, 0, Sh}, {44, 1, Sh}, {44, 2, F}, {0, 13, Sh}, {1, 13, Sh}, {2, 13, F}});
    row("13 down", 13, Look::Down, {{0, 0, F}, {88, 24, F}, {44, 0, Dk}, {44, 23, Dk}, {44, 12, sh(F, -32)}});
    row("13 disabled: no oval", 13, Look::Disabled, {{0, 0, F}, {44, 0, F}, {44, 1, F}, {44, 12, F}});

    const DerivedColors c14 = ColorsFor(14);
    const ColorRef frame14 = sh(c14.ShadowColor, -50), inner14 = sh(c14.FaceColor, -9), hi14 = c14.HighlightColor;
    // From the edge inwards there is one pixel of frame, one of inner and two of highlight, so the
    // fill starts at row 4. The bottom mirrors this with rows 24, 23, and 22 to 21.
    const QList<Pixel> bands{{44, 0, frame14}, {0, 12, frame14}, {88, 24, frame14}, {44, 1, inner14},
                             {87, 12, inner14}, {44, 2, hi14}, {44, 3, hi14}, {86, 2, hi14},
                             {2, 4, hi14}, {3, 21, hi14}, {2, 22, hi14}, {2, 23, inner14}};
    // The up fill varies by row, from an offset of -9 at row 4 to -28 at row 12. Columns 4 and 44
    // agree on row 12, so it does not vary across.
    row("14 up", 14, Look::Up,
        bands + QList<Pixel>{{44, 12, sh(hi14, -28)}, {44, 4, sh(hi14, -9)}, {4, 12, sh(hi14, -28)}});
    row("14 hovered", 14, Look::Hovered, bands + QList<Pixel>{{44, 12, c14.LightColor}, {4, 12, c14.LightColor}});
    row("14 disabled, hovered as well", 14, Look::Disabled, bands + QList<Pixel>{{44, 12, sh(hi14, -28)}});
    row("14 down", 14, Look::Down,
        {{0, 0, sh(c14.ShadowColor, -48)}, {88, 24, sh(c14.ShadowColor, -48)}, {1, 1, inner14},
         {44, 12, inner14}, {44, 23, hi14}, {2, 23, hi14}, {87, 12, hi14}, {87, 2, hi14}, {87, 23, hi14},
         {88, 23, sh(c14.ShadowColor, -48)}});
}

void TestButtonFaces::facePixels()
{
    QFETCH(int, type);
    QFETCH(Look, look);
    QFETCH(int, scheme);
    QFETCH(QList<Pixel>, pixels);
    FaceSnapshot f = Face(type, look, scheme);
    const QImage s = Draw(f);
    for (const Pixel &p : pixels) {
        const ColorRef actual = At(s, p.x, p.y);
        // QVERIFY2 leaves the test at the first wrong pixel of a row. The hex values in the
        // message are ColorRefs, so they read blue, green, red and match the table's notation.
        QVERIFY2(actual == p.colour,
                 qPrintable(QStringLiteral("pixel (%1, %2) is 0x%3, expected 0x%4")
                                .arg(p.x)
                                .arg(p.y)
                                .arg(actual, 6, 16, QChar('0'))
                                .arg(p.colour, 6, 16, QChar('0'))));
    }
}

void TestButtonFaces::plainFaceTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Look>("look");
    for (int type : {10, 0, 15, -3, 1000}) {
        for (auto [name, look] : {std::pair{"up", Look::Up}, {"hovered", Look::Hovered},
                                  {"down", Look::Down}, {"disabled", Look::Disabled},
                                  {"focused", Look::FocusedDefault}})
            QTest::addRow("type %d %s", type, name) << type << look;
    }
}

// Type 10 and types outside 1 to 14 draw the face colour and nothing else,
// not even a caption.
void TestButtonFaces::plainFaceTypes()
{
    QFETCH(int, type);
    QFETCH(Look, look);
    FaceSnapshot f = Face(type, look);
    // A visible caption and a usable font size are set so that a face which wrongly drew text
    // would differ from the plain fill.
    f.Caption = QStringLiteral("Convertir");
    f.font.setPixelSize(12);
    const QImage s = Draw(f);
    QImage expected(W, H, QImage::Format_RGB32);
    expected.fill(ToQRgb(f.colors.FaceColor));
    QCOMPARE(s, expected);
}

void TestButtonFaces::focusMark_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Look>("look");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<ColorRef>("textColor");
    constexpr ColorRef dark = 0x000000;
    // Types 3 and 5 are absent from this table because focus changes other pixels of theirs: the
    // coloured lines of type 3 and the caption frame of type 5.
    for (int type : {1, 6, 7, 8, 9, 11, 12, 14}) {
        QTest::addRow("type %d up", type) << type << Look::Focused << true << 2 << dark;
        QTest::addRow("type %d down", type) << type << Look::Down << true << 2 << dark;
        QTest::addRow("type %d disabled", type) << type << Look::Disabled << false << 2 << dark;
    }
    QTest::newRow("type 2 up, not default") << 2 << Look::Focused << false << 2 << dark;
    QTest::newRow("type 2 up, default") << 2 << Look::FocusedDefault << true << 2 << dark;
    QTest::newRow("type 2 down, not default") << 2 << Look::Down << false << 2 << dark;
    for (int type : {4, 10, 13}) {
        QTest::addRow("type %d up", type) << type << Look::Focused << false << 2 << dark;
        QTest::addRow("type %d down", type) << type << Look::Down << false << 2 << dark;
    }
    // A light caption must not fill the gaps between the dots.
    for (int scheme : {1, 2, 3, 4})
        for (ColorRef text : {ColorRef(0xFFFFFF), ColorRef(0xE0F0F0), ColorRef(0x00FFFF)})
            QTest::addRow("type 1 up, scheme %d, caption 0x%06X", scheme, text)
                << 1 << Look::Focused << true << scheme << text;
    QTest::newRow("type 14 down, white caption") << 14 << Look::Down << true << 2 << ColorRef(0xFFFFFF);
}

// The focus mark is the only difference focus makes to these faces, and it
// lies on the focus rectangle's outline.
void TestButtonFaces::focusMark()
{
    QFETCH(int, type);
    QFETCH(Look, look);
    QFETCH(bool, marked);
    QFETCH(int, scheme);
    QFETCH(ColorRef, textColor);
    FaceSnapshot unfocused = Face(type, look, scheme);
    unfocused.colors.TextColor = unfocused.colors.TextOverColor = textColor;
    // The two snapshots differ in HasFocus alone, whatever the look says about focus, so every
    // differing pixel comes from the focus mark.
    unfocused.HasFocus = false;
    FaceSnapshot focused = unfocused;
    focused.HasFocus = true;
    if (look == Look::FocusedDefault)
        unfocused.isDefault = focused.isDefault = true;
    const QImage a = Draw(unfocused);
    const QImage b = Draw(focused);
    if (!marked) {
        QCOMPARE(b, a);
        return;
    }
    const QRect r = focused.FocusRect;
    int dots = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            const bool onOutline = r.contains(x, y) && (x == r.left() || x == r.right() || y == r.top()
                                                        || y == r.bottom());
            QVERIFY2(onOutline, qPrintable(QStringLiteral("(%1, %2) changed").arg(x).arg(y)));
            // Dotted: of two neighbouring outline pixels, one keeps the face.
            QVERIFY2((x + y) % 2 == 0, qPrintable(QStringLiteral("gap (%1, %2) filled").arg(x).arg(y)));
            // A dot is the inverse of the face beneath it: (212, 208, 200) would turn into (43,
            // 47, 55). The mask drops the alpha byte, which takes no part in the comparison.
            QCOMPARE(b.pixel(x, y) & 0xFFFFFF, (a.pixel(x, y) ^ 0xFFFFFF) & 0xFFFFFF);
            ++dots;
        }
    // Guards against a missing or mostly missing mark, which the loop alone would accept. For an
    // 81 by 17 rectangle the outline has 192 pixels, so a full mark has 96 dots and the limit is
    // 49.
    QVERIFY(dots > (r.width() + r.height()) / 2);

    // Without ShowFocusRect there is no mark.
    focused.ShowFocusRect = false;
    unfocused.ShowFocusRect = false;
    QCOMPARE(Draw(focused), Draw(unfocused));
}

void TestButtonFaces::captionMode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("mode");
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14}) {
        QTest::addRow("type %d up", type) << type << Look::Up << 0;
        QTest::addRow("type %d hovered", type) << type << Look::Hovered << 1;
    }
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13})
        QTest::addRow("type %d down", type) << type << Look::Down << 2;
    for (int type : {1, 2, 4, 7, 8, 11, 12, 13})
        QTest::addRow("type %d disabled", type) << type << Look::Disabled << 3;
    for (int type : {5, 6, 9})
        QTest::addRow("type %d disabled", type) << type << Look::Disabled << 4;
    QTest::newRow("type 3 disabled") << 3 << Look::Disabled << 5;
    QTest::newRow("type 14 disabled") << 14 << Look::Disabled << 6;
    QTest::newRow("type 14 down") << 14 << Look::Down << 7;
    QTest::newRow("type 14 default up") << 14 << Look::Default << 0;
    QTest::newRow("type 5 up") << 5 << Look::Up << 0;
    QTest::newRow("type 5 down keeps the old mode") << 5 << Look::Down << 6;
    QTest::newRow("type 10 keeps the old mode") << 10 << Look::Up << 6;
    QTest::newRow("type 99 keeps the old mode") << 99 << Look::Down << 6;
}

void TestButtonFaces::captionMode()
{
    QFETCH(int, type);
    QFETCH(Look, look);
    QFETCH(int, mode);
    FaceSnapshot f = Face(type, look);
    // Starting from 6 makes an untouched mode visible: the rows that keep the old mode expect this
    // number back, while a face that sets a mode overwrites it in the outcome.
    f.CaptionMode = 6;
    FacePaintOutcome outcome;
    Draw(f, &outcome);
    QCOMPARE(outcome.CaptionMode, mode);
}

// The pressed caption of type 4 takes its relief from sh(ShadowColor, -16),
// the colour TintColor holds for that moment.
void TestButtonFaces::type4DownReliefUsesBorrowedTint()
{
    FaceSnapshot f = Face(4, Look::Down);
    f.SpecialEffect = 3;
    f.font.setPixelSize(11);
    // Drawn before the caption is set, so it holds the bare face, on which the expected text is
    // then painted by hand.
    QImage expected = Draw(f);
    f.Caption = QStringLiteral("WMW");
    const QImage actual = Draw(f);
    if (actual == expected)
        QSKIP("no font draws text on this machine");
    const ColorRef shadow = f.colors.ShadowColor;
    // The relief goes first because the caption must cover it where they overlap.
    // PressedCaptionRect starts at (31, 8), so the relief's rectangle starts at (32, 9).
    DrawCaptionText(expected, f.Caption, f.font, f.PressedCaptionRect.translated(1, 1), sh(sh(shadow, -16), -40));
    DrawCaptionText(expected, f.Caption, f.font, f.PressedCaptionRect, f.colors.LightColor);
    QCOMPARE(actual, expected);
}

void TestButtonFaces::type5DownCaptionInPlace()
{
    FaceSnapshot f = Face(5, Look::Down);
    f.SpecialEffect = 1;
    f.font.setPixelSize(11);
    QImage expected = Draw(f);
    f.Caption = QStringLiteral("WMW");
    const QImage actual = Draw(f);
    if (actual == expected)
        QSKIP("no font draws text on this machine");
    // The text is expected in CaptionRect, not one pixel down and right as on a pressed type 4,
    // and in TextOverColor although the mouse is not over the button.
    DrawCaptionText(expected, f.Caption, f.font, f.CaptionRect, f.colors.TextOverColor);
    QCOMPARE(actual, expected);
}

// A default type-14 button draws its up caption in the bold font and layout it
// is given; nothing else of the face changes, and the other looks ignore it.
void TestButtonFaces::type14DefaultCaptionIsBold()
{
    FaceSnapshot f = Face(14, Look::Default);
    f.HasFocus = false;
    f.Caption = QStringLiteral("Convertir");
    f.font.setPixelSize(11);
    BoldCaptionLayout bold;
    bold.font = f.font;
    bold.font.setBold(true);
    // Wider than the regular 29 pixels but centred on the same column: 27 + 17 and 30 + 14 both
    // give 44.
    bold.CaptionRect = QRect(27, 7, 35, 11);
    f.boldCaption = bold;

    // The same picture reached without the default state: the bold font and rectangle are put in
    // the ordinary fields, so equality shows that the bold layout replaces exactly those two.
    FaceSnapshot plainBold = f;
    plainBold.isDefault = false;
    plainBold.boldCaption.reset();
    plainBold.font = bold.font;
    plainBold.CaptionRect = bold.CaptionRect;
    QCOMPARE(Draw(f), Draw(plainBold));

    FaceSnapshot notDefault = f;
    notDefault.isDefault = false;
    // notDefault still carries the bold layout but must draw the regular caption. If that already
    // equals the bold picture, the fonts can't tell the two apart and the last comparison would
    // prove nothing.
    if (Draw(notDefault) == Draw(plainBold))
        QSKIP("the machine's fonts draw bold and regular alike");
    QVERIFY(Draw(f) != Draw(notDefault));

    for (Look look : {Look::Down, Look::Disabled}) {
        FaceSnapshot other = f;
        other.down = look == Look::Down;
        other.Enabled = look != Look::Disabled;
        FaceSnapshot otherPlain = other;
        otherPlain.isDefault = false;
        otherPlain.boldCaption.reset();
        QCOMPARE(Draw(other), Draw(otherPlain));
    }
}

void TestButtonFaces::type11WithoutBackground()
{
    // With no background image, type 11 falls back to a plain fill of the face colour.
    FaceSnapshot f = Face(11, Look::Up);
    QImage expected(W, H, QImage::Format_RGB32);
    expected.fill(ToQRgb(f.colors.FaceColor));
    QCOMPARE(Draw(f), expected);

    QImage background(W, H, QImage::Format_ARGB32);
    // Each pixel encodes its own position in red and green, so a background that is shifted or
    // scaled gives wrong values at the sampled points. The corners also show that no border is
    // painted over it.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            background.setPixel(x, y, qRgb(x, y, 77));
    for (Look look : {Look::Up, Look::Down, Look::Disabled}) {
        FaceSnapshot withBackground = Face(11, look);
        withBackground.BackgroundImage = background;
        const QImage s = Draw(withBackground);
        QCOMPARE(At(s, 0, 0), MakeColorRef(0, 0, 77));
        QCOMPARE(At(s, 88, 24), MakeColorRef(88, 24, 77));
        QCOMPARE(At(s, 40, 12), MakeColorRef(40, 12, 77));
    }
}

void TestButtonFaces::smallSurfaces_data()
{
    QTest::addColumn<int>("type");
    // Runs one step past both ends of 1 to 14, so the plain fallback is covered too.
    for (int type = 0; type <= 15; ++type)
        QTest::addRow("type %d", type) << type;
}

// Faces of a few pixels, or none, draw without reaching outside the surface.
void TestButtonFaces::smallSurfaces()
{
    QFETCH(int, type);
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 5), QSize(0, 10)}) {
        for (Look look : {Look::Up, Look::HoveredFocused, Look::HoveredDown, Look::Disabled, Look::FocusedDefault}) {
            FaceSnapshot f = Face(type, look);
            f.W = size.width();
            f.H = size.height();
            // On these sizes the width and height come out negative, -5 by -5 on a 1 by 1 face,
            // and the caption rectangle from Face lies wholly outside the surface.
            f.FocusRect = QRect(3, 3, size.width() - 6, size.height() - 6);
            f.Caption = QStringLiteral("Convertir");
            QImage s(size, QImage::Format_RGB32);
            s.fill(0);
            DrawFace(s, f);
            // A QImage made with a zero width is null and reports 0 by 0, so the 0 by 10 case
            // expects that and not the size asked for.
            QCOMPARE(s.size(), size.isEmpty() ? QSize(0, 0) : size);
        }
    }
    // Here the surface is null while the snapshot still claims 89 by 25, so drawing can't rely on
    // W and H to describe the image.
    QImage empty;
    FaceSnapshot f = Face(type, Look::Up);
    DrawFace(empty, f);
    QVERIFY(empty.isNull());
}

// Supplies main with the application object that drawing text with fonts needs. The moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestButtonFaces)
#include "tst_buttonfaces.moc"

