#include "../eventcounter.h"
#include "button.h"
#include "propertybag.h"

#include <QtTest>

#include <memory>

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

// The colours of the system scheme, as the application palette gives them.
DerivedColors SystemColors(int type)
{
    ColorInputs in;
    in.ColorScheme = 1;
    in.ButtonType = type;
    in.palette = QGuiApplication::palette();
    return DeriveColorsFrom(in);
}

// Counts the faces the model draws.
std::unique_ptr<QSignalSpy> Paints(Button &button)
{
    return std::make_unique<QSignalSpy>(&button.Model(), &ButtonModel::faceChanged);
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
    void paintSetsNothing_data();
    void paintSetsNothing();
    void uncoveringCostsNoPaint();
};

void TestButtonPaintFace::drawsTheFace()
{
    Shown s(1);
    const QImage &face = s.button->Model().Surface();
    QCOMPARE(face.size(), QSize(89, 25));
    const DerivedColors c = SystemColors(1);
    QCOMPARE(At(face, 0, 0), c.DarkShadowColor);
    QCOMPARE(At(face, 1, 1), c.HighlightColor);
    QCOMPARE(At(face, 87, 1), c.ShadowColor);
    QCOMPARE(At(face, 44, 12), c.FaceColor);
}

void TestButtonPaintFace::skipRule()
{
    Shown s(1, QStringLiteral("Convertir"));
    Button &b = *s.button;
    const DerivedColors c = SystemColors(1);
    const auto paints = Paints(b);
    QVERIFY(!b.Model().PaintFace(FaceState::Up, false));
    QVERIFY(!b.Model().PaintFace(FaceState::Up, false));
    QCOMPARE(paints->count(), 0);
    QVERIFY(b.Model().PaintFace(FaceState::Down, false));
    QCOMPARE(paints->count(), 1);
    QCOMPARE(b.Model().PaintedState(), FaceState::Down);
    QCOMPARE(At(b.Model().Surface(), 1, 1), c.ShadowColor);
    b.Model().PaintFace(FaceState::Down, false);
    QCOMPARE(paints->count(), 1);
    b.Model().PaintFace(FaceState::Down, true);
    QCOMPARE(paints->count(), 2);
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(paints->count(), 3);
    QCOMPARE(At(b.Model().Surface(), 1, 1), c.HighlightColor);
}

// A caption read from a saved form is not painted; the next unforced paint
// sees a caption that differs only in letter case and draws, once.
void TestButtonPaintFace::captionCaseCountsAsChange()
{
    Shown s(1, QStringLiteral("Convertir"));
    Button &b = *s.button;
    PropertyBag bag;
    b.WriteProperties(bag);
    bag.Write(QStringLiteral("TX"), QStringLiteral("CONVERTIR"));
    const auto paints = Paints(b);
    b.ReadProperties(bag);
    QCOMPARE(paints->count(), 0);
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(paints->count(), 1);
    b.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(paints->count(), 1);
}

void TestButtonPaintFace::zeroHeightPaintsNothing()
{
    Shown s(3, QStringLiteral("Convertir"));
    Button &b = *s.button;
    b.setGeometry(10, 10, 89, 0);
    QCoreApplication::processEvents();
    QCOMPARE(b.height(), 0);
    const auto paints = Paints(b);
    const FaceState state = b.Model().PaintedState();
    b.Model().PaintFace(state == FaceState::Up ? FaceState::Down : FaceState::Up, true);
    b.DisableRefresh();
    b.SetCaption(QStringLiteral("Otro"));
    b.Refresh();
    QCOMPARE(paints->count(), 0);
    QCOMPARE(b.Model().PaintedState(), state);
    // The caption changed unpainted, so the next unforced paint draws.
    b.setGeometry(10, 10, 89, 25);
    paints->clear();
    b.Model().PaintFace(state, false);
    QCOMPARE(paints->count(), 0);
}

void TestButtonPaintFace::redrawDisabledPaintsNothing()
{
    Shown s(1);
    Button &b = *s.button;
    b.DisableRefresh();
    const auto paints = Paints(b);
    b.SetButtonType(4);
    b.SetColorScheme(3);
    b.Model().PaintFace(FaceState::Down, true);
    QCOMPARE(paints->count(), 0);
    b.Refresh();
    QCOMPARE(paints->count(), 1);
    QCOMPARE(At(b.Model().Surface(), 44, 12), ColorRef(0xDFDFDF)); // type 4 up, scheme 3 light
}

void TestButtonPaintFace::checkedDrawsDown()
{
    Shown s(1);
    Button &b = *s.button;
    const DerivedColors c = SystemColors(1);
    b.SetCheckBoxBehaviour(true);
    b.SetValue(true);
    QCOMPARE(b.Model().PaintedState(), FaceState::Down);
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(b.Model().PaintedState(), FaceState::Down);
    QCOMPARE(At(b.Model().Surface(), 1, 1), c.ShadowColor);
    b.SetEnabled(false);
    QCOMPARE(At(b.Model().Surface(), 1, 1), c.HighlightColor); // the disabled look
}

