#include "statusline.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

namespace {

class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(QWidget *line)
        : QAccessibleWidget(line, QAccessible::StatusBar)
    {
    }
};

QAccessibleInterface *StatusLineFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(StatusLine::staticMetaObject.className()) && object && object->isWidgetType())
        return new StatusLineAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void AnnounceName(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(StatusLineFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // It shows file names and the converter's words; a name such as
    // "<b>clip</b>.avi" would otherwise be taken for markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void StatusLine::SetStatus(const QString &text)
{
    // The name is set before the text: a label without a name of its own
    // would announce each text as its name, the indicator's turns included.
    // A new name is announced by Qt; the same outcome twice ("Listo" after
    // "Listo") is still news and is announced here, once.
    if (accessibleName() != text)
        setAccessibleName(text);
    else
        AnnounceName(this);
    setText(text);
    setToolTip(text);
    setAccessibleDescription(text);
}

void StatusLine::SetWorking(const QString &text, const QString &spoken)
{
    if (accessibleName() != spoken)
        setAccessibleName(spoken);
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
