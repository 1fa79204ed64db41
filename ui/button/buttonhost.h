#pragma once

#include "buttoncolors.h"

#include <QChar>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

namespace velmora {

/// What a ButtonModel asks of the place it lives in: the container's ambient
/// values, the facts of the window system, and the effects of its steps. The
/// Button widget is the run-time host; a test or a review tool may be another.
class ButtonHost
{
public:
    virtual ~ButtonHost() = default;

    // The container's ambient values.
    /// True while the window is being designed; setters then keep the hover
    /// colours in step with the normal ones and type 5 turns the font bold.
    virtual bool DesignMode() const = 0;
    /// The instance's name, the caption of a new instance.
    virtual QString InstanceName() const = 0;
    /// The font a new instance starts with.
    virtual QFont ContainerFont() const = 0;
    /// True while the button is the container's default button.
    virtual bool DefaultButton() const = 0;
    /// The parent window's current background and text colours (scheme 4).
    virtual ColorRef ParentBackground() const = 0;
    virtual ColorRef ParentText() const = 0;

    // The window system.
    /// True when the window under the pointer's current screen position is
    /// the control's own.
    virtual bool IsCursorOverControl() const = 0;
    /// Device pixels per logical pixel of the screen the control shows on.
    virtual qreal DevicePixelRatio() const = 0;
    /// Copies the parent's pixels under the control into image, from its
    /// top-left corner.
    virtual void CaptureParent(QImage &image) = 0;

    // Effects.
    /// The retained surface changed; show it at the next repaint.
    virtual void SurfaceChanged() = 0;
    /// Show the surface on the screen at once.
    virtual void ShowSurfaceNow() = 0;
    virtual void SetWindowEnabled(bool enabled) = 0;
    virtual void SetWindowShape(const QRegion &shape) = 0;
    virtual void SetSurfaceFont(const QFont &font) = 0;
    /// The pointer to show over the control: pointerNumber as MousePointer
    /// numbers it, the custom image for 99, the hand when hand is set.
    virtual void SetPointer(qint16 pointerNumber, const QImage &icon, bool hand) = 0;
    /// The access key (lower case), or a null QChar for none.
    virtual void SetAccessKey(QChar key) = 0;
    /// Moves the keyboard focus to the next (or previous) control.
    virtual void MoveFocus(bool next) = 0;
    virtual void StartOverTimer() = 0;
    virtual void StopOverTimer() = 0;
    /// The saved form is out of date: name is the property that changed.
    virtual void MarkChanged(const char *name) = 0;
    /// A click, a key or the access key turned Value over in check-box mode
    /// (the setter reports through MarkChanged instead).
    virtual void ValueToggled() = 0;

    // The control's events, raised before the model acts; what a handler
    // writes into the arguments is what the model then uses.
    virtual void RaiseClick() = 0;
    virtual void RaiseMouseDown(qint16 &button, qint16 &shift, float &x, float &y) = 0;
    virtual void RaiseMouseMove(qint16 &button, qint16 &shift, float &x, float &y) = 0;
    virtual void RaiseMouseUp(qint16 &button, qint16 &shift, float &x, float &y) = 0;
    virtual void RaiseKeyPress(qint16 &keyAscii) = 0;
    virtual void RaiseKeyDown(qint16 &keyCode, qint16 &shift) = 0;
    virtual void RaiseKeyUp(qint16 &keyCode, qint16 &shift) = 0;
    virtual void RaiseMouseOver() = 0;
    virtual void RaiseMouseOut() = 0;
    virtual void RaiseAccessKeyPressed() = 0;
};

} // namespace velmora
