#include "zormodelrunnerstatsallocator_p.h"
#include "zorlogcapture.h"

#include <QtTest>

namespace {

QString statValue(const OrtKeyValuePairs *pairs, const char *key)
{
    const char *value = Ort::GetApi().GetKeyValue(pairs, key);
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

class TestZorModelRunnerStatsAllocator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freshText();
    void formatBytes_data();
    void formatBytes();
    void countsAllocations();
    void zeroSizeAndNullAreIgnored();
    void unknownPointerWarns();
    void runtimeStats();
};

void TestZorModelRunnerStatsAllocator::initTestCase()
{
    // The wrapper's API pointer is per binary: the test binds its own.
    Ort::InitApi(OrtGetApiBase()->GetApi(23));
}

void TestZorModelRunnerStatsAllocator::freshText()
{
    ZorModelRunnerStatsAllocator allocator;
    QCOMPARE(allocator.statsText(),
             QString("allocator_type=OrtDeviceAllocator, mem_type=OrtMemTypeDefault, Limit=-1, InUse=0.00MB, "
                     "TotalAllocated=0.00MB, MaxInUse=0.00MB, NumAllocs=0, NumReserves=0, MaxAllocSize=0.00MB"));
}

void TestZorModelRunnerStatsAllocator::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5 MiB") << qint64(1572864) << "1.50MB";
    QTest::newRow("zero") << qint64(0) << "0.00MB";
    QTest::newRow("1 GiB") << qint64(1073741824) << "1024.00MB";
    QTest::newRow("negative") << qint64(-5) << "-5";
}

void TestZorModelRunnerStatsAllocator::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ZorModelRunnerStatsAllocator::formatBytesToMbString(bytes), text);
}

void TestZorModelRunnerStatsAllocator::countsAllocations()
{
    ZorModelRunnerStatsAllocator allocator;
    OrtAllocator *ort = &allocator;
    void *first = ort->Alloc(ort, 1 << 20);
    void *second = ort->Alloc(ort, 2 << 20);
    QVERIFY(first && second);
    ort->Free(ort, first);
    void *reserved = ort->Reserve(ort, 512 << 10);
    QVERIFY(reserved);
    QCOMPARE(allocator.statsText(),
             QString("allocator_type=OrtDeviceAllocator, mem_type=OrtMemTypeDefault, Limit=-1, InUse=2.50MB, "
                     "TotalAllocated=3.50MB, MaxInUse=3.00MB, NumAllocs=3, NumReserves=1, MaxAllocSize=2.00MB"));
    ort->Free(ort, second);
    ort->Free(ort, reserved);
}

void TestZorModelRunnerStatsAllocator::zeroSizeAndNullAreIgnored()
{
    ZorModelRunnerStatsAllocator allocator;
    const QString before = allocator.statsText();
    QCOMPARE(allocator.alloc(0, false), nullptr);
    allocator.free(nullptr);
    QCOMPARE(allocator.statsText(), before);
}

void TestZorModelRunnerStatsAllocator::unknownPointerWarns()
{
    ZorModelRunnerStatsAllocator allocator;
    OrtAllocator *defaultAllocator = nullptr;
    Ort::ThrowOnError(Ort::GetApi().GetAllocatorWithDefaultOptions(&defaultAllocator));
    void *foreign = nullptr;
    Ort::ThrowOnError(Ort::GetApi().AllocatorAlloc(defaultAllocator, 64, &foreign));
    const QString before = allocator.statsText();
    ZorLogCapture log;
    allocator.free(foreign); // still handed back to the runtime
    QCOMPARE(log.count("[ZorModelRunnerStatsAllocator::free] Unknown allocation pointer:"), 1);
    QCOMPARE(allocator.statsText(), before);
}

void TestZorModelRunnerStatsAllocator::runtimeStats()
{
    ZorModelRunnerStatsAllocator allocator;
    OrtAllocator *ort = &allocator;
    void *block = ort->Alloc(ort, 1000);
    OrtKeyValuePairs *pairs = nullptr;
    QCOMPARE(ort->GetStats(ort, &pairs), nullptr);
    QVERIFY(pairs);
    QCOMPARE(statValue(pairs, "Limit"), QString("-1"));
    QCOMPARE(statValue(pairs, "InUse"), QString("1000"));
    QCOMPARE(statValue(pairs, "NumAllocs"), QString("1"));
    QCOMPARE(statValue(pairs, "NumArenaExtensions"), QString("0"));
    QCOMPARE(statValue(pairs, "NumArenaShrinkages"), QString("0"));
    QCOMPARE(statValue(pairs, "MaxAllocSize"), QString("1000"));
    Ort::GetApi().ReleaseKeyValuePairs(pairs);
    ort->Free(ort, block);
}

QTEST_GUILESS_MAIN(TestZorModelRunnerStatsAllocator)
#include "test_zormodelrunnerstatsallocator.moc"
