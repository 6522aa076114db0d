#include "zorocrrec_p.h"
#include "zorocrcrop_p.h"
#include "zorocrimage_p.h"
#include "zorocrkospace_p.h"
#include "zorocrlineinput_p.h"
#include "zorocrmodelfiles_p.h"
#include "zorocrmodels.h"
#include "zorocrparallel_p.h"
#include "zorocrprofile_p.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace ZorOcr {

namespace {

constexpr float kHorizontalScoreThreshold = 0.6f;
constexpr int kNarrowestRunWidth = 32;

bool fires(const CancelCallback &cancel)
{
    return cancel && cancel();
}

// The working memory of a reading's line inputs, one set per worker: a
// batch takes one and gives it back, so that the next batch on the worker
// finds its buffers and its input tensor made. They go with the reading.
class LineInputPool
{
public:
    struct Scratch
    {
        LineInputBuffers buffers;
        QVector<float> input; // the batch's tensor; shared with the run while it lasts
    };
    class Lease
    {
    public:
        explicit Lease(LineInputPool &pool) : m_pool(pool), m_scratch(pool.take()) {}
        ~Lease() { m_pool.give(std::move(m_scratch)); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Scratch *operator->() const { return m_scratch.get(); }

    private:
        LineInputPool &m_pool;
        std::unique_ptr<Scratch> m_scratch;
    };

private:
    std::unique_ptr<Scratch> take()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty())
            return std::make_unique<Scratch>();
        std::unique_ptr<Scratch> scratch = std::move(m_free.back());
        m_free.pop_back();
        return scratch;
    }
    void give(std::unique_ptr<Scratch> scratch)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(scratch));
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Scratch>> m_free;
};

