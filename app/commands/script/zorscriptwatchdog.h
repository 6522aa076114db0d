#pragma once

// Stops a script that holds the program: a thread of its own watches each
// run and interrupts the engine once the GUI thread has not come back to its
// event loop for the limit, once the process has gained more than the
// memory limit since the run began, or at once when a termination signal is
// pending (the orderly quit then goes on). Time a script spends in a dialog it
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
// - Memory: the consumer it protects is the program itself, whose unsaved
//   pins the kernel's out-of-memory killer would take with it. The engine
//   keeps its heap in chunks it maps itself and grows a list or a string by
//   doubling it in one native step, so the measure is the process's own
//   anonymous resident memory (/proc/self/statm), read every kLookMemoryMs
//   while a run is under way, against what it was when the innermost run
//   began. Past the memory limit the run is stopped as the time limit stops
//   it (TooMuchMemory). The limit leaves room for the one doubling under way
//   when it is crossed: a runaway run holds at most about three times the
//   limit at its peak (the old storage and the new one, twice its size),
//   mostly little more than the limit itself. A covered
//   run's memory is looked at again once it is innermost, against its own
//   start. The engine collects large lists only
//   once small objects fill its heap, so garbage counts until then: a script
//   that leaves more than the limit of large lists behind is stopped too
//   (about 250 lists of 100,000 elements).
//   Callers: ZorbelScript::evaluate, whose answer then says "script stopped:
//   it used more than N MB of memory" (ZorbelScript::stoppedResult).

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
    // What a run may gain of the process's anonymous resident memory.
    static constexpr int kMemoryLimitMiB = 512;
    static constexpr int kLookMemoryMs = 10;

    enum class Outcome { Finished, TimedOut, Quitting, TooMuchMemory };

    explicit ZorScriptWatchdog(int limitMs = kLimitMs, int memoryLimitMiB = kMemoryLimitMiB);
    ~ZorScriptWatchdog();
    ZorScriptWatchdog(const ZorScriptWatchdog &) = delete;
    ZorScriptWatchdog &operator=(const ZorScriptWatchdog &) = delete;

    int limitMs() const { return m_limitMs; }
    int memoryLimitMiB() const { return m_memoryLimitMiB; }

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
        // The process's anonymous resident memory when the run began.
        long long anonymousBytesAtStart = 0;
    };

    void watchLoop();
    void markProgress();

    const int m_limitMs;
    const int m_memoryLimitMiB;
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
