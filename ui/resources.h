#pragma once

#include <QImage>
#include <QSize>
#include <QString>

/// Registers the window's pictures (":/velmora/..."). The resource file is
/// linked from a static library, which the linker would otherwise drop as
/// unused; calling this more than once is harmless.
void InitVelmoraResources();

/// The window's picture `name` (such as "logo.png") for a screen of
/// devicePixelRatio: on a screen scaled beyond 100 % its "@2x" version, which
/// Qt reads with a device pixel ratio of 2, when there is one; else the
/// picture itself.
QImage VelmoraPicture(const QString &name, qreal devicePixelRatio);

/// picture stretched to logicalSize for a screen of devicePixelRatio: one
/// picture pixel per device pixel, so nothing enlarges it again when drawn.
QImage StretchPicture(const QImage &picture, const QSize &logicalSize, qreal devicePixelRatio);

/// The part of picture that an area of logicalSize shows from the picture's
/// top left corner, for a screen of devicePixelRatio; the rest is dropped.
/// A picture made for another ratio is brought to this one.
QImage CropPicture(const QImage &picture, const QSize &logicalSize, qreal devicePixelRatio);
