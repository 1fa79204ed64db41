/*
 * Checks how a caption is laid out, wrapped and drawn on a button's face by comparing images pixel
 * by pixel. The expected images for PaintCaption are composed with DrawCaptionText on the same
 * machine, so they do not depend on one particular font; other tests check DrawCaptionText itself
 * for clipping, centring, wrapping and ampersands. Caption makes the snapshot and Blank the empty
 * face, so actual and expected images start from equal pixels. initTestCase skips the run where no
 * font draws text, as comparing blank images would prove nothing.
 */
#include "buttongeometry.h"
#include "captionpainter.h"
#include "facepainter.h"
#include "picturepainter.h"
#include "wrappedcaption.h"

#include <QFontDatabase>
#include <QPainter>
#include <QtTest>

using namespace velmora;

namespace {


// Names the snapshot's rectangle that a copy starts from: the normal one, or the pressed one that
// lies one pixel further right and down.
enum class Where { Caption, Pressed };

// One expected drawing of the caption's text. A list of these is in painting order, because a
// later copy covers an earlier one where they overlap: relief first, text last.
struct ExpectedCopy
{
    Where where;
    int offset; // diagonal shift of the rectangle
    ColorRef colour;
};

// The three base colours are the same for each call, so two results can differ only through type,
// scheme and bevel.
DerivedColors Colours(int type, int scheme, bool soft)
{
    ColorInputs in;
    in.ColorScheme = scheme;
    in.ButtonType = type;
    in.SoftBevel = soft;
    in.BackColor = 0xC8D0D4;
    in.ForeColor = 0x101010;
    in.ForeOver = 0x800000;
    return DeriveColorsFrom(in);
}

// Fills by hand what the painters read from a face of 89 by 25. The 29 by 11 caption is centred on
// it: (89 - 29) / 2 = 30 across and (25 - 11) / 2 = 7 down.
FaceSnapshot Caption(int type, int scheme = 2, bool soft = false)
{
    FaceSnapshot f;
    f.W = 89;
    f.H = 25;
    f.ButtonType = type;
    f.ColorScheme = scheme;
    f.SoftBevel = soft;
    f.colors = Colours(type, scheme, soft);
    f.Caption = QStringLiteral("WMW");
    f.font.setPixelSize(11);
    f.CaptionRect = QRect(30, 7, 29, 11);
    f.PressedCaptionRect = f.CaptionRect.translated(1, 1);
    f.CaptionWidth = 29;
    f.CaptionHeight = 11;
    return f;
}

// Snapshots of the same size and face colour give equal images, on which the comparisons rest.
QImage Blank(const FaceSnapshot &f)
{
    QImage s(f.W, f.H, QImage::Format_RGB32);
    s.fill(ToQRgb(f.colors.FaceColor));
    return s;
}

// Tries the real drawing: if black text leaves the blank face unchanged, no usable font is there.
bool FontDrawsText()
{
    const FaceSnapshot f = Caption(1);
    QImage s = Blank(f);
    DrawCaptionText(s, f.Caption, f.font, f.CaptionRect, 0);
    return s != Blank(f);
}

// Gives the relief colours for the table. The rows leave soft at false and write a soft bevel as
// the halved step, 20 in place of 40, so the expected value does not lean on NudgeColor's own soft
// handling.
ColorRef sh(ColorRef c, int n, bool soft = false) { return NudgeColor(c, n, false, soft); }

} // namespace

Q_DECLARE_METATYPE(ExpectedCopy)

class TestButtonCaptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionCopies_data();
    void captionCopies();
    void reliefAloneMatchesCopies_data();
    void reliefAloneMatchesCopies();
    void textIsClipped();
    void textIsCentred();
    void textWraps();
    void doubledAmpersandDrawsOne();
    void emptyCaptionDrawsNothing();
    void wrappedCaptionsAreWhole_data();
    void wrappedCaptionsAreWhole();
};

void TestButtonCaptions::initTestCase()
{
    if (!FontDrawsText())
        QSKIP("no font draws text on this machine");
}

