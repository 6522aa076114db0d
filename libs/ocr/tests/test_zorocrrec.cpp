#include "zorocrrec_p.h"
#include "zorocrcrop_p.h"
#include "zorocrlineinput_p.h"
#include "zorocrtestboxes.h"
#include "zorocrtestmodels.h"
#include "zorlogcapture.h"
#include "zormodelrunner.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <atomic>

using namespace ZorOcr;
using ZorOcrTestBoxes::blockOfLines;
using ZorOcrTestBoxes::rectBox;

namespace {

// One step per symbol index; the chosen symbol gets 0.9, the rest share the remainder.
QVector<float> steps(const QVector<int> &best, int classes)
{
    QVector<float> values;
    for (int index : best) {
        for (int c = 0; c < classes; ++c)
            values.append(c == index ? 0.9f : 0.1f / float(classes - 1));
    }
    return values;
}

// A line drawn one step per character: a letter, '-' or ',' is that class,
// '_' the blank, ' ' the model's own space, '~' a blank step doubting a space
// (0.4 of it), '.' one doubting less (0.2).
QVector<float> doubtSteps(const QString &drawn, const QStringList &table)
{
    const int classes = table.size();
    const int space = classes - 1;
    QVector<float> values;
    for (const QChar c : drawn) {
        QVector<float> row(classes, 0.0f);
        if (c == QLatin1Char('~') || c == QLatin1Char('.')) {
            row[space] = c == QLatin1Char('~') ? 0.4f : 0.2f;
            row[0] = 1.0f - row[space];
        } else {
            row[c == QLatin1Char('_') ? 0 : table.indexOf(QString(c))] = 1.0f;
        }
        values += row;
    }
    return values;
}

// Counts OpenCV's buffers of at least a kilobyte (pictures, not the small
// matrices of a transform) made while it is OpenCV's allocator.
class CountingMatAllocator : public cv::MatAllocator
{
public:
    CountingMatAllocator() : m_std(cv::Mat::getDefaultAllocator()) { cv::Mat::setDefaultAllocator(this); }
    ~CountingMatAllocator() override { cv::Mat::setDefaultAllocator(m_std); }
    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data, size_t *step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        size_t bytes = CV_ELEM_SIZE(type);
        for (int i = 0; i < dims; ++i)
            bytes *= size_t(sizes[i]);
        if (!data && bytes >= 1024)
            ++m_count;
        return m_std->allocate(dims, sizes, type, data, step, flags, usage);
    }
    bool allocate(cv::UMatData *data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return m_std->allocate(data, flags, usage);
    }
    void deallocate(cv::UMatData *data) const override { m_std->deallocate(data); }
    int count() const { return m_count; }

private:
    cv::MatAllocator *const m_std;
    mutable std::atomic<int> m_count{ 0 };
};

} // namespace

class TestZorOcrRec : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void table_data();
    void table();
    void stepTableOfCharacters_data();
    void stepTableOfCharacters();
    void decode_data();
    void decode();
    void decodeReadsEveryRowsLargest_data();
    void decodeReadsEveryRowsLargest();
    void bestClassIsTheFirstLargest_data();
    void bestClassIsTheFirstLargest();
    void blanksFromDoubt_data();
    void blanksFromDoubt();
    void positions_data();
    void positions();
    void hangul_data();
    void hangul();
    void koreanLinesGetTheirSpaces();
    void missingSpacingModelWarnsOnce();
    void unsureLines_data();
    void unsureLines();
    void thinBoxFailsAlone_data();
    void thinBoxFailsAlone();
    void cancelBeforeTheModel();
    void missingModelFile();
    void lineInputIsTheCrop_data();
    void lineInputIsTheCrop();
    void readingMakesNoBufferPerLine_data();
    void readingMakesNoBufferPerLine();
    void otherPicturesAreRefused_data();
    void otherPicturesAreRefused();
    void workersRunThroughSessionsOfTheirOwn_data();
    void workersRunThroughSessionsOfTheirOwn();

