// The one place where mouse, keyboard, focus and the hover timer turn into
// the button's state changes, face paints and events.

#include "buttoninput.h"

#include "button.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

// --- the host's codes ---------------------------------------------------------

qint16 HostMouseButtons(Qt::MouseButtons buttons)
{
    qint16 mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= HostMouse::Left;
    if (buttons & Qt::RightButton)
        mask |= HostMouse::Right;
    if (buttons & Qt::MiddleButton)
        mask |= HostMouse::Middle;
    return mask;
}

qint16 HostShiftMask(Qt::KeyboardModifiers modifiers)
{
    qint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

namespace {

/// Keys whose host code does not depend on the keypad.
qint16 FixedKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return HostKey::Space;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return HostKey::Left;
    case Qt::Key_Up: return HostKey::Up;
    case Qt::Key_Right: return HostKey::Right;
    case Qt::Key_Down: return HostKey::Down;
    case Qt::Key_Select: return 41;
    case Qt::Key_Printer: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // The punctuation keys, shifted or not, as they lie on a US keyboard.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: break;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qint16(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return qint16(112 + (qtKey - Qt::Key_F1));
    return 0;
}

qint16 KeypadKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qint16(96 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma: return 110;
    case Qt::Key_Slash: return 111;
    default: return 0;
    }
}

} // namespace

qint16 HostKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        if (const qint16 code = KeypadKeyCode(qtKey))
            return code;
    }
    return FixedKeyCode(qtKey);
}

namespace {

/// The combining mark a dead key puts on the next letter.
char16_t DeadKeyMark(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Dead_Grave: return 0x0300;
    case Qt::Key_Dead_Acute: return 0x0301;
    case Qt::Key_Dead_Circumflex: return 0x0302;
    case Qt::Key_Dead_Tilde: return 0x0303;
    case Qt::Key_Dead_Macron: return 0x0304;
    case Qt::Key_Dead_Breve: return 0x0306;
    case Qt::Key_Dead_Abovedot: return 0x0307;
    case Qt::Key_Dead_Diaeresis: return 0x0308;
    case Qt::Key_Dead_Abovering: return 0x030A;
    case Qt::Key_Dead_Doubleacute: return 0x030B;
    case Qt::Key_Dead_Caron: return 0x030C;
    case Qt::Key_Dead_Cedilla: return 0x0327;
    case Qt::Key_Dead_Ogonek: return 0x0328;
    case Qt::Key_Dead_Iota: return 0x0345;
    case Qt::Key_Dead_Belowdot: return 0x0323;
    case Qt::Key_Dead_Hook: return 0x0309;
    case Qt::Key_Dead_Horn: return 0x031B;
    default: return 0;
    }
}

} // namespace

qint16 EventKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (const qint16 code = HostKeyCode(qtKey, modifiers))
        return code;
    // Qt names printable keys by their Unicode value (Qt::Key_Ntilde is
    // U+00D1); the lower-case letter is the one the key types unshifted.
    if (qtKey > 0 && qtKey <= 0xFFFF)
        return qint16(QChar(char16_t(qtKey)).toLower().unicode());
    if (const char16_t mark = DeadKeyMark(qtKey))
        return qint16(mark);
    if (!text.isEmpty() && !text.at(0).isNull())
        return qint16(text.at(0).toLower().unicode());
    // Keys that type nothing (media, launch, unknown keys) get a code in
    // Unicode's private use area, from where Qt numbers them.
    if (qtKey > 0xFFFF)
        return qint16((qtKey & 0xFFFF0000) == 0x01000000 && (qtKey & 0xF000) == 0
                          ? 0xE000 + (qtKey & 0x0FFF)
                          : 0xF000 + (qtKey & 0x0FFF));
    return 0;
}

bool PointerOverButton(const PointerProbe &probe)
{
    if (!probe.ButtonUnderPointer || !probe.Visible || !probe.Enabled)
        return false;
    if (!QRect(QPoint(0, 0), probe.Size).contains(probe.Local))
        return false;
    return probe.Shape.isEmpty() || probe.Shape.contains(probe.Local);
}

int OverTimerIntervalFor(bool underMouseAsQtSees)
{
    return underMouseAsQtSees ? OverTimerRestingInterval : OverTimerInterval;
}

