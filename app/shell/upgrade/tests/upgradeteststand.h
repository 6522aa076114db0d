#pragma once

// What the update tests share: an update service on 127.0.0.1 that answers
// checks with a set entry list and serves archives, a private local store,
// and recorders for the notices and boxes the update code shows.

#include "zorupgrade.h"
#include "zorupgradeinternal.h"
#include "zorupgradeui.h"

#include "zordownload.h"
#include "zordownloaditem.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zortesthttpserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

struct UpgradeTestStand {
    ZorTestHttpServer server;
    QJsonArray answer;                 // entries of the next check answers
    int checkStatus = 200;
    bool stallDownloads = false;        // archives stop after a few bytes
    QMap<QByteArray, QByteArray> files; // path -> archive bytes
    QStringList checkPaths;
    QStringList boxes;                 // "title|text" of every box shown
    QMessageBox::StandardButton boxAnswer = QMessageBox::No;
    QList<ZorUpgradeNotice> notices;

    // Once per test program: isolated folders and store, the service address.
    static void prepareProcess()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        LocalStorage.init(getAppRootPath(QStringLiteral("LocalStorage.data")));
        useInstalledCopy();
    }

    bool start()
    {
        server.setHandler([this](const ZorTestHttpRequest &request) {
            const QByteArray path = request.path();
            if (path.startsWith("/api/check/")) {
                checkPaths << QString::fromUtf8(path);
                return ZorTestHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact), checkStatus);
            }
            ZorTestHttpResponse response;
            if (files.contains(path)) {
                response.body = files.value(path);
                if (stallDownloads) {
                    response.cutAfterBytes = 16;
                    response.stallAfterCut = true;
                }
            }
            else
                response.status = 404;
            return response;
        });
        if (!server.listen())
            return false;
        qputenv("ZORBEL_UPDATE_URL", server.url().toUtf8());
        ZorUpgradeUi::setBoxPresenter([this](ZorUpgradeUi::BoxKind, QWidget *, const QString &title,
                                             const QString &text, QMessageBox::StandardButtons) {
            boxes << title + QLatin1Char('|') + text;
            return boxAnswer;
        });
        ZorUpgradeUi::setNoticePresenter([this](const ZorUpgradeNotice &notice) { notices << notice; });
        return true;
    }

    // An entry offering `version` whose archive (of `bytes`) is served at /files/<version>.zip.
    QJsonObject entry(const QString &version, const QByteArray &bytes, const QJsonObject &extra = {})
    {
        const QByteArray path = "/files/" + version.toUtf8() + ".zip";
        files.insert(path, bytes);
        QJsonObject object{{"version", version},
                           {"created_at", "2026-12-01"},
                           {"desc", "## Fixed\n- crashes"},
                           {"desc_url", "https://zorbel.example/notes"},
                           {"direct_md5", md5(bytes)},
                           {"down_website", "https://zorbel.example/download"},
                           {"type", 0},
                           {"direct_url", QJsonArray{server.url(QString::fromUtf8(path))}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }

    static QString md5(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    static QStringList planKeys()
    {
        using namespace ZorUpgradeInternal;
        QStringList present;
        for (const char *name : {kUpgradeFilePath, kUpgradePlanAuthorization, kUpgradeTargetVersion, kUpgradeDescUrl,
                                 kUpgradeFromVersion, kUpgradeFailedVersion}) {
            if (LocalStorage.contains(QString::fromLatin1(name)))
                present << QString::fromLatin1(name);
        }
        return present;
    }

    // The tests run as an installed copy (its folder holds a manifest) whose
    // installer is missing, so every hand-over fails and nothing is replaced.
    static void useInstalledCopy()
    {
        static QTemporaryDir folder;
        QDir().mkpath(folder.filePath(QStringLiteral("share/zorbel")));
        QFile manifest(folder.filePath(QStringLiteral("share/zorbel/manifest.json")));
        if (!manifest.exists() && manifest.open(QIODevice::WriteOnly))
            manifest.write(R"({"version":"1.0.0"})");
        const QString path = folder.path();
        ZorUpgradeInternal::SetHandOverLocator([path] {
            return ZorUpgradeInternal::HandOverPaths{QStringLiteral("/nonexistent/ZorbelAuxiliary"), path};
        });
    }

    // Between tests: no manager, no download task, no plan, no files.
    static void reset()
    {
        delete ZorUpgrade::getInstance();
        if (ZorDownloadItem *item = ZorDownload::getInstance()->downloadItem(QStringLiteral("ZorUpgrade")))
            ZorDownload::getInstance()->cancel(item);
        for (const QString &key : planKeys())
            LocalStorage.remove(key);
        LocalStorage.remove(QString::fromLatin1(ZorUpgradeInternal::kSkipUpgradeVersion));
        cleanUpgradeFiles();
        useInstalledCopy();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    }
};
