#include "progressview.h"

#include "engine/clocktext.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Separator = QStringLiteral(" · ");

QString counted(int count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

} // namespace

QString QueueSummaryText(const velmora::QueueTally &tally)
{
    QStringList parts{counted(tally.converted, "convertido", "convertidos")};
    if (tally.failed > 0)
        parts << QString::number(tally.failed) + QStringLiteral(" con error");
    if (tally.skipped > 0)
        parts << counted(tally.skipped, "omitido", "omitidos");
    if (tally.cancelled > 0)
        parts << counted(tally.cancelled, "cancelado", "cancelados");
    return parts.join(QStringLiteral(", "));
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
            view.status += Separator + QStringLiteral("quedan ")
                + velmora::clockText(progress.remainingMs, velmora::ClockRounding::Up);
        }
    } else {
        headline = velmora::clockText(progress.convertedUs / 1000) + QStringLiteral(" convertidos");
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
