#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace velmora {

/// Counts the events of one type a widget is sent, from now on.
class EventCounter : public QObject
{
public:
    EventCounter(QWidget *watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace velmora
