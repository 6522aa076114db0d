#pragma once

// The translation dialog's exchange with the AI translation service
// (protocol "v3"): request items and bodies from the recognised block
// objects, the response checks, and the merge of a response with the
// request's geometry. Pure functions of their arguments.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace TranslateV3 {

struct ImageRequest
{
    QJsonArray items;  // {"id","type","text"|"image"} per block, in order
    QJsonArray blocks; // the block objects as accepted (text blocks updated)
    QString error;     // set when a block is refused; nothing is to be sent then
};

// Request items from the block objects; the first refused block stops it.
ImageRequest buildImageRequest(const QJsonArray &translationBlocks);
// Indented JSON; an empty backupLang is left out.
QByteArray imageRequestBody(const QJsonArray &items, const QString &sourceLang, const QString &targetLang,
                            const QString &backupLang);
QByteArray textRequestBody(const QString &text, const QString &sourceLang, const QString &targetLang,
                           const QString &backupLang);
// One minute per block, at most ten.
int imageRequestTimeout(int itemCount);
constexpr int kTextRequestTimeout = 30000;

// The response's blocks: "blocks", or "data"."blocks" when that is empty.
QJsonArray responseBlocks(const QJsonObject &response);
bool validateV3Response(const QJsonObject &response, const QJsonArray &translationBlocks, QString *error);
QJsonObject mergeV3Response(const QJsonObject &response, const QJsonArray &translationBlocks);

// The block objects for later requests after a result: every block with a
// recognised source text becomes a text block; one without is sent as
// before (its image patch) when that form is usable, and is left out otherwise.
QJsonArray blocksAfterResult(const QJsonArray &mergedBlocks, const QJsonArray &previousBlocks);
// The block sent as the text source: type "text", no image patch.
QJsonObject asTextBlock(QJsonObject block, const QString &source);

// "sourceText", else "srcText", else "originalText": the first string.
QString blockSourceText(const QJsonObject &block);
// "translatedText", else "targetText", else "text": the first string.
QString blockTranslatedText(const QJsonObject &block);

} // namespace TranslateV3
