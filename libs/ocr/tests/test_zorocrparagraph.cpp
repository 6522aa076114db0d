#include "zorocrlayout_p.h"
#include "zorocrparagraph_p.h"
#include "zorocrquadraticparagraphgraph.h"
#include "zorocrrunner_p.h"
#include "zorocrtestboxes.h"
#include "zorlogcapture.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + name;
}

ParagraphGraphInput graphOf(const TextBoxList &boxes)
{
    return BuildParagraphGraphInput(BuildParagraphDocumentInfo(cv::Mat(), boxes));
}

// A graph of n lines whose edges carry the given scores and features.
struct Edge
{
    int from, to;
    float score;
    QVector<float> base;
    QVector<float> advanced;
};

ParagraphGraphInput handMade(int n, const QVector<Edge> &edges, ParagraphOnnxResult &result)
{
    ParagraphGraphInput graph;
    for (int i = 0; i < n; ++i) {
        graph.lines.append(ParagraphLineRecord());
        ParagraphLineGeometry g;
        g.minAlong = 0;
        g.maxAlong = 100;
        g.minAcross = i * 30;
        g.maxAcross = i * 30 + 20;
        g.centerAlong = 50;
        g.centerAcross = i * 30 + 10;
        g.extentAlong = 100;
        graph.geometries.append(g);
    }
    result = ParagraphOnnxResult();
    result.outputIsProbability = true;
    for (const Edge &e : edges) {
        graph.edges.append({ e.from, e.to });
        graph.baseEdgeFeatures.append(e.base);
        graph.advEdgeFeatures.append(e.advanced);
        result.edgeScores.append(e.score);
    }
    return graph;
}

const QVector<float> kPassing{ 0.0f, 1.0f };  // along overlap 1
const QVector<float> kFailing{ 0.0f, 0.0f };  // no overlap, no stacked flag

} // namespace

using Groups = QVector<QVector<int>>;
Q_DECLARE_METATYPE(QVector<Edge>)

class TestZorOcrParagraph : public QObject
{
    Q_OBJECT
private slots:
    void oneLine();
    void lineWithoutPoints();
    void twoStackedLines();
    void threeAlignedLines();
    void sideBySide();
    void extentRank();
    void sameGraphAsEveryPair_data();
    void sameGraphAsEveryPair();
    void cancelStopsTheGraph_data();
    void cancelStopsTheGraph();
    void cancelledLayoutKeepsEveryLine();
    void modelMetadata_data();
    void modelMetadata();
    void modelFailures_data();
    void modelFailures();
    void noEdgesNeedsNoModel();
    void linkFeatures_data();
    void linkFeatures();
    void blankSpaceBetweenStackedLines_data();
    void blankSpaceBetweenStackedLines();
    void deliberateBreaks_data();
    void deliberateBreaks();
    void grouping_data();
    void grouping();
    void groupingSizeMismatch();
    void readingOrderCut();
    void layoutWithModel();
    void brokenModelFallsBackToLines();
    void modelFoldersShipWithTheProgram();
};

void TestZorOcrParagraph::oneLine()
{
    const ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20) });
    QCOMPARE(graph.nodeFeatures.size(), 1);
    QCOMPARE(graph.contexts.size(), 1);
    const ParagraphLineContext &c = graph.contexts.first();
    QCOMPARE(c.startOffset, 0.0f);
    QCOMPARE(c.endOffset, 0.0f);
    QCOMPARE(c.extentRank, 0.5f);
    QCOMPARE(c.regularGapCount, 0.0f);
    QCOMPARE(c.gapAsymmetry, 0.0f);
    QVERIFY(graph.edges.isEmpty());
}

void TestZorOcrParagraph::lineWithoutPoints()
{
    const ParagraphGraphInput graph = graphOf({ TextBox(), rectBox(0, 0, 100, 20) });
    QCOMPARE(graph.geometries.first().lineHeight, 32.0f);
    QCOMPARE(graph.geometries.first().maxAlong, 0.0f);
    QCOMPARE(graph.nodeFeatures.first(), (QVector<float>{ 0, 0, 0 }));
}

