#include "savenamereservations.h"

#include "imagesave.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QHash>

namespace {

QMutex &reservationLock()
{
    static QMutex lock;
    return lock;
}

// Path to the number of holds on it (an overwrite may hold a name twice).
QHash<QString, int> &reservedPaths()
{
    static QHash<QString, int> paths;
    return paths;
}

QString key(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

SaveNameHold holdFor(const QString &path)
{
    ++reservedPaths()[key(path)];
    return SaveNameHold(new QString(path), [](const QString *held) {
        {
            QMutexLocker locker(&reservationLock());
            auto it = reservedPaths().find(key(*held));
            if (it != reservedPaths().end() && --it.value() <= 0)
                reservedPaths().erase(it);
        }
        delete held;
    });
}

} // namespace

bool SaveNameReservations::isReserved(const QString &path)
{
    QMutexLocker locker(&reservationLock());
    return reservedPaths().contains(key(path));
}

SaveNameHold SaveNameReservations::reserveFree(const QString &path)
{
    // HandleFileNameConflict asks isReserved, which takes the lock itself.
    QMutexLocker locker(&reservationLock());
    locker.unlock();
    for (;;) {
        const QString candidate = HandleFileNameConflict(path);
        locker.relock();
        if (!reservedPaths().contains(key(candidate)))
            return holdFor(candidate);
        // Another thread took it between the look and the reservation.
        locker.unlock();
    }
}

SaveNameHold SaveNameReservations::reserve(const QString &path)
{
    QMutexLocker locker(&reservationLock());
    return holdFor(path);
}
