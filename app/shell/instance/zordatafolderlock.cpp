#include "zordatafolderlock.h"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>
#include <unistd.h>

ZorDataFolderLock::ZorDataFolderLock(const QString &folder)
    : m_folder(QDir(folder).absolutePath()), m_lock(QDir(folder).filePath(QStringLiteral("zorbel.lock")))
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

QString ZorDataFolderLock::folder() const
{
    return m_folder;
}

QString ZorDataFolderLock::problem() const
{
    if (m_lock.error() == QLockFile::NoError || m_lock.error() == QLockFile::LockFailedError)
        return QString();
    const QByteArray path = QFile::encodeName(folder());
    struct statvfs disk = {};
    if (::statvfs(path.constData(), &disk) == 0) {
        if (disk.f_flag & ST_RDONLY)
            return QStringLiteral("the disk is read-only");
        if (disk.f_bavail == 0 || (disk.f_files > 0 && disk.f_favail == 0))
            return QStringLiteral("the disk is full");
    }
    if (::access(path.constData(), W_OK) != 0)
        return QStringLiteral("the data folder may not be written");
    return QStringLiteral("its lock file could not be made");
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