void TestButtonCaptions::captionCopies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("soft");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<ExpectedCopy>>("copies");

    // The colours for the rows of type 1 and scheme 2. The hovered row of type 9 and scheme 2 uses
    // them too, and so expects its face and hover text colours to equal those of type 1.
    const DerivedColors c = Colours(1, 2, false);
    const ColorRef F = c.FaceColor;
    // Takes the inputs that seldom change last, with defaults, and hands them to the table in the
    // order of its columns. Unless a row says otherwise it has scheme 2 and a hard bevel, and is
    // neither hovered nor down.
    auto row = [](const char *name, int type, int effect, int mode, QList<ExpectedCopy> copies,
                  int scheme = 2, bool soft = false, bool hovered = false, bool down = false) {
        QTest::newRow(name) << type << scheme << soft << hovered << down << effect << mode << copies;
    };
    using W = Where;
    row("mode 0, no effect", 1, 0, 0, {{W::Caption, 0, c.TextColor}});
    row("mode 0, negative effect", 1, -1, 0, {{W::Caption, 0, c.TextColor}});
    // Raised: a copy one pixel right and down in the face colour nudged by -40, one left and up
    // nudged by +40, then the text over both. The sunken row below swaps the two colours.
    row("mode 0, raised", 1, 1, 0,
        {{W::Caption, 1, sh(F, -40)}, {W::Caption, -1, sh(F, 40)}, {W::Caption, 0, c.TextColor}});
    row("mode 0, sunken", 1, 2, 0,
        {{W::Caption, 1, sh(F, 40)}, {W::Caption, -1, sh(F, -40)}, {W::Caption, 0, c.TextColor}});
    // A shadow has only the copy to the right and down.
    row("mode 0, shadow", 1, 3, 0, {{W::Caption, 1, sh(F, -40)}, {W::Caption, 0, c.TextColor}});
    row("mode 0, effect 9 is a shadow", 1, 9, 0, {{W::Caption, 1, sh(F, -40)}, {W::Caption, 0, c.TextColor}});
    const DerivedColors soft = Colours(1, 2, true);
    row("mode 0, raised, soft bevel", 1, 1, 0,
        {{W::Caption, 1, sh(soft.FaceColor, -20)}, {W::Caption, -1, sh(soft.FaceColor, 20)},
         {W::Caption, 0, soft.TextColor}},
        2, true);
    row("mode 1, raised", 1, 1, 1,
        {{W::Caption, 1, sh(F, -40)}, {W::Caption, -1, sh(F, 40)}, {W::Caption, 0, c.TextOverColor}},
        2, false, true);
    // The relief moves along with the pressed rectangle, and nothing may be left at the normal
    // place.
    row("mode 2, raised: only the pressed place", 1, 1, 2,
        {{W::Pressed, 1, sh(F, -40)}, {W::Pressed, -1, sh(F, 40)}, {W::Pressed, 0, c.TextOverColor}},
        2, false, false, true);
    const DerivedColors c4 = Colours(4, 2, false);
    row("mode 2, type 4: light text, tint relief", 4, 3, 2,
        {{W::Pressed, 1, sh(c4.TintColor, -40)}, {W::Pressed, 0, c4.LightColor}}, 2, false, false, true);
    const DerivedColors c3 = Colours(3, 2, false);
    row("type 3 relief from the tint", 3, 1, 0,
        {{W::Caption, 1, sh(c3.TintColor, -40)}, {W::Caption, -1, sh(c3.TintColor, 40)},
         {W::Caption, 0, c3.TextColor}});
    const DerivedColors c14 = Colours(14, 2, false);
    row("type 14 relief from the tint", 14, 3, 0,
        {{W::Caption, 1, sh(c14.TintColor, -40)}, {W::Caption, 0, c14.TextColor}});
    // For type 9 in scheme 3 the relief comes from the hot fill while the button is hovered and
    // up. The next two rows change one condition each, to down or to scheme 2, and expect the face
    // colour again.
    const DerivedColors g9 = Colours(9, 3, false);
    row("type 9 hovered up, scheme 3: relief from the hot fill", 9, 3, 1,
        {{W::Caption, 1, sh(g9.HotFillColor, -40)}, {W::Caption, 0, g9.TextOverColor}}, 3, false, true);
    row("type 9 hovered down, scheme 3: relief from the face", 9, 3, 2,
        {{W::Pressed, 1, sh(g9.FaceColor, -40)}, {W::Pressed, 0, g9.TextOverColor}}, 3, false, true, true);
    row("type 9 hovered up, scheme 2: relief from the face", 9, 3, 1,
        {{W::Caption, 1, sh(F, -40)}, {W::Caption, 0, c.TextOverColor}}, 2, false, true);
    // This row and those for modes 4 to 7 set an effect and yet expect no relief. Where two copies
    // are listed, the pressed place is painted first and the normal one over it, which leaves an
    // edge at the right and below.
    row("mode 3: etched, no relief", 1, 1, 3, {{W::Pressed, 0, c.HighlightColor}, {W::Caption, 0, c.ShadowColor}});
    row("mode 4: shadow colour only", 1, 1, 4, {{W::Caption, 0, c.ShadowColor}});
    row("mode 5: from the tint", 3, 1, 5, {{W::Caption, 0, NudgeColor(c3.TintColor, -104, true, false)}});
    row("mode 6: highlight under face", 14, 1, 6, {{W::Pressed, 0, c14.HighlightColor}, {W::Caption, 0, c14.FaceColor}});
    row("mode 7: engraved", 14, 2, 7,
        {{W::Pressed, 0, sh(c14.ShadowColor, -50)}, {W::Caption, 0, c14.HighlightColor}});
    // An empty list leaves the expected image blank, so a single drawn pixel fails.
    row("unknown mode draws nothing", 1, 1, 8, {});
}

