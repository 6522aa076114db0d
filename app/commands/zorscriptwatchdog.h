#pragma once

// Stops a script that holds the program: a thread of its own watches each
// run and interrupts the engine once the GUI thread has not come back to its
// event loop for the limit, or at once when a termination signal is pending
// (the orderly quit then goes on). Time a script spends in a dialog it
// opened, or in anything else that runs the event loop, does not count: the
// program answers meanwhile.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ZorScriptWatchdog
{
public:
    static constexpr int kLimitMs = 10000;

    enum class Outcome { Finished, TimedOut, Quitting };

    explicit ZorScriptWatchdog(int limitMs = kLimitMs);
    ~ZorScriptWatchdog();
    ZorScriptWatchdog(const ZorScriptWatchdog &) = delete;
    ZorScriptWatchdog &operator=(const ZorScriptWatchdog &) = delete;

    int limitMs() const { return m_limitMs; }
    // Runs `run` on the calling thread, which runs an event loop, while
    // watching it; `interrupt` is called from the watchdog's thread. A run
    // inside a watched one is watched as part of it.
    Outcome watch(const std::function<void()> &run, const std::function<void()> &interrupt);

private:
    using Clock = std::chrono::steady_clock;

    void watchLoop();
    void markProgress();

    const int m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_ending = false;
    int m_depth = 0;
    Clock::time_point m_lastProgress;
    std::function<void()> m_interrupt;
    Outcome m_outcome = Outcome::Finished;
};
