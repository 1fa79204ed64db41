#include "panel.h"

#include <QPainter>

#include <algorithm>

QRect FrameLineArea(const QLine &line)
{
    // Both end points are inside the area; QRect::normalized() would take
    // the far one for an exclusive edge and drop it.
    return QRect(QPoint(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())),
                 QPoint(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2())));
}

Panel::Panel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void Panel::addLine(const QLine &line)
{
    m_lineAreas.append(FrameLineArea(line));
    update();
}

void Panel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    for (const QRect &area : m_lineAreas)
        painter.fillRect(area, Qt::black);
}