void TestButtonCaptions::captionCopies()
{
    QFETCH(int, type);
    QFETCH(int, scheme);
    QFETCH(bool, soft);
    QFETCH(bool, hovered);
    QFETCH(bool, down);
    QFETCH(int, effect);
    QFETCH(int, mode);
    QFETCH(QList<ExpectedCopy>, copies);
    FaceSnapshot f = Caption(type, scheme, soft);
    f.IsMouseOver = hovered;
    f.down = down;
    f.SpecialEffect = effect;

    QImage actual = Blank(f);
    PaintCaption(actual, f, mode);
    QImage expected = Blank(f);
    for (const ExpectedCopy &copy : copies) {
        // For example, a pressed copy with offset 1 starts from (31, 8) and is drawn at (32, 9).
        const QRect base = copy.where == Where::Caption ? f.CaptionRect : f.PressedCaptionRect;
        DrawCaptionText(expected, f.Caption, f.font, base.translated(copy.offset, copy.offset), copy.colour);
    }
    QCOMPARE(actual, expected);
}

void TestButtonCaptions::reliefAloneMatchesCopies_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("present");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("raised") << 1 << true;
    QTest::newRow("sunken") << 2 << true;
    QTest::newRow("shadow") << 3 << true;
}

// The relief alone, without the caption itself, is present exactly when an
// effect is set.
void TestButtonCaptions::reliefAloneMatchesCopies()
{
    QFETCH(int, effect);
    QFETCH(bool, present);
    FaceSnapshot f = Caption(1);
    f.SpecialEffect = effect;
    QImage s = Blank(f);
    PaintCaptionRelief(s, f, f.CaptionRect);
    // Only the presence of the relief is checked here; its copies and colours are compared in
    // captionCopies.
    QCOMPARE(s != Blank(f), present);
}

