#include "zorsavefile.h"

#include "zorfileutils.h"
#include "zorlogsanitizer.h"

#include <QDebug>
#include <QSaveFile>

namespace {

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
    // The write buffer reaches the disk here: commit() does not see a failure
    // of this last write and would rename the short file over the target.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed(file, "write", reason);
    if (!file.commit())
        return failed(file, "commit", reason);
    return true;
}

bool ZorWriteFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, "open", reason);
    if (file.write(bytes) != bytes.size())
        return failed(file, "write", reason);
    return ZorCommitSaveFile(file, reason);
}
