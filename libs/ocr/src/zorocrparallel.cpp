#include "zorocrparallel_p.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ZorOcr {

void runJobs(int count, int workers, const std::function<void(int)> &job, const std::function<bool()> &stop)
{
    std::atomic<int> next{ 0 };
    std::atomic<bool> failed{ false };
    std::exception_ptr firstError;
    std::mutex errorMutex;
    const auto work = [&] {
        for (;;) {
            if (failed || (stop && stop()))
                return;
            const int index = next++;
            if (index >= count)
                return;
            try {
                job(index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
            }
        }
    };
    const int threads = std::max(1, std::min(workers, count));
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (firstError)
        std::rethrow_exception(firstError);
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
