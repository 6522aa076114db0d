#include "zorocrrec_p.h"
#include "zorocrcrop_p.h"
#include "zorocrimage_p.h"
#include "zorocrkospace_p.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrmodels.h"
#include "zorocrprofile_p.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

namespace ZorOcr {

namespace {

constexpr float kHorizontalScoreThreshold = 0.6f;

bool fires(const CancelCallback &cancel)
{
    return cancel && cancel();
}

// The line's crop as a model input of height `modelHeight`; false when the box is too thin to cut.
bool lineInput(const cv::Mat &image, const TextLine &line, int modelHeight, bool vertical, ZorModelTensor &set)
{
    cv::Mat crop = getTextImage(image, line.box, vertical ? 0 : modelHeight, true, true, vertical);
    if (crop.empty())
        return false;
    if (crop.rows != modelHeight) {
        const float scale = float(modelHeight) / float(crop.rows);
        const int width = int(float(crop.cols) * scale);
        const int height = int(float(crop.rows) * scale);
        if (width < 1 || height < 1)
            return false;
        cv::resize(crop, crop, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    }
    cv::Mat pixels;
    crop.convertTo(pixels, CV_32FC3, 1.0f / 255.0f);
    cv::subtract(pixels, cv::Scalar::all(0.5), pixels);
    QVector<float> data;
    ConvertImageToCHW(pixels, data);
    if (data.isEmpty())
        return false;
    set.addData({ 1, 3, pixels.rows, pixels.cols }, data);
    return set.count == 1;
}

void markFailed(TextLine &line)
{
    line.text.clear();
    line.leftPos.clear();
    line.rightPos.clear();
    line.recognitionSucceeded = false;
}

float meanScore(const QVector<float> &scores)
{
    if (scores.isEmpty())
        return 0.0f;
    float sum = 0.0f;
    for (float score : scores)
        sum += score;
    return sum / float(scores.size());
}

void decodeOutput(const ZorModelTensor &output, const QStringList &table, float threshold, TextLine &line)
{
    line.text.clear();
    line.scores.clear();
    line.leftPos.clear();
    line.centerPos.clear();
    line.rightPos.clear();
    QVector<qint64> shape;
    QVector<float> values;
    output.getFloatData(0, shape, values);
    if (shape.size() >= 3 && shape.at(1) > 0 && shape.at(2) > 0
        && values.size() >= shape.at(1) * shape.at(2)) {
        RecDetail::decodeSteps(values.constData(), int(shape.at(1)), int(shape.at(2)), table, line);
    }
    line.textType = DetermineTextType(line.text);
    if (line.text.isEmpty() || meanScore(line.scores) < threshold) {
        markFailed(line);
        return;
    }
    line.recognitionSucceeded = true;
    const RotatedRectF rect = line.box.toRotatedRect();
    RecDetail::placeCharacters(line, float(rect.rect.width()), float(rect.rect.height()));
}

void addKoreanSpaces(TextBlockList &list, const QMap<QString, QString> &metadata)
{
    const QString value = metadata.value(QStringLiteral("ko_space_model"));
    if (value.isEmpty()) {
        qWarning() << "[ZorOcrRec] Korean text detected, but ko_space_model metadata is missing";
        return;
    }
    const QByteArray bytes = QByteArray::fromBase64(value.toUtf8());
    if (bytes.isEmpty()) {
        qWarning() << "[ZorOcrRec] Failed to decode ko_space_model metadata";
        return;
    }
    ZorOcrKoSpace spacer(bytes);
    for (TextBlock &block : list.blocks) {
        for (TextLine &line : block.textLines) {
            if (RecDetail::isMostlyHangul(line.text))
                spacer.process(&line);
        }
    }
}

void cleanUp(TextBlockList &list, bool keepFailedLines)
{
    QList<TextBlock> kept;
    for (TextBlock &block : list.blocks) {
        if (keepFailedLines) {
            bool anySucceeded = false, anyFailed = false;
            for (const TextLine &line : block.textLines) {
                anySucceeded = anySucceeded || line.recognitionSucceeded;
                anyFailed = anyFailed || !line.recognitionSucceeded;
            }
            block.recognitionSucceeded = anySucceeded && !anyFailed;
            kept.append(block);
            continue;
        }
        QList<TextLine> lines;
        for (const TextLine &line : block.textLines) {
            if (line.recognitionSucceeded)
                lines.append(line);
        }
        if (lines.isEmpty())
            continue;
        block.textLines = lines;
        block.recognitionSucceeded = true;
        kept.append(block);
    }
    list.blocks = kept;
}

} // namespace

namespace RecDetail {

QStringList characterTable(const QString &characters)
{
    QStringList table{ QStringLiteral("#") };
    if (!characters.isEmpty())
        table.append(characters.split(QLatin1Char('\n')));
    table.last() = QStringLiteral(" ");
    return table;
}

void decodeSteps(const float *values, int steps, int classes, const QStringList &table, TextLine &line)
{
    int previous = -1;
    for (int t = 0; t < steps; ++t) {
        const float *row = values + qint64(t) * classes;
        int best = 0;
        if (classes >= 2)
            best = int(std::max_element(row, row + classes) - row);
        const float probability = row[best];
        const bool emits = best > 0 && best < table.size() && (t == 0 || best != previous)
            && table.at(best).size() == 1;
        if (emits) {
            line.scores.append(probability);
            line.text.append(table.at(best));
            line.centerPos.append((float(t) + 0.5f) / float(steps));
        }
        previous = best;
    }
}

void placeCharacters(TextLine &line, float width, float height)
{
    line.leftPos.clear();
    line.rightPos.clear();
    const int n = line.centerPos.size();
    if (line.text.size() != n || width <= 0.0f || height <= 0.0f || line.text.isEmpty())
        return;
    for (int i = 0; i < n; ++i) {
        const float x = width * line.centerPos[i];
        const float previous = i == 0 ? 0.0f : line.centerPos[i - 1];
        const float next = i + 1 < n ? width * line.centerPos[i + 1] : width;
        const float halfGap = ((next - x) + (x - previous)) * 0.5f;
        const float half = std::min(height, halfGap) * 0.5f;
        line.centerPos[i] = x;
        line.leftPos.append(x - half);
        line.rightPos.append(x + half);
    }
    for (int j = 0; j < n; ++j) {
        line.leftPos[j] = std::max(line.leftPos[j], 0.0f);
        line.rightPos[j] = std::min(line.rightPos[j], width);
        if (j + 1 < n && line.rightPos[j] > line.leftPos[j + 1]) {
            const float mean = (line.rightPos[j] + line.leftPos[j + 1]) * 0.5f;
            line.rightPos[j] = mean;
            line.leftPos[j + 1] = mean;
        }
    }
}

int hangulCount(const QString &text)
{
    int count = 0;
    for (const QChar ch : text)
        count += (ch.unicode() >= 0xAC00 && ch.unicode() <= 0xD7A3) ? 1 : 0;
    return count;
}

bool isMostlyHangul(const QString &text)
{
    return hangulCount(text) > text.size() / 2;
}

} // namespace RecDetail

void ZorOcrRec(cv::Mat image, RecParams params, TextBlockList &list, const CancelCallback &cancel)
{
    QVector<TextLine *> lines;
    const ZorModelRunner::Result result = runModel(image.clone(), params, list, lines, cancel);
    if (fires(cancel))
        return;
    const bool vertical = list.textDirection == Vertical;
    const float threshold = vertical ? params.scoreThreshold : kHorizontalScoreThreshold;
    const StageTimer timer("recognition: decode");
    const QStringList table = RecDetail::characterTable(result.metadata.value(QStringLiteral("character")));
    for (int i = 0; i < result.outputTensors.size() && i < lines.size(); ++i)
        decodeOutput(result.outputTensors.at(i), table, threshold, *lines.at(i));

    const bool anyKorean = std::any_of(list.blocks.cbegin(), list.blocks.cend(), [](const TextBlock &block) {
        return std::any_of(block.textLines.cbegin(), block.textLines.cend(),
                           [](const TextLine &line) { return RecDetail::isMostlyHangul(line.text); });
    });
    if (anyKorean)
        addKoreanSpaces(list, result.metadata);
    cleanUp(list, params.keepFailedLines);
}

} // namespace ZorOcr

ZorModelRunner::Result runModel(cv::Mat image, ZorOcr::RecParams params, ZorOcr::TextBlockList &list,
                                QVector<ZorOcr::TextLine *> &lines, const ZorOcr::CancelCallback &cancel)
{
    using namespace ZorOcr;
    const int modelHeight = calcTextRecHeight(list.lang);
    const bool vertical = list.textDirection == Vertical;
    QVector<ZorModelTensor> inputs;
    std::unique_ptr<StageTimer> timer = std::make_unique<StageTimer>("recognition: line crops");
    bool stopped = false;
    for (TextBlock &block : list.blocks) {
        for (TextLine &line : block.textLines) {
            if (fires(cancel)) {
                stopped = true;
                break;
            }
            ZorModelTensor set;
            // A box too thin to cut fails alone; the rest still go to the model in line order.
            if (!lineInput(image, line, modelHeight, vertical, set)) {
                markFailed(line);
                line.scores.clear();
                line.centerPos.clear();
                continue;
            }
            lines.append(&line);
            inputs.append(set);
        }
        if (stopped)
            break;
    }
    if (inputs.isEmpty() || fires(cancel))
        return {};
    int widths = 0;
    for (const ZorModelTensor &set : inputs)
        widths += int(set.shapes.value(0).value(3));
    timer = std::make_unique<StageTimer>("recognition: model", inputs.size(), widths / inputs.size());
    ZorModelRunner::Params call;
    call.modelData = readModelBytes(params.modelPath);
    call.inputTensors = inputs;
    call.metadataKeys = QStringList{ QStringLiteral("character"), QStringLiteral("ko_space_model") };
    call.cancelCallback = cancel;
    return ZorModelRunner::getInstance()->inference(call);
}
