#include "rectanimationtimer.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

bool sameRect(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
           && qFuzzyCompare(a.height(), b.height());
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

RectAnimationTimer::RectAnimationTimer(QObject *parent) : QTimer(parent), m_clock(monotonicMs)
{
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &RectAnimationTimer::tick);
}

void RectAnimationTimer::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
}

void RectAnimationTimer::restartClock()
{
    m_clockStart = m_clock();
}

double RectAnimationTimer::elapsedProgress() const
{
    if (m_clockStart < 0)
        return 0.0;
    return std::clamp(double(m_clock() - m_clockStart) / kDurationMs, 0.0, 1.0);
}

void RectAnimationTimer::animateTo(const QRectF &current, const QRectF &target)
{
    if (sameRect(target, m_target) && (isActive() || sameRect(current, target)))
        return;
    m_target = target;

    if (current.width() <= 0 || current.height() <= 0) {
        // Nothing to move from: jump.
        m_progress = 1.0;
        stop();
        Q_EMIT rectChanged(target);
        return;
    }
    if (!isActive()) {
        m_start = current;
        m_progress = 0.0;
        m_progressAtRetarget = 0.0;
        restartClock();
        start(kTickMs);
        return;
    }
    m_progress = elapsedProgress();
    m_start = current;
    m_progressAtRetarget = m_progress;
    if (m_progress >= 1.0) {
        stop();
        Q_EMIT rectChanged(target);
    }
}

void RectAnimationTimer::snapToTarget()
{
    stop();
    m_progress = 1.0;
    if (m_target.width() > 0 && m_target.height() > 0)
        Q_EMIT rectChanged(m_target);
}

void RectAnimationTimer::tick()
{
    m_progress = elapsedProgress();
    if (m_progress >= 1.0)
        stop();
    const double phase = m_progressAtRetarget >= 1.0
                             ? 1.0
                             : (m_progress - m_progressAtRetarget) / (1.0 - m_progressAtRetarget);
    const double rest = 1.0 - std::clamp(phase, 0.0, 1.0);
    const double eased = 1.0 - rest * rest;
    if (eased >= 1.0) {
        Q_EMIT rectChanged(m_target);
        return;
    }
    const QPointF topLeft = m_start.topLeft() + (m_target.topLeft() - m_start.topLeft()) * eased;
    const QPointF bottomRight = m_start.bottomRight() + (m_target.bottomRight() - m_start.bottomRight()) * eased;
    Q_EMIT rectChanged(QRectF(topLeft, bottomRight));
}