// --- the button's input ----------------------------------------------------------

namespace {

QPoint GlobalPoint(const QMouseEvent *event)
{
    return event->globalPosition().toPoint();
}

} // namespace

void Button::InitInput()
{
    // Moves without a button held are what show the hover look.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_overTimer = new QTimer(this);
    m_overTimer->setInterval(OverTimerInterval);
    m_overTimer->setTimerType(Qt::PreciseTimer);
    connect(m_overTimer, &QTimer::timeout, this, &Button::OverTimerTick);
}

bool Button::OverTimerRunning() const
{
    return m_overTimer->isActive();
}

void Button::SetCursorPositionSource(CursorPositionSource source)
{
    m_cursorPositionSource = std::move(source);
}

bool Button::IsOverControlAt(QPoint globalPos) const
{
    PointerProbe probe;
    probe.ButtonUnderPointer = QApplication::widgetAt(globalPos) == this;
    probe.Visible = isVisible();
    probe.Enabled = isEnabled();
    probe.Size = size();
    probe.Shape = mask();
    probe.Local = mapFromGlobal(globalPos);
    return PointerOverButton(probe);
}

bool Button::IsCursorOverControl() const
{
    // Hidden and disabled buttons never count; deciding that first spares the
    // window-system queries on the timer's ticks.
    if (!isVisible() || !isEnabled())
        return false;
    return IsOverControlAt(m_cursorPositionSource ? m_cursorPositionSource() : QCursor::pos());
}

void Button::mousePressEvent(QMouseEvent *event)
{
    qint16 pressed = HostMouseButtons(event->button());
    if (pressed == 0) {
        // The extra buttons have no host mask: the host never reports them.
        event->ignore();
        return;
    }
    // A click is a press and a release of the same button over the control;
    // a second button pressed meanwhile starts none of its own.
    m_clickButton = HostMouseButtons(event->buttons() & ~event->button()) == 0 ? event->button()
                                                                              : Qt::NoButton;
    MousePressSteps(pressed, HostShiftMask(event->modifiers()), float(event->position().x()),
                    float(event->position().y()));
}

void Button::MousePressSteps(qint16 button, qint16 shift, float x, float y)
{
    const QPointer<Button> alive(this);
    emit MouseDown(button, shift, x, y);
    if (!alive)
        return;
    m_lastMouseButton = quint8(button);
    if (button != HostMouse::Right)
        PaintFace(FaceState::Down, false);
}

void Button::mouseMoveEvent(QMouseEvent *event)
{
    qint16 button = HostMouseButtons(event->buttons());
    qint16 shift = HostShiftMask(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    const QPointer<Button> alive(this);
    emit MouseMove(button, shift, x, y);
    if (!alive || button >= 2)
        return;
    // The move carries where the pointer is; only the window under it is
    // asked for.
    if (!IsOverControlAt(GlobalPoint(event))) {
        // A held button keeps sending moves from outside: the face comes up.
        // Qt reports no leave until the release, so the timer looks closely.
        if (m_overTimer->isActive() && m_overTimer->interval() != OverTimerInterval)
            m_overTimer->start(OverTimerInterval);
        PaintFace(FaceState::Up, false);
        return;
    }
    if (button == 0 && !m_isMouseOver) {
        m_overTimer->start(OverTimerInterval);
        SetIsMouseOver(true);
        PaintFace(FaceState::Up, true);
        emit MouseOver();
    } else if (button == HostMouse::Left) {
        // The pressed face is drawn in the hover colours, and the button then
        // counts as not hovered until the next move without a button.
        SetIsMouseOver(true);
        PaintFace(FaceState::Down, false);
        SetIsMouseOver(false);
    }
}

void Button::mouseReleaseEvent(QMouseEvent *event)
{
    qint16 button = HostMouseButtons(event->button());
    if (button == 0) {
        event->ignore();
        return;
    }
    const bool completesClick = event->button() == m_clickButton;
    if (completesClick)
        m_clickButton = Qt::NoButton;
    qint16 shift = HostShiftMask(event->modifiers());
    float x = float(event->position().x());
    float y = float(event->position().y());
    const QPointer<Button> alive(this);
    emit MouseUp(button, shift, x, y);
    if (!alive)
        return;
    if (button != HostMouse::Right)
        PaintFace(FaceState::Up, false);
    if (completesClick && IsOverControlAt(GlobalPoint(event)))
        ClickSteps();
}

void Button::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (HostMouseButtons(event->button()) == 0) {
        event->ignore();
        return;
    }
    // The second click of a double click is reported as this press alone; it
    // does not arm a click, so its release raises MouseUp but no Click.
    if (m_lastMouseButton != HostMouse::Left)
        return;
    // Qt already sends the release that follows to this widget (the press
    // grabbed the mouse implicitly), so no capture is needed here.
    MousePressSteps(HostMouse::Left, 0, 0.0f, 0.0f);
}