void TestZorOcrParagraph::twoStackedLines()
{
    const ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20), rectBox(0, 30, 100, 20) });
    QCOMPARE(graph.edges, (QVector<QPair<int, int>>{ { 0, 1 }, { 1, 0 } }));
    QCOMPARE(graph.baseEdgeFeatures.size(), 2);
    const QVector<float> &forward = graph.advEdgeFeatures.at(0), &backward = graph.advEdgeFeatures.at(1);
    QCOMPARE(forward.size(), 17);
    // Scale 1.6: a gap of 16 units, the median gap; spread floored at 8.
    QCOMPARE(forward.at(1), 0.5f); // 16 / avgH 32
    QCOMPARE(forward.at(7), 0.0f);
    QCOMPARE(forward.at(8), 1.0f);
    QCOMPARE(backward.at(0), -forward.at(0));
    QCOMPARE(backward.at(1), -forward.at(1));
    QCOMPARE(backward.at(3), forward.at(3));
}

void TestZorOcrParagraph::threeAlignedLines()
{
    const ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20), rectBox(0, 30, 100, 20), rectBox(0, 60, 100, 20) });
    QCOMPARE(graph.edges.size(), 6);
    for (int k = 0; k < graph.edges.size(); ++k) {
        const QPair<int, int> e = graph.edges.at(k);
        const bool stacked = (e.first == 0 && e.second == 1) || (e.first == 1 && e.second == 0);
        QCOMPARE(graph.advEdgeFeatures.at(k).at(8), stacked ? 1.0f : 0.0f);
    }
}

void TestZorOcrParagraph::sideBySide()
{
    const ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20), rectBox(200, 0, 100, 20) });
    const QVector<float> &adv = graph.advEdgeFeatures.first();
    QCOMPARE(adv.at(0), 0.0f);
    QCOMPARE(adv.at(1), -1.0f);
    QCOMPARE(adv.at(3), 1.0f);
    QCOMPARE(graph.baseEdgeFeatures.first().at(1), 0.0f);
}

void TestZorOcrParagraph::extentRank()
{
    const ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20), rectBox(0, 30, 100, 20), rectBox(0, 60, 50, 20) });
    QCOMPARE(graph.contexts.at(2).extentRank, 0.0f);
    QCOMPARE(graph.contexts.at(0).extentRank, 0.75f);
    QCOMPARE(graph.contexts.at(1).extentRank, 0.75f);
}

// Lines laid out by kind: scattered at random, on a coarse grid (many equal
// coordinates), text columns with a pixel of jitter, stacks of identical
// boxes, and a tiny page whose distances differ by less than the
// comparisons' tolerance.
TextBoxList layout(const QString &kind, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const auto uniform = [&random](double low, double high) { return low + random.generateDouble() * (high - low); };
    TextBoxList boxes;
    for (int k = 0; k < count; ++k) {
        if (kind == QLatin1String("scattered")) {
            boxes << rectBox(uniform(0, 1500), uniform(0, 3000), uniform(10, 600), uniform(8, 40));
        } else if (kind == QLatin1String("grid")) {
            boxes << rectBox(random.bounded(6) * 100, random.bounded(count / 3 + 1) * 20, 50 + random.bounded(3) * 50,
                             10 + random.bounded(2) * 10);
        } else if (kind == QLatin1String("columns")) {
            const int row = k / 3, column = k % 3;
            const double width = row % 5 == 4 ? uniform(40, 200) : uniform(280, 300);
            boxes << rectBox(40 + column * 420 + random.bounded(2), 40 + row * 24 + (row / 5) * 10 + random.bounded(2),
                             width, 16 + random.bounded(2));
        } else if (kind == QLatin1String("stacks")) {
            boxes << rectBox(random.bounded(3) * 200, random.bounded(4) * 30, 150, 20);
        } else {
            boxes << rectBox(uniform(0, 0.001), uniform(0, 0.004), uniform(0.0001, 0.0005), 0.0001);
        }
    }
    return boxes;
}