private:
    QString model(const QString &name) { return ZorOcrTestModels::packedModel(QDir(m_dir.path()), name); }
    QTemporaryDir m_dir;
    cv::Mat m_image;
};

void TestZorOcrRec::initTestCase()
{
    m_image = cv::Mat(200, 400, CV_8UC3, cv::Scalar(240, 240, 240));
}

void TestZorOcrRec::table_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QStringList>("table");
    QTest::newRow("trailing break gives the space") << "a\nb\n" << QStringList{ "#", "a", "b", " " };
    QTest::newRow("last entry replaced") << "a\nb" << QStringList{ "#", "a", " " };
    QTest::newRow("no characters: space alone") << "" << QStringList{ " " };
}

void TestZorOcrRec::table()
{
    QFETCH(QString, characters);
    QFETCH(QStringList, table);
    QCOMPARE(RecDetail::characterTable(characters), table);
}

void TestZorOcrRec::stepTableOfCharacters_data()
{
    QTest::addColumn<QString>("characters");
    QTest::newRow("none") << "";
    QTest::newRow("one") << "a";
    QTest::newRow("trailing break") << "a\nb\n";
    QTest::newRow("no trailing break") << "a\nb";
    QTest::newRow("breaks alone") << "\n\n";
    QTest::newRow("the shapes") << "x\n0\nO\n1\nI\nl\n";
    QTest::newRow("a shape last, replaced by the space") << "0\nl";
    QTest::newRow("entries of two units and none") << "ab\nc\n\nd\n";
    QTest::newRow("a pair of surrogates") << QString::fromUtf8("\xF0\x9F\x98\x80\nx\n");
    QTest::newRow("a space of its own") << "a\n \nb\n";
}

// The table made from the model's characters is the one made from its entries.
void TestZorOcrRec::stepTableOfCharacters()
{
    QFETCH(QString, characters);
    const RecDetail::StepTable made = RecDetail::StepTable::ofCharacters(characters);
    const RecDetail::StepTable expected(RecDetail::characterTable(characters));
    QCOMPARE(made.units, expected.units);
    QCOMPARE(made.space, expected.space);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(made.shapeClasses[k], expected.shapeClasses[k]);
}

void TestZorOcrRec::decode_data()
{
    QTest::addColumn<QVector<int>>("best");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<float>>("centres");
    const QStringList abc{ "#", "a", "b", "xy", " " };
    QTest::newRow("merge and blank") << QVector<int>{ 1, 1, 0, 1, 2, 2 } << abc << "aab"
                                     << QVector<float>{ 0.5f / 6, 3.5f / 6, 4.5f / 6 };
    QTest::newRow("two-unit entry skipped") << QVector<int>{ 1, 3, 2 } << abc << "ab"
                                            << QVector<float>{ 0.5f / 3, 2.5f / 3 };
    QTest::newRow("index beyond table") << QVector<int>{ 1, 2 } << QStringList{ "#", "a" } << "a"
                                        << QVector<float>{ 0.25f };
    QTest::newRow("no steps") << QVector<int>{} << abc << "" << QVector<float>{};
}

void TestZorOcrRec::decode()
{
    QFETCH(QVector<int>, best);
    QFETCH(QStringList, table);
    QFETCH(QString, text);
    QFETCH(QVector<float>, centres);
    const int classes = 5;
    const QVector<float> values = steps(best, classes);
    TextLine line;
    RecDetail::decodeSteps(values.constData(), best.size(), classes, table, line);
    QCOMPARE(line.text, text);
    QCOMPARE(line.centerPos, centres);
    QCOMPARE(line.scores.size(), text.size());
    for (float score : line.scores)
        QCOMPARE(score, 0.9f);
}

