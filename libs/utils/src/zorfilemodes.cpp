#include "zorfilemodes.h"

#include "zorlogsanitizer.h"

#include <QDebug>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void logModesNotHeld(const QString &path, int error)
{
    static std::atomic_bool logged{false};
    if (logged.exchange(true))
        return;
    qWarning().noquote() << "[ZorFileModes] the file system holds no modes, files are saved without them:"
                         << ZorLogSanitizer::SafePathForLog(path) << ::strerror(error);
}

} // namespace

bool ZorModesNotHeld(int error, uid_t owner)
{
    // The owner may always change the mode where modes are kept.
    return error == ENOSYS || error == EOPNOTSUPP || error == ENOTTY || (error == EPERM && owner == ::geteuid());
}

bool ZorSetModeWhereHeld(int fd, mode_t mode, const QString &path)
{
    if (::fchmod(fd, mode) == 0)
        return true;
    const int error = errno;
    struct stat info;
    if (::fstat(fd, &info) == 0 && ZorModesNotHeld(error, info.st_uid)) {
        logModesNotHeld(path, error);
        return true;
    }
    errno = error;
    return false;
}

bool ZorSetPathModeWhereHeld(const QString &path, mode_t mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = ZorSetModeWhereHeld(fd, mode, path);
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
}

bool ZorKeepGroup(int fd, gid_t gid)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    if (info.st_gid == gid)
        return true;
    const mode_t mode = info.st_mode & 07777;
    if (::fchown(fd, uid_t(-1), gid) != 0)
        return false;
    // A change of group drops the set-id bits: they are given back.
    if (mode & (S_ISUID | S_ISGID))
        ::fchmod(fd, mode);
    return true;
}

ZorPrivateFolder::ZorPrivateFolder(const QString &pattern)
{
    QByteArray name = QFile::encodeName(pattern);
    if (::mkdtemp(name.data()))
        m_path = QFile::decodeName(name);
    else
        m_error = QString::fromLocal8Bit(::strerror(errno));
}

ZorPrivateFolder::~ZorPrivateFolder()
{
    if (m_autoRemove && isValid())
        QDir(m_path).removeRecursively();
}
