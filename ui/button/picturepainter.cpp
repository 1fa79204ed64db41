#include "picturepainter.h"

#include "captionpainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

int GreyOf(QRgb pixel)
{
    const double grey =
        std::nearbyint(std::nearbyint(0.3 * qRed(pixel)) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel));
    return std::clamp(int(grey), 0, 255);
}

namespace {

// The picture as the w by h block that is laid onto the surface; parts that
// the picture does not cover take the mask colour.
QImage PictureBlock(const ButtonPicture &picture, int w, int h, ColorRef mask)
{
    QImage block(w, h, QImage::Format_RGB32);
    block.fill(ToQRgb(mask));
    if (picture.image.isNull())
        return block;
    if (picture.icon) {
        QPainter painter(&block);
        painter.drawImage(0, 0, picture.image);
        return block;
    }
    const QImage bitmap = picture.image.format() == QImage::Format_RGB32
                              ? picture.image
                              : picture.image.convertToFormat(QImage::Format_RGB32);
    const int cw = std::min(w, bitmap.width());
    const int ch = std::min(h, bitmap.height());
    for (int y = 0; y < ch; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        std::copy(from, from + cw, reinterpret_cast<QRgb *>(block.scanLine(y)));
    }
    return block;
}

} // namespace

void CompositePicture(QImage &surface, int x, int y, int w, int h, const ButtonPicture &picture,
                      const CompositeOptions &options)
{
    if (w <= 0 || h <= 0 || surface.depth() != 32)
        return;
    // Only the part of the block that lies on the surface is read and written.
    const QRect block = QRect(x, y, w, h).intersected(surface.rect());
    if (block.isEmpty())
        return;
    const QImage p = PictureBlock(picture, w, h, options.mask);
    const QRgb mask = ToQRgb(options.mask) & 0x00FFFFFFu;
    const QRgb tint = options.tint ? ToQRgb(*options.tint) : 0;
    for (int row = block.top(); row <= block.bottom(); ++row) {
        const auto *pictureRow = reinterpret_cast<const QRgb *>(p.constScanLine(row - y));
        auto *surfaceRow = reinterpret_cast<QRgb *>(surface.scanLine(row));
        for (int column = block.left(); column <= block.right(); ++column) {
            const QRgb pixel = pictureRow[column - x];
            if (options.useMaskColor && (pixel & 0x00FFFFFFu) == mask)
                continue;
            QRgb &target = surfaceRow[column];
            if (options.tint) {
                if (!options.darkOnly || qRed(pixel) + qGreen(pixel) + qBlue(pixel) <= 384)
                    target = tint;
            } else if (options.greyscale) {
                const int g = GreyOf(pixel);
                target = qRgb(g, g, g);
            } else if (options.blend) {
                target = qRgb((2 * qRed(pixel) + qRed(target)) / 3,
                              (2 * qGreen(pixel) + qGreen(target)) / 3,
                              (2 * qBlue(pixel) + qBlue(target)) / 3);
            } else {
                target = pixel | 0xFF000000u;
            }
        }
    }
}

namespace {

CompositeOptions Plain(const FaceSnapshot &face)
{
    CompositeOptions options;
    options.mask = face.colors.MaskRgb;
    options.useMaskColor = face.UseMaskColor;
    return options;
}

CompositeOptions Tinted(const FaceSnapshot &face, ColorRef tint, bool darkOnly)
{
    CompositeOptions options = Plain(face);
    options.tint = tint;
    options.darkOnly = darkOnly;
    return options;
}

void Composite(QImage &surface, const FaceSnapshot &face, int x, int y, const ButtonPicture &picture,
               const CompositeOptions &options)
{
    CompositePicture(surface, x, y, face.PictureWidth, face.PictureHeight, picture, options);
}

} // namespace

void PaintPictureRelief(QImage &surface, const FaceSnapshot &face, int offset,
                        const ButtonPicture &picture)
{
    if (face.SpecialEffect <= 0)
        return;
    const DerivedColors &c = face.colors;
    ColorRef base = c.FaceColor;
    if (face.ButtonType == 3)
        base = c.TintColor;
    else if (offset == -1 && face.ColorScheme != 2)
        base = c.HotFillColor;
    const ColorRef light = NudgeColor(base, 40, false, face.SoftBevel);
    const ColorRef dark = NudgeColor(base, -40, false, face.SoftBevel);
    const bool sunken = face.SpecialEffect == 2;
    const int L = face.PictureLeft;
    const int T = face.PictureTop;
    Composite(surface, face, L + 1 + offset, T + 1 + offset, picture,
              Tinted(face, sunken ? light : dark, false));
    if (face.SpecialEffect == 1 || sunken)
        Composite(surface, face, L - 1 + offset, T - 1 + offset, picture,
                  Tinted(face, sunken ? dark : light, false));
}

void PaintPicture(QImage &surface, const FaceSnapshot &face, int mode)
{
    if (!face.PictureNormal)
        return;
    const ButtonPicture &normal = *face.PictureNormal;
    const DerivedColors &c = face.colors;
    const int L = face.PictureLeft;
    const int T = face.PictureTop;
    const int type = face.ButtonType;
    switch (mode) {
    case PictureUp:
        if (!face.IsMouseOver) {
            PaintPictureRelief(surface, face, 0, normal);
            CompositeOptions options = Plain(face);
            options.greyscale = face.UseGreyscale;
            options.blend = type == 9;
            Composite(surface, face, L, T, normal, options);
        } else if (type == 9) {
            PaintPictureRelief(surface, face, -1, normal);
            Composite(surface, face, L + 1, T + 1, normal, Tinted(face, c.ShadowColor, false));
            Composite(surface, face, L - 1, T - 1, normal, Plain(face));
        } else {
            const ButtonPicture &hover = face.PictureOver ? *face.PictureOver : normal;
            PaintPictureRelief(surface, face, 0, hover);
            Composite(surface, face, L, T, hover, Plain(face));
        }
        break;
    case PictureDown:
        if (face.PictureOver && type != 9) {
            const int d = type == 5 ? 0 : 1;
            Composite(surface, face, L + d, T + d, *face.PictureOver, Plain(face));
        } else if (type == 5 || type == 9) {
            PaintPictureRelief(surface, face, 0, normal);
            Composite(surface, face, L, T, normal, Plain(face));
        } else {
            PaintPictureRelief(surface, face, 1, normal);
            Composite(surface, face, L + 1, T + 1, normal, Plain(face));
        }
        break;
    case PictureDisabled:
        if (type == 3) {
            CompositeOptions options = Plain(face);
            options.greyscale = true;
            Composite(surface, face, L + 1, T + 1, normal, options);
        } else if (type == 5 || type == 6 || type == 9) {
            const ColorRef tint =
                type == 9 ? NudgeColor(c.ShadowColor, 13, false, face.SoftBevel) : c.ShadowColor;
            Composite(surface, face, L, T, normal, Tinted(face, tint, true));
        } else {
            Composite(surface, face, L + 1, T + 1, normal, Tinted(face, c.HighlightColor, true));
            Composite(surface, face, L, T, normal, Tinted(face, c.ShadowColor, true));
        }
        break;
    default:
        break;
    }
    if (face.PicturePosition == 4)
        PaintCaption(surface, face, face.CaptionMode);
}

} // namespace velmora