void TestZorOcrRec::decodeReadsEveryRowsLargest_data()
{
    QTest::addColumn<float>("scale"); // of every row: 1 a softmax's
    QTest::addColumn<uint>("seed");
    for (const uint seed : { 1u, 2u, 3u }) {
        QTest::newRow(qPrintable(QStringLiteral("softmax rows, %1").arg(seed))) << 1.0f << seed;
        QTest::newRow(qPrintable(QStringLiteral("rows summing to 3, %1").arg(seed))) << 3.0f << seed;
        QTest::newRow(qPrintable(QStringLiteral("rows summing to a half, %1").arg(seed))) << 0.5f << seed;
    }
}

// Whatever shortcut the search of a step takes, the text is the greedy
// decoding of each row's largest class: rows of a softmax, where a class
// over half is the largest, and rows of other sums, where one over half
// may not be (the last letter's class at 0.6 beside another at 1.2).
void TestZorOcrRec::decodeReadsEveryRowsLargest()
{
    QFETCH(float, scale);
    QFETCH(uint, seed);
    const QStringList table{ "#", "a", "b", "c", "d", "e" };
    const int classes = table.size(), stepCount = 400;
    QRandomGenerator random(seed);
    QVector<float> values;
    QString expected;
    int previous = -1;
    for (int t = 0; t < stepCount; ++t) {
        // Runs of one class, as the model gives them, and rows where the
        // last class stays above half of the sum but another leads.
        const int best = random.bounded(3) == 0 || previous < 0 ? int(random.bounded(classes)) : previous;
        QVector<float> row(classes, 0.0f);
        const float top = 0.3f + 0.69f * float(random.generateDouble());
        row[best] = top;
        float rest = 1.0f - top;
        for (int c = 0; c < classes; ++c) {
            if (c == best)
                continue;
            const float share = rest * float(random.generateDouble()) * 0.5f;
            row[c] = share;
            rest -= share;
        }
        row[best == 0 ? 1 : 0] += rest;
        int largest = int(std::max_element(row.begin(), row.end()) - row.begin());
        for (float &v : row)
            v *= scale;
        if (scale > 1.0f && previous > 0 && previous != largest && random.bounded(2) == 0) {
            row[previous] = 0.6f;
            row[largest] = std::max(row[largest], 1.2f);
        }
        largest = int(std::max_element(row.begin(), row.end()) - row.begin());
        if (largest > 0 && largest != previous)
            expected.append(table.at(largest));
        previous = largest;
        values += row;
    }
    TextLine line;
    RecDetail::decodeSteps(values.constData(), stepCount, classes, table, line);
    QCOMPARE(line.text, expected);
}

void TestZorOcrRec::bestClassIsTheFirstLargest_data()
{
    QTest::addColumn<QVector<float>>("row");
    // Lengths around the search's eight lanes and its tail, up to the model's
    // 6,625 classes; the largest first, last, at a lane's edge and in the
    // middle, alone or tied with a later one.
    for (const int count : { 1, 2, 7, 15, 16, 17, 24, 31, 6625 }) {
        QVector<int> places{ 0, count / 2, count - 1, std::min(count - 1, 8), std::max(0, count - 9) };
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (const int place : places) {
            for (const bool tied : { false, true }) {
                QVector<float> row(count);
                for (int i = 0; i < count; ++i)
                    row[i] = float((i * 7919) % 1000) / 2000.0f;
                row[place] = 0.75f;
                if (tied && place + 3 >= count)
                    continue;
                if (tied)
                    row[place + 3] = 0.75f;
                QTest::addRow("%d values, largest at %d%s", count, place, tied ? ", tied" : "") << row;
            }
        }
    }
    QTest::newRow("all equal") << QVector<float>(40, 0.25f);
    QTest::newRow("negative") << QVector<float>{ -3.f, -1.f, -2.f, -5.f, -1.f, -4.f, -6.f, -7.f, -8.f, -9.f,
                                                  -10.f, -11.f, -12.f, -13.f, -14.f, -15.f, -16.f };
    QTest::newRow("signed zeros") << QVector<float>{ -1.f, -0.f, 0.f, -2.f, -3.f, -4.f, -5.f, -6.f, -7.f, -8.f,
                                                      -9.f, -10.f, -11.f, -12.f, -13.f, -14.f, -15.f };
}

