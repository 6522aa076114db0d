#pragma once

// How often a process's threads woke, as the kernel counts it in
// /proc/PID/task: each thread's voluntary context switches, the times it
// gave up the processor to wait. A thread woken from its wait runs until it
// waits again, so two readings apart give the wake-ups between them.
//
// The involuntary switches (the processor taken from a running thread) are
// kept beside them, for the message only: a busy machine takes the
// processor more often from the same work, so they count the machine's
// load, not the program's wake-ups.
//
// Callers: the tests of the program at rest (test_pinwakeups_e2e_x11,
// test_zorbelscriptedcapture_x11); tests/harness/test_zorwakeups.cpp tests it.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ZorWakeUps {

struct Switches
{
    qint64 voluntary = 0;
    qint64 involuntary = 0;
};

inline QByteArray threadName(const QString &task)
{
    QFile comm(task + QStringLiteral("/comm"));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// The context switches of each of a process's threads, by id and name.
inline QHash<QString, Switches> read(qint64 pid)
{
    QHash<QString, Switches> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        Switches switches;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const qint64 value = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches.voluntary = value;
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                switches.involuntary = value;
        }
        counts.insert(tid + QLatin1Char(' ') + QString::fromUtf8(threadName(tasks.filePath(tid))), switches);
    }
    return counts;
}

// The wake-ups between two readings: a thread that came meanwhile counts
// all of its own, one that ended what it had before is not known. `woken`
// gets a line for each thread that woke or had the processor taken away:
// "1234 Zorbel: 3 (taken away 2)".
inline qint64 between(const QHash<QString, Switches> &before, const QHash<QString, Switches> &after, QStringList *woken)
{
    qint64 total = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const Switches was = before.value(it.key());
        const qint64 woke = it.value().voluntary - was.voluntary;
        const qint64 takenAway = it.value().involuntary - was.involuntary;
        total += woke;
        if (woke > 0 || takenAway > 0)
            *woken << QStringLiteral("%1: %2 (taken away %3)").arg(it.key()).arg(woke).arg(takenAway);
    }
    return total;
}

} // namespace ZorWakeUps
