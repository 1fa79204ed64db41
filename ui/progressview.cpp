/*
 * Turns queue and conversion state into the Spanish texts the window shows. The functions keep no
 * state: each takes a snapshot and returns finished text or a small view of it. A failed file's
 * line is built from its path and its reason, with the reason kind deciding the wording. Progress
 * is worded in two ways, by percentage when the duration is known and by converted time when it is
 * not.
 */
#include "progressview.h"

#include "failuretext.h"

#include "engine/clocktext.h"
#include "formats/mediadescription.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

const QString Separator = QStringLiteral(" · ");

} // namespace

QString QueueSummaryText(const velmora::QueueTally &tally)
{
    // The converted count is shown even at zero, so the summary is never empty; the other counts
    // appear only when they are above zero.
    QStringList parts{QCoreApplication::translate("Queue", "%n convertidos", nullptr, tally.converted)};
    if (tally.failed > 0)
        parts << QCoreApplication::translate("Queue", "%n con error", nullptr, tally.failed);
    if (tally.skipped > 0)
        parts << QCoreApplication::translate("Queue", "%n omitidos", nullptr, tally.skipped);
    if (tally.cancelled > 0)
        parts << QCoreApplication::translate("Queue", "%n cancelados", nullptr, tally.cancelled);
    return parts.join(QStringLiteral(", "));
}

QString QueueReasonText(const velmora::QueueFile &file, const QString &format)
{
    using velmora::QueueReason;
    const QString &subject = file.reasonSubject;
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    // Each kind but None returns its own text. The switch has no default, so a compiler can warn
    // when a new kind is not handled.
    switch (file.reasonKind) {
    case QueueReason::None:
        break;
    case QueueReason::NameTooShort:
        return QCoreApplication::translate("Queue", "el nombre %1 es demasiado corto para nombrar la salida").arg(subject);
    case QueueReason::SameDestination:
        return QCoreApplication::translate("Queue", "tiene el mismo destino que %1").arg(shown(subject));
    case QueueReason::DestinationIsSource:
        return QCoreApplication::translate("Queue", "el destino %1 es uno de los archivos que se convierten").arg(shown(subject));
    case QueueReason::DestinationExists:
        return QCoreApplication::translate("Queue", "el destino %1 ya existe y se ha conservado").arg(shown(subject));
    case QueueReason::FolderOutside:
        return QCoreApplication::translate("Queue", "la carpeta %1 queda fuera de la carpeta de destino").arg(shown(subject));
    case QueueReason::FolderNotMade:
        return QCoreApplication::translate("Queue", "no se pudo crear la carpeta %1").arg(shown(subject));
    case QueueReason::NotStarted:
        return QCoreApplication::translate("Queue", "no se pudo iniciar el convertidor");
    case QueueReason::Copied:
        return QCoreApplication::translate("Queue", "copiado sin recodificar: %1").arg(subject);
    case QueueReason::Refused:
        // The job's own words for a request it refuses.
        return FailureCause(format, subject);
    case QueueReason::ConverterFailed:
        return FailureCause(format, subject);
    case QueueReason::NotConvertible:
        // The window's check words it itself.
        return subject;
    }
    // Reached only without a recorded reason: a cancelled file is worded by whether its conversion
    // had begun, and any other state gives an empty text.
    if (file.state == velmora::FileState::Cancelled)
        return file.ran ? QCoreApplication::translate("Queue", "cancelado durante la conversión")
                        : QCoreApplication::translate("Queue", "cancelado antes de empezar");
    return {};
}

QString UnconvertedLine(const velmora::QueueFile &file, const QString &format)
{
    QString line = QDir::toNativeSeparators(file.source.path) + QStringLiteral(": ") + QueueReasonText(file, format);
    // The subject is added in brackets only when the converter failed and the subject is
    // recognised as one of its failures; other reasons keep their wording alone.
    if (file.reasonKind == velmora::QueueReason::ConverterFailed && IsConverterFailure(file.reasonSubject))
        line += QStringLiteral(" (") + file.reasonSubject + QLatin1Char(')');
    return line;
}

QString QueueProgressText(const velmora::QueueProgress &progress)
{
    // Clamped before scaling, so a fraction of 1.3 shows 100. Rounding down keeps 0.999 at 99
    // until the work is complete.
    const int percent = int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100.0));
    return QCoreApplication::translate("Queue", "%1 de %2 · %3 %").arg(progress.finished).arg(progress.total).arg(percent);
}

// Builds the short headline first and lets the status line grow from it, so the title carries only
// the place and the percentage or time. For file 2 of 5 at 43.7 % the headline is "2/5 · 43 %",
// and the status may add the time left and the expected size.
ProgressView ViewOfProgress(const ConversionProgress &progress, QueuePosition position)
{
    ProgressView view;
    QString headline;
    if (progress.hasDuration()) {
        // Rounded down: a conversion at 99.7 % is not done.
        view.percent = std::clamp(int(std::floor(progress.fraction() * 100.0)), 0, 100);
        headline = QStringLiteral("%1 %").arg(view.percent);
        view.status = headline;
        // A negative value means there is no estimate and the part is left out; zero is still
        // shown.
        if (progress.remainingMs >= 0) {
            view.status += Separator
                + QCoreApplication::translate("Progress", "quedan %1").arg(velmora::clockText(progress.remainingMs, velmora::ClockRounding::Up));
        }
        // A projection of zero or less is not shown as a size.
        if (const qint64 projected = progress.projectedBytes(); projected > 0)
            view.status += Separator + QCoreApplication::translate("Progress", "≈ %1").arg(velmora::SpanishSize(projected));
    } else {
        // Converted time is held in microseconds and divided by 1000 because clockText is given
        // milliseconds. The percentage is not set on this path.
        headline = QCoreApplication::translate("Progress", "%1 convertidos").arg(velmora::clockText(progress.convertedUs / 1000));
        view.status = headline;
    }
    // A single file needs no place; otherwise it goes in front of both texts, before the title is
    // put together.
    if (position.count > 1) {
        const QString place = QStringLiteral("%1/%2").arg(position.current).arg(position.count) + Separator;
        headline.prepend(place);
        view.status.prepend(place);
    }
    view.title = headline + QStringLiteral(" - ") + WindowCaption;
    return view;
}