// The step's class is the one std::max_element picks.
void TestZorOcrRec::bestClassIsTheFirstLargest()
{
    QFETCH(QVector<float>, row);
    QCOMPARE(RecDetail::bestClass(row.constData(), row.size()),
             int(std::max_element(row.cbegin(), row.cend()) - row.cbegin()));
}

void TestZorOcrRec::blanksFromDoubt_data()
{
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<QString>("text");
    // Letters two steps apart: a blank needs more than two and a half.
    QTest::newRow("doubted blank between words") << "a_b_c_a_~_b_c" << "abca bc";
    QTest::newRow("doubt too weak") << "a_b_c_a_._b_c" << "abcabc";
    QTest::newRow("two dashes a pitch apart") << "a_b_c_a_-~-_b_c" << "abca--bc";
    QTest::newRow("two dashes with a blank's room") << "a_b_c_a_-_~_-_b_c" << "abca- -bc";
    QTest::newRow("the model's own blank a pitch apart") << "a_b_c_a_- -_b_c" << "abca- -bc";
    QTest::newRow("too few letters to tell the pitch") << "a_-~-_b" << "a- -b";
}

void TestZorOcrRec::blanksFromDoubt()
{
    QFETCH(QString, drawn);
    QFETCH(QString, text);
    const QStringList table{ "#", "a", "b", "c", "-", ",", " " };
    const QVector<float> values = doubtSteps(drawn, table);
    TextLine line;
    RecDetail::decodeSteps(values.constData(), drawn.size(), table.size(), table, line);
    QCOMPARE(line.text, text);
    QCOMPARE(line.scores.size(), text.size());
    QCOMPARE(line.centerPos.size(), text.size());
}

void TestZorOcrRec::positions_data()
{
    QTest::addColumn<QVector<float>>("fractions");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<QVector<float>>("left");
    QTest::addColumn<QVector<float>>("centre");
    QTest::addColumn<QVector<float>>("right");
    QTest::newRow("one") << QVector<float>{ 0.5f } << 100.f << 20.f << QVector<float>{ 0.f } << QVector<float>{ 50.f }
                         << QVector<float>{ 100.f };
    QTest::newRow("two") << QVector<float>{ 0.25f, 0.75f } << 100.f << 40.f << QVector<float>{ 0.f, 56.25f }
                         << QVector<float>{ 25.f, 75.f } << QVector<float>{ 43.75f, 100.f };
    QTest::newRow("overlap meets halfway") << QVector<float>{ 0.4f, 0.5f } << 100.f << 100.f
                                           << QVector<float>{ 0.f, 43.75f } << QVector<float>{ 40.f, 50.f }
                                           << QVector<float>{ 43.75f, 100.f };
}

void TestZorOcrRec::positions()
{
    QFETCH(QVector<float>, fractions);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(QVector<float>, left);
    QFETCH(QVector<float>, centre);
    QFETCH(QVector<float>, right);
    TextLine line;
    line.text = QString(fractions.size(), QLatin1Char('x'));
    line.centerPos = fractions;
    RecDetail::placeCharacters(line, width, height);
    QCOMPARE(line.leftPos, left);
    QCOMPARE(line.centerPos, centre);
    QCOMPARE(line.rightPos, right);
}

void TestZorOcrRec::hangul_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("korean");
    QTest::newRow("3 of 4") << QString::fromUtf8("가나다a") << true;
    QTest::newRow("2 of 4") << QString::fromUtf8("가나ab") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestZorOcrRec::hangul()
{
    QFETCH(QString, text);
    QFETCH(bool, korean);
    QCOMPARE(RecDetail::isMostlyHangul(text), korean);
}

