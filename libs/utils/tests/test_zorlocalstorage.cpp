#include "zorlocalstorage.h"

#include <QtTest>

class TestZorLocalStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void uninitializedStoreIsNeutral();
    void getSetRemove();
    void valuesSurviveAReload();
    void byteForms_data();
    void byteForms();
    void brokenBytesReadEmpty_data();
    void brokenBytesReadEmpty();

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("LocalStorage.data"); }
};

void TestZorLocalStorage::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(path());
}

void TestZorLocalStorage::cleanup() {}

void TestZorLocalStorage::uninitializedStoreIsNeutral()
{
    ZorLocalStorage store;
    QTest::ignoreMessage(QtWarningMsg, "[ZorLocalStorage::get] LocalStorage not initialized, please call init() first.");
    QCOMPARE(store.get("k", 7), QVariant(7));
    QTest::ignoreMessage(QtWarningMsg, "[ZorLocalStorage::contains] LocalStorage not initialized, please call init() first.");
    QVERIFY(!store.contains("k"));
    QTest::ignoreMessage(QtWarningMsg, "ZorLocalStorage not initialized, please call init() first.");
    store.set("k", 1);
    QTest::ignoreMessage(QtWarningMsg, "ZorLocalStorage not initialized, please call init() first.");
    QVERIFY(!store["k"].isValid());
}

void TestZorLocalStorage::getSetRemove()
{
    ZorLocalStorage store;
    store.init(path());
    QCOMPARE(store.get("absent", "fallback"), QVariant("fallback"));
    QVERIFY(!store["absent"].isValid());

    store.set("AutoSave.FailureDialog.DontAskAgain", true);
    QCOMPARE(store.get("AutoSave.FailureDialog.DontAskAgain").toBool(), true);   // before any save

    store.set("Tutorial/UsedFeatures", QStringList{"pin", "ocr"});
    store.set("Tutorial/Step", 3);
    store.set("TutorialOther", 1);
    store.remove("Tutorial");
    QVERIFY(!store.contains("Tutorial/UsedFeatures"));
    QVERIFY(!store.contains("Tutorial/Step"));
    QVERIFY(store.contains("TutorialOther"));
}

void TestZorLocalStorage::valuesSurviveAReload()
{
    {
        ZorLocalStorage store;
        store.init(path());
        store.set("devID", "{00000000-0000-0000-0000-000000000001}");
        store.set("Tutorial/UsedFeatures", QStringList{"pin"});
        store.save();
    }
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("[Tutorial]"));

    ZorLocalStorage again;
    again.init(path());
    QCOMPARE(again.get("devID").toString(), QString("{00000000-0000-0000-0000-000000000001}"));
    QCOMPARE(again.get("Tutorial/UsedFeatures").toStringList(), QStringList{"pin"});
}

void TestZorLocalStorage::byteForms_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::newRow("empty") << QVariantMap();
    QTest::newRow("flat") << QVariantMap{{"Pos", QPointF(1.5, 2)}, {"ItemID", 42}, {"Text", "héllo"}};
    QTest::newRow("nested") << QVariantMap{{"inner", QVariantMap{{"a", QVariantList{1, "two", 3.0}}}},
                                           {"list", QVariantList{QVariantMap{{"x", 1}}}}};
}

void TestZorLocalStorage::byteForms()
{
    QFETCH(QVariantMap, map);
    QCOMPARE(toQVariantMap(toQByteArray(map)), map);
    const QVariantList list{map, 1, "x"};
    QCOMPARE(toQVariantList(toQByteArray(list)), list);
}

void TestZorLocalStorage::brokenBytesReadEmpty_data()
{
    QTest::addColumn<QByteArray>("mapBytes");
    QTest::addColumn<QByteArray>("listBytes");
    const QByteArray map = toQByteArray(QVariantMap{{"a", 1}, {"b", "text"}});
    const QByteArray list = toQByteArray(QVariantList{1, "text"});
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("count only") << map.left(4) << list.left(4);
    QTest::newRow("cut in a value") << map.left(map.size() - 3) << list.left(list.size() - 3);
    // A corrupt count must not make the reader reserve gigabytes.
    QTest::newRow("huge count") << QByteArray("\x7f\xff\xff\xff", 4) << QByteArray("\x7f\xff\xff\xff", 4);
}

void TestZorLocalStorage::brokenBytesReadEmpty()
{
    QFETCH(QByteArray, mapBytes);
    QFETCH(QByteArray, listBytes);
    QVERIFY(toQVariantMap(mapBytes).isEmpty());
    QVERIFY(toQVariantList(listBytes).isEmpty());
}

QTEST_GUILESS_MAIN(TestZorLocalStorage)
#include "test_zorlocalstorage.moc"
