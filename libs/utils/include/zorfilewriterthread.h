#pragma once

// Small files written on a thread of their own, so that no durable write
// (its fsync waits for the disk, which may stall for as long as the disk
// likes: a dying USB stick, an unreachable network home) runs on the
// caller's thread.
//
// Invariant: no durable write and no unbounded wait on the GUI thread. A
// job is posted under a key (the file's path) and runs on the writer's
// thread, jobs in the order they were posted; a job still waiting is
// replaced by a newer one of its key (the newer holds all the older one
// held), so a stalled disk keeps one job per file waiting, never a pile.
// runNow() is the one road that runs a job on the caller's thread: after
// the writer's running job, with the key's waiting one dropped, so order
// holds; only the quit's last save takes it (its watchdog bounds it), and
// tests. A key's jobs are asked for from one thread, its owner's (runNow()
// holds that thread, so nothing of the key is posted while it waits).
// waitUntilIdle() is bounded.
//
// Callers: ConfStorage's saves (libs/configuration: the debounced save of a
// changed setting and the GUI's "save now"), ZorDownloadItem's resume
// metadata (libs/download: written at every start and progress of a
// download, the recognition language's model fetched at a pin's creation).

#include "zorutils_export.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ZORUTILS_EXPORT ZorFileWriterThread
{
public:
    explicit ZorFileWriterThread(const QString &name);
    // Runs what is waiting, then ends: waits for the disk.
    ~ZorFileWriterThread();
    ZorFileWriterThread(const ZorFileWriterThread &) = delete;
    ZorFileWriterThread &operator=(const ZorFileWriterThread &) = delete;

    // Returns at once.
    void post(const QString &key, std::function<void()> job);
    // Drops the key's waiting job; returns at once (a running one runs on).
    void drop(const QString &key);
    // Whether a job of the key waits or runs.
    bool busy(const QString &key) const;
    // Any thread: waits up to ms (without end when negative) until no job
    // waits or runs; false when the time passed first.
    bool waitUntilIdle(int ms);
    // Drops the key's waiting job and runs `job` on the calling thread once
    // the writer's running job is done.
    void runNow(const QString &key, const std::function<void()> &job);

private:
    struct Job
    {
        QString key;
        std::function<void()> run;
    };
    void loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_waiting;
    QString m_runningKey;
    bool m_running = false;
    bool m_ending = false;
    // Held while a job runs, on the writer's thread or in runNow().
    std::mutex m_writing;
    std::thread m_thread;
};
