#include "ocrshellsetup.h"

#include "ocrlanguageconfig.h"
#include "zorsettings.h"
#include "zorshellslots.h"

#include <kvconfmanage.h>
#include <zorfileutils.h>
#include <zorocrmodels.h>
#include <zorocrobject.h>
#include <zorservicesettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char *const kLanguages = "follow_software,zh-cn,zh-cht,en-us,ja-jp,ko-kr,fr-fr,de-de,es-es,pt-pt,zh-cn-flash";

void initOcrLanguages()
{
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = ShippedOcrModelPath(QCoreApplication::applicationDirPath());
    params.downloadModelPath = getAppRootPath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = OcrMirrorUrls();
    ZorOcr::LanguageConfig::Init(params, QString::fromLatin1(kLanguages));
    // A session made from a model's saved optimised form takes a third less time.
    ZorOcr::setOptimisedModelFolder(
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("models")));
    ZorOcr::LanguageConfig::getInstance()->setDefaultLanguage(gSet.systemOcrLanguage);
    QObject::connect(KvConf::KvConfManage::instance(), &KvConf::KvConfManage::sigLanguageChange,
                     ZorOcr::LanguageConfig::getInstance(), [] {
                         if (ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance())
                             config->downloadLanguageIfMissing(gSet.systemOcrLanguage);
                     });
}

} // namespace

QString ShippedOcrModelPath(const QString &programDir)
{
    const QString beside = QDir(programDir).filePath(QStringLiteral("model"));
    if (QFileInfo::exists(QDir(beside).filePath(ZorOcr::getDefaultDetModelFileName())))
        return beside;
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/zorbel/model")));
}

QStringList OcrMirrorUrls()
{
    QStringList urls;
    for (const char *name : {ZorServiceSettings::OcrMirrorCn, ZorServiceSettings::OcrMirrorCdn,
                             ZorServiceSettings::OcrMirrorIntl}) {
        QString origin = ZorServiceSettings::value(QString::fromLatin1(name));
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        urls.append(origin + QStringLiteral("/ZorOcrBin/"));
    }
    return urls;
}

void ConnectOcrToShell()
{
    shellSlots().initOcrLanguages = &initOcrLanguages;
    shellSlots().shutdownOcr = [] { return ZorOcr::ZorOcrObject::shutdown(); };
    shellSlots().ocrRecognitionModel = [] {
        const ZorOcr::OcrLanguageInfo info = getOcrLanguageInfo();
        if (!info.isDownloaded())
            return QStringList();
        return QStringList{info.languageCode, info.recModelFilePath, info.detModelFilePath};
    };
}