void TestZorOcrRec::koreanLinesGetTheirSpaces()
{
    RecParams params;
    params.modelPath = model("rec_korean.onnx");
    TextBlockList list = blockOfLines({ rectBox(20, 20, 200, 40) });
    ZorOcrRec(m_image, params, list, {});
    QCOMPARE(list.blocks.size(), 1);
    const TextLine &line = list.blocks.first().textLines.first();
    QCOMPARE(line.text, QString::fromUtf8("가나마 바 다"));
    QCOMPARE(line.textType, 1);
    QCOMPARE(line.leftPos.size(), 7);
    QCOMPARE(line.centerPos.size(), 7);
    QCOMPARE(line.rightPos.size(), 7);
    QCOMPARE(line.scores.at(3), 1.0f);
}

void TestZorOcrRec::missingSpacingModelWarnsOnce()
{
    RecParams params;
    params.modelPath = model("rec_korean_no_spacing.onnx");
    TextBlockList list = blockOfLines({ rectBox(20, 20, 200, 40), rectBox(20, 100, 200, 40) });
    ZorLogCapture log;
    ZorOcrRec(m_image, params, list, {});
    QCOMPARE(log.count("[ZorOcrRec] Korean text detected, but ko_space_model metadata is missing"), 1);
    QCOMPARE(list.blocks.first().textLines.first().text, QString::fromUtf8("가나마바다"));
}

void TestZorOcrRec::unsureLines_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("threshold");
    QTest::addColumn<bool>("keepFailed");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("text");
    QTest::newRow("removed") << int(Horizontal) << 0.6f << false << 0 << QString();
    QTest::newRow("kept, failed") << int(Horizontal) << 0.6f << true << 1 << QString();
    QTest::newRow("horizontal ignores a low threshold") << int(Horizontal) << 0.3f << false << 0 << QString();
    QTest::newRow("vertical uses the threshold") << int(Vertical) << 0.5f << false << 1 << "ab";
}

void TestZorOcrRec::unsureLines()
{
    QFETCH(int, direction);
    QFETCH(float, threshold);
    QFETCH(bool, keepFailed);
    QFETCH(int, blocks);
    QFETCH(QString, text);
    RecParams params;
    params.modelPath = model("rec_unsure.onnx");
    params.scoreThreshold = threshold;
    params.keepFailedLines = keepFailed;
    TextBlockList list = blockOfLines({ rectBox(20, 20, 200, 40) }, direction);
    ZorOcrRec(m_image, params, list, {});
    QCOMPARE(list.blocks.size(), blocks);
    if (blocks == 1) {
        const TextLine &line = list.blocks.first().textLines.first();
        QCOMPARE(line.text, text);
        QCOMPARE(line.recognitionSucceeded, !text.isEmpty());
        QCOMPARE(list.blocks.first().recognitionSucceeded, !text.isEmpty());
    }
}

void TestZorOcrRec::thinBoxFailsAlone_data()
{
    QTest::addColumn<bool>("keepFailed");
    QTest::newRow("failed lines removed") << false;
    QTest::newRow("failed lines kept") << true;
}

void TestZorOcrRec::thinBoxFailsAlone()
{
    QFETCH(bool, keepFailed);
    RecParams params;
    params.modelPath = model("rec_korean_no_spacing.onnx");
    params.keepFailedLines = keepFailed;
    const TextBox thin{ { 30, 150 }, { 30.2, 150 }, { 30.2, 190 }, { 30, 190 } };
    TextBlockList list = blockOfLines({ thin, rectBox(20, 20, 200, 40) });
    ZorOcrRec(m_image, params, list, {});
    QCOMPARE(list.blocks.size(), 1);
    const QList<TextLine> &lines = list.blocks.first().textLines;
    QCOMPARE(lines.size(), keepFailed ? 2 : 1);
    QCOMPARE(lines.last().text, QString::fromUtf8("가나마바다"));
    if (keepFailed) {
        QVERIFY(!lines.first().recognitionSucceeded);
        QVERIFY(lines.first().text.isEmpty());
        QVERIFY(!list.blocks.first().recognitionSucceeded);
    }
}

void TestZorOcrRec::cancelBeforeTheModel()
{
    RecParams params;
    params.modelPath = model("rec_korean.onnx");
    TextBlockList list = blockOfLines({ rectBox(20, 20, 200, 40) });
    ZorOcrRec(m_image, params, list, [] { return true; });
    QCOMPARE(list.blocks.first().textLines.size(), 1);
    QVERIFY(list.blocks.first().textLines.first().text.isEmpty());
}

