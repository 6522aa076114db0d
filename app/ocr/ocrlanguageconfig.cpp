#include "ocrlanguageconfig.h"

#include "zorsettings.h"

#include <zordownload.h>
#include <zorocrmodels.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace ZorOcr {

namespace {

LanguageConfig *gInstance = nullptr;

const QString kFollowSoftware = QStringLiteral("follow_software");

} // namespace

QString resolveFollowSoftware(const QString &code)
{
    if (code != kFollowSoftware)
        return code;
    return QCoreApplication::instance() ? QCoreApplication::instance()->property("AppLanguage").toString() : QString();
}

QString OcrLanguageInfo::languageName() const
{
    return getLanguageString(languageCode);
}

QString OcrLanguageInfo::recModelFileName() const
{
    return getModelParams(languageCode).recModelFileName;
}

QString OcrLanguageInfo::recModelFileMD5() const
{
    return recModelFileName().section(QLatin1Char('.'), 0, 0);
}

bool OcrLanguageInfo::isDownloaded() const
{
    return !recModelFilePath.isEmpty() && QFileInfo::exists(recModelFilePath);
}

ZorDownloadItem *OcrLanguageInfo::startDownload() const
{
    LanguageConfig *config = LanguageConfig::getInstance();
    if (!config)
        return nullptr;
    const QString fileName = recModelFileName();
    QStringList urls;
    for (const QString &base : config->getLangPackDownloadUrls())
        urls.append(base + fileName);
    return ZorDownload::getInstance()->download(QStringLiteral("OcrLanguage_") + fileName, urls, recModelFilePath,
                                                recModelFileMD5());
}

void LanguageConfig::Init(const LanguageConfigParams &params, const QString &languages)
{
    if (gInstance)
        return;
    gInstance = new LanguageConfig(params);
    gInstance->setLanguagesConfig(languages);
}

LanguageConfig *LanguageConfig::getInstance()
{
    if (!gInstance)
        qWarning() << "LanguageConfig is not initialized";
    return gInstance;
}

LanguageConfig::LanguageConfig(const LanguageConfigParams &params)
    : m_params(params)
{
    if (params.buildInModelPath.isEmpty())
        qCritical() << "ZorOCR2 LanguageConfig buildInModelPath is empty";
    if (params.downloadModelPath.isEmpty())
        qCritical() << "ZorOCR2 LanguageConfig downloadModelPath is empty";
    if (params.langPackDownloadUrl.isEmpty())
        qCritical() << "ZorOCR2 LanguageConfig langPackDownloadUrl is empty";
    if (!params.downloadModelPath.isEmpty() && !QDir(params.downloadModelPath).exists())
        QDir().mkpath(params.downloadModelPath);
}

void LanguageConfig::setLanguagesConfig(const QString &languages)
{
    m_languageList.clear();
    for (const QString &part : languages.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        OcrLanguageInfo info;
        info.hidden = part.startsWith(QLatin1Char('!'));
        info.languageCode = info.hidden ? part.mid(1) : part;
        m_languageList.append(info);
    }
    refreshLanguageConfig();
}

QString LanguageConfig::getLanguagesConfig() const
{
    QStringList parts;
    for (const OcrLanguageInfo &info : m_languageList)
        parts.append((info.hidden ? QStringLiteral("!") : QString()) + info.languageCode);
    return parts.join(QLatin1Char(','));
}

void LanguageConfig::refreshLanguageConfig()
{
    const QDir shipped(m_params.buildInModelPath);
    const QDir downloaded(m_params.downloadModelPath);
    for (OcrLanguageInfo &info : m_languageList) {
        const ModelParams files = getModelParams(info.languageCode);
        info.detModelFilePath = shipped.absoluteFilePath(files.detModelFileName);
        const QString shippedRec = shipped.absoluteFilePath(files.recModelFileName);
        info.recModelFilePath = !m_params.buildInModelPath.isEmpty() && QFileInfo::exists(shippedRec)
                                    ? shippedRec
                                    : downloaded.absoluteFilePath(files.recModelFileName);
    }
}

