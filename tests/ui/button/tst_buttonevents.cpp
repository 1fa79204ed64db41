// The button's pointer, keyboard and focus handling: the host's codes, the
// pointer-over decision, and the event sequences a user's input produces,
// with the face state after every step.

#include "button.h"
#include "buttonhost.h"
#include "hostinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

/// A host that counts what the model asks of it; a model must ask nothing
/// once it is gone.
class CountingHost : public ButtonHost
{
public:
    // Mutable because the const queries count as well. A test reads the count before and after a
    // moment and so learns whether the model called its host in between.
    mutable int asked = 0;

    // The comma operator bumps the counter and then yields the answer. The answers are fixed, so
    // the count is the only state this host has.
    bool DesignMode() const override { return ++asked, false; }
    QString InstanceName() const override { return ++asked, QStringLiteral("Command1"); }
    QFont ContainerFont() const override { return ++asked, QFont(); }
    bool DefaultButton() const override { return ++asked, false; }
    ColorRef ParentBackground() const override { return ++asked, 0xC0C0C0; }
    ColorRef ParentText() const override { return ++asked, 0; }
    // The host claims that the pointer is over the control, so a model that continued after its
    // event would not be held back by the pointer's position.
    bool IsCursorOverControl() const override { return ++asked, true; }
    qreal DevicePixelRatio() const override { return ++asked, 1.0; }
    void CaptureParent(QImage &) override { ++asked; }
    void ShowSurfaceNow() override { ++asked; }
    void SetWindowEnabled(bool) override { ++asked; }
    void SetWindowShape(const QRegion &) override { ++asked; }
    void SetSurfaceFont(const QFont &) override { ++asked; }
    void SetPointer(qint16, const QImage &, bool) override { ++asked; }
    void SetAccessKey(QChar) override { ++asked; }
    void MoveFocus(bool) override { ++asked; }
    void StartOverTimer() override { ++asked; }
    void StopOverTimer() override { ++asked; }
};

/// Drives one input of a model that raises an event before acting on it.
using ModelInput = std::function<void(ButtonModel &)>;

// Fills the table for both destruction tests. Each row names a model signal and the call that
// raises it, and the two must match: a call that did not raise its signal would leave the object
// alive and fail the test.
void AddDestroyingInputs()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<ModelInput>("input");
    QTest::newRow("MouseDown") << "mouseDown" << ModelInput([](ButtonModel &m) { m.MouseDown(1, 0, 5, 5); });
    QTest::newRow("MouseMove") << "mouseMove"
                               << ModelInput([](ButtonModel &m) { m.MouseMove(0, 0, 5, 5, true); });
    QTest::newRow("MouseUp") << "mouseUp" << ModelInput([](ButtonModel &m) { m.MouseUp(1, 0, 5, 5); });
    QTest::newRow("KeyDown") << "keyDown" << ModelInput([](ButtonModel &m) { m.KeyDown(32, 0); });
    QTest::newRow("KeyUp") << "keyUp" << ModelInput([](ButtonModel &m) { m.KeyUp(32, 0); });
    QTest::newRow("access key") << "accessKeyPressed"
                                << ModelInput([](ButtonModel &m) { m.AccessKeyArrived(); });
}

/// Connects handler to the model's signal named event.
void ConnectEvent(ButtonModel &model, const QString &event, const std::function<void()> &handler)
{
    // The names are spelled as the model's signals are, with a small first letter. An unknown name
    // falls through to accessKeyPressed. A functor connected without a receiver runs directly
    // inside the emission, so the handler can delete the sender at that very point.
    if (event == QLatin1String("mouseDown"))
        QObject::connect(&model, &ButtonModel::mouseDown, [handler](qint16 &, qint16 &, float &, float &) { handler(); });
    else if (event == QLatin1String("mouseMove"))
        QObject::connect(&model, &ButtonModel::mouseMove, [handler](qint16 &, qint16 &, float &, float &) { handler(); });
    else if (event == QLatin1String("mouseUp"))
        QObject::connect(&model, &ButtonModel::mouseUp, [handler](qint16 &, qint16 &, float &, float &) { handler(); });
    else if (event == QLatin1String("keyDown"))
        QObject::connect(&model, &ButtonModel::keyDown, [handler](qint16 &, qint16 &) { handler(); });
    else if (event == QLatin1String("keyUp"))
        QObject::connect(&model, &ButtonModel::keyUp, [handler](qint16 &, qint16 &) { handler(); });
    else
        QObject::connect(&model, &ButtonModel::accessKeyPressed, handler);
}

/// One input, the events it must raise, and the face state afterwards.
struct Step
{
    // A verb and its argument as Apply reads them, such as "move 20,10".
    QString input;
    QStringList events;
    // One of the texts that Form::Look builds; it is compared letter for letter, so a new wording
    // has to change in both places.
    QString look;
};

/// Everything the nine events report, in the order they arrive.
class Recorder
{
public:
    // The lambdas hold this, so a copied Recorder would receive nothing. Slots run in the order
    // they were connected: a Recorder made before a handler that rewrites an argument stores the
    // original value, and the tests that change arguments rely on that.
    explicit Recorder(Button &button)
    {
        QObject::connect(&button, &Button::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(&button, &Button::MouseDown,
                         [this](qint16 &b, qint16 &, float &, float &) { events << Name("MouseDown", b); });
        QObject::connect(&button, &Button::MouseMove,
                         [this](qint16 &b, qint16 &, float &, float &) { events << Name("MouseMove", b); });
        QObject::connect(&button, &Button::MouseUp,
                         [this](qint16 &b, qint16 &, float &, float &) { events << Name("MouseUp", b); });
        QObject::connect(&button, &Button::KeyPress, [this](qint16 &c) { events << Name("KeyPress", c); });
        QObject::connect(&button, &Button::KeyDown,
                         [this](qint16 &k, qint16 &) { events << Name("KeyDown", k); });
        QObject::connect(&button, &Button::KeyUp, [this](qint16 &k, qint16 &) { events << Name("KeyUp", k); });
        QObject::connect(&button, &Button::MouseOver, [this] { events << QStringLiteral("MouseOver"); });
        QObject::connect(&button, &Button::MouseOut, [this] { events << QStringLiteral("MouseOut"); });
    }

    // Grows until the test clears it, which lets a sequence compare the events of one step at a
    // time.
    QStringList events;

private:
    // Writes the event name and its first argument, the button or the key code, for example
    // "MouseDown 1" or "KeyDown 32". The shift mask and the position are left out; SpyMouse
    // captures those.
    static QString Name(const char *event, int value)
    {
        return QStringLiteral("%1 %2").arg(QLatin1String(event)).arg(value);
    }
};

/// The arguments of every MouseDown or MouseUp, as the handlers get them.
struct MouseArguments
{
    int button;
    int shift;
    float x;
    float y;
};

// A template so that MouseDown and MouseUp can both be passed in. The returned list fills as
// events arrive and belongs to the button, so callers neither delete it nor use it after the
// button is gone.
template<typename Signal>
QList<MouseArguments> *SpyMouse(Button &button, Signal signal)
{
    auto *seen = new QList<MouseArguments>;
    QObject::connect(&button, signal, [seen](qint16 &b, qint16 &shift, float &x, float &y) {
        seen->append({b, shift, x, y});
    });
    // Ties the list's life to the button. The list is on the heap because the connection outlasts
    // this function.
    QObject::connect(&button, &QObject::destroyed, [seen] { delete seen; });
    return seen;
}

/// A window with a focusable widget before and after a type-3 button, and a
/// pointer of the test's own that the button's hover timer reads.
struct Form
{
    // Owns the three child widgets, which Qt deletes together with it; the raw pointers below are
    // only for access.
    QWidget window;
    QPushButton *before = nullptr;
    Button *button = nullptr;
    QPushButton *after = nullptr;
    // In global coordinates, and far from the window at first, so no test starts out hovered.
    // Changing it sends no event; only the code that asks for the cursor position notices.
    QPoint pointer{-100, -100};

