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

qint64 TimeLeftEstimator::remainingMs(qint64 durationUs) const
{
    if (durationUs <= 0 || !m_hasBasis)
        return -1;
    if (m_lastConvertedUs >= durationUs)
        return 0;
    const qint64 spentMs = m_lastWallMs - m_basisWallMs;
    const qint64 advancedUs = m_lastConvertedUs - m_basisConvertedUs;
    if (spentMs < MinimumBasisMs || advancedUs <= 0)
        return -1;
    const double msPerUs = double(spentMs) / double(advancedUs);
    return qint64(std::llround(double(durationUs - m_lastConvertedUs) * msPerUs));
}
