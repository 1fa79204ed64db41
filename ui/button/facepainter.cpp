/*
 * Draws a button face into a 32-bit image, then can enlarge such a face for a screen of finer
 * resolution. DrawFace hands a private copy of the snapshot to one FaceDrawing, which lays down
 * the face colour, runs the routine of the button type and finishes with the picture. The routines
 * share that copy, and the caption mode they record in it reaches both the picture pass and the
 * caller. When the snapshot collects its caption and picture drawings in a list instead,
 * DeviceFace replays that list in order over the enlarged face.
 */
#include "facepainter.h"

#include "captionpainter.h"
#include "picturepainter.h"
#include "wrappedcaption.h"

#include "buttonmetrics.h"
#include "buttonprimitives.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

// Colour constants of the type-3 face and the type-5 caption frame.
constexpr ColorRef Type3Frame = 0x733C00;
// ColorRef values read 0xBBGGRR, so this one is red 0x10, green 0x4D and blue 0x7B, a dark blue.
constexpr ColorRef Type3Corner = 0x7B4D10;
constexpr ColorRef Type5FrameColor = 0xCC9999;

/// The six inner shapes of a type-3 up face, in the order they are drawn.
struct Type3LineSet
{
    // Drawn first, because the line in the second colour is then stroked over its top row.
    ColorRef innerOutline;
    ColorRef bottom;
    ColorRef top;
    ColorRef second;
    ColorRef sides;
};
// With blue in the high byte, the hover set comes out in oranges (0x31B2FF is red 255, green 178,
// blue 49) and the focus set in light blues.
constexpr Type3LineSet Type3HoverLines{0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF};
constexpr Type3LineSet Type3FocusLines{0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5};

// Chosen once in Run and passed to each type's routine; hover, focus and default are not looks of
// their own but variations inside one.
enum class Look { Up, Down, Disabled };

// One paint of one face. It works on a copy of the snapshot: the Rounded face
// borrows TintColor for its pressed caption, and CaptionMode records each
// caption drawn.
class FaceDrawing
{
public:
    FaceDrawing(QImage &surface, const FaceSnapshot &face) : s(surface), f(face), c(f.colors) {}

    // Paints back to front and returns the caption mode to be kept for the next paint. A type
    // without a routine still gets its face colour and its picture.
    FacePaintOutcome Run()
    {
        FillBox(s, 0, 0, W(), H(), c.FaceColor);
        // Disabled outranks down, so a disabled button that is asked for pressed still shows the
        // disabled look.
        const Look look = !f.Enabled ? Look::Disabled : f.down ? Look::Down : Look::Up;
        switch (static_cast<ButtonType>(f.ButtonType)) {
        case ButtonType::Outlined: Type1(look); break;
        case ButtonType::Standard: Type2(look); break;
        case ButtonType::Shaded: Type3(look); break;
        case ButtonType::Rounded: Type4(look); break;
        case ButtonType::CaptionFrame: Type5(look); break;
        case ButtonType::Soft: Type6(look); break;
        case ButtonType::Thin: Type7(look); break;
        case ButtonType::HoverThin: Type8(look); break;
        case ButtonType::HotTrack: Type9(look); break;
        case ButtonType::Transparent: Type11(look); break;
        case ButtonType::HoverBevel: Type12(look); break;
        case ButtonType::Oval: Type13(look); break;
        case ButtonType::Gradient: Type14(look); break;
        default: break; // Plain and unknown types: the face colour alone
        }
        // Runs after the type's routine because f.CaptionMode must already hold the mode of this
        // paint: a picture behind the caption draws the caption again in that mode.
        PaintPicture(s, f, look == Look::Up ? PictureUp
                           : look == Look::Down ? PictureDown
                                                : PictureDisabled);
        // This is still the incoming mode when no caption was recorded, as with a plain face or
        // the pressed look of Type5.
        return {f.CaptionMode};
    }

private:
    // The size comes from the surface and not from f.W and f.H, so edges follow the image given,
    // while the caption and focus rectangles stay where the snapshot puts them.
    int W() const { return s.width(); }
    int H() const { return s.height(); }
    // sh and shp differ only in the third argument to NudgeColor. Type3 takes its shades from shp
    // and the other types from sh, so swapping one for the other changes the colours.
    ColorRef sh(ColorRef colour, int n) const { return NudgeColor(colour, n, false, f.SoftBevel); }
    ColorRef shp(ColorRef colour, int n) const { return NudgeColor(colour, n, true, f.SoftBevel); }

