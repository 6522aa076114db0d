#include "zorrecordsession.h"

#include "zorfileutils.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <sys/stat.h>

QString ZorRecordSession::parentFolderName(Kind kind)
{
    return kind == Quick ? QStringLiteral("QuickRecordTempFile") : QStringLiteral("RecordTempFile");
}

ZorRecordSession::ZorRecordSession(const QString &tempRoot, Kind kind)
{
    const QString parent = QDir(tempRoot).filePath(parentFolderName(kind));
    if (!QDir().mkpath(parent)) {
        mError = QStringLiteral("cannot create the recording folder");
        return;
    }
    // The time names the folder; a suffix keeps two sessions of one millisecond apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(parent).filePath(attempt == 0 ? stamp : stamp + QLatin1Char('_') + QString::number(attempt));
        // mkdir fails on an existing folder, so a session never adopts another's.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            mPath = path;
            mOwned = true;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    mError = QStringLiteral("cannot create the recording folder");
    qWarning() << "[ZorRecordSession::ZorRecordSession]" << mError;
}

ZorRecordSession::~ZorRecordSession()
{
    remove();
}

bool ZorRecordSession::remove()
{
    if (!mOwned || mPath.isEmpty())
        return false;
    mOwned = false;
    return removeTreeWithoutFollowingLinks(mPath);
}
