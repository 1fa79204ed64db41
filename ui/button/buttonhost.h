#pragma once

#include "buttoncolors.h"

#include <QChar>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

namespace velmora {

/// What a ButtonModel needs of the window it lives in: the container's
/// ambient values, the facts of the window system, and what only a window
/// can do (show the face, take the shape, the font, the pointer, the access
/// key and the focus). The model reports everything else through its own
/// signals. The Button widget is the run-time host; a test or a review tool
/// may be another.
class ButtonHost
{
public:
    virtual ~ButtonHost() = default;

    // The container's ambient values.
    /// True while the window is being designed; setters then keep the hover
    /// colours in step with the normal ones and the CaptionFrame type turns
    /// the font bold.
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

    // What only the window can do.
    /// Show the face on the screen at once, not at the next repaint.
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
};

} // namespace velmora