    Form()
    {
        window.setGeometry(100, 100, 240, 120);
        before = new QPushButton(QStringLiteral("before"), &window);
        before->setGeometry(10, 80, 60, 25);
        button = new Button(QStringLiteral("Command1"), &window);
        // At 89 by 25 the last pixel is (88, 24), which the corner tests count on. The top left
        // corner lies at (40, 20) in the window.
        button->setGeometry(40, 20, 89, 25);
        // The type whose face has cut corners and whose bottom line shows hover and focus by
        // colour, as the tests further down expect.
        button->SetButtonType(3);
        after = new QPushButton(QStringLiteral("after"), &window);
        after->setGeometry(150, 80, 60, 25);
        // Replaces the real cursor for the button's own position checks, so a mouse moved by
        // someone at the machine does not disturb them. The lambda holds this, so a Form must stay
        // where it was built.
        button->SetCursorPositionSource([this] { return pointer; });
        window.show();
    }

    // Must succeed before any input is sent: keyboard focus is only effective in an active window.
    // Callers wrap it in QVERIFY, so a window that never appears ends the test here and not in a
    // confusing comparison later.
    bool Ready()
    {
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowActive(&window))
            return false;
        // Moving the pointer to where it already is sends nothing, so each
        // test starts with it away from the window.
        QCursor::setPos(QPoint(5, 5));
        // Delivers whatever the cursor jump and the activation queued, so that it does not show up
        // among the events of the first step.
        QCoreApplication::processEvents();
        return true;
    }

    /// Moves the pointer to p in the button's coordinates; without a mouse
    /// button held the move goes to whatever widget lies under it, with one
    /// held it goes to the button, as the press's grab sends it.
    void MoveTo(QPoint p)
    {
        // Set before the event is sent, so that code run by the move already finds the new
        // position when it asks for the cursor.
        pointer = button->mapToGlobal(p);
        QTest::mouseMove(button, p);
    }
    // The last position in the button's coordinates. Presses and releases use it, so they happen
    // where the previous move ended, even outside the button.
    QPoint Local() const { return button->mapFromGlobal(pointer); }

    /// "normal", "hovered" or "pressed" as the look table names them, with
    /// " over" on a pressed face that still counts as hovered and " checked"
    /// while Value is set.
    QString Look() const
    {
        QString look;
        // Reads the state that was last painted, not the one requested. Focus makes no difference
        // to the text; the pixel test lookOnTheSurface tells focused faces apart.
        if (button->Model().PaintedState() == FaceState::Down)
            look = button->Model().IsMouseOver() ? QStringLiteral("pressed over") : QStringLiteral("pressed");
        else
            look = button->Model().IsMouseOver() ? QStringLiteral("hovered") : QStringLiteral("normal");
        // A check box that is set stays painted down, so the result reads "pressed checked" with
        // no key or button held.
        if (button->Value())
            look += QStringLiteral(" checked");
        return look;
    }
};

Qt::MouseButton MouseButtonNamed(const QString &name)
{
    if (name == QLatin1String("left"))
        return Qt::LeftButton;
    if (name == QLatin1String("right"))
        return Qt::RightButton;
    // Any word other than left and right means the middle button, so a misspelt name would press
    // that one.
    return Qt::MiddleButton;
}

// Reads "20,-30" as the point (20, -30). Text without a comma has no second part, which the list
// access does not allow.
QPoint PointOf(const QString &text)
{
    const QStringList xy = text.split(QLatin1Char(','));
    return QPoint(xy.at(0).toInt(), xy.at(1).toInt());
}

/// Sends a key press or release of Return or the keypad's Enter, with the
/// carriage return both type.
void SendReturn(Form &form, QEvent::Type type, bool keypad)
{
    // Built by hand because the key, the keypad modifier and the typed text have to be set
    // together. Both keys type the same carriage return, and the tests expect code 13 from either.
    QKeyEvent event(type, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier,
                    QStringLiteral("\r"));
    // Delivered at once and directly to the button, so it arrives even when another widget has the
    // focus.
    QApplication::sendEvent(form.button, &event);
}

/// Runs one input: "move X,Y", "drag X,Y", "press B", "release B",
/// "dclick B", "space down", "space up", "return down", "return up",
/// "enter down", "enter up" (the keypad's), "focus", "wait" (a few timer
/// ticks).
void Apply(Form &form, const QString &input)
{
    // The input is split at its space, so "move 20,10" becomes a verb and one argument. The
    // coordinates must not contain a space.
    const QStringList words = input.split(QLatin1Char(' '));
    const QString &verb = words.at(0);
    // The two words do the same thing. Whether the move counts as a drag depends on a button being
    // held, and the separate word only makes the tables easier to read.
    if (verb == QLatin1String("move") || verb == QLatin1String("drag"))
        form.MoveTo(PointOf(words.at(1)));
    else if (verb == QLatin1String("press"))
        QTest::mousePress(form.button, MouseButtonNamed(words.at(1)), {}, form.Local());
    else if (verb == QLatin1String("release"))
        QTest::mouseRelease(form.button, MouseButtonNamed(words.at(1)), {}, form.Local());
    else if (verb == QLatin1String("dclick"))
        QTest::mouseDClick(form.button, MouseButtonNamed(words.at(1)), {}, form.Local());
    else if (input == QLatin1String("space down"))
        QTest::keyPress(form.button, Qt::Key_Space);
    else if (input == QLatin1String("space up"))
        QTest::keyRelease(form.button, Qt::Key_Space);
    else if (verb == QLatin1String("return") || verb == QLatin1String("enter"))
        SendReturn(form, words.at(1) == QLatin1String("down") ? QEvent::KeyPress : QEvent::KeyRelease,
                   verb == QLatin1String("enter"));
    else if (verb == QLatin1String("wait"))
        QTest::qWait(20);
    else if (verb == QLatin1String("focus"))
        form.button->setFocus();
    else
        QFAIL(qPrintable(QStringLiteral("unknown input ") + input));
}

// Takes QString and QStringList parameters so that the tables can pass plain literals and braced
// lists, which are converted on the call.
Step S(const QString &input, const QStringList &events, const QString &look)
{
    return Step{input, events, look};
}

// Well within the face and away from the cut corners. It must not be (0, 0), since Qt Test
// replaces a null point with the middle of the widget.
const QPoint Inside(20, 10);

} // namespace

// Lets lists of steps be a column type of a test table. The macro specialises a Qt template, so it
// has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Step)

class tst_ButtonEvents : public QObject
{
    Q_OBJECT

private slots:
    void hostMouseButtons_data();
    void hostMouseButtons();
    void hostShiftMask_data();
    void hostShiftMask();
    void hostKeyCode_data();
    void hostKeyCode();
    void eventKeyCode_data();
    void eventKeyCode();
    void pointerOverButton_data();
    void pointerOverButton();
    void overTimerInterval_data();
    void overTimerInterval();

    void sequences_data();
    void sequences();

    void lookOnTheSurface_data();
    void lookOnTheSurface();

    void pressArguments_data();
    void pressArguments();
    void doubleClickPressArguments();
    void handlerRewritesMouse_data();
    void handlerRewritesMouse();
    void handlerRewritesKeys_data();
    void handlerRewritesKeys();

    void arrowsMoveFocus_data();
    void arrowsMoveFocus();
    void keysWithoutTableCode();
    void otherKeysGoToTheWindow();
    void heldSpaceClicksOnce();
    void focusChangesFaceOnly();
    void accessKey_data();
    void accessKey();

    void mouseOutOnceAfterLeaving();
    void cutCornerIsNotOver();
    void coveredPartIsNotOver();
    void siblingRaisedOverRestingPointer();
    void hiddenOrDisabledWhileHoveredGoesOut_data();
    void hiddenOrDisabledWhileHoveredGoesOut();
    void movesOverUnchangedFaceDoNotPaint();
    void handlerDestroysModel_data();
    void handlerDestroysModel();
    void handlerDestroysButton_data();
    void handlerDestroysButton();
};

// --- the host's codes --------------------------------------------------------------

