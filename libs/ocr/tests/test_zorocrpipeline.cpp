#include "zorocrtesttext.h"

#include <QtTest>

// The real packed models read real rendered text.
class TestZorOcrPipeline : public QObject
{
    Q_OBJECT
private slots:
    void readsRenderedLines_data();
    void readsRenderedLines();
};

void TestZorOcrPipeline::readsRenderedLines_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("paper");
    QTest::newRow("sans, dark on light") << "DejaVu Sans" << 32 << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("serif, dark on light") << "DejaVu Serif" << 28 << QColor(30, 30, 30) << QColor(250, 248, 240);
    QTest::newRow("sans, light on dark") << "DejaVu Sans" << 30 << QColor(Qt::white) << QColor(40, 44, 52);
}

void TestZorOcrPipeline::readsRenderedLines()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(QColor, ink);
    QFETCH(QColor, paper);
    const QStringList truth{ "Pin 2024 hello", "The quick brown fox jumps over the lazy dog" };
    const QImage image = ZorOcrTestText::render(truth, { family, pixelSize, ink, paper });
    image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                   .filePath(QStringLiteral("ocr-pipeline-%1.png").arg(QTest::currentDataTag()).replace(' ', '_')));
    QCOMPARE(ZorOcrTestText::readLines(image), truth);
}

QTEST_MAIN(TestZorOcrPipeline)
#include "test_zorocrpipeline.moc"
