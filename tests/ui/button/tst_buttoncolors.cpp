/*
 * Checks the button's colour arithmetic in layers: first the per-channel helpers, then turning a
 * stored colour value into RGB, and last the full set of derived colours for each colour scheme.
 * Table-driven cases pair a data function that declares columns and rows with a function of the
 * same name that Qt Test runs once per row. The later tests fill a ColorInputs, pass it to
 * DeriveColorsFrom and compare the fields of the result. Where a scheme reads the palette, the
 * test supplies one with fixed colours, so the desktop theme has no influence on the outcome.
 */
#include "buttoncolors.h"

#include <QTest>

using namespace velmora;

namespace {

// Turns a colour into decimal text so that a failed comparison prints readable channels instead of
// one packed number. It looks at red, green and blue alone, so two values that differ elsewhere
// compare as equal through it.
QString Triple(ColorRef c)
{
    return QStringLiteral("(%1, %2, %3)").arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c));
}

// Builds the palette for the resolving and scheme tests. The caller picks just the two roles it
// varies; the other roles set here are constants that the expected values further down repeat, so
// changing one means changing those too.
QPalette PaletteWithButtonColours(const QColor &face, const QColor &text)
{
    QPalette p;
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::ButtonText, text);
    // The bevel roles get small consecutive numbers that are no plausible shade of any face. A
    // swapped role then shows at once, for example (4, 5, 6) where (1, 2, 3) was expected.
    p.setColor(QPalette::Dark, QColor(1, 2, 3));
    p.setColor(QPalette::Midlight, QColor(4, 5, 6));
    p.setColor(QPalette::Light, QColor(7, 8, 9));
    p.setColor(QPalette::Shadow, QColor(10, 11, 12));
    // This colour is the source of two derived ones: the hot frame takes it as it is, and the hot
    // fill is its lightened form, (179, 187, 208).
    p.setColor(QPalette::Highlight, QColor(10, 36, 106));
    return p;
}

} // namespace

class tst_ButtonColors : public QObject
{
    Q_OBJECT

private slots:
    void nudgeColor_data();
    void nudgeColor();
    void lightenColor_data();
    void lightenColor();
    void resolveColor_data();
    void resolveColor();
    void systemColorRoles_data();
    void systemColorRoles();
    void customSchemeExample_data();
    void customSchemeExample();
    void customSchemeSoftBevelHalvesShifts();
    void fixedGreySchemeIgnoresEveryInput_data();
    void fixedGreySchemeIgnoresEveryInput();
    void parentScheme();
    void systemSchemeFollowsPalette_data();
    void systemSchemeFollowsPalette();
    void maskAndTintForEveryScheme_data();
    void maskAndTintForEveryScheme();
};