void tst_ButtonEvents::hostMouseButtons_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<int>("mask");
    QTest::newRow("none") << Qt::MouseButtons() << 0;
    QTest::newRow("left") << Qt::MouseButtons(Qt::LeftButton) << 1;
    QTest::newRow("right") << Qt::MouseButtons(Qt::RightButton) << 2;
    QTest::newRow("middle") << Qt::MouseButtons(Qt::MiddleButton) << 4;
    QTest::newRow("left and right") << (Qt::LeftButton | Qt::RightButton) << 3;
    QTest::newRow("all three") << (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton) << 7;
    QTest::newRow("back button alone") << Qt::MouseButtons(Qt::BackButton) << 0;
    QTest::newRow("forward with left") << (Qt::ForwardButton | Qt::LeftButton) << 1;
}

void tst_ButtonEvents::hostMouseButtons()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(int, mask);
    QCOMPARE(int(HostMouseButtons(buttons)), mask);
}

// Shift counts 1, control 2 and alt 4, and all three together 7. The keypad and meta modifiers do
// not enter the mask, so typing on the keypad looks unmodified to a handler.
void tst_ButtonEvents::hostShiftMask_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("mask");
    QTest::newRow("none") << Qt::KeyboardModifiers() << 0;
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
    QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 4;
    QTest::newRow("shift ctrl alt") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 7;
    QTest::newRow("keypad and meta ignored") << (Qt::KeypadModifier | Qt::MetaModifier) << 0;
}

void tst_ButtonEvents::hostShiftMask()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, mask);
    QCOMPARE(int(HostShiftMask(modifiers)), mask);
}

// The code names a key and not the character it types. The exclamation mark gives 49, the code of
// digit 1, and the colon shares 186 with the semicolon. A key with no entry gives 0, which
// eventKeyCode then deals with.
void tst_ButtonEvents::hostKeyCode_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("code");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);
    QTest::newRow("space") << int(Qt::Key_Space) << none << 32;
    QTest::newRow("left") << int(Qt::Key_Left) << none << 37;
    QTest::newRow("up") << int(Qt::Key_Up) << none << 38;
    QTest::newRow("right") << int(Qt::Key_Right) << none << 39;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 40;
    // The keypad modifier changes digits and operators only: an arrow keeps code 37, while the
    // digit 0 goes from 48 to 96.
    QTest::newRow("keypad arrow") << int(Qt::Key_Left) << keypad << 37;
    QTest::newRow("return") << int(Qt::Key_Return) << none << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << keypad << 13;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << 27;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 8;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << 9;
    QTest::newRow("shift") << int(Qt::Key_Shift) << none << 16;
    QTest::newRow("control") << int(Qt::Key_Control) << none << 17;
    QTest::newRow("alt") << int(Qt::Key_Alt) << none << 18;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << none << 33;
    QTest::newRow("home") << int(Qt::Key_Home) << none << 36;
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << 46;
    QTest::newRow("letter a") << int(Qt::Key_A) << none << 65;
    QTest::newRow("letter z") << int(Qt::Key_Z) << none << 90;
    QTest::newRow("digit 0") << int(Qt::Key_0) << none << 48;
    QTest::newRow("digit 9") << int(Qt::Key_9) << none << 57;
    QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << none << 49;
    QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << 96;
    QTest::newRow("keypad 9") << int(Qt::Key_9) << keypad << 105;
    QTest::newRow("keypad star") << int(Qt::Key_Asterisk) << keypad << 106;
    // Without the keypad modifier the star is the shifted 8, so it gives 48 + 8 = 56 and not the
    // keypad's 106.
    QTest::newRow("star on the main keyboard") << int(Qt::Key_Asterisk) << none << 56;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << keypad << 107;
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << 109;
    QTest::newRow("keypad point") << int(Qt::Key_Period) << keypad << 110;
    QTest::newRow("keypad slash") << int(Qt::Key_Slash) << keypad << 111;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << 112;
    QTest::newRow("F12") << int(Qt::Key_F12) << none << 123;
    // Function keys run on without a gap: 112 + 23 = 135.
    QTest::newRow("F24") << int(Qt::Key_F24) << none << 135;
    QTest::newRow("semicolon") << int(Qt::Key_Semicolon) << none << 186;
    QTest::newRow("colon") << int(Qt::Key_Colon) << none << 186;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << 189;
    QTest::newRow("apostrophe") << int(Qt::Key_Apostrophe) << none << 222;
    QTest::newRow("unknown key") << int(Qt::Key_Launch0) << none << 0;
}

void tst_ButtonEvents::hostKeyCode()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, code);
    QCOMPARE(int(HostKeyCode(key, modifiers)), code);
}

// Shows what replaces a missing table entry. The table is asked first, then the typed character
// counts, and a key without text gets a code from the key itself. Without these steps such keys
// would all be reported as 0.
void tst_ButtonEvents::eventKeyCode_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("letter from the table") << int(Qt::Key_A) << QStringLiteral("a") << 65;
    QTest::newRow("space from the table") << int(Qt::Key_Space) << QStringLiteral(" ") << 32;
    QTest::newRow("n with tilde") << int(Qt::Key_Ntilde) << QStringLiteral("ñ") << 0xF1;
    // The character is taken in lower case, so one key keeps the same code 0xF1 with and without
    // Shift.
    QTest::newRow("capital n with tilde") << int(Qt::Key_Ntilde) << QStringLiteral("Ñ") << 0xF1;
    QTest::newRow("c with cedilla") << int(Qt::Key_Ccedilla) << QStringLiteral("ç") << 0xE7;
    QTest::newRow("inverted exclamation") << int(Qt::Key_exclamdown) << QStringLiteral("¡") << 0xA1;
    QTest::newRow("masculine ordinal") << int(Qt::Key_masculine) << QStringLiteral("º") << 0xBA;
    // A dead key types nothing by itself. Its code is the combining accent, 0x301 for the acute
    // and 0x308 for the diaeresis.
    QTest::newRow("dead acute") << int(Qt::Key_Dead_Acute) << QString() << 0x301;
    QTest::newRow("dead diaeresis") << int(Qt::Key_Dead_Diaeresis) << QString() << 0x308;
    QTest::newRow("unknown key typing the euro")
        << int(Qt::Key_unknown) << QStringLiteral("€") << 0x20AC;
    // With neither text nor accent, the low byte of the key, 0xA2, is added to 0xE000. This keeps
    // it apart from typed characters and from the table's codes.
    QTest::newRow("launch key") << int(Qt::Key_Launch0) << QString() << 0xE000 + 0xA2;
    QTest::newRow("no key at all") << 0 << QString() << 0;
}

void tst_ButtonEvents::eventKeyCode()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, code);
    // The events carry key codes as signed 16-bit numbers, in which 0xE0A2 would be negative.
    // Going through quint16 first restores the value written in the table.
    QCOMPARE(int(quint16(EventKeyCode(key, Qt::NoModifier, text))), code);
}

// The button counts as under the pointer only if all conditions hold at once: it is the widget at
// that spot, visible and enabled, and the point lies within both its size and its shape. Each
// negative row breaks exactly one of them.
void tst_ButtonEvents::pointerOverButton_data()
{
    QTest::addColumn<bool>("underPointer");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QRegion>("shape");
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<bool>("over");

    // An empty region stands for a button without a mask, so the whole rectangle counts. It must
    // not be read as a shape that contains no point.
    const QRegion whole;
    // Matches the 20 by 10 size the probe gets in the test, less the pixel at (0, 0).
    QRegion cut(0, 0, 20, 10);
    cut -= QRegion(0, 0, 1, 1);
    QTest::newRow("inside") << true << true << true << whole << QPoint(5, 5) << true;
    QTest::newRow("first pixel") << true << true << true << whole << QPoint(0, 0) << true;
    // The size is exclusive: for 20 by 10 the last pixel is (19, 9), and x = 20 or y = 10 already
    // lies outside.
    QTest::newRow("last pixel") << true << true << true << whole << QPoint(19, 9) << true;
    QTest::newRow("right of the button") << true << true << true << whole << QPoint(20, 5) << false;
    QTest::newRow("below the button") << true << true << true << whole << QPoint(5, 10) << false;
    QTest::newRow("another window under the pointer")
        << false << true << true << whole << QPoint(5, 5) << false;
    QTest::newRow("hidden") << true << false << true << whole << QPoint(5, 5) << false;
    QTest::newRow("disabled") << true << true << false << whole << QPoint(5, 5) << false;
    QTest::newRow("cut corner") << true << true << true << cut << QPoint(0, 0) << false;
    QTest::newRow("next to the cut corner") << true << true << true << cut << QPoint(1, 0) << true;
}

