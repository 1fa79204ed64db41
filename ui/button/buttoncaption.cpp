/*
 * Draws a button face's caption and picture straight into the pixels of a 32-bit surface.
 * PaintCaption and PaintPicture take a mode, choose colours and offsets from the FaceSnapshot,
 * which they only read, and lay down any relief copies before the main copy so that it ends up on
 * top. Text passes through DrawCaptionText, which blends a colour through cached glyph coverage;
 * pictures pass through CompositePicture, which decides pixel by pixel between skipping, tinting,
 * greying, blending and copying. Both clip to the surface first, so rectangles may hang over its
 * edges.
 */
#include "buttonpainter.h"

#include "wrappedcaption.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

// The coverage of a caption laid out in a rectangle of rectSize, for the part
// visible of that rectangle (relative to its top-left corner).
struct CaptionCoverage
{
    // The fields down to visible form the cache key. Colour is left out because the coverage holds
    // only alpha, so the light, dark and main copies of one caption share an entry.
    QString caption;
    QFont font;
    int wrapWidth = 0;
    QSize rectSize;
    QRect visible;
    QImage alpha;
};

// A caption is drawn up to six times a paint in up to three colours, and
// the same caption again at the next paint, so its glyph coverage is laid out
// and rasterised once and then only blended.
const QImage &CoverageOf(const QString &caption, const QFont &font, int wrapWidth, QSize rectSize,
                         const QRect &visible)
{
    constexpr int cacheSize = 8;
    // Each thread has its own cache, so no lock is needed. The returned reference points into it
    // and holds only until the slot is reused, eight misses later at the latest; use it at once
    // and don't store it.
    thread_local std::array<CaptionCoverage, cacheSize> cache;
    thread_local int next = 0;
    for (const CaptionCoverage &entry : cache)
        if (entry.rectSize == rectSize && entry.visible == visible && entry.wrapWidth == wrapWidth
            && entry.caption == caption
            && entry.font == font && !entry.alpha.isNull())
            return entry.alpha;

    CaptionCoverage &entry = cache[next];
    // Slots are replaced in turn, oldest first, and a hit does not renew an entry.
    next = (next + 1) % cacheSize;
    QImage layer(visible.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the layer is converted. The pen's white is
        // irrelevant to the result, since the Alpha8 conversion keeps only the alpha.
        QPainter painter(&layer);
        painter.setPen(Qt::white);
        // The layout uses the whole rectangle, so clipping never moves or rewraps the text; the
        // shift brings the visible part to the layer's origin. For a 60 by 20 rectangle at (-5,
        // 3), visible starts at (5, 0) and the text moves 5 pixels left.
        painter.translate(-visible.topLeft());
        WrapCaption(caption, font, wrapWidth).Draw(painter, QRect(QPoint(0, 0), rectSize));
    }
    entry = {caption, font, wrapWidth, rectSize, visible, layer.convertToFormat(QImage::Format_Alpha8)};
    return entry.alpha;
}

} // namespace

void DrawCaptionText(QImage &surface, const QString &caption, const QFont &font, const QRect &rect,
                     ColorRef colour, int wrapWidth)
{
    // The depth check guards the loop below, which addresses each row as 32-bit QRgb values.
    if (caption.isEmpty() || rect.isEmpty() || surface.depth() != 32)
        return;
    // Only the part of the rectangle on the surface is laid out: the text is
    // clipped to the rectangle and the surface clips the rest.
    const QRect onSurface = rect.intersected(surface.rect());
    if (onSurface.isEmpty())
        return;
    // A negative wrapWidth means wrapping at the rectangle's own width.
    const QImage &alpha = CoverageOf(caption, font, wrapWidth < 0 ? rect.width() : wrapWidth,
                                     rect.size(), onSurface.translated(-rect.topLeft()));
    const int red = RedOf(colour);
    const int green = GreenOf(colour);
    const int blue = BlueOf(colour);
    // Weighted mean with rounding: ink 200 over 100 at coverage 128 gives (25600 + 12700 + 127) /
    // 255 = 150.
    auto mix = [](int ink, int under, int a) { return (ink * a + under * (255 - a) + 127) / 255; };
    for (int y = 0; y < onSurface.height(); ++y) {
        const uchar *coverage = alpha.constScanLine(y);
        auto *row = reinterpret_cast<QRgb *>(surface.scanLine(onSurface.top() + y)) + onSurface.left();
        for (int x = 0; x < onSurface.width(); ++x) {
            const int a = coverage[x];
            if (a == 0)
                continue;
            // Full coverage gives the ink exactly, so the blend is skipped; both this path and the
            // blend write opaque pixels.
            if (a == 255) {
                row[x] = qRgb(red, green, blue);
                continue;
            }
            const QRgb under = row[x];
            row[x] = qRgb(mix(red, qRed(under), a), mix(green, qGreen(under), a),
                          mix(blue, qBlue(under), a));
        }
    }
}

