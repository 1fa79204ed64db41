#pragma once

#include "button.h"
#include "buttongeometry.h"

namespace velmora {

/// Where a shown button's caption and picture stand, from the layout
/// functions and the button's public properties (the layout the model makes
/// for the same values).
inline CaptionLayout ShownLayout(const Button &button)
{
    LayoutInputs in;
    in.FaceWidth = button.width();
    in.FaceHeight = button.height();
    const QSize picture = PictureSizeOf(button.PictureNormal());
    in.PictureWidth = picture.width();
    in.PictureHeight = picture.height();
    in.PicturePosition = button.PicturePosition();
    in.Caption = button.Caption();
    in.HasPicture = !button.PictureNormal().isNull() || !button.PictureOver().isNull();
    const QFont font = button.Font();
    return CaptionLayoutFor(in, CaptionLayout(), [&font](const QString &caption, int width) {
        return MeasureCaptionText(font, caption, width);
    });
}

} // namespace velmora
