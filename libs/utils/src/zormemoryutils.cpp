#include "zormemoryutils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <cerrno>
#include <malloc.h>

namespace ZorMemoryDetail {

namespace {

constexpr double kMiB = 1048576.0;
constexpr std::array<int, 4> kDelays{0, 1000, 5000, 60000};

struct ProcStatus
{
    quint64 rss = 0, anon = 0, swap = 0;
};

// VmRSS, RssAnon and VmSwap of /proc/self/status, in bytes.
bool readProcStatus(ProcStatus &status, int &error)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = errno ? errno : ENOENT;
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool sawRss = false;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        const quint64 bytes = parts.at(1).toULongLong() * 1024;
        if (parts.at(0) == "VmRSS:") {
            status.rss = bytes;
            sawRss = true;
        } else if (parts.at(0) == "RssAnon:") {
            status.anon = bytes;
        } else if (parts.at(0) == "VmSwap:") {
            status.swap = bytes;
        }
    }
    error = sawRss ? 0 : EINVAL;
    return sawRss;
}

QString mb(quint64 bytes)
{
    return QString::number(bytes / kMiB, 'f', 2);
}

std::atomic<quint64> g_maxInUse{0};

void writeRecord(const QString &context, const QString &phase, quint64 relieved)
{
    ProcStatus status;
    int error = 0;
    if (!readProcStatus(status, error)) {
        qWarning().noquote() << "[ZorMemoryUtils::LogMemorySnapshot] Failed to read task memory info"
                             << "context:" << context << "phase:" << phase << "status:" << error;
        return;
    }
    const struct mallinfo2 info = mallinfo2();
    const quint64 inUse = info.uordblks + info.hblkhd;
    quint64 seen = g_maxInUse.load();
    while (inUse > seen && !g_maxInUse.compare_exchange_weak(seen, inUse)) {
    }
    // Linux has no graphics, neural or media ledgers; their keys stay at 0
    // so every platform's records read alike.
    const QStringList fields{
        QStringLiteral("osVersion:"), QSysInfo::productVersion(),
        QStringLiteral("kernelVersion:"), QSysInfo::kernelVersion(),
        QStringLiteral("context:"), context,
        QStringLiteral("phase:"), phase,
        QStringLiteral("physicalFootprintMB:"), mb(status.anon + status.swap),
        QStringLiteral("residentMB:"), mb(status.rss),
        QStringLiteral("internalMB:"), mb(status.anon),
        QStringLiteral("compressedMB:"), mb(status.swap),
        QStringLiteral("reusableMB:"), mb(info.fordblks),
        QStringLiteral("graphicsFootprintMB:"), mb(0),
        QStringLiteral("neuralFootprintMB:"), mb(0),
        QStringLiteral("mediaFootprintMB:"), mb(0),
        QStringLiteral("mallocInUseMB:"), mb(inUse),
        QStringLiteral("mallocAllocatedMB:"), mb(info.arena + info.hblkhd),
        QStringLiteral("mallocMaxInUseMB:"), mb(std::max(inUse, g_maxInUse.load())),
        QStringLiteral("mallocBlocksInUse:"), QString::number(info.hblks),
        QStringLiteral("pressureRelievedMB:"), mb(relieved),
    };
    qInfo().noquote() << "[ZorMemoryUtils::LogMemorySnapshot]" << fields.join(QLatin1Char(' '));
}

// malloc_trim gives freed heap pages back; what it released shows in the
// resident size.
quint64 relieveMemory()
{
    ProcStatus before, after;
    int error = 0;
    const bool haveBefore = readProcStatus(before, error);
    malloc_trim(0);
    if (!haveBefore || !readProcStatus(after, error) || after.rss >= before.rss)
        return 0;
    return before.rss - after.rss;
}

QMutex g_actionsMutex;
ReliefActions g_actions = defaultReliefActions();

ReliefActions actions()
{
    QMutexLocker lock(&g_actionsMutex);
    return g_actions;
}

QString phaseAfter(int delay)
{
    return QStringLiteral("after_%1ms").arg(delay);
}

class ReliefSchedule
{
public:
    static ReliefSchedule &instance()
    {
        static ReliefSchedule schedule;
        return schedule;
    }

    QTimer *timer(int index)
    {
        if (!m_timers[index]) {
            auto *timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            timer->setInterval(kDelays[index]);
            QObject::connect(timer, &QTimer::timeout, timer, [this, index] { fire(index); });
            m_timers[index] = timer;
        }
        return m_timers[index];
    }

    QString &context(int index) { return m_contexts[index]; }

    void fire(int index)
    {
        const QString context = m_contexts[index];
        m_contexts[index].clear();
        const ReliefActions act = actions();
        if (index == Observation) {
            if (!context.isEmpty())
                act.record(context, QStringLiteral("observation_after_%1ms").arg(kDelays[index]), 0);
            return;
        }
        const quint64 relieved = act.relieve();
        if (!context.isEmpty())
            act.record(context, phaseAfter(kDelays[index]), relieved);
    }

private:
    std::array<QPointer<QTimer>, 4> m_timers;
    std::array<QString, 4> m_contexts;
};

} // namespace

ReliefActions defaultReliefActions()
{
    return {relieveMemory, writeRecord};
}

void setReliefActions(const ReliefActions &newActions)
{
    QMutexLocker lock(&g_actionsMutex);
    g_actions = newActions;
}

bool isTimerActive(ReliefTimer timer)
{
    return ReliefSchedule::instance().timer(timer)->isActive();
}

QString pendingContext(ReliefTimer timer)
{
    return ReliefSchedule::instance().context(timer);
}

void fireTimer(ReliefTimer timer)
{
    ReliefSchedule &schedule = ReliefSchedule::instance();
    schedule.timer(timer)->stop();
    schedule.fire(timer);
}

} // namespace ZorMemoryDetail

using namespace ZorMemoryDetail;

void LogMemorySnapshot(const QString &context)
{
    actions().record(context, QStringLiteral("manual"), 0);
}

void ScheduleMemoryPressureRelief()
{
    ScheduleMemoryPressureRelief(QString());
}

void ScheduleMemoryPressureRelief(const QString &context)
{
    QCoreApplication *app = QCoreApplication::instance();
    const ReliefActions act = actions();
    if (!app) {
        if (!context.isEmpty())
            act.record(context, QStringLiteral("before_relief"), 0);
        const quint64 relieved = act.relieve();
        if (!context.isEmpty())
            act.record(context, phaseAfter(0), relieved);
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [context] { ScheduleMemoryPressureRelief(context); }, Qt::QueuedConnection);
        return;
    }
    if (!context.isEmpty())
        act.record(context, QStringLiteral("before_relief"), 0);
    ReliefSchedule &schedule = ReliefSchedule::instance();
    for (int index : {Immediate, Short, Long}) {
        schedule.context(index) = context;
        schedule.timer(index)->start();
    }
    if (!context.isEmpty()) {
        schedule.context(Observation) = context;
        schedule.timer(Observation)->start();
    }
}

void LimitAllocatorArenas()
{
    // Two arenas hold a recognition's peak no higher than more of them did,
    // and recognitions ran as fast.
    constexpr int kAllocatorArenas = 2;
#if defined(M_ARENA_MAX)
    if (mallopt(M_ARENA_MAX, kAllocatorArenas) != 1)
        qWarning() << "[LimitAllocatorArenas] The allocator kept its own arena count.";
#endif
}

void RunTaskInNewThread(std::function<void()> task)
{
    QThread *thread = QThread::create(std::move(task));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}
