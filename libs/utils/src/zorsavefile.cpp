#include "zorsavefile.h"

#include "zorfileutils.h"
#include "zorfilemodes.h"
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
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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

bool belowOwnFolder(const QString &path)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString &root : zorOwnFolders()) {
        if (target.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// In a folder the user chose, the file a link he made there stands for
// (links to links followed too); path itself when it is no link. Empty for
// a loop or a chain too long.
QString usersLinkTarget(const QString &path)
{
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        if (!isLink(at))
            return at;
        const QByteArray raw = QFile::encodeName(at);
        char buffer[4096];
        const ssize_t got = ::readlink(raw.constData(), buffer, sizeof buffer - 1);
        if (got <= 0)
            return QString();
        const QString link = QFile::decodeName(QByteArray(buffer, int(got)));
        at = QDir::cleanPath(QDir::isAbsolutePath(link) ? link : QFileInfo(at).absolutePath() + QLatin1Char('/') + link);
    }
    return QString();
}

// The writer's temporary files are named so, and held locked while written.
constexpr char kTempMark[] = ".zorsave-";

bool isTempName(const char *name)
{
    return name[0] == '.' && std::strstr(name, kTempMark) != nullptr;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Temporary files of saves killed before their rename: each is a regular file
// named as the writer names them that nobody holds locked any more. A writer
// whose fresh temporary goes here before it took the lock finds it unlinked
// once it has the lock, and makes another (see lockedTemporary).
void removeLeftovers(int folder)
{
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (isTempName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray &name : names) {
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        struct stat named;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(info, named))
            ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
    }
}

QByteArray freshTempName(const QByteArray &finalName)
{
    return '.' + finalName.left(200) + kTempMark + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// A named temporary file of this save's own in folder, held locked: made
// under a fresh name and locked, and made anew when another save's clean-up
// took it before the lock did (it is unlinked then). Where the file system
// has no locks, no clean-up takes it either. -1 with errno when none could
// be made.
int lockedTemporary(int folder, const QByteArray &finalName, int access, mode_t mode, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = freshTempName(finalName);
        const int fd = ::openat(folder, name->constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat mine;
        struct stat named;
        if (locked != 0
            || (::fstat(fd, &mine) == 0 && mine.st_nlink > 0
                && ::fstatat(folder, name->constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(mine, named)))
            return fd;
        ::close(fd);
        errno = EEXIST;
    }
    const int error = errno;
    name->clear();
    errno = error;
    return -1;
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

// The kind of a failed step as its errno tells it, so that the words name
// the cause: a full disk as such, a refusal as one, a file in use only when
// the rename says it is; any other cause in the system's own words.
QFileDevice::FileError failureKind(QFileDevice::FileError step, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QFileDevice::ResourceError;
    case EACCES:
    case EPERM:
        return QFileDevice::PermissionsError;
    case EBUSY:
    case ETXTBSY:
        return step;
    default:
        // The system's own words (an I/O error, too many open files, a
        // read-only file system) say more than any step's general text.
        return QFileDevice::UnspecifiedError;
    }
}

} // namespace

void ZorSaveFileDetail::setStepHook(std::function<void(Step, const QString &)> hook)
{
    stepHook() = std::move(hook);
}

ZorSaveFile::ZorSaveFile(const QString &name) : QFile(name), m_name(name) {}

QString ZorSaveFile::fileName() const
{
    return m_name;
}

ZorSaveFile::~ZorSaveFile()
{
    discard();
}

bool ZorSaveFile::failSystem(QFileDevice::FileError step)
{
    const int error = errno;
    const QFileDevice::FileError kind = failureKind(step, error);
    return fail(kind, GetSaveFileErrorMessage(kind, QString::fromLocal8Bit(::strerror(error))));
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
    m_overtaken = false;
    m_saveError = QFileDevice::NoError;
    m_failure.clear();
    QString path = fileName();
    QString reason;
    if (!belowOwnFolder(path)) {
        // A link the user made in his own folder is written through; one
        // into the program's own folders meets their check below.
        path = usersLinkTarget(path);
        if (path.isEmpty())
            return fail(QFileDevice::OpenError,
                        GetSaveFileErrorMessage(QFileDevice::OpenError, QStringLiteral("too many links")));
    }
    m_target = path;
    if (!ZorPathFreeOfLinks(path, &reason))
        return fail(QFileDevice::OpenError, reason);
    step(ZorSaveFileDetail::Step::Checked, fileName());
    const QFileInfo info(path);
    m_folder = std::make_unique<ZorFolderHandle>(info.absolutePath());
    if (!m_folder->isOpen()) {
        if (m_folder->isLink()) {
            refuseLink(path, m_folder->path(), &reason);
            return fail(QFileDevice::OpenError, reason);
        }
        return failSystem(QFileDevice::OpenError);
    }
    m_finalName = QFile::encodeName(info.fileName());
    struct stat existing;
    const bool exists = ::fstatat(m_folder->fd(), m_finalName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        refuseLink(path, path, &reason);
        return fail(QFileDevice::OpenError, reason);
    }
    removeLeftovers(m_folder->fd());
    // Made with the replaced file's mode from the start (the umask may only
    // narrow it; it is widened back below, never past the old file's mode).
    const bool keepMode = exists && S_ISREG(existing.st_mode);
    const mode_t fileMode = keepMode ? (existing.st_mode & 07777) : 0666;
    const int access = (mode & ReadOnly) ? O_RDWR : O_WRONLY;
    // Unnamed until it is whole, where the file system can: a kill leaves
    // nothing. It is named through /proc, so only where /proc is there.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    int fd = canName ? ::openat(m_folder->fd(), ".", O_TMPFILE | access | O_CLOEXEC, fileMode) : -1;
    m_unnamed = fd >= 0;
    // Locked before it gets a name, so no other save's clean-up takes it.
    if (m_unnamed)
        ::flock(fd, LOCK_EX);
    else
        fd = lockedTemporary(m_folder->fd(), m_finalName, access, fileMode, &m_tempName);
    if (fd < 0)
        return failSystem(QFileDevice::OpenError);
    // The replaced file's group stays where the user may give it, as
    // editors keep it; a file system without modes keeps none to set.
    if (keepMode)
        ZorKeepGroup(fd, existing.st_gid);
    struct stat made;
    if (keepMode && ::fstat(fd, &made) == 0 && (made.st_mode & 07777) != fileMode)
        ZorSetModeWhereHeld(fd, fileMode, path);
    if (!QFile::open(fd, mode | Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QFileDevice::OpenError, GetSaveFileErrorMessage(QFileDevice::OpenError, errorString()));
    }
    return true;
}

void ZorSaveFile::setRenameCondition(std::function<bool()> stillSo)
{
    m_renameCondition = std::move(stillSo);
}

bool ZorSaveFile::setPermissions(Permissions permissions)
{
    if (!isOpen())
        return false;
    const uint bits = uint(permissions);
    const mode_t mode = mode_t((((bits >> 12) & 7) << 6) | (((bits >> 4) & 7) << 3) | (bits & 7));
    return ZorSetModeWhereHeld(handle(), mode, fileName());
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
        return failSystem(QFileDevice::WriteError);
    if (m_unnamed && !nameTemporary())
        return failSystem(QFileDevice::RenameError);
    step(ZorSaveFileDetail::Step::Written, fileName());
    // A link put at the path meanwhile is not renamed over: the temporary
    // file goes, the link and what it points at stay as they were.
    QString reason;
    if (!ZorPathFreeOfLinks(m_target, &reason))
        return fail(QFileDevice::RenameError, reason);
    struct stat now;
    if (::fstatat(m_folder->fd(), m_finalName.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(now.st_mode)) {
        refuseLink(m_target, m_target, &reason);
        return fail(QFileDevice::RenameError, reason);
    }
    step(ZorSaveFileDetail::Step::Renaming, fileName());
    if (m_renameCondition && !m_renameCondition()) {
        m_overtaken = true;
        return fail(QFileDevice::RenameError,
                    GetSaveFileErrorMessage(QFileDevice::RenameError, QStringLiteral("changed by another program meanwhile")));
    }
    if (::renameat(m_folder->fd(), m_tempName.constData(), m_folder->fd(), m_finalName.constData()) != 0)
        return failSystem(QFileDevice::RenameError);
    m_tempName.clear();
    QFile::close();
    // The rename itself reaches the disk (a file system that cannot sync a
    // folder says so with EINVAL, and has nothing to sync).
    const bool synced = ::fsync(m_folder->fd()) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    const int syncError = errno;
    m_folder.reset();
    errno = syncError;
    if (!synced)
        return failSystem(QFileDevice::WriteError);
    return true;
}

bool ZorSaveFile::nameTemporary()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle());
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_tempName = freshTempName(m_finalName);
        if (::linkat(AT_FDCWD, self.constData(), m_folder->fd(), m_tempName.constData(), AT_SYMLINK_FOLLOW) == 0
            || ::linkat(handle(), "", m_folder->fd(), m_tempName.constData(), AT_EMPTY_PATH) == 0) {
            m_unnamed = false;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    m_tempName.clear();
    return false;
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
