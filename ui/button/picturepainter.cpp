/*
 * Draws a button's picture for its up, pressed and disabled states, with relief copies beneath it
 * where the state calls for them. PaintPicture chooses picture, offset and options, and each copy
 * goes through Composite, which either writes it to the surface at one pixel per logical pixel or,
 * when the face carries a deviceDraws list, appends it there as a PictureDraw.
 * CompositePictureOnDevice renders such a record at the device's resolution, with the same
 * precedence of tint, greyscale, blend and plain copy. Copies overlap and blending reads what lies
 * beneath, so records must be rendered in the order they were added.
 */
#include "picturepainter.h"

#include "buttonmetrics.h"
#include "captionpainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

// The red share is rounded on its own before the rest is added, and this shows in the result: (2,
// 1, 0) gives 0.6, rounded to 1, plus 0.59, rounded to 2, where a single rounding of 1.19 would
// give 1.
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
    // A null image leaves a block of pure mask colour: invisible when the mask is keyed out, a
    // solid rectangle when it is not.
    if (picture.image.isNull())
        return block;
    // The painter honours the icon's alpha, so half-transparent edges mix with the mask colour.
    // Such mixtures no longer equal the mask and are therefore drawn.
    if (picture.icon) {
        QPainter painter(&block);
        painter.drawImage(0, 0, picture.image);
        return block;
    }
    const QImage bitmap = picture.image.format() == QImage::Format_RGB32
                              ? picture.image
                              : picture.image.convertToFormat(QImage::Format_RGB32);
    // The bitmap is cropped, not scaled: in a block 16 wide, a 24-pixel bitmap loses its right 8
    // columns and a 10-pixel one leaves 6 columns of mask colour.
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
    // Rows are accessed as 32-bit QRgb values below, so a surface of another depth is left
    // untouched.
    if (w <= 0 || h <= 0 || surface.depth() != 32)
        return;
    // Only the part of the block that lies on the surface is read and written.
    const QRect block = QRect(x, y, w, h).intersected(surface.rect());
    if (block.isEmpty())
        return;
    const QImage p = PictureBlock(picture, w, h, options.mask);
    // The top byte is stripped here and from each pixel, so that only the colour decides whether a
    // pixel is keyed out.
    const QRgb mask = ToQRgb(options.mask) & 0x00FFFFFFu;
    const QRgb tint = options.tint ? ToQRgb(*options.tint) : 0;
    for (int row = block.top(); row <= block.bottom(); ++row) {
        const auto *pictureRow = reinterpret_cast<const QRgb *>(p.constScanLine(row - y));
        auto *surfaceRow = reinterpret_cast<QRgb *>(surface.scanLine(row));
        for (int column = block.left(); column <= block.right(); ++column) {
            // Indexing from x, not from the clipped edge, keeps the picture in place: with x at
            // -3, surface column 0 reads picture column 3.
            const QRgb pixel = pictureRow[column - x];
            // Keying precedes the effects, so a tinted copy takes the picture's outline rather
            // than filling its whole box.
            if (options.useMaskColor && (pixel & 0x00FFFFFFu) == mask)
                continue;
            QRgb &target = surfaceRow[column];
            if (options.tint) {
                // With darkOnly, pixels whose channels average more than 128 (a sum above 384) are
                // not tinted but skipped, and the surface shows through.
                if (!options.darkOnly || qRed(pixel) + qGreen(pixel) + qBlue(pixel) <= 384)
                    target = tint;
            } else if (options.greyscale) {
                const int g = GreyOf(pixel);
                target = qRgb(g, g, g);
            } else if (options.blend) {
                // Two parts picture to one part surface, with the fraction dropped: 200 over 50
                // gives (400 + 50) / 3 = 150.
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

// The device pixels whose logical pixel lies in [from, from + length).
std::pair<int, int> DeviceSpan(int from, int length, qreal ratio)
{
    // Both ends are rounded up by the same rule, so neighbouring spans meet without gap or
    // overlap. At ratio 1.5, logical 1 with length 3 starts at ceil(1.5) = 2 and ends before
    // ceil(6) = 6, which makes 4 device pixels.
    const int first = int(std::ceil(from * ratio));
    return {first, int(std::ceil((from + length) * ratio)) - first};
}

// The picture block of draw at the device's resolution, premultiplied: its
// alpha is how much of each device pixel is picture rather than mask colour.
QImage DeviceBlock(const PictureDraw &draw, QSize size, qreal ratio)
{
    const CompositeOptions &options = draw.options;
    // The forced alpha lets the mask be compared directly with the opaque pixels of an icon's
    // block.
    const QRgb mask = ToQRgb(options.mask) | 0xFF000000u;
    QImage block(size, QImage::Format_ARGB32_Premultiplied);
    const QImage &image = draw.picture.image;
    if (draw.picture.icon) {
        // An icon lies over the mask colour as it does per logical pixel; only
        // then is the mask colour keyed out.
        block.fill(mask);
        if (!image.isNull()) {
            QPainter painter(&block);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(ratio, ratio);
            painter.drawImage(QPointF(0, 0), image);
        }
        // Zero is fully transparent in premultiplied form, and the caller skips pixels with zero
        // alpha. Only exact matches are keyed, so smoothed edges mixed with the mask colour stay.
        if (options.useMaskColor)
            for (int y = 0; y < block.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(block.scanLine(y));
                for (int x = 0; x < block.width(); ++x)
                    if (row[x] == mask)
                        row[x] = 0;
            }
        return block;
    }
    // Areas the bitmap does not cover must behave like the mask colour: transparent when it is
    // keyed out, solid when it is not.
    block.fill(options.useMaskColor ? 0u : mask);
    if (image.isNull())
        return block;
    // A bitmap's pixels are keyed before it is scaled, so that its edges fade
    // into the surface instead of into the mask colour.
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The painter would otherwise apply the bitmap's own ratio as well, although scale below
    // already divides by it. That ratio is read from image, which keeps it.
    source.setDevicePixelRatio(1.0);
    if (options.useMaskColor)
        for (int y = 0; y < source.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                if ((row[x] | 0xFF000000u) == mask)
                    row[x] = 0;
        }
    // Scaled from the bitmap's own resolution to the device's: a bitmap made
    // for this ratio is copied pixel for pixel.
    const qreal scale = ratio / image.devicePixelRatio();
    QPainter painter(&block);
    // Source mode replaces the block's pixels, so a bitmap's partial alpha arrives as it is
    // instead of mixing with the mask colour filled in above.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The tolerance absorbs rounding in the division, and an unscaled bitmap then avoids
    // smoothing. A bitmap of ratio 2 on a device of ratio 2 has scale 1, while a 20-pixel one of
    // ratio 1 at 1.5 is drawn 30 pixels wide.
    if (std::abs(scale - 1.0) < 1e-9) {
        painter.drawImage(0, 0, source);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, source.width() * scale, source.height() * scale), source);
    }
    return block;
}

// Weights ink by a and under by the rest of 255, and the 127 rounds to the nearest value: ink 200
// over 100 at 128 gives 38427 / 255 = 150. At 255 the result is ink, at 0 it is under.
int Mix(int ink, int under, int a) { return (ink * a + under * (255 - a) + 127) / 255; }

} // namespace