// Each row is a colour, a signed shift and two flags. The flat rule adds the shift to every
// channel and clamps to 0..255. With proportionalBlue, the blue results fit blue + blue * amount /
// 192, while red and green still move by the flat amount. With softBevel the amount is halved
// before either rule applies.
void tst_ButtonColors::nudgeColor_data()
{
    QTest::addColumn<ColorRef>("color");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("proportionalBlue");
    QTest::addColumn<bool>("softBevel");
    QTest::addColumn<ColorRef>("expected");

    QTest::newRow("darken by 64") << MakeColorRef(212, 208, 200) << -64 << false << false
                                  << MakeColorRef(148, 144, 136);
    // Red reaches 212 + 47 = 259 and is cut to 255, green lands on 208 + 47 = 255 exactly, and
    // blue stays in range at 247.
    QTest::newRow("lighten by 47 clamps red and green")
        << MakeColorRef(212, 208, 200) << 47 << false << false << MakeColorRef(255, 255, 247);
    // Blue moves by 128 * 48 / 192 = 32 to 160, whereas red and green take the full 48.
    QTest::newRow("proportional blue lightens blue by a quarter")
        << MakeColorRef(0, 0, 128) << 48 << true << false << MakeColorRef(48, 48, 160);
    QTest::newRow("soft bevel halves the shift")
        << MakeColorRef(212, 208, 200) << -64 << false << true << MakeColorRef(180, 176, 168);
    // 47 / 2 gives 23, so red is 212 + 23 = 235; rounding up to 24 would give 236.
    QTest::newRow("soft bevel halves an odd amount toward zero")
        << MakeColorRef(212, 208, 200) << 47 << false << true << MakeColorRef(235, 231, 223);
    // -63 / 2 must give -31 and so 69. An arithmetic right shift would round down to -32 and give
    // 68, so division and shifting are not interchangeable here.
    QTest::newRow("soft bevel halves a negative odd amount toward zero")
        << MakeColorRef(100, 100, 100) << -63 << false << true << MakeColorRef(69, 69, 69);
    QTest::newRow("darken clamps at 0")
        << MakeColorRef(212, 208, 200) << -255 << false << false << MakeColorRef(0, 0, 0);
    QTest::newRow("darken by 192 leaves the low remainder")
        << MakeColorRef(212, 208, 200) << -192 << false << false << MakeColorRef(20, 16, 8);
    QTest::newRow("lighten clamps at 255")
        << MakeColorRef(250, 100, 255) << 10 << false << false << MakeColorRef(255, 110, 255);
    // 200 * -64 / 192 is -66.67 and is cut to -66, leaving 134; rounding down would leave 133. Red
    // and green start at 0 and stay there.
    QTest::newRow("proportional blue truncates toward zero when darkening")
        << MakeColorRef(0, 0, 200) << -64 << true << false << MakeColorRef(0, 0, 134);
    QTest::newRow("proportional blue clamps at 255")
        << MakeColorRef(200, 208, 212) << 48 << true << false << MakeColorRef(248, 255, 255);
    // The halving comes first: 48 becomes 24, then blue moves by 192 * 24 / 192 = 24 to 216.
    QTest::newRow("proportional blue with soft bevel")
        << MakeColorRef(0, 0, 192) << 48 << true << true << MakeColorRef(24, 24, 216);
    QTest::newRow("zero amount changes nothing")
        << MakeColorRef(1, 2, 3) << 0 << true << true << MakeColorRef(1, 2, 3);
    QTest::newRow("black lightened") << MakeColorRef(0, 0, 0) << 31 << false << false
                                     << MakeColorRef(31, 31, 31);
}

void tst_ButtonColors::nudgeColor()
{
    QFETCH(ColorRef, color);
    QFETCH(int, amount);
    QFETCH(bool, proportionalBlue);
    QFETCH(bool, softBevel);
    QFETCH(ColorRef, expected);
    QCOMPARE(Triple(NudgeColor(color, amount, proportionalBlue, softBevel)), Triple(expected));
}

void tst_ButtonColors::lightenColor_data()
{
    QTest::addColumn<ColorRef>("color");
    QTest::addColumn<int>("base");
    QTest::addColumn<ColorRef>("expected");

    // Blue is 176 + 106 * 79 / 255 = 176 + 32.8, expected as 208, so the fraction is dropped and
    // not rounded.
    QTest::newRow("selection colour, base 176")
        << MakeColorRef(10, 36, 106) << 176 << MakeColorRef(179, 187, 208);
    QTest::newRow("black becomes the base") << MakeColorRef(0, 0, 0) << 176
                                            << MakeColorRef(176, 176, 176);
    QTest::newRow("white stays white") << MakeColorRef(255, 255, 255) << 176
                                       << MakeColorRef(255, 255, 255);
    QTest::newRow("base 0 changes nothing") << MakeColorRef(10, 36, 106) << 0
                                            << MakeColorRef(10, 36, 106);
    QTest::newRow("base 255 gives white") << MakeColorRef(10, 36, 106) << 255
                                          << MakeColorRef(255, 255, 255);
    // A base above 255 makes the factor negative: black gives 300 and 128 gives about 278, both
    // cut to 255, while 255 gives 300 - 45 = 255 without clamping.
    QTest::newRow("base above 255 clamps at 255") << MakeColorRef(0, 128, 255) << 300
                                                  << MakeColorRef(255, 255, 255);
}

void tst_ButtonColors::lightenColor()
{
    QFETCH(ColorRef, color);
    QFETCH(int, base);
    QFETCH(ColorRef, expected);
    QCOMPARE(Triple(LightenColor(color, base)), Triple(expected));
}

