#pragma once

#include <QPushButton>

class QFont;

/// The window's push buttons. They are plain push buttons until the styled
/// button control is ready; only this header changes when it is.
using FormButton = QPushButton;
inline constexpr auto FormButtonClick = &QPushButton::clicked;

/// Creates one of the window's push buttons with its object name, caption,
/// font and place.
FormButton *CreateFormButton(QWidget *parent, const QString &name, const QString &caption, const QFont &font,
                             const QRect &geometry);