// Pictures as the request hands them over: three channels of bytes.
bool readablePicture(const cv::Mat &image)
{
    return image.type() == CV_8UC3;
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

void decodeLine(const float *values, int steps, int classes, const RecDetail::StepTable &table, float threshold,
                TextLine &line)
{
    line.text.clear();
    line.scores.clear();
    line.leftPos.clear();
    line.centerPos.clear();
    line.rightPos.clear();
    RecDetail::decodeSteps(values, steps, classes, table, line);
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

namespace {

// A blank step between two characters where the model gave the space at
// least this much: it saw the blank after "-A," (0.45 against the blank's
// 0.55), which the best class alone dropped.
constexpr float kGapSpaceProbability = 0.3f;
// Such a blank stands only where its neighbours are further apart than this
// (in the line's letter pitch), as a blank takes a letter's room. Without
// the check, "--" in a monospace font read "- -" on a processor whose 8-bit
// kernels put the doubt between the dashes past 0.3 (0.24 on another).
constexpr double kGapSpacePitches = 1.25;
// A second choice this likely is a doubt between a letter and a digit of
// one shape (0.44 for "0" under "O" in "status 0 on").
constexpr float kConfusableProbability = 0.05f;
// A row is the model's softmax: a class holding over this share of it is
// its largest, found without reading the other 6,624 (a step's 26 KB read
// for the blank or the last letter cost a tenth of the engine's time over
// the bare model). Rows the line's first does not show to sum to one (to
// kRowSumSlack) are searched whole.
constexpr float kSureShare = 0.501f;
constexpr double kRowSumSlack = 1e-3;
// After a comma or a semicolon, the next letter this far (in the line's
// letter pitch) is past a blank the model dropped: the mark is narrow, so
// without a blank the next letter comes within a pitch. Not after a point
// or a colon, which "e.g", "notes.txt" and "a:b" set as tight.
constexpr double kPunctuationGapPitches = 1.0;

QChar digitShape(QChar c)
{
    switch (c.unicode()) {
    case 'O': case 'o': return QLatin1Char('0');
    case 'l': case 'I': return QLatin1Char('1');
    default: return QChar();
    }
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isTokenEdgePunctuation(QChar c)
{
    return QStringLiteral("()[]{}\"'.,;:!?").contains(c);
}

// Letters and digits of one shape settled by the token they stand in: a
// token of digits and their separators has digits ("1,0o0" is 1,000), a
// token with other letters has letters, and a doubtful one standing alone
// is a number ("exit status 0"), except "I", the word.
void settleDigitShapes(QString &text, const QVector<QChar> &alternates)
{
    const int n = text.size();
    for (int start = 0; start < n;) {
        while (start < n && text.at(start) == QLatin1Char(' '))
            ++start;
        int end = start;
        while (end < n && text.at(end) != QLatin1Char(' '))
            ++end;
        int from = start, to = end;
        while (from < to && isTokenEdgePunctuation(text.at(from)))
            ++from;
        while (to > from && isTokenEdgePunctuation(text.at(to - 1)))
            --to;
        bool digits = false, otherLetters = false, numberMarks = true;
        for (int i = from; i < to; ++i) {
            const QChar c = text.at(i);
            if (isAsciiDigit(c))
                digits = true;
            else if (isAsciiLetter(c) && digitShape(c).isNull())
                otherLetters = true;
            else if (digitShape(c).isNull() && c != QLatin1Char(',') && c != QLatin1Char('.'))
                numberMarks = false;
        }
        for (int i = from; i < to; ++i) {
            const QChar c = text.at(i);
            const QChar alternate = alternates.value(i);
            if (digits && !otherLetters && numberMarks && !digitShape(c).isNull())
                text[i] = digitShape(c);
            else if (otherLetters && isAsciiDigit(c) && !alternate.isNull() && isAsciiLetter(alternate))
                text[i] = alternate;
            else if (to - from == 1 && !alternate.isNull() && isAsciiDigit(alternate) && c != QLatin1Char('I'))
                text[i] = alternate;
        }
        start = end;
    }
}

// The median step between neighbouring letters and digits; 0 where too few
// stand side by side to tell.
double letterPitch(const QString &text, const QVector<int> &stepOf)
{
    QVector<int> pitches;
    for (int i = 0; i + 1 < text.size(); ++i) {
        const QChar a = text.at(i), b = text.at(i + 1);
        if ((isAsciiLetter(a) || isAsciiDigit(a)) && (isAsciiLetter(b) || isAsciiDigit(b)))
            pitches.append(stepOf.at(i + 1) - stepOf.at(i));
    }
    if (pitches.size() < 3)
        return 0.0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches.at(pitches.size() / 2);
}

// Blanks taken from a gap's doubt (not the model's best class) where their
// neighbours leave no room for one.
void dropCrampedGapBlanks(TextLine &line, QVector<int> &stepOf, QVector<QChar> &alternates,
                          const QVector<bool> &fromGap)
{
    const double pitch = letterPitch(line.text, stepOf);
    if (pitch <= 0.0)
        return;
    for (int i = line.text.size() - 2; i >= 1; --i) {
        if (!fromGap.at(i) || stepOf.at(i + 1) - stepOf.at(i - 1) > kGapSpacePitches * pitch)
            continue;
        line.text.remove(i, 1);
        line.scores.remove(i);
        line.centerPos.remove(i);
        stepOf.remove(i);
        alternates.remove(i);
    }
}

// Blanks the model dropped after punctuation, from where the characters sit.
void restoreBlanksAfterPunctuation(TextLine &line, QVector<int> &stepOf)
{
    const double pitch = letterPitch(line.text, stepOf);
    if (pitch <= 0.0)
        return;
    for (int i = line.text.size() - 2; i >= 1; --i) {
        const QChar mark = line.text.at(i), next = line.text.at(i + 1), before = line.text.at(i - 1);
        if (!QStringLiteral(",;").contains(mark) || isAsciiDigit(next) || !(isAsciiLetter(next) || next == QLatin1Char('-')))
            continue;
        if (!(isAsciiLetter(before) || isAsciiDigit(before)) || stepOf.at(i + 1) - stepOf.at(i) < kPunctuationGapPitches * pitch)
            continue;
        line.text.insert(i + 1, QLatin1Char(' '));
        line.scores.insert(i + 1, line.scores.at(i));
        line.centerPos.insert(i + 1, (line.centerPos.at(i) + line.centerPos.at(i + 1)) * 0.5f);
        stepOf.insert(i + 1, (stepOf.at(i) + stepOf.at(i + 1)) / 2);
    }
}

} // namespace

StepTable::StepTable(const QStringList &table)
{
    units.reserve(table.size());
    for (const QString &entry : table)
        units.append(entry.size() == 1 ? entry.at(0) : QChar());
    findClasses();
}

StepTable StepTable::ofCharacters(const QString &characters)
{
    StepTable table;
    table.units.reserve(characters.size() / 2 + 2);
    table.units.append(QLatin1Char('#'));
    if (!characters.isEmpty()) {
        for (int start = 0;;) {
            int end = characters.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = characters.size();
            table.units.append(end - start == 1 ? characters.at(start) : QChar());
            if (end == characters.size())
                break;
            start = end + 1;
        }
    }
    table.units.back() = QLatin1Char(' ');
    table.findClasses();
    return table;
}

void StepTable::findClasses()
{
    const int last = units.size() - 1; // characterTable() ends with the space
    space = last > 0 && units.at(last) == QLatin1Char(' ') ? last : 0;
    const QString shapes = QStringLiteral("0O1Il");
    for (int k = 0; k < shapes.size(); ++k)
        shapeClasses[k] = int(units.indexOf(shapes.at(k)));
}

int bestClass(const float *row, int count)
{
    // The largest value first, eight lanes at a time, which the compiler
    // turns into vector maxima, then its first place: a blank or a letter
    // early in the table ends the search soon.
    constexpr int kLanes = 8;
    if (count < 2 * kLanes)
        return count < 1 ? 0 : int(std::max_element(row, row + count) - row);
    float lanes[kLanes];
    std::copy(row, row + kLanes, lanes);
    int i = kLanes;
    for (; i + kLanes <= count; i += kLanes) {
        for (int k = 0; k < kLanes; ++k)
            lanes[k] = std::max(lanes[k], row[i + k]);
    }
    float best = *std::max_element(lanes, lanes + kLanes);
    for (; i < count; ++i)
        best = std::max(best, row[i]);
    for (int k = 0; k < count; ++k) {
        if (row[k] == best)
            return k;
    }
    // Not a number among the values: the order std::max_element gives.
    return int(std::max_element(row, row + count) - row);
}

void decodeSteps(const float *values, int steps, int classes, const QStringList &table, TextLine &line)
{
    decodeSteps(values, steps, classes, StepTable(table), line);
}

void decodeSteps(const float *values, int steps, int classes, const StepTable &stepTable, TextLine &line)
{
    const QString &units = stepTable.units;
    const int space = stepTable.space;
    const bool spaceKnown = space > 0 && space < classes;
    int previous = -1;
    float gapSpace = 0.0f, gapBest = 0.0f;
    int gapStep = 0;
    QVector<int> stepOf;
    QVector<QChar> alternates; // a letter's digit of one shape, or the other way round, the model doubted
    QVector<bool> fromGap; // a blank the model doubted in a gap, not its best class
    const QString shapes = QStringLiteral("0O1Il");
    const int *shapeClass = stepTable.shapeClasses;
    bool softmaxRows = false;
    for (int t = 0; t < steps; ++t) {
        const float *row = values + qint64(t) * classes;
        int best = 0;
        if (t == 0 && classes >= 2) {
            best = bestClass(row, classes);
            double sum = 0;
            for (int k = 0; k < classes; ++k)
                sum += row[k];
            softmaxRows = std::fabs(sum - 1.0) <= kRowSumSlack;
        } else if (classes >= 2) {
            const int likely = previous > 0 && row[previous] > kSureShare ? previous : 0;
            best = softmaxRows && row[likely] > kSureShare ? likely : bestClass(row, classes);
        }
        const float probability = row[best];
        const bool emits = best > 0 && best < units.size() && (t == 0 || best != previous)
            && !units.at(best).isNull();
        if (emits) {
            if (gapSpace >= kGapSpaceProbability && best != space && !line.text.isEmpty()
                && !line.text.endsWith(QLatin1Char(' '))) {
                line.scores.append(gapBest);
                line.text.append(QLatin1Char(' '));
                line.centerPos.append((float(gapStep) + 0.5f) / float(steps));
                stepOf.append(gapStep);
                alternates.append(QChar());
                fromGap.append(true);
            }
            const QChar c = units.at(best);
            QChar alternate;
            for (const QChar other : { digitShape(c), QChar(QLatin1Char('O')), QChar(QLatin1Char('I')), QChar(QLatin1Char('l')) }) {
                if (other.isNull() || other == c || (digitShape(other) != c && digitShape(c) != other))
                    continue;
                const int index = shapeClass[shapes.indexOf(other)];
                if (index > 0 && index < classes && row[index] >= kConfusableProbability)
                    alternate = other;
            }
            line.scores.append(probability);
            line.text.append(c);
            line.centerPos.append((float(t) + 0.5f) / float(steps));
            stepOf.append(t);
            alternates.append(alternate);
            fromGap.append(false);
            gapSpace = 0.0f;
        } else if (best == 0 && spaceKnown && row[space] > gapSpace) {
            gapSpace = row[space];
            gapBest = probability;
            gapStep = t;
        }
        previous = best;
    }
    dropCrampedGapBlanks(line, stepOf, alternates, fromGap);
    settleDigitShapes(line.text, alternates);
    restoreBlanksAfterPunctuation(line, stepOf);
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
    // The model's step falls anywhere in a glyph, so a half-letter guess
    // leaves part of the first and last glyphs out; the line's box holds
    // all of its ink.
    line.leftPos.first() = 0.0f;
    line.rightPos.last() = width;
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

QVector<RecBatch> groupByWidth(const QVector<int> &widths, int maxLinesPerBatch)
{
    QVector<int> order;
    for (int i = 0; i < widths.size(); ++i) {
        if (widths.at(i) > 0)
            order.append(i);
    }
    std::stable_sort(order.begin(), order.end(), [&widths](int a, int b) { return widths.at(a) < widths.at(b); });
    QVector<RecBatch> batches;
    RecBatch current;
    qint64 usedWidth = 0;
    for (int index : order) {
        const int width = widths.at(index);
        // Ascending widths: the new line is the widest, so the batch runs at its width.
        const qint64 lines = current.lines.size() + 1;
        const qint64 paddedWidth = lines * width;
        const bool fits = !current.lines.isEmpty() && lines <= maxLinesPerBatch
            && paddedWidth <= kMaxBatchWidthSum
            && double(paddedWidth - usedWidth - width) <= kMaxBatchPadding * double(paddedWidth);
        if (!current.lines.isEmpty() && !fits) {
            batches.append(current);
            current = RecBatch();
            usedWidth = 0;
        }
        current.lines.append(index);
        current.width = width;
        usedWidth += width;
    }
    if (!current.lines.isEmpty())
        batches.append(current);
    // Widest first: the longest runs start first and the workers finish together.
    std::reverse(batches.begin(), batches.end());
    return batches;
}

int sessionCopies(int workers, int batches, qint64 columns)
{
    const qint64 paidFor = columns / kColumnsPerSessionCopy;
    return int(std::clamp<qint64>(std::min<qint64>({ qint64(workers), qint64(batches), paidFor, qint64(kMaxRecSessionCopies) }),
                                  1, kMaxRecSessionCopies));
}

int runningWidthBudget(int width, int height)
{
    return qint64(width) * qint64(height) > kLargePicturePixels ? kLargePictureWidthSum : kMaxRunningWidthSum;
}

int stepsForWidth(int width, int batchWidth, int batchSteps, qint64 declaredSteps)
{
    if (declaredSteps > 0 || width >= batchWidth)
        return batchSteps;
    // The model gives one step per fixed number of columns (the batch tells
    // how many), a half-filled last one not counted: a line alone would have
    // given the steps its own width makes.
    const int columnsPerStep = std::max(1, int(std::lround(double(batchWidth) / double(batchSteps))));
    return std::clamp((width + columnsPerStep / 2 - 1) / columnsPerStep, 1, batchSteps);
}

QVector<float> lineInput(const cv::Mat &image, const TextLine &line, int modelHeight, bool vertical, int &width)
{
    width = readablePicture(image) ? lineInputWidth(image, line.box, modelHeight, vertical) : 0;
    if (width < 1)
        return {};
    QVector<float> data(3 * modelHeight * width, 0.0f);
    LineInputBuffers buffers;
    writeLineInput(image, line.box, modelHeight, width, vertical, data.data(), width, buffers);
    return data;
}

} // namespace RecDetail

namespace {

ZorModelRunner::Params recModelCall(const RecParams &params)
{
    ZorModelRunner::Params call = modelFileCall(runnableRecModelPath(params.modelPath));
    call.singleThreaded = true;
    call.metadataKeys = QStringList{ QStringLiteral("character"), QStringLiteral("ko_space_model") };
    return call;
}

} // namespace

void ZorOcrPrepareRec(const RecParams &params)
{
    ZorModelRunner::getInstance()->inference(recModelCall(params));
}

void ZorOcrRec(cv::Mat image, RecParams params, TextBlockList &list, const CancelCallback &cancel)
{
    if (fires(cancel))
        return;
    if (!image.empty() && !readablePicture(image))
        throw std::runtime_error("Recognition reads pictures of three 8-bit channels.");
    const int modelHeight = calcTextRecHeight(list.lang);
    const bool vertical = list.textDirection == Vertical;
    QVector<TextLine *> lines;
    QVector<int> widths;
    {
        const StageTimer timer("recognition: line widths");
        for (TextBlock &block : list.blocks) {
            for (TextLine &line : block.textLines) {
                const int width = lineInputWidth(image, line.box, modelHeight, vertical);
                // A box too thin to cut fails alone; the rest still go to the model.
                if (width < 1) {
                    markFailed(line);
                    line.scores.clear();
                    line.centerPos.clear();
                    continue;
                }
                lines.append(&line);
                widths.append(width);
            }
        }
    }
    if (lines.isEmpty()) {
        cleanUp(list, params.keepFailedLines);
        return;
    }

    ZorModelRunner *runner = ZorModelRunner::getInstance();
    ZorModelRunner::Params call = recModelCall(params);
    const ZorModelRunner::Result model = runner->inference(call);
    call.metadataKeys.clear();
    const RecDetail::StepTable table = RecDetail::StepTable::ofCharacters(model.metadata.value(QStringLiteral("character")));
    const QVector<qint64> declared = model.declaredOutputShapes.value(0);
    const qint64 declaredSteps = declared.size() >= 3 ? declared.at(1) : -1;
    const float threshold = vertical ? params.scoreThreshold : kHorizontalScoreThreshold;

    // Each worker runs whole batches on one thread of its own; more lines per
    // batch than a fair share would leave workers idle.
    const int workers = ZorModelRunner::threadCount();
    const int share = int((lines.size() + workers - 1) / workers);
    const QVector<RecBatch> batches = RecDetail::groupByWidth(widths, std::clamp(share, 1, kMaxBatchLines));
    const int widthBudget = RecDetail::runningWidthBudget(image.cols, image.rows);
    // On a large picture every run's memory goes back: a worker's heap kept
    // what its last short line freed, and eight of them added up.
    const bool largePicture = widthBudget < kMaxRunningWidthSum;
    // Runs that end while others use the shared working memory cannot hand
    // it back: after the lines of a picture over kHandBackPixels a narrowest
    // line alone does, once all have ended (a 4K screen's lines left 170 MB
    // behind). Done after every screenshot, the next one's lines took a third
    // longer, fetching the memory again.
    // A smaller picture's lines keep it, and what their workers' heaps
    // freed, for the next picture, whose lines took a fifth longer fetching
    // it again; the runner hands both back once no picture follows.
    const bool handsBack = !largePicture && qint64(image.cols) * image.rows > kHandBackPixels;
    RunBudget running(widthBudget);
    LineInputPool inputPool;
    // Workers run through sessions of their own, as many as the lines pay
    // for; a large picture's through one, whose weights and working memory
    // stay within its smaller width sum.
    qint64 columns = 0;
    for (const int width : widths)
        columns += width;
    const int copies = largePicture ? 1 : RecDetail::sessionCopies(workers, int(batches.size()), columns);
    runJobsOnWorkers(batches.size(), workers, [&](int worker, int index) {
        const RecBatch &batch = batches.at(index);
        const RunBudgetShare held(running, qint64(batch.lines.size()) * batch.width);
        const StageTimer timer("recognition: batches", batch.lines.size(), batch.width);
        const int count = batch.lines.size();
        const qint64 lineValues = qint64(3) * modelHeight * batch.width;
        const LineInputPool::Lease scratch(inputPool);
        QVector<float> &data = scratch->input;
        data.resize(int(lineValues * count));
        {
            const StageTimer inputs("recognition: line inputs");
            for (int k = 0; k < count; ++k) {
                const int line = batch.lines.at(k);
                float *row = data.data() + k * lineValues;
                // A narrower line's padding reads as nothing.
                if (widths.at(line) < batch.width)
                    std::fill(row, row + lineValues, 0.0f);
                writeLineInput(image, lines.at(line)->box, modelHeight, widths.at(line), vertical, row, batch.width,
                               scratch->buffers);
            }
        }
        ZorModelRunner::Params run = call;
        run.sessionCopy = worker % copies;
        // The session's memory stays from line to line, and on a smaller
        // picture for the next picture; on a large picture every run hands
        // it back.
        run.keepWorkingMemory = !largePicture;
        run.inputTensors.append(ZorModelTensor());
        // Shared, not copied, for the run; the worker's next batch writes it again.
        run.inputTensors.first().addData({ count, 3, modelHeight, batch.width }, data);
        // The steps are decoded where the runtime wrote them.
        run.readOutputs = [&](const QVector<ZorModelRunner::OutputView> &outputs) {
            const StageTimer decoding("recognition: decoding");
            const ZorModelRunner::OutputView output = outputs.value(0);
            const QVector<qint64> &shape = output.shape;
            if (shape.size() < 3 || shape.at(0) != count || shape.at(1) < 1 || shape.at(2) < 1
                || output.count < shape.at(0) * shape.at(1) * shape.at(2))
                throw std::runtime_error("Recognition output does not match its batch.");
            const int steps = int(shape.at(1)), classes = int(shape.at(2));
            for (int k = 0; k < count; ++k) {
                const int line = batch.lines.at(k);
                const int own = RecDetail::stepsForWidth(widths.at(line), batch.width, steps, declaredSteps);
                decodeLine(output.values + qint64(k) * steps * classes, own, classes, table, threshold,
                           *lines.at(line));
            }
        };
        runner->inference(run);
        // A run's working memory stays on this worker's heap; with eight
        // workers on the long lines of a long screenshot that held 150 MB
        // more. Elsewhere it goes back after the lines or the next pictures:
        // handed back after every wide run, the workers' next runs paid for
        // the pages again, an eighth of their time.
        if (largePicture)
            ZorModelRunner::releaseFreedMemory();
    }, cancel);
    if (handsBack) {
        ZorModelRunner::Params last = call;
        last.inputTensors.append(ZorModelTensor());
        last.inputTensors.first().addData({ 1, 3, modelHeight, kNarrowestRunWidth },
                                          QVector<float>(3 * modelHeight * kNarrowestRunWidth, 0.0f));
        last.readOutputs = [](const QVector<ZorModelRunner::OutputView> &) {};
        for (int copy = 0; copy < copies; ++copy) {
            last.sessionCopy = copy;
            runner->inference(last);
        }
    }
    if (handsBack)
        ZorModelRunner::releaseFreedMemory();
    if (fires(cancel))
        return;

    const bool anyKorean = std::any_of(list.blocks.cbegin(), list.blocks.cend(), [](const TextBlock &block) {
        return std::any_of(block.textLines.cbegin(), block.textLines.cend(),
                           [](const TextLine &line) { return RecDetail::isMostlyHangul(line.text); });
    });
    if (anyKorean)
        addKoreanSpaces(list, model.metadata);
    cleanUp(list, params.keepFailedLines);
}

} // namespace ZorOcr
