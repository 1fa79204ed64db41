#pragma once

#include <QFont>
#include <QPointer>
#include <QString>

class Button;

/// What the container tells a button about itself: the ambient values a
/// placed control reads from the window it sits in.
class ButtonHost
{
public:
    virtual ~ButtonHost() = default;

    /// True while the window is being designed; setters then keep the hover
    /// colours in step with the normal ones and type 5 turns the font bold.
    virtual bool DesignMode() const = 0;
    /// The instance's name, the caption of a new instance.
    virtual QString InstanceName() const = 0;
    /// The font a new instance starts with.
    virtual QFont ContainerFont() const = 0;
    /// True while the button is the container's default button.
    virtual bool DefaultButton() const = 0;
};

/// The run-time host: not in design mode, the button's object name as the
/// instance name, the parent's font, and a default-button flag the window sets.
class WidgetButtonHost : public ButtonHost
{
public:
    explicit WidgetButtonHost(Button *button);

    bool DesignMode() const override { return m_designMode; }
    QString InstanceName() const override;
    QFont ContainerFont() const override;
    bool DefaultButton() const override { return m_defaultButton; }

    /// For a window that lays out its buttons in a designer of its own.
    void SetDesignMode(bool designMode) { m_designMode = designMode; }
    /// Changing the flag is an ambient change: the button repaints.
    void SetDefaultButton(bool defaultButton);

private:
    QPointer<Button> m_button;
    bool m_designMode = false;
    bool m_defaultButton = false;
};