QList<OcrLanguageInfo> LanguageConfig::getLanguageList(bool excludeHidden) const
{
    if (!excludeHidden)
        return m_languageList;
    QList<OcrLanguageInfo> shown;
    for (const OcrLanguageInfo &info : m_languageList) {
        if (!info.hidden)
            shown.append(info);
    }
    return shown;
}

const OcrLanguageInfo *LanguageConfig::find(const QString &code) const
{
    for (const OcrLanguageInfo &info : m_languageList) {
        if (info.languageCode == code)
            return &info;
    }
    return nullptr;
}

OcrLanguageInfo LanguageConfig::getLanguageInfo(const QString &code) const
{
    const OcrLanguageInfo *info = find(code);
    return info ? *info : OcrLanguageInfo();
}

OcrLanguageInfo LanguageConfig::getDefaultLanguageInfo() const
{
    const OcrLanguageInfo *fallback = nullptr;
    for (const OcrLanguageInfo &info : m_languageList) {
        const bool present = info.isDownloaded();
        if (!fallback && present)
            fallback = &info;
        if (info.languageCode == m_defaultLanguage) {
            if (present)
                return info;
            info.startDownload();
        }
    }
    return fallback ? *fallback : OcrLanguageInfo();
}

OcrLanguageInfo LanguageConfig::getZorOcrLanguageInfo() const
{
    OcrLanguageInfo info;
    info.languageCode = QStringLiteral("zor_ocr");
    info.detModelFilePath = m_params.buildInModelPath + QLatin1Char('/') + getDefaultDetModelFileName();
    return info;
}

QString LanguageConfig::getRecModelFileName(const QString &code) const
{
    return getModelParams(code).recModelFileName;
}

void LanguageConfig::getDownloadModelPath(const QString &code, QString *path, QString *fileName) const
{
    const QString name = getRecModelFileName(code);
    if (fileName)
        *fileName = name;
    if (path)
        *path = m_params.downloadModelPath + QLatin1Char('/') + name;
}

void LanguageConfig::setDefaultLanguage(const QString &code)
{
    qInfo() << "LanguageConfig::setDefaultLanguage" << code;
    m_defaultLanguage = resolveFollowSoftware(code);
    const OcrLanguageInfo *info = find(m_defaultLanguage);
    if (!info) {
        qWarning() << "LanguageConfig::setDefaultLanguage language not found:" << code;
        return;
    }
    if (!info->isDownloaded())
        info->startDownload();
}

void LanguageConfig::downloadLanguageIfMissing(const QString &code)
{
    const QString resolved = resolveFollowSoftware(code);
    const OcrLanguageInfo *info = find(resolved);
    if (!info) {
        qWarning() << "LanguageConfig::downloadLanguageIfMissing language not found:" << resolved;
        return;
    }
    if (info->isDownloaded())
        return;
    qInfo() << "LanguageConfig::downloadLanguageIfMissing start download language:" << resolved;
    info->startDownload();
}

void LanguageConfig::setLanguageInfo(const OcrLanguageInfo &info)
{
    for (OcrLanguageInfo &entry : m_languageList) {
        if (entry.languageCode == info.languageCode) {
            entry = info;
            emit sigLanguageConfigChanged();
            return;
        }
    }
}

void LanguageConfig::setLanguageInfoList(const QList<OcrLanguageInfo> &list)
{
    m_languageList = list;
    refreshLanguageConfig();
    emit sigLanguageConfigChanged();
}

} // namespace ZorOcr

ZorOcr::OcrLanguageInfo getOcrLanguageInfo()
{
    ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
    if (!config)
        return ZorOcr::OcrLanguageInfo();
    const ZorOcr::OcrLanguageInfo info =
        config->getLanguageInfo(ZorOcr::resolveFollowSoftware(gSet.systemOcrLanguage));
    return info.isDownloaded() ? info : config->getDefaultLanguageInfo();
}
