#include "zorscriptwatchdog.h"

#include "zorquit.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How often the GUI thread tells the watchdog it is answering, and how often
// the watchdog looks while a script runs: often enough to see the memory
// before the engine's next doubling of a list.
constexpr int kBeatMs = 100;
constexpr auto kLookEvery = std::chrono::milliseconds(ZorScriptWatchdog::kLookMemoryMs);

// The process's anonymous resident memory: resident pages less those backed
// by files or shared memory; 0 when unknown (the memory limit then never
// stops a run).
long long anonymousResidentBytes()
{
    static const long long pageBytes = sysconf(_SC_PAGESIZE);
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    long long size = 0, resident = 0, shared = 0;
    if (got <= 0 || std::sscanf(text, "%lld %lld %lld", &size, &resident, &shared) != 3)
        return 0;
    return (resident - shared) * pageBytes;
}

} // namespace

ZorScriptWatchdog *ZorScriptWatchdog::s_watching = nullptr;

ZorScriptWatchdog::OwnWait::OwnWait() : m_watchdog(s_watching)
{
    if (!m_watchdog)
        return;
    const std::lock_guard<std::mutex> lock(m_watchdog->m_mutex);
    if (m_watchdog->m_runs.empty())
        return;
    m_run = m_watchdog->m_runs.back();
    ++m_run->ownWaits;
}

ZorScriptWatchdog::OwnWait::~OwnWait()
{
    if (!m_run)
        return;
    const std::lock_guard<std::mutex> lock(m_watchdog->m_mutex);
    --m_run->ownWaits;
}

int ZorScriptWatchdog::OwnWait::remainingMs() const
{
    if (!m_watchdog)
        return kLimitMs;
    const std::lock_guard<std::mutex> lock(m_watchdog->m_mutex);
    if (!m_run)
        return m_watchdog->m_limitMs;
    const Clock::duration held = m_watchdog->m_runs.back() == m_run ? Clock::now() - m_watchdog->m_lastProgress
                                                                     : m_run->heldBeforeCovered;
    const auto left = std::chrono::milliseconds(m_watchdog->m_limitMs)
        - std::chrono::duration_cast<std::chrono::milliseconds>(held);
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

ZorScriptWatchdog::ZorScriptWatchdog(int limitMs, int memoryLimitMiB)
    : m_limitMs(limitMs), m_memoryLimitMiB(memoryLimitMiB)
{
}

ZorScriptWatchdog::~ZorScriptWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ZorScriptWatchdog::markProgress()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_runs.empty() && m_runs.back()->ownWaits > 0)
        return;
    m_lastProgress = Clock::now();
}

ZorScriptWatchdog::Outcome ZorScriptWatchdog::watch(const std::function<void()> &run,
                                                    const std::function<void(bool)> &setInterrupted)
{
    Run current;
    current.setInterrupted = setInterrupted;
    current.anonymousBytesAtStart = anonymousResidentBytes();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const Clock::time_point now = Clock::now();
        if (!m_runs.empty())
            m_runs.back()->heldBeforeCovered = now - m_lastProgress;
        m_lastProgress = now;
        m_runs.push_back(&current);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { watchLoop(); });
    }
    m_wake.notify_all();
    // Fires whenever the GUI thread runs its event loop during the run.
    QTimer beat;
    beat.setInterval(kBeatMs);
    QObject::connect(&beat, &QTimer::timeout, [this] { markProgress(); });
    beat.start();
    ZorScriptWatchdog *const covered = std::exchange(s_watching, this);
    run();
    s_watching = covered;
    beat.stop();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_runs.pop_back();
    if (!m_runs.empty()) {
        // Under the lock: the watchdog cannot stop the uncovered run before
        // its state is back.
        Run *uncovered = m_runs.back();
        m_lastProgress = Clock::now() - uncovered->heldBeforeCovered;
        uncovered->setInterrupted(uncovered->outcome != Outcome::Finished);
    }
    return current.outcome;
}

void ZorScriptWatchdog::watchLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_ending) {
        if (m_runs.empty()) {
            m_wake.wait(lock, [this] { return m_ending || !m_runs.empty(); });
            continue;
        }
        m_wake.wait_for(lock, kLookEvery);
        if (m_runs.empty() || m_runs.back()->outcome != Outcome::Finished)
            continue;
        Run *innermost = m_runs.back();
        if (zorQuitSignalPending())
            innermost->outcome = Outcome::Quitting;
        else if (Clock::now() - m_lastProgress >= std::chrono::milliseconds(m_limitMs))
            innermost->outcome = Outcome::TimedOut;
        else if (innermost->anonymousBytesAtStart > 0
                 && anonymousResidentBytes() - innermost->anonymousBytesAtStart > (long long)m_memoryLimitMiB << 20)
            innermost->outcome = Outcome::TooMuchMemory;
        else
            continue;
        // Under the lock: the run cannot end and its engine go meanwhile.
        innermost->setInterrupted(true);
    }
}
