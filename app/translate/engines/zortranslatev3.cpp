#include "zortranslatev3.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

namespace {

QString firstString(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return QString();
}

QJsonObject withLanguages(QJsonObject body, const QString &sourceLang, const QString &targetLang,
                          const QString &backupLang)
{
    body.insert(QStringLiteral("sourceLang"), sourceLang);
    body.insert(QStringLiteral("targetLang"), targetLang);
    if (!backupLang.isEmpty())
        body.insert(QStringLiteral("backupLang"), backupLang);
    return body;
}

bool isGeometryKey(const QString &key)
{
    static const QSet<QString> keys = {QStringLiteral("box"), QStringLiteral("points"), QStringLiteral("rect"),
                                       QStringLiteral("sourceTextLines"), QStringLiteral("averageLineThickness")};
    return keys.contains(key) || key.startsWith(QLatin1String("pt"));
}

// Appends text, after an empty line when the text turns from horizontal to vertical.
void appendParagraph(QStringList *texts, int *previousDirection, const QString &text, int direction)
{
    if (text.isEmpty())
        return;
    if (!texts->isEmpty() && *previousDirection == 0 && direction == 1)
        texts->append(QString());
    texts->append(text);
    *previousDirection = direction;
}

} // namespace

namespace TranslateV3 {

ImageRequest buildImageRequest(const QJsonArray &translationBlocks)
{
    ImageRequest request;
    for (const QJsonValue &value : translationBlocks) {
        QJsonObject block = value.toObject();
        const QString id = block.value(QStringLiteral("id")).toString();
        const QString type = block.value(QStringLiteral("type")).toString();
        if (id.isEmpty()) {
            request.error = QStringLiteral("OCR block id is empty.");
            return request;
        }
        if (type == QLatin1String("text")) {
            const QString source = block.value(QStringLiteral("sourceText")).toString();
            const QString text = source.isEmpty() ? block.value(QStringLiteral("text")).toString() : source;
            if (text.isEmpty()) {
                request.error = QStringLiteral("OCR text block is empty.");
                return request;
            }
            request.items.append(QJsonObject{{"id", id}, {"type", type}, {"text", text}});
            block.insert(QStringLiteral("text"), text);
            block.insert(QStringLiteral("sourceText"), text);
            block.remove(QStringLiteral("image"));
        } else if (type == QLatin1String("image")) {
            const QString image = block.value(QStringLiteral("image")).toString();
            if (image.isEmpty()) {
                request.error = QStringLiteral("OCR image region is empty.");
                return request;
            }
            request.items.append(QJsonObject{{"id", id}, {"type", type}, {"image", image}});
        } else {
            request.error = QStringLiteral("OCR block type is invalid.");
            return request;
        }
        request.blocks.append(block);
    }
    if (request.items.isEmpty())
        request.error = QStringLiteral("No text regions were detected in the image.");
    return request;
}

QByteArray imageRequestBody(const QJsonArray &items, const QString &sourceLang, const QString &targetLang,
                            const QString &backupLang)
{
    const QJsonObject body{{"version", "v3"}, {"blocks", items}};
    return QJsonDocument(withLanguages(body, sourceLang, targetLang, backupLang)).toJson(QJsonDocument::Indented);
}

QByteArray textRequestBody(const QString &text, const QString &sourceLang, const QString &targetLang,
                           const QString &backupLang)
{
    const QJsonObject body{{"text", text}};
    return QJsonDocument(withLanguages(body, sourceLang, targetLang, backupLang)).toJson(QJsonDocument::Indented);
}

int imageRequestTimeout(int itemCount)
{
    return int(qMin<qint64>(60000LL * itemCount, 600000));
}

QJsonArray responseBlocks(const QJsonObject &response)
{
    const QJsonArray blocks = response.value(QStringLiteral("blocks")).toArray();
    if (!blocks.isEmpty())
        return blocks;
    return response.value(QStringLiteral("data")).toObject().value(QStringLiteral("blocks")).toArray();
}

bool validateV3Response(const QJsonObject &response, const QJsonArray &translationBlocks, QString *error)
{
    auto fail = [error](const char *message) {
        if (error)
            *error = QString::fromLatin1(message);
        return false;
    };
    if (response.value(QStringLiteral("version")).toString() != QLatin1String("v3"))
        return fail("Response version is not v3.");
    if (response.value(QStringLiteral("srcLang")).toString().isEmpty()
        || response.value(QStringLiteral("dstLang")).toString().isEmpty())
        return fail("Response language information is incomplete.");
    const QJsonArray blocks = responseBlocks(response);
    if (blocks.size() != translationBlocks.size())
        return fail("Response block count does not match the request.");
    QHash<QString, QString> requestedTypes;
    for (const QJsonValue &value : translationBlocks) {
        const QJsonObject block = value.toObject();
        requestedTypes.insert(block.value(QStringLiteral("id")).toString(), block.value(QStringLiteral("type")).toString());
    }
    QSet<QString> seen;
    for (const QJsonValue &value : blocks) {
        const QJsonObject block = value.toObject();
        const QString id = block.value(QStringLiteral("id")).toString();
        const QString type = block.value(QStringLiteral("type")).toString();
        const QString status = block.value(QStringLiteral("status")).toString();
        if (!requestedTypes.contains(id))
            return fail("Response contains an unknown block id.");
        if (seen.contains(id))
            return fail("Response contains a duplicate block id.");
        if (type != requestedTypes.value(id))
            return fail("Response block type does not match the request.");
        if (status != QLatin1String("ok") && status != QLatin1String("error"))
            return fail("Response block status is invalid.");
        const bool ok = status == QLatin1String("ok");
        if (!ok && block.value(QStringLiteral("errorMessage")).toString().isEmpty())
            return fail("A failed response block is missing an error message.");
        if (ok && type == QLatin1String("image") && block.value(QStringLiteral("sourceText")).toString().isEmpty())
            return fail("A successful image response block is missing source text.");
        if (ok && block.value(QStringLiteral("translatedText")).toString().isEmpty())
            return fail("A successful response block is missing translated text.");
        seen.insert(id);
    }
    if (seen.size() != requestedTypes.size())
        return fail("Response does not contain every requested block id.");
    return true;
}

QJsonObject mergeV3Response(const QJsonObject &response, const QJsonArray &translationBlocks)
{
    QJsonObject result = response;
    QJsonArray answered;
    for (const char *key : {"blocks", "items"}) {
        answered = response.value(QLatin1String(key)).toArray();
        if (!answered.isEmpty())
            break;
    }
    if (answered.isEmpty())
        answered = response.value(QStringLiteral("data")).toObject().value(QStringLiteral("blocks")).toArray();
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue &value : answered) {
        const QJsonObject block = value.toObject();
        byId.insert(block.value(QStringLiteral("id")).toString(), block);
    }

