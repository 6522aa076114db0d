#include "zorwheellimit_p.h"

#include <QDateTime>
#include <QWheelEvent>

namespace ZorWidget {

namespace {
qint64 s_lastPass = 0;
std::function<qint64()> &clock()
{
    static std::function<qint64()> c;
    return c;
}
qint64 now()
{
    return clock() ? clock()() : QDateTime::currentMSecsSinceEpoch();
}
} // namespace

bool WheelEventLimit(QWheelEvent *event, int gapMs, bool allowMomentum)
{
    if (!event)
        return false;
    if (!allowMomentum && event->phase() == Qt::ScrollMomentum) {
        event->accept();
        return true;
    }
    const qint64 t = now();
    if (s_lastPass != 0 && t - s_lastPass < gapMs) {
        event->accept();
        return true;
    }
    s_lastPass = t;
    return false;
}

void SetWheelLimitClock(std::function<qint64()> c)
{
    clock() = std::move(c);
}

void ResetWheelLimit()
{
    s_lastPass = 0;
}

} // namespace ZorWidget
