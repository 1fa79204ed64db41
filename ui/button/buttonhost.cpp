/*
 * Answers questions about a button's surroundings, falling back to an empty name or the
 * application font when the widget concerned is missing.
 */
#include "buttonhost.h"

#include "button.h"

#include <QApplication>

WidgetButtonHost::WidgetButtonHost(Button *button)
    : m_button(button)
{
}

QString WidgetButtonHost::InstanceName() const
{
    return m_button ? m_button->objectName() : QString();
}

QFont WidgetButtonHost::ContainerFont() const
{
    if (m_button && m_button->parentWidget())
        return m_button->parentWidget()->font();
    return QApplication::font();
}

void WidgetButtonHost::SetDefaultButton(bool defaultButton)
{
    if (m_defaultButton == defaultButton)
        return;
    // Stored before the notification, so the field is already current when AmbientChanged runs.
    m_defaultButton = defaultButton;
    if (m_button)
        m_button->AmbientChanged();
}
