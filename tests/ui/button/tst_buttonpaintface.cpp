#include "button.h"
#include "propertybag.h"

#include <QtTest>

using namespace velmora;

namespace {

ColorRef At(const QImage &image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

// A shown 89 by 25 button in a window of its own.
struct Shown
{
    explicit Shown(int type = 1, const QString &caption = QString())
    {
        window.resize(200, 100);
        button = new Button(QStringLiteral("Button1"), &window);
        // Faces without the focus marks: the window shown last would give its
        // only focusable control, the button, the focus.
        button->setFocusPolicy(Qt::NoFocus);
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
    button.SetDefaultButton(isDefault);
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
    const QImage &face = s.button->Model().Surface();
    QCOMPARE(face.size(), QSize(89, 25));
    const DerivedColors &c = s.button->Model().Colors();
    QCOMPARE(At(face, 0, 0), c.DarkShadowColor);
    QCOMPARE(At(face, 1, 1), c.HighlightColor);
    QCOMPARE(At(face, 87, 1), c.ShadowColor);
    QCOMPARE(At(face, 44, 12), c.FaceColor);
}

void TestButtonPaintFace::skipRule()
{
    Shown s(1, QStringLiteral("Convertir"));
    Button &b = *s.button;
    const int start = b.Model().PaintCount();
    b.Model().PaintFace(FaceState::Up, false);
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(b.Model().PaintCount(), start);
    b.Model().PaintFace(FaceState::Down, false);
    QCOMPARE(b.Model().PaintCount(), start + 1);
    QCOMPARE(b.Model().PaintedState(), FaceState::Down);
    QCOMPARE(At(b.Model().Surface(), 1, 1), b.Model().Colors().ShadowColor);
    b.Model().PaintFace(FaceState::Down, false);
    QCOMPARE(b.Model().PaintCount(), start + 1);
    b.Model().PaintFace(FaceState::Down, true);
    QCOMPARE(b.Model().PaintCount(), start + 2);
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(b.Model().PaintCount(), start + 3);
    QCOMPARE(At(b.Model().Surface(), 1, 1), b.Model().Colors().HighlightColor);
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
    const int start = b.Model().PaintCount();
    b.ReadProperties(bag);
    QCOMPARE(b.Model().PaintCount(), start);
    QCOMPARE(b.Model().PaintedCaption(), QStringLiteral("Convertir"));
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(b.Model().PaintCount(), start + 1);
    QCOMPARE(b.Model().PaintedCaption(), QStringLiteral("CONVERTIR"));
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(b.Model().PaintCount(), start + 1);
}

void TestButtonPaintFace::zeroHeightPaintsNothing()
{
    Shown s(3, QStringLiteral("Convertir"));
    Button &b = *s.button;
    b.setGeometry(10, 10, 89, 0);
    QCoreApplication::processEvents();
    QCOMPARE(b.Model().FaceHeight(), 0);
    const int start = b.Model().PaintCount();
    const FaceState state = b.Model().PaintedState();
    const QString caption = b.Model().PaintedCaption();
    b.Model().PaintFace(state == FaceState::Up ? FaceState::Down : FaceState::Up, true);
    b.DisableRefresh();
    b.SetCaption(QStringLiteral("Otro"));
    b.Refresh();
    QCOMPARE(b.Model().PaintCount(), start);
    QCOMPARE(b.Model().PaintedState(), state);
    QCOMPARE(b.Model().PaintedCaption(), caption);
}

void TestButtonPaintFace::redrawDisabledPaintsNothing()
{
    Shown s(1);
    Button &b = *s.button;
    b.DisableRefresh();
    const int start = b.Model().PaintCount();
    b.SetButtonType(4);
    b.SetColorScheme(3);
    b.Model().PaintFace(FaceState::Down, true);
    QCOMPARE(b.Model().PaintCount(), start);
    b.Refresh();
    QCOMPARE(b.Model().PaintCount(), start + 1);
    QCOMPARE(At(b.Model().Surface(), 44, 12), ColorRef(0xDFDFDF)); // type 4 up, scheme 3 light
}

void TestButtonPaintFace::checkedDrawsDown()
{
    Shown s(1);
    Button &b = *s.button;
    b.SetCheckBoxBehaviour(true);
    b.SetValue(true);
    QCOMPARE(b.Model().PaintedState(), FaceState::Down);
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(b.Model().PaintedState(), FaceState::Down);
    QCOMPARE(At(b.Model().Surface(), 1, 1), b.Model().Colors().ShadowColor);
    b.SetEnabled(false);
    QCOMPARE(At(b.Model().Surface(), 1, 1), b.Model().Colors().HighlightColor); // the disabled look
}

void TestButtonPaintFace::hoveredSchemeTwoUsesBackOver()
{
    Shown s(2);
    Button &b = *s.button;
    b.SetColorScheme(2);
    b.SetBackColor(0xC8D0D4);
    b.SetBackOver(0x30A060);
    const DerivedColors before = b.Model().Colors();
    // The pointer comes over the button with no mouse button held.
    b.Model().MouseMove(0, 0, 5.0f, 5.0f, true);
    QVERIFY(b.Model().IsMouseOver());
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(At(b.Model().Surface(), 44, 12), ColorRef(0x30A060));
    QCOMPARE(At(b.Model().Surface(), 88, 0), NudgeColor(0x30A060, -192, false, false));
    QCOMPARE(b.BackColor(), ColorRef(0xC8D0D4));
    QCOMPARE(b.BackOver(), ColorRef(0x30A060));
    QCOMPARE(b.Model().Colors(), before);

    // Other schemes ignore BackOver.
    b.SetColorScheme(3);
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(At(b.Model().Surface(), 44, 12), ColorRef(0xC0C0C0));
}

void TestButtonPaintFace::type4DownLeavesTint()
{
    Shown s(4);
    Button &b = *s.button;
    b.SetColorScheme(2);
    b.SetBackColor(0xC8D0D4);
    b.SetSpecialEffect(1);
    b.Model().PaintFace(FaceState::Down, true);
    QCOMPARE(b.Model().Colors().TintColor, NudgeColor(b.Model().Colors().FaceColor, 48, false, false));
    QCOMPARE(b.Model().Colors().TintColor, MakeColorRef(255, 255, 248));
}

// The default type-14 button draws its up caption bold through FontBold,
// which reads as before afterwards; the bold round trip paints nothing.
void TestButtonPaintFace::type14DefaultIsBoldOnce()
{
    Shown plain(14, QStringLiteral("Convertir"));
    Shown regular(14, QStringLiteral("Convertir"));
    Shown bold(14, QStringLiteral("Convertir"));
    bold.button->SetFontBold(true);
    if (bold.button->Model().Surface() == regular.button->Model().Surface())
        QSKIP("the machine's fonts draw bold and regular alike");
    Button &b = *plain.button;
    QVERIFY(!b.FontBold());
    const int start = b.Model().PaintCount();
    SetDefault(b, true);
    QCOMPARE(b.Model().PaintCount(), start + 1);
    QVERIFY(!b.FontBold());
    QVERIFY(b.Model().RedrawEnabled());
    QCOMPARE(b.Model().Surface(), bold.button->Model().Surface());

    // Only the up look is bold.
    b.Model().PaintFace(FaceState::Down, true);
    regular.button->Model().PaintFace(FaceState::Down, true);
    QCOMPARE(b.Model().Surface(), regular.button->Model().Surface());
    SetDefault(b, false);
    QVERIFY(!b.FontBold());
}

void TestButtonPaintFace::uncoveringCostsNoPaint()
{
    Shown s(1);
    Button &b = *s.button;
    const int start = b.Model().PaintCount();
    b.repaint();
    s.window.repaint();
    QCOMPARE(b.Model().PaintCount(), start);
    const QImage shown = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(At(shown, 1, 1), At(b.Model().Surface(), 1, 1));
    QCOMPARE(At(shown, 44, 12), At(b.Model().Surface(), 44, 12));
}

QTEST_MAIN(TestButtonPaintFace)
#include "tst_buttonpaintface.moc"