// Covers the two kinds of stored colour, plain RGB and a system colour index marked by
// SystemColorFlag, and the values that are neither. Qt Test requires a streamed value to have
// exactly the column's type, hence the ColorRef casts around bare numbers.
void tst_ButtonColors::resolveColor_data()
{
    QTest::addColumn<ColorRef>("value");
    QTest::addColumn<ColorRef>("expected");

    const QPalette p = PaletteWithButtonColours(QColor(212, 208, 200), QColor(0, 0, 0));
    QTest::newRow("plain RGB passes unchanged") << ColorRef(0xC8D0D4) << ColorRef(0xC8D0D4);
    // 13160660 is 0xC8D0D4. Red sits in the lowest byte, so it reads as red 0xD4 = 212, green 0xD0
    // = 208 and blue 0xC8 = 200.
    QTest::newRow("BackColor 13160660 is (212, 208, 200)")
        << ColorRef(13160660) << MakeColorRef(212, 208, 200);
    QTest::newRow("button face system colour")
        << (SystemColorFlag | COLOR_BTNFACE) << MakeColorRef(212, 208, 200);
    QTest::newRow("highlight system colour")
        << (SystemColorFlag | COLOR_HIGHLIGHT) << MakeColorRef(10, 36, 106);
    // An index with no colour behind it yields black instead of an error, and the next row holds
    // an index past the end of the table to the same rule.
    QTest::newRow("unused system index is black") << (SystemColorFlag | 25u) << ColorRef(0);
    QTest::newRow("system index beyond the table is black") << (SystemColorFlag | 200u)
                                                            << ColorRef(0);
    // A set high byte without the system flag does not fall back to the low three bytes: the
    // result is black, not the grey 0xC0C0C0.
    QTest::newRow("high byte without the system bit is black") << ColorRef(0x01C0C0C0)
                                                               << ColorRef(0);
}

void tst_ButtonColors::resolveColor()
{
    QFETCH(ColorRef, value);
    QFETCH(ColorRef, expected);
    const QPalette p = PaletteWithButtonColours(QColor(212, 208, 200), QColor(0, 0, 0));
    QCOMPARE(Triple(ResolveColor(value, p)), Triple(expected));
}

// Pairs each system colour index with the palette role it must read. Both columns are int, so the
// constants and the enum values are cast to match.
void tst_ButtonColors::systemColorRoles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role");

    QTest::newRow("COLOR_BTNFACE") << int(COLOR_BTNFACE) << int(QPalette::Button);
    QTest::newRow("COLOR_BTNTEXT") << int(COLOR_BTNTEXT) << int(QPalette::ButtonText);
    QTest::newRow("COLOR_BTNSHADOW") << int(COLOR_BTNSHADOW) << int(QPalette::Dark);
    QTest::newRow("COLOR_3DLIGHT") << int(COLOR_3DLIGHT) << int(QPalette::Midlight);
    QTest::newRow("COLOR_BTNHIGHLIGHT") << int(COLOR_BTNHIGHLIGHT) << int(QPalette::Light);
    QTest::newRow("COLOR_3DDKSHADOW") << int(COLOR_3DDKSHADOW) << int(QPalette::Shadow);
    QTest::newRow("COLOR_HIGHLIGHT") << int(COLOR_HIGHLIGHT) << int(QPalette::Highlight);
    QTest::newRow("COLOR_WINDOW") << int(COLOR_WINDOW) << int(QPalette::Base);
    QTest::newRow("COLOR_WINDOWTEXT") << int(COLOR_WINDOWTEXT) << int(QPalette::Text);
}

void tst_ButtonColors::systemColorRoles()
{
    QFETCH(int, index);
    QFETCH(int, role);
    // Every role a distinct colour, so a wrong mapping cannot pass by chance.
    QPalette p;
    // Role 2, for instance, becomes (18, 237, 6). The formula keeps channels within 0..255 for up
    // to 29 roles, since 28 * 9 is 252.
    for (int r = 0; r < QPalette::NColorRoles; ++r)
        p.setColor(QPalette::ColorRole(r), QColor(r * 9, 255 - r * 9, r * 3));
    // The expectation is read back from the same palette, so it needs no copy of the fill formula
    // above. Setting a role without naming a group sets it for all groups, so the current group
    // does not matter.
    QCOMPARE(Triple(SystemColor(index, p)),
             Triple(FromQColor(p.color(QPalette::ColorRole(role)))));
    // A negative index must be caught as well as one that is too large.
    QCOMPARE(SystemColor(-1, p), ColorRef(0));
}

// The two button types share every expected colour except the tint, which is the only one listed
// per row.
void tst_ButtonColors::customSchemeExample_data()
{
    QTest::addColumn<int>("buttonType");
    QTest::addColumn<ColorRef>("tint");
    // The flat shift of 48 gives 260 and 256, both cut to 255, and blue 248.
    QTest::newRow("type 2") << 2 << MakeColorRef(255, 255, 248);
    // Blue moves by 200 * 48 / 192 = 50 and gives 250, where the flat rule would give 248.
    QTest::newRow("type 3, proportional blue") << 3 << MakeColorRef(255, 255, 250);
}