// Draws the offset copies that give a caption depth. It must run before the caption itself, which
// then covers their middle and leaves the edges showing. Effect 1 puts dark below right and light
// above left, effect 2 swaps the two, and any higher value gives just the dark copy below right.
void PaintCaptionRelief(QImage &surface, const FaceSnapshot &face, const QRect &rect)
{
    if (face.SpecialEffect <= 0)
        return;
    const DerivedColors &c = face.colors;
    ColorRef base = c.FaceColor;
    // The light and dark shades are derived from the fill assumed to lie behind the text, so the
    // choice here has to follow the face type and its hover state.
    if (face.ButtonType == 3 || face.ButtonType == 4 || face.ButtonType == 14)
        base = c.TintColor;
    else if (face.ButtonType == 9 && !face.down && face.IsMouseOver && face.ColorScheme != 2)
        base = c.HotFillColor;
    const ColorRef light = NudgeColor(base, 40, false, face.SoftBevel);
    const ColorRef dark = NudgeColor(base, -40, false, face.SoftBevel);
    const bool sunken = face.SpecialEffect == 2;
    DrawCaptionText(surface, face.Caption, face.font, rect.translated(1, 1), sunken ? light : dark,
                    face.CaptionWrapWidth);
    if (face.SpecialEffect == 1 || sunken)
        DrawCaptionText(surface, face.Caption, face.font, rect.translated(-1, -1),
                        sunken ? dark : light, face.CaptionWrapWidth);
}

// Paints the caption for one mode; a mode without a case draws nothing. The up and down modes take
// the relief of SpecialEffect, while the others ignore it and get any depth from a second copy.
void PaintCaption(QImage &surface, const FaceSnapshot &face, int mode)
{
    const DerivedColors &c = face.colors;
    auto text = [&](const QRect &rect, ColorRef colour) {
        DrawCaptionText(surface, face.Caption, face.font, rect, colour, face.CaptionWrapWidth);
    };
    switch (mode) {
    case CaptionUp:
    case CaptionUpHovered:
        PaintCaptionRelief(surface, face, face.CaptionRect);
        text(face.CaptionRect, mode == CaptionUp ? c.TextColor : c.TextOverColor);
        break;
    case CaptionDown:
        PaintCaptionRelief(surface, face, face.PressedCaptionRect);
        text(face.PressedCaptionRect, face.ButtonType == 4 ? c.LightColor : c.TextOverColor);
        break;
    case CaptionEtched:
        // The copy at PressedCaptionRect goes first so that the one at CaptionRect covers it where
        // they overlap. The other two-copy modes below rely on the same order.
        text(face.PressedCaptionRect, c.HighlightColor);
        text(face.CaptionRect, c.ShadowColor);
        break;
    case CaptionShadowOnly:
        text(face.CaptionRect, c.ShadowColor);
        break;
    case CaptionTinted:
        text(face.CaptionRect, NudgeColor(c.TintColor, -104, true, face.SoftBevel));
        break;
    case CaptionEtchedFace:
        text(face.PressedCaptionRect, c.HighlightColor);
        text(face.CaptionRect, c.FaceColor);
        break;
    case CaptionEngraved:
        text(face.PressedCaptionRect, NudgeColor(c.ShadowColor, -50, false, face.SoftBevel));
        text(face.CaptionRect, c.HighlightColor);
        break;
    default:
        break;
    }
}

