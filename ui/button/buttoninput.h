#pragma once

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <Qt>

/// The host's key codes the button reacts to.
namespace HostKey {
inline constexpr qint16 Space = 32;
inline constexpr qint16 Left = 37;
inline constexpr qint16 Up = 38;
inline constexpr qint16 Right = 39;
inline constexpr qint16 Down = 40;
} // namespace HostKey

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
/// the host has no code for. modifiers tells the keypad's digits and
/// operators from the main keyboard's.
qint16 HostKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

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

/// The hover timer asks the window system where the pointer is (a round trip
/// or two on X11) at least every this many ticks while the pointer rests over
/// the button; in between, Qt's own enter and leave tracking stands in.
inline constexpr int FullPointerCheckTicks = 10;

/// Whether a hover-timer tick must ask the window system: when Qt no longer
/// sees the pointer over the button, or when the last full check is
/// FullPointerCheckTicks ticks old (for what Qt does not report as leaving: a
/// sibling raised over the button, a shape changed under a resting pointer).
bool NeedsFullPointerCheck(bool underMouseAsQtSees, int ticksSinceFullCheck);
