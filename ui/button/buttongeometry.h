#pragma once

#include <QChar>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>

namespace velmora {

// The button's own geometry: pixels of its client area, (0, 0) top left.
// Rectangles here are built from left, top, right and bottom with right and
// bottom exclusive, so QRect::x() + width() is the exclusive right edge.

/// A QRect from exclusive right and bottom edges.
QRect MakeRect(int left, int top, int right, int bottom);
/// The exclusive right and bottom edges of a QRect made by MakeRect.
inline int RightOf(const QRect &r) { return r.x() + r.width(); }
inline int BottomOf(const QRect &r) { return r.y() + r.height(); }

/// The window shape of a width x height button of the given type: corner
/// pixels cut for types 1, 3, 4, 5 and 14, an ellipse for 13, otherwise the
/// whole rectangle.
QRegion ShapeFor(int buttonType, int width, int height);

/// Where the focus rectangle is drawn: the client area inset by 3 pixels for
/// types 7 to 13, by 5 and then moved one pixel right and down for type 14,
/// by 4 for every other type.
QRect FocusRectFor(int buttonType, int width, int height);

/// The access key an "&" marks in caption, in lower case; a null QChar when
/// the caption has none ("&&" stands for a plain "&").
QChar AccessKeyOf(const QString &caption);

/// The picture's size in pixels (its device-independent size, rounded); 0 x 0
/// without a picture.
QSize PictureSizeOf(const QImage &picture);

/// Size of caption drawn word-wrapped into the given width with "&" marks
/// handled as in drawing. An empty caption measures 0 x 0.
using CaptionMeasure = std::function<QSize(const QString &caption, int width)>;

/// The measure LayoutCaption uses on screen: the caption wrapped as it is
/// drawn (WrapCaption).
QSize MeasureCaptionText(const QFont &font, const QString &caption, int width);

/// What caption and picture placement depend on.
struct LayoutInputs
{
    int FaceWidth = 0;
    int FaceHeight = 0;
    int PictureWidth = 0;
    int PictureHeight = 0;
    int PicturePosition = 0;
    QString Caption;
    bool HasPicture = false; ///< PictureNormal or PictureOver is set
};

/// Where the caption and the picture stand.
struct CaptionLayout
{
    QRect CaptionRect;
    QRect PressedCaptionRect;
    int CaptionWidth = 0;
    int CaptionHeight = 0;
    QPoint PicturePos; ///< PictureLeft, PictureTop
    /// The width the caption was broken into lines at; drawing breaks it at
    /// the same width, so the lines drawn are the lines measured.
    int WrapWidth = 0;

    bool operator==(const CaptionLayout &) const = default;
};

/// Lays out the caption and then places the picture. previous is the layout
/// this one replaces: an out-of-range PicturePosition starts measuring from
/// its PressedCaptionRect and does not centre, and the picture keeps its
/// previous place when there is no picture to place.
CaptionLayout CaptionLayoutFor(const LayoutInputs &in, const CaptionLayout &previous,
                            const CaptionMeasure &measure);

/// The picture's top-left corner next to captionRect; previous when no picture
/// is set or the position is out of range.
QPoint PicturePlaceFor(const LayoutInputs &in, const QRect &captionRect, QPoint previous);

} // namespace velmora