int GreyOf(QRgb pixel)
{
    // The red share is rounded on its own before the sum is rounded, which can change the result
    // by one: (11, 100, 40) gives 3 + 59 + 4.4, so 66, where a single rounding of 66.7 would give
    // 67.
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
    // Where the picture leaves the block uncovered, the mask colour makes CompositePicture skip
    // those pixels if useMaskColor is set; otherwise they count as picture pixels.
    block.fill(ToQRgb(mask));
    if (picture.image.isNull())
        return block;
    // An icon is painted with its alpha over the mask colour. Fully transparent pixels thus become
    // mask pixels, while half-transparent ones turn into a mixture with the mask colour.
    if (picture.icon) {
        QPainter painter(&block);
        painter.drawImage(0, 0, picture.image);
        return block;
    }
    const QImage bitmap = picture.image.format() == QImage::Format_RGB32
                              ? picture.image
                              : picture.image.convertToFormat(QImage::Format_RGB32);
    // A bitmap is cropped or padded, never scaled: a 16 by 16 one in a 20 by 12 block fills 16
    // columns and 12 rows from the top left.
    const int cw = std::min(w, bitmap.width());
    const int ch = std::min(h, bitmap.height());
    for (int y = 0; y < ch; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        std::copy(from, from + cw, reinterpret_cast<QRgb *>(block.scanLine(y)));
    }
    return block;
}

} // namespace

// Lays a w by h block at (x, y). The mask test comes first, then the first option set among tint,
// greyscale and blend wins; with none, the pixel is copied.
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
    // The top byte is dropped on both sides so that alpha plays no part in the mask comparison.
    const QRgb mask = ToQRgb(options.mask) & 0x00FFFFFFu;
    const QRgb tint = options.tint ? ToQRgb(*options.tint) : 0;
    for (int row = block.top(); row <= block.bottom(); ++row) {
        // Subtracting y here and x below maps surface positions back to the block: at x = -4,
        // surface column 0 reads block column 4.
        const auto *pictureRow = reinterpret_cast<const QRgb *>(p.constScanLine(row - y));
        auto *surfaceRow = reinterpret_cast<QRgb *>(surface.scanLine(row));
        for (int column = block.left(); column <= block.right(); ++column) {
            const QRgb pixel = pictureRow[column - x];
            if (options.useMaskColor && (pixel & 0x00FFFFFFu) == mask)
                continue;
            QRgb &target = surfaceRow[column];
            if (options.tint) {
                // With darkOnly, light pixels leave the surface as it was. The limit is inclusive:
                // (128, 128, 128) sums to 384 and is tinted, (129, 128, 128) is not.
                if (!options.darkOnly || qRed(pixel) + qGreen(pixel) + qBlue(pixel) <= 384)
                    target = tint;
            } else if (options.greyscale) {
                const int g = GreyOf(pixel);
                target = qRgb(g, g, g);
            } else if (options.blend) {
                // Two parts picture to one part surface: 90 over 30 gives 70.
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

// Draws the picture as a one-colour silhouette, or just its dark pixels with darkOnly. Mask pixels
// still drop out only if UseMaskColor is set; without it and darkOnly the whole block is filled.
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

// The picture's counterpart of PaintCaptionRelief, with the same meaning of SpecialEffect. The
// offset must match the shift of the picture drawn afterwards: with 1, the copies land at +2 and 0
// around a picture at +1.
void PaintPictureRelief(QImage &surface, const FaceSnapshot &face, int offset,
                        const ButtonPicture &picture)
{
    if (face.SpecialEffect <= 0)
        return;
    const DerivedColors &c = face.colors;
    ColorRef base = c.FaceColor;
    // An offset of -1 is passed only for the hovered type 9 face, so it doubles as the sign that
    // the hot fill lies behind.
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
    // PictureNormal is required: PictureOver alone shows nothing, and this return also skips the
    // caption step at the end.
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
            // Greyscale wins over blend in CompositePicture, so a type 9 picture with UseGreyscale
            // set is not blended. Hovering drops both.
            options.greyscale = face.UseGreyscale;
            options.blend = type == 9;
            Composite(surface, face, L, T, normal, options);
        } else if (type == 9) {
            // The hovered type 9 picture lifts by one pixel up and left over a shadow one pixel
            // down and right. It keeps the normal picture even when PictureOver is set.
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
        // A pressed face with a PictureOver gets no relief. The one-pixel shift imitates the push;
        // type 5 stays in place.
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
            // The light copy goes down first and the shadow copy one pixel up and left covers it,
            // leaving a light rim that looks etched. Only dark pixels are drawn, so light areas
            // let the face through.
            Composite(surface, face, L + 1, T + 1, normal, Tinted(face, c.HighlightColor, true));
            Composite(surface, face, L, T, normal, Tinted(face, c.ShadowColor, true));
        }
        break;
    default:
        break;
    }
    // At position 4 the caption is painted here, after the picture, so that the picture cannot
    // cover it; its look follows CaptionMode and not this function's mode.
    if (face.PicturePosition == 4)
        PaintCaption(surface, face, face.CaptionMode);
}
