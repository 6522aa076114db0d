// The translation window opened on text a pin has already recognised: the
// pin's JSON brought to logical pixels, its blocks made request text blocks,
// and its stored translation shown again when it fits the current languages.

#include "zortranslatedialog.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatelanguage.h"
#include "zortranslatev3.h"

#include <QComboBox>
#include <QStringList>

namespace {

const QString kBlocks = QStringLiteral("blocks");
const QString kData = QStringLiteral("data");

QString scaledPointString(const QString &point, double factor)
{
    const QStringList parts = point.split(QLatin1Char(','));
    if (parts.size() != 2)
        return point;
    return QStringLiteral("%1,%2")
        .arg(QString::number(parts.at(0).toDouble() * factor, 'g', 15),
             QString::number(parts.at(1).toDouble() * factor, 'g', 15));
}

void scalePointMember(QJsonObject *object, const QString &key, double factor)
{
    if (object->value(key).isArray())
        object->insert(key, scaleJsonPointArray(object->value(key).toArray(), factor));
}

QJsonObject scaledBlock(QJsonObject block, double factor)
{
    scalePointMember(&block, QStringLiteral("box"), factor);
    scalePointMember(&block, QStringLiteral("points"), factor);
    QJsonObject rect = block.value(QStringLiteral("rect")).toObject();
    if (!rect.isEmpty()) {
        for (const QString &key : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                                   QStringLiteral("height")}) {
            if (rect.contains(key))
                rect.insert(key, rect.value(key).toDouble() * factor);
        }
        block.insert(QStringLiteral("rect"), rect);
    }
    for (int i = 0; i < 4; ++i) {
        const QString key = QStringLiteral("pt%1").arg(i);
        if (block.value(key).isString())
            block.insert(key, scaledPointString(block.value(key).toString(), factor));
    }
    const QString thickness = QStringLiteral("averageLineThickness");
    if (block.contains(thickness))
        block.insert(thickness, block.value(thickness).toDouble() * factor);
    const QString linesKey = QStringLiteral("sourceTextLines");
    if (block.value(linesKey).isArray()) {
        QJsonArray lines;
        for (const QJsonValue &value : block.value(linesKey).toArray()) {
            QJsonObject line = value.toObject();
            scalePointMember(&line, QStringLiteral("box"), factor);
            for (const QString &key : {QStringLiteral("leftPos"), QStringLiteral("centerPos"),
                                       QStringLiteral("rightPos")})
                scaleJsonNumberArray(&line, key, factor);
            lines.append(line);
        }
        if (!lines.isEmpty())
            block.insert(linesKey, lines);
    }
    return block;
}

// "blocks", else "data"."blocks".
QJsonArray recognisedBlocks(const QJsonObject &json, bool *fromData = nullptr)
{
    QJsonArray blocks = json.value(kBlocks).toArray();
    const bool nested = blocks.isEmpty();
    if (nested)
        blocks = json.value(kData).toObject().value(kBlocks).toArray();
    if (fromData)
        *fromData = nested;
    return blocks;
}

} // namespace

QJsonArray scaleJsonPointArray(const QJsonArray &points, double factor)
{
    QJsonArray scaled;
    for (const QJsonValue &value : points) {
        QJsonArray point = value.toArray();
        if (value.isArray() && point.size() >= 2) {
            point[0] = point.at(0).toDouble() * factor;
            point[1] = point.at(1).toDouble() * factor;
            scaled.append(point);
        } else {
            scaled.append(value);
        }
    }
    return scaled;
}

void scaleJsonNumberArray(QJsonObject *object, const QString &key, double factor)
{
    if (!object || !object->value(key).isArray())
        return;
    QJsonArray scaled;
    for (const QJsonValue &value : object->value(key).toArray())
        scaled.append(value.toDouble() * factor);
    object->insert(key, scaled);
}

void ZorTranslateDialog::normaliseRecognisedCoordinates()
{
    const QString spaceKey = QStringLiteral("coordinateSpace");
    const QString space = m_translationJson.value(spaceKey).isString()
        ? m_translationJson.value(spaceKey).toString()
        : m_translationJson.value(kData).toObject().value(spaceKey).toString();
    if (space == QLatin1String("logical"))
        return;
    const double ratio = m_sourceImage.devicePixelRatio();
    const double factor = ratio > 1 ? 1 / ratio : 1;
    bool fromData = false;
    const QJsonArray blocks = recognisedBlocks(m_translationJson, &fromData);
    QJsonArray scaled;
    for (const QJsonValue &value : blocks)
        scaled.append(value.isObject() ? QJsonValue(scaledBlock(value.toObject(), factor)) : value);
    if (!scaled.isEmpty()) {
        if (fromData) {
            QJsonObject data = m_translationJson.value(kData).toObject();
            data.insert(kBlocks, scaled);
            m_translationJson.insert(kData, data);
        } else {
            m_translationJson.insert(kBlocks, scaled);
        }
    }
    m_translationJson.insert(spaceKey, QStringLiteral("logical"));
}

void ZorTranslateDialog::prepareRecognisedBlocks(const QJsonObject &json)
{
    const QJsonArray blocks = recognisedBlocks(json);
    if (blocks.isEmpty())
        return;
    QJsonArray prepared;
    for (const QJsonValue &value : blocks) {
        const QJsonObject block = value.toObject();
        const QString source = TranslateV3::blockSourceText(block);
        // A block without text has nothing to send: the service would refuse
        // the whole request for one empty text block.
        if (!source.isEmpty())
            prepared.append(TranslateV3::asTextBlock(block, source));
    }
    m_translationBlocks = prepared;
}

void ZorTranslateDialog::resumeRecognisedTranslation()
{
    auto showStored = [this] {
        showTranslationResult(m_translationJson);
        if (m_imageMode)
            showImageResult(m_translationJson);
        leaveWaitingState();
    };
    if (!m_translationJson.contains(QStringLiteral("targetLang"))) {
        showStored();
        return;
    }
    const QString dst = m_translationJson.value(QStringLiteral("dstLang")).toString();
    const QString src = m_translationJson.value(QStringLiteral("srcLang")).toString();
    const QString storedSource = m_translationJson.value(QStringLiteral("sourceLang")).toString(QStringLiteral("auto"));
    const bool sameSource = isSameTranslateLanguage(storedSource, currentSourceLanguage());
    // A text already in the target language was translated into the fallback.
    const QString expected = !m_fallbackLanguage.isEmpty() && !src.isEmpty()
            && isSameTranslateLanguage(src, m_targetLanguage)
        ? m_fallbackLanguage
        : m_targetLanguage;
    if (sameSource && isSameTranslateLanguage(dst, expected)) {
        selectShownTargetLanguage(dst);
        showStored();
        return;
    }
    showWaitingState();
    // With the image shown, its blocks are translated again so that the
    // translated image follows the new language; the reply is a v3 answer.
    if (m_imageMode && !m_translationBlocks.isEmpty())
        sendImageTranslationRequest(false);
    else
        startTextTranslation();
}
