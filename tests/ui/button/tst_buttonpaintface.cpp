#include "button.h"
#include "buttonhost.h"
#include "propertybag.h"

#include <QtTest>

namespace {

ColorRef At(const QImage &image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

// A shown 89 by 25 button in a window of its own.
struct Shown
{
    explicit Shown(int type = 1, const QString &caption = QString())
    {
        window.resize(200, 100);
        button = new Button(QStringLiteral("Button1"), &window);
        button->SetCaption(caption);
        button->SetButtonType(type);
        button->setGeometry(10, 10, 89, 25);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    Button *button = nullptr;
};

void SetDefault(Button &button, bool isDefault)
{
    static_cast<WidgetButtonHost &>(button.Host()).SetDefaultButton(isDefault);
}

} // namespace

class TestButtonPaintFace : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheFace();
    void skipRule();
    void captionCaseCountsAsChange();
    void zeroHeightPaintsNothing();
    void redrawDisabledPaintsNothing();
    void checkedDrawsDown();
    void hoveredSchemeTwoUsesBackOver();
    void type4DownLeavesTint();
    void type14DefaultIsBoldOnce();
    void uncoveringCostsNoPaint();
};

void TestButtonPaintFace::drawsTheFace()
{
    Shown s(1);
    const QImage &face = s.button->Surface();
    QCOMPARE(face.size(), QSize(89, 25));
    const DerivedColors &c = s.button->Colors();
    QCOMPARE(At(face, 0, 0), c.DarkShadowColor);
    QCOMPARE(At(face, 1, 1), c.HighlightColor);
    QCOMPARE(At(face, 87, 1), c.ShadowColor);
    QCOMPARE(At(face, 44, 12), c.FaceColor);
}

void TestButtonPaintFace::skipRule()
{
    Shown s(1, QStringLiteral("Convertir"));
    Button &b = *s.button;
    const int start = b.PaintCount();
    b.PaintFace(FaceState::Up, false);
    b.PaintFace(FaceState::Up, false);
    QCOMPARE(b.PaintCount(), start);
    b.PaintFace(FaceState::Down, false);
    QCOMPARE(b.PaintCount(), start + 1);
    QCOMPARE(b.PaintedState(), FaceState::Down);
    QCOMPARE(At(b.Surface(), 1, 1), b.Colors().ShadowColor);
    b.PaintFace(FaceState::Down, false);
    QCOMPARE(b.PaintCount(), start + 1);
    b.PaintFace(FaceState::Down, true);
    QCOMPARE(b.PaintCount(), start + 2);
    b.PaintFace(FaceState::Up, false);
    QCOMPARE(b.PaintCount(), start + 3);
    QCOMPARE(At(b.Surface(), 1, 1), b.Colors().HighlightColor);
}

// A caption read from a saved form is not painted; the next unforced paint
// sees a caption that differs only in letter case and draws.
void TestButtonPaintFace::captionCaseCountsAsChange()
{
    Shown s(1, QStringLiteral("Convertir"));
    Button &b = *s.button;
    PropertyBag bag;
    b.WriteProperties(bag);
    bag.Write(QStringLiteral("TX"), QStringLiteral("CONVERTIR"));
    const int start = b.PaintCount();
    b.ReadProperties(bag);
    QCOMPARE(b.PaintCount(), start);
    QCOMPARE(b.PaintedCaption(), QStringLiteral("Convertir"));
    b.PaintFace(FaceState::Up, false);
    QCOMPARE(b.PaintCount(), start + 1);
    QCOMPARE(b.PaintedCaption(), QStringLiteral("CONVERTIR"));
    b.PaintFace(FaceState::Up, false);
    QCOMPARE(b.PaintCount(), start + 1);
}

void TestButtonPaintFace::zeroHeightPaintsNothing()
{
    Shown s(3, QStringLiteral("Convertir"));
    Button &b = *s.button;
    b.setGeometry(10, 10, 89, 0);
    QCoreApplication::processEvents();
    QCOMPARE(b.FaceHeight(), 0);
    const int start = b.PaintCount();
    const FaceState state = b.PaintedState();
    const QString caption = b.PaintedCaption();
    b.PaintFace(state == FaceState::Up ? FaceState::Down : FaceState::Up, true);
    b.DisableRefresh();
    b.SetCaption(QStringLiteral("Otro"));
    b.Refresh();
    QCOMPARE(b.PaintCount(), start);
    QCOMPARE(b.PaintedState(), state);
    QCOMPARE(b.PaintedCaption(), caption);
}

void TestButtonPaintFace::redrawDisabledPaintsNothing()
{
    Shown s(1);
    Button &b = *s.button;
    b.DisableRefresh();
    const int start = b.PaintCount();
    b.SetButtonType(4);
    b.SetColorScheme(3);
    b.PaintFace(FaceState::Down, true);
    QCOMPARE(b.PaintCount(), start);
    b.Refresh();
    QCOMPARE(b.PaintCount(), start + 1);
    QCOMPARE(At(b.Surface(), 44, 12), ColorRef(0xDFDFDF)); // type 4 up, scheme 3 light
}

void TestButtonPaintFace::checkedDrawsDown()
{
    Shown s(1);
    Button &b = *s.button;
    b.SetCheckBoxBehaviour(true);
    b.SetValue(true);
    QCOMPARE(b.PaintedState(), FaceState::Down);
    b.PaintFace(FaceState::Up, true);
    QCOMPARE(b.PaintedState(), FaceState::Down);
    QCOMPARE(At(b.Surface(), 1, 1), b.Colors().ShadowColor);
    b.SetEnabled(false);
    QCOMPARE(At(b.Surface(), 1, 1), b.Colors().HighlightColor); // the disabled look
}

void TestButtonPaintFace::hoveredSchemeTwoUsesBackOver()
{
    Shown s(2);
    Button &b = *s.button;
    b.SetColorScheme(2);
    b.SetBackColor(0xC8D0D4);
    b.SetBackOver(0x30A060);
    const DerivedColors before = b.Colors();
    b.SetIsMouseOver(true);
    b.PaintFace(FaceState::Up, true);
    QCOMPARE(At(b.Surface(), 44, 12), ColorRef(0x30A060));
    QCOMPARE(At(b.Surface(), 88, 0), NudgeColor(0x30A060, -192, false, false));
    QCOMPARE(b.BackColor(), ColorRef(0xC8D0D4));
    QCOMPARE(b.BackOver(), ColorRef(0x30A060));
    QCOMPARE(b.Colors(), before);

    // Other schemes ignore BackOver.
    b.SetColorScheme(3);
    b.PaintFace(FaceState::Up, true);
    QCOMPARE(At(b.Surface(), 44, 12), ColorRef(0xC0C0C0));
}

void TestButtonPaintFace::type4DownLeavesTint()
{
    Shown s(4);
    Button &b = *s.button;
    b.SetColorScheme(2);
    b.SetBackColor(0xC8D0D4);
    b.SetSpecialEffect(1);
    b.PaintFace(FaceState::Down, true);
    QCOMPARE(b.Colors().TintColor, NudgeColor(b.Colors().FaceColor, 48, false, false));
    QCOMPARE(b.Colors().TintColor, MakeColorRef(255, 255, 248));
}

// The default type-14 button draws its up caption bold through FontBold,
// which reads as before afterwards; the bold round trip paints nothing.
void TestButtonPaintFace::type14DefaultIsBoldOnce()
{
    Shown plain(14, QStringLiteral("Convertir"));
    Shown regular(14, QStringLiteral("Convertir"));
    Shown bold(14, QStringLiteral("Convertir"));
    bold.button->SetFontBold(true);
    if (bold.button->Surface() == regular.button->Surface())
        QSKIP("the machine's fonts draw bold and regular alike");
    Button &b = *plain.button;
    QVERIFY(!b.FontBold());
    const int start = b.PaintCount();
    SetDefault(b, true);
    QCOMPARE(b.PaintCount(), start + 1);
    QVERIFY(!b.FontBold());
    QVERIFY(b.RedrawEnabled());
    QCOMPARE(b.Surface(), bold.button->Surface());

    // Only the up look is bold.
    b.PaintFace(FaceState::Down, true);
    regular.button->PaintFace(FaceState::Down, true);
    QCOMPARE(b.Surface(), regular.button->Surface());
    SetDefault(b, false);
    QVERIFY(!b.FontBold());
}

void TestButtonPaintFace::uncoveringCostsNoPaint()
{
    Shown s(1);
    Button &b = *s.button;
    const int start = b.PaintCount();
    b.repaint();
    s.window.repaint();
    QCOMPARE(b.PaintCount(), start);
    const QImage shown = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(At(shown, 1, 1), At(b.Surface(), 1, 1));
    QCOMPARE(At(shown, 44, 12), At(b.Surface(), 44, 12));
}

QTEST_MAIN(TestButtonPaintFace)
#include "tst_buttonpaintface.moc"
