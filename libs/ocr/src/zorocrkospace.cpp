#include "zorocrkospace_p.h"

#include "zormodelrunner.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace ZorOcr {

namespace {

constexpr int kInputLength = 200;
constexpr int kChunkLength = 198; // the input's two places left hold the markers
constexpr float kUnknownCharacter = 1949.0f;
constexpr float kPadding = 1950.0f;

QString withoutSpaces(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    return compact;
}

} // namespace

ZorOcrKoSpaceImpl::ZorOcrKoSpaceImpl(const QByteArray &data)
    : modelData(data)
{
    if (modelData.isEmpty()) {
        qCritical() << "[ZorOcrKoSpace::Constructor] Model data is empty";
        return;
    }
    try {
        ZorModelRunner::Params call;
        call.modelData = modelData;
        call.metadataKeys = QStringList{ QStringLiteral("c2v_dict") };
        const QString dictionary = ZorModelRunner::getInstance()->inference(call).metadata.value(QStringLiteral("c2v_dict"));
        if (dictionary.isEmpty()) {
            qCritical() << "[ZorOcrKoSpace::Constructor] Dictionary not found in model metadata";
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(dictionary.toUtf8());
        if (!document.isObject()) {
            qCritical() << "[ZorOcrKoSpace::Constructor] Invalid dictionary format in model metadata";
            return;
        }
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            charIndex.insert(it.key(), it.value().toInt(0));
        if (charIndex.isEmpty()) {
            qCritical() << "[ZorOcrKoSpace::Constructor] Dictionary is empty";
            return;
        }
        initialized = true;
    } catch (const std::exception &e) {
        qCritical() << "[ZorOcrKoSpace::Constructor] Standard exception:" << e.what();
    } catch (...) {
        qCritical() << "[ZorOcrKoSpace::Constructor] Unknown exception during initialization";
    }
}

void ZorOcrKoSpaceImpl::processTextLine(TextLine *line)
{
    if (!line || line->text.isEmpty()) {
        qWarning() << "[ZorOcrKoSpace::ProcessTextLine] Invalid or empty text line";
        return;
    }
    if (!initialized) {
        qWarning() << "[ZorOcrKoSpace::ProcessTextLine] Model not initialized";
        return;
    }
    try {
        const QVector<int> positions = spacePositions(withoutSpaces(line->text));
        if (positions.isEmpty())
            return;
        adjustCharBoundaries(line, positions);
        line->textType = DetermineTextType(line->text);
    } catch (const std::exception &e) {
        qCritical() << "[ZorOcrKoSpace::ProcessTextLine] Standard exception:" << e.what();
    } catch (...) {
        qCritical() << "[ZorOcrKoSpace::ProcessTextLine] Unknown exception during processing";
    }
}

QVector<int> ZorOcrKoSpaceImpl::spacePositions(const QString &text)
{
    if (text.size() <= kChunkLength)
        return detectSpacePositions(text, runModel(text));
    QVector<int> positions;
    for (int start = 0; start < text.size(); start += kChunkLength) {
        const QString chunk = text.mid(start, kChunkLength);
        for (int index : detectSpacePositions(chunk, runModel(chunk)))
            positions.append(start + index);
    }
    return positions;
}

QVector<int> ZorOcrKoSpaceImpl::detectSpacePositions(const QString &text, const QVector<float> &probs) const
{
    QVector<int> positions;
    for (int i = 0; i < text.size() && i < kChunkLength; ++i) {
        if (i + 1 < probs.size() && probs.at(i + 1) > 0.5f)
            positions.append(i);
    }
    return positions;
}

QVector<float> ZorOcrKoSpaceImpl::runModel(const QString &text)
{
    ZorModelRunner::Params call;
    call.modelData = modelData;
    call.inputTensors = { buildInputTensor(preprocessText(text)) };
    const ZorModelRunner::Result result = ZorModelRunner::getInstance()->inference(call);
    if (result.outputTensors.isEmpty())
        throw std::runtime_error("Ko space model output is empty");
    QVector<qint64> shape;
    QVector<float> probs;
    result.outputTensors.first().getFloatData(0, shape, probs);
    if (probs.isEmpty())
        throw std::runtime_error("Ko space model output must be float tensor");
    return probs;
}

QString ZorOcrKoSpaceImpl::preprocessText(const QString &text) const
{
    QString prepared = text;
    prepared.replace(QLatin1Char(' '), QLatin1Char('^'));
    return QChar(0x00AB) + prepared + QChar(0x00BB);
}

ZorModelTensor ZorOcrKoSpaceImpl::buildInputTensor(const QString &prepared) const
{
    QVector<float> buffer(kInputLength, kPadding);
    const int n = std::min(int(prepared.size()), kInputLength);
    for (int k = 0; k < n; ++k) {
        const auto found = charIndex.constFind(QString(prepared.at(k)));
        buffer[k] = found == charIndex.constEnd() ? kUnknownCharacter : float(found.value());
    }
    ZorModelTensor set;
    set.addData({ 1, kInputLength }, buffer);
    return set;
}

void ZorOcrKoSpaceImpl::adjustCharBoundaries(TextLine *line, const QVector<int> &positions) const
{
    if (line->leftPos.isEmpty() || line->rightPos.isEmpty()) {
        qWarning() << "[ZorOcrKoSpace::AdjustCharBoundaries] Character positions not available";
        return;
    }
    const QString text = withoutSpaces(line->text);
    const int n = text.size();
    // All three arrays are read per character: any of them out of step counts as a mismatch.
    if (n != line->leftPos.size() || n != line->rightPos.size() || n != line->centerPos.size()) {
        qWarning() << "[ZorOcrKoSpace::AdjustCharBoundaries] Text length mismatch with position arrays";
        return;
    }
    QString newText;
    QVector<float> left, centre, right, scores;
    const int reserve = n + positions.size();
    newText.reserve(reserve);
    left.reserve(reserve);
    centre.reserve(reserve);
    right.reserve(reserve);
    scores.reserve(reserve);
    auto append = [&](QChar ch, float l, float r, float c, float s) {
        newText.append(ch);
        left.append(l);
        right.append(r);
        centre.append(c);
        scores.append(s);
    };
    for (int c = 0; c < n; ++c) {
        const float l = line->leftPos.at(c), r = line->rightPos.at(c), mid = line->centerPos.at(c);
        const float s = c < line->scores.size() ? line->scores.at(c) : 0.0f;
        if (positions.contains(c) && c + 1 < n) {
            const float l2 = line->leftPos.at(c + 1), r2 = line->rightPos.at(c + 1);
            const float shortened = r - (r - l) * 0.2f;
            append(text.at(c), l, shortened, (l + shortened) * 0.5f, s);
            const float nextStart = l2 + (r2 - l2) * 0.2f;
            append(QLatin1Char(' '), shortened, nextStart, (shortened + nextStart) * 0.5f, 1.0f);
            line->leftPos[c + 1] = nextStart;
        } else {
            append(text.at(c), l, r, mid, s);
        }
    }
    line->text = newText;
    line->leftPos = left;
    line->centerPos = centre;
    line->rightPos = right;
    line->scores = scores;
}

ZorOcrKoSpace::ZorOcrKoSpace(const QByteArray &modelData)
{
    try {
        d = std::make_shared<ZorOcrKoSpaceImpl>(modelData);
    } catch (...) {
        qCritical() << "[ZorOcrKoSpace::Constructor] Failed to create implementation";
    }
}

ZorOcrKoSpace::~ZorOcrKoSpace() = default;

void ZorOcrKoSpace::process(TextLine *line)
{
    if (d && d->initialized)
        d->processTextLine(line);
    else
        qWarning() << "[ZorOcrKoSpace::Process] Implementation not initialized";
}

} // namespace ZorOcr