void compareGraphs(const ParagraphGraphInput &indexed, const ParagraphGraphInput &everyPair)
{
    QCOMPARE(indexed.edges, everyPair.edges);
    QCOMPARE(indexed.baseEdgeFeatures, everyPair.baseEdgeFeatures);
    QCOMPARE(indexed.advEdgeFeatures, everyPair.advEdgeFeatures);
    QCOMPARE(indexed.nodeFeatures, everyPair.nodeFeatures);
    QCOMPARE(indexed.contexts.size(), everyPair.contexts.size());
    for (int i = 0; i < indexed.contexts.size(); ++i) {
        const ParagraphLineContext &a = indexed.contexts.at(i), &b = everyPair.contexts.at(i);
        QCOMPARE(QVector<float>({ a.startOffset, a.endOffset, a.extentRank, a.regularGapCount, a.gapAsymmetry }),
                 QVector<float>({ b.startOffset, b.endOffset, b.extentRank, b.regularGapCount, b.gapAsymmetry }));
    }
}

// The spatial index finds exactly the edges and features of comparing
// every pair of lines.
void TestZorOcrParagraph::sameGraphAsEveryPair_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("slant"); // of the text direction
    struct Row
    {
        const char *kind;
        int count;
    };
    const Row rows[] = { { "scattered", 2 }, { "scattered", 40 }, { "scattered", 400 }, { "grid", 13 },
                         { "grid", 300 }, { "columns", 30 }, { "columns", 600 }, { "stacks", 5 },
                         { "stacks", 60 }, { "tiny", 20 }, { "tiny", 300 } };
    for (const Row &row : rows) {
        for (double slant : { 0.0, 0.3 })
            QTest::addRow("%s %d slant %.1f", row.kind, row.count, slant) << QString::fromLatin1(row.kind) << row.count << slant;
    }
}

void TestZorOcrParagraph::sameGraphAsEveryPair()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(double, slant);
    for (quint32 seed = 1; seed <= 4; ++seed) {
        ParagraphDocumentInfo info = BuildParagraphDocumentInfo(cv::Mat(), layout(kind, count, seed));
        info.directionX = std::cos(slant);
        info.directionY = std::sin(slant);
        const ParagraphGraphInput everyPair = QuadraticReference::QuadraticParagraphGraphInput(info);
        compareGraphs(BuildParagraphGraphInput(info), everyPair);
        if (QTest::currentTestFailed())
            qWarning() << "seed" << seed;
    }
}

// A column of n lines, two to a row.
ParagraphDocumentInfo twoColumnPage(int rows)
{
    TextBoxList boxes;
    for (int r = 0; r < rows; ++r) {
        boxes << rectBox(40, 40 + r * 30, 400, 20);
        boxes << rectBox(620, 40 + r * 30, 380, 20);
    }
    return BuildParagraphDocumentInfo(cv::Mat(), boxes);
}

// The request is asked once per line in each of the three passes over the
// lines (stacked neighbours, line contexts, edges); once it says cancelled,
// the build stops at once with an empty graph.
void TestZorOcrParagraph::cancelStopsTheGraph_data()
{
    QTest::addColumn<int>("firesAt");
    QTest::newRow("before the first line") << 1;
    QTest::newRow("stacked neighbours") << 300;
    QTest::newRow("line contexts") << 900;
    QTest::newRow("edges") << 1500;
    QTest::newRow("last line") << 1800;
}

void TestZorOcrParagraph::cancelStopsTheGraph()
{
    QFETCH(int, firesAt);
    const ParagraphDocumentInfo info = twoColumnPage(300);
    int asked = 0;
    const ParagraphGraphInput graph = BuildParagraphGraphInput(info, [&asked, firesAt] { return ++asked >= firesAt; });
    QCOMPARE(asked, firesAt);
    QVERIFY(graph.lines.isEmpty());
    QVERIFY(graph.edges.isEmpty());
}

void TestZorOcrParagraph::cancelledLayoutKeepsEveryLine()
{
    TextBoxList boxes;
    for (int r = 0; r < 3; ++r) {
        boxes << rectBox(620, 40 + r * 30, 400, 20);
        boxes << rectBox(40, 40 + r * 30, 400, 20);
    }
    const ParagraphGraphInput whole = graphOf(boxes);
    int asked = 0;
    const ParagraphGraphInput uncancelled = BuildParagraphGraphInput(BuildParagraphDocumentInfo(cv::Mat(), boxes),
                                                                     [&asked] { ++asked; return false; });
    QCOMPARE(asked, 3 * boxes.size());
    QCOMPARE(uncancelled.edges, whole.edges);
    QCOMPARE(uncancelled.advEdgeFeatures, whole.advEdgeFeatures);

    ParagraphModelParams params;
    params.modelPath = fixture("paragraph_overlap.onnx");
    const TextBlockList list = ZorOcrLayout(cv::Mat(), boxes, params, Horizontal, [] { return true; });
    QCOMPARE(list.blocks.size(), boxes.size());
}

