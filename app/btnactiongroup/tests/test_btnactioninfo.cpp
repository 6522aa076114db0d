#include "btnactioninfo.h"
#include "confstorage.h"

#include <QtTest>

// Button descriptions: where a flags word places a button, and how the
// stored kind keeps its word in the settings store.
class TestBtnActionInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void effectiveArea_data();
    void effectiveArea();
    void rangeListSortsByOrderByte();
    void shadowFlagReachesTheStore();
    void equalWordWritesNothing();
    void initConfWithAnotherDefaultKeepsUpperBits();
    void restoreBringsDefaultsBack();
    void undeclaredKeyKeepsTheWord();
};

void TestBtnActionInfo::effectiveArea_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("area");
    QTest::newRow("first") << 0x10a << 0x100;
    QTest::newRow("second") << 0x214 << 0x200;
    QTest::newRow("hidden") << 0x30a << 0x300;
    QTest::newRow("area code 0 counts as first") << 0x005 << 0x100;
    QTest::newRow("area code 4 counts as first") << 0x405 << 0x100;
    QTest::newRow("area code 255 counts as first") << 0xff05 << 0x100;
    QTest::newRow("shadow bit ignored") << 0x10203 << 0x200;
    QTest::newRow("upper bits ignored") << 0x7f0301 << 0x300;
}

void TestBtnActionInfo::effectiveArea()
{
    QFETCH(int, flags);
    QFETCH(int, area);
    QCOMPARE(int(BtnActionInfo::effectiveArea(flags)), area);
}

void TestBtnActionInfo::rangeListSortsByOrderByte()
{
    BtnActionInfo a(QChar(0xE600), "a", 1, BtnActionInfo::FirstArea, 30);
    BtnActionInfo b(QChar(0xE601), "b", 2, BtnActionInfo::SecondArea, 10);
    BtnActionInfo c(QChar(0xE602), "c", 3, BtnActionInfo::FirstArea, 20);
    BtnActionInfo d(QChar(0xE603), "d", 4, BtnActionInfo::FirstArea, 0);
    d.setAllFlag(0x0005);
    QList<BtnActionInfo *> list{&a, &b, &c, &d};
    QCOMPARE(getBtnActionInfoRangeList(&list, BtnActionInfo::FirstArea), (QList<BtnActionInfo *>{&d, &c, &a}));
    QCOMPARE(getBtnActionInfoRangeList(&list, BtnActionInfo::SecondArea), (QList<BtnActionInfo *>{&b}));
    QVERIFY(getBtnActionInfoRangeList(&list, BtnActionInfo::HideArea).isEmpty());
    QVERIFY(getBtnActionInfoRangeList(&list, BtnActionInfo::AreaFlag(0x400)).isEmpty());
    QList<BtnActionInfo *> empty;
    QVERIFY(getBtnActionInfoRangeList(&empty, BtnActionInfo::FirstArea).isEmpty());
    QCOMPARE(list.first(), &a);
}

void TestBtnActionInfo::shadowFlagReachesTheStore()
{
    BtnActionInfoWithConf info(QStringLiteral("Test.ActBarFlag.Shadow"), QChar(0xE617), "Shadow", 2,
                               BtnActionInfo::SecondArea, 3);
    info.initConf();
    info.setFlag(BtnActionInfo::ShadowFlag, true);
    QCOMPARE(info.flags, 0x10203);
    QCOMPARE(ConfStorage::instance()->get<int>(info.confKey), 0x10203);
    QVERIFY(!info.isEqualToDefault());
    info.setFlag(BtnActionInfo::ShadowFlag, false);
    QCOMPARE(info.flags, 0x0203);
    QCOMPARE(ConfStorage::instance()->get<int>(info.confKey), 0x0203);
    QVERIFY(info.isEqualToDefault());
}

void TestBtnActionInfo::equalWordWritesNothing()
{
    BtnActionInfoWithConf info(QStringLiteral("Test.ActBarFlag.Equal"), QChar(0xE617), "Equal", 2,
                               BtnActionInfo::FirstArea, 50);
    info.initConf();
    int hooks = 0;
    ConfStorage::instance()->setChangeHook(info.confKey, [&hooks](const QString &, const ConfValue *) { ++hooks; });
    info.setAllFlag(0x132);
    QCOMPARE(hooks, 0);
    info.setAllFlag(0x133);
    QCOMPARE(hooks, 1);
}

void TestBtnActionInfo::initConfWithAnotherDefaultKeepsUpperBits()
{
    BtnActionInfoWithConf info(QStringLiteral("Test.ActBarFlag.Translate"), QChar(0xE617), "Translate", 2,
                               BtnActionInfo::FirstArea, 5);
    info.flags |= BtnActionInfo::ShadowFlag;
    info.initConf(BtnActionInfo::SecondArea, 20);
    QCOMPARE(info.flags, 0x10214);
    QCOMPARE(ConfStorage::instance()->get<int>(info.confKey), 0x10214);
    QVERIFY(info.isEqualToDefault());
}

void TestBtnActionInfo::restoreBringsDefaultsBack()
{
    BtnActionInfo plain(QChar(0xE600), "plain", 1, BtnActionInfo::FirstArea, 1);
    BtnActionInfoWithConf hidden(QStringLiteral("Test.ActBarFlag.Print"), QChar(0xE666), "Print", 13,
                                 BtnActionInfo::HideArea, 10);
    BtnActionInfoWithConf pin(QStringLiteral("Test.ActBarFlag.Pin"), QChar(0xE617), "Pin", 2,
                              BtnActionInfo::FirstArea, 50);
    hidden.initConf();
    pin.initConf();
    QList<BtnActionInfo *> plainOnly{&plain};
    QVERIFY(isEqualToDefault(&plainOnly));
    QList<BtnActionInfo *> list{&plain, &hidden, &pin};
    QVERIFY(isEqualToDefault(&list));
    QCOMPARE(hidden.flags, 0x30a);
    hidden.setAllFlag(0x102);
    pin.setFlag(BtnActionInfo::ShadowFlag, true);
    QVERIFY(!isEqualToDefault(&list));
    restoreBtnActionInfoList(&list);
    QVERIFY(isEqualToDefault(&list));
    QCOMPARE(hidden.flags, 0x30a);
    QCOMPARE(pin.flags, 0x132);
    QCOMPARE(plain.flags, 0x101);
}

void TestBtnActionInfo::undeclaredKeyKeepsTheWord()
{
    BtnActionInfoWithConf info(QStringLiteral("Test.ActBarFlag.Never"), QChar(0xE617), "Never", 2,
                               BtnActionInfo::FirstArea, 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key not found.*Test.ActBarFlag.Never")));
    info.setAllFlag(0x202);
    QCOMPARE(info.flags, 0x101);
}

QTEST_GUILESS_MAIN(TestBtnActionInfo)
#include "test_btnactioninfo.moc"
