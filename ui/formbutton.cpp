#include "formbutton.h"

FormButton *CreateFormButton(QWidget *parent, const QString &name, const QString &caption, const QFont &font,
                             const QRect &geometry)
{
    auto *button = new FormButton(caption, parent);
    button->setObjectName(name);
    button->setFont(font);
    button->setGeometry(geometry);
    return button;
}
