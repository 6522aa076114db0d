#pragma once

// Folders that turn read-only or full under a test, as a read-only bind mount
// or a small tmpfs would make them for the user. The mounts live in a mount
// namespace of the test's own, entered before main() while the process has
// one thread: a namespace belongs to the thread that enters it and to the
// threads and programs it starts after. Where the test may not mount (no
// CAP_SYS_ADMIN) available() is false and the test skips.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace ZorPrivateMounts {

inline bool &entered()
{
    static bool done = false;
    return done;
}

// Called by a static object of the test before main().
inline bool enter()
{
    if (entered())
        return true;
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here reaches the session outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    entered() = true;
    return true;
}

inline bool available()
{
    return entered();
}

// The folder, as it stands, turns read-only.
inline bool makeReadOnly(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    ::umount2(path.constData(), MNT_DETACH);
    return false;
}

// An empty tmpfs of `bytes` in the folder's place.
inline bool mountSmallTmpfs(const QString &folder, qint64 bytes)
{
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
}

// Fills the folder's file system to the last byte with one file.
inline bool fill(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    char block[4096] = {};
    for (size_t size = sizeof block; size > 0; size /= 2) {
        while (::write(fd, block, size) == ssize_t(size)) {
        }
    }
    ::fsync(fd);
    ::close(fd);
    return true;
}

// What was mounted on the folder goes; a file in use keeps it until closed.
inline bool undo(const QString &folder)
{
    return ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) == 0;
}

} // namespace ZorPrivateMounts
