#include "pinstorefailure.h"

#include "pinstorenotice.h"

#include <QFile>
#include <QSqlError>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// SQLite's result codes for a read-only file and a full disk.
const QString kSqliteReadOnly = QStringLiteral("8");
const QString kSqliteFull = QStringLiteral("13");
// Below this much room a failed write is taken for a full disk.
constexpr qint64 kSpareBytes = 64 * 1024;

PinStoreWriter::Outcome ofFolder(const QString &folder, qint64 bytes)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        return PinStoreWriter::Outcome::ReadOnly;
    struct statvfs fs = {};
    if (::statvfs(path.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return PinStoreWriter::Outcome::ReadOnly;
        if (qint64(fs.f_bavail) * qint64(fs.f_frsize) < bytes + kSpareBytes)
            return PinStoreWriter::Outcome::Full;
    }
    return PinStoreWriter::Outcome::Failed;
}

} // namespace

namespace PinStoreFailure {

PinStoreWriter::Outcome ofSqlError(const QSqlError &error, const QString &folder)
{
    if (PinStoreNotice::isBusy(error))
        return PinStoreWriter::Outcome::Busy;
    const QString code = error.nativeErrorCode();
    if (code == kSqliteReadOnly)
        return PinStoreWriter::Outcome::ReadOnly;
    if (code == kSqliteFull)
        return PinStoreWriter::Outcome::Full;
    return ofFolder(folder, 0);
}

PinStoreWriter::Outcome ofFileWrite(const QString &folder, qint64 bytes)
{
    return ofFolder(folder, bytes);
}

const char *name(PinStoreWriter::Outcome outcome)
{
    switch (outcome) {
    case PinStoreWriter::Outcome::Written: return "written";
    case PinStoreWriter::Outcome::Busy: return "busy";
    case PinStoreWriter::Outcome::ReadOnly: return "read-only";
    case PinStoreWriter::Outcome::Full: return "full";
    case PinStoreWriter::Outcome::Failed: return "refused";
    }
    return "failed";
}

} // namespace PinStoreFailure
