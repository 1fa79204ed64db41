/*
 * Breaks a caption into lines once and reuses the result for measuring and drawing. The
 * constructor strips the access key marks through ShownCaption, underlines the marked characters
 * and stacks the lines, recording the extent in m_size. WrapCaption puts a small cache per thread
 * in front of it; the copies it hands out share one layout, which is not changed after
 * construction.
 */
#include "wrappedcaption.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <cmath>

namespace velmora {

QString ShownCaption(const QString &caption, QList<int> *marked)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        QChar c = caption.at(i);
        if (c == u'&') {
            // A lone "&" at the very end marks nothing and shows nothing.
            if (++i == caption.size())
                break;
            // The character after "&" is taken as it is, and its position is noted before it is
            // appended, so positions count in the shown text: "A&&B &C" shows "A&B C" with
            // position 4 marked.
            c = caption.at(i);
            if (c != u'&' && marked)
                marked->append(int(shown.size()));
        }
        // QTextLayout breaks a line at LineSeparator but not at a plain line feed.
        shown.append(c == u'\n' ? QChar(QChar::LineSeparator) : c);
    }
    return shown;
}

WrappedCaption::WrappedCaption(const QString &caption, const QFont &font, int wrapWidth)
{
    // An empty caption leaves m_layout null, which LineCount and Draw test for.
    if (caption.isEmpty())
        return;
    QList<int> marked;
    auto layout = std::make_shared<QTextLayout>(ShownCaption(caption, &marked), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    // The glyphs shaped while breaking the lines are kept for drawing, which
    // would otherwise shape the whole text again.
    layout->setCacheEnabled(true);
    if (!marked.isEmpty()) {
        QList<QTextLayout::FormatRange> underlines;
        for (const int at : marked) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = 1;
            range.format.setFontUnderline(true);
            underlines.append(range);
        }
        layout->setFormats(underlines);
    }

    // Lines stand on whole pixels, one font leading apart, as Qt's own text
    // drawing puts them.
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width must be set before the line's height and natural width are read, as setting it
        // is what fills the line with text.
        line.setLineWidth(std::max(wrapWidth, 0));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout->endLayout();
    m_size = QSize(int(std::ceil(width)), int(std::ceil(std::max(height, qreal(0)))));
    m_layout = std::move(layout);
}

int WrappedCaption::LineCount() const
{
    return m_layout ? m_layout->lineCount() : 0;
}

QList<QRectF> WrappedCaption::LineBoxes() const
{
    QList<QRectF> boxes;
    for (int i = 0; i < LineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        boxes.append(QRectF(0, line.y(), line.naturalTextWidth(), line.height()));
    }
    return boxes;
}

void WrappedCaption::Draw(QPainter &painter, const QRect &rect) const
{
    if (!m_layout || rect.isEmpty())
        return;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        // A line wider than rect gets a start left of it and sticks out equally on both sides: 120
        // in a width of 100 starts at left - 10. The line's own y is added by QTextLine::draw,
        // hence the bare rect.top() below.
        const qreal x = rect.left() + (rect.width() - line.naturalTextWidth()) / 2;
        line.draw(&painter, QPointF(x, rect.top()));
    }
}

WrappedCaption WrapCaption(const QString &caption, const QFont &font, int wrapWidth)
{
    struct Entry
    {
        QString caption;
        QFont font;
        int wrapWidth = 0;
        WrappedCaption wrapped;
        bool used = false;
    };
    constexpr int cacheSize = 16;
    thread_local std::array<Entry, cacheSize> cache;
    thread_local int next = 0;
    // The used flag keeps an unfilled slot from matching an empty caption of width 0 in the
    // default font.
    for (const Entry &entry : cache)
        if (entry.used && entry.wrapWidth == wrapWidth && entry.caption == caption
            && entry.font == font)
            return entry.wrapped;
    // Slots are refilled in turn and a hit does not renew its slot, so the 17th different caption
    // replaces the first.
    Entry &entry = cache[next];
    next = (next + 1) % cacheSize;
    entry = {caption, font, wrapWidth, WrappedCaption(caption, font, wrapWidth), true};
    return entry.wrapped;
}

} // namespace velmora