void TestZorOcrRec::missingModelFile()
{
    RecParams params;
    params.modelPath = QDir(m_dir.path()).filePath("0123.bin");
    TextBlockList list = blockOfLines({ rectBox(20, 20, 200, 40) });
    try {
        ZorOcrRec(m_image, params, list, {});
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Model file missing: 0123.bin"));
    }
}


void TestZorOcrRec::lineInputIsTheCrop_data()
{
    QTest::addColumn<TextBox>("box");
    QTest::addColumn<int>("modelHeight");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("width"); // 0: the box cannot be cut
    QTest::addColumn<int>("cut");   // LineCut
    const int scaled = int(LineCut::Scaled), warped = int(LineCut::Warped), none = int(LineCut::None);
    QTest::newRow("upright, scaled up") << rectBox(20, 20, 200, 24) << 48 << false << 400 << scaled;
    QTest::newRow("upright, scaled down") << rectBox(10, 10, 300, 96) << 48 << false << 150 << scaled;
    QTest::newRow("upright, model of 32") << rectBox(20, 20, 200, 40) << 32 << false << 160 << scaled;
    QTest::newRow("upright, at the model's height") << rectBox(30, 50, 333, 48) << 48 << false << 333 << scaled;
    QTest::newRow("upright, a little taller") << rectBox(5, 60, 377, 53) << 48 << false << 341 << scaled;
    QTest::newRow("upright, a little shorter") << rectBox(7, 3, 251, 41) << 48 << false << 294 << scaled;
    QTest::newRow("upright, 13 px text") << rectBox(11, 100, 390, 17) << 48 << false << 1101 << scaled;
    QTest::newRow("upright, at the picture's corner") << rectBox(0, 0, 399, 199) << 48 << false << 96 << scaled;
    QTest::newRow("tilted") << TextBox{ { 20, 40 }, { 220, 20 }, { 224, 60 }, { 24, 80 } } << 48 << false << 240
                            << warped;
    QTest::newRow("tilted a pixel") << TextBox{ { 20, 41 }, { 320, 40 }, { 320, 70 }, { 20, 71 } } << 48 << false
                                    << 480 << warped;
    // The part outside the picture repeats its edge: the box keeps its size.
    QTest::newRow("partly outside") << rectBox(300, 150, 200, 40) << 48 << false << 240 << scaled;
    // Turned upright, 30 px across at the model's 48: 180 x 1.6.
    QTest::newRow("vertical") << rectBox(40, 10, 30, 180) << 48 << true << 288 << warped;
    QTest::newRow("too thin") << TextBox{ { 30, 150 }, { 30.2, 150 }, { 30.2, 190 }, { 30, 190 } } << 48 << false << 0
                              << none;
    QTest::newRow("outside") << rectBox(500, 300, 40, 20) << 48 << false << 0 << none;
}

