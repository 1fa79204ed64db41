#pragma once

#include <QMetaType>
#include <QtGlobal>

/// How far one conversion has come, as the converter measured it.
struct ConversionProgress
{
    /// Media time converted so far, in microseconds.
    qint64 convertedUs = 0;
    /// The source's duration in microseconds, or -1 when it cannot be known (a stream, a
    /// damaged header); the window then shows the time converted instead of a percentage.
    qint64 durationUs = -1;
    /// Estimated wall-clock time left in milliseconds, or -1 while there is no estimate yet.
    qint64 remainingMs = -1;
    /// Bytes of the output written so far, or -1 while the converter has not said.
    qint64 writtenBytes = -1;

    bool hasDuration() const { return durationUs > 0; }
    /// convertedUs / durationUs within [0, 1], or -1 without a duration.
    double fraction() const
    {
        if (!hasDuration())
            return -1.0;
        return qBound(0.0, double(convertedUs) / double(durationUs), 1.0);
    }

    /// What the output will weigh at the end, from what is written so far: -1 until a
    /// twentieth of the source is converted, before which the container's header and
    /// the encoders' start weigh too much.
    qint64 projectedBytes() const
    {
        const double done = fraction();
        if (writtenBytes <= 0 || done < 0.05)
            return -1;
        return qint64(double(writtenBytes) / done);
    }

    bool operator==(const ConversionProgress &) const = default;
};
Q_DECLARE_METATYPE(ConversionProgress)