void tst_ButtonColors::customSchemeExample()
{
    QFETCH(int, buttonType);
    QFETCH(ColorRef, tint);

    ColorInputs in;
    in.ColorScheme = 2;
    in.ButtonType = buttonType;
    in.BackColor = 0xC8D0D4;
    in.ForeColor = MakeColorRef(1, 2, 3);
    in.ForeOver = MakeColorRef(4, 5, 6);
    in.MaskColor = 0xFF00FF;
    const DerivedColors d = DeriveColorsFrom(in);

    QCOMPARE(Triple(d.FaceColor), Triple(MakeColorRef(212, 208, 200)));
    // The edge colours are flat shifts of the face: shadow -64, light +31, highlight +47, dark
    // shadow -192 and hot frame -128. Red, for example, goes from 212 to 148, 243, 255, 20 and 84.
    QCOMPARE(Triple(d.ShadowColor), Triple(MakeColorRef(148, 144, 136)));
    QCOMPARE(Triple(d.LightColor), Triple(MakeColorRef(243, 239, 231)));
    QCOMPARE(Triple(d.HighlightColor), Triple(MakeColorRef(255, 255, 247)));
    QCOMPARE(Triple(d.DarkShadowColor), Triple(MakeColorRef(20, 16, 8)));
    QCOMPARE(Triple(d.HotFrameColor), Triple(MakeColorRef(84, 80, 72)));
    // In this scheme the hot fill is the plain face colour; in the system and parent schemes it is
    // the lightened highlight instead.
    QCOMPARE(Triple(d.HotFillColor), Triple(MakeColorRef(212, 208, 200)));
    QCOMPARE(Triple(d.TintColor), Triple(tint));
    QCOMPARE(Triple(d.TextColor), Triple(MakeColorRef(1, 2, 3)));
    QCOMPARE(Triple(d.TextOverColor), Triple(MakeColorRef(4, 5, 6)));
    QCOMPARE(Triple(d.MaskRgb), Triple(ColorRef(0xFF00FF)));
}

void tst_ButtonColors::customSchemeSoftBevelHalvesShifts()
{
    ColorInputs in;
    in.ColorScheme = 2;
    in.BackColor = MakeColorRef(212, 208, 200);
    const DerivedColors hard = DeriveColorsFrom(in);
    // Only this flag changes between the two derivations, so a difference between hard and soft
    // can come from nothing else.
    in.SoftBevel = true;
    const DerivedColors soft = DeriveColorsFrom(in);

    QCOMPARE(Triple(hard.ShadowColor), Triple(MakeColorRef(148, 144, 136)));
    QCOMPARE(Triple(soft.ShadowColor), Triple(MakeColorRef(180, 176, 168)));
    // Half of -192 is -96, so red is 212 - 96 = 116. Half of the hot frame's -128 is -64, which
    // makes it equal to the hard shadow.
    QCOMPARE(Triple(soft.DarkShadowColor), Triple(MakeColorRef(116, 112, 104)));
    QCOMPARE(Triple(soft.HotFrameColor), Triple(MakeColorRef(148, 144, 136)));
    QCOMPARE(Triple(soft.FaceColor), Triple(hard.FaceColor));
}

// Each row changes the custom colours, the system face and the parent's colours together. The
// expected values are constants in the test itself, so a row passes only if none of these inputs
// reaches the result.
void tst_ButtonColors::fixedGreySchemeIgnoresEveryInput_data()
{
    QTest::addColumn<ColorRef>("backColor");
    QTest::addColumn<ColorRef>("foreColor");
    QTest::addColumn<QColor>("systemFace");
    QTest::addColumn<ColorRef>("parentBackground");

    QTest::newRow("dark custom colours") << MakeColorRef(10, 20, 30) << MakeColorRef(200, 0, 0)
                                         << QColor(0, 0, 0) << MakeColorRef(1, 1, 1);
    QTest::newRow("system colour references")
        << (SystemColorFlag | COLOR_BTNFACE) << (SystemColorFlag | COLOR_BTNTEXT)
        << QColor(255, 255, 0) << MakeColorRef(90, 90, 90);
    QTest::newRow("white everything") << MakeColorRef(255, 255, 255)
                                      << MakeColorRef(255, 255, 255) << QColor(255, 255, 255)
                                      << MakeColorRef(255, 255, 255);
}

