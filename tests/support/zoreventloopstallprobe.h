#pragma once

// A timer on the test's own GUI thread whose lateness is recorded: the
// longest time the thread went without running its event loop while the
// probe lived, by the wall clock and by the thread's own processor time
// (which no wait for a processor lengthens: the work of the longest stretch
// itself). (zorguistallprobe_x11.h watches another process's GUI thread.)

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <time.h>

class ZorEventLoopStallProbe : public QObject
{
public:
    static constexpr int kTickMs = 5;

    ZorEventLoopStallProbe()
    {
        m_clock.start();
        m_lastCpuNs = threadCpuNs();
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

    // The most processor time the thread spent between two ticks.
    qint64 longestStallCpuMs()
    {
        tick();
        return m_longestCpuNs / 1000000;
    }

    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last - kTickMs);
        m_last = now;
        const qint64 cpu = threadCpuNs();
        m_longestCpuNs = qMax(m_longestCpuNs, cpu - m_lastCpuNs);
        m_lastCpuNs = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestCpuNs = 0;
};
