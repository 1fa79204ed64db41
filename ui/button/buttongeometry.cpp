/*
 * Computes a button's outline, focus rectangle, access key and the places of its caption and
 * picture. CaptionLayoutFor reserves room for the picture, has the caption measured in what is
 * left, centres it and then lets PicturePlaceFor set the picture against the finished caption
 * rectangle. The functions hold no state of their own: whatever must survive from an earlier
 * layout comes in through the previous argument.
 */
#include "buttongeometry.h"

#include "buttonmetrics.h"
#include "wrappedcaption.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QRect MakeRect(int left, int top, int right, int bottom)
{
    // QRect takes a size here, so edges 4 and 96 become a width of 92. QRect::right() would then
    // answer 95, so exclusive edges must be read with RightOf and BottomOf.
    return QRect(left, top, right - left, bottom - top);
}

QRegion ShapeFor(int buttonType, int width, int height)
{
    const int w = width;
    const int h = height;
    if (isType(buttonType, ButtonType::Oval))
        return QRegion(0, 0, w, h, QRegion::Ellipse);

    QRegion shape(0, 0, w, h);
    auto cut = [&shape](int x, int y) { shape -= QRegion(x, y, 1, 1); };
    switch (static_cast<ButtonType>(buttonType)) {
    case ButtonType::Outlined:
    case ButtonType::Gradient:
        cut(0, 0);
        cut(w - 1, 0);
        cut(0, h - 1);
        cut(w - 1, h - 1);
        break;
    case ButtonType::CaptionFrame:
        cut(0, h - 1);
        cut(w - 1, 0);
        break;
    case ButtonType::Shaded:
    case ButtonType::Rounded:
        // Each corner loses its own pixel and the two beside it, which makes a small step.
        cut(0, 0), cut(1, 0), cut(0, 1);
        cut(w - 2, 0), cut(w - 1, 0), cut(w - 1, 1);
        cut(0, h - 1), cut(1, h - 1), cut(0, h - 2);
        cut(w - 2, h - 1), cut(w - 1, h - 1), cut(w - 1, h - 2);
        break;
    default:
        break;
    }
    return shape;
}

QRect FocusRectFor(int buttonType, int width, int height)
{
    using namespace Metrics;
    if (isType(buttonType, ButtonType::Gradient))
        return MakeRect(GradientFocusInset, GradientFocusInset, width - GradientFocusInset,
                        height - GradientFocusInset)
            .translated(GradientFocusShift, GradientFocusShift);
    // The range test relies on the types from Thin to Oval being numbered consecutively.
    const bool flat = buttonType >= int(ButtonType::Thin) && buttonType <= int(ButtonType::Oval);
    const int inset = flat ? FlatFocusInset : FocusInset;
    return MakeRect(inset, inset, width - inset, height - inset);
}

QChar AccessKeyOf(const QString &caption)
{
    if (caption.size() < 2)
        return {};
    qsizetype amp = caption.indexOf(u'&');
    if (amp < 0 || amp == caption.size() - 1)
        return {};
    if (caption.at(amp + 1) != u'&')
        return caption.at(amp + 1).toLower();

    // A doubled "&" shows one "&"; only the next single "&" can mark a key.
    amp = caption.indexOf(u'&', amp + 2);
    // In "A&&B&C" the search resumes past the pair and finds the mark before C, giving "c"; a
    // second doubled pair ends it with no key.
    if (amp < 0 || amp == caption.size() - 1 || caption.at(amp + 1) == u'&')
        return {};
    return caption.at(amp + 1).toLower();
}

