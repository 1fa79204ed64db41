/*
 * Words the estimated size and duration of a conversion, the duration being rounded more coarsely
 * as it grows.
 */
#include "estimatetext.h"

#include "formats/mediadescription.h"

#include <QCoreApplication>

#include <cmath>


QString ConversionTimeText(double seconds)
{
    // Negative, infinite and NaN values mean no estimate; EstimateText then shows the size alone.
    if (seconds < 0 || !std::isfinite(seconds))
        return QString();
    if (seconds < 1)
        return QCoreApplication::translate("EstimateText", "menos de 1 s");
    // Round figures: an estimate that claims the second misleads.
    if (seconds < 60)
        return QCoreApplication::translate("EstimateText", "unos %1 s").arg(seconds < 10 ? std::lround(seconds) : std::lround(seconds / 5) * 5);
    // Rounding to whole minutes comes before the split into hours, so the rest stays below 60:
    // 3599 s rounds to 60 minutes and reads "unos 1 h", 5400 s reads "unos 1 h 30 min".
    const long minutes = std::lround(seconds / 60);
    if (minutes < 60)
        return QCoreApplication::translate("EstimateText", "unos %1 min").arg(minutes);
    const long hours = minutes / 60;
    const long rest = minutes % 60;
    return rest == 0 ? QCoreApplication::translate("EstimateText", "unos %1 h").arg(hours) : QCoreApplication::translate("EstimateText", "unos %1 h %2 min").arg(hours).arg(rest);
}

QString EstimateText(qint64 bytes, double seconds)
{
    // Without a size the time is dropped too, even if it is known.
    if (bytes < 0)
        return QString();
    const QString size = QCoreApplication::translate("EstimateText", "≈ %1").arg(velmora::SpanishSize(bytes));
    const QString time = ConversionTimeText(seconds);
    return time.isEmpty() ? size : QCoreApplication::translate("EstimateText", "%1 · %2").arg(size, time);
}

QString EstimatingText()
{
    return QCoreApplication::translate("EstimateText", "calculando…");
}
