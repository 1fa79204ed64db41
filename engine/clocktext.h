#pragma once

#include <QString>

namespace velmora {

/// Which way a time is rounded to whole seconds: down for time that has passed (99.7 s
/// converted is not 100), up for time that is left (the last running second never reads
/// "0:00").
enum class ClockRounding { Down, Up };

/// A time as a clock: "0:42", "12:05", "1:02:03"; a negative time reads "0:00".
QString clockText(qint64 milliseconds, ClockRounding rounding = ClockRounding::Down);

} // namespace velmora