void TestZorOcrParagraph::modelMetadata_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("hasThreshold");
    QTest::addColumn<float>("threshold");
    QTest::addColumn<bool>("probability");
    QTest::addColumn<float>("firstScore");
    QTest::newRow("threshold and flag with blanks") << "paragraph_overlap.onnx" << true << 0.45f << true << 1.0f;
    QTest::newRow("number that is not one, then metrics") << "paragraph_metrics.onnx" << true << 0.5f << true << 1.0f;
    QTest::newRow("metrics array, flag no beats the name") << "paragraph_logits.onnx" << false << 0.0f << false << 5.0f;
}

void TestZorOcrParagraph::modelMetadata()
{
    QFETCH(QString, model);
    QFETCH(bool, hasThreshold);
    QFETCH(float, threshold);
    QFETCH(bool, probability);
    QFETCH(float, firstScore);
    ParagraphModelParams params;
    params.modelPath = fixture(model);
    const ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20), rectBox(0, 30, 100, 20) });
    const ParagraphOnnxResult result = RunParagraphOnnx(graph, params);
    QCOMPARE(result.edgeScores.size(), 2);
    QCOMPARE(result.edgeScores.first(), firstScore);
    QCOMPARE(result.hasClusteringThreshold, hasThreshold);
    QCOMPARE(result.clusteringThreshold, threshold);
    QCOMPARE(result.outputIsProbability, probability);
}

void TestZorOcrParagraph::modelFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("nodeWidth");
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << QString() << 3 << "Paragraph ONNX model path is empty";
    QTest::newRow("missing plain file") << "/nonexistent/paragraph_recognition.onnx" << 3
                                        << "Failed to load paragraph ONNX model data";
    QTest::newRow("missing scrambled file, capitals") << "/nonexistent/model.BIN" << 3
                                                      << "Failed to load paragraph ONNX model data";
    QTest::newRow("node row of 4") << fixture("paragraph_overlap.onnx") << 4 << "node_features width mismatch";
}