void tst_ButtonColors::fixedGreySchemeIgnoresEveryInput()
{
    QFETCH(ColorRef, backColor);
    QFETCH(ColorRef, foreColor);
    QFETCH(QColor, systemFace);
    QFETCH(ColorRef, parentBackground);

    ColorInputs in;
    in.ColorScheme = 3;
    in.BackColor = backColor;
    in.ForeColor = foreColor;
    in.ForeOver = foreColor;
    in.palette = PaletteWithButtonColours(systemFace, QColor(9, 9, 9));
    in.parentBackground = parentBackground;
    in.parentText = foreColor;
    const DerivedColors d = DeriveColorsFrom(in);

    // These are compared as whole values, unlike the Triple comparisons, so a stray high byte
    // would fail here too.
    QCOMPARE(d.FaceColor, ColorRef(0xC0C0C0));
    QCOMPARE(d.TextColor, ColorRef(0x000000));
    QCOMPARE(d.TextOverColor, ColorRef(0x000000));
    QCOMPARE(d.ShadowColor, ColorRef(0x808080));
    QCOMPARE(d.LightColor, ColorRef(0xDFDFDF));
    QCOMPARE(d.HighlightColor, ColorRef(0xFFFFFF));
    QCOMPARE(d.DarkShadowColor, ColorRef(0x000000));
    // Blue is the high byte, so this is the dark blue (0, 0, 128).
    QCOMPARE(d.HotFrameColor, ColorRef(0x800000));
    // This is (173, 173, 209), a constant of this scheme. Lightening the hot frame with base 176
    // would give (176, 176, 215), so it must not be derived that way.
    QCOMPARE(d.HotFillColor, ColorRef(0xD1ADAD));
    QCOMPARE(Triple(d.TintColor), Triple(MakeColorRef(240, 240, 240)));
}

// The custom colours and the palette's button colours are set to values of their own, so taking
// the face or the text from the wrong source would show.
void tst_ButtonColors::parentScheme()
{
    ColorInputs in;
    in.ColorScheme = 4;
    in.BackColor = MakeColorRef(1, 2, 3);
    in.ForeColor = MakeColorRef(4, 5, 6);
    in.ForeOver = MakeColorRef(7, 8, 9);
    in.palette = PaletteWithButtonColours(QColor(11, 11, 11), QColor(12, 12, 12));
    in.parentBackground = MakeColorRef(212, 208, 200);
    in.parentText = MakeColorRef(0, 0, 128);
    const DerivedColors d = DeriveColorsFrom(in);

    QCOMPARE(Triple(d.FaceColor), Triple(MakeColorRef(212, 208, 200)));
    QCOMPARE(Triple(d.TextColor), Triple(MakeColorRef(0, 0, 128)));
    // ForeOver is not used here: the text under the pointer keeps the parent's text colour, so
    // hovering does not recolour it.
    QCOMPARE(Triple(d.TextOverColor), Triple(MakeColorRef(0, 0, 128)));
    QCOMPARE(Triple(d.ShadowColor), Triple(MakeColorRef(148, 144, 136)));
    QCOMPARE(Triple(d.LightColor), Triple(MakeColorRef(243, 239, 231)));
    QCOMPARE(Triple(d.HighlightColor), Triple(MakeColorRef(255, 255, 247)));
    QCOMPARE(Triple(d.DarkShadowColor), Triple(MakeColorRef(20, 16, 8)));
    // Face and bevel come from the parent, but the hot colours still come from the palette's
    // highlight, and the fill is that colour lightened with base 176.
    QCOMPARE(Triple(d.HotFrameColor), Triple(MakeColorRef(10, 36, 106)));
    QCOMPARE(Triple(d.HotFillColor), Triple(MakeColorRef(179, 187, 208)));
}

// Scheme numbers outside 1..4 fall back to the system scheme, on both sides of the range.
void tst_ButtonColors::systemSchemeFollowsPalette_data()
{
    QTest::addColumn<int>("scheme");
    QTest::newRow("scheme 1") << 1;
    QTest::newRow("scheme 0 behaves as 1") << 0;
    QTest::newRow("scheme 5 behaves as 1") << 5;
    QTest::newRow("scheme -1 behaves as 1") << -1;
}

