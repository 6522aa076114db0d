#include "zortranslateengine.h"

#include "zortranslateenginezor.h"

#include <zornetwork.h>
#include <zornetworkreply.h>

#include <QHttpMultiPart>
#include <QNetworkRequest>

TranslateEngine::TranslateEngine(QObject *parent)
    : QObject(parent)
{
}

TranslateEngine::~TranslateEngine()
{
    // A request still in flight ends silently with its engine.
    if (currentReply)
        currentReply->abortAndDeleteLater();
}

void TranslateEngine::translateHTML(const QString &, const QString &, const QString &) {}

void TranslateEngine::handleReply(const QByteArray &) {}

void TranslateEngine::postRequest(const QString &url, const QByteArray &body, const QString &contentType)
{
    post(url, body, contentType, nullptr);
}

void TranslateEngine::postMultipartRequest(const QNetworkRequest &request, QHttpMultiPart *multiPart)
{
    post(request.url().toString(), QByteArray(), QString(), multiPart);
}

void TranslateEngine::post(const QString &url, const QByteArray &body, const QString &contentType,
                           QHttpMultiPart *multiPart)
{
    ZorNetwork::PostParams params;
    params.endpoint = url;
    params.body = body;
    params.timeoutMs = 60000;
    if (!contentType.isEmpty())
        params.headers.insert(QStringLiteral("Content-Type"), contentType);
    params.checkJsonError = false;
    params.followRedirects = true;
    params.multipart = multiPart;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    currentReply = reply;
    if (!reply) {
        if (multiPart)
            multiPart->deleteLater();
        emit sigTranslateError(QStringLiteral("Failed to create network request"));
        return;
    }
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, reply](const QByteArray &body) {
        handleReply(body);
        if (currentReply == reply)
            currentReply = nullptr;
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this, reply](const QString &error) {
        if (currentReply == reply)
            currentReply = nullptr;
        emit sigTranslateError(error);
    });
}

TranslateEngine *createTranslateEngineZor(QObject *parent)
{
    return new TranslateEngineZor(parent);
}
