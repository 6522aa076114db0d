#include "autosaverecords.h"

#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// Where older versions kept the records: one list in the local store.
const char kStoreKey[] = "AutoSave.WrittenFiles";
const char kFileName[] = "AutoSaveRecords.json";
const char kFilesKey[] = "files";
// kMaxRecords long paths fit many times over.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

QString recordsPath()
{
    const QString store = LocalStorage.path();
    return store.isEmpty() ? QString() : QFileInfo(store).dir().filePath(QString::fromLatin1(kFileName));
}

QStringList readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kMaxFileBytes) {
        qWarning().noquote() << "[AutoSaveRecords] the records file is too large, read as empty path="
                                    + ZorLogSanitizer::SafePathForLog(path);
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "[AutoSaveRecords] the records file cannot be read, read as empty path="
                                    + ZorLogSanitizer::SafePathForLog(path);
        return {};
    }
    QStringList paths;
    for (const QJsonValue &value : document.object().value(QLatin1String(kFilesKey)).toArray()) {
        if (value.isString())
            paths << value.toString();
    }
    return paths;
}

QStringList bounded(QStringList paths)
{
    if (paths.size() > AutoSaveRecords::kMaxRecords)
        paths.erase(paths.begin(), paths.begin() + (paths.size() - AutoSaveRecords::kMaxRecords));
    return paths;
}

bool store(const QStringList &paths)
{
    const QString path = recordsPath();
    if (path.isEmpty())
        return false;
    const QJsonObject object{{QLatin1String(kFilesKey), QJsonArray::fromStringList(paths)}};
    if (ZorWriteFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return true;
    qWarning().noquote() << "[AutoSaveRecords] the records file cannot be written path="
                                + ZorLogSanitizer::SafePathForLog(path);
    return false;
}

// The records of the file, with those an older version kept in the local
// store moved over (they are the newer ones when both exist: that version
// ran since). The store lets them go only once the file holds them.
QStringList records()
{
    const QString path = recordsPath();
    if (path.isEmpty())
        return {};
    QStringList paths = readFile(path);
    const QString storeKey = QString::fromLatin1(kStoreKey);
    if (!LocalStorage.contains(storeKey))
        return paths;
    for (const QString &old : LocalStorage.get(storeKey).toStringList()) {
        paths.removeAll(old);
        paths << old;
    }
    paths = bounded(paths);
    if (store(paths)) {
        LocalStorage.remove(storeKey);
        LocalStorage.save();
    }
    return paths;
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
    store(bounded(paths));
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

void takeOverFromStore()
{
    records();
}

} // namespace AutoSaveRecords
