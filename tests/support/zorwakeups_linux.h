#pragma once

// How often a process's threads woke, as the kernel counts it: the context
// switches of each thread (given up and taken away) in /proc/PID/task. Two
// readings apart give the wake-ups between them.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ZorWakeUps {

inline QByteArray threadName(const QString &task)
{
    QFile comm(task + QStringLiteral("/comm"));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// The voluntary and involuntary context switches of each of a process's
// threads, by id and name.
inline QHash<QString, qint64> read(qint64 pid)
{
    QHash<QString, qint64> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 switches = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        counts.insert(tid + QLatin1Char(' ') + QString::fromUtf8(threadName(tasks.filePath(tid))), switches);
    }
    return counts;
}

// The wake-ups between two readings: a thread that came meanwhile counts
// all of its own, one that ended what it had before is not known. `woken`
// gets a line for each thread that woke.
inline qint64 between(const QHash<QString, qint64> &before, const QHash<QString, qint64> &after, QStringList *woken)
{
    qint64 total = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const qint64 woke = it.value() - before.value(it.key(), 0);
        total += woke;
        if (woke > 0)
            *woken << QStringLiteral("%1: %2").arg(it.key()).arg(woke);
    }
    return total;
}

} // namespace ZorWakeUps
