#include "zortranslateenginebaidu.h"

#include "zortranslateoutsidereply.h"

#include <zorservicesettings.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QRandomGenerator64>
#include <QUrl>

namespace {

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

TranslateEngineBaidu::TranslateEngineBaidu(QObject *parent)
    : TranslateEngine(parent)
    , saltSource([] { return QRandomGenerator64::global()->bounded(32768u, 65536u); })
{
}

void TranslateEngineBaidu::setApiKey(const QString &id, const QString &secret)
{
    appId = id;
    appSecret = secret;
}

QString TranslateEngineBaidu::mapLanguage(const QString &code)
{
    static const std::pair<const char *, const char *> table[] = {
        {"zh-cn", "zh"},  {"zh-cht", "zh"}, {"en-us", "en"}, {"en-gb", "en"}, {"fr-fr", "fra"},
        {"es-es", "spa"}, {"de-de", "de"},  {"ja-jp", "jp"}, {"ko-kr", "kor"}, {"ru-ru", "ru"},
        {"pt-br", "pt"},  {"it-it", "it"},  {"ar-eg", "ara"}, {"hi-in", "hi"}, {"nl-nl", "nl"},
        {"tr-tr", "tr"},  {"pl-pl", "pl"},  {"pt-pt", "pt"}, {"sv-se", "swe"}, {"auto", "auto"},
    };
    return TranslateOutsideReply::mapLanguage(table, code);
}

void TranslateEngineBaidu::translateText(const QString &text, const QString &target, const QString &)
{
    targetLanguage = mapLanguage(target);
    requestMode = 1;
    const QString salt = QString::number(saltSource());
    const QString sign = md5Hex((appId + text + salt + appSecret).toUtf8());
    const QByteArray body = formEncode({{QStringLiteral("appid"), appId},
                                        {QStringLiteral("q"), text},
                                        {QStringLiteral("from"), QStringLiteral("auto")},
                                        {QStringLiteral("to"), targetLanguage},
                                        {QStringLiteral("salt"), salt},
                                        {QStringLiteral("sign"), sign}});
    postRequest(serviceUrl(ZorServiceSettings::BaiduTranslate, QStringLiteral("/api/trans/vip/translate")), body,
                QStringLiteral("application/x-www-form-urlencoded"));
}

void TranslateEngineBaidu::translateImage(const QPixmap &image, const QString &target, const QString &)
{
    targetLanguage = mapLanguage(target);
    requestMode = 2;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    const QString salt = QString::number(saltSource());
    const QString cuid = QStringLiteral("APICUID");
    const QString mac = QStringLiteral("mac");
    const QString sign = md5Hex((appId + md5Hex(jpeg) + salt + cuid + mac + appSecret).toUtf8());
    const QByteArray query = formEncode({{QStringLiteral("from"), QStringLiteral("auto")},
                                         {QStringLiteral("to"), targetLanguage},
                                         {QStringLiteral("appid"), appId},
                                         {QStringLiteral("salt"), salt},
                                         {QStringLiteral("sign"), sign},
                                         {QStringLiteral("cuid"), cuid},
                                         {QStringLiteral("mac"), mac},
                                         {QStringLiteral("paste"), QStringLiteral("1")},
                                         {QStringLiteral("version"), QStringLiteral("3")}});
    const QString address = serviceUrl(ZorServiceSettings::BaiduTranslate, QStringLiteral("/api/trans/sdk/picture"))
        + QLatin1Char('?') + QString::fromLatin1(query);

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QStringLiteral("form-data; name=\"image\"; filename=\"%1\"")
                                                 .arg(QStringLiteral("image.jpg"))
                                                 .toUtf8());
    part.setBody(jpeg);
    multiPart->append(part);
    postMultipartRequest(QNetworkRequest(QUrl(address, QUrl::TolerantMode)), multiPart);
}

void TranslateEngineBaidu::handleReply(const QByteArray &replyData)
{
    if (requestMode == 1)
        resolveBaiduTextTranslateResult(replyData);
    else if (requestMode == 2)
        resolveBaiduImageTranslateResult(replyData);
}

bool TranslateEngineBaidu::readReply(const QByteArray &replyData, const QString &logPrefix, QJsonObject *object)
{
    QString error;
    if (!TranslateOutsideReply::readObject(replyData, logPrefix, object, &error)) {
        emit sigTranslateError(error);
        return false;
    }
    const QString code = TranslateOutsideReply::failedCode(*object, QStringLiteral("error_code"));
    if (!code.isEmpty()) {
        emit sigTranslateError(
            QStringLiteral("[%1] %2").arg(code, object->value(QStringLiteral("error_msg")).toString()));
        return false;
    }
    return true;
}

void TranslateEngineBaidu::resolveBaiduTextTranslateResult(const QByteArray &replyData)
{
    QJsonObject reply;
    if (!readReply(replyData, QStringLiteral("resolveBaiduTextTranslateResult: Parse json failed:"), &reply))
        return;
    QJsonArray lines;
    for (const QJsonValue &result : reply.value(QStringLiteral("trans_result")).toArray())
        lines.append(result.toObject().value(QStringLiteral("dst")).toString());
    emit sigTranslateTextFinished(TranslateOutsideReply::joinLines(lines));
}

void TranslateEngineBaidu::resolveBaiduImageTranslateResult(const QByteArray &replyData)
{
    QJsonObject reply;
    if (!readReply(replyData, QStringLiteral("resolveBaiduImageTranslateResult: Parse json failed:"), &reply))
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (!data.contains(QStringLiteral("pasteImg"))) {
        emit sigTranslateError(QStringLiteral("Json object does not contain pasteImg."));
        return;
    }
    const QByteArray picture = QByteArray::fromBase64(data.value(QStringLiteral("pasteImg")).toString().toUtf8());
    if (!data.value(QStringLiteral("content")).isArray()) {
        emit sigTranslateError(QStringLiteral("Json object does not contain content."));
        return;
    }
    TranslateBlockList list;
    for (const QJsonValue &value : data.value(QStringLiteral("content")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject element = value.toObject();
        if (!element.contains(QStringLiteral("src")) || !element.contains(QStringLiteral("dst"))) {
            qWarning() << "resolveBaiduImageTranslateResult: content element without src or dst, skipped";
            continue;
        }
        TranslateBlock block;
        block.text = element.value(QStringLiteral("dst")).toString();
        block.srcText = element.value(QStringLiteral("src")).toString();
        if (!element.contains(QStringLiteral("rect"))) {
            qWarning() << "resolveBaiduImageTranslateResult: content element without rect, skipped";
            continue;
        }
        if (!TranslateOutsideReply::blockFromRect(element.value(QStringLiteral("rect")).toString(), QLatin1Char(' '),
                                                  &block)) {
            qWarning() << "resolveBaiduImageTranslateResult: rect does not hold four numbers, skipped";
            continue;
        }
        list.blocks.append(block);
    }
    emit sigTranslateImageFinished(picture, list.toJson());
}
