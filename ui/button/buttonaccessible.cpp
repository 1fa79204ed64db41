#include "buttonaccessible.h"

#include "button.h"
#include "wrappedcaption.h"

#include <QKeySequence>

namespace velmora {

namespace {

QAccessibleInterface *ButtonAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(Button::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new ButtonAccessible(static_cast<Button *>(object));
    return nullptr;
}

} // namespace

ButtonAccessible::ButtonAccessible(Button *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

Button *ButtonAccessible::ButtonWidget() const
{
    return static_cast<Button *>(widget());
}

QAccessible::Role ButtonAccessible::role() const
{
    return ButtonWidget()->CheckBoxBehaviour() ? QAccessible::CheckBox : QAccessible::Button;
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString name = widget()->accessibleName();
        if (!name.isEmpty())
            return name;
        // Line breaks in a caption only wrap it; a reader says it as one line.
        return ShownCaption(ButtonWidget()->Caption()).replace(QChar(QChar::LineSeparator), u' ');
    }
    case QAccessible::Accelerator: {
        const QChar key = ButtonWidget()->Model().AccessKey();
        return key.isNull() ? QString()
                            : QKeySequence(QKeySequence::mnemonic(QStringLiteral("&") + key))
                                  .toString(QKeySequence::NativeText);
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const Button *button = ButtonWidget();
    const ButtonModel &model = button->Model();
    state.disabled = !model.Enabled();
    state.focused = model.HasFocus();
    state.hotTracked = model.IsMouseOver();
    state.defaultButton = button->DefaultButton();
    if (model.CheckBoxBehaviour()) {
        state.checkable = true;
        state.checked = model.Value();
    } else {
        state.pressed = model.PaintedState() == FaceState::Down;
    }
    return state;
}

QStringList ButtonAccessible::actionNames() const
{
    if (!ButtonWidget()->Enabled())
        return {};
    QStringList names{pressAction()};
    if (ButtonWidget()->CheckBoxBehaviour())
        names << toggleAction();
    return names;
}

void ButtonAccessible::doAction(const QString &actionName)
{
    Button *button = ButtonWidget();
    if (!button->Enabled())
        return;
    if (actionName != pressAction() && actionName != toggleAction())
        return;
    // The click comes from the event loop, as a standard button's press
    // does: a screen reader waits for this call to return, and a dialog the
    // click opens would hold it until the dialog closed. The button may be
    // gone or disabled by then; the queued call is dropped with it.
    QMetaObject::invokeMethod(
        button,
        [button] {
            if (button->Enabled())
                button->Model().AccessKeyArrived();
        },
        Qt::QueuedConnection);
}

QStringList ButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction()) {
        const QString accelerator = text(QAccessible::Accelerator);
        if (!accelerator.isEmpty())
            return {accelerator};
    }
    return {};
}

void InstallButtonAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ButtonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace velmora
