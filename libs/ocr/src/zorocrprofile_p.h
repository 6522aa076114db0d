#pragma once

// Time spent in each stage of a request, for the benchmark. Nothing is
// measured while no sink is set.

#include "zorocr2_export.h"

#include <QElapsedTimer>

#include <functional>

namespace ZorOcr {

struct StageTime
{
    const char *stage = "";
    double ms = 0.0;
    int lines = 0; // recognition batches: lines in the batch
    int width = 0; // recognition batches: the width the batch ran at
    // The stage's thread: processor time in the program and in the kernel,
    // and the pages the kernel handed it (each a fault and a zeroed page).
    double userMs = 0.0;
    double systemMs = 0.0;
    long minorFaults = 0;
    double cpuMs = 0.0; // the thread's processor time, exactly
};

using StageSink = std::function<void(const StageTime &)>;

// Set while no request runs; the sink may be called from several threads at once.
ZOROCR2_EXPORT void setStageSink(const StageSink &sink);
ZOROCR2_EXPORT bool stageSinkSet();
ZOROCR2_EXPORT void reportStage(const StageTime &time);

class ZOROCR2_EXPORT StageTimer
{
public:
    explicit StageTimer(const char *stage, int lines = 0, int width = 0);
    ~StageTimer();
    StageTimer(const StageTimer &) = delete;
    StageTimer &operator=(const StageTimer &) = delete;

private:
    StageTime m_time;
    QElapsedTimer m_clock;
    double m_userMs = 0.0, m_systemMs = 0.0, m_cpuMs = 0.0;
    long m_faults = 0;
};

} // namespace ZorOcr