void tst_ButtonColors::systemSchemeFollowsPalette()
{
    QFETCH(int, scheme);

    ColorInputs in;
    in.ColorScheme = scheme;
    in.BackColor = MakeColorRef(1, 2, 3);
    in.ForeColor = MakeColorRef(4, 5, 6);
    in.palette = PaletteWithButtonColours(QColor(212, 208, 200), QColor(0, 0, 0));
    const DerivedColors before = DeriveColorsFrom(in);

    QCOMPARE(Triple(before.FaceColor), Triple(MakeColorRef(212, 208, 200)));
    QCOMPARE(Triple(before.TextColor), Triple(MakeColorRef(0, 0, 0)));
    QCOMPARE(Triple(before.TextOverColor), Triple(MakeColorRef(0, 0, 0)));
    // The bevel is read from the palette roles and not shifted from the face, which would give
    // (148, 144, 136).
    QCOMPARE(Triple(before.ShadowColor), Triple(MakeColorRef(1, 2, 3)));
    QCOMPARE(Triple(before.LightColor), Triple(MakeColorRef(4, 5, 6)));
    QCOMPARE(Triple(before.HighlightColor), Triple(MakeColorRef(7, 8, 9)));
    QCOMPARE(Triple(before.DarkShadowColor), Triple(MakeColorRef(10, 11, 12)));
    QCOMPARE(Triple(before.HotFrameColor), Triple(MakeColorRef(10, 36, 106)));
    QCOMPARE(Triple(before.HotFillColor), Triple(MakeColorRef(179, 187, 208)));

    in.palette = PaletteWithButtonColours(QColor(50, 60, 70), QColor(250, 240, 230));
    // The helper has just reset the highlight to its constant, so this must follow it. Black
    // lightened with base 176 is then (176, 176, 176).
    in.palette.setColor(QPalette::Highlight, QColor(0, 0, 0));
    const DerivedColors after = DeriveColorsFrom(in);
    QCOMPARE(Triple(after.FaceColor), Triple(MakeColorRef(50, 60, 70)));
    QCOMPARE(Triple(after.TextColor), Triple(MakeColorRef(250, 240, 230)));
    QCOMPARE(Triple(after.HotFrameColor), Triple(MakeColorRef(0, 0, 0)));
    QCOMPARE(Triple(after.HotFillColor), Triple(MakeColorRef(176, 176, 176)));
    // The tint is still computed from the face, here with the flat 48 on each channel: 50, 60 and
    // 70 become 98, 108 and 118.
    QCOMPARE(Triple(after.TintColor), Triple(MakeColorRef(98, 108, 118)));
}

void tst_ButtonColors::maskAndTintForEveryScheme_data()
{
    QTest::addColumn<int>("scheme");
    QTest::newRow("system") << 1;
    QTest::newRow("custom") << 2;
    QTest::newRow("fixed grey") << 3;
    QTest::newRow("parent") << 4;
}

void tst_ButtonColors::maskAndTintForEveryScheme()
{
    QFETCH(int, scheme);

    ColorInputs in;
    in.ColorScheme = scheme;
    // The custom, parent and system sources all get the same face colour, so those schemes start
    // from equal ground; the fixed grey scheme ignores them.
    in.BackColor = MakeColorRef(100, 100, 192);
    in.parentBackground = MakeColorRef(100, 100, 192);
    in.palette = PaletteWithButtonColours(QColor(100, 100, 192), QColor(0, 0, 0));
    // A system colour reference as mask shows that it is resolved through the palette in every
    // scheme, the fixed grey one included.
    in.MaskColor = SystemColorFlag | COLOR_HIGHLIGHT;
    in.ButtonType = 3;
    const DerivedColors type3 = DeriveColorsFrom(in);
    in.ButtonType = 4;
    const DerivedColors type4 = DeriveColorsFrom(in);

    QCOMPARE(Triple(type3.MaskRgb), Triple(MakeColorRef(10, 36, 106)));
    // Taking the face from the result lets one assertion serve every scheme. The expected tint
    // relies on NudgeColor, which nudgeColor checks by numbers.
    const ColorRef face = type3.FaceColor;
    QCOMPARE(Triple(type3.TintColor), Triple(NudgeColor(face, 48, true, false)));
    QCOMPARE(Triple(type4.TintColor), Triple(NudgeColor(face, 48, false, false)));
}

// Colours and palettes are plain values, so a core application without a window system is enough.
// A test that creates a widget here would need QTEST_MAIN.
QTEST_GUILESS_MAIN(tst_ButtonColors)
#include "tst_buttoncolors.moc"