void tst_ButtonEvents::pointerOverButton()
{
    QFETCH(bool, underPointer);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QRegion, shape);
    QFETCH(QPoint, local);
    QFETCH(bool, over);
    PointerProbe probe;
    probe.ButtonUnderPointer = underPointer;
    probe.Visible = visible;
    probe.Enabled = enabled;
    probe.Size = QSize(20, 10);
    probe.Shape = shape;
    probe.Local = local;
    QCOMPARE(PointerOverButton(probe), over);
}

// While Qt still reports the pointer on the button, the timer ticks at its resting interval. Once
// Qt has seen it leave, the interval drops to 3, so that MouseOut follows quickly.
void tst_ButtonEvents::overTimerInterval_data()
{
    QTest::addColumn<bool>("underMouse");
    QTest::addColumn<int>("interval");
    QTest::newRow("Qt sees the pointer here") << true << OverTimerRestingInterval;
    QTest::newRow("Qt saw the pointer leave") << false << 3;
}

void tst_ButtonEvents::overTimerInterval()
{
    QFETCH(bool, underMouse);
    QFETCH(int, interval);
    QCOMPARE(OverTimerIntervalFor(underMouse), interval);
}

// --- event sequences ---------------------------------------------------------------

void tst_ButtonEvents::sequences_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<Step>>("steps");

    const QStringList none;
    const QString moveIn = QStringLiteral("move 20,10");
    // Entering raises MouseMove first and MouseOver second. This order is expected at every fresh
    // entry.
    const QStringList hoverIn{QStringLiteral("MouseMove 0"), QStringLiteral("MouseOver")};

    QTest::newRow("left click") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("release left", {"MouseUp 1", "Click"}, "hovered"),
    };
    // A right press raises its events but neither lowers the face nor clicks.
    QTest::newRow("right click") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press right", {"MouseDown 2"}, "hovered"),
        S("release right", {"MouseUp 2"}, "hovered"),
    };
    // The middle button lowers the face but does not click. Dragging with it held keeps the hover,
    // which a drag with the left button clears.
    QTest::newRow("middle press") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press middle", {"MouseDown 4"}, "pressed over"),
        S("drag 30,12", {"MouseMove 4"}, "pressed over"),
        S("release middle", {"MouseUp 4"}, "hovered"),
    };
    // The move reports both held buttons, 1 + 2 = 3, while a press or release reports just its
    // own. The right press came last, so the final left release raises no Click although the face
    // was down.
    QTest::newRow("left and right held") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("press right", {"MouseDown 2"}, "pressed over"),
        S("drag 25,10", {"MouseMove 3"}, "pressed over"),
        S("release right", {"MouseUp 2"}, "pressed over"),
        S("release left", {"MouseUp 1"}, "hovered"),
    };
    // The face comes up as soon as the drag leaves the button, but MouseOut waits for the timer,
    // so the look is "hovered" for a moment with the pointer already outside. A release out there
    // does not click.
    QTest::newRow("press, drag out, release outside") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("drag 200,10", {"MouseMove 1"}, "hovered"),
        S("wait", {"MouseOut"}, "normal"),
        S("drag 210,10", {"MouseMove 1"}, "normal"),
        S("release left", {"MouseUp 1"}, "normal"),
        S("wait", none, "normal"),
    };
    // Coming back with the button held lowers the face again but raises no MouseOver, so the look
    // is "pressed" and not "pressed over". The release clicks, and the first move without a button
    // restores the hover.
    QTest::newRow("drag out and back in") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("drag 20,-30", {"MouseMove 1"}, "hovered"),
        S("wait", {"MouseOut"}, "normal"),
        S("drag 20,10", {"MouseMove 1"}, "pressed"),
        S("drag 22,11", {"MouseMove 1"}, "pressed"),
        S("release left", {"MouseUp 1", "Click"}, "normal"),
        S("move 23,11", hoverIn, "hovered"),
    };
    // A left drag within the button drops the hover silently: no MouseOut is raised, neither at
    // once nor after waiting. The next plain move therefore raises MouseOver a second time with no
    // MouseOut between.
    QTest::newRow("drag inside clears hover until the next plain move") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("drag 24,10", {"MouseMove 1"}, "pressed"),
        S("release left", {"MouseUp 1", "Click"}, "normal"),
        S("wait", none, "normal"),
        S("move 25,10", hoverIn, "hovered"),
    };
    // The second press arrives as a double click and is still reported as MouseDown, but its
    // release raises no second Click.
    QTest::newRow("double click") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("release left", {"MouseUp 1", "Click"}, "hovered"),
        S("dclick left", {"MouseDown 1"}, "pressed over"),
        S("release left", {"MouseUp 1"}, "hovered"),
    };
    // A right double click raises nothing on its press, yet its release is reported, so a handler
    // sees one more MouseUp than MouseDown.
    QTest::newRow("right double click") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press right", {"MouseDown 2"}, "hovered"),
        S("release right", {"MouseUp 2"}, "hovered"),
        S("dclick right", none, "hovered"),
        S("release right", {"MouseUp 2"}, "hovered"),
    };
    // The key works like a left press: down on the press and Click after KeyUp. The look lacks
    // "over" because the pointer is elsewhere.
    QTest::newRow("space down and up") << QStringLiteral("focus") << QList<Step>{
        S("space down", {"KeyDown 32", "KeyPress 32"}, "pressed"),
        S("space up", {"KeyUp 32", "Click"}, "normal"),
    };
    QTest::newRow("Return down and up") << QStringLiteral("focus") << QList<Step>{
        S("return down", {"KeyDown 13", "KeyPress 13"}, "pressed"),
        S("return up", {"KeyUp 13", "Click"}, "normal"),
    };
    QTest::newRow("keypad Enter down and up") << QStringLiteral("focus") << QList<Step>{
        S("enter down", {"KeyDown 13", "KeyPress 13"}, "pressed"),
        S("enter up", {"KeyUp 13", "Click"}, "normal"),
    };
    // The model remembers which key lowered the face, and only that key's release lifts it and
    // clicks.
    QTest::newRow("space pressed, Return released: the space bar's release clicks") << QStringLiteral("focus")
                                                                                  << QList<Step>{
        S("space down", {"KeyDown 32", "KeyPress 32"}, "pressed"),
        S("return up", {"KeyUp 13"}, "pressed"),
        S("space up", {"KeyUp 32", "Click"}, "normal"),
    };
    // The same rule the other way round: the space bar's release changes nothing, and the Return
    // release afterwards still clicks.
    QTest::newRow("Return pressed, space released: no click") << QStringLiteral("focus") << QList<Step>{
        S("return down", {"KeyDown 13", "KeyPress 13"}, "pressed"),
        S("space up", {"KeyUp 32"}, "pressed"),
        S("return up", {"KeyUp 13", "Click"}, "normal"),
    };
    // The handler sets the code to 0, so the face stays up and the release has nothing to click.
    // KeyPress is raised all the same, since it carries the typed character.
    QTest::newRow("KeyDown cancelling the space") << QStringLiteral("focus cancel-space") << QList<Step>{
        S("space down", {"KeyDown 32", "KeyPress 32"}, "normal"),
        S("space up", {"KeyUp 32"}, "normal"),
    };
    // The value flips together with the click on release. After the first click the face stays
    // down and reads "checked"; the second click clears the value and the face comes up.
    QTest::newRow("check box toggling twice") << QStringLiteral("checkbox") << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("release left", {"MouseUp 1", "Click"}, "pressed over checked"),
        S("press left", {"MouseDown 1"}, "pressed over checked"),
        S("release left", {"MouseUp 1", "Click"}, "hovered"),
    };
    QTest::newRow("check box by the space bar") << QStringLiteral("checkbox focus") << QList<Step>{
        S("space down", {"KeyDown 32", "KeyPress 32"}, "pressed"),
        S("space up", {"KeyUp 32", "Click"}, "pressed checked"),
        S("space down", {"KeyDown 32", "KeyPress 32"}, "pressed checked"),
        S("space up", {"KeyUp 32", "Click"}, "normal"),
    };
    // Return and the keypad's Enter share code 13, so either can undo what the other set.
    QTest::newRow("check box by Return") << QStringLiteral("checkbox focus") << QList<Step>{
        S("return down", {"KeyDown 13", "KeyPress 13"}, "pressed"),
        S("return up", {"KeyUp 13", "Click"}, "pressed checked"),
        S("enter down", {"KeyDown 13", "KeyPress 13"}, "pressed checked"),
        S("enter up", {"KeyUp 13", "Click"}, "normal"),
    };
    // No Click means no change of value: the look has no "checked" at the end.
    QTest::newRow("check box dragged out") << QStringLiteral("checkbox") << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("press left", {"MouseDown 1"}, "pressed over"),
        S("drag 200,10", {"MouseMove 1"}, "hovered"),
        S("release left", {"MouseUp 1"}, "hovered"),
        S("wait", {"MouseOut"}, "normal"),
    };
    // Neither pointer nor keys get through, and the look stays "normal" throughout.
    QTest::newRow("disabled button raises nothing") << QStringLiteral("disabled focus") << QList<Step>{
        S(moveIn, none, "normal"),
        S("press left", none, "normal"),
        S("release left", none, "normal"),
        S("dclick left", none, "normal"),
        S("release left", none, "normal"),
        S("space down", none, "normal"),
        S("space up", none, "normal"),
        S("return down", none, "normal"),
        S("return up", none, "normal"),
        S("wait", none, "normal"),
    };
    // Leaving the button raises nothing by itself, so the look stays "hovered" until the timer
    // finds the pointer gone. The second wait shows that MouseOut is not repeated.
    QTest::newRow("hover in and out alternate") << QString() << QList<Step>{
        S(moveIn, hoverIn, "hovered"),
        S("move 30,12", {"MouseMove 0"}, "hovered"),
        S("move 20,60", none, "hovered"),
        S("wait", {"MouseOut"}, "normal"),
        S("wait", none, "normal"),
        S(moveIn, hoverIn, "hovered"),
        S("move -10,10", none, "hovered"),
        S("wait", {"MouseOut"}, "normal"),
    };
    // The pixels (1, 0) and (88, 24) lie inside the 89 by 25 rectangle but are cut from its shape,
    // so moves there raise nothing. Going from (2, 2) to (0, 1) counts as leaving.
    QTest::newRow("cut corner of a type-3 button") << QString() << QList<Step>{
        // (0, 0) is not used: Qt Test moves to the middle for a null point.
        S("move 1,0", none, "normal"),
        S("move 88,24", none, "normal"),
        S("wait", none, "normal"),
        S("move 2,2", hoverIn, "hovered"),
        S("move 0,1", none, "hovered"),
        S("wait", {"MouseOut"}, "normal"),
    };
}