void TestButtonCaptions::textIsClipped()
{
    FaceSnapshot f = Caption(1);
    f.Caption = QStringLiteral("Convertir Convertir Convertir");
    // Far too small for the three words, so a drawing that is not clipped would spill over its
    // edges.
    const QRect rect(20, 5, 12, 6);
    QImage s = Blank(f);
    DrawCaptionText(s, f.Caption, f.font, rect, 0x000000);
    const QImage blank = Blank(f);
    // Without this flag a drawing that put down nothing at all would pass.
    bool inside = false;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) == blank.pixel(x, y))
                continue;
            // The edges belong to the rectangle: x may run from 20 to 31 and y from 5 to 10.
            QVERIFY2(rect.contains(x, y), qPrintable(QStringLiteral("(%1, %2) drawn").arg(x).arg(y)));
            inside = true;
        }
    QVERIFY(inside);
}

void TestButtonCaptions::textIsCentred()
{
    FaceSnapshot f = Caption(1);
    f.Caption = QStringLiteral("II");
    const QRect rect(10, 4, 60, 16);
    QImage s = Blank(f);
    DrawCaptionText(s, f.Caption, f.font, rect, 0x000000);
    const QRgb face = ToQRgb(f.colors.FaceColor);
    // These start values lie outside the image. If no pixel differs, right stays at -1 below left,
    // which the check after the loops catches.
    int left = s.width(), right = -1, top = s.height();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != face) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    QVERIFY(right >= left);
    // A pixel covers a whole column, so the ink ends at right + 1. Ink in columns 38 to 41 has its
    // middle at 40, the middle of the rectangle (10 + 60 / 2).
    const double middle = (left + right + 1) / 2.0;
    // Two pixels of play allow for the blank space beside the letters and for rounding.
    QVERIFY2(std::abs(middle - (rect.left() + rect.width() / 2.0)) <= 2.0, qPrintable(QString::number(middle)));
    // The first line starts at the top of the rectangle, not in its middle.
    QVERIFY(top < rect.top() + QFontMetrics(f.font).height());
}

void TestButtonCaptions::textWraps()
{
    FaceSnapshot f = Caption(1);
    f.Caption = QStringLiteral("WW WW");
    const QFontMetrics metrics(f.font);
    const int oneWord = metrics.horizontalAdvance(QStringLiteral("WW"));
    // Holds one word with 4 pixels to spare but not both, so the text has to break at the space.
    const QRect rect(2, 0, oneWord + 4, f.H);
    QImage s = Blank(f);
    DrawCaptionText(s, f.Caption, f.font, rect, 0x000000);
    const QRgb face = ToQRgb(f.colors.FaceColor);
    int bottom = -1;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != face)
                bottom = std::max(bottom, y);
    // The rectangle starts at y 0, so ink one line spacing down belongs to a second line.
    QVERIFY2(bottom >= metrics.lineSpacing(), "the second word is not on a second line");
}

void TestButtonCaptions::doubledAmpersandDrawsOne()
{
    FaceSnapshot f = Caption(1);
    QImage s = Blank(f);
    DrawCaptionText(s, QStringLiteral("A&&B"), f.font, f.CaptionRect, 0x000000);
    QImage expected = Blank(f);
    {
        // QPainter draws the text as it stands, because without the mnemonic flag an ampersand is
        // an ordinary character. The block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setFont(f.font);
        painter.setPen(Qt::black);
        painter.setClipRect(f.CaptionRect);
        painter.drawText(f.CaptionRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("A&B"));
    }
    QCOMPARE(s, expected);

    // A single "&" is not drawn but underlines the next character.
    const QRect tall(30, 1, 29, 23); // room for the underline below the baseline
    QImage marked = Blank(f);
    DrawCaptionText(marked, QStringLiteral("&B"), f.font, tall, 0x000000);
    QImage plain = Blank(f);
    DrawCaptionText(plain, QStringLiteral("B"), f.font, tall, 0x000000);
    // Both images hold the same letter at the same place, so a difference comes from the
    // underline.
    QVERIFY(marked != plain);
}

