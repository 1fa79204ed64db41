#pragma once

#include "buttoncolors.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace velmora {

/// A picture of the button: a bitmap is copied pixel for pixel, an icon is
/// drawn over the mask colour so its own transparent parts take that colour.
struct ButtonPicture
{
    QImage image;
    bool icon = false;
};

/// One drawing of the caption text, kept to be drawn again at the screen's
/// resolution.
struct CaptionDraw
{
    QString caption;
    QFont font;
    QRect rect;
    ColorRef colour = 0;
    int wrapWidth = -1;
};

/// How one copy of a picture is laid onto the surface.
struct CompositeOptions
{
    ColorRef mask = 0xC0C0C0;
    bool useMaskColor = true;
    std::optional<ColorRef> tint;
    bool darkOnly = false;
    bool greyscale = false;
    bool blend = false;
};

/// One copy of a picture laid onto the face, kept to be laid again at the
/// screen's resolution; box is the logical block it covers.
struct PictureDraw
{
    ButtonPicture picture;
    QRect box;
    CompositeOptions options;
};

/// A drawing that a surface of a finer resolution makes again at its own.
using DeviceDraw = std::variant<CaptionDraw, PictureDraw>;

/// The caption of a type-14 default button as the bold font lays it out.
struct BoldCaptionLayout
{
    QFont font;
    QRect CaptionRect;
    int WrapWidth = -1;
};

/// Everything one paint of the face reads, taken from the button at the moment
/// it paints. Rectangles are QRects of the same left, top, width and height as
/// the button's exclusive-edged rectangles.
struct FaceSnapshot
{
    int W = 0; ///< FaceWidth; the surface is W by H
    int H = 0; ///< FaceHeight
    int ButtonType = 2;
    int ColorScheme = 1;
    bool down = false; ///< the look asked for, after the checked override
    bool Enabled = true;
    bool ShowFocusRect = true;
    bool IsMouseOver = false;
    bool HasFocus = false;
    bool isDefault = false; ///< the host's default-button flag
    bool SoftBevel = false;
    int SpecialEffect = 0;
    DerivedColors colors;

    QRect FocusRect;
    QRect CaptionRect;
    QRect PressedCaptionRect;
    int CaptionWidth = 0;
    int CaptionHeight = 0;
    QString Caption;
    QFont font;
    /// The width the caption was measured at; negative for CaptionRect's own.
    int CaptionWrapWidth = -1;
    /// Set for a type-14 default button: its up caption is drawn bold here.
    std::optional<BoldCaptionLayout> boldCaption;

    std::optional<ButtonPicture> PictureNormal;
    std::optional<ButtonPicture> PictureOver;
    int PicturePosition = 0;
    int PictureLeft = 0;
    int PictureTop = 0;
    int PictureWidth = 0;
    int PictureHeight = 0;
    bool UseMaskColor = true;
    bool UseGreyscale = false;

    /// The parent's pixels under a type-11 button; a null image draws nothing.
    QImage BackgroundImage;

    /// Mode of the last caption drawing, from an earlier paint.
    int CaptionMode = 0;

    /// When set, the caption and the pictures are not drawn on the surface but
    /// their drawings are appended here, in order, for a surface of a finer
    /// resolution.
    std::vector<DeviceDraw> *deviceDraws = nullptr;
};

/// What a paint leaves behind for the next one.
struct FacePaintOutcome
{
    /// The mode of the last caption drawn; a picture behind the caption
    /// draws it again in this mode.
    int CaptionMode = 0;
};

/// Caption modes of PaintCaption.
enum CaptionModes : int {
    CaptionUp = 0,
    CaptionUpHovered = 1,
    CaptionDown = 2,
    CaptionEtched = 3,
    CaptionShadowOnly = 4,
    CaptionTinted = 5,
    CaptionEtchedFace = 6,
    CaptionEngraved = 7,
};

/// Picture modes of PaintPicture.
enum PictureModes : int { PictureUp = 0, PictureDown = 1, PictureDisabled = 2 };

} // namespace velmora
