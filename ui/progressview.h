#pragma once

#include "engine/conversionprogress.h"
#include "queue/conversionqueue.h"

#include <QString>

/// The window's plain caption, shown whenever no conversion reports progress.
inline const QString WindowCaption = QStringLiteral("Convertidor Velmora 1.0");

/// The end of a queue, in the window's words: "11 convertidos, 1 con error", with
/// skipped ("omitido") and cancelled ("cancelado") files added when there are any.
QString QueueSummaryText(const velmora::QueueTally &tally);

/// Why a file of a queue ended as it did, in the window's words; empty for a file
/// converted whole or still waiting.
QString QueueReasonText(const velmora::QueueFile &file, const QString &format = {});

/// The line the details box gives a file that a queue did not convert: its path,
/// then what became of it, "/m/b.wav: cancelado"; for a converter's failure, its own
/// English words follow in brackets. `format` is the one the queue converted to.
QString UnconvertedLine(const velmora::QueueFile &file, const QString &format = {});

/// A running queue's line: "3 de 12 · 42 %", files finished of how many and the
/// percentage of the whole work, rounded down.
QString QueueProgressText(const velmora::QueueProgress &progress);

/// What the window shows of a running conversion, worked out from the
/// converter's report alone.
struct ProgressView
{
    /// Whole percent done, 0 to 100, rounded down so that 100 appears only
    /// when everything is converted; -1 when the duration is unknown.
    int percent = -1;
    /// The line beside the progress bar: "42 % · quedan 0:12", "42 %" while
    /// there is no estimate yet, or "0:35 convertidos" without a duration.
    QString status;
    /// The window's caption: the status's first part before the plain caption,
    /// "42 % - Convertidor Velmora 1.0".
    QString title;

    bool operator==(const ProgressView &) const = default;
};

/// Where one file stands in a run of several; a single file has no position.
struct QueuePosition
{
    int current = 0; ///< 1-based number of the file being converted
    int count = 0;   ///< files in the run; below 2 nothing is shown of it
};

/// The view of `progress`; with a position of several files every text
/// starts with it ("3/12 · 42 % · quedan 0:12"), the progress then being that
/// of the whole run.
ProgressView ViewOfProgress(const ConversionProgress &progress, QueuePosition position = {});
