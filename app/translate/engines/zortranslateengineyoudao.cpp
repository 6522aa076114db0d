#include "zortranslateengineyoudao.h"

#include "zortranslateoutsidereply.h"

#include <zorservicesettings.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QUuid>

TranslateEngineYouDao::TranslateEngineYouDao(QObject *parent)
    : TranslateEngine(parent)
    , uuidSource([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })
    , clockSource([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

void TranslateEngineYouDao::setApiKey(const QString &id, const QString &secret)
{
    appId = id;
    appSecret = secret;
}

QString TranslateEngineYouDao::mapLanguage(const QString &code)
{
    static const std::pair<const char *, const char *> table[] = {
        {"zh-cn", "zh-CHS"}, {"zh-cht", "zh-CHT"}, {"en-us", "en"}, {"en-gb", "en"}, {"fr-fr", "fr"},
        {"es-es", "es"},     {"de-de", "de"},      {"ja-jp", "ja"}, {"ko-kr", "ko"}, {"ru-ru", "ru"},
        {"pt-br", "pt"},     {"it-it", "it"},      {"ar-eg", "ar"}, {"hi-in", "hi"}, {"ms-my", "ms"},
        {"th-th", "th"},     {"vi-vn", "vi"},      {"id-id", "id"}, {"nl-nl", "nl"}, {"tr-tr", "tr"},
        {"pl-pl", "pl"},     {"pt-pt", "pt"},      {"sv-se", "sv"}, {"auto", "auto"},
    };
    return TranslateOutsideReply::mapLanguage(table, code);
}

QString TranslateEngineYouDao::signInput(const QString &text)
{
    if (text.size() <= 20)
        return text;
    return text.left(10) + QString::number(text.size()) + text.right(10);
}

void TranslateEngineYouDao::translateText(const QString &text, const QString &target, const QString &)
{
    requestMode = 1;
    queryText = text;
    targetLanguage = mapLanguage(target);
    signAndSend();
}

void TranslateEngineYouDao::translateImage(const QPixmap &image, const QString &target, const QString &)
{
    requestMode = 2;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    queryText = QString::fromLatin1(jpeg.toBase64());
    targetLanguage = mapLanguage(target);
    signAndSend();
}

void TranslateEngineYouDao::signAndSend()
{
    const QString curtime = QString::number(clockSource());
    const QString salt = uuidSource();
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash((appId + signInput(queryText) + salt + curtime + appSecret).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());
    FormFields fields{{QStringLiteral("from"), QStringLiteral("auto")},
                      {QStringLiteral("to"), targetLanguage},
                      {QStringLiteral("signType"), QStringLiteral("v3")},
                      {QStringLiteral("q"), queryText},
                      {QStringLiteral("curtime"), curtime},
                      {QStringLiteral("appKey"), appId},
                      {QStringLiteral("salt"), salt},
                      {QStringLiteral("sign"), sign}};
    const bool picture = requestMode == 2;
    if (picture)
        fields << std::make_pair(QStringLiteral("render"), QStringLiteral("1"))
               << std::make_pair(QStringLiteral("type"), QStringLiteral("1"));
    postRequest(serviceUrl(ZorServiceSettings::YouDaoTranslate,
                           picture ? QStringLiteral("/ocrtransapi") : QStringLiteral("/api")),
                formEncode(fields), QStringLiteral("application/x-www-form-urlencoded"));
}

void TranslateEngineYouDao::handleReply(const QByteArray &replyData)
{
    if (requestMode != 1 && requestMode != 2)
        return;
    QJsonObject reply;
    QString error;
    if (!TranslateOutsideReply::readObject(replyData, QString(), &reply, &error)) {
        emit sigTranslateError(error);
        return;
    }
    if (requestMode == 1)
        resolveTextReply(reply);
    else
        resolveImageReply(reply);
}

void TranslateEngineYouDao::resolveTextReply(const QJsonObject &reply)
{
    const QString code = TranslateOutsideReply::failedCode(reply, QStringLiteral("errorCode"));
    if (!code.isEmpty()) {
        const QString message = code.toInt(nullptr, 10) == 202 ? QStringLiteral("Auth failed. ")
                                                               : reply.value(QStringLiteral("msg")).toString();
        emit sigTranslateError(QStringLiteral("[%1] %2").arg(code, message));
        return;
    }
    emit sigTranslateTextFinished(TranslateOutsideReply::joinLines(reply.value(QStringLiteral("translation")).toArray()));
}

void TranslateEngineYouDao::resolveImageReply(const QJsonObject &reply)
{
    const QString code = TranslateOutsideReply::failedCode(reply, QStringLiteral("errorCode"));
    if (!code.isEmpty()) {
        emit sigTranslateError(QStringLiteral("[%1] %2").arg(code, reply.value(QStringLiteral("msg")).toString()));
        return;
    }
    if (!reply.contains(QStringLiteral("render_image"))) {
        emit sigTranslateError(QStringLiteral("Json object does not contain render_image."));
        return;
    }
    const QByteArray picture = QByteArray::fromBase64(reply.value(QStringLiteral("render_image")).toString().toUtf8());
    const QJsonValue regions = reply.value(QStringLiteral("resRegions"));
    if (regions.isUndefined() || regions.isNull()) {
        emit sigTranslateError(QStringLiteral("Json object does not contain resRegions."));
        return;
    }
    TranslateBlockList list;
    for (const QJsonValue &value : regions.toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject region = value.toObject();
        if (!region.contains(QStringLiteral("tranContent")) || !region.contains(QStringLiteral("context"))) {
            qWarning() << "resRegion does not contain tranContent or context.";
            continue;
        }
        TranslateBlock block;
        block.srcText = region.value(QStringLiteral("context")).toString();
        block.text = region.value(QStringLiteral("tranContent")).toString();
        if (!region.contains(QStringLiteral("boundingBox"))) {
            qWarning() << "resRegion does not contain boundingBox.";
            continue;
        }
        if (!TranslateOutsideReply::blockFromRect(region.value(QStringLiteral("boundingBox")).toString(),
                                                  QLatin1Char(','), &block)) {
            qWarning() << "boundingBox size is not 4.";
            continue;
        }
        list.blocks.append(block);
    }
    emit sigTranslateImageFinished(picture, list.toJson());
}
