#include "lastline.h"

namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (!QChar::isSpace(static_cast<unsigned char>(data[i])))
            return false;
    }
    return true;
}

void keepTail(QByteArray &text)
{
    if (text.size() > LastLine::MaxLength)
        text = text.right(LastLine::MaxLength);
}

} // namespace

void LastLine::feed(const char *data, qsizetype size)
{
    qsizetype lastEnd = size - 1;
    while (lastEnd >= 0 && !isLineEnd(data[lastEnd]))
        --lastEnd;
    if (lastEnd < 0) {
        m_partial.append(data, size);
        keepTail(m_partial);
        return;
    }

    // Only the completed lines of this chunk can hold the new last line, so scan them from
    // the end and stop at the first that is not blank: a flood costs one pass at most.
    qsizetype end = lastEnd;
    for (;;) {
        qsizetype start = end;
        while (start > 0 && !isLineEnd(data[start - 1]))
            --start;
        if (start == 0) {
            QByteArray line = m_partial + QByteArray(data, end);
            if (!isBlank(line.constData(), line.size())) {
                keepTail(line);
                m_last = line;
            }
            break;
        }
        if (!isBlank(data + start, end - start)) {
            m_last = QByteArray(data + start, end - start);
            keepTail(m_last);
            break;
        }
        end = start - 1;
    }
    m_partial = QByteArray(data + lastEnd + 1, size - lastEnd - 1);
    keepTail(m_partial);
}

void LastLine::finish()
{
    if (!isBlank(m_partial.constData(), m_partial.size()))
        m_last = m_partial;
    m_partial.clear();
}

QString LastLine::text() const
{
    return QString::fromLocal8Bit(m_last).trimmed();
}

void LastLine::clear()
{
    m_last.clear();
    m_partial.clear();
}
