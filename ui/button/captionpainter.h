#pragma once

#include "facesnapshot.h"

namespace velmora {

/// Draws the caption in mode 0 to 7 with its relief; the caller records mode
/// as the new CaptionMode.
void PaintCaption(QImage &surface, const FaceSnapshot &face, int mode);

/// The SpecialEffect copies of the caption around rect.
void PaintCaptionRelief(QImage &surface, const FaceSnapshot &face, const QRect &rect);

/// The caption text of face in one colour inside rect, or its drawing kept in
/// face.captionDraws when that is set.
void DrawFaceCaption(QImage &surface, const FaceSnapshot &face, const QRect &rect, ColorRef colour);

/// The whole caption in one colour inside rect: word-wrapped at wrapWidth
/// (rect's width when negative), centred line by line from the top, clipped to
/// rect, "&" marking the access key.
void DrawCaptionText(QImage &surface, const QString &caption, const QFont &font, const QRect &rect,
                     ColorRef colour, int wrapWidth = -1);

} // namespace velmora
