#include "zorocrmodels.h"
#include "zorocrparagraphsamples.h"
#include "zorocrtesttext.h"

#include <QtTest>

using namespace ZorOcr;

// The paragraph model the build puts beside the OCR models: its metadata,
// and how it groups the lines of drawn pages it was not trained on (seed 2;
// scripts/make-paragraph-model.py trains on seed 1) into paragraphs, as
// pairs of lines found in one paragraph against pairs that are.
class TestZorOcrParagraphModel : public QObject
{
    Q_OBJECT
private slots:
    void shipsBesideTheOcrModels();
    void groupsHeldOutPages_data();
    void groupsHeldOutPages();
};

namespace {

const QString kModel = QStringLiteral(ZOR_TEST_MODEL_DIR "/paragraph_recognition.onnx");

QString detectionModel()
{
    return ZorOcrTestText::modelPath(getModelParams(QStringLiteral("en-us")).detModelFileName);
}

} // namespace

void TestZorOcrParagraphModel::shipsBesideTheOcrModels()
{
    QVERIFY2(QFileInfo(kModel).isFile(), qPrintable(kModel));
    const ZorOcrParagraphSamples::Sample sample =
        ZorOcrParagraphSamples::read(ZorOcrParagraphPages::page(2, 0), detectionModel());
    QVERIFY(sample.graph.edges.size() > 0);
    ParagraphModelParams params;
    params.modelPath = kModel;
    const ParagraphOnnxResult result = RunParagraphOnnx(sample.graph, params);
    QCOMPARE(result.edgeScores.size(), sample.graph.edges.size());
    QVERIFY(result.hasClusteringThreshold);
    QVERIFY(result.clusteringThreshold > 0.0f && result.clusteringThreshold < 1.0f);
    QVERIFY(result.outputIsProbability);
    for (float score : result.edgeScores)
        QVERIFY(score >= 0.0f && score <= 1.0f);
}

// Screens: the few lines of a wrapped description came apart more often
// than a document's paragraphs (recall 0.91 at the model's threshold).
void TestZorOcrParagraphModel::groupsHeldOutPages_data()
{
    QTest::addColumn<int>("kind"); // page index modulo 3: 0, 1 documents, 2 screens
    QTest::addColumn<double>("precision");
    QTest::addColumn<double>("recall");
    QTest::newRow("documents") << 0 << 0.95 << 0.95;
    QTest::newRow("screens") << 2 << 0.95 << 0.9;
}

void TestZorOcrParagraphModel::groupsHeldOutPages()
{
    QFETCH(int, kind);
    QFETCH(double, precision);
    QFETCH(double, recall);
    ParagraphModelParams params;
    params.modelPath = kModel;
    ZorOcrParagraphSamples::PairCounts counts;
    for (int index = 0; index < 90; ++index) {
        if ((index % 3 == 2) != (kind == 2))
            continue;
        const ZorOcrParagraphPages::Page page = ZorOcrParagraphPages::page(2, index);
        if (index < 3)
            page.image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                                .filePath(QStringLiteral("ocr-paragraph-page-%1.png").arg(index)));
        const ZorOcrParagraphSamples::Sample sample = ZorOcrParagraphSamples::read(page, detectionModel());
        if (sample.graph.edges.isEmpty())
            continue;
        const ParagraphOnnxResult result = RunParagraphOnnx(sample.graph, params);
        ZorOcrParagraphSamples::countPairs(sample.paragraphs, BuildParagraphGroups(sample.graph, result, params),
                                           counts);
    }
    qInfo("pairs in one paragraph: %lld true, %lld found, %lld both; precision %.4f, recall %.4f", counts.truePairs,
          counts.foundPairs, counts.bothPairs, counts.precision(), counts.recall());
    QVERIFY(counts.truePairs > 100);
    QVERIFY2(counts.precision() >= precision, qPrintable(QString::number(counts.precision())));
    QVERIFY2(counts.recall() >= recall, qPrintable(QString::number(counts.recall())));
}

QTEST_MAIN(TestZorOcrParagraphModel)
#include "test_zorocrparagraphmodel.moc"
