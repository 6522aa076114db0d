#include "zortranslateengine.h"

#include "zortranslateenginebaidu.h"
#include "zortranslateengineyoudao.h"
#include "zortranslateenginezor.h"

#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorservicesettings.h>

#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Keys and texts must not travel in the clear to another machine.
bool isAllowedAddress(const QString &address)
{
    const QUrl url(address);
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

} // namespace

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

QByteArray TranslateEngine::formEncode(const FormFields &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += field.first.toUtf8().toPercentEncoding() + '=' + field.second.toUtf8().toPercentEncoding();
    }
    return body;
}

QString TranslateEngine::serviceUrl(const char *setting, const QString &path)
{
    return ZorServiceSettings::value(QString::fromLatin1(setting)) + path;
}

void TranslateEngine::postRequest(const QString &url, const QByteArray &body, const QString &contentType)
{
    post(url, body, contentType, nullptr);
}

void TranslateEngine::postMultipartRequest(const QNetworkRequest &request, QHttpMultiPart *multiPart)
{
    post(request.url().toString(QUrl::FullyEncoded), QByteArray(), QString(), multiPart);
}

void TranslateEngine::post(const QString &url, const QByteArray &body, const QString &contentType,
                           QHttpMultiPart *multiPart)
{
    ZorNetworkReply *reply = nullptr;
    if (isAllowedAddress(url)) {
        ZorNetwork::PostParams params;
        params.endpoint = url;
        params.body = body;
        params.timeoutMs = 60000;
        if (!contentType.isEmpty())
            params.headers.insert(QStringLiteral("Content-Type"), contentType);
        params.checkJsonError = false;
        params.followRedirects = true;
        params.multipart = multiPart;
        // Outside services get neither the program's identity nor its request signature.
        params.anonymous = true;
        reply = ZorNetwork::instance()->post(params, this);
    }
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

TranslateEngine *createTranslateEngineBaidu(const QString &appId, const QString &appSecret, QObject *parent)
{
    auto *engine = new TranslateEngineBaidu(parent);
    engine->setApiKey(appId, appSecret);
    return engine;
}

TranslateEngine *createTranslateEngineYouDao(const QString &appId, const QString &appSecret, QObject *parent)
{
    auto *engine = new TranslateEngineYouDao(parent);
    engine->setApiKey(appId, appSecret);
    return engine;
}
