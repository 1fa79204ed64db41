#pragma once

#include <QAccessibleWidget>

namespace velmora {

class Button;

/// What assistive technology sees of a Button: a push button, or a check box
/// in check-box mode, named by its caption without the "&" marks, with its
/// state (pressed, checked, disabled, focused, default) and a press action
/// (and a toggle action as a check box) that clicks it as its access key
/// does, from the event loop once the action has returned.
class ButtonAccessible : public QAccessibleWidget
{
public:
    explicit ButtonAccessible(Button *button);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    Button *ButtonWidget() const;
};

/// Makes Qt's accessibility ask ButtonAccessible about every Button; the
/// buttons call it as they are made, and it acts once.
void InstallButtonAccessibility();

} // namespace velmora
