#pragma once

// One translation of a text or an image through the engine the user's
// settings choose: the own service, or Baidu or YouDao with the user's key.
// Serves exactly one request; the result members are read after
// sigTranslateFinished. The statics read and write the stored key and the
// translation settings.

#include "zortranslateblock.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

class QImage;
class TranslateEngine;

class ZorTranslate : public QObject
{
    Q_OBJECT
public:
    struct TranslateApiKey
    {
        QString engineName; // "baidu" or another name for YouDao
        QString appId;
        QString appSecret;
        qint64 selected = 0; // bit 0: use the own key
    };
    enum State { Idle, Translating, Finished, Failed };

    ZorTranslate(QObject *parent, bool useCustomApiKey);
    ~ZorTranslate() override;

    static TranslateApiKey DecodeTranslateApiKey(const QString &stored);
    static QString EncodeTranslateApiKey(const TranslateApiKey &key);
    static bool hasCustomApiKey();
    static bool isCustomApiKeySelected();
    // 2 "Image to Image" when the "Translation mode" setting says so, else 1 "Image to Text".
    static int getTranslateMode();
    // The fallback language the user chose; empty when switched off.
    static QString getFallbackLanguage();
    // The target language setting.
    static QString getTargetLanguage();

    TranslateEngine *initTranslateEngine();
    void translate(const QString &html, const QString &text, const QString &targetLanguage,
                   const QString &sourceLanguage);
    void translate(const QPixmap &image, const QString &targetLanguage, const QString &sourceLanguage);
    void setState(State newState) { state = newState; }

    bool busy = false;
    QString errorMsg;
    QString translatedText;
    QString translatedHTML;
    QString targetLanguage;
    QSize sourceSize{-1, -1};
    double pixelRatio = 1.0;
    QByteArray renderImage;
    TranslateBlockList translateResults; // logical coordinates of the source pixmap
    TranslateEngine *engine = nullptr;
    bool useCustomApiKey = false;
    State state = Idle;

Q_SIGNALS:
    void sigTranslateFinished();

public Q_SLOTS:
    void onTranslateError(QString errormsg);
    void onImageTranslateFinish(QByteArray renderImage, QJsonDocument translateResults);
    void onTranslateTextFinished(QString translatedText);
    void onTranslateHTMLFinished(QString translatedHTML);

private:
    bool refuseWhileBusy() const;
    // Takes the request with its resolved target and creates the engine.
    bool start(const QString &targetLanguage);
    void finish(State result);
    void onImageDecoded(const QByteArray &image, const QImage &loaded, bool tooLarge, const QJsonDocument &blocks);
};
