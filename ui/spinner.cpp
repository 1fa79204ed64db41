/*
 * Picks the wait text's last character from a step number.
 */
#include "spinner.h"

QString SpinnerText(int index)
{
    static const char marks[SpinnerSteps] = {'-', '\\', '|', '/'};
    // The remainder of a negative index is negative: -1 becomes 3.
    const int step = ((index % SpinnerSteps) + SpinnerSteps) % SpinnerSteps;
    return QStringLiteral("Por favor Espere...") + QLatin1Char(marks[step]);
}
