#pragma once

// A signed-in user for a running Zorbel: hour-long logins in both regions'
// login stores, written by the login library itself, as files of the
// program's data folder. Tests that use it link ZorAuth.

#include <zorauthtoken.h>
#include <zorstorage.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace ZorSignedIn {

// The login store files by name, ready for the data folder's top level.
// The session counts as signed in once its user has a "userId".
inline QMap<QString, QByteArray> loginStoreFiles(const QJsonObject &user = QJsonObject{{"id", "1"}, {"name", "Tester"}})
{
    QMap<QString, QByteArray> files;
    QTemporaryDir folder;
    if (!folder.isValid())
        return files;
    const qint64 inAnHour = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    const QStringList names{QStringLiteral("LoginData"), QStringLiteral("LoginDataG")};
    for (const QString &name : names) {
        ZorStorage store(folder.filePath(name));
        store.saveLoginInfo(ZorAuth::Token(QStringLiteral("access-token"), inAnHour),
                            ZorAuth::Token(QStringLiteral("refresh-token"), inAnHour + 3600 * 1000),
                            user);
    }
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

} // namespace ZorSignedIn
