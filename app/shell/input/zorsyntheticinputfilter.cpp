#include "zorsyntheticinputfilter.h"

#include <QElapsedTimer>

namespace {

quint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // Never 0: 0 means "no release seen".
    return quint64(timer.elapsed()) + 1;
}

} // namespace

ZorSyntheticInputRules::ZorSyntheticInputRules(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = &monotonicMs;
}

bool ZorSyntheticInputRules::leftPress()
{
    const quint64 now = m_clock();
    if (m_leftDown && now - m_lastPress <= kDoublePressMs) {
        qWarning("[ScreenShotWindowMac] Ignored duplicate left mouse down event");
        return true;
    }
    m_leftDown = true;
    m_lastPress = now;
    return false;
}

void ZorSyntheticInputRules::leftRelease()
{
    m_leftDown = false;
    m_lastRelease = m_clock();
}

bool ZorSyntheticInputRules::copyKeyPress(bool fromOtherClient, bool ignoreCopyMacros)
{
    if (!ignoreCopyMacros || m_lastRelease == 0 || !fromOtherClient)
        return false;
    if (m_clock() - m_lastRelease > kCopyMacroWindowMs)
        return false;
    qWarning("[ScreenShotWindowMac] Blocked synthetic event in protection period, keyCode: C");
    return true;
}
