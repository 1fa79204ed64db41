#include "statusline.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

QString ElidedStatus(const QString &text, const QFontMetrics &metrics, int width)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return metrics.elidedText(line, Qt::ElideMiddle, width);
}

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
    // It shows file names and the converter's words; a name such as
    // "<b>clip</b>.avi" would otherwise be taken for markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void StatusLine::SetStatus(const QString &text)
{
    setText(text);
    setToolTip(text);
    setAccessibleDescription(text);
}

QString StatusLine::ShownText() const
{
    return ElidedStatus(text(), fontMetrics(), contentsRect().width());
}

void StatusLine::paintEvent(QPaintEvent *)
{
    // QLabel would cut a long line at both ends when centred; only the
    // drawing changes, the text stays whole.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

void StatusLine::mousePressEvent(QMouseEvent *event)
{
    // Accepted, unlike a plain label's, so the release comes back here.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void StatusLine::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit Click();
}
