#include "zormodeltensor.h"
#include "zorlogcapture.h"

#include <QtTest>

class TestZorModelTensor : public QObject
{
    Q_OBJECT
private slots:
    void addFloat_data();
    void addFloat();
    void addInt64KeepsItsOwnBuffer();
    void getters_data();
    void getters();
    void buffersAreShared();
};

void TestZorModelTensor::addFloat_data()
{
    QTest::addColumn<QVector<qint64>>("shape");
    QTest::addColumn<int>("elements");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("warning");
    QTest::newRow("1x200") << QVector<qint64>{ 1, 200 } << 200 << true << QString();
    QTest::newRow("zero dimension") << QVector<qint64>{ 2, 0, 3 } << 6 << false
                                    << "[ZorModelTensor::addData] Invalid shape dimension: 0";
    QTest::newRow("negative dimension") << QVector<qint64>{ 2, -1 } << 2 << false
                                        << "[ZorModelTensor::addData] Invalid shape dimension: -1";
    QTest::newRow("size mismatch") << QVector<qint64>{ 2, 3 } << 5 << false
                                   << "[ZorModelTensor::addData] Data size does not match shape. Expected element count: 6 but got: 5";
    QTest::newRow("scalar takes one") << QVector<qint64>{} << 1 << true << QString();
    QTest::newRow("scalar rejects two") << QVector<qint64>{} << 2 << false
                                        << "Expected element count: 1 but got: 2";
}

void TestZorModelTensor::addFloat()
{
    QFETCH(QVector<qint64>, shape);
    QFETCH(int, elements);
    QFETCH(bool, accepted);
    QFETCH(QString, warning);
    ZorLogCapture log;
    ZorModelTensor set;
    set.addData(shape, QVector<float>(elements, 1.5f));
    QCOMPARE(set.count, accepted ? 1 : 0);
    QCOMPARE(set.shapes.size(), int(set.count));
    QCOMPARE(set.floatData.size(), int(set.count));
    QCOMPARE(set.int64Data.size(), int(set.count));
    QCOMPARE(set.elementTypes.size(), int(set.count));
    if (accepted) {
        QCOMPARE(set.elementTypes.first(), 1);
        QVERIFY(set.int64Data.first().isEmpty());
        QCOMPARE(set.floatData.first().size(), elements);
        QVERIFY(log.lines().isEmpty());
    } else {
        QCOMPARE(log.count(warning), 1);
    }
}

void TestZorModelTensor::addInt64KeepsItsOwnBuffer()
{
    ZorModelTensor set;
    set.addData({ 2, 2 }, QVector<qint64>{ 1, 2, 3, 4 });
    QCOMPARE(set.count, 1);
    QCOMPARE(set.elementTypes.first(), 7);
    QVERIFY(set.floatData.first().isEmpty());
    QCOMPARE(set.int64Data.first(), (QVector<qint64>{ 1, 2, 3, 4 }));
}

void TestZorModelTensor::getters_data()
{
    ZorModelTensor set;
    set.addData({ 2 }, QVector<float>{ 1.f, 2.f });
    set.addData({ 3 }, QVector<qint64>{ 7, 8, 9 });
    ZorModelTensor shortTypes = set;
    shortTypes.elementTypes.resize(0);

    QTest::addColumn<ZorModelTensor>("set");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector<qint64>>("shape");
    QTest::addColumn<int>("floats");
    QTest::addColumn<int>("int64s");
    QTest::newRow("float tensor") << set << 0 << QVector<qint64>{ 2 } << 2 << 0;
    QTest::newRow("int64 tensor") << set << 1 << QVector<qint64>{ 3 } << 0 << 3;
    QTest::newRow("index -1") << set << -1 << QVector<qint64>{} << 0 << 0;
    QTest::newRow("index == count") << set << 2 << QVector<qint64>{} << 0 << 0;
    QTest::newRow("missing type reads as float") << shortTypes << 0 << QVector<qint64>{ 2 } << 2 << 0;
    QTest::newRow("missing type is never int64") << shortTypes << 1 << QVector<qint64>{ 3 } << 0 << 0;
}

void TestZorModelTensor::getters()
{
    QFETCH(ZorModelTensor, set);
    QFETCH(int, index);
    QFETCH(QVector<qint64>, shape);
    QFETCH(int, floats);
    QFETCH(int, int64s);
    QVector<qint64> gotShape{ 99 };
    QVector<float> gotFloats{ 99.f };
    set.getFloatData(index, gotShape, gotFloats);
    QCOMPARE(gotShape, shape);
    QCOMPARE(gotFloats.size(), floats);
    QVector<qint64> gotInts{ 99 };
    set.getInt64Data(index, gotShape, gotInts);
    QCOMPARE(gotShape, shape);
    QCOMPARE(gotInts.size(), int64s);
}

void TestZorModelTensor::buffersAreShared()
{
    ZorModelTensor set;
    set.addData({ 3 }, QVector<float>{ 1.f, 2.f, 3.f });
    QVector<qint64> shape;
    QVector<float> data;
    set.getFloatData(0, shape, data);
    QCOMPARE(data.constData(), set.floatData.first().constData());
}

QTEST_GUILESS_MAIN(TestZorModelTensor)
#include "test_zormodeltensor.moc"
