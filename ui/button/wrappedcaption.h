#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace velmora {

/// A caption broken into lines for one wrap width. The same object serves
/// measuring and drawing, so every line that was measured is drawn: lines
/// break between words where a line would grow wider than the wrap width and
/// at the text's own line breaks, a word wider than the wrap width stands on
/// a line of its own, "&" marks the access key (underlined, not drawn) and
/// "&&" draws one "&".
class WrappedCaption
{
public:
    WrappedCaption() = default;
    WrappedCaption(const QString &caption, const QFont &font, int wrapWidth);

    /// The wrapped text's extent, rounded up to whole pixels; 0 x 0 for an
    /// empty caption.
    QSize Size() const { return m_size; }
    /// How many lines the caption takes.
    int LineCount() const;
    /// Each line's box, relative to the top-left corner of the text; every
    /// box lies within Size().
    QList<QRectF> LineBoxes() const;

    /// Draws the lines from rect's top, each centred horizontally in rect,
    /// with the painter's pen. Glyphs that reach past rect are drawn too: the
    /// caller clips (the caption painter draws into a layer of rect's size).
    void Draw(QPainter &painter, const QRect &rect) const;

private:
    std::shared_ptr<const QTextLayout> m_layout;
    QSize m_size{0, 0};
};

/// The caption as the text of the wrapped lines shows it: "&" marks removed,
/// "&&" made one "&", and the positions of the marked characters.
QString ShownCaption(const QString &caption, QList<int> *marked = nullptr);

/// A WrappedCaption, kept for the captions used most recently: a button lays
/// its caption out once and then draws it many times.
WrappedCaption WrapCaption(const QString &caption, const QFont &font, int wrapWidth);

} // namespace velmora
