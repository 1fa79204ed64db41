#pragma once

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
#include <Qt>

namespace velmora {

/// The host's key codes the button reacts to.
namespace HostKey {
/// Return and the keypad's Enter share the host's code.
inline constexpr qint16 Return = 13;
inline constexpr qint16 Space = 32;
inline constexpr qint16 Left = 37;
inline constexpr qint16 Up = 38;
inline constexpr qint16 Right = 39;
inline constexpr qint16 Down = 40;
} // namespace HostKey

/// True for the keys that press a focused button: held down they show it
/// pressed, released they click it.
constexpr bool PressesButton(qint16 keyCode)
{
    return keyCode == HostKey::Space || keyCode == HostKey::Return;
}

/// The host's mouse-button masks.
namespace HostMouse {
inline constexpr qint16 Left = 1;
inline constexpr qint16 Right = 2;
inline constexpr qint16 Middle = 4;
} // namespace HostMouse

/// The host's mask of the left, right and middle buttons in buttons (1, 2
/// and 4, added together); the extra buttons have no host mask and count 0.
qint16 HostMouseButtons(Qt::MouseButtons buttons);

/// The host's shift mask of modifiers: 1 Shift, 2 Ctrl, 4 Alt.
qint16 HostShiftMask(Qt::KeyboardModifiers modifiers);

/// The host's key code (a Windows virtual-key code) of a Qt key; 0 for a key
/// the host's table has no code for. modifiers tells the keypad's digits and
/// operators from the main keyboard's.
qint16 HostKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// The code KeyDown and KeyUp carry: the host's key code where its table has
/// one; otherwise a code of the key's own that stays the same from press to
/// press: its Unicode value (ñ 241, ç 231, ¡ 161), the combining mark of a
/// dead key (a dead acute is U+0301), the first character it types, or, for a
/// key that types nothing, a code in Unicode's private use area made from
/// Qt's number for it. 0 (which a KeyDown handler sets to mean "no key") only
/// when Qt names no key at all.
qint16 EventKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);

/// What decides whether the pointer is over a button, gathered so the
/// decision needs no widget.
struct PointerProbe
{
    /// The widget under the pointer's screen position is the button itself
    /// (a window on top of it, or its parent where its shape is cut, is not).
    bool ButtonUnderPointer = false;
    bool Visible = false;
    bool Enabled = false;
    QSize Size;
    /// The window shape; empty for the whole rectangle.
    QRegion Shape;
    /// The pointer in the button's own coordinates.
    QPoint Local;
};

/// True when the pointer counts as over the button: the button is the widget
/// under it, shown, enabled, and the point lies in its rectangle and shape.
bool PointerOverButton(const PointerProbe &probe);

/// The hover timer's interval while the pointer's whereabouts are in
/// question: from the first sight of the pointer, after Qt reports it leaving,
/// and while a held button drags it outside.
inline constexpr int OverTimerInterval = 3;
/// The interval while Qt sees the pointer over the button. Qt reports leaving
/// at once, and the timer then goes back to OverTimerInterval; the ticks in
/// between only catch what Qt does not report (a sibling raised over the
/// button, a shape changed under a resting pointer), and asking the window
/// system 333 times a second for those would cost more than a resting
/// pointer may.
inline constexpr int OverTimerRestingInterval = 30;

/// The hover timer's next interval.
int OverTimerIntervalFor(bool underMouseAsQtSees);

} // namespace velmora