void TestZorOcrParagraph::modelFailures()
{
    QFETCH(QString, path);
    QFETCH(int, nodeWidth);
    QFETCH(QString, message);
    ParagraphGraphInput graph = graphOf({ rectBox(0, 0, 100, 20), rectBox(0, 30, 100, 20) });
    graph.nodeFeatures.first().resize(nodeWidth);
    ParagraphModelParams params;
    params.modelPath = path;
    try {
        RunParagraphOnnx(graph, params);
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void TestZorOcrParagraph::noEdgesNeedsNoModel()
{
    const ParagraphOnnxResult result = RunParagraphOnnx(graphOf({ rectBox(0, 0, 100, 20) }), ParagraphModelParams());
    QVERIFY(result.edgeScores.isEmpty());
    QVERIFY(!result.hasClusteringThreshold);
}

void TestZorOcrParagraph::linkFeatures_data()
{
    QTest::addColumn<QVector<float>>("base");
    QTest::addColumn<QVector<float>>("advanced");
    QTest::addColumn<bool>("passes");
    QVector<float> moderate(17, 0.0f);
    moderate[3] = 1.0f;
    QVector<float> farGap = moderate;
    farGap[3] = 1.7f;
    QVector<float> stacked(9, 0.0f);
    stacked[8] = 1.0f;
    QTest::newRow("mutually nearest stacked") << QVector<float>{ 0, 0 } << stacked << true;
    QTest::newRow("overlap 0.35") << QVector<float>{ 0, 0.35f } << QVector<float>{} << true;
    QTest::newRow("moderate overlap, close") << QVector<float>{ 0, 0.2f } << moderate << true;
    QTest::newRow("moderate overlap, gap too wide") << QVector<float>{ 0, 0.2f } << farGap << false;
    QTest::newRow("short vectors count as 0") << QVector<float>{} << QVector<float>{} << false;
}

void TestZorOcrParagraph::linkFeatures()
{
    QFETCH(QVector<float>, base);
    QFETCH(QVector<float>, advanced);
    QFETCH(bool, passes);
    QCOMPARE(ParagraphDetail::CheckParagraphLinkFeatures({ { base, advanced } }), passes);
    QVERIFY(ParagraphDetail::CheckParagraphLinkFeatures({}));
}

void TestZorOcrParagraph::blankSpaceBetweenStackedLines_data()
{
    QTest::addColumn<float>("gap");
    QTest::addColumn<float>("stacked");
    QTest::addColumn<bool>("apart");
    QTest::newRow("stacked, a paragraph's spacing") << 0.12f << 1.0f << false;
    QTest::newRow("stacked, at the limit") << ParagraphDetail::kParagraphGapLimit << 1.0f << false;
    QTest::newRow("stacked, two headings' space") << 1.47f << 1.0f << true;
    // Two lines of one paragraph with a line between: the space is the
    // line's, not a blank.
    QTest::newRow("not stacked, far") << 2.5f << 0.0f << false;
}

void TestZorOcrParagraph::blankSpaceBetweenStackedLines()
{
    QFETCH(float, gap);
    QFETCH(float, stacked);
    QFETCH(bool, apart);
    QVector<float> advanced(17, 0.0f);
    advanced[3] = gap;
    advanced[8] = stacked;
    QCOMPARE(ParagraphDetail::SeparatedByBlankSpace({ { QVector<float>{ 0, 0.9f }, advanced } }), apart);
    QVERIFY(!ParagraphDetail::SeparatedByBlankSpace({}));
}

// Lines of 20 px height, 30 px apart per row: { row, start, end } along the
// line; one group of them all.
using LineSpans = QVector<QVector<float>>;
Q_DECLARE_METATYPE(LineSpans)

void TestZorOcrParagraph::deliberateBreaks_data()
{
    QTest::addColumn<LineSpans>("spans");
    QTest::addColumn<Groups>("groups");
    const float room = ParagraphDetail::kParagraphWrapSlackLimit * 20;
    QTest::newRow("wrapped paragraph, ragged right, short last line")
        << LineSpans{ { 0, 0, 600 }, { 1, 0, 560 }, { 2, 0, 590 }, { 3, 0, 120 } } << Groups{ { 0, 1, 2, 3 } };
    QTest::newRow("indented first line")
        << LineSpans{ { 0, 40, 600 }, { 1, 0, 590 }, { 2, 0, 580 }, { 3, 0, 200 } } << Groups{ { 0, 1, 2, 3 } };
    QTest::newRow("list rows, long and short")
        << LineSpans{ { 0, 0, 600 }, { 1, 0, 200 }, { 2, 0, 580 }, { 3, 0, 150 } } << Groups{ { 0, 1 }, { 2, 3 } };
    QTest::newRow("short rows under one another")
        << LineSpans{ { 0, 0, 600 }, { 1, 0, 90 }, { 2, 0, 120 }, { 3, 0, 60 } } << Groups{ { 0, 1 }, { 2 }, { 3 } };
    QTest::newRow("a line ending the room short")
        << LineSpans{ { 0, 0, 600 }, { 1, 0, 600 - room }, { 2, 0, 100 } } << Groups{ { 0, 1, 2 } };
    QTest::newRow("a line ending past the room")
        << LineSpans{ { 0, 0, 600 }, { 1, 0, 599 - room }, { 2, 0, 100 } } << Groups{ { 0, 1 }, { 2 } };
    QTest::newRow("centred lines")
        << LineSpans{ { 0, 0, 600 }, { 1, 50, 550 }, { 2, 200, 400 } } << Groups{ { 0, 1, 2 } };
    QTest::newRow("centred, a short line between")
        << LineSpans{ { 0, 0, 600 }, { 1, 250, 350 }, { 2, 100, 500 } } << Groups{ { 0, 1 }, { 2 } };
    QTest::newRow("two boxes on one row are one line")
        << LineSpans{ { 0, 0, 250 }, { 0, 300, 600 }, { 1, 0, 580 }, { 2, 0, 100 } } << Groups{ { 0, 1, 2, 3 } };
    QTest::newRow("lines given bottom up")
        << LineSpans{ { 3, 0, 150 }, { 2, 0, 580 }, { 1, 0, 200 }, { 0, 0, 600 } } << Groups{ { 2, 3 }, { 0, 1 } };
    QTest::newRow("one line") << LineSpans{ { 0, 0, 50 } } << Groups{ { 0 } };
}

void TestZorOcrParagraph::deliberateBreaks()
{
    QFETCH(LineSpans, spans);
    QFETCH(Groups, groups);
    QVector<ParagraphLineGeometry> geometries;
    QVector<int> all;
    for (const QVector<float> &span : spans) {
        ParagraphLineGeometry g;
        g.minAlong = span.at(1);
        g.maxAlong = span.at(2);
        g.minAcross = span.at(0) * 30;
        g.maxAcross = g.minAcross + 20;
        g.centerAlong = (g.minAlong + g.maxAlong) / 2;
        g.centerAcross = g.minAcross + 10;
        g.extentAlong = g.maxAlong - g.minAlong;
        g.extentAcross = 20;
        g.lineHeight = 20;
        all.append(geometries.size());
        geometries.append(g);
    }
    QCOMPARE(ParagraphDetail::CutAtDeliberateBreaks({ all }, geometries), groups);
    // Groups of one line, and lines the geometry does not know, stay.
    Groups singles;
    for (int line : all)
        singles.append(QVector<int>{ line });
    QCOMPARE(ParagraphDetail::CutAtDeliberateBreaks(singles, geometries), singles);
    const Groups unknown{ { 0, int(spans.size()) } };
    QCOMPARE(ParagraphDetail::CutAtDeliberateBreaks(unknown, geometries), unknown);
}

void TestZorOcrParagraph::grouping_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QVector<Edge>>("edges");
    QTest::addColumn<bool>("probabilities");
    QTest::addColumn<Groups>("groups");
    QTest::newRow("all below the threshold") << 3 << QVector<Edge>{ { 0, 1, 0.3f, kPassing, {} }, { 1, 2, 0.4f, kPassing, {} } }
                                             << true << Groups{ { 0 }, { 1 }, { 2 } };
    QTest::newRow("logit 0 is 0.5") << 2 << QVector<Edge>{ { 0, 1, 0.0f, kPassing, {} } } << false << Groups{ { 0 }, { 1 } };
    QTest::newRow("both ways 0.60 and 0.55") << 2 << QVector<Edge>{ { 0, 1, 0.60f, kFailing, {} }, { 1, 0, 0.55f, kFailing, {} } }
                                             << true << Groups{ { 0, 1 } };
    QTest::newRow("both ways 0.70 and 0.45") << 2 << QVector<Edge>{ { 0, 1, 0.70f, kPassing, {} }, { 1, 0, 0.45f, kPassing, {} } }
                                             << true << Groups{ { 0 }, { 1 } };
    QTest::newRow("one edge 0.58") << 2 << QVector<Edge>{ { 0, 1, 0.58f, kPassing, {} } } << true << Groups{ { 0 }, { 1 } };
    QTest::newRow("one edge 0.62, features pass") << 2 << QVector<Edge>{ { 0, 1, 0.62f, kPassing, {} } } << true << Groups{ { 0, 1 } };
    QTest::newRow("one edge 0.62, features fail") << 2 << QVector<Edge>{ { 0, 1, 0.62f, kFailing, {} } } << true
                                                  << Groups{ { 0 }, { 1 } };
    QTest::newRow("edge to itself") << 2 << QVector<Edge>{ { 1, 1, 0.99f, kPassing, {} } } << true << Groups{ { 0 }, { 1 } };
    // Two pairs each merge; one strong link between them is not enough.
    QTest::newRow("one link between two paragraphs") << 4
                                                     << QVector<Edge>{ { 0, 1, 0.9f, kPassing, {} }, { 2, 3, 0.9f, kPassing, {} },
                                                                       { 1, 2, 0.85f, kPassing, {} } }
                                                     << true << Groups{ { 0, 1 }, { 2, 3 } };
}

void TestZorOcrParagraph::grouping()
{
    QFETCH(int, lines);
    QFETCH(QVector<Edge>, edges);
    QFETCH(bool, probabilities);
    QFETCH(Groups, groups);
    ParagraphOnnxResult result;
    const ParagraphGraphInput graph = handMade(lines, edges, result);
    result.outputIsProbability = probabilities;
    QCOMPARE(BuildParagraphGroups(graph, result, ParagraphModelParams()), groups);
    ParagraphModelParams disabled;
    disabled.groupingEnabled = false;
    Groups singles;
    for (int i = 0; i < lines; ++i)
        singles.append(QVector<int>{ i });
    QCOMPARE(BuildParagraphGroups(graph, result, disabled), singles);
}

void TestZorOcrParagraph::groupingSizeMismatch()
{
    ParagraphOnnxResult result;
    const ParagraphGraphInput graph = handMade(2, { { 0, 1, 0.9f, kPassing, {} } }, result);
    result.edgeScores.append(0.1f);
    QVERIFY_EXCEPTION_THROWN(BuildParagraphGroups(graph, result, ParagraphModelParams()), std::runtime_error);
    QCOMPARE(BuildParagraphGroups(handMade(1, {}, result), result, ParagraphModelParams()), (Groups{ { 0 } }));
}

void TestZorOcrParagraph::readingOrderCut()
{
    ParagraphOnnxResult result;
    // Lines 0 and 2 merge while line 1 lies between them and their boxes meet.
    const ParagraphGraphInput graph = handMade(3, { { 0, 2, 0.9f, kPassing, {} } }, result);
    QCOMPARE(BuildParagraphGroups(graph, result, ParagraphModelParams()), (Groups{ { 0 }, { 1 }, { 2 } }));
    // With line 1 in another column, the merge stands and groups follow their roots.
    ParagraphGraphInput apart = graph;
    apart.geometries[1].minAlong = 500;
    apart.geometries[1].maxAlong = 600;
    apart.geometries[1].centerAlong = 550;
    QCOMPARE(BuildParagraphGroups(apart, result, ParagraphModelParams()), (Groups{ { 0, 2 }, { 1 } }));
}

void TestZorOcrParagraph::layoutWithModel()
{
    TextBoxList boxes;
    for (int r = 0; r < 3; ++r) {
        boxes << rectBox(620, 40 + r * 30, 400, 20);
        boxes << rectBox(40, 40 + r * 30, 400, 20);
    }
    ParagraphModelParams params;
    params.modelPath = fixture("paragraph_overlap.onnx");
    const TextBlockList list = ZorOcrLayout(cv::Mat(), boxes, params, Horizontal);
    QCOMPARE(list.blocks.size(), 2);
    QCOMPARE(list.blocks.at(0).textLines.size(), 3);
    QVERIFY(list.blocks.at(0).boundingRect().left() < list.blocks.at(1).boundingRect().left());
    QCOMPARE(list.blocks.at(0).textLines.first().box, rectBox(40, 40, 400, 20));
}

void TestZorOcrParagraph::brokenModelFallsBackToLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("paragraph_recognition.onnx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a model");
    file.close();
    ZorLogCapture log;
    ParagraphModelParams params;
    params.modelPath = path;
    const TextBlockList list = ZorOcrLayout(cv::Mat(), { rectBox(0, 0, 100, 20), rectBox(0, 30, 100, 20) }, params, Horizontal);
    QCOMPARE(list.blocks.size(), 2);
    QCOMPARE(log.count("[ZorOcrLayout] Paragraph model failed"), 1);
}

void TestZorOcrParagraph::modelFoldersShipWithTheProgram()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QCOMPARE(ZorOcrRunner::paragraphModelFolders(),
             (QStringList{ QDir::cleanPath(appDir + "/model"), QDir::cleanPath(appDir + "/../share/zorbel/model") }));
    // A model planted under the working directory is not picked up.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("model"));
    QVERIFY(QFile::copy(fixture("paragraph_overlap.onnx"), dir.filePath("model/paragraph_recognition.onnx")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString found = ZorOcrRunner::findParagraphModel();
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!found.startsWith(dir.path()));
}

QTEST_MAIN(TestZorOcrParagraph)
#include "test_zorocrparagraph.moc"
