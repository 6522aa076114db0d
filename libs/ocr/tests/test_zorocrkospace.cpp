#include "zorocrkospace_p.h"
#include "zorocrtestmodels.h"
#include "zorlogcapture.h"

#include <QtTest>

using namespace ZorOcr;

namespace {

// A line whose characters sit side by side, 10 pixels each.
TextLine evenLine(const QString &text)
{
    TextLine line;
    line.text = text;
    for (int i = 0; i < text.size(); ++i) {
        line.leftPos.append(10.f * i);
        line.centerPos.append(10.f * i + 5.f);
        line.rightPos.append(10.f * i + 10.f);
        line.scores.append(0.9f);
    }
    return line;
}

} // namespace

class TestZorOcrKoSpace : public QObject
{
    Q_OBJECT
private slots:
    void boundaries();
    void spacesFromTheModel_data();
    void spacesFromTheModel();
    void longTextsRunInChunks();
    void inputTensor();
    void positionsMissing();
    void positionsOutOfStep();
    void emptyModel();

private:
    QByteArray m_model = ZorOcrTestModels::fixtureBytes("ko_space.onnx");
};

void TestZorOcrKoSpace::boundaries()
{
    ZorOcrKoSpaceImpl impl(m_model);
    TextLine line = evenLine(QString::fromUtf8("가나다"));
    impl.adjustCharBoundaries(&line, { 0 });
    QCOMPARE(line.text, QString::fromUtf8("가 나다"));
    QCOMPARE(line.leftPos, (QVector<float>{ 0.f, 8.f, 12.f, 20.f }));
    QCOMPARE(line.rightPos, (QVector<float>{ 8.f, 12.f, 20.f, 30.f }));
    QCOMPARE(line.centerPos, (QVector<float>{ 4.f, 10.f, 15.f, 25.f }));
    QCOMPARE(line.scores, (QVector<float>{ 0.9f, 1.0f, 0.9f, 0.9f }));
}

void TestZorOcrKoSpace::spacesFromTheModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spaced");
    // The stand-in model wants a space after 마, 바 and 사.
    QTest::newRow("two spaces") << QString::fromUtf8("가나마바다") << QString::fromUtf8("가나마 바 다");
    QTest::newRow("never after the last") << QString::fromUtf8("가나마") << QString::fromUtf8("가나마");
    QTest::newRow("old spaces replaced") << QString::fromUtf8("가 나마바다") << QString::fromUtf8("가나마 바 다");
    QTest::newRow("no space wanted keeps spaces") << QString::fromUtf8("가 나다") << QString::fromUtf8("가 나다");
    QTest::newRow("spaces only") << "   " << "   ";
}

void TestZorOcrKoSpace::spacesFromTheModel()
{
    QFETCH(QString, text);
    QFETCH(QString, spaced);
    ZorOcrKoSpace spacer(m_model);
    TextLine line = evenLine(QString(text).remove(' '));
    line.text = text;
    spacer.process(&line);
    QCOMPARE(line.text, spaced);
    if (text.contains(QString::fromUtf8("마바")))
        QCOMPARE(line.textType, 1);
}

void TestZorOcrKoSpace::longTextsRunInChunks()
{
    QString text(400, QChar(0xAC00)); // 가
    text[197] = QChar(0xB9C8);        // 마 at the end of the first chunk
    text[203] = QChar(0xBC14);        // 바, index 5 of the second chunk
    text[399] = QChar(0xC0AC);        // 사 last: no space after it
    ZorOcrKoSpace spacer(m_model);
    TextLine line = evenLine(text);
    spacer.process(&line);
    QCOMPARE(line.text.size(), 402);
    QCOMPARE(line.text.at(198), QLatin1Char(' '));
    QCOMPARE(line.text.at(205), QLatin1Char(' '));
    QCOMPARE(line.leftPos.size(), 402);
}

void TestZorOcrKoSpace::inputTensor()
{
    ZorOcrKoSpaceImpl impl(m_model);
    QVERIFY(impl.initialized);
    const QString prepared = impl.preprocessText(QString::fromUtf8("가 X"));
    QCOMPARE(prepared, QString::fromUtf8("«가^X»"));
    const ZorModelTensor set = impl.buildInputTensor(prepared);
    QCOMPARE(set.shapes.first(), (QVector<qint64>{ 1, 200 }));
    const QVector<float> &data = set.floatData.first();
    QCOMPARE(data.mid(0, 6), (QVector<float>{ 1.f, 10.f, 3.f, 1949.f, 2.f, 1950.f }));
    QCOMPARE(data.last(), 1950.f);
}

void TestZorOcrKoSpace::positionsMissing()
{
    ZorOcrKoSpace spacer(m_model);
    TextLine line;
    line.text = QString::fromUtf8("가나마바다");
    line.textType = 0;
    ZorLogCapture log;
    spacer.process(&line);
    QCOMPARE(log.count("[ZorOcrKoSpace::AdjustCharBoundaries] Character positions not available"), 1);
    QCOMPARE(line.text, QString::fromUtf8("가나마바다"));
    QCOMPARE(line.textType, 1); // recomputed from the unchanged text
}

void TestZorOcrKoSpace::positionsOutOfStep()
{
    ZorOcrKoSpace spacer(m_model);
    TextLine line = evenLine(QString::fromUtf8("가나마바다"));
    line.leftPos.append(99.f);
    ZorLogCapture log;
    spacer.process(&line);
    QCOMPARE(log.count("[ZorOcrKoSpace::AdjustCharBoundaries] Text length mismatch with position arrays"), 1);
    QCOMPARE(line.text, QString::fromUtf8("가나마바다"));
    QCOMPARE(line.leftPos.size(), 6);
}

void TestZorOcrKoSpace::emptyModel()
{
    ZorLogCapture log;
    ZorOcrKoSpace spacer{ QByteArray() };
    TextLine line = evenLine(QString::fromUtf8("가나마바다"));
    spacer.process(&line);
    QCOMPARE(log.count("[ZorOcrKoSpace::Constructor] Model data is empty"), 1);
    QCOMPARE(log.count("[ZorOcrKoSpace::Process] Implementation not initialized"), 1);
    QCOMPARE(line.text, QString::fromUtf8("가나마바다"));
}

QTEST_GUILESS_MAIN(TestZorOcrKoSpace)
#include "test_zorocrkospace.moc"