void Button::ClickSteps()
{
    if (m_lastMouseButton != HostMouse::Left || !m_enabled)
        return;
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    PaintFace(FaceState::Up, true);
    // On the screen before the handlers run: a handler may keep the event
    // loop busy for a while.
    repaint();
    emit Click();
}

void Button::AccessKeyArrived()
{
    const QPointer<Button> alive(this);
    emit AccessKeyPressed();
    if (!alive)
        return;
    m_lastMouseButton = HostMouse::Left;
    ClickSteps();
}

void Button::keyPressEvent(QKeyEvent *event)
{
    qint16 keyCode = EventKeyCode(event->key(), event->modifiers(), event->text());
    qint16 shift = HostShiftMask(event->modifiers());
    const QPointer<Button> alive(this);
    bool handled = false;
    // Held keys repeat their key-down, as the host's do: the face stays down
    // and an arrow moves the focus again.
    if (keyCode != 0) {
        emit KeyDown(keyCode, shift);
        if (!alive)
            return;
        m_lastKeyCode = keyCode;
        switch (keyCode) {
        case HostKey::Space:
            PaintFace(FaceState::Down, false);
            handled = true;
            break;
        case HostKey::Left:
        case HostKey::Up:
            focusNextPrevChild(false);
            handled = true;
            break;
        case HostKey::Right:
        case HostKey::Down:
            focusNextPrevChild(true);
            handled = true;
            break;
        default:
            break;
        }
        if (!alive)
            return;
    }
    // Alt combinations are menu and access keys, not characters.
    if (!(event->modifiers() & Qt::AltModifier)) {
        const QString text = event->text();
        for (const QChar c : text) {
            qint16 keyAscii = qint16(c.unicode());
            emit KeyPress(keyAscii);
            if (!alive)
                return;
        }
    }
    // Enter, Esc and the rest go on to the window, which may act on them.
    event->setAccepted(handled);
}

void Button::keyReleaseEvent(QKeyEvent *event)
{
    // The host sends no key-up between the repeats of a held key; only the
    // real release counts, so holding the space bar clicks once.
    if (event->isAutoRepeat())
        return;
    qint16 keyCode = EventKeyCode(event->key(), event->modifiers(), event->text());
    if (keyCode == 0) {
        event->ignore();
        return;
    }
    qint16 shift = HostShiftMask(event->modifiers());
    const QPointer<Button> alive(this);
    emit KeyUp(keyCode, shift);
    if (!alive)
        return;
    if (m_lastKeyCode != HostKey::Space || keyCode != HostKey::Space) {
        event->ignore();
        return;
    }
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    PaintFace(FaceState::Up, false);
    repaint();
    emit Click();
}

void Button::focusInEvent(QFocusEvent *event)
{
    SetHasFocus(true);
    PaintFace(m_paintedState, true);
    QWidget::focusInEvent(event);
}

void Button::focusOutEvent(QFocusEvent *event)
{
    SetHasFocus(false);
    PaintFace(m_paintedState, true);
    QWidget::focusOutEvent(event);
}

void Button::leaveEvent(QEvent *event)
{
    if (m_overTimer->isActive())
        m_overTimer->start(OverTimerInterval);
    QWidget::leaveEvent(event);
}

void Button::OverTimerTick()
{
    if (IsCursorOverControl()) {
        const int interval = OverTimerIntervalFor(underMouse());
        if (m_overTimer->interval() != interval)
            m_overTimer->start(interval);
        return;
    }
    m_overTimer->stop();
    SetIsMouseOver(false);
    PaintFace(FaceState::Up, true);
    emit MouseOut();
}
