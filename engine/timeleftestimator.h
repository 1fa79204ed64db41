#pragma once

#include <QtGlobal>

/// Estimates how much wall-clock time a conversion still needs from how fast its converted
/// media time has advanced so far. The basis starts at the first measurement with any media
/// converted, so the converter's start-up (probing, opening encoders) does not count as
/// slow converting.
class TimeLeftEstimator
{
public:
    /// The shortest stretch of wall time an estimate rests on: below it, the few
    /// measurements say more about when the converter happened to report than about its pace.
    static constexpr qint64 MinimumBasisMs = 500;

    /// Wall-clock milliseconds until `total` is done, at the pace at which `done` took
    /// spentMs: 0 once done reaches total, -1 while spentMs is under MinimumBasisMs or
    /// nothing is done. Any unit of work will do, media time or a share of a queue.
    static qint64 extrapolate(qint64 spentMs, double done, double total);

    void clear() { *this = TimeLeftEstimator(); }
    /// At wallMs (from any fixed origin), convertedUs of media had been converted.
    void addSample(qint64 wallMs, qint64 convertedUs);
    /// Wall-clock milliseconds left at the last measurement until durationUs is converted;
    /// -1 while there is no basis: no duration, no media converted after the first
    /// measurement, or too short a stretch of time.
    qint64 remainingMs(qint64 durationUs) const;

private:
    bool m_hasBasis = false;
    qint64 m_basisWallMs = 0;
    qint64 m_basisConvertedUs = 0;
    qint64 m_lastWallMs = 0;
    qint64 m_lastConvertedUs = 0;
};
