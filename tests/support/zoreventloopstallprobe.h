#pragma once

// A timer on the test's own GUI thread whose lateness is recorded: the
// longest time the thread went without running its event loop while the
// probe lived. (zorguistallprobe_x11.h watches another process's GUI thread.)

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class ZorEventLoopStallProbe : public QObject
{
public:
    static constexpr int kTickMs = 5;

    ZorEventLoopStallProbe()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(kTickMs);
    }

    // Milliseconds beyond the tick that the longest gap between two ticks took.
    qint64 longestStallMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last - kTickMs);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