    QJsonArray merged;
    QStringList sources;
    QStringList translations;
    int sourceDirection = 0;
    int translationDirection = 0;
    for (const QJsonValue &value : translationBlocks) {
        const QJsonObject requested = value.toObject();
        QJsonObject block = byId.value(requested.value(QStringLiteral("id")).toString());
        for (auto it = requested.constBegin(); it != requested.constEnd(); ++it) {
            const QString &key = it.key();
            if (key == QLatin1String("image") || key == QLatin1String("text") || key == QLatin1String("type"))
                continue;
            if (isGeometryKey(key) || !block.contains(key) || block.value(key).isNull())
                block.insert(key, it.value());
        }
        const QString source = blockSourceText(block);
        const QString translation = blockTranslatedText(block);
        block.insert(QStringLiteral("sourceText"), source);
        block.insert(QStringLiteral("translatedText"), translation);
        const int direction = requested.value(QStringLiteral("textDirection")).toInt();
        appendParagraph(&sources, &sourceDirection, source, direction);
        appendParagraph(&translations, &translationDirection, translation, direction);
        merged.append(block);
    }
    result.insert(QStringLiteral("blocks"), merged);
    result.insert(QStringLiteral("coordinateSpace"), QStringLiteral("logical"));
    if (!sources.isEmpty())
        result.insert(QStringLiteral("sourceText"), sources.join(QLatin1Char('\n')));
    if (!translations.isEmpty())
        result.insert(QStringLiteral("translatedText"), translations.join(QLatin1Char('\n')));
    return result;
}

QString blockSourceText(const QJsonObject &block)
{
    return firstString(block, {"sourceText", "srcText", "originalText"});
}

QString blockTranslatedText(const QJsonObject &block)
{
    return firstString(block, {"translatedText", "targetText", "text"});
}

QJsonArray blocksAfterResult(const QJsonArray &mergedBlocks, const QJsonArray &previousBlocks)
{
    QHash<QString, QJsonObject> previous;
    for (const QJsonValue &value : previousBlocks) {
        const QJsonObject block = value.toObject();
        previous.insert(block.value(QStringLiteral("id")).toString(), block);
    }
    QJsonArray blocks;
    for (const QJsonValue &value : mergedBlocks) {
        QJsonObject block = value.toObject();
        const QString source = blockSourceText(block);
        if (source.isEmpty()) {
            // Nothing was read (a patch the service failed on): send the block
            // as before, never as an empty text; without a usable form, drop it.
            const QJsonObject before = previous.value(block.value(QStringLiteral("id")).toString());
            if (buildImageRequest(QJsonArray{before}).error.isEmpty())
                blocks.append(before);
            continue;
        }
        blocks.append(asTextBlock(block, source));
    }
    return blocks;
}

QJsonObject asTextBlock(QJsonObject block, const QString &source)
{
    block.insert(QStringLiteral("type"), QStringLiteral("text"));
    block.insert(QStringLiteral("text"), source);
    block.insert(QStringLiteral("sourceText"), source);
    block.insert(QStringLiteral("recognitionSucceeded"), !source.isEmpty());
    block.remove(QStringLiteral("image"));
    return block;
}

} // namespace TranslateV3
