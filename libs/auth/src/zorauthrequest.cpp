#include "zorauthrequest_p.h"

#include "zorlogsanitizer.h"
#include "zornetwork.h"
#include "zornetworkreply.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>

namespace ZorAuth {

namespace {

bool watchReply(ZorNetworkReply *reply, const QString &endpoint, const char *method, QObject *sender,
                ReplyBodyHandler onFinished, ReplyErrorHandler onError)
{
    if (!reply) {
        qWarning().noquote() << "[ZorAuth] account request not sent, endpoint unavailable:" << method
                             << ZorLogSanitizer::SafeTextForLog(endpoint);
        return false;
    }
    QObject::connect(reply, &ZorNetworkReply::replyFinished, sender, std::move(onFinished));
    // The service's own "error" text is meant for the user; a failed transfer
    // is told in plain words, not in the socket's.
    QObject::connect(reply, &ZorNetworkReply::replyError, sender,
                     [reply, onError = std::move(onError)](const QString &text) {
                         if (reply->networkError() == 0) {
                             onError(text);
                             return;
                         }
                         qWarning().noquote() << "[ZorAuth] account request failed:"
                                              << ZorLogSanitizer::SafeTextForLog(text);
                         onError(QCoreApplication::translate(
                             "ZorAuth", "Could not reach the account service. Check your connection and try again."));
                     });
    return true;
}

} // namespace

bool postAccountRequest(const QString &endpoint, const QJsonObject &body, QObject *sender, ReplyBodyHandler onFinished,
                        ReplyErrorHandler onError)
{
    ZorNetwork *network = ZorNetwork::instance();
    if (!network->hasEndpoint(endpoint))
        return watchReply(nullptr, endpoint, "POST", sender, std::move(onFinished), std::move(onError));
    ZorNetwork::PostParams params;
    params.endpoint = endpoint;
    params.body = QJsonDocument(body).toJson();
    params.timeoutMs = 60000;
    params.checkJsonError = true;
    params.followRedirects = false;
    params.retryTransientErrors = false;
    return watchReply(network->post(params, sender), endpoint, "POST", sender, std::move(onFinished),
                      std::move(onError));
}

bool getAccountRequest(const QString &endpoint, QObject *sender, ReplyBodyHandler onFinished, ReplyErrorHandler onError)
{
    ZorNetwork *network = ZorNetwork::instance();
    if (!network->hasEndpoint(endpoint))
        return watchReply(nullptr, endpoint, "GET", sender, std::move(onFinished), std::move(onError));
    ZorNetwork::GetParams params;
    params.endpoint = endpoint;
    params.timeoutMs = 30000;
    params.checkJsonError = true;
    params.followRedirects = false;
    return watchReply(network->get(params, sender), endpoint, "GET", sender, std::move(onFinished),
                      std::move(onError));
}

QJsonObject replyObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QString passwordDigest(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace ZorAuth
