#pragma once

// Translation through Baidu's text and picture services with the user's own
// application id and secret. The secret only enters signatures.

#include "zortranslateengine.h"

#include <functional>

class TranslateEngineBaidu : public TranslateEngine
{
    Q_OBJECT
public:
    explicit TranslateEngineBaidu(QObject *parent = nullptr);

    void setApiKey(const QString &appId, const QString &appSecret);
    void translateText(const QString &text, const QString &targetLanguage, const QString &sourceLanguage) override;
    void translateImage(const QPixmap &image, const QString &targetLanguage, const QString &sourceLanguage) override;
    void handleReply(const QByteArray &replyData) override;

    static QString mapLanguage(const QString &code);

    // The request salt, 32768..65535; tests fix it.
    std::function<quint32()> saltSource;

private:
    void resolveBaiduTextTranslateResult(const QByteArray &replyData);
    void resolveBaiduImageTranslateResult(const QByteArray &replyData);
    bool readReply(const QByteArray &replyData, const QString &logPrefix, QJsonObject *object);

    QString appId;
    QString appSecret;
    QString targetLanguage;
    int requestMode = 0; // 1 text, 2 picture
};
