#include "zorocrprofile_p.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace ZorOcr {

namespace {

QMutex sinkMutex;
StageSink currentSink;
std::atomic<bool> sinkSet{ false };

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
    m_clock.start();
}

StageTimer::~StageTimer()
{
    if (!m_clock.isValid())
        return;
    m_time.ms = double(m_clock.nsecsElapsed()) / 1e6;
    reportStage(m_time);
}

} // namespace ZorOcr
