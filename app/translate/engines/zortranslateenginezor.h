#pragma once

// Translation through the maker's own service: the named endpoints
// "TranslateText" and "TranslateImage", with the signed-in user's token.

#include "zortranslateblock.h"
#include "zortranslateengine.h"

class TranslateEngineZor : public TranslateEngine
{
public:
    struct ServiceReply
    {
        QString translateText;
        QByteArray renderImage;
        TranslateBlockList blocks;
        int kind = 0; // 0 nothing usable, 1 text, 2 image
    };

    explicit TranslateEngineZor(QObject *parent = nullptr);

    void translateText(const QString &text, const QString &targetLanguage, const QString &sourceLanguage) override;
    void translateImage(const QPixmap &image, const QString &targetLanguage, const QString &sourceLanguage) override;

    static ServiceReply parseReply(const QJsonDocument &reply);
    void onTextReplyFinished(const QByteArray &body);
    void onImageReplyFinished(const QByteArray &body);

private:
    void send(const QString &endpoint, const QString &content, const QString &targetLanguage,
              const QString &sourceLanguage, void (TranslateEngineZor::*onFinished)(const QByteArray &));
};