    // Keeps the drawing and the recorded mode together. Code that calls PaintCaption directly, as
    // the bold branch of Type14 does, has to set f.CaptionMode itself.
    void Caption(int mode)
    {
        PaintCaption(s, f, mode);
        f.CaptionMode = mode;
    }
    void CaptionUpLook() { Caption(f.IsMouseOver ? CaptionUpHovered : CaptionUp); }
    void FocusMark()
    {
        // Both flags are needed: a focused button whose ShowFocusRect is off gets no mark.
        if (f.ShowFocusRect && f.HasFocus)
            DrawFocusMark(s, f.FocusRect);
    }
    // Colours the four pixels one step diagonally inside the corners, which makes an outline look
    // rounded. On an 89 by 25 face they are (1,1), (1,23), (87,1) and (87,23).
    void CornerPixels(ColorRef colour)
    {
        PlotPixel(s, 1, 1, colour);
        PlotPixel(s, 1, H() - 2, colour);
        PlotPixel(s, W() - 2, 1, colour);
        PlotPixel(s, W() - 2, H() - 2, colour);
    }

    void Type1(Look look)
    {
        if (look == Look::Down) {
            Caption(CaptionDown);
            // The pressed look swaps highlight and shadow. The number before the flag is 1 where
            // an outline also takes the outer ring, as here, and 0 where the bevel stands alone.
            BevelEdges(s, c.ShadowColor, c.HighlightColor, c.ShadowColor, c.HighlightColor, 1, false);
            OutlineBox(s, 0, 0, W(), H(), c.DarkShadowColor);
            FocusMark();
            return;
        }
        if (look == Look::Up)
            CaptionUpLook();
        else
            Caption(CaptionEtched);
        BevelEdges(s, c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, 1, false);
        OutlineBox(s, 0, 0, W(), H(), c.DarkShadowColor);
        if (look == Look::Up)
            FocusMark();
    }

