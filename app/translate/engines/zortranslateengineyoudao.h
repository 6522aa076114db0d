#pragma once

// Translation through YouDao's text and picture services with the user's own
// application key and secret (signature version 3). The secret only enters
// signatures.

#include "zortranslateengine.h"

#include <functional>

class TranslateEngineYouDao : public TranslateEngine
{
    Q_OBJECT
public:
    explicit TranslateEngineYouDao(QObject *parent = nullptr);

    void setApiKey(const QString &appId, const QString &appSecret);
    void translateText(const QString &text, const QString &targetLanguage, const QString &sourceLanguage) override;
    void translateImage(const QPixmap &image, const QString &targetLanguage, const QString &sourceLanguage) override;
    void handleReply(const QByteArray &replyData) override;

    static QString mapLanguage(const QString &code);
    // What the signature covers of the query text: all of a short one, else
    // its first ten units, its length and its last ten units.
    static QString signInput(const QString &queryText);

    // The salt (a braceless UUID) and the clock in seconds; tests fix them.
    std::function<QString()> uuidSource;
    std::function<qint64()> clockSource;

private:
    void signAndSend();
    void resolveTextReply(const QJsonObject &reply);
    void resolveImageReply(const QJsonObject &reply);

    QString appId;
    QString appSecret;
    QString queryText;
    QString targetLanguage;
    int requestMode = 0; // 1 text, 2 picture
};
