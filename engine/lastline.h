#pragma once

#include <QByteArray>
#include <QString>

/// Keeps the last non-blank line of a stream fed in arbitrary chunks, in constant memory.
/// Lines end at '\r' or '\n', so progress lines that a converter rewrites in place count as
/// lines of their own; an unfinished last line counts once the stream has ended.
class LastLine
{
public:
    void feed(const char *data, qsizetype size);
    /// The stream has ended: an unfinished line becomes a line.
    void finish();
    /// The last non-blank line so far, without its surrounding white space.
    QString text() const;
    void clear();

    /// Longest line kept; a longer one keeps its tail.
    static constexpr qsizetype MaxLength = 4096;

private:
    QByteArray m_last;
    QByteArray m_partial;
};