// The model's input of a line is its crop as getTextImage's warp cuts it,
// scaled to the model's height, each value a byte over 255 less one half,
// channel by channel: within one byte's step of it, whichever way the line
// went (an upright box scaled straight into the tensor, any other warped).
void TestZorOcrRec::lineInputIsTheCrop()
{
    QFETCH(TextBox, box);
    QFETCH(int, modelHeight);
    QFETCH(bool, vertical);
    QFETCH(int, width);
    QFETCH(int, cut);
    cv::Mat image(200, 400, CV_8UC3);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(256));
    TextLine line;
    line.box = box;
    int made = -1;
    const QVector<float> input = RecDetail::lineInput(image, line, modelHeight, vertical, made);
    QCOMPARE(made, width);
    QCOMPARE(lineInputWidth(image, box, modelHeight, vertical), width);
    LineInputBuffers buffers;
    QVector<float> written(3 * modelHeight * std::max(width, 1), 0.0f);
    QCOMPARE(int(writeLineInput(image, box, modelHeight, width, vertical, written.data(), width, buffers)), cut);
    if (width == 0) {
        QVERIFY(input.isEmpty());
        return;
    }
    QCOMPARE(written, input);
    QCOMPARE(input.size(), 3 * modelHeight * width);
    cv::Mat crop = getTextImage(image, box, vertical ? 0 : modelHeight, true, true, vertical);
    if (crop.rows != modelHeight || crop.cols != width)
        cv::resize(crop, crop, cv::Size(width, modelHeight), 0, 0, cv::INTER_CUBIC);
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < modelHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                const float expected = float(crop.at<cv::Vec3b>(y, x)[c]) * (1.0f / 255.0f) - 0.5f;
                const float got = input.at((c * modelHeight + y) * width + x);
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("channel %1, row %2, column %3: %4, not %5").arg(c).arg(y).arg(x).arg(got).arg(expected)));
            }
        }
    }
}

void TestZorOcrRec::readingMakesNoBufferPerLine_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("tilt"); // how far the right side of a line's box stands higher, in pixels
    QTest::newRow("upright lines") << int(Horizontal) << 0;
    QTest::newRow("tilted lines") << int(Horizontal) << 6;
    QTest::newRow("vertical lines") << int(Vertical) << 0;
}

// One reading of 50 lines of different widths, on one worker: the lines'
// inputs reuse the buffers of the widest (cut, turned, scaled); OpenCV's
// warp made some ninety a line.
void TestZorOcrRec::readingMakesNoBufferPerLine()
{
    QFETCH(int, direction);
    QFETCH(int, tilt);
    constexpr int kLines = 50;
    // Each of a way's buffers (the warp's cut, turn and resize, or the upright
    // way's four) is made once and grows by half when a wider line comes: a
    // handful, never one a line.
    constexpr int kMostBuffers = 8;
    const cv::Mat image(1200, 1600, CV_8UC3, cv::Scalar(230, 230, 230));
    QList<TextBox> boxes;
    for (int i = 0; i < kLines; ++i) {
        // Widths up and down: not only the first line is the widest.
        const double length = 120 + (i * 37) % 900, across = 20 + (i * 7) % 24;
        const double x = 20 + (i % 5) * 10, y = 20 + (i % 25) * 45;
        if (direction == Vertical)
            boxes.append(rectBox(20 + i * 30, 20, across, length));
        else
            boxes.append(TextBox{ { x, y + tilt }, { x + length, y }, { x + length, y + across }, { x, y + across + tilt } });
    }
    RecParams params;
    params.modelPath = model("rec_unsure.onnx");
    params.keepFailedLines = true;
    TextBlockList list = blockOfLines(boxes, direction);
    const QByteArray threads = qgetenv("ZORBEL_OCR_THREADS");
    qputenv("ZORBEL_OCR_THREADS", "1");
    const auto restore = qScopeGuard([&threads] { qputenv("ZORBEL_OCR_THREADS", threads); });
    ZorOcrRec(image, params, list, {}); // the model's session made
    list = blockOfLines(boxes, direction);
    int buffers = 0;
    {
        const CountingMatAllocator counting;
        ZorOcrRec(image, params, list, {});
        buffers = counting.count();
    }
    QCOMPARE(list.blocks.first().textLines.size(), kLines);
    QVERIFY2(buffers <= kMostBuffers, qPrintable(QStringLiteral("%1 buffers for %2 lines").arg(buffers).arg(kLines)));
}

void TestZorOcrRec::otherPicturesAreRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("one channel") << CV_8UC1;
    QTest::newRow("four channels") << CV_8UC4;
    QTest::newRow("floats") << CV_32FC3;
    QTest::newRow("16-bit") << CV_16UC3;
}

