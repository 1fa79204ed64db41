#pragma once

#include <QString>

/// How long a conversion will take, in round words: "menos de 1 s", "unos 40 s",
/// "unos 2 min", "unos 1 h 20 min"; empty for a negative time (unknown).
QString ConversionTimeText(double seconds);

/// The idle panel's estimate of an output: "≈ 48 MB · unos 2 min", "≈ 48 MB"
/// without a time; empty without a size (negative `bytes`).
QString EstimateText(qint64 bytes, double seconds = -1);

/// What the panel shows while the estimate is being measured.
QString EstimatingText();
