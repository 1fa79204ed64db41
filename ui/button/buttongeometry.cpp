#include "buttongeometry.h"

#include "wrappedcaption.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QRect MakeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

QRegion ShapeFor(int buttonType, int width, int height)
{
    const int w = width;
    const int h = height;
    if (buttonType == 13)
        return QRegion(0, 0, w, h, QRegion::Ellipse);

    QRegion shape(0, 0, w, h);
    auto cut = [&shape](int x, int y) { shape -= QRegion(x, y, 1, 1); };
    switch (buttonType) {
    case 1:
    case 14:
        cut(0, 0);
        cut(w - 1, 0);
        cut(0, h - 1);
        cut(w - 1, h - 1);
        break;
    case 5:
        cut(0, h - 1);
        cut(w - 1, 0);
        break;
    case 3:
    case 4:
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
    if (buttonType == 14)
        return MakeRect(5, 5, width - 5, height - 5).translated(1, 1);
    const int inset = (buttonType >= 7 && buttonType <= 13) ? 3 : 4;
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
    if (amp < 0 || amp == caption.size() - 1 || caption.at(amp + 1) == u'&')
        return {};
    return caption.at(amp + 1).toLower();
}

QSize PictureSizeOf(const QImage &picture)
{
    if (picture.isNull())
        return {0, 0};
    const QSizeF size = picture.deviceIndependentSize();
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

    QRect m;
    switch (in.PicturePosition) {
    case 0: m = MakeRect(pw + 1, 1, w - 2, h - 2); break;
    case 1: m = MakeRect(1, 1, w - pw - 2, h - 2); break;
    case 2: m = MakeRect(1, ph + 1, w - 2, h - 2); break;
    case 3: m = MakeRect(1, 1, w - 2, h - ph - 2); break;
    case 4: m = MakeRect(1, 1, w - 2, h - 2); break;
    default: m = previous.PressedCaptionRect; break;
    }

    CaptionLayout out;
    out.WrapWidth = RightOf(m) - m.x();
    const QSize text = measure(in.Caption, out.WrapWidth);
    out.CaptionRect = QRect(m.topLeft(), text);
    out.CaptionWidth = text.width();
    out.CaptionHeight = text.height();

    const int r = RightOf(out.CaptionRect);
    const int b = BottomOf(out.CaptionRect);
    switch (in.PicturePosition) {
    case 1: out.CaptionRect.translate((w - r - pw - 4) / 2, (h - b) / 2); break;
    case 3: out.CaptionRect.translate((w - r) / 2, (h - b - ph - 4) / 2); break;
    case 0:
    case 2:
    case 4: out.CaptionRect.translate((w - r) / 2, (h - b) / 2); break;
    default: break;
    }
    out.PressedCaptionRect = out.CaptionRect.translated(1, 1);
    out.PicturePos = PicturePlaceFor(in, out.CaptionRect, previous.PicturePos);
    return out;
}

namespace {

bool IsBlank(const QString &text)
{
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
    if (IsBlank(in.Caption) || in.PicturePosition == 4)
        return {(w - pw) / 2, (h - ph) / 2};
    switch (in.PicturePosition) {
    case 0: return {captionRect.x() - pw - 4, (h - ph) / 2};
    case 1: return {RightOf(captionRect) + 4, (h - ph) / 2};
    case 2: return {(w - pw) / 2, captionRect.y() - ph - 2};
    case 3: return {(w - pw) / 2, BottomOf(captionRect) + 2};
    default: return previous;
    }
}

} // namespace velmora
