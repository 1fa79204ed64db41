#include "progressview.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Separator = QStringLiteral(" · ");

} // namespace

QString ClockText(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secondsText);
    return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
}

ProgressView ViewOfProgress(const ConversionProgress &progress, QueuePosition position)
{
    ProgressView view;
    QString headline;
    if (progress.hasDuration()) {
        // Rounded down: a conversion at 99.7 % is not done.
        view.percent = std::clamp(int(std::floor(progress.fraction() * 100.0)), 0, 100);
        headline = QStringLiteral("%1 %").arg(view.percent);
        view.status = headline;
        if (progress.remainingMs >= 0) {
            // Rounded up, so the last second still running never reads 0:00.
            const qint64 remaining = (progress.remainingMs + 999) / 1000 * 1000;
            view.status += Separator + QStringLiteral("quedan ") + ClockText(remaining);
        }
    } else {
        headline = ClockText(progress.convertedUs / 1000) + QStringLiteral(" convertidos");
        view.status = headline;
    }
    if (position.count > 1) {
        const QString place = QStringLiteral("%1/%2").arg(position.current).arg(position.count) + Separator;
        headline.prepend(place);
        view.status.prepend(place);
    }
    view.title = headline + QStringLiteral(" - ") + WindowCaption;
    return view;
}
