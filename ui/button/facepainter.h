#pragma once

#include "facesnapshot.h"

namespace velmora {

/// Fills the face, draws the face of the button type in the up, down or
/// disabled look with its caption and focus marking, then the picture. The
/// surface must be a 32-bit image; it is drawn at whatever size it has.
FacePaintOutcome DrawFace(QImage &surface, const FaceSnapshot &face);

/// A face painted at a device pixel ratio: base (a face painted per logical
/// pixel without its caption and pictures) enlarged pixel for pixel, so the
/// face's pixel rules hold per logical pixel, and the caption and picture
/// drawings laid over it, in order, at the device's resolution.
QImage DeviceFace(const QImage &base, const std::vector<DeviceDraw> &draws, qreal devicePixelRatio);

} // namespace velmora
