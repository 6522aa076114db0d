#include "zormetadataclass.h"

#include "zorfileutils.h"
#include "zorlocalstorage.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QFileInfo>

namespace {

const char kRegionKey[] = "OperatingRegion";

struct RegionValues
{
    const char *region;
    const char *legalNotice;
    const char *website;
    const char *feedbackEmail;
    const char *termsOfServiceUrl;
    const char *privacyPolicyUrl;
};

const RegionValues kMainlandChina = {
    "cn",
    "Copyright © 2020-%1 Zorbel. 保留所有权利。",
    "www.zorbel.cn",
    "feedback@zorbel.cn",
    "https://www.zorbel.cn/terms",
    "https://www.zorbel.cn/privacy",
};

const RegionValues kInternational = {
    "intl",
    "Copyright © 2020-%1 Zorbel. All rights reserved.",
    "www.zorbel.com",
    "support@zorbel.com",
    "https://www.zorbel.com/terms",
    "https://www.zorbel.com/privacy",
};

struct LoginFile
{
    bool exists = false;
    qint64 modifiedMs = 0;
};

LoginFile statLoginFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.lastModified().toMSecsSinceEpoch()};
}

void logDetected(const char *source, const QString &region, const QString &suffix)
{
    qInfo().noquote() << "[ZorMetaDataClass::ZorMetaDataClass] Region detected" << QStringLiteral("source=%1").arg(source)
                      << "region=" + region << "storageSuffix=" + (suffix.isEmpty() ? QStringLiteral("none") : suffix);
}

} // namespace

ZorLoginDataRegion DetectLoginDataRegion(const QString &first, const QString &second)
{
    for (const QString &extension : {QStringLiteral(".bin2"), QStringLiteral(".bin")}) {
        const LoginFile a = statLoginFile(first + extension);
        const LoginFile b = statLoginFile(second + extension);
        if (!a.exists && !b.exists)
            continue;
        const bool firstWins = !b.exists || (a.exists && b.modifiedMs < a.modifiedMs);
        return {firstWins ? 1 : 2, extension};
    }
    return {};
}

ZorMetaDataClass *ZorMetaDataClass::instance()
{
    static ZorMetaDataClass theInstance;
    return &theInstance;
}

ZorMetaDataClass::ZorMetaDataClass(QLocale::Country systemCountry)
{
    if (LocalStorage.contains(QString::fromLatin1(kRegionKey))) {
        const QString stored = LocalStorage.get(QString::fromLatin1(kRegionKey), QString()).toString();
        if (stored == QLatin1String("MainlandChina") || stored == QLatin1String("International")) {
            applyRegion(stored == QLatin1String("MainlandChina") ? MainlandChina : International);
            logDetected("local-storage", region, QString());
            return;
        }
    }
    const ZorLoginDataRegion login =
        DetectLoginDataRegion(getAppRootPath(QStringLiteral("LoginData")), getAppRootPath(QStringLiteral("LoginDataG")));
    if (login.winner != 0) {
        applyRegion(login.winner == 1 ? MainlandChina : International);
        logDetected("login-data", region, login.extension);
        return;
    }
    applyRegion(systemCountry == QLocale::China ? MainlandChina : International);
    logDetected("system-locale", region, QString());
}

void ZorMetaDataClass::setRegion(const RegionType &type)
{
    applyRegion(type);
    persistRegion("user-selection");
}

void ZorMetaDataClass::persistRegion() const
{
    persistRegion("login-success");
}

void ZorMetaDataClass::persistRegion(const char *source) const
{
    LocalStorage.set(QString::fromLatin1(kRegionKey),
                     region == QLatin1String("cn") ? QStringLiteral("MainlandChina") : QStringLiteral("International"));
    LocalStorage.save();
    qInfo().noquote() << "[ZorMetaDataClass::persistRegion] Region persisted" << QStringLiteral("source=%1").arg(source)
                      << "region=" + region;
}

void ZorMetaDataClass::applyRegion(const RegionType &type)
{
    const RegionValues &values = type == MainlandChina ? kMainlandChina : kInternational;
    region = QString::fromUtf8(values.region);
    legalNotice = QString::fromUtf8(values.legalNotice).arg(QDate::currentDate().year());
    website = QString::fromUtf8(values.website);
    feedbackEmail = QString::fromUtf8(values.feedbackEmail);
    termsOfServiceUrl = QString::fromUtf8(values.termsOfServiceUrl);
    privacyPolicyUrl = QString::fromUtf8(values.privacyPolicyUrl);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("AppDistRegion", region);
}
