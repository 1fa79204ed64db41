#pragma once

#include "button.h"

/// The window's push buttons: the styled button control, read from the
/// window's stored form of each.
class FormButton : public velmora::Button
{
    Q_OBJECT
public:
    using velmora::Button::Button;

    /// Clicks the button without the pointer, as its access key does; nothing
    /// while it is disabled.
    void click();
};
inline constexpr auto FormButtonClick = &velmora::Button::Click;

/// The stored form (property-bag text) of the window's button named name:
/// "Command1", "Command2", "Command3" or "folder"; empty for any other name.
QString StoredButtonForm(const QString &name);

/// Creates the window's button named name from its stored form, in place.
FormButton *CreateFormButton(QWidget *parent, const QString &name, const QRect &geometry);
