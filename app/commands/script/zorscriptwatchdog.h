#pragma once

// Stops a script that holds the program: a thread of its own watches each
// run and interrupts the engine once the GUI thread has not come back to its
// event loop for the limit, or at once when a termination signal is pending
// (the orderly quit then goes on). Time a script spends in a dialog it
// opened, or in anything else that runs the event loop, does not count: the
// program answers meanwhile.
//
// Contract for its callers (ZorbelScript::evaluate, the only one in the
// program, and the tests):
// - Runs nest: a script started from an event loop that another script runs
//   (a second start while the first waits in a dialog) is a run of its own,
//   with its own clock and outcome. Only the innermost run holds the GUI
//   thread, so only it is watched; the runs it covers keep the time they had
//   used and go on counting once it ends.
// - A stopped run stays stopped: when an inner run ends, the interruption of
//   the run it uncovers is set again, so that run cannot go on.
// - A termination signal stops every run, innermost first.
// - While no script runs the thread sleeps without a timeout: nothing wakes
//   the program at rest.
// - A wait the innermost run makes for itself (OwnWait: a command it runs
//   to its end) counts as the run's time although the event loop runs, so
//   the limit holds across any number of such waits.
//   Callers: Zorbel::runSystemSync.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

    // While it lives, the innermost run of the watchdog that runs one on the
    // calling (GUI) thread is waiting for itself: its event loop answers
    // other starts, whose scripts are runs of their own, but its own time
    // goes on.
    class OwnWait;
    // Runs `run` on the calling thread, which runs an event loop, while
    // watching it. `setInterrupted(true)` is called from the watchdog's
    // thread to stop the run; `setInterrupted(on)` is called on the calling
    // thread when an inner run ends, `on` saying whether the run it uncovers
    // was stopped. The engine clears the interruption when a run starts.
    Outcome watch(const std::function<void()> &run, const std::function<void(bool)> &setInterrupted);

private:
    using Clock = std::chrono::steady_clock;

    struct Run
    {
        std::function<void(bool)> setInterrupted;
        Outcome outcome = Outcome::Finished;
        // Of a covered run: how long it had held the thread when covered.
        Clock::duration heldBeforeCovered{};
        // OwnWaits under way: the event loop does not count as answering.
        int ownWaits = 0;
    };

    void watchLoop();
    void markProgress();

    const int m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_ending = false;
    // The runs under way, innermost last.
    std::vector<Run *> m_runs;
    // When the GUI thread last ran its event loop, or the innermost run began.
    Clock::time_point m_lastProgress;
    // The watchdog whose run is innermost on the GUI thread, if any.
    static ZorScriptWatchdog *s_watching;
};

class ZorScriptWatchdog::OwnWait
{
public:
    OwnWait();
    ~OwnWait();
    OwnWait(const OwnWait &) = delete;
    OwnWait &operator=(const OwnWait &) = delete;
    // What the waiting run has left of its limit; the limit of a watchdog
    // when no run is under way.
    int remainingMs() const;

private:
    ZorScriptWatchdog *const m_watchdog;
    Run *m_run = nullptr;
};