QSize PictureSizeOf(const QImage &picture)
{
    if (picture.isNull())
        return {0, 0};
    const QSizeF size = picture.deviceIndependentSize();
    // A 33 pixel wide image at a device pixel ratio of 2 is 16.5 wide and rounds to 17.
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

QSize MeasureCaptionText(const QFont &font, const QString &caption, int width)
{
    return WrapCaption(caption, font, width).Size();
}

CaptionLayout CaptionLayoutFor(const LayoutInputs &in, const CaptionLayout &previous,
                            const CaptionMeasure &measure)
{
    const int w = in.FaceWidth;
    const int h = in.FaceHeight;
    const int pw = in.PictureWidth;
    const int ph = in.PictureHeight;

    using namespace Metrics;
    constexpr int lead = CaptionLeadingMargin;
    const int right = w - CaptionTrailingMargin;
    const int bottom = h - CaptionTrailingMargin;
    const auto place = static_cast<PicturePlace>(in.PicturePosition);
    QRect m;
    switch (place) {
    case PicturePlace::Left: m = MakeRect(pw + lead, lead, right, bottom); break;
    case PicturePlace::Right: m = MakeRect(lead, lead, right - pw, bottom); break;
    case PicturePlace::Above: m = MakeRect(lead, ph + lead, right, bottom); break;
    case PicturePlace::Below: m = MakeRect(lead, lead, right, bottom - ph); break;
    case PicturePlace::Behind: m = MakeRect(lead, lead, right, bottom); break;
    default: m = previous.PressedCaptionRect; break;
    }

    CaptionLayout out;
    out.WrapWidth = RightOf(m) - m.x();
    const QSize text = measure(in.Caption, out.WrapWidth);
    // The rectangle shrinks from the available box to the measured text but keeps the box's top
    // left corner; the translation below does the centring.
    out.CaptionRect = QRect(m.topLeft(), text);
    out.CaptionWidth = text.width();
    out.CaptionHeight = text.height();

    const int r = RightOf(out.CaptionRect);
    const int b = BottomOf(out.CaptionRect);
    switch (place) {
    case PicturePlace::Right:
        // The picture's width and its gap come out of the free space, so text and picture are
        // centred as a pair.
        out.CaptionRect.translate((w - r - pw - PictureCentringGap) / 2, (h - b) / 2);
        break;
    case PicturePlace::Below:
        out.CaptionRect.translate((w - r) / 2, (h - b - ph - PictureCentringGap) / 2);
        break;
    // For Left and Above the box already starts past the picture, so r or b includes its size and
    // nothing more is subtracted.
    case PicturePlace::Left:
    case PicturePlace::Above:
    case PicturePlace::Behind: out.CaptionRect.translate((w - r) / 2, (h - b) / 2); break;
    default: break;
    }
    out.PressedCaptionRect = out.CaptionRect.translated(PressedShift, PressedShift);
    // This must follow the centring, because the picture is placed against the final, unpressed
    // caption rectangle.
    out.PicturePos = PicturePlaceFor(in, out.CaptionRect, previous.PicturePos);
    return out;
}

namespace {

bool IsBlank(const QString &text)
{
    // An empty string counts as blank; a tab does not.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

} // namespace

QPoint PicturePlaceFor(const LayoutInputs &in, const QRect &captionRect, QPoint previous)
{
    if (!in.HasPicture)
        return previous;
    const int w = in.FaceWidth;
    const int h = in.FaceHeight;
    const int pw = in.PictureWidth;
    const int ph = in.PictureHeight;
    const auto place = static_cast<PicturePlace>(in.PicturePosition);
    // A blank caption gives the picture nothing to stand beside, so it is centred even when the
    // position is out of range: 16 pixels in a face of 100 start at 42.
    if (IsBlank(in.Caption) || place == PicturePlace::Behind)
        return {(w - pw) / 2, (h - ph) / 2};
    using namespace Metrics;
    switch (place) {
    // Only the axis towards the caption depends on the caption; the other is centred on the face.
    case PicturePlace::Left: return {captionRect.x() - pw - PictureGapBeside, (h - ph) / 2};
    case PicturePlace::Right: return {RightOf(captionRect) + PictureGapBeside, (h - ph) / 2};
    case PicturePlace::Above: return {(w - pw) / 2, captionRect.y() - ph - PictureGapAbove};
    case PicturePlace::Below: return {(w - pw) / 2, BottomOf(captionRect) + PictureGapAbove};
    default: return previous;
    }
}

} // namespace velmora
