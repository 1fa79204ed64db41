#pragma once

#include "facesnapshot.h"

namespace velmora {

/// Fills the face, draws the face of the button type in the up, down or
/// disabled look with its caption and focus marking, then the picture. The
/// surface must be a 32-bit image; it is drawn at whatever size it has.
FacePaintOutcome DrawFace(QImage &surface, const FaceSnapshot &face);

} // namespace velmora
