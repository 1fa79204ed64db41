/*
 * Formats a span of milliseconds as clock text; it rounds to whole seconds first, so hours,
 * minutes and seconds are all cut from one number.
 */
#include "clocktext.h"

#include <algorithm>

namespace velmora {

QString clockText(qint64 milliseconds, ClockRounding rounding)
{
    const qint64 ms = std::max<qint64>(milliseconds, 0);
    // 59001 ms gives 60 s ("1:00") rounded up, 59 s ("0:59") rounded down.
    const qint64 seconds = rounding == ClockRounding::Up ? (ms + 999) / 1000 : ms / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secondsText);
    return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
}

} // namespace velmora
