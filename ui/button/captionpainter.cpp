#include "captionpainter.h"

#include "buttoncolors.h"
#include "buttonmetrics.h"

#include "wrappedcaption.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

// The coverage of a caption laid out in a rectangle of rectSize, for the part
// visible of that rectangle (relative to its top-left corner).
struct CaptionCoverage
{
    QString caption;
    QFont font;
    int wrapWidth = 0;
    QSize rectSize;
    QRect visible;
    /// White glyphs on transparent, premultiplied: a pixel's alpha is its
    /// coverage.
    QImage layer;
    /// The part of the layer that holds any coverage at all.
    QRect ink;
};

// The smallest rectangle of layer outside which every pixel is transparent.
QRect InkBounds(const QImage &layer)
{
    int top = layer.height();
    int bottom = -1;
    int left = layer.width();
    int right = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        int first = 0;
        while (first < layer.width() && row[first] == 0)
            ++first;
        if (first == layer.width())
            continue;
        int last = layer.width() - 1;
        while (row[last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A caption is drawn up to six times a paint in up to three colours, and
// the same caption again at the next paint, so its glyph coverage is laid out
// and rasterised once and then only blended.
const CaptionCoverage &CoverageOf(const QString &caption, const QFont &font, int wrapWidth, QSize rectSize,
                         const QRect &visible)
{
    constexpr int cacheSize = 8;
    thread_local std::array<CaptionCoverage, cacheSize> cache;
    thread_local int next = 0;
    for (const CaptionCoverage &entry : cache)
        if (entry.rectSize == rectSize && entry.visible == visible && entry.wrapWidth == wrapWidth
            && entry.caption == caption
            && entry.font == font && !entry.layer.isNull())
            return entry;

    CaptionCoverage &entry = cache[next];
    next = (next + 1) % cacheSize;
    // The layer is the visible part of the rectangle, so its bounds do the
    // clipping.
    QImage layer(visible.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setPen(Qt::white);
        painter.translate(-visible.topLeft());
        WrapCaption(caption, font, wrapWidth).Draw(painter, QRect(QPoint(0, 0), rectSize));
    }
    const QRect ink = InkBounds(layer);
    entry = {caption, font, wrapWidth, rectSize, visible, std::move(layer), ink};
    return entry;
}

} // namespace

void DrawCaptionText(QImage &surface, const QString &caption, const QFont &font, const QRect &rect,
                     ColorRef colour, int wrapWidth)
{
    if (caption.isEmpty() || rect.isEmpty() || surface.depth() != 32)
        return;
    // Only the part of the rectangle on the surface is laid out: the text is
    // clipped to the rectangle and the surface clips the rest.
    const QRect onSurface = rect.intersected(surface.rect());
    if (onSurface.isEmpty())
        return;
    const CaptionCoverage &coverage = CoverageOf(caption, font, wrapWidth < 0 ? rect.width() : wrapWidth,
                                                 rect.size(), onSurface.translated(-rect.topLeft()));
    // Outside the ink every pixel would be left as it is.
    const QRect &ink = coverage.ink;
    if (ink.isEmpty())
        return;
    const int red = RedOf(colour);
    const int green = GreenOf(colour);
    const int blue = BlueOf(colour);
    auto mix = [](int ink, int under, int a) { return (ink * a + under * (255 - a) + 127) / 255; };
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(coverage.layer.constScanLine(y));
        auto *row = reinterpret_cast<QRgb *>(surface.scanLine(onSurface.top() + y)) + onSurface.left();
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const int a = qAlpha(from[x]);
            if (a == 0)
                continue;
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

void DrawFaceCaption(QImage &surface, const FaceSnapshot &face, const QRect &rect, ColorRef colour)
{
    if (face.deviceDraws)
        face.deviceDraws->push_back(
            CaptionDraw{face.Caption, face.font, rect, colour, face.CaptionWrapWidth});
    else
        DrawCaptionText(surface, face.Caption, face.font, rect, colour, face.CaptionWrapWidth);
}

void PaintCaptionRelief(QImage &surface, const FaceSnapshot &face, const QRect &rect)
{
    if (face.SpecialEffect <= 0)
        return;
    const DerivedColors &c = face.colors;
    ColorRef base = c.FaceColor;
    const int type = face.ButtonType;
    if (isType(type, ButtonType::Shaded) || isType(type, ButtonType::Rounded)
        || isType(type, ButtonType::Gradient))
        base = c.TintColor;
    else if (isType(type, ButtonType::HotTrack) && !face.down && face.IsMouseOver
             && face.ColorScheme != 2)
        base = c.HotFillColor;
    const ColorRef light = NudgeColor(base, Metrics::CaptionReliefShade, false, face.SoftBevel);
    const ColorRef dark = NudgeColor(base, -Metrics::CaptionReliefShade, false, face.SoftBevel);
    const bool sunken = face.SpecialEffect == 2;
    constexpr int offset = Metrics::PressedShift;
    DrawFaceCaption(surface, face, rect.translated(offset, offset), sunken ? light : dark);
    if (face.SpecialEffect == 1 || sunken)
        DrawFaceCaption(surface, face, rect.translated(-offset, -offset), sunken ? dark : light);
}

void PaintCaption(QImage &surface, const FaceSnapshot &face, int mode)
{
    const DerivedColors &c = face.colors;
    auto text = [&](const QRect &rect, ColorRef colour) {
        DrawFaceCaption(surface, face, rect, colour);
    };
    switch (mode) {
    case CaptionUp:
    case CaptionUpHovered:
        PaintCaptionRelief(surface, face, face.CaptionRect);
        text(face.CaptionRect, mode == CaptionUp ? c.TextColor : c.TextOverColor);
        break;
    case CaptionDown:
        PaintCaptionRelief(surface, face, face.PressedCaptionRect);
        text(face.PressedCaptionRect,
             isType(face.ButtonType, ButtonType::Rounded) ? c.LightColor : c.TextOverColor);
        break;
    case CaptionEtched:
        text(face.PressedCaptionRect, c.HighlightColor);
        text(face.CaptionRect, c.ShadowColor);
        break;
    case CaptionShadowOnly:
        text(face.CaptionRect, c.ShadowColor);
        break;
    case CaptionTinted:
        text(face.CaptionRect, NudgeColor(c.TintColor, Metrics::TintedCaptionShade, true, face.SoftBevel));
        break;
    case CaptionEtchedFace:
        text(face.PressedCaptionRect, c.HighlightColor);
        text(face.CaptionRect, c.FaceColor);
        break;
    case CaptionEngraved:
        text(face.PressedCaptionRect, NudgeColor(c.ShadowColor, Metrics::EngravedCaptionShade, false, face.SoftBevel));
        text(face.CaptionRect, c.HighlightColor);
        break;
    default:
        break;
    }
}

} // namespace velmora