void tst_ButtonEvents::sequences()
{
    QFETCH(QString, setup);
    QFETCH(QList<Step>, steps);

    Form form;
    Button &button = *form.button;
    // QTest input needs the window to be ready, so this comes before the setup, which may set the
    // focus.
    QVERIFY(form.Ready());
    if (setup.contains(QLatin1String("checkbox")))
        button.SetCheckBoxBehaviour(true);
    // Done before the button may be disabled, because a disabled widget does not accept the focus.
    if (setup.contains(QLatin1String("focus")))
        button.setFocus();
    if (setup.contains(QLatin1String("disabled")))
        button.SetEnabled(false);
    // Created after the setup, so nothing that the setup raises is recorded, and before the
    // cancelling handler, so KeyDown is still recorded with 32.
    Recorder recorder(button);
    if (setup.contains(QLatin1String("cancel-space"))) {
        QObject::connect(&button, &Button::KeyDown, [](qint16 &keyCode, qint16 &) {
            if (keyCode == HostKey::Space)
                keyCode = 0;
        });
    }

    for (const Step &step : steps) {
        Apply(form, step.input);
        // The comparison passes at once if the events already match and otherwise keeps processing
        // events until they do or time runs out, which is how a MouseOut from the timer is caught.
        // Joining the lists makes a failure print both sequences in full.
        QTRY_COMPARE(recorder.events.join(QLatin1String(", ")), step.events.join(QLatin1String(", ")));
        QCOMPARE(form.Look(), step.look);
        // Each step lists its own events only, so the record starts empty again.
        recorder.events.clear();
    }
}

void tst_ButtonEvents::lookOnTheSurface_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QColor>("bottomLine");

    // The bottom inner line of a type-3 face: warm while hovered, blue while
    // focused and not hovered, shaded from the face otherwise.
    const QColor warm(231, 150, 0);
    const QColor blue(107, 130, 239);
    // A default QColor is invalid and serves as a marker: the exact shade is not fixed, and the
    // test then requires only that the pixel is neither warm nor blue.
    const QColor shaded;
    QTest::newRow("normal") << QStringList{} << shaded;
    QTest::newRow("hovered") << QStringList{"move 20,10"} << warm;
    QTest::newRow("focused") << QStringList{"focus"} << blue;
    // Hover wins over focus, so the line is warm with both.
    QTest::newRow("hovered and focused") << QStringList{"focus", "move 20,10"} << warm;
    // The press also gives the button the focus, yet a lowered face shows neither accent.
    QTest::newRow("pressed") << QStringList{"move 20,10", "press left"} << shaded;
    QTest::newRow("released") << QStringList{"move 20,10", "press left", "release left"} << warm;
    QTest::newRow("left") << QStringList{"move 20,10", "move 20,60", "wait"} << shaded;
    // Once the hover ends, the blue of the focus comes back.
    QTest::newRow("focused and left") << QStringList{"focus", "move 20,10", "move 20,60", "wait"} << blue;
}

void tst_ButtonEvents::lookOnTheSurface()
{
    QFETCH(QStringList, inputs);
    QFETCH(QColor, bottomLine);

    Form form;
    QVERIFY(form.Ready());
    for (const QString &input : inputs)
        Apply(form, input);
    // The middle column of the 89 pixel width and the last row but one, so the cut corners and the
    // outer edge are not hit.
    const QPoint onBottomLine(44, form.button->height() - 2);
    const QColor warm(231, 150, 0);
    const QColor blue(107, 130, 239);
    if (bottomLine.isValid()) {
        QTRY_COMPARE(form.button->Model().Surface().pixelColor(onBottomLine), bottomLine);
    } else {
        // Waits for the warm colour to go, since the hover ends on a timer tick. The check for
        // blue can then follow without waiting.
        QTRY_VERIFY(form.button->Model().Surface().pixelColor(onBottomLine) != warm);
        QVERIFY(form.button->Model().Surface().pixelColor(onBottomLine) != blue);
    }
    // Lets go of a button still held, so that Qt Test's record of pressed buttons does not leak
    // into the next row.
    if (inputs.contains(QStringLiteral("press left")) && !inputs.contains(QStringLiteral("release left")))
        QTest::mouseRelease(form.button, Qt::LeftButton, {}, Inside);
}

// --- arguments, and handlers changing them ------------------------------------------

