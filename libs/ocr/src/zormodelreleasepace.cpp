#include "zormodelreleasepace_p.h"

#include <algorithm>

namespace ZorOcr {

int ZorModelReleasePace::waitMs(int baseMs) const
{
    return baseMs * m_factor;
}

void ZorModelReleasePace::wanted(qint64 nowMs, int baseMs)
{
    if (m_releasedAt < 0)
        return;
    const qint64 rest = nowMs - m_releasedAt;
    m_factor = rest < qint64(kSoonFactor) * waitMs(baseMs) ? std::min(m_factor * 2, kMostFactor) : 1;
    m_releasedAt = -1;
}

void ZorModelReleasePace::released(qint64 nowMs)
{
    m_releasedAt = nowMs;
}

} // namespace ZorOcr
