#include "zorformularecinterface.h"

#include <zornetwork.h>
#include <zornetworkreply.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

FormulaRectApi::FormulaRectApi(QObject *parent)
    : ZorFormulaRecInterface(parent)
{
}

void FormulaRectApi::recognize(const QImage &image)
{
    if (m_reply) {
        ZorNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abortAndDeleteLater();
    }
    ZorNetwork::PostParams params;
    params.endpoint = QStringLiteral("FormulaRec");
    params.body = QJsonDocument(QJsonObject{{QStringLiteral("imageUrl"), ZorNetwork::imageToBase64Url(image)}}).toJson();
    params.timeoutMs = 60000;
    params.checkJsonError = true;
    params.retryTransientErrors = true;
    params.followRedirects = false;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    if (!reply) {
        emit onError(tr("Network request failed"));
        return;
    }
    m_reply = reply;
    connect(reply, &ZorNetworkReply::replyFinished, this,
            [this, reply](const QByteArray &body) { onReplyFinished(reply, body); });
    connect(reply, &ZorNetworkReply::replyError, this,
            [this, reply](const QString &message) { onReplyError(reply, message); });
}

void FormulaRectApi::onReplyFinished(ZorNetworkReply *reply, const QByteArray &body)
{
    if (m_reply != reply)
        return;
    m_reply = nullptr;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (!object.contains(QStringLiteral("result"))) {
        emit onError(tr("Invalid response format"));
        return;
    }
    QStringList latexList;
    for (const QJsonValue &value : object.value(QStringLiteral("result")).toArray())
        latexList.append(value.toString());
    emit onRecognize(latexList);
}

void FormulaRectApi::onReplyError(ZorNetworkReply *reply, const QString &message)
{
    if (m_reply != reply)
        return;
    m_reply = nullptr;
    emit onError(message);
}
