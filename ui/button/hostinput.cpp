/*
 * Translates Qt's mouse buttons, modifiers and keys into the qint16 codes the host expects, and
 * decides whether the pointer counts as over the button. Key translation is layered: EventKeyCode
 * asks HostKeyCode first, which tries the keypad table for keypad keys and then the general one. A
 * 0 from a layer means it has no code for the key and hands it on to the next. The functions keep
 * no state, so each answer follows from the arguments alone.
 */
#include "hostinput.h"

#include <QChar>

namespace velmora {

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

// The bits add up, so Shift with Alt gives 5. Modifiers outside these three, such as Meta or the
// keypad flag, leave the mask unchanged.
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
    // Qt reports Shift+Tab as Key_Backtab. Both give 9, so a handler tells them apart by the shift
    // mask.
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
    // Qt numbers digits and letters by their ASCII values, 48 to 57 and 65 to 90, which are also
    // the host's codes, so a cast is enough. Key_A stands for the key with or without Shift.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qint16(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qint16(qtKey);
    // Qt numbers the function keys consecutively, so F1 gives 112 and F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return qint16(112 + (qtKey - Qt::Key_F1));
    return 0;
}

// Keypad digits run from 96 to 105, so keypad 7 gives 103. The 0 for other keys, such as the
// keypad's Enter, sends HostKeyCode on to FixedKeyCode.
qint16 KeypadKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qint16(96 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    // Some layouts put a comma on the keypad's decimal key, so both characters share 110 here,
    // though they differ on the main keyboard (190 and 188).
    case Qt::Key_Period:
    case Qt::Key_Comma: return 110;
    case Qt::Key_Slash: return 111;
    default: return 0;
    }
}

} // namespace

qint16 HostKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad table must come first: FixedKeyCode also knows the digits and would turn keypad 5
    // into 53 instead of 101.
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

// The sources are tried from the most to the least specific. Key_MediaPlay (0x01000080) with no
// text passes them all and ends as 0xE080, which reads as -8064 in a qint16, so callers must
// expect negative codes.
qint16 EventKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (const qint16 code = HostKeyCode(qtKey, modifiers))
        return code;
    // Qt names printable keys by their Unicode value (Qt::Key_Ntilde is
    // U+00D1); the lower-case letter is the one the key types unshifted.
    if (qtKey > 0 && qtKey <= 0xFFFF)
        return qint16(QChar(char16_t(qtKey)).toLower().unicode());
    // Dead keys are numbered above 0xFFFF, so the Unicode branch lets them through to here. They
    // must be caught before the private use fallback, which would accept them too.
    if (const char16_t mark = DeadKeyMark(qtKey))
        return qint16(mark);
    // A null character is refused because it would yield 0, the code for no key. Lower-casing
    // keeps the code the same with and without Shift.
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
    // The rectangle excludes its far edges: a width of 80 accepts x from 0 to 79, and a zero size
    // accepts no point.
    if (!QRect(QPoint(0, 0), probe.Size).contains(probe.Local))
        return false;
    // Emptiness is tested first because an empty region contains no point, and an unshaped button
    // could then never be hovered.
    return probe.Shape.isEmpty() || probe.Shape.contains(probe.Local);
}

int OverTimerIntervalFor(bool underMouseAsQtSees)
{
    return underMouseAsQtSees ? OverTimerRestingInterval : OverTimerInterval;
}

} // namespace velmora
