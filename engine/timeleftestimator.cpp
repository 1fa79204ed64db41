/*
 * Measures pace between two points: the first sample with media converted fixes the basis, each
 * later one moves only the end point, and remainingMs() projects that pace onto what is left.
 */
#include "timeleftestimator.h"

#include <cmath>

void TimeLeftEstimator::addSample(qint64 wallMs, qint64 convertedUs)
{
    if (!m_hasBasis) {
        if (convertedUs <= 0)
            return;
        m_hasBasis = true;
        m_basisWallMs = wallMs;
        m_basisConvertedUs = convertedUs;
    }
    m_lastWallMs = wallMs;
    m_lastConvertedUs = convertedUs;
}

qint64 TimeLeftEstimator::extrapolate(qint64 spentMs, double done, double total)
{
    if (done >= total)
        return 0;
    if (spentMs < MinimumBasisMs || done <= 0.0)
        return -1;
    return qint64(std::llround(double(spentMs) * (total - done) / done));
}

qint64 TimeLeftEstimator::remainingMs(qint64 durationUs) const
{
    if (durationUs <= 0 || !m_hasBasis)
        return -1;
    if (m_lastConvertedUs >= durationUs)
        return 0;
    // The pace since the basis, applied to what is left after the last measurement.
    const double advancedUs = double(m_lastConvertedUs - m_basisConvertedUs);
    // Basis 2 s of media at 1000 ms, last 6 s at 3000 ms, duration 10 s: 2000 * 4 / 4 gives 2000
    // ms.
    return extrapolate(m_lastWallMs - m_basisWallMs, advancedUs, advancedUs + double(durationUs - m_lastConvertedUs));
}