    void Type2(Look look)
    {
        // The default marking depends on ShowFocusRect as well, and the disabled look ignores it.
        const bool isDefault = f.ShowFocusRect && f.isDefault;
        switch (look) {
        case Look::Up:
            CaptionUpLook();
            if (isDefault) {
                BevelEdges(s, c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 1,
                           false);
                // Type2 marks the focus only inside its two default branches; a focused button
                // that is not the default shows the plain bevel.
                FocusMark();
                OutlineBox(s, 0, 0, W(), H(), c.DarkShadowColor);
            } else {
                BevelEdges(s, c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0,
                           false);
            }
            break;
        case Look::Down:
            Caption(CaptionDown);
            if (isDefault) {
                // A pressed default button gets two flat rings in place of the sunken bevel.
                OutlineBox(s, 0, 0, W(), H(), c.DarkShadowColor);
                OutlineBox(s, 1, 1, W() - 2, H() - 2, c.ShadowColor);
                FocusMark();
            } else {
                BevelEdges(s, c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0,
                           false);
            }
            break;
        case Look::Disabled:
            Caption(CaptionEtched);
            BevelEdges(s, c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
            break;
        }
    }

    // Lays the coloured glow of the hovered or focused face just inside the frame; the order
    // matters because later lines cover parts of the outline. On an 89 by 25 face the outline
    // spans rows 2 to 22, the top line lies above it in row 1, the bottom line below it in row 23,
    // and the second line replaces its row 2.
    void Type3Lines(const Type3LineSet &set)
    {
        OutlineBox(s, 1, 2, W() - 2, H() - 4, set.innerOutline);
        StrokeLine(s, 2, H() - 2, W() - 2, H() - 2, set.bottom);
        StrokeLine(s, 2, 1, W() - 2, 1, set.top);
        StrokeLine(s, 1, 2, W() - 1, 2, set.second);
        StrokeLine(s, 2, 3, 2, H() - 3, set.sides);
        StrokeLine(s, W() - 3, 3, W() - 3, H() - 3, set.sides);
    }

    // Derives its fills from TintColor and draws no focus mark: focus and default show only in the
    // up look, through the line set chosen at the end.
    void Type3(Look look)
    {
        const ColorRef tint = c.TintColor;
        if (look == Look::Disabled) {
            FillBox(s, 0, 0, W(), H(), shp(tint, -24));
            Caption(CaptionTinted);
            OutlineBox(s, 0, 0, W(), H(), shp(tint, -84));
            CornerPixels(shp(tint, -72));
            return;
        }
        if (look == Look::Down) {
            // The pressed edge shades start from this darker base, not from the tint, except for
            // one line on the right that uses the tint itself.
            const ColorRef base = shp(tint, -32);
            ShadeRows(s, base, Metrics::ShadedRowsSpan, true, false, f.SoftBevel);
            Caption(CaptionDown);
            OutlineBox(s, 0, 0, W(), H(), Type3Frame);
            CornerPixels(Type3Corner);
            // Bottom and right take positive offsets and top and left negative ones, so the light
            // seems to come from the opposite side to the up look.
            StrokeLine(s, 2, H() - 2, W() - 2, H() - 2, shp(base, 16));
            StrokeLine(s, 1, H() - 3, W() - 2, H() - 3, shp(base, 10));
            StrokeLine(s, W() - 2, 2, W() - 2, H() - 2, shp(base, 5));
            StrokeLine(s, W() - 3, 3, W() - 3, H() - 3, tint);
            StrokeLine(s, 2, 1, W() - 2, 1, shp(base, -32));
            StrokeLine(s, 1, 2, W() - 2, 2, shp(base, -24));
            StrokeLine(s, 1, 2, 1, H() - 2, shp(base, -32));
            StrokeLine(s, 2, 2, 2, H() - 2, shp(base, -22));
            return;
        }
        ShadeRows(s, tint, Metrics::ShadedRowsSpan, true, true, f.SoftBevel);
        CaptionUpLook();
        OutlineBox(s, 0, 0, W(), H(), Type3Frame);
        CornerPixels(Type3Corner);
        // Hover wins over focus and default, so a focused button under the pointer shows the hover
        // set. The tint-relative lines are used only when neither set applies.
        if (f.IsMouseOver) {
            Type3Lines(Type3HoverLines);
        } else if (f.ShowFocusRect && (f.HasFocus || f.isDefault)) {
            Type3Lines(Type3FocusLines);
        } else {
            StrokeLine(s, 2, H() - 2, W() - 2, H() - 2, shp(tint, -48));
            StrokeLine(s, 1, H() - 3, W() - 2, H() - 3, shp(tint, -32));
            StrokeLine(s, W() - 2, 2, W() - 2, H() - 2, shp(tint, -36));
            StrokeLine(s, W() - 3, 3, W() - 3, H() - 3, shp(tint, -24));
            StrokeLine(s, 2, 1, W() - 2, 1, shp(tint, 16));
            StrokeLine(s, 1, 2, W() - 2, 2, shp(tint, 10));
            StrokeLine(s, 1, 2, 1, H() - 2, shp(tint, -5));
            StrokeLine(s, 2, 3, 2, H() - 3, shp(tint, -10));
        }
    }

    void Type4(Look look)
    {
        if (look == Look::Down) {
            const ColorRef shadow = c.ShadowColor;
            FillBox(s, 1, 1, W() - 2, H() - 2, sh(shadow, -16));
            // The pressed caption's relief takes its base from TintColor.
            const ColorRef tint = c.TintColor;
            // c refers to the colours inside f, so this reaches PaintCaption through the snapshot.
            // The value equals the fill above, which lets the relief match the pressed face.
            c.TintColor = sh(shadow, -16);
            Caption(CaptionDown);
            // Put back at once, because Run later passes the same snapshot to PaintPicture.
            c.TintColor = tint;
            OutlineBox(s, 0, 0, W(), H(), c.DarkShadowColor);
            OutlineBox(s, 1, 1, W() - 2, H() - 2, sh(shadow, -64));
            OutlineBox(s, 2, 2, W() - 4, H() - 4, sh(shadow, -32));
            PlotPixel(s, 2, 2, sh(shadow, -64));
            PlotPixel(s, 3, 3, sh(shadow, -32));
            CornerPixels(c.DarkShadowColor);
            StrokeLine(s, W() - 3, 1, W() - 3, H() - 3, shadow);
            StrokeLine(s, 1, H() - 3, W() - 2, H() - 3, shadow);
            PlotPixel(s, W() - 4, H() - 4, shadow);
            StrokeLine(s, W() - 2, 3, W() - 2, H() - 2, sh(shadow, -16));
            StrokeLine(s, 3, H() - 2, W() - 2, H() - 2, sh(shadow, -16));
            // A short diagonal across the lower right corner, from (87,22) to (85,24) on an 89 by
            // 25 face. It comes after the straight edges so that it lies on top of them.
            StrokeLine(s, W() - 2, H() - 3, W() - 4, H() - 1, sh(shadow, -32));
            PlotPixel(s, 2, H() - 2, sh(shadow, -32));
            PlotPixel(s, W() - 2, 2, sh(shadow, -32));
            return;
        }
        FillBox(s, 1, 1, W() - 2, H() - 2, c.LightColor);
        if (look == Look::Up)
            CaptionUpLook();
        else
            Caption(CaptionEtched);
        OutlineBox(s, 0, 0, W(), H(), c.DarkShadowColor);
        CornerPixels(c.DarkShadowColor);
        StrokeLine(s, 1, 2, 2, 0, c.FaceColor);
        StrokeLine(s, 3, 2, W() - 3, 2, c.HighlightColor);
        StrokeLine(s, 2, 2, 2, H() - 3, c.HighlightColor);
        PlotPixel(s, 3, 3, c.HighlightColor);
        StrokeLine(s, W() - 3, 1, W() - 3, H() - 3, c.FaceColor);
        StrokeLine(s, 1, H() - 3, W() - 3, H() - 3, c.FaceColor);
        PlotPixel(s, W() - 4, H() - 4, c.FaceColor);
        StrokeLine(s, W() - 2, 2, W() - 2, H() - 2, c.ShadowColor);
        StrokeLine(s, 2, H() - 2, W() - 2, H() - 2, c.ShadowColor);
        // The two face-coloured lines above meet at this pixel, so the shadow must be plotted
        // after them to round off the corner.
        PlotPixel(s, W() - 3, H() - 3, c.ShadowColor);
    }

    // Shows focus as a box around the caption instead of using FocusRect, with two pixels of room
    // at the sides and one above and below. A 48 by 13 caption at (20,6) gets a 52 by 15 box at
    // (18,5).
    void Type5CaptionFrame()
    {
        if (f.HasFocus && f.ShowFocusRect)
            OutlineBox(s, f.CaptionRect.left() - 2, f.CaptionRect.top() - 1, f.CaptionWidth + 4,
                       f.CaptionHeight + 2, Type5FrameColor);
    }

    void Type5(Look look)
    {
        switch (look) {
        case Look::Up:
            FillBox(s, 1, 1, W() - 1, H() - 1, sh(c.FaceColor, 12));
            CaptionUpLook();
            // Two boxes offset by one pixel give an engraved edge, the dark one drawn last so it
            // wins where they cross. On an 89 by 25 face they cross at (1,23) and (87,1), the two
            // pixels then plotted in a middle shade.
            OutlineBox(s, 1, 1, W() - 1, H() - 1, c.HighlightColor);
            OutlineBox(s, 0, 0, W() - 1, H() - 1, sh(c.ShadowColor, -26));
            PlotPixel(s, 1, H() - 2, sh(c.ShadowColor, 26));
            PlotPixel(s, W() - 2, 1, sh(c.ShadowColor, 26));
            Type5CaptionFrame();
            break;
        case Look::Down:
            FillBox(s, 1, 1, W() - 2, H() - 2, sh(c.ShadowColor, 16));
            OutlineBox(s, 0, 0, W() - 1, H() - 1, sh(c.ShadowColor, -26));
            StrokeLine(s, W() - 1, 1, W() - 1, H(), c.HighlightColor);
            StrokeLine(s, 1, H() - 1, W() - 1, H() - 1, c.HighlightColor);
            // Drawn in place and without relief; CaptionMode stays as it was.
            DrawFaceCaption(s, f, f.CaptionRect, c.TextOverColor);
            Type5CaptionFrame();
            break;
        case Look::Disabled:
            Caption(CaptionShadowOnly);
            OutlineBox(s, 0, 0, W(), H(), c.ShadowColor);
            break;
        }
    }

    // Uses a single light and a single shadow shade for both pairs of bevel colours; pressing
    // swaps the two.
    void Type6(Look look)
    {
        const ColorRef a = sh(c.LightColor, 8);
        switch (look) {
        case Look::Up:
            CaptionUpLook();
            BevelEdges(s, a, c.ShadowColor, a, c.ShadowColor, 0, false);
            FocusMark();
            break;
        case Look::Down:
            Caption(CaptionDown);
            BevelEdges(s, c.ShadowColor, a, c.ShadowColor, a, 0, false);
            FocusMark();
            break;
        case Look::Disabled:
            Caption(CaptionShadowOnly);
            BevelEdges(s, a, c.ShadowColor, a, c.ShadowColor, 0, false);
            break;
        }
    }

    void Type7(Look look)
    {
        switch (look) {
        case Look::Up:
            CaptionUpLook();
            // In this file the true flag goes with zeros for the second colour pair, so only the
            // first two colours carry the edge.
            BevelEdges(s, c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
            FocusMark();
            break;
        case Look::Down:
            Caption(CaptionDown);
            BevelEdges(s, c.ShadowColor, c.HighlightColor, 0, 0, 0, true);
            FocusMark();
            break;
        case Look::Disabled:
            Caption(CaptionEtched);
            BevelEdges(s, c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
            break;
        }
    }

    void Type8(Look look)
    {
        switch (look) {
        case Look::Up:
            CaptionUpLook();
            // The edge appears only under the pointer; at rest the caption stands on the bare
            // face.
            if (f.IsMouseOver)
                BevelEdges(s, c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
            FocusMark();
            break;
        // The pressed look is exactly that of Type7, including caption, edge and focus mark, so a
        // change there shows here too.
        case Look::Down: Type7(look); break;
        case Look::Disabled: Caption(CaptionEtched); break;
        }
    }

    void Type9(Look look)
    {
        switch (look) {
        case Look::Up:
            // The hot fill has to precede the caption or it would cover it; the frame follows the
            // caption so that its edge stays whole.
            if (f.IsMouseOver)
                FillBox(s, 1, 1, W(), H(), c.HotFillColor);
            CaptionUpLook();
            if (f.IsMouseOver)
                OutlineBox(s, 0, 0, W(), H(), c.HotFrameColor);
            FocusMark();
            break;
        case Look::Down:
            // A press without the pointer over the button keeps the face colour and gets only the
            // frame. Scheme 2 darkens the hover fill, while the other schemes lighten the frame
            // colour.
            if (f.IsMouseOver)
                FillBox(s, 0, 0, W(), H(),
                        f.ColorScheme == 2 ? sh(c.HotFillColor, -32)
                                           : LightenColor(c.HotFrameColor, Metrics::HotPressedBase));
            Caption(CaptionDown);
            OutlineBox(s, 0, 0, W(), H(), c.HotFrameColor);
            FocusMark();
            break;
        case Look::Disabled: Caption(CaptionShadowOnly); break;
        }
    }

    void Type11(Look look)
    {
        // Replaces the face colour filled in by Run, so it must come before the caption.
        CopyBackground();
        switch (look) {
        case Look::Up:
            CaptionUpLook();
            FocusMark();
            break;
        case Look::Down:
            Caption(CaptionDown);
            FocusMark();
            break;
        case Look::Disabled: Caption(CaptionEtched); break;
        }
    }

    // Copies the captured parent pixels row by row; without an image the face colour from Run
    // stays visible.
    void CopyBackground()
    {
        if (f.BackgroundImage.isNull())
            return;
        // The rows are copied as raw pixels, so both images must share one format. DrawFace has
        // already made sure that the surface is 32 bits deep.
        const QImage source = f.BackgroundImage.format() == s.format()
                                  ? f.BackgroundImage
                                  : f.BackgroundImage.convertToFormat(s.format());
        // Keeps the copy inside both images. An 80 pixel wide capture on an 89 pixel wide face
        // fills 80 columns and leaves the last 9 in the face colour.
        const int w = std::min(source.width(), W());
        const int h = std::min(source.height(), H());
        for (int y = 0; y < h; ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(s.scanLine(y));
            std::copy(from, from + w, to);
        }
    }

    void Type12(Look look)
    {
        switch (look) {
        case Look::Up:
            CaptionUpLook();
            if (f.IsMouseOver)
                BevelEdges(s, c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0,
                           false);
            FocusMark();
            break;
        case Look::Down:
            Caption(CaptionDown);
            // Unlike the up look, the pressed look draws its bevel whether or not the pointer is
            // over the button.
            BevelEdges(s, c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
            FocusMark();
            break;
        case Look::Disabled: Caption(CaptionEtched); break;
        }
    }

    void Type13(Look look)
    {
        switch (look) {
        case Look::Up:
            // Without hover both colours equal the face colour, so the oval cannot be told from
            // the face and only the caption shows.
            FillOval(s, 0, 0, W(), H(), f.IsMouseOver ? c.ShadowColor : c.FaceColor, c.FaceColor);
            CaptionUpLook();
            break;
        case Look::Down:
            FillOval(s, 0, 0, W(), H(), c.DarkShadowColor, sh(c.FaceColor, -32));
            Caption(CaptionDown);
            break;
        case Look::Disabled: Caption(CaptionEtched); break;
        }
    }

    // Two outlines with a two-pixel highlight along the top and left inside them. On an 89 by 25
    // face the bands fill rows 2 and 3, then columns 2 and 3 down to row 22, just above the inner
    // outline in row 23.
    void Type14Frame()
    {
        OutlineBox(s, 0, 0, W(), H(), sh(c.ShadowColor, -50));
        OutlineBox(s, 1, 1, W() - 2, H() - 2, sh(c.FaceColor, -9));
        FillBox(s, 2, 2, W() - 4, 2, c.HighlightColor);
        FillBox(s, 2, 4, 2, H() - 6, c.HighlightColor);
    }

    void Type14(Look look)
    {
        switch (look) {
        case Look::Up:
            if (f.IsMouseOver)
                FillBox(s, 0, 0, W(), H(), c.LightColor);
            else
                ShadeRows(s, c.HighlightColor, Metrics::GradientRowsSpan, false, true, f.SoftBevel);
            if (f.isDefault && f.boldCaption) {
                // A copy carries the bold layout, so f keeps the regular one. Its deviceDraws
                // pointer is the same, so a collected caption still lands in the caller's list in
                // order.
                FaceSnapshot bold = f;
                bold.font = f.boldCaption->font;
                bold.CaptionRect = f.boldCaption->CaptionRect;
                bold.CaptionWrapWidth = f.boldCaption->WrapWidth;
                const int mode = f.IsMouseOver ? CaptionUpHovered : CaptionUp;
                PaintCaption(s, bold, mode);
                // The mode goes into f and not into the copy, since Run reads it from f.
                f.CaptionMode = mode;
            } else {
                CaptionUpLook();
            }
            Type14Frame();
            FocusMark();
            break;
        case Look::Down:
            // Starts at 1 because the outline drawn next takes row 0 and column 0.
            FillBox(s, 1, 1, W(), H(), sh(c.FaceColor, -9));
            OutlineBox(s, 0, 0, W(), H(), sh(c.ShadowColor, -48));
            StrokeLine(s, 2, H() - 2, W() - 2, H() - 2, c.HighlightColor);
            StrokeLine(s, W() - 2, 2, W() - 2, H() - 1, c.HighlightColor);
            Caption(CaptionEngraved);
            FocusMark();
            break;
        case Look::Disabled:
            ShadeRows(s, c.HighlightColor, Metrics::GradientRowsSpan, false, true, f.SoftBevel);
            Type14Frame();
            Caption(CaptionEtchedFace);
            break;
        }
    }

    QImage &s;
    // A private copy, so changing CaptionMode or the tint during a paint never reaches the
    // caller's snapshot.
    FaceSnapshot f;
    // Refers into f and so must be declared after it, as members are initialised in declaration
    // order. Copying a FaceDrawing would leave this bound to the first object's colours.
    DerivedColors &c;
};

} // namespace

FacePaintOutcome DrawFace(QImage &surface, const FaceSnapshot &face)
{
    // The rows are handled as 32-bit pixels, so other images are refused. The incoming mode is
    // returned unchanged, which keeps the caller's record valid when nothing was drawn.
    if (surface.isNull() || surface.depth() != 32)
        return {face.CaptionMode};
    return FaceDrawing(surface, face).Run();
}

// Enlarges base by nearest pixel, then replays the drawings over it. base is read as QRgb and so
// must hold 32-bit pixels.
QImage DeviceFace(const QImage &base, const std::vector<DeviceDraw> &draws, qreal devicePixelRatio)
{
    // Rounding up leaves no logical pixel uncovered: 89 by 25 at 1.25 gives 111.25 by 31.25, hence
    // 112 by 32.
    const QSize size(int(std::ceil(base.width() * devicePixelRatio)),
                     int(std::ceil(base.height() * devicePixelRatio)));
    QImage device(size, QImage::Format_RGB32);
    // Every device pixel takes the logical pixel it lies in.
    for (int y = 0; y < size.height(); ++y) {
        // Row 31 at a ratio of 1.25 is 24.8 and takes logical row 24. The clamp keeps a rounding
        // error in the division from reading past the last row.
        const auto *from = reinterpret_cast<const QRgb *>(
            base.constScanLine(std::min(int(y / devicePixelRatio), base.height() - 1)));
        auto *to = reinterpret_cast<QRgb *>(device.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[std::min(int(x / devicePixelRatio), base.width() - 1)];
    }
    // From here on a painter works in logical coordinates, so the stored rectangles fit unscaled:
    // a left edge of 20 lands on device column 25 at 1.25. The pixel rows filled above are not
    // affected.
    device.setDevicePixelRatio(devicePixelRatio);
    // Pictures are composited through the pixels, so the painter is open only
    // between them.
    std::optional<QPainter> painter;
    for (const DeviceDraw &each : draws) {
        if (const auto *picture = std::get_if<PictureDraw>(&each)) {
            painter.reset();
            CompositePictureOnDevice(device, devicePixelRatio, *picture);
            continue;
        }
        // Holds because DeviceDraw has just two alternatives; a third one would make std::get
        // throw here.
        const CaptionDraw &draw = std::get<CaptionDraw>(each);
        if (draw.caption.isEmpty() || draw.rect.isEmpty())
            continue;
        // Opened on demand, so neighbouring captions share one painter and a list of pictures
        // alone never opens one.
        if (!painter)
            painter.emplace(&device);
        // The lines are those measured at the logical size; only the glyphs
        // are rasterised finer.
        painter->save();
        // The clip and pen belong to this caption alone; the save and restore around them keep
        // them from cutting off the next one.
        painter->setClipRect(draw.rect);
        painter->setPen(ToQColor(draw.colour));
        // A negative wrap width stands for the width of the rectangle, the same rule that
        // DrawCaptionText follows.
        WrapCaption(draw.caption, draw.font, draw.wrapWidth < 0 ? draw.rect.width() : draw.wrapWidth)
            .Draw(*painter, draw.rect);
        painter->restore();
    }
    return device;
}

} // namespace velmora