// The model reads three channels of bytes: a picture of another kind gets an
// error, and no line of it is cut.
void TestZorOcrRec::otherPicturesAreRefused()
{
    QFETCH(int, type);
    const cv::Mat image(200, 400, type, cv::Scalar::all(200));
    TextLine line;
    line.box = rectBox(20, 20, 200, 24);
    int width = -1;
    QVERIFY(RecDetail::lineInput(image, line, 48, false, width).isEmpty());
    QCOMPARE(width, 0);
    RecParams params;
    params.modelPath = model("rec_unsure.onnx");
    TextBlockList list = blockOfLines({ line.box });
    try {
        ZorOcrRec(image, params, list, {});
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Recognition reads pictures of three 8-bit channels."));
    }
}

void TestZorOcrRec::workersRunThroughSessionsOfTheirOwn_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("length"); // of a line's box, 30 px high: 48 columns of input per 30 px
    QTest::addColumn<int>("sessions");
    QTest::addColumn<int>("pictureWidth");
    // Lines of 1,440 columns: 50 of them pay for four sessions, 25 for three.
    QTest::newRow("4 workers, 50 long lines") << 4 << 50 << 900.0 << 4 << 1000;
    QTest::newRow("4 workers, 25 long lines") << 4 << 25 << 900.0 << 3 << 1000;
    QTest::newRow("2 workers, 50 long lines") << 2 << 50 << 900.0 << 2 << 1000;
    QTest::newRow("8 workers, 80 long lines") << 8 << 80 << 900.0 << 4 << 1000;
    QTest::newRow("1 worker, 50 long lines") << 1 << 50 << 900.0 << 1 << 1000;
    // 20 lines of 320 columns pay for no second session, nor two lines.
    QTest::newRow("4 workers, 20 short lines") << 4 << 20 << 200.0 << 1 << 1000;
    QTest::newRow("4 workers, 2 long lines") << 4 << 2 << 900.0 << 1 << 1000;
    // A picture of over 16 megapixels (a long screenshot): one session for all.
    QTest::newRow("4 workers, 50 long lines of a large picture") << 4 << 50 << 900.0 << 1 << 4100;
}

// A reading's workers each run through a session of the model of their
// own, as many as its lines pay for: runs at once through one session cost
// each a fifth more processor time. Counted by the sessions the runner
// holds after the reading.
void TestZorOcrRec::workersRunThroughSessionsOfTheirOwn()
{
    QFETCH(int, workers);
    QFETCH(int, lines);
    QFETCH(double, length);
    QFETCH(int, sessions);
    QFETCH(int, pictureWidth);
    const cv::Mat image(std::max(40 + lines * 32, pictureWidth), pictureWidth, CV_8UC3, cv::Scalar(230, 230, 230));
    QList<TextBox> boxes;
    for (int i = 0; i < lines; ++i)
        boxes.append(rectBox(20, 20 + i * 32, length, 30));
    RecParams params;
    params.modelPath = model("rec_unsure.onnx");
    params.keepFailedLines = true;
    qint64 columns = 0;
    for (const TextBox &box : boxes) {
        TextLine line;
        line.box = box;
        int width = 0;
        RecDetail::lineInput(image, line, 48, false, width);
        columns += width;
    }
    const QByteArray threads = qgetenv("ZORBEL_OCR_THREADS");
    qputenv("ZORBEL_OCR_THREADS", QByteArray::number(workers));
    const auto restore = qScopeGuard([&threads] { qputenv("ZORBEL_OCR_THREADS", threads); });
    if (ZorModelRunner::threadCount() < workers)
        QSKIP("this process may run on fewer processors");
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    runner->releaseSessions();
    TextBlockList list = blockOfLines(boxes);
    ZorOcrRec(image, params, list, {});
    QCOMPARE(list.blocks.first().textLines.size(), lines);
    const int held = runner->cachedSessionCount();
    runner->releaseSessions();
    QVERIFY2(held == sessions, qPrintable(QStringLiteral("%1 sessions for %2 lines of %3 columns on %4 workers")
                                              .arg(held).arg(lines).arg(columns).arg(workers)));
}

QTEST_GUILESS_MAIN(TestZorOcrRec)
#include "test_zorocrrec.moc"
