#pragma once

// The threads of a process (this one unless told) as the system sees them:
// processor time, nice value and scheduling policy of each, read from
// /proc/<pid>/task.
//
// Callers: libs/modelrunner/tests (test_zormodelrunner,
// test_zormodelruntimeloading) and app/pins/tests (test_pinocr) read their
// own threads; app/shell/tests (test_zorbelsecondstart_x11) the program's.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

namespace ZorTestThreads {

struct ThreadState
{
    qint64 ticks = 0; // user and system time, in clock ticks
    int nice = 0;
    int policy = 0; // SCHED_OTHER, SCHED_IDLE, ...
};

// By thread id; a thread that ends while being read is left out. `process`
// is a pid, or "self".
inline QHash<int, ThreadState> states(const QString &process = QStringLiteral("self"))
{
    QHash<int, ThreadState> states;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the name in parentheses, from the third (state) on.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 39)
            continue;
        states.insert(tid.toInt(), { fields.at(11).toLongLong() + fields.at(12).toLongLong(), fields.at(16).toInt(),
                                     fields.at(38).toInt() });
    }
    return states;
}

} // namespace ZorTestThreads
