#include "zornofollow.h"

#include "zorlogsanitizer.h"
#include "zorownfolders_p.h"
#include "zortreeremoval_p.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isLinkAt(int folder, const char *name)
{
    struct stat info;
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Where the walk starts (opened as it is) and the names below it, each opened
// without following a link: below the deepest own folder holding path, every
// step; elsewhere none.
void splitWalk(const QString &target, QString *start, QStringList *steps)
{
    QString root;
    for (const QString &own : zorOwnFolders()) {
        if (target.startsWith(own + QLatin1Char('/')) && own.size() > root.size())
            root = own;
    }
    // A folder the user chose may be a link (a Pictures folder kept on
    // another disk): it is opened as it is.
    if (root.isEmpty()) {
        *start = target;
        steps->clear();
        return;
    }
    *start = root;
    *steps = target.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

ZorFolderHandle::ZorFolderHandle(const QString &path, bool create)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
    QString start;
    QStringList steps;
    splitWalk(m_path, &start, &steps);
    if (create)
        QDir().mkpath(start);
    int fd = ::open(QFile::encodeName(start).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString &step : qAsConst(steps)) {
        if (fd < 0)
            return;
        const QByteArray name = QFile::encodeName(step);
        int next = ::openat(fd, name.constData(), kFolderFlags);
        if (next < 0 && errno == ENOENT && create && ::mkdirat(fd, name.constData(), 0777) == 0)
            next = ::openat(fd, name.constData(), kFolderFlags);
        if (next < 0)
            m_link = isLinkAt(fd, name.constData());
        ::close(fd);
        fd = next;
    }
    m_fd = fd;
}

ZorFolderHandle::~ZorFolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ZorReportLinkedFolder(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(path))
        return;
    reported.insert(path);
    qWarning().noquote() << "[ZorFolderHandle] a folder of the program's is a link and is left alone:"
                         << ZorLogSanitizer::SafePathForLog(path);
}

bool ZorCleanFolder(const QString &folder, const std::function<bool(const ZorFolderEntry &)> &removes)
{
    const ZorFolderHandle handle(folder);
    if (!handle.isOpen()) {
        if (handle.isLink())
            ZorReportLinkedFolder(handle.path());
        return false;
    }
    const int listFd = ::dup(handle.fd());
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (::strcmp(entry->d_name, ".") != 0 && ::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    bool ok = true;
    for (const QByteArray &name : names) {
        struct stat info;
        if (::fstatat(handle.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            ok = (::unlinkat(handle.fd(), name.constData(), 0) == 0 || errno == ENOENT) && ok;
            continue;
        }
        ZorFolderEntry entry;
        entry.name = QFile::decodeName(name);
        entry.isFolder = S_ISDIR(info.st_mode);
        entry.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).addMSecs(info.st_mtim.tv_nsec / 1000000);
        if (removes(entry))
            ok = zorRemoveTreeAt(handle.fd(), name.constData()) && ok;
    }
    return ok;
}

bool ZorRemoveTreeAt(int folderFd, const QByteArray &name)
{
    return zorRemoveTreeAt(folderFd, name.constData());
}

namespace {

// Where renameat2 cannot promise it replaces nothing (NFS, CIFS, many FUSE
// file systems answer EINVAL): a hard link made at the new name, which
// fails on any entry there, then the old name unlinked; without hard links
// (vfat), a placeholder made exclusively at the new name and the rename
// over it.
bool renameByLinkOrPlaceholder(int fromFd, const char *fromName, int toFd, const char *toName)
{
    if (::linkat(fromFd, fromName, toFd, toName, 0) == 0) {
        ::unlinkat(fromFd, fromName, 0);
        return true;
    }
    if (errno == EEXIST || errno == ENOENT || errno == EXDEV)
        return false;
    struct stat source;
    if (::fstatat(fromFd, fromName, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(source.st_mode)) {
        if (::mkdirat(toFd, toName, 0700) != 0)
            return false;
    } else {
        const int placeholder = ::openat(toFd, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (placeholder < 0)
            return false;
        ::close(placeholder);
    }
    if (::renameat(fromFd, fromName, toFd, toName) == 0)
        return true;
    const int error = errno;
    ::unlinkat(toFd, toName, S_ISDIR(source.st_mode) ? AT_REMOVEDIR : 0);
    errno = error;
    return false;
}

} // namespace

bool ZorRenameWithoutReplacing(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    const ZorFolderHandle fromFolder(source.absolutePath());
    const ZorFolderHandle toFolder(target.absolutePath());
    if (!fromFolder.isOpen() || !toFolder.isOpen()) {
        errno = (fromFolder.isLink() || toFolder.isLink()) ? ELOOP : ENOENT;
        return false;
    }
    const QByteArray fromName = QFile::encodeName(source.fileName());
    const QByteArray toName = QFile::encodeName(target.fileName());
    if (::renameat2(fromFolder.fd(), fromName.constData(), toFolder.fd(), toName.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    return renameByLinkOrPlaceholder(fromFolder.fd(), fromName.constData(), toFolder.fd(), toName.constData());
}
