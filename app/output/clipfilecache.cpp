#include "clipfilecache.h"

#include "zorfilemodes.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zornofollow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QMutex gMadeLock;

// The sub-folders this run made; removeOld() keeps them.
QSet<QString> &madeThisRun()
{
    static QSet<QString> made;
    return made;
}

QString cachePath()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return root.isEmpty() ? QString() : QDir(root).filePath(QStringLiteral("ClipboardFiles"));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ClipFileCache", text);
}

} // namespace

namespace ClipFileCache {

QString folder(QString *error)
{
    const QString path = cachePath();
    auto fail = [&](const QString &why) {
        qWarning().noquote() << "[ClipFileCache::folder]" << why << ZorLogSanitizer::SafePathForLog(path);
        if (error)
            *error = tr("The folder for copied files cannot be made private.");
        return QString();
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No cache folder"));
    QFileInfo info(path);
    // A link would lead the files elsewhere: it goes, its target stays.
    if (info.isSymLink() && !QFile::remove(path))
        return fail(QStringLiteral("Cannot remove the symbolic link in place of"));
    info.refresh();
    if (!info.exists() && !QDir().mkpath(path))
        return fail(QStringLiteral("Cannot create"));
    info.refresh();
    if (!info.isDir() || info.ownerId() != uint(::getuid()))
        return fail(QStringLiteral("Not a folder of this user:"));
    const QFileDevice::Permissions permissions = info.permissions();
    if (((permissions & kOthers) || (permissions & kOwnerOnly) != kOwnerOnly)
        && !ZorSetPathModeWhereHeld(path, 0700))
        return fail(QStringLiteral("Cannot restrict"));
    return path;
}

QString newFilePath(const QString &fileName, QString *error)
{
    const QString base = folder(error);
    if (base.isEmpty())
        return QString();
    // mkdtemp: a random name, created 0700, never an existing entry.
    ZorPrivateFolder holder(QDir(base).filePath(QStringLiteral("XXXXXX")));
    if (!holder.isValid()) {
        qWarning().noquote() << "[ClipFileCache::newFilePath] Cannot create a folder in"
                             << ZorLogSanitizer::SafePathForLog(base) << holder.errorString();
        if (error)
            *error = tr("The folder for copied files cannot be written.");
        return QString();
    }
    holder.setAutoRemove(false);
    {
        QMutexLocker locker(&gMadeLock);
        madeThisRun().insert(QFileInfo(holder.path()).fileName());
    }
    return QDir(holder.path()).filePath(fileName);
}

void removeOld()
{
    const QString base = folder();
    if (base.isEmpty())
        return;
    QSet<QString> keep;
    {
        QMutexLocker locker(&gMadeLock);
        keep = madeThisRun();
    }
    // Inside the opened folder: a link met there goes as a link, and a
    // cache folder that is a link is left alone.
    if (!ZorCleanFolder(base, [&](const ZorFolderEntry &entry) { return !keep.contains(entry.name); }))
        qWarning().noquote() << "[ClipFileCache::removeOld] Cannot remove everything in"
                             << ZorLogSanitizer::SafePathForLog(base);
}

} // namespace ClipFileCache
