#pragma once

// Which OCR languages the program offers, where each one's model files lie
// (a shipped model wins over a downloaded one) and fetching a missing
// recognition model from the download mirrors.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

class ZorDownloadItem;

namespace ZorOcr {

struct OcrLanguageInfo
{
    QString languageCode;
    bool hidden = false;
    QString recModelFilePath;
    QString detModelFilePath;

    QString languageName() const;
    QString recModelFileName() const;
    QString recModelFileMD5() const;
    // Asks the file system on every call.
    bool isDownloaded() const;
    // The running or new download task of the recognition model; null when
    // the configuration does not exist.
    ZorDownloadItem *startDownload() const;
};

struct LanguageConfigParams
{
    QString buildInModelPath;
    QString downloadModelPath;
    QStringList langPackDownloadUrl;
};

class LanguageConfig : public QObject
{
    Q_OBJECT
public:
    // A second call leaves the first configuration in force.
    static void Init(const LanguageConfigParams &params, const QString &languages);
    // Null (with a warning) before Init; callers check.
    static LanguageConfig *getInstance();

    void setLanguagesConfig(const QString &languages);
    QString getLanguagesConfig() const;
    void refreshLanguageConfig();
    QList<OcrLanguageInfo> getLanguageList(bool excludeHidden) const;
    OcrLanguageInfo getLanguageInfo(const QString &code) const;
    OcrLanguageInfo getDefaultLanguageInfo() const;
    OcrLanguageInfo getZorOcrLanguageInfo() const;
    QString getRecModelFileName(const QString &code) const;
    void getDownloadModelPath(const QString &code, QString *path, QString *fileName) const;
    void setDefaultLanguage(const QString &code);
    QString defaultLanguage() const { return m_defaultLanguage; }
    void downloadLanguageIfMissing(const QString &code);
    void setLanguageInfo(const OcrLanguageInfo &info);
    void setLanguageInfoList(const QList<OcrLanguageInfo> &list);
    QStringList getLangPackDownloadUrls() const { return m_params.langPackDownloadUrl; }

Q_SIGNALS:
    void sigLanguageConfigChanged();

private:
    explicit LanguageConfig(const LanguageConfigParams &params);
    const OcrLanguageInfo *find(const QString &code) const;

    LanguageConfigParams m_params;
    QString m_defaultLanguage;
    QList<OcrLanguageInfo> m_languageList;
};

// "follow_software" stands for the program's own UI language.
QString resolveFollowSoftware(const QString &code);

} // namespace ZorOcr

// The language of the OCR setting when its model is present, else the
// configuration's default entry; an empty entry without configuration.
ZorOcr::OcrLanguageInfo getOcrLanguageInfo();

Q_DECLARE_METATYPE(ZorOcr::OcrLanguageInfo)