void TestButtonCaptions::emptyCaptionDrawsNothing()
{
    FaceSnapshot f = Caption(1);
    f.Caption.clear();
    // With a raised effect set, the relief too must leave no mark when there is no text.
    f.SpecialEffect = 1;
    for (int mode = 0; mode <= 7; ++mode) {
        QImage s = Blank(f);
        PaintCaption(s, f, mode);
        QCOMPARE(s, Blank(f));
    }
}

void TestButtonCaptions::wrappedCaptionsAreWhole_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    int rows = 0;
    for (const char *family :
         {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "DejaVu Sans Mono"}) {
        // Qt quietly puts another font in place of a missing family, so without this test several
        // rows could try the same font under different names.
        if (!QFontDatabase::hasFamily(QLatin1String(family)))
            continue;
        for (int points : {8, 9, 10, 11, 12, 14}) {
            QTest::addRow("%s %d pt", family, points) << QString::fromLatin1(family) << points;
            ++rows;
        }
    }
    // The application's font stands in on a machine without those families.
    if (rows == 0)
        QTest::newRow("application font") << QApplication::font().family() << 10;
}

// Every line the layout measured is drawn: a caption drawn inside the
// rectangle the layout gave it looks exactly as it does with room below, for
// every width from a word per line to one line.
void TestButtonCaptions::wrappedCaptionsAreWhole()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFont font(family);
    font.setPointSize(points);
    // Single words, phrases, ampersands, a line break in the text, and letters such as f and W
    // whose ink may reach past their advance: cases in which measuring and drawing could disagree.
    const QStringList captions{
        "Por favor Espere...", "Convertir",      "Cancelar",          "Formato Personalizado",
        "Misma Calidad",       "Desentrelazado", "Con&vertir ahora",  "A&&B y más",
        "iPOD Video (320x240) MPEG4",            "WMV(WindowsMedia-Compatible)",
        "Sony PSP (Normal)",   "Una línea\nY otra", "fff ffff fffff f", "Wy, Wy; Wy. Wy!"};
    int wrapped = 0;
    for (const QString &caption : captions) {
        // At 10000 pixels these captions break only where they hold a line break, which gives the
        // width at which wrapping stops.
        const int oneLine = MeasureCaptionText(font, caption, 10000).width();
        for (int width = 12; width <= oneLine + 4; width += 2) {
            LayoutInputs in;
            in.FaceWidth = width + 3; // the caption is measured from x 1 to W - 2
            in.FaceHeight = 40;
            in.Caption = caption;
            const CaptionLayout layout = CaptionLayoutFor(in, CaptionLayout{}, [&font](const QString &c, int w) {
                return MeasureCaptionText(font, c, w);
            });
            // Confirms the 3 added above: a face 15 wide must wrap at 12, or the loop would test
            // other widths than it reports.
            QCOMPARE(layout.WrapWidth, width);
            // Counts the cases that have more than one line. The check at the end fails if there
            // were none, for then no line could have been lost.
            if (WrapCaption(caption, font, width).LineCount() > 1)
                ++wrapped;
            const QRect rect = layout.CaptionRect;
            // The 240 pixels below the rectangle exceed the 200 added for the roomy drawing, so
            // the image's own edge cuts neither short.
            QImage clipped(in.FaceWidth + 40, BottomOf(rect) + 240, QImage::Format_RGB32);
            clipped.fill(Qt::white);
            QImage roomy = clipped.copy();
            DrawCaptionText(clipped, caption, font, rect, 0x000000, layout.WrapWidth);
            // Only the bottom edge moves. Place, width and wrapping stay the same, so a difference
            // means that the layout's height cut off some ink.
            DrawCaptionText(roomy, caption, font, rect.adjusted(0, 0, 0, 200), 0x000000, layout.WrapWidth);
            QVERIFY2(clipped == roomy, qPrintable(QStringLiteral("\"%1\" at width %2 loses a line")
                                                      .arg(caption)
                                                      .arg(width)));
        }
    }
    QVERIFY(wrapped > 0);
}

QTEST_MAIN(TestButtonCaptions)
#include "tst_buttoncaptions.moc"

