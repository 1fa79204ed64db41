#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace velmora {

/// A colour as the button stores it: 0xBBGGRR, red in the low byte. A value
/// with the top bit set names a system colour (its low bits are the index).
using ColorRef = quint32;

inline constexpr ColorRef SystemColorFlag = 0x80000000u;

/// System colour indices the button uses by name.
enum SystemColorIndex : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};

constexpr ColorRef MakeColorRef(int red, int green, int blue)
{
    return ColorRef(red) | (ColorRef(green) << 8) | (ColorRef(blue) << 16);
}
constexpr int RedOf(ColorRef c) { return int(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return int((c >> 16) & 0xFF); }

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline QRgb ToQRgb(ColorRef c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }
inline ColorRef FromQColor(const QColor &c) { return MakeColorRef(c.red(), c.green(), c.blue()); }
inline ColorRef FromQRgb(QRgb c) { return MakeColorRef(qRed(c), qGreen(c), qBlue(c)); }

/// The RGB value of a system colour index, read from the palette; an unknown
/// index gives black.
ColorRef SystemColor(int index, const QPalette &palette);

/// RGB of a stored colour: system references resolve through the palette, plain
/// RGB values pass unchanged, anything else is black.
ColorRef ResolveColor(ColorRef value, const QPalette &palette);

/// Moves every channel by amount (halved first when softBevel is set); with
/// proportionalBlue the blue channel moves by blue * amount / 192 instead.
/// Channels are clamped on the side the amount moves them.
ColorRef NudgeColor(ColorRef color, int amount, bool proportionalBlue, bool softBevel);

/// Squeezes every channel into [base, 255]: base + (255 - base) * c / 255.
ColorRef LightenColor(ColorRef color, int base);

/// The colours a face is painted with.
struct DerivedColors
{
    ColorRef FaceColor = 0;
    ColorRef LightColor = 0;
    ColorRef HighlightColor = 0;
    ColorRef ShadowColor = 0;
    ColorRef DarkShadowColor = 0;
    ColorRef TextColor = 0;
    ColorRef TextOverColor = 0;
    ColorRef HotFrameColor = 0;
    ColorRef HotFillColor = 0;
    ColorRef MaskRgb = 0;
    ColorRef TintColor = 0;

    bool operator==(const DerivedColors &) const = default;
};

/// What DeriveColors reads.
struct ColorInputs
{
    int ColorScheme = 1;
    int ButtonType = 2;
    bool SoftBevel = false;
    ColorRef BackColor = 0;
    ColorRef ForeColor = 0;
    ColorRef ForeOver = 0;
    ColorRef MaskColor = 0xC0C0C0;
    QPalette palette;             ///< the application palette, for system colours
    ColorRef parentBackground = 0; ///< scheme 4: the parent's background, as RGB
    ColorRef parentText = 0;       ///< scheme 4: the parent's text colour, as RGB
};

/// The derived colours of the colour scheme in in (DeriveColors of a
/// button, without the button).
DerivedColors DeriveColorsFrom(const ColorInputs &in);

} // namespace velmora
