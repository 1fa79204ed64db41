#include "buttonprimitives.h"

#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

inline QRgb *Row(QImage &surface, int y)
{
    return reinterpret_cast<QRgb *>(surface.scanLine(y));
}

inline bool Inside(const QImage &surface, int x, int y)
{
    return x >= 0 && y >= 0 && x < surface.width() && y < surface.height();
}

// Fills the pixels x0..x1-1 of row y, clipped to the surface.
void Span(QImage &surface, int y, int x0, int x1, QRgb c)
{
    if (y < 0 || y >= surface.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface.width());
    if (x0 >= x1)
        return;
    QRgb *row = Row(surface, y);
    std::fill(row + x0, row + x1, c);
}

// Fills the pixels y0..y1-1 of column x, clipped to the surface.
void Column(QImage &surface, int x, int y0, int y1, QRgb c)
{
    if (x < 0 || x >= surface.width())
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, surface.height());
    for (int y = y0; y < y1; ++y)
        Row(surface, y)[x] = c;
}

} // namespace

void FillBox(QImage &surface, int x, int y, int w, int h, ColorRef c)
{
    if (w <= 0 || h <= 0)
        return;
    const QRgb rgb = ToQRgb(c);
    const int y0 = std::max(y, 0);
    const int y1 = std::min(y + h, surface.height());
    for (int row = y0; row < y1; ++row)
        Span(surface, row, x, x + w, rgb);
}

void OutlineBox(QImage &surface, int x, int y, int w, int h, ColorRef c)
{
    if (w <= 0 || h <= 0)
        return;
    const QRgb rgb = ToQRgb(c);
    Span(surface, y, x, x + w, rgb);
    Span(surface, y + h - 1, x, x + w, rgb);
    Column(surface, x, y, y + h, rgb);
    Column(surface, x + w - 1, y, y + h, rgb);
}

void StrokeLine(QImage &surface, int x1, int y1, int x2, int y2, ColorRef c)
{
    const QRgb rgb = ToQRgb(c);
    if (y1 == y2) {
        if (x1 < x2)
            Span(surface, y1, x1, x2, rgb);
        else if (x1 > x2)
            Span(surface, y1, x2 + 1, x1 + 1, rgb);
        return;
    }
    if (x1 == x2) {
        if (y1 < y2)
            Column(surface, x1, y1, y2, rgb);
        else
            Column(surface, x1, y2 + 1, y1 + 1, rgb);
        return;
    }
    // Bresenham along the major axis; the loop stops before the end point.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        if (Inside(surface, x, y))
            Row(surface, y)[x] = rgb;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void PlotPixel(QImage &surface, int x, int y, ColorRef c)
{
    if (Inside(surface, x, y))
        Row(surface, y)[x] = ToQRgb(c);
}

namespace {

void FillRegion(QImage &surface, const QRegion &region, QRgb c)
{
    for (const QRect &r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            Span(surface, y, r.left(), r.right() + 1, c);
}

} // namespace

namespace {

struct OvalRegions
{
    QRect box;
    QRegion outer;
    QRegion inner;
};

// Building an elliptic region costs more than painting the whole face, and a
// button's oval only changes with its size, so the last few are kept.
const OvalRegions &OvalFor(const QRect &box, int penWidth)
{
    constexpr int cacheSize = 4;
    thread_local std::array<OvalRegions, cacheSize> cache;
    thread_local int next = 0;
    for (const OvalRegions &entry : cache)
        if (entry.box == box && !entry.outer.isEmpty())
            return entry;
    OvalRegions &entry = cache[next];
    next = (next + 1) % cacheSize;
    entry.box = box;
    entry.outer = QRegion(box, QRegion::Ellipse);
    entry.inner = box.width() > 2 * penWidth && box.height() > 2 * penWidth
                      ? QRegion(box.adjusted(penWidth, penWidth, -penWidth, -penWidth), QRegion::Ellipse)
                      : QRegion();
    return entry;
}

} // namespace

void FillOval(QImage &surface, int x, int y, int w, int h, ColorRef outline, ColorRef fill)
{
    if (w <= 0 || h <= 0)
        return;
    // The same rasterisation as the elliptic window shape, so the outline
    // follows the window's edge pixel for pixel; the inside is the ellipse
    // of the rectangle shrunk by the pen width on every side.
    constexpr int penWidth = 2;
    const OvalRegions &oval = OvalFor(QRect(x, y, w, h), penWidth);
    FillRegion(surface, oval.outer, ToQRgb(outline));
    FillRegion(surface, oval.inner, ToQRgb(fill));
}

void BevelEdges(QImage &surface, ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, int inset,
                bool outerOnly)
{
    const int L = inset;
    const int R = surface.width() - 1 - inset;
    const int B = surface.height() - 1 - inset;
    StrokeLine(surface, L, B, L, L, c1);
    StrokeLine(surface, L, L, R, L, c1);
    StrokeLine(surface, R, L, R, B, c2);
    StrokeLine(surface, R, B, L - 1, B, c2);
    if (outerOnly)
        return;
    StrokeLine(surface, L + 1, B - 1, L + 1, L + 1, c3);
    StrokeLine(surface, L + 1, L + 1, R - 1, L + 1, c3);
    StrokeLine(surface, R - 1, L + 1, R - 1, B - 1, c4);
    StrokeLine(surface, R - 1, B - 1, L, B - 1, c4);
}

void ShadeRows(QImage &surface, ColorRef base, int k, bool proportional, bool downwards,
               bool softBevel)
{
    const int H = surface.height();
    const int W = surface.width();
    if (H <= 0)
        return;
    const float step = float(k) / float(H);
    for (int i = 1; i <= H; ++i) {
        const int amount = -int(std::nearbyint(step * float(i)));
        const ColorRef colour = NudgeColor(base, amount, proportional, softBevel);
        StrokeLine(surface, 0, downwards ? i : H - i, W, downwards ? i : H - i, colour);
    }
}

void DrawFocusMark(QImage &surface, const QRect &rect)
{
    // A focus rectangle turned inside out by a tiny button draws nothing.
    const QRect r = rect;
    if (r.isEmpty())
        return;
    // The dots sit on the pixels whose x + y is even, a pattern anchored to the
    // surface so that neighbouring edges meet cleanly at the corners.
    auto combine = [&](int x, int y) {
        if (!Inside(surface, x, y))
            return;
        // Only the dots change; the gaps keep the face, so the outline stays
        // dotted whatever colours the face and the caption have.
        if (((x + y) & 1) == 0)
            Row(surface, y)[x] ^= 0x00FFFFFFu;
    };
    const int left = r.left();
    const int right = r.right();
    const int top = r.top();
    const int bottom = r.bottom();
    // Each pixel of the outline is combined exactly once, or a corner would
    // be restored by its second combination.
    for (int x = left; x <= right; ++x) {
        combine(x, top);
        if (bottom != top)
            combine(x, bottom);
    }
    for (int y = top + 1; y < bottom; ++y) {
        combine(left, y);
        if (right != left)
            combine(right, y);
    }
}

} // namespace velmora
