#pragma once

#include "facesnapshot.h"

namespace velmora {

/// The picture of the look (0 up, 1 down, 2 disabled); at PicturePosition 4
/// also the caption again, in face.CaptionMode, over the picture.
void PaintPicture(QImage &surface, const FaceSnapshot &face, int mode);

/// The SpecialEffect silhouettes of picture around its box moved by offset.
void PaintPictureRelief(QImage &surface, const FaceSnapshot &face, int offset,
                        const ButtonPicture &picture);

/// Lays the w by h top-left block of picture onto the surface at (x, y):
/// mask-coloured pixels leave the surface alone; the rest are copied, made
/// grey, blended two-thirds over the surface, or replaced by the tint.
void CompositePicture(QImage &surface, int x, int y, int w, int h, const ButtonPicture &picture,
                      const CompositeOptions &options);

/// Lays draw onto device, a surface of devicePixelRatio device pixels per
/// logical pixel, from the picture at that resolution: the device pixels of
/// draw.box take the same rules as CompositePicture, with the edges of a
/// scaled picture blended by how much of each pixel the picture covers.
void CompositePictureOnDevice(QImage &device, qreal devicePixelRatio, const PictureDraw &draw);

/// The grey of a picture pixel in greyscale copies.
int GreyOf(QRgb pixel);

} // namespace velmora
