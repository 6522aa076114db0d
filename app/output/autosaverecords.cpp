#include "autosaverecords.h"

#include "zorlocalstorage.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const char kRecordsKey[] = "AutoSave.WrittenFiles";

QStringList records()
{
    return LocalStorage.get(QString::fromLatin1(kRecordsKey)).toStringList();
}

void store(const QStringList &paths)
{
    LocalStorage.set(QString::fromLatin1(kRecordsKey), paths);
}

QString normalized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

namespace AutoSaveRecords {

void remember(const QString &path)
{
    const QString file = normalized(path);
    QStringList paths = records();
    paths.removeAll(file);
    paths << file;
    if (paths.size() > kMaxRecords)
        paths.erase(paths.begin(), paths.begin() + (paths.size() - kMaxRecords));
    store(paths);
}

QStringList inFolder(const QString &folder)
{
    const QString dir = normalized(folder);
    QStringList found;
    for (const QString &path : records()) {
        if (QFileInfo(path).absolutePath() == dir)
            found << path;
    }
    return found;
}

void forget(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QSet<QString> gone;
    for (const QString &path : paths)
        gone.insert(normalized(path));
    QStringList kept = records();
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&gone](const QString &path) { return gone.contains(path); }),
               kept.end());
    store(kept);
}

} // namespace AutoSaveRecords