void CompositePictureOnDevice(QImage &device, qreal devicePixelRatio, const PictureDraw &draw)
{
    const QRect &box = draw.box;
    if (box.width() <= 0 || box.height() <= 0 || device.depth() != 32)
        return;
    const auto [left, width] = DeviceSpan(box.left(), box.width(), devicePixelRatio);
    const auto [top, height] = DeviceSpan(box.top(), box.height(), devicePixelRatio);
    const QRect deviceBox(left, top, width, height);
    const QRect visible = deviceBox.intersected(QRect(QPoint(0, 0), device.size()));
    if (visible.isEmpty())
        return;
    // The block is built for the whole box even when part of it is off the device, so clipping
    // never changes how the picture is scaled. The loop then reads it relative to left and top.
    const QImage block = DeviceBlock(draw, deviceBox.size(), devicePixelRatio);
    const CompositeOptions &options = draw.options;
    const QRgb tint = options.tint ? ToQRgb(*options.tint) : 0;
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
        const auto *blockRow = reinterpret_cast<const QRgb *>(block.constScanLine(row - top));
        auto *deviceRow = reinterpret_cast<QRgb *>(device.scanLine(row));
        for (int column = visible.left(); column <= visible.right(); ++column) {
            const QRgb premultiplied = blockRow[column - left];
            const int a = qAlpha(premultiplied);
            if (a == 0)
                continue;
            // The effects need the true colour. Half-covered white is stored as about 128 per
            // channel, a sum of 384 that would pass as dark; unpremultiplied it is 765 and is left
            // out.
            const QRgb pixel = qUnpremultiply(premultiplied);
            QRgb &target = deviceRow[column];
            QRgb ink;
            if (options.tint) {
                if (options.darkOnly && qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 384)
                    continue;
                ink = tint;
            } else if (options.greyscale) {
                const int g = GreyOf(pixel);
                ink = qRgb(g, g, g);
            } else if (options.blend) {
                // The blend comes before the coverage mix below, so an edge pixel keeps more of
                // the surface: 200 over 50 gives ink 150, and at alpha 128 the pixel becomes 100.
                ink = qRgb((2 * qRed(pixel) + qRed(target)) / 3, (2 * qGreen(pixel) + qGreen(target)) / 3,
                           (2 * qBlue(pixel) + qBlue(target)) / 3);
            } else {
                ink = pixel;
            }
            // Coverage only weights the ink. The stored pixel is opaque in both cases, since qRgb
            // sets full alpha.
            target = a == 255 ? (ink | 0xFF000000u)
                              : qRgb(Mix(qRed(ink), qRed(target), a), Mix(qGreen(ink), qGreen(target), a),
                                     Mix(qBlue(ink), qBlue(target), a));
        }
    }
}

