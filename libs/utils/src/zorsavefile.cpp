#include "zorsavefile.h"

#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zorownfolders_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// QStandardPaths needs the application object: a store written as the
// process ends, after it is gone, is checked against the folders as last
// seen. Kept on the heap for good, so no static destructor takes it first.
// Paths are checked on several threads at once (the pin store's writer, the
// background saves, the GUI thread), so the list is only touched under its
// lock: two unguarded assignments free the same old list twice.
struct LastOwnFolders
{
    QMutex mutex;
    QStringList folders;
};

LastOwnFolders &lastOwnFolders()
{
    static auto *last = new LastOwnFolders;
    return *last;
}

} // namespace

QStringList zorOwnFolders()
{
    LastOwnFolders &last = lastOwnFolders();
    if (!QCoreApplication::instance()) {
        QMutexLocker lock(&last.mutex);
        return last.folders;
    }
    QStringList folders;
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                                QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            folders << QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    QMutexLocker lock(&last.mutex);
    last.folders = folders;
    return folders;
}

namespace {

// The first link on the way to path: path itself, or below one of the
// program's own folders any folder between that folder and path.
QString linkOnTheWay(const QString &path)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (isLink(target))
        return target;
    for (const QString &root : zorOwnFolders()) {
        if (!target.startsWith(root + QLatin1Char('/')))
            continue;
        const QStringList steps = target.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString walked = root;
        for (const QString &step : steps) {
            walked += QLatin1Char('/') + step;
            if (isLink(walked))
                return walked;
        }
    }
    return QString();
}

bool refuseLink(const QString &path, const QString &link, QString *reason)
{
    qWarning().noquote() << "[ZorPathFreeOfLinks] refused, the path is a link:"
                         << ZorLogSanitizer::SafePathForLog(path) << "link=" + ZorLogSanitizer::SafePathForLog(link);
    if (reason)
        *reason = QStringLiteral("is a link");
    return false;
}

bool failed(QSaveFile &file, const char *step, QString *reason)
{
    const QFileDevice::FileError error = file.error();
    const QString detail = file.errorString();
    qWarning().noquote() << "[ZorCommitSaveFile]" << step << "failed" << ZorLogSanitizer::SafePathForLog(file.fileName())
                         << "error=" + QString::number(error) << ZorLogSanitizer::SafeTextForLog(detail);
    if (reason)
        *reason = GetSaveFileErrorMessage(error == QFileDevice::NoError ? QFileDevice::WriteError : error, detail);
    if (file.isOpen()) {
        // Cancelled and then committed, the temporary file goes at once.
        file.cancelWriting();
        file.commit();
    }
    return false;
}

} // namespace

bool ZorCommitSaveFile(QSaveFile &file, QString *reason)
{
    if (!file.isOpen())
        return failed(file, "open", reason);
    // A link put at the path after the file was opened is not renamed over:
    // the temporary file goes, the link's target stays as it was.
    if (!ZorPathFreeOfLinks(file.fileName(), reason)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    // The write buffer reaches the disk here: commit() does not see a failure
    // of this last write and would rename the short file over the target.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed(file, "write", reason);
    if (!file.commit())
        return failed(file, "commit", reason);
    return true;
}

bool ZorOpenSaveFile(QSaveFile &file, QString *reason)
{
    if (!ZorPathFreeOfLinks(file.fileName(), reason))
        return false;
    if (file.open(QIODevice::WriteOnly))
        return true;
    if (reason)
        *reason = GetSaveFileErrorMessage(file.error(), file.errorString());
    return false;
}

bool ZorWriteFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    if (!ZorPathFreeOfLinks(path, reason))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, "open", reason);
    if (file.write(bytes) != bytes.size())
        return failed(file, "write", reason);
    return ZorCommitSaveFile(file, reason);
}

bool ZorPathFreeOfLinks(const QString &path, QString *reason)
{
    const QString link = linkOnTheWay(path);
    return link.isEmpty() || refuseLink(path, link, reason);
}

bool ZorOpenWithoutFollowingLinks(QFile &file, QIODevice::OpenMode mode, QString *reason)
{
    const QString path = file.fileName();
    if (!ZorPathFreeOfLinks(path, reason))
        return false;
    int flags = O_CLOEXEC | O_NOFOLLOW | O_CREAT;
    flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    else if ((mode & QIODevice::Truncate) || !(mode & QIODevice::ReadOnly))
        flags |= O_TRUNC;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return refuseLink(path, path, reason);
        qWarning().noquote() << "[ZorOpenWithoutFollowingLinks] cannot open" << ZorLogSanitizer::SafePathForLog(path)
                             << ::strerror(error);
        if (reason)
            *reason = GetSaveFileErrorMessage(QFileDevice::OpenError, QString::fromLocal8Bit(::strerror(error)));
        return false;
    }
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    if (reason)
        *reason = GetSaveFileErrorMessage(QFileDevice::OpenError, file.errorString());
    return false;
}
