#include "zorocrparallel_p.h"

#include "zormodelrunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace ZorOcr {

namespace {

// Threads that stay while the models do: a thread's first model run took
// 15 % longer than its next (its heap and the runtime's per-thread buffers
// were new), and a request started seven of them for its tiles and again for
// its lines. They end with the models' sessions (endWaiting), since a thread
// that ran the runtime keeps it loaded. A background thread's jobs go to
// helpers of their own, which run at its priority and end once idle for
// kBackgroundIdle: nobody waits on their next first run, and what they keep
// stays no longer.
class HelperThreads
{
public:
    static HelperThreads &forThisThread()
    {
        return ZorModelRunner::isBackgroundThread() ? background() : foreground();
    }

    // Never destroyed: threads wait for work until endWaiting() or the process ends.
    static HelperThreads &foreground()
    {
        static HelperThreads *helpers = new HelperThreads(false);
        return *helpers;
    }

    static HelperThreads &background()
    {
        static HelperThreads *helpers = new HelperThreads(true);
        return *helpers;
    }

    // Runs `task` on a waiting helper, starting one if none waits.
    void post(std::function<void()> task)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
            m_ending = false; // work came first: the helpers stay for it
            if (m_waiting < int(m_tasks.size()))
                std::thread([this] { serve(); }).detach();
        }
        m_posted.notify_one();
    }

    // Every helper that has no task ends, those still finishing one as soon
    // as they have, unless work comes first.
    void endWaiting()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_posted.notify_all();
    }

private:
    static constexpr std::chrono::seconds kBackgroundIdle{ 5 };

    explicit HelperThreads(bool background) : m_background(background) {}

    void serve()
    {
        if (m_background)
            ZorModelRunner::makeThisThreadBackground();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_waiting;
            const auto wake = [this] { return !m_tasks.empty() || m_ending; };
            if (m_background)
                m_posted.wait_for(lock, kBackgroundIdle, wake);
            else
                m_posted.wait(lock, wake);
            --m_waiting;
            // Asked to end, or idle too long: ends with the buffers the
            // runtime's math keeps per thread.
            if (m_tasks.empty())
                return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    const bool m_background;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    int m_waiting = 0;
    // Helpers without a task end, until the next task. Not a count of the
    // waiting ones: a helper between its task and its wait would miss it and
    // wait for ever, keeping the runtime loaded.
    bool m_ending = false;
};

// What the caller and its helpers share; helpers hold it, so it outlives a
// helper that starts after the caller returned.
struct JobRun
{
    std::atomic<int> next{ 0 };
    std::atomic<bool> failed{ false };
    std::exception_ptr firstError;
    std::mutex mutex;
    std::condition_variable helperDone;
    bool closed = false; // the caller no longer waits: late helpers do nothing
    int helpersRunning = 0;
};

} // namespace

void endIdleHelperThreads()
{
    HelperThreads::foreground().endWaiting();
    HelperThreads::background().endWaiting();
}

void runJobs(int count, int workers, const std::function<void(int)> &job, const std::function<bool()> &stop)
{
    runJobsOnWorkers(count, workers, [&job](int, int index) { job(index); }, stop);
}

void runJobsOnWorkers(int count, int workers, const std::function<void(int, int)> &job,
                      const std::function<bool()> &stop)
{
    const auto run = std::make_shared<JobRun>();
    const auto work = [&job, &stop, count](JobRun &state, int worker) {
        for (;;) {
            if (state.failed || (stop && stop()))
                return;
            const int index = state.next++;
            if (index >= count)
                return;
            try {
                job(worker, index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(state.mutex);
                if (!state.firstError)
                    state.firstError = std::current_exception();
                state.failed = true;
            }
        }
    };
    const int threads = std::max(1, std::min(workers, count));
    for (int i = 1; i < threads; ++i) {
        HelperThreads::forThisThread().post([run, &work, i] {
            {
                const std::lock_guard<std::mutex> lock(run->mutex);
                if (run->closed)
                    return; // `work` may be gone: the caller has returned
                ++run->helpersRunning;
            }
            work(*run, i);
            {
                const std::lock_guard<std::mutex> lock(run->mutex);
                --run->helpersRunning;
            }
            run->helperDone.notify_all();
        });
    }
    work(*run, 0);
    // Helpers that have not started by now find no job left: the caller
    // waits only for those running one, so a job may itself run jobs.
    {
        std::unique_lock<std::mutex> lock(run->mutex);
        run->closed = true;
        run->helperDone.wait(lock, [&] { return run->helpersRunning == 0; });
    }
    if (run->firstError)
        std::rethrow_exception(run->firstError);
}

void RunBudget::take(qint64 units)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_freed.wait(lock, [&] { return m_used == 0 || m_used + units <= m_limit; });
    m_used += units;
}

void RunBudget::give(qint64 units)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_used -= units;
    }
    m_freed.notify_all();
}

qint64 RunBudget::inUse() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_used;
}

} // namespace ZorOcr
