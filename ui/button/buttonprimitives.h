#pragma once

#include "buttoncolors.h"

#include <QImage>
#include <QRect>

namespace velmora {

// Drawing primitives of the button face. They write whole pixels of a 32-bit
// surface (RGB32, ARGB32 or ARGB32_Premultiplied), never blend and never
// anti-alias, so every pixel of a face is predictable. Anything that falls
// outside the surface is clipped silently.

/// Fills the pixels x..x+w-1, y..y+h-1 with c.
void FillBox(QImage &surface, int x, int y, int w, int h, ColorRef c);

/// A one-pixel outline in c on the inner edge of the rectangle: columns x and
/// x+w-1, rows y and y+h-1.
void OutlineBox(QImage &surface, int x, int y, int w, int h, ColorRef c);

/// A one-pixel line from (x1, y1) towards (x2, y2): the start pixel is drawn,
/// the end pixel is not, so a line of length zero draws nothing.
void StrokeLine(QImage &surface, int x1, int y1, int x2, int y2, ColorRef c);

void PlotPixel(QImage &surface, int x, int y, ColorRef c);

/// The ellipse inscribed in x, y, w, h: its inside in fill, and an outline
/// two pixels wide in outline. It covers exactly the elliptic region of the
/// same rectangle, so it fills an elliptic window shape to its edge.
void FillOval(QImage &surface, int x, int y, int w, int h, ColorRef outline, ColorRef fill);

/// The outer edge (c1 top and left, c2 right and bottom) and, unless
/// outerOnly, the inner edge (c3, c4) of a bevel inset by 0 or 1 pixel from the
/// surface's border. Segments run so that the later colour owns a shared corner.
void BevelEdges(QImage &surface, ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, int inset,
                bool outerOnly);

/// One full-width row per pixel row, each shifted from base by the row's share
/// of -k: the step k / H is single precision and every amount rounds to the
/// nearest integer, ties to even. Downwards draws rows 1..H (row 0 untouched),
/// upwards rows H-1..0.
void ShadeRows(QImage &surface, ColorRef base, int k, bool proportional, bool downwards,
               bool softBevel);

/// The keyboard-focus rectangle: a one-pixel dotted outline on rect combined by
/// exclusive-or, so that drawing it twice restores the surface. Every other
/// pixel of the outline is inverted and the ones between are left alone: the
/// outline is dotted on any face, whatever the caption's colour (a dark
/// caption's gaps combine with zero, and a light one would otherwise fill
/// them in).
void DrawFocusMark(QImage &surface, const QRect &rect);

} // namespace velmora