void tst_ButtonEvents::pressArguments_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("shift");
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(7, 9) << 1 << 0;
    QTest::newRow("right with shift") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                      << QPoint(30, 3) << 2 << 1;
    QTest::newRow("middle with ctrl and alt")
        << Qt::MiddleButton << (Qt::ControlModifier | Qt::AltModifier) << QPoint(80, 20) << 4 << 6;
}

void tst_ButtonEvents::pressArguments()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, at);
    QFETCH(int, mask);
    QFETCH(int, shift);

    Form form;
    QVERIFY(form.Ready());
    // Both lists belong to the button, so they remain valid until form is destroyed at the end of
    // the test.
    const QList<MouseArguments> *down = SpyMouse(*form.button, &Button::MouseDown);
    const QList<MouseArguments> *up = SpyMouse(*form.button, &Button::MouseUp);
    QTest::mousePress(form.button, mouseButton, modifiers, at);
    QTest::mouseRelease(form.button, mouseButton, modifiers, at);
    // A press and a release at the same point must report identical arguments, and each must be
    // reported exactly once.
    for (const QList<MouseArguments> *seen : {down, up}) {
        QCOMPARE(seen->size(), 1);
        QCOMPARE(seen->at(0).button, mask);
        QCOMPARE(seen->at(0).shift, shift);
        QCOMPARE(seen->at(0).x, float(at.x()));
        QCOMPARE(seen->at(0).y, float(at.y()));
    }
    // Only a left press arms a click without the pointer.
    QSignalSpy click(form.button, &Button::Click);
    form.button->Model().Click();
    QCOMPARE(click.count(), mask == 1 ? 1 : 0);
}

// A double click's press is reported to MouseDown without its details: no shift and position (0,
// 0), although Shift was held at (30, 12). Only the button number is kept, so a handler cannot use
// the rest.
void tst_ButtonEvents::doubleClickPressArguments()
{
    Form form;
    QVERIFY(form.Ready());
    const QList<MouseArguments> *down = SpyMouse(*form.button, &Button::MouseDown);
    QTest::mousePress(form.button, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 12));
    QTest::mouseRelease(form.button, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 12));
    QTest::mouseDClick(form.button, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 12));
    QTest::mouseRelease(form.button, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 12));
    QCOMPARE(down->size(), 2);
    QCOMPARE(down->at(1).button, 1);
    QCOMPARE(down->at(1).shift, 0);
    QCOMPARE(down->at(1).x, 0.0f);
    QCOMPARE(down->at(1).y, 0.0f);
}

// The events are recorded before the rewriting, so expected lists the original button numbers,
// while look and lastMouseButton show what the model made of the changed ones.
void tst_ButtonEvents::handlerRewritesMouse_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("rewriteTo");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("look");
    QTest::addColumn<int>("lastMouseButton");

    // A left press the MouseDown handler turns into a right one neither goes
    // down nor clicks.
    QTest::newRow("left press made right") << "MouseDown" << 2
                                           << QStringList{"MouseDown 1", "MouseUp 1"} << "normal" << 2;
    QTest::newRow("right press made left") << "MouseDown" << 1
                                           << QStringList{"MouseDown 2", "MouseUp 2", "Click"} << "normal" << 1;
    // A release made right leaves the face down; a left release stays a
    // click, since the click follows the press's button.
    QTest::newRow("left release made right") << "MouseUp" << 2
                                             << QStringList{"MouseDown 1", "MouseUp 1", "Click"} << "normal" << 1;
}

void tst_ButtonEvents::handlerRewritesMouse()
{
    QFETCH(QString, event);
    QFETCH(int, rewriteTo);
    QFETCH(QStringList, expected);
    QFETCH(QString, look);
    QFETCH(int, lastMouseButton);

    Form form;
    QVERIFY(form.Ready());
    Recorder recorder(*form.button);
    // Takes the button by reference: the model continues with whatever value the handlers leave in
    // it. It is connected after the recorder, which therefore still sees the original.
    auto rewrite = [rewriteTo](qint16 &b, qint16 &, float &, float &) { b = qint16(rewriteTo); };
    if (event == QLatin1String("MouseDown"))
        QObject::connect(form.button, &Button::MouseDown, rewrite);
    else
        QObject::connect(form.button, &Button::MouseUp, rewrite);

    // The button to press is read off the row itself: a first event of "MouseDown 2" means that a
    // right press is sent.
    const Qt::MouseButton pressed = expected.first() == QLatin1String("MouseDown 2") ? Qt::RightButton
                                                                                      : Qt::LeftButton;
    // Moves the pointer without sending an event. The release then finds the pointer over the
    // button, and yet no MouseMove or MouseOver enters the record.
    form.pointer = form.button->mapToGlobal(Inside);
    QTest::mousePress(form.button, pressed, {}, Inside);
    QTest::mouseRelease(form.button, pressed, {}, Inside);
    QCOMPARE(recorder.events, expected);
    QCOMPARE(form.Look(), look);
    // The press the handlers left is the one a click without the pointer
    // reads: only a left one clicks.
    QSignalSpy click(form.button, &Button::Click);
    // Calls the click directly, with no mouse event before it, to read which button the model
    // remembers. After a press changed to 2 it raises nothing.
    form.button->Model().Click();
    QCOMPARE(click.count(), lastMouseButton == 1 ? 1 : 0);
}

// KeyDown decides whether the face goes down and KeyUp whether the release clicks, so changing
// only one of them is not enough. A turned into a space on the press alone lowers the face, but
// its release still carries 65 and does not click.
void tst_ButtonEvents::handlerRewritesKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("lookWhileDown");
    QTest::addColumn<int>("clicks");

    QTest::newRow("KeyDown makes space nothing") << int(Qt::Key_Space) << "KeyDown" << 32 << 0 << "normal" << 0;
    QTest::newRow("KeyDown makes A a space") << int(Qt::Key_A) << "KeyDown" << 65 << 32 << "pressed" << 0;
    QTest::newRow("KeyUp makes space nothing") << int(Qt::Key_Space) << "KeyUp" << 32 << 0 << "pressed" << 0;
    QTest::newRow("KeyDown and KeyUp make A a space") << int(Qt::Key_A) << "both" << 65 << 32 << "pressed" << 1;
}

void tst_ButtonEvents::handlerRewritesKeys()
{
    QFETCH(int, key);
    QFETCH(QString, event);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, lookWhileDown);
    QFETCH(int, clicks);

    Form form;
    QVERIFY(form.Ready());
    form.button->setFocus();
    // Replaces one code only and leaves others as they are, so the handler has no effect on a key
    // the row does not name.
    auto rewrite = [from, to](qint16 &keyCode, qint16 &) {
        if (keyCode == from)
            keyCode = qint16(to);
    };
    // The two conditions exclude the other event by name, so "both" passes each of them and
    // connects the handler twice.
    if (event != QLatin1String("KeyUp"))
        QObject::connect(form.button, &Button::KeyDown, rewrite);
    if (event != QLatin1String("KeyDown"))
        QObject::connect(form.button, &Button::KeyUp, rewrite);
    QSignalSpy click(form.button, &Button::Click);

    QTest::keyPress(form.button, Qt::Key(key));
    QCOMPARE(form.Look(), lookWhileDown);
    QTest::keyRelease(form.button, Qt::Key(key));
    QCOMPARE(click.count(), clicks);
}

// --- keyboard and focus -------------------------------------------------------------

void tst_ButtonEvents::arrowsMoveFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("forward");
    QTest::newRow("left") << int(Qt::Key_Left) << 37 << false;
    QTest::newRow("up") << int(Qt::Key_Up) << 38 << false;
    QTest::newRow("right") << int(Qt::Key_Right) << 39 << true;
    QTest::newRow("down") << int(Qt::Key_Down) << 40 << true;
}