namespace {

// The starting options for the copies drawn below. Only the mask settings come from the face;
// effects are added by the caller.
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

// The single point where direct and deferred drawing part. While a deviceDraws list is present the
// surface is not written here, and the record keeps its box in logical pixels. The hover picture
// is held to the same PictureWidth and PictureHeight as the normal one.
void Composite(QImage &surface, const FaceSnapshot &face, int x, int y, const ButtonPicture &picture,
               const CompositeOptions &options)
{
    if (face.deviceDraws)
        face.deviceDraws->push_back(
            PictureDraw{picture, QRect(x, y, face.PictureWidth, face.PictureHeight), options});
    else
        CompositePicture(surface, x, y, face.PictureWidth, face.PictureHeight, picture, options);
}

} // namespace

// Draws tinted silhouettes one pixel off the picture's place, so it must run before the picture,
// which then covers all but their rims. Effect 1 puts dark at the lower right and light at the
// upper left, effect 2 swaps them, and higher values draw only the dark lower-right copy. The
// offset must match the shift of the picture drawn next.
void PaintPictureRelief(QImage &surface, const FaceSnapshot &face, int offset,
                        const ButtonPicture &picture)
{
    if (face.SpecialEffect <= 0)
        return;
    const DerivedColors &c = face.colors;
    ColorRef base = c.FaceColor;
    // The shades derive from the colour assumed behind the picture. The offset -1 comes from the
    // hovered HotTrack case, which is why it selects the hot fill.
    if (isType(face.ButtonType, ButtonType::Shaded))
        base = c.TintColor;
    else if (offset == -1 && face.ColorScheme != 2)
        base = c.HotFillColor;
    const ColorRef light = NudgeColor(base, Metrics::CaptionReliefShade, false, face.SoftBevel);
    const ColorRef dark = NudgeColor(base, -Metrics::CaptionReliefShade, false, face.SoftBevel);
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
    // The normal picture is required for every state: without it neither a hover picture nor the
    // caption at the end is painted.
    if (!face.PictureNormal)
        return;
    const ButtonPicture &normal = *face.PictureNormal;
    const DerivedColors &c = face.colors;
    const int L = face.PictureLeft;
    const int T = face.PictureTop;
    const auto type = static_cast<ButtonType>(face.ButtonType);
    const bool hotTrack = type == ButtonType::HotTrack;
    switch (mode) {
    case PictureUp:
        // Greyscale is tested before blend when compositing, so a HotTrack picture with
        // UseGreyscale appears grey and unblended.
        if (!face.IsMouseOver) {
            PaintPictureRelief(surface, face, 0, normal);
            CompositeOptions options = Plain(face);
            options.greyscale = face.UseGreyscale;
            options.blend = hotTrack;
            Composite(surface, face, L, T, normal, options);
        } else if (hotTrack) {
            // The picture is lifted by one pixel and its shadow lies one pixel the other way, 2
            // pixels apart on each axis. The shadow goes first so that the picture covers it.
            // PictureOver is not used for HotTrack.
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
        // A hover picture also serves as the pressed one and gets no relief. CaptionFrame keeps it
        // in place, other types shift it by PressedShift.
        if (face.PictureOver && !hotTrack) {
            const int d = type == ButtonType::CaptionFrame ? 0 : Metrics::PressedShift;
            Composite(surface, face, L + d, T + d, *face.PictureOver, Plain(face));
        } else if (type == ButtonType::CaptionFrame || hotTrack) {
            PaintPictureRelief(surface, face, 0, normal);
            Composite(surface, face, L, T, normal, Plain(face));
        } else {
            PaintPictureRelief(surface, face, 1, normal);
            Composite(surface, face, L + 1, T + 1, normal, Plain(face));
        }
        break;
    case PictureDisabled:
        if (type == ButtonType::Shaded) {
            CompositeOptions options = Plain(face);
            options.greyscale = true;
            Composite(surface, face, L + 1, T + 1, normal, options);
        } else if (type == ButtonType::CaptionFrame || type == ButtonType::Soft || hotTrack) {
            // Only the picture's dark pixels are tinted, so its light areas let the face show
            // through.
            const ColorRef tint =
                hotTrack ? NudgeColor(c.ShadowColor, 13, false, face.SoftBevel) : c.ShadowColor;
            Composite(surface, face, L, T, normal, Tinted(face, tint, true));
        } else {
            // The highlight must go first: a dark line at column 5 leaves it at column 6 and the
            // shadow at 5, which looks engraved. In reverse order the highlight would cover shadow
            // pixels wherever the two copies overlap.
            Composite(surface, face, L + 1, T + 1, normal, Tinted(face, c.HighlightColor, true));
            Composite(surface, face, L, T, normal, Tinted(face, c.ShadowColor, true));
        }
        break;
    default:
        break;
    }
    // A caption with the picture behind it is painted last, in whatever mode, so that it ends up
    // on top.
    if (face.PicturePosition == int(PicturePlace::Behind))
        PaintCaption(surface, face, face.CaptionMode);
}

} // namespace velmora
