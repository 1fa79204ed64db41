#pragma once

#include <QString>

/// The wait indicator: "Por favor Espere..." followed by a hyphen, a
/// backslash, a bar and a slash, so the last character seems to turn.
inline constexpr int SpinnerSteps = 4;

/// The indicator text for step `index` (0 to 3); other values wrap around.
QString SpinnerText(int index);

/// The step after `index`, back to 0 after the last one.
constexpr int NextSpinIndex(int index)
{
    return (index + 1) % SpinnerSteps;
}
