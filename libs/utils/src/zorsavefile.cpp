#include "zorsavefile.h"

#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zornofollow.h"
#include "zorownfolders_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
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

std::function<void(ZorSaveFileDetail::Step, const QString &)> &stepHook()
{
    static std::function<void(ZorSaveFileDetail::Step, const QString &)> hook;
    return hook;
}

void step(ZorSaveFileDetail::Step at, const QString &path)
{
    if (stepHook())
        stepHook()(at, path);
}

bool failed(ZorSaveFile &file, const char *stepName, QString *reason)
{
    qWarning().noquote() << "[ZorCommitSaveFile]" << stepName << "failed" << ZorLogSanitizer::SafePathForLog(file.fileName())
                         << "error=" + QString::number(file.saveError()) << ZorLogSanitizer::SafeTextForLog(file.failure());
    if (reason)
        *reason = file.failure();
    return false;
}

QString systemFailure(QFileDevice::FileError error)
{
    return GetSaveFileErrorMessage(error, QString::fromLocal8Bit(::strerror(errno)));
}

} // namespace

void ZorSaveFileDetail::setStepHook(std::function<void(Step, const QString &)> hook)
{
    stepHook() = std::move(hook);
}

ZorSaveFile::ZorSaveFile(const QString &name) : QFile(name) {}

ZorSaveFile::~ZorSaveFile()
{
    discard();
}

bool ZorSaveFile::fail(QFileDevice::FileError error, const QString &failure)
{
    m_saveError = error;
    m_failure = failure;
    discard();
    return false;
}

void ZorSaveFile::discard()
{
    if (isOpen())
        QFile::close();
    if (m_folder && !m_tempName.isEmpty())
        ::unlinkat(m_folder->fd(), m_tempName.constData(), 0);
    m_tempName.clear();
    m_folder.reset();
}

bool ZorSaveFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & Append))
        return fail(QFileDevice::OpenError, GetSaveFileErrorMessage(QFileDevice::OpenError, QString()));
    m_cancelled = false;
    m_saveError = QFileDevice::NoError;
    m_failure.clear();
    const QString path = fileName();
    QString reason;
    if (!ZorPathFreeOfLinks(path, &reason))
        return fail(QFileDevice::OpenError, reason);
    step(ZorSaveFileDetail::Step::Checked, path);
    const QFileInfo info(path);
    m_folder = std::make_unique<ZorFolderHandle>(info.absolutePath());
    if (!m_folder->isOpen()) {
        if (m_folder->isLink()) {
            refuseLink(path, m_folder->path(), &reason);
            return fail(QFileDevice::OpenError, reason);
        }
        return fail(QFileDevice::OpenError, systemFailure(QFileDevice::OpenError));
    }
    m_finalName = QFile::encodeName(info.fileName());
    struct stat existing;
    const bool exists = ::fstatat(m_folder->fd(), m_finalName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        refuseLink(path, path, &reason);
        return fail(QFileDevice::OpenError, reason);
    }
    int fd = -1;
    const int access = (mode & ReadOnly) ? O_RDWR : O_WRONLY;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        m_tempName = m_finalName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::openat(m_folder->fd(), m_tempName.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_tempName.clear();
        return fail(errno == EACCES ? QFileDevice::PermissionsError : QFileDevice::OpenError,
                    systemFailure(errno == EACCES ? QFileDevice::PermissionsError : QFileDevice::OpenError));
    }
    // The new file keeps the modes of the one it replaces.
    if (exists && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    if (!QFile::open(fd, mode | Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QFileDevice::OpenError, GetSaveFileErrorMessage(QFileDevice::OpenError, errorString()));
    }
    return true;
}

bool ZorSaveFile::setPermissions(Permissions permissions)
{
    if (!isOpen())
        return false;
    const uint bits = uint(permissions);
    const mode_t mode = mode_t((((bits >> 12) & 7) << 6) | (((bits >> 4) & 7) << 3) | (bits & 7));
    return ::fchmod(handle(), mode) == 0;
}

void ZorSaveFile::cancelWriting()
{
    m_cancelled = true;
}

bool ZorSaveFile::commit()
{
    if (!isOpen() || !m_folder)
        return fail(m_saveError == QFileDevice::NoError ? QFileDevice::OpenError : m_saveError,
                    m_failure.isEmpty() ? GetSaveFileErrorMessage(QFileDevice::OpenError, QString()) : m_failure);
    if (m_cancelled)
        return fail(QFileDevice::WriteError, GetSaveFileErrorMessage(QFileDevice::AbortError, QString()));
    // The write buffer reaches the disk here: a failure of this last write
    // must not let the short file replace the target.
    if (!flush() || error() != QFileDevice::NoError)
        return fail(error() == QFileDevice::NoError ? QFileDevice::WriteError : error(),
                    GetSaveFileErrorMessage(error() == QFileDevice::NoError ? QFileDevice::WriteError : error(),
                                            errorString()));
    if (::fsync(handle()) != 0)
        return fail(QFileDevice::WriteError, systemFailure(QFileDevice::WriteError));
    QFile::close();
    const QString path = fileName();
    step(ZorSaveFileDetail::Step::Written, path);
    // A link put at the path meanwhile is not renamed over: the temporary
    // file goes, the link and what it points at stay as they were.
    QString reason;
    if (!ZorPathFreeOfLinks(path, &reason))
        return fail(QFileDevice::RenameError, reason);
    step(ZorSaveFileDetail::Step::Renaming, path);
    if (::renameat(m_folder->fd(), m_tempName.constData(), m_folder->fd(), m_finalName.constData()) != 0)
        return fail(QFileDevice::RenameError, systemFailure(QFileDevice::RenameError));
    m_tempName.clear();
    m_folder.reset();
    return true;
}

bool ZorCommitSaveFile(ZorSaveFile &file, QString *reason)
{
    const bool wasOpen = file.isOpen();
    if (!file.commit())
        return failed(file, wasOpen ? "commit" : "open", reason);
    return true;
}

bool ZorOpenSaveFile(ZorSaveFile &file, QString *reason)
{
    if (file.open(QIODevice::WriteOnly))
        return true;
    if (reason)
        *reason = file.failure();
    return false;
}

bool ZorWriteFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    ZorSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, "open", reason);
    if (file.write(bytes) != bytes.size()) {
        const QFileDevice::FileError error = file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error();
        const QString why = GetSaveFileErrorMessage(error, file.errorString());
        file.cancelWriting();
        file.commit();
        qWarning().noquote() << "[ZorCommitSaveFile] write failed" << ZorLogSanitizer::SafePathForLog(path)
                             << "error=" + QString::number(error) << ZorLogSanitizer::SafeTextForLog(why);
        if (reason)
            *reason = why;
        return false;
    }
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
