#pragma once

// Runs jobs 0..count-1 on up to `workers` threads, each thread taking the
// next job when it is done with its last.

#include "zorocr2_export.h"

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace ZorOcr {

// No job starts once `stop` says so; the first exception a job throws stops
// the rest from starting and is thrown again here once all threads ended.
// With one worker the jobs run on the calling thread.
ZOROCR2_EXPORT void runJobs(int count, int workers, const std::function<void(int)> &job,
                            const std::function<bool()> &stop);
// The same, each job told which worker runs it. Invariant: the worker is 0
// (the calling thread) to min(workers, count) - 1 (the helpers), each one
// thread for the whole call, running one job at a time; so what a caller
// keeps per worker (recognition: its session of the model, ZorOcrRec in
// zorocrrec.cpp) is never used by two jobs at once. runJobs is this without
// the worker (detection's tiles, zorocrdet.cpp).
ZOROCR2_EXPORT void runJobsOnWorkers(int count, int workers, const std::function<void(int worker, int index)> &job,
                                     const std::function<bool()> &stop);

// The helpers end (the foreground's and the background's), those still
// finishing a job as soon as they have, unless new jobs come first: for when
// the models' sessions have gone, as a thread that ran the runtime keeps it
// loaded. Called by the runner that let the models go (zorocrrunner.cpp).
ZOROCR2_EXPORT void endIdleHelperThreads();

// Bounds what jobs running at once may hold together, in units the caller
// chooses. A job over the whole limit still runs, alone.
class ZOROCR2_EXPORT RunBudget
{
public:
    explicit RunBudget(qint64 limit) : m_limit(limit) {}
    // Waits until `units` fit beside what runs.
    void take(qint64 units);
    void give(qint64 units);
    qint64 inUse() const;

private:
    const qint64 m_limit;
    qint64 m_used = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
};

// Holds its units from construction to destruction.
class RunBudgetShare
{
public:
    RunBudgetShare(RunBudget &budget, qint64 units) : m_budget(budget), m_units(units) { m_budget.take(m_units); }
    ~RunBudgetShare() { m_budget.give(m_units); }
    RunBudgetShare(const RunBudgetShare &) = delete;
    RunBudgetShare &operator=(const RunBudgetShare &) = delete;

private:
    RunBudget &m_budget;
    const qint64 m_units;
};

} // namespace ZorOcr
