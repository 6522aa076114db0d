#include "logexport.h"

#include "zordeviceinfo.h"
#include "zorsavefile.h"
#include "zorshellutils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace LogExport {

namespace {

const QString kLocalStorageName = QStringLiteral("LocalStorage.data");
const QString kSettingsName = QStringLiteral("ZorbelConfig.json");

// Keys that unlock or hold secrets, or identify the device.
bool isPrivateLocalKey(const QString &key)
{
    return key == QLatin1String("devID") || key == QLatin1String("ZorTrack_RandomID")
        || key.startsWith(QLatin1String("ActionApproval/"));
}

bool isPrivateSetting(const QString &key)
{
    return key.contains(QLatin1String("TranslateKey")) || key.contains(QLatin1String("NetworkProxy"));
}

} // namespace

QString newestCrashReport(const QString &appRoot)
{
    QFileInfo newest;
    for (const char *folder : {"Crashpad/pending", "Crashpad/completed"}) {
        const QDir dir(QDir(appRoot).filePath(QLatin1String(folder)));
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (!newest.exists() || info.lastModified() > newest.lastModified())
                newest = info;
        }
    }
    return newest.exists() ? newest.filePath() : QString();
}

QStringList collectFiles(const QString &appRoot, const QString &auxiliaryLog)
{
    const QDir root(appRoot);
    const QStringList candidates{root.filePath(QStringLiteral("zorbel.log")), newestCrashReport(appRoot),
                                 root.filePath(kLocalStorageName),
                                 root.filePath(QStringLiteral("Config/") + kSettingsName), auxiliaryLog};
    QStringList found;
    for (const QString &path : candidates) {
        if (!path.isEmpty() && QFileInfo(path).isFile())
            found.append(path);
    }
    return found;
}

QString withZipSuffix(const QString &path)
{
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".zip");
}

QString proposedPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
        + QStringLiteral("Zorbel_Logs_%1_%2_%3.zip")
              .arg(QStringLiteral("linux"), ZorVersion(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

bool redactLocalStorage(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys()) {
        if (isPrivateLocalKey(key))
            settings.remove(key);
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool redactSettingsFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject object = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    for (const QString &key : object.keys()) {
        if (isPrivateSetting(key))
            object.remove(key);
    }
    return ZorWriteFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool writeArchive(const QString &zipPath, const QStringList &files)
{
    QTemporaryDir copies;
    if (!copies.isValid())
        return false;
    QStringList archived;
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        const bool isLocalStore = name == kLocalStorageName;
        const bool isSettings = name == kSettingsName;
        if (!isLocalStore && !isSettings) {
            archived.append(file);
            continue;
        }
        // A copy that cannot be redacted stays out of the archive.
        const QString copy = copies.filePath(name);
        if (!QFile::copy(file, copy))
            continue;
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (isLocalStore ? redactLocalStorage(copy) : redactSettingsFile(copy))
            archived.append(copy);
    }
    return createZip(zipPath, archived);
}

} // namespace LogExport
