#include "zorloginfile_p.h"

#include "zorsavefile.h"
#include "zorsecretwipe_p.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorLoginFile {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

ReadResult read(const QString &path, qint64 maxSize, QByteArray &out)
{
    out.clear();
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        return errno == ELOOP ? ReadResult::NotAFile : ReadResult::Failed;
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0)
        return ReadResult::Failed;
    if (!S_ISREG(info.st_mode))
        return ReadResult::NotAFile;
    if (info.st_size > maxSize)
        return ReadResult::TooLarge;
    // One byte more than the size tells a file that grew while it was read.
    const int capacity = int(info.st_size) + 1;
    QByteArray bytes(capacity, Qt::Uninitialized);
    int total = 0;
    while (total < capacity) {
        const ssize_t n = ::read(fd.get(), bytes.data() + total, size_t(capacity - total));
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            zorWipe(bytes);
            return ReadResult::Failed;
        }
        total += int(n);
    }
    if (total == capacity) {
        zorWipe(bytes);
        return ReadResult::Failed;
    }
    out = bytes.left(total);
    zorWipe(bytes);
    return ReadResult::Read;
}

WriteResult write(const QString &path, const QByteArray &bytes, QString *errorText)
{
    // Nor a linked folder below the program's own on the way to it.
    if (!ZorPathFreeOfLinks(path, errorText))
        return WriteResult::NotAFile;
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return WriteResult::NotAFile;
    } else if (errno != ENOENT) {
        *errorText = systemError();
        return WriteResult::CannotOpen;
    }
    const QFileInfo target(path);
    // Created for its owner only; renamed over the target, so a link that
    // appears there meanwhile is replaced, never followed.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        *errorText = file.errorString();
        return WriteResult::CannotOpen;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *errorText = file.errorString();
        return WriteResult::CannotWrite;
    }
    if (::fsync(file.handle()) != 0
        || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *errorText = systemError();
        return WriteResult::CannotCommit;
    }
    file.setAutoRemove(false);
    return WriteResult::Written;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    // A hard link is made only where no entry exists; QFile::rename would
    // copy through a dangling link instead.
    const QByteArray source = QFile::encodeName(from);
    if (::link(source.constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

} // namespace ZorLoginFile
