#include "zorscriptwatchdog.h"

#include "zorquit.h"

#include <QTimer>

namespace {

// How often the GUI thread tells the watchdog it is answering, and how often
// the watchdog looks.
constexpr int kBeatMs = 100;
constexpr auto kLookEvery = std::chrono::milliseconds(50);

} // namespace

ZorScriptWatchdog::ZorScriptWatchdog(int limitMs) : m_limitMs(limitMs)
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
    m_lastProgress = Clock::now();
}

ZorScriptWatchdog::Outcome ZorScriptWatchdog::watch(const std::function<void()> &run,
                                                    const std::function<void()> &interrupt)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_depth > 0) {
            ++m_depth;
        } else {
            m_depth = 1;
            m_lastProgress = Clock::now();
            m_interrupt = interrupt;
            m_outcome = Outcome::Finished;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { watchLoop(); });
        }
    }
    m_wake.notify_all();
    // Fires whenever the GUI thread runs its event loop during the run.
    QTimer beat;
    beat.setInterval(kBeatMs);
    QObject::connect(&beat, &QTimer::timeout, [this] { markProgress(); });
    beat.start();
    run();
    beat.stop();
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_depth > 0)
        return Outcome::Finished;
    m_interrupt = nullptr;
    return m_outcome;
}

void ZorScriptWatchdog::watchLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_ending) {
        m_wake.wait_for(lock, kLookEvery);
        if (m_depth == 0 || !m_interrupt || m_outcome != Outcome::Finished)
            continue;
        if (zorQuitSignalPending())
            m_outcome = Outcome::Quitting;
        else if (Clock::now() - m_lastProgress >= std::chrono::milliseconds(m_limitMs))
            m_outcome = Outcome::TimedOut;
        else
            continue;
        // Under the lock: the run cannot end and its engine go meanwhile.
        m_interrupt();
    }
}
