#pragma once

#include <QLine>
#include <QRect>

/// Window layouts are given in twips; at 96 dots per inch a pixel is 15 twips.
inline constexpr int TwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}

/// A control's rectangle from its left, top, width and height in twips.
constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

/// A line between two end points given in twips.
constexpr QLine TwipsLine(int x1, int y1, int x2, int y2)
{
    return QLine(TwipsToPixels(x1), TwipsToPixels(y1), TwipsToPixels(x2), TwipsToPixels(y2));
}
