/*
 * Turns stored colour values, palette roles and a colour scheme into the plain RGB set a button
 * face is painted with. DeriveColorsFrom drives the rest: it settles the face colour first, from
 * the caller's colours, constants, the parent or the palette, and then fills in the shades that
 * depend on it through NudgeColor and LightenColor. Nothing is kept between calls, so a changed
 * palette or scheme shows only once the colours are derived again.
 */
#include "buttoncolors.h"

#include "buttonmetrics.h"

#include <algorithm>

namespace velmora {

ColorRef SystemColor(int index, const QPalette &palette)
{
    // Nearest palette role for each system colour index; -1 marks an index
    // that names no colour.
    static constexpr int roles[] = {
        QPalette::Button,          // 0 scroll bar
        QPalette::Window,          // 1 desktop
        QPalette::Highlight,       // 2 active caption
        QPalette::Mid,             // 3 inactive caption
        QPalette::Window,          // 4 menu
        QPalette::Base,            // 5 window
        QPalette::Shadow,          // 6 window frame
        QPalette::WindowText,      // 7 menu text
        QPalette::Text,            // 8 window text
        QPalette::HighlightedText, // 9 caption text
        QPalette::Window,          // 10 active border
        QPalette::Window,          // 11 inactive border
        QPalette::Mid,             // 12 application workspace
        QPalette::Highlight,       // 13 highlight
        QPalette::HighlightedText, // 14 highlighted text
        QPalette::Button,          // 15 button face
        QPalette::Dark,            // 16 button shadow
        QPalette::PlaceholderText, // 17 grey text
        QPalette::ButtonText,      // 18 button text
        QPalette::WindowText,      // 19 inactive caption text
        QPalette::Light,           // 20 button highlight
        QPalette::Shadow,          // 21 3D dark shadow
        QPalette::Midlight,        // 22 3D light
        QPalette::ToolTipText,     // 23 tooltip text
        QPalette::ToolTipBase,     // 24 tooltip background
        -1,                        // 25 unused
        QPalette::Link,            // 26 hot-tracked item
        QPalette::Highlight,       // 27 active caption gradient
        QPalette::Mid,             // 28 inactive caption gradient
        QPalette::Highlight,       // 29 menu highlight
        QPalette::Window,          // 30 menu bar
    };
    // The bounds are tested before the table is read, and the -1 entry must be caught as well,
    // since it is no palette role. Index 25 and index 31, one past the last entry, both give 0.
    if (index < 0 || index >= int(std::size(roles)) || roles[index] < 0)
        return 0;
    // Reading the Active group keeps the result the same whether or not the window has the focus.
    return FromQColor(palette.color(QPalette::Active, QPalette::ColorRole(roles[index])));
}

ColorRef ResolveColor(ColorRef value, const QPalette &palette)
{
    // The flag is tested first because a flagged value also fails the plain RGB test below and
    // would come out black. 0x8000000F becomes index 15, the button face.
    if (value & SystemColorFlag)
        return SystemColor(int(value & 0x00FFFFFFu), palette);
    if ((value & 0xFF000000u) == 0)
        return value;
    return 0;
}

ColorRef NudgeColor(ColorRef color, int amount, bool proportionalBlue, bool softBevel)
{
    if (softBevel)
        amount /= 2;
    int red = RedOf(color) + amount;
    int green = GreenOf(color) + amount;
    int blue = BlueOf(color);
    // In the proportional case a blue of 96 with an amount of 24 moves by 12, and a blue of 0
    // stays 0.
    blue = proportionalBlue ? blue + (blue * amount) / 192 : blue + amount;
    // One bound is enough, since channels start within 0 to 255 and move only in the direction of
    // amount's sign. MakeColorRef does not mask its arguments, so an unclamped red of 256 would
    // spill into green.
    auto clamp = [amount](int c) {
        if (amount > 0)
            return std::min(c, 255);
        if (amount < 0)
            return std::max(c, 0);
        return c;
    };
    return MakeColorRef(clamp(red), clamp(green), clamp(blue));
}

ColorRef LightenColor(ColorRef color, int base)
{
    // With base 128, a channel of 0 becomes 128, 100 becomes 177 and 255 stays 255, so dark
    // channels rise the most.
    auto squeeze = [base](int c) { return std::min(base + ((255 - base) * c) / 255, 255); };
    return MakeColorRef(squeeze(RedOf(color)), squeeze(GreenOf(color)), squeeze(BlueOf(color)));
}

DerivedColors DeriveColorsFrom(const ColorInputs &in)
{
    using namespace Metrics;
    DerivedColors d;
    auto sh = [&in](ColorRef c, int n) { return NudgeColor(c, n, false, in.SoftBevel); };
    auto system = [&in](int index) { return SystemColor(index, in.palette); };

    switch (in.ColorScheme) {
    case 2:
        d.FaceColor = ResolveColor(in.BackColor, in.palette);
        d.TextColor = ResolveColor(in.ForeColor, in.palette);
        d.TextOverColor = ResolveColor(in.ForeOver, in.palette);
        d.ShadowColor = sh(d.FaceColor, ShadowShade);
        d.LightColor = sh(d.FaceColor, LightShade);
        d.HighlightColor = sh(d.FaceColor, HighlightShade);
        d.DarkShadowColor = sh(d.FaceColor, DarkShadowShade);
        d.HotFrameColor = sh(d.FaceColor, HotFrameShade);
        d.HotFillColor = d.FaceColor;
        break;
    case 3:
        // These constants are in 0xBBGGRR order, so the 0x800000 below is a dark blue, not a dark
        // red.
        d.FaceColor = 0xC0C0C0;
        d.TextColor = 0x000000;
        d.TextOverColor = 0x000000;
        d.ShadowColor = 0x808080;
        d.LightColor = 0xDFDFDF;
        d.HighlightColor = 0xFFFFFF;
        d.DarkShadowColor = 0x000000;
        d.HotFrameColor = 0x800000;
        d.HotFillColor = 0xD1ADAD;
        break;
    case 4:
        d.FaceColor = in.parentBackground;
        d.TextColor = in.parentText;
        d.TextOverColor = in.parentText;
        d.ShadowColor = sh(d.FaceColor, ShadowShade);
        d.LightColor = sh(d.FaceColor, LightShade);
        d.HighlightColor = sh(d.FaceColor, HighlightShade);
        d.DarkShadowColor = sh(d.FaceColor, DarkShadowShade);
        d.HotFrameColor = system(COLOR_HIGHLIGHT);
        d.HotFillColor = LightenColor(d.HotFrameColor, HotFillBase);
        break;
    // Scheme 1 and every value other than 2, 3 and 4 land here.
    default:
        d.FaceColor = system(COLOR_BTNFACE);
        d.TextColor = system(COLOR_BTNTEXT);
        d.TextOverColor = system(COLOR_BTNTEXT);
        d.ShadowColor = system(COLOR_BTNSHADOW);
        d.LightColor = system(COLOR_3DLIGHT);
        d.HighlightColor = system(COLOR_BTNHIGHLIGHT);
        d.DarkShadowColor = system(COLOR_3DDKSHADOW);
        d.HotFrameColor = system(COLOR_HIGHLIGHT);
        d.HotFillColor = LightenColor(d.HotFrameColor, HotFillBase);
        break;
    }
    // Mask and tint are set for all schemes, after the switch because the tint starts from the
    // FaceColor chosen there.
    d.MaskRgb = ResolveColor(in.MaskColor, in.palette);
    // The Shaded face tints its blue in proportion, so blue faces stay blue.
    d.TintColor = NudgeColor(d.FaceColor, TintShade, isType(in.ButtonType, ButtonType::Shaded),
                             in.SoftBevel);
    return d;
}

} // namespace velmora
