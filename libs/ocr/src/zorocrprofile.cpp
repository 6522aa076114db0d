#include "zorocrprofile_p.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

#include <sys/resource.h>
#include <time.h>

namespace ZorOcr {

namespace {

QMutex sinkMutex;
StageSink currentSink;
std::atomic<bool> sinkSet{ false };

// The calling thread's processor time (user, system) and minor faults so far.
void threadUsage(double &userMs, double &systemMs, long &faults)
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    userMs = double(usage.ru_utime.tv_sec) * 1e3 + double(usage.ru_utime.tv_usec) / 1e3;
    systemMs = double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3;
    faults = usage.ru_minflt;
}

// The calling thread's processor time so far, to the nanosecond (the
// user and system split above is the scheduler's ticks, which a stage of a
// fraction of a millisecond may get none of).
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

void setStageSink(const StageSink &sink)
{
    QMutexLocker locker(&sinkMutex);
    currentSink = sink;
    sinkSet = bool(sink);
}

bool stageSinkSet()
{
    return sinkSet;
}

void reportStage(const StageTime &time)
{
    if (!sinkSet)
        return;
    QMutexLocker locker(&sinkMutex);
    if (currentSink)
        currentSink(time);
}

StageTimer::StageTimer(const char *stage, int lines, int width)
{
    if (!stageSinkSet())
        return;
    m_time.stage = stage;
    m_time.lines = lines;
    m_time.width = width;
    threadUsage(m_userMs, m_systemMs, m_faults);
    m_cpuMs = threadCpuMs();
    m_clock.start();
}

StageTimer::~StageTimer()
{
    if (!m_clock.isValid())
        return;
    m_time.ms = double(m_clock.nsecsElapsed()) / 1e6;
    double userMs = 0.0, systemMs = 0.0;
    long faults = 0;
    threadUsage(userMs, systemMs, faults);
    m_time.userMs = userMs - m_userMs;
    m_time.systemMs = systemMs - m_systemMs;
    m_time.minorFaults = faults - m_faults;
    m_time.cpuMs = threadCpuMs() - m_cpuMs;
    reportStage(m_time);
}

} // namespace ZorOcr
