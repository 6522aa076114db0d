#include "zortranslateenginezor.h"

#include <zornetwork.h>
#include <zornetworkreply.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

TranslateEngineZor::TranslateEngineZor(QObject *parent)
    : TranslateEngine(parent)
{
}

void TranslateEngineZor::translateText(const QString &text, const QString &targetLanguage,
                                       const QString &sourceLanguage)
{
    send(QStringLiteral("TranslateText"), text, targetLanguage, sourceLanguage,
         &TranslateEngineZor::onTextReplyFinished);
}

void TranslateEngineZor::translateImage(const QPixmap &image, const QString &targetLanguage,
                                        const QString &sourceLanguage)
{
    send(QStringLiteral("TranslateImage"), ZorNetwork::imageToBase64(image.toImage()), targetLanguage,
         sourceLanguage, &TranslateEngineZor::onImageReplyFinished);
}

void TranslateEngineZor::send(const QString &endpoint, const QString &content, const QString &targetLanguage,
                              const QString &sourceLanguage,
                              void (TranslateEngineZor::*onFinished)(const QByteArray &))
{
    const QJsonObject request{{QStringLiteral("content"), content},
                              {QStringLiteral("from"), sourceLanguage},
                              {QStringLiteral("to"), targetLanguage},
                              {QStringLiteral("app_id"), QStringLiteral("zorbel")}};
    ZorNetwork::PostParams params;
    params.endpoint = endpoint;
    params.body = QJsonDocument(request).toJson();
    params.timeoutMs = 60000;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    if (!reply) {
        emit sigTranslateError(QCoreApplication::translate("TranslateEngineZor", "Failed to send translation request"));
        return;
    }
    connect(reply, &ZorNetworkReply::replyFinished, this, onFinished);
    connect(reply, &ZorNetworkReply::replyError, this, &TranslateEngine::sigTranslateError);
}

TranslateEngineZor::ServiceReply TranslateEngineZor::parseReply(const QJsonDocument &reply)
{
    ServiceReply parsed;
    if (!reply.isObject())
        return parsed;
    const QJsonObject object = reply.object();
    if (object.contains(QStringLiteral("translateText"))) {
        parsed.kind = 1;
        parsed.translateText = object.value(QStringLiteral("translateText")).toString();
    }
    if (object.contains(QStringLiteral("renderImage"))) {
        parsed.kind = 2;
        parsed.renderImage = QByteArray::fromBase64(object.value(QStringLiteral("renderImage")).toString().toLatin1());
    }
    for (const QJsonValue &value : object.value(QStringLiteral("translateTexts")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject region = value.toObject();
        TranslateBlock block;
        // A block has four corners; pairs after the fourth are ignored.
        const QStringList pairs = region.value(QStringLiteral("pos")).toString().split(QLatin1Char(';'));
        for (int i = 0; i < std::min(4, int(pairs.size())); ++i) {
            const QStringList numbers = pairs.at(i).split(QLatin1Char(','));
            if (numbers.size() == 2)
                block.points[size_t(i)] = QPoint(int(numbers.at(0).toDouble()), int(numbers.at(1).toDouble()));
        }
        block.srcText = region.value(QStringLiteral("source")).toString();
        block.text = region.value(QStringLiteral("target")).toString();
        parsed.blocks.blocks.append(block);
    }
    return parsed;
}

void TranslateEngineZor::onTextReplyFinished(const QByteArray &body)
{
    const ServiceReply reply = parseReply(QJsonDocument::fromJson(body));
    if (reply.kind == 1)
        emit sigTranslateTextFinished(reply.translateText);
    else
        emit sigTranslateError(QCoreApplication::translate("TranslateEngineZor", "Text translation failed!"));
}

void TranslateEngineZor::onImageReplyFinished(const QByteArray &body)
{
    const ServiceReply reply = parseReply(QJsonDocument::fromJson(body));
    if (reply.kind == 2)
        emit sigTranslateImageFinished(reply.renderImage, reply.blocks.toJson());
    else
        emit sigTranslateError(QCoreApplication::translate("TranslateEngineZor", "Image translation failed!"));
}
