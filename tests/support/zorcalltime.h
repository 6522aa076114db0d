#pragma once

// Where a call's time went, from the scheduler's own account of the calling
// thread (/proc/self/task/<tid>/schedstat: time on a processor, time ready
// to run waiting for one) and the processor time of the whole process.
//
// A busy machine lengthens a call by the time its thread waits for a
// processor, and a little its running (a shared core runs slower); it does
// not make the thread sleep. So:
// - "the call waited for nothing" (a lock another program holds, a
//   background read, a timer, a prompt) is blockedMs, which needs no time
//   scale: a call that waits for nothing shows a few milliseconds blocked
//   under any load, one that waits shows the wait.
// - "the call did not do the work itself" is ownMs (running plus blocked,
//   the wait for a processor left out).
// - "the work is quick" is workMs, the processor time of every thread of the
//   process, which no wait for a processor lengthens. A shared core runs
//   the same work slower, but by less than twice: a bound many times the
//   work's own needs no time scale, and keeps catching work that runs long
//   however busy the machine (a scaled one would let four times through).
//
// Of another process (ZorCallTime(pid), a program the test started) the
// account is that of its main thread, its GUI thread, and the work is the
// process's: there blocked counts the event loop's idle time too, so only
// runningMs, queuedMs and workMs tell something ("the GUI thread did not do
// the work").
//
// Contract:
// - ZorCallTime starts at construction (or restart()); spent() reads the
//   account from then to now, of the thread that constructed it, or of the
//   main thread of the process given.
// - wallMs = runningMs + queuedMs + blockedMs; blockedMs is never below 0.
//   Blocked time counts every wait of the thread off the processor: a sleep,
//   a lock, a pipe, a child, the disk, an event loop with nothing to do.
//   A wait for another thread or program lasts as long as that one takes,
//   its own wait for a processor included: such a bound stands for what the
//   fault would cost (a lock's timeout, a grace), far above the other's
//   work.
// - Where the scheduler keeps no such account, readable is false and all of
//   the wall time counts as blocked, so a bound on it fails rather than
//   passes unseen; the text says so.
// - text() names every figure, for a failure's message.
//
// Callers: calls that wait for nothing: test_pinwindows and test_pinstore (a
// store another program holds, a picture over the cap), test_audiocapture
// and test_notification_nosound (no sound server), test_rectselectdetect (a
// finder not ready), test_floatpanel (a grace not waited out),
// test_zorauthsecretservice (a locked keyring, no prompt); work kept quick
// on hostile input: test_edititemtextinput, test_pintext, test_pinwindows,
// test_zorrichtextbudget, test_avcodec; another process's GUI thread:
// test_pinlargefile_e2e_x11, test_pinrichtext_e2e_x11 (a pin of 200,000
// combining marks). tests/harness/test_zorcalltime.cpp tests it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

class ZorCallTime
{
public:
    struct Spent {
        qint64 wallMs = 0;
        qint64 runningMs = 0;
        qint64 queuedMs = 0;
        qint64 blockedMs = 0;
        qint64 workMs = 0;
        bool readable = false;
        qint64 ownMs() const { return runningMs + blockedMs; }
        // "took 383 ms: 12 ms running, 360 ms waiting for a processor,
        // 11 ms blocked; the process worked 15 ms"
        QString text() const
        {
            return QStringLiteral("took %1 ms: %2 ms running, %3 ms waiting for a processor, %4 ms blocked; the "
                                  "process worked %5 ms%6")
                .arg(wallMs)
                .arg(runningMs)
                .arg(queuedMs)
                .arg(blockedMs)
                .arg(workMs)
                .arg(readable ? QString() : QStringLiteral(" (the scheduler's account could not be read)"));
        }
    };

    ZorCallTime() { restart(); }
    explicit ZorCallTime(qint64 pid) : m_pid(pid) { restart(); }

    void restart()
    {
        m_start = read();
        m_wall.start();
    }

    Spent spent() const
    {
        const qint64 wallNs = m_wall.nsecsElapsed();
        const Reading now = read();
        Spent spent;
        spent.readable = m_start.readable && now.readable;
        spent.wallMs = wallNs / 1000000;
        if (spent.readable) {
            spent.runningMs = (now.runningNs - m_start.runningNs) / 1000000;
            spent.queuedMs = (now.queuedNs - m_start.queuedNs) / 1000000;
        }
        spent.blockedMs = qMax<qint64>(0, spent.wallMs - spent.runningMs - spent.queuedMs);
        spent.workMs = (now.workNs - m_start.workNs) / 1000000;
        return spent;
    }

private:
    struct Reading {
        bool readable = false;
        qint64 runningNs = 0;
        qint64 queuedNs = 0;
        qint64 workNs = 0;
    };

    Reading read() const
    {
        Reading reading;
        if (m_pid == 0) {
            timespec work = {};
            if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &work) == 0)
                reading.workNs = qint64(work.tv_sec) * 1000000000 + work.tv_nsec;
        } else {
            // "pid (name) state ..." with user and system time, in clock
            // ticks, as the 12th and 13th fields after the name.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).simplified().split(' ');
                const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
                reading.workNs = ticks * (1000000000 / qMax(1L, sysconf(_SC_CLK_TCK)));
            }
        }
        // "on-processor-ns run-queue-ns timeslices"
        const QString task = m_pid == 0 ? QStringLiteral("/proc/self/task/%1").arg(long(::syscall(SYS_gettid)))
                                        : QStringLiteral("/proc/%1/task/%1").arg(m_pid);
        QFile file(task + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            return reading;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        bool running = false;
        bool queued = false;
        reading.runningNs = fields.value(0).toLongLong(&running);
        reading.queuedNs = fields.value(1).toLongLong(&queued);
        reading.readable = running && queued;
        return reading;
    }

    qint64 m_pid = 0;
    Reading m_start;
    QElapsedTimer m_wall;
};