void tst_ButtonEvents::arrowsMoveFocus()
{
    QFETCH(int, key);
    QFETCH(int, code);
    QFETCH(bool, forward);

    Form form;
    // Fixes the order as before, button, after, so that the neighbour expected on each side is
    // known.
    QWidget::setTabOrder(form.before, form.button);
    QWidget::setTabOrder(form.button, form.after);
    QVERIFY(form.Ready());
    form.button->setFocus();
    QVERIFY(form.button->Model().HasFocus());
    Recorder recorder(*form.button);

    QTest::keyPress(form.button, Qt::Key(key));
    // An arrow raises KeyDown but no KeyPress, as it types no character.
    QCOMPARE(recorder.events, QStringList{QStringLiteral("KeyDown %1").arg(code)});
    QCOMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget *>(form.after) : form.before);
    QVERIFY(!form.button->Model().HasFocus());
    // The release goes to the widget that now has the focus, as it would for a user, so the button
    // never reports a KeyUp for this key.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(recorder.events.size(), 1);
}

// A Spanish keyboard's own keys and its dead keys raise KeyDown and KeyUp
// too, with a code of their own; a key whose code shares its low byte with
// the space bar does not pass for it.
void tst_ButtonEvents::keysWithoutTableCode()
{
    Form form;
    QVERIFY(form.Ready());
    form.button->setFocus();
    Recorder recorder(*form.button);
    // Sends the event by hand to combine a key with the text of a foreign keyboard, empty for a
    // dead key.
    auto send = [&](QEvent::Type type, int key, const QString &text) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(form.button, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Ntilde, QStringLiteral("ñ"));
    send(QEvent::KeyRelease, Qt::Key_Ntilde, QStringLiteral("ñ"));
    send(QEvent::KeyPress, Qt::Key_Dead_Acute, QString());
    send(QEvent::KeyRelease, Qt::Key_Dead_Acute, QString());
    // The low byte of key 0x120 is 0x20, the space bar's 32, but its text gives code 0x121 = 289.
    // The face must stay up, and the space release that follows proves it by raising KeyUp without
    // a Click.
    send(QEvent::KeyPress, 0x120, QStringLiteral("ġ"));
    send(QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    // 241 is 0xF1 and 769 is 0x301. The dead key has no KeyPress because it typed nothing.
    QCOMPARE(recorder.events, (QStringList{"KeyDown 241", "KeyPress 241", "KeyUp 241", "KeyDown 769",
                                           "KeyUp 769", "KeyDown 289", "KeyPress 289", "KeyUp 32"}));
}

void tst_ButtonEvents::otherKeysGoToTheWindow()
{
    Form form;
    QVERIFY(form.Ready());
    form.button->setFocus();
    Recorder recorder(*form.button);
    QSignalSpy paints(&form.button->Model(), &ButtonModel::faceChanged);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(form.button, &escape);
    // A key event starts out accepted, so this shows that it was turned down along the way and
    // remains free for the window, for example to close a dialog. The space bar further down is
    // used by the button and stays accepted.
    QVERIFY(!escape.isAccepted());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(form.button, &letter);
    // With Alt held the key raises KeyDown 88 but no KeyPress, because the combination is a
    // command and not typing.
    QKeyEvent altLetter(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
    QApplication::sendEvent(form.button, &altLetter);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(form.button, &space);
    QVERIFY(space.isAccepted());

    QCOMPARE(recorder.events, (QStringList{"KeyDown 27", "KeyPress 27", "KeyDown 65", "KeyPress 65",
                                           "KeyDown 88", "KeyDown 32", "KeyPress 32"}));
    // Four keys went in and only the space bar changed the face, so there is one repaint.
    QCOMPARE(paints.count(), 1);
    // The space bar is the key whose release clicks.
    QSignalSpy click(form.button, &Button::Click);
    // Calls the model directly; the returned true says that the key was used.
    QVERIFY(form.button->Model().KeyUp(32, 0));
    QCOMPARE(click.count(), 1);
}

void tst_ButtonEvents::heldSpaceClicksOnce()
{
    Form form;
    QVERIFY(form.Ready());
    form.button->setFocus();
    Recorder recorder(*form.button);

    QTest::keyPress(form.button, Qt::Key_Space);
    // A held key repeats as pairs of release and press marked auto-repeat.
    for (int i = 0; i < 2; ++i) {
        // The last argument marks the event as auto-repeat, which is why these events are built by
        // hand.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(form.button, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(form.button, &press);
        // The repeated release must not lift the face, or the button would flicker and click for
        // as long as the key is held.
        QCOMPARE(form.Look(), QStringLiteral("pressed"));
    }
    QTest::keyRelease(form.button, Qt::Key_Space);

    // Repeated presses are reported and repeated releases are not: one real press and two repeats
    // give three KeyDown and KeyPress pairs, then the real release gives the only KeyUp and Click.
    QCOMPARE(recorder.events,
             (QStringList{"KeyDown 32", "KeyPress 32", "KeyDown 32", "KeyPress 32", "KeyDown 32", "KeyPress 32",
                          "KeyUp 32", "Click"}));
    QCOMPARE(form.Look(), QStringLiteral("normal"));
}

void tst_ButtonEvents::focusChangesFaceOnly()
{
    Form form;
    QVERIFY(form.Ready());
    // Puts the focus elsewhere first, so that the press below is what brings it to the button.
    form.before->setFocus();
    Recorder recorder(*form.button);

    QTest::mousePress(form.button, Qt::LeftButton, {}, Inside);
    QVERIFY(form.button->Model().HasFocus());
    // Starts counting only after the press, whose own repaint is not of interest here.
    QSignalSpy paints(&form.button->Model(), &ButtonModel::faceChanged);

    form.after->setFocus();
    QVERIFY(!form.button->Model().HasFocus());
    QCOMPARE(paints.count(), 1);
    // Losing the focus repaints the face but does not cancel a press in progress.
    QCOMPARE(form.button->Model().PaintedState(), FaceState::Down);

    form.button->setFocus();
    QVERIFY(form.button->Model().HasFocus());
    QCOMPARE(paints.count(), 2);
    QCOMPARE(form.button->Model().PaintedState(), FaceState::Down);
    // Neither change of focus raises an event of its own, so the press is still the only entry.
    QCOMPARE(recorder.events, QStringList{"MouseDown 1"});
    QTest::mouseRelease(form.button, Qt::LeftButton, {}, Inside);
}

void tst_ButtonEvents::accessKey_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("look");
    // A check box toggled by its access key stays down and checked, just as after a mouse click.
    QTest::newRow("enabled") << true << false << 1 << "normal";
    QTest::newRow("disabled") << false << false << 0 << "normal";
    QTest::newRow("check box") << true << true << 1 << "pressed checked";
}

void tst_ButtonEvents::accessKey()
{
    QFETCH(bool, enabled);
    QFETCH(bool, checkBox);
    QFETCH(int, clicks);
    QFETCH(QString, look);

    Form form;
    QVERIFY(form.Ready());
    // The ampersand marks the v, so Alt+V becomes the access key.
    form.button->SetCaption(QStringLiteral("Con&vertir"));
    form.button->SetCheckBoxBehaviour(checkBox);
    // A right press before shows that the access key acts as a left click.
    QTest::mousePress(form.button, Qt::RightButton, {}, Inside);
    QTest::mouseRelease(form.button, Qt::RightButton, {}, Inside);
    // Comes after the right press, which a disabled button would not receive.
    form.button->SetEnabled(enabled);
    QSignalSpy click(form.button, &Button::Click);

    // Sent to the window and not to the button, which shows that the key works without the focus
    // being on the button.
    QTest::keyClick(&form.window, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(click.count(), clicks);
    QCOMPARE(form.Look(), look);
    // The access key left a left press behind: a click without the pointer
    // follows it.
    if (enabled) {
        click.clear();
        form.button->Model().Click();
        QCOMPARE(click.count(), 1);
    }
}

// --- the hover timer ---------------------------------------------------------------

void tst_ButtonEvents::mouseOutOnceAfterLeaving()
{
    Form form;
    QVERIFY(form.Ready());
    QSignalSpy over(form.button, &Button::MouseOver);
    QSignalSpy out(form.button, &Button::MouseOut);

    form.MoveTo(Inside);
    QCOMPARE(over.count(), 1);
    QVERIFY(form.button->OverTimerRunning());
    // Several ticks with the pointer at rest must not raise MouseOut.
    QTest::qWait(20);
    QCOMPARE(out.count(), 0);

    form.MoveTo(QPoint(-20, 10));
    QTRY_COMPARE(out.count(), 1);
    QVERIFY(!form.button->OverTimerRunning());
    QVERIFY(!form.button->Model().IsMouseOver());
    // Gives a timer that had not really stopped the chance to raise a second MouseOut.
    QTest::qWait(30);
    QCOMPARE(out.count(), 1);
    QCOMPARE(over.count(), 1);
}

void tst_ButtonEvents::cutCornerIsNotOver()
{
    Form form;
    QVERIFY(form.Ready());
    // Three pixels are missing at each corner, the corner itself and its neighbour along either
    // edge. With a size of 89 by 25 the far ones are around (88, 24).
    const QPoint corners[] = {{0, 0}, {1, 0}, {0, 1}, {88, 0}, {87, 0}, {88, 1},
                              {0, 24}, {1, 24}, {0, 23}, {88, 24}, {87, 24}, {88, 23}};
    for (const QPoint corner : corners) {
        // Only the position source changes and no mouse event is sent, so the check below is
        // tested by itself, without hover state from earlier moves.
        form.pointer = form.button->mapToGlobal(corner);
        QVERIFY2(!form.button->IsCursorOverControl(), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }
    // The first three points touch the cut from inside, so a cut that was one pixel too large
    // would fail here.
    for (const QPoint inside : {QPoint(2, 0), QPoint(1, 1), QPoint(86, 24), QPoint(44, 12)}) {
        form.pointer = form.button->mapToGlobal(inside);
        QVERIFY(form.button->IsCursorOverControl());
    }
}

void tst_ButtonEvents::coveredPartIsNotOver()
{
    Form form;
    // Declared after form, so it is destroyed first and detaches itself from the window. In the
    // other order the window would try to delete an object on the stack.
    QWidget cover(&form.window);
    // Starts 60 pixels into the button and covers the right part of its 89 pixels, leaving x = 0
    // to 59 free.
    cover.setGeometry(form.button->x() + 60, form.button->y(), 60, 40);
    cover.show();
    cover.raise();
    QVERIFY(form.Ready());
    QSignalSpy out(form.button, &Button::MouseOut);

    form.MoveTo(Inside);
    QVERIFY(form.button->Model().IsMouseOver());
    // Still inside the button's rectangle, but on the part that the other widget covers, so
    // position alone cannot decide the matter.
    form.MoveTo(QPoint(70, 10));
    QVERIFY(!form.button->IsCursorOverControl());
    QTRY_COMPARE(out.count(), 1);
}

// Raising a sibling under a resting pointer sends no leave; the timer's
// periodic full check still finds the button covered.
void tst_ButtonEvents::siblingRaisedOverRestingPointer()
{
    Form form;
    QWidget cover(&form.window);
    cover.setGeometry(form.button->geometry());
    cover.show();
    // The cover was created last and would lie on top, so the button has to be raised before it
    // can be hovered at all.
    form.button->raise();
    QVERIFY(form.Ready());
    QSignalSpy out(form.button, &Button::MouseOut);
    form.MoveTo(Inside);
    QVERIFY(form.button->Model().IsMouseOver());

    cover.raise();
    QTRY_COMPARE(out.count(), 1);
    QVERIFY(!form.button->Model().IsMouseOver());
}

// In both rows the pointer stays where it is; only the button's own state changes.
void tst_ButtonEvents::hiddenOrDisabledWhileHoveredGoesOut_data()
{
    QTest::addColumn<bool>("hide");
    QTest::newRow("disabled") << false;
    QTest::newRow("hidden") << true;
}

void tst_ButtonEvents::hiddenOrDisabledWhileHoveredGoesOut()
{
    QFETCH(bool, hide);
    Form form;
    QVERIFY(form.Ready());
    QSignalSpy out(form.button, &Button::MouseOut);
    form.MoveTo(Inside);
    QVERIFY(form.button->Model().IsMouseOver());

    if (hide)
        form.button->hide();
    else
        form.button->SetEnabled(false);
    // MouseOut is owed even to a button that is no longer visible or enabled, so each MouseOver
    // seen here gets its counterpart and the timer does not run on.
    QTRY_COMPARE(out.count(), 1);
    QVERIFY(!form.button->Model().IsMouseOver());
    QVERIFY(!form.button->OverTimerRunning());
}

void tst_ButtonEvents::movesOverUnchangedFaceDoNotPaint()
{
    Form form;
    QVERIFY(form.Ready());
    // Focus first: the press would otherwise also paint for the focus.
    form.button->setFocus();
    form.MoveTo(Inside);
    // Created after the focus and the first move, since both may repaint the face.
    QSignalSpy paints(&form.button->Model(), &ButtonModel::faceChanged);
    // Ten moves from x = 10 to x = 73, all within the hovered face. None of them changes how it
    // looks.
    for (int x = 10; x < 80; x += 7)
        form.MoveTo(QPoint(x, 12));
    QCOMPARE(paints.count(), 0);

    QTest::mousePress(form.button, Qt::LeftButton, {}, QPoint(80, 12));
    QCOMPARE(paints.count(), 1);
    // The first drag clears the hover, but a lowered face looks the same with and without it, so
    // the count stays at one.
    for (int x = 80; x > 10; x -= 7)
        form.MoveTo(QPoint(x, 12));
    QCOMPARE(paints.count(), 1);
    QTest::mouseRelease(form.button, Qt::LeftButton, {}, QPoint(10, 12));
}

void tst_ButtonEvents::handlerDestroysModel_data()
{
    AddDestroyingInputs();
}

// A handler of the model's event destroys the model while its host lives on:
// the steps after the event are left out, so the host is asked nothing more.
void tst_ButtonEvents::handlerDestroysModel()
{
    QFETCH(QString, event);
    QFETCH(ModelInput, input);
    CountingHost host;
    // On the heap because the handler deletes it while one of its own methods is still running.
    // From the event on, that method must not touch a member or the host.
    auto *model = new ButtonModel(host);
    model->InitProperties();
    model->Show();
    model->Resize(40, 20);
    // A space bar pressed before, so that its release would click.
    model->KeyDown(32, 0);
    const QPointer<ButtonModel> alive(model);
    // Stays at -1 if the handler never runs, a value that the counter cannot reach.
    int askedAtDestruction = -1;
    ConnectEvent(*model, event, [&] {
        delete model;
        // Read after the deletion, so calls made by the destructor are included and only later
        // ones would raise the count.
        askedAtDestruction = host.asked;
    });
    input(*model);
    QVERIFY(!alive);
    QCOMPARE(host.asked, askedAtDestruction);
}

void tst_ButtonEvents::handlerDestroysButton_data()
{
    AddDestroyingInputs();
}

// The same through the widget: a handler of the button's own signal deletes
// the button, and what Qt delivers next goes elsewhere without harm.
void tst_ButtonEvents::handlerDestroysButton()
{
    QFETCH(QString, event);
    QFETCH(ModelInput, input);
    Form form;
    QVERIFY(form.Ready());
    // Becomes null when the button is deleted, unlike form.button, which must not be used after
    // that point.
    QPointer<Button> button(form.button);
    button->Model().KeyDown(32, 0);
    // Connected to the model's signal, which is raised before the widget's own code gets control
    // back, so both layers have to cope with the deletion. A deleted child leaves its parent's
    // list, so the window does not delete it again.
    ConnectEvent(button->Model(), event, [&button] { delete button.data(); });
    input(button->Model());
    QVERIFY(!button);
    // (15, 15) is bare window, up and left of where the button was. The click makes Qt look for
    // the widget under the pointer and would bring out a stale reference to the deleted one.
    QTest::mouseClick(&form.window, Qt::LeftButton, {}, QPoint(15, 15));
}

// These tests create real widgets and windows, so they need the full QApplication that this macro
// sets up.
QTEST_MAIN(tst_ButtonEvents)
#include "tst_buttonevents.moc"