void TestButtonPaintFace::hoveredSchemeTwoUsesBackOver()
{
    Shown s(2);
    Button &b = *s.button;
    b.SetColorScheme(2);
    b.SetBackColor(0xC8D0D4);
    b.SetBackOver(0x30A060);
    const QImage before = b.Model().Surface().copy();
    // The pointer comes over the button with no mouse button held.
    b.Model().MouseMove(0, 0, 5.0f, 5.0f, true);
    QVERIFY(b.Model().IsMouseOver());
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(At(b.Model().Surface(), 44, 12), ColorRef(0x30A060));
    QCOMPARE(At(b.Model().Surface(), 88, 0), NudgeColor(0x30A060, -192, false, false));
    QCOMPARE(b.BackColor(), ColorRef(0xC8D0D4));
    QCOMPARE(b.BackOver(), ColorRef(0x30A060));

    // The pointer leaves: the face is the one drawn before the hover, from
    // BackColor's colours.
    b.SetCursorPositionSource([] { return QPoint(-1000, -1000); });
    b.Model().OverTimerTick();
    QVERIFY(!b.Model().IsMouseOver());
    QCOMPARE(b.Model().Surface(), before);

    // Other schemes ignore BackOver.
    b.Model().MouseMove(0, 0, 5.0f, 5.0f, true);
    b.SetColorScheme(3);
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(At(b.Model().Surface(), 44, 12), ColorRef(0xC0C0C0));
}

// The pressed type-4 face borrows the tint for its caption's relief; the
// faces drawn after it are those of a button that was never pressed.
void TestButtonPaintFace::type4DownLeavesTint()
{
    Shown pressed(4, QStringLiteral("Convertir"));
    Shown untouched(4, QStringLiteral("Convertir"));
    for (Shown *s : {&pressed, &untouched}) {
        s->button->SetColorScheme(2);
        s->button->SetBackColor(0xC8D0D4);
        s->button->SetSpecialEffect(1);
    }
    pressed.button->Model().PaintFace(FaceState::Down, true);
    pressed.button->Model().PaintFace(FaceState::Up, true);
    untouched.button->Model().PaintFace(FaceState::Up, true);
    QCOMPARE(pressed.button->Model().Surface(), untouched.button->Model().Surface());
}

// The default type-14 button draws its up caption bold, with FontBold as it
// was; becoming the default paints once.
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
    const auto paints = Paints(b);
    SetDefault(b, true);
    QCOMPARE(paints->count(), 1);
    QVERIFY(!b.FontBold());
    QCOMPARE(b.Model().Surface(), bold.button->Model().Surface());

    // Only the up look is bold.
    b.Model().PaintFace(FaceState::Down, true);
    regular.button->Model().PaintFace(FaceState::Down, true);
    QCOMPARE(b.Model().Surface(), regular.button->Model().Surface());
    SetDefault(b, false);
    QVERIFY(!b.FontBold());
    // Painting is not left held back.
    b.SetCaption(QStringLiteral("Otro"));
    QCOMPARE(paints->count(), 4);
}

void TestButtonPaintFace::paintSetsNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<int>("scheme");
    QTest::newRow("type 14 default, bold caption") << 14 << true << false << 1;
    QTest::newRow("type 14 default hovered") << 14 << true << true << 1;
    QTest::newRow("scheme 2 hovered, BackOver colours") << 2 << false << true << 2;
    QTest::newRow("type 1 plain") << 1 << false << false << 1;
}

// A paint only draws: it sets no property (the widget's font included) and
// leaves the button's font exactly as it was, a light weight too.
void TestButtonPaintFace::paintSetsNothing()
{
    QFETCH(int, type);
    QFETCH(bool, isDefault);
    QFETCH(bool, hovered);
    QFETCH(int, scheme);
    Shown s(type, QStringLiteral("Convertir"));
    Button &b = *s.button;
    QFont light = b.Font();
    light.setWeight(QFont::Light);
    b.SetFont(light);
    b.SetColorScheme(scheme);
    b.SetBackColor(0xC8D0D4);
    b.SetBackOver(0x30A060);
    SetDefault(b, isDefault);
    if (hovered)
        b.Model().MouseMove(0, 0, 5.0f, 5.0f, true);
    const EventCounter fontChanges(&b, QEvent::FontChange);
    QSignalSpy changes(&b, &Button::PropertyChanged);
    const auto paints = Paints(b);
    b.Model().PaintFace(FaceState::Up, true);
    b.Model().PaintFace(FaceState::Down, true);
    b.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(paints->count(), 3);
    QCOMPARE(fontChanges.count, 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(b.Font(), light);
    QCOMPARE(b.font(), light);
    QCOMPARE(b.Font().weight(), QFont::Light);
    QCOMPARE(b.BackColor(), ColorRef(0xC8D0D4));
}

void TestButtonPaintFace::uncoveringCostsNoPaint()
{
    Shown s(1);
    Button &b = *s.button;
    const auto paints = Paints(b);
    b.repaint();
    s.window.repaint();
    QCOMPARE(paints->count(), 0);
    const QImage shown = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(At(shown, 1, 1), At(b.Model().Surface(), 1, 1));
    QCOMPARE(At(shown, 44, 12), At(b.Model().Surface(), 44, 12));
}

QTEST_MAIN(TestButtonPaintFace)
#include "tst_buttonpaintface.moc"
