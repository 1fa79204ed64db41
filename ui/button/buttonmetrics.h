#pragma once

#include "buttoncolors.h"

#include <QtGlobal>

namespace velmora {

/// The faces the ButtonType property selects. The property and the saved
/// form keep the plain number, so a value outside 1 to 14 survives a round
/// trip; it draws like Plain.
enum class ButtonType : int {
    Outlined = 1,     ///< raised bevel inside a dark outline, corners cut
    Standard = 2,     ///< the two-pixel bevel of a push button
    Shaded = 3,       ///< shaded rows from the tint, coloured lines on hover
    Rounded = 4,      ///< a light face with rounded corners
    CaptionFrame = 5, ///< a flat face whose focus frames the caption
    Soft = 6,         ///< a one-pixel bevel in softened colours
    Thin = 7,         ///< a thin bevel
    HoverThin = 8,    ///< flat until hovered, then the thin bevel
    HotTrack = 9,     ///< flat until hovered, then filled and framed
    Plain = 10,       ///< the face colour alone
    Transparent = 11, ///< the parent's pixels under the button
    HoverBevel = 12,  ///< flat until hovered, then the full bevel
    Oval = 13,        ///< an ellipse
    Gradient = 14,    ///< shaded rows, bold caption while default
};

/// True when the stored ButtonType value selects type.
constexpr bool isType(int stored, ButtonType type) { return stored == int(type); }

/// Where PicturePosition puts the picture, relative to the caption.
enum class PicturePlace : int { Left = 0, Right = 1, Above = 2, Below = 3, Behind = 4 };

/// The button's sizes and shading amounts, in pixels and colour steps.
namespace Metrics {

// Where the focus rectangle stands inside the client area.
inline constexpr int FocusInset = 4;
/// Thin, HoverThin, HotTrack, Plain, Transparent, HoverBevel and Oval.
inline constexpr int FlatFocusInset = 3;
inline constexpr int GradientFocusInset = 5;
/// The Gradient face's focus rectangle sits this far right and down.
inline constexpr int GradientFocusShift = 1;

// Caption and picture layout.
/// Space between the client area's left and top edges and the caption box.
inline constexpr int CaptionLeadingMargin = 1;
/// Space between the caption box and the client area's right and bottom edges.
inline constexpr int CaptionTrailingMargin = 2;
/// Extra space taken from the caption's centring by a picture to its right
/// or below it.
inline constexpr int PictureCentringGap = 4;
/// Space between a picture and a caption beside it.
inline constexpr int PictureGapBeside = 4;
/// Space between a picture and a caption above or below it.
inline constexpr int PictureGapAbove = 2;
/// How far the pressed caption moves right and down.
inline constexpr int PressedShift = 1;

// Colour derivation (NudgeColor steps from the face colour).
inline constexpr int ShadowShade = -64;
inline constexpr int LightShade = 31;
inline constexpr int HighlightShade = 47;
inline constexpr int DarkShadowShade = -192;
inline constexpr int HotFrameShade = -128;
inline constexpr int TintShade = 48;
/// LightenColor's base for the hot fill from the hot frame.
inline constexpr int HotFillBase = 176;
/// LightenColor's base for HotTrack's pressed fill from the hot frame.
inline constexpr int HotPressedBase = 128;

// Caption drawing.
/// The SpecialEffect copies of the caption, lighter and darker than the base.
inline constexpr int CaptionReliefShade = 40;
inline constexpr int TintedCaptionShade = -104;
inline constexpr int EngravedCaptionShade = -50;

// Shaded rows: how far the last row lies from the first.
inline constexpr int ShadedRowsSpan = 25;
inline constexpr int GradientRowsSpan = 58;

// MousePointer numbers with a meaning of their own.
inline constexpr qint16 ArrowPointer = 1;
inline constexpr qint16 CustomPointer = 99;

/// The mask colour of a new button: the grey most pictures are drawn on.
inline constexpr ColorRef DefaultMaskColor = 0xC0C0C0;

} // namespace Metrics

} // namespace velmora
