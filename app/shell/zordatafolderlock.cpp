#include "zordatafolderlock.h"

#include <QDir>
#include <QFile>

ZorDataFolderLock::ZorDataFolderLock(const QString &folder)
    : m_lock(QDir(folder).filePath(QStringLiteral("zorbel.lock")))
{
    // The holder's pid decides, never the file's age: where the file system
    // keeps no file locks (some network homes), Qt's default of 30 s would
    // hand a long-running program's lock to the next start.
    m_lock.setStaleLockTime(0);
}

bool ZorDataFolderLock::tryLock(int waitMs)
{
    return m_lock.tryLock(waitMs);
}

qint64 ZorDataFolderLock::holderPid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    return m_lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

QString ZorDataFolderLock::holderDisplay() const
{
    const qint64 pid = holderPid();
    if (pid <= 0)
        return QString();
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &entry : environ.read(1 << 20).split('\0')) {
        if (entry.startsWith("DISPLAY="))
            return QString::fromLocal8Bit(entry.mid(8));
    }
    return QString();
}
