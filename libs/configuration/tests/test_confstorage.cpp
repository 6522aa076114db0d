#include "confstorage.h"

#include "conftestsupport.h"

#include <QtTest>

class TestConfStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void declaredKeyStartsAtDefault();
    void secondDeclarationKeepsFirstVariable();
    void setStampsCallsHookAndSchedules_data();
    void setStampsCallsHookAndSchedules();
    void undeclaredKeys();
    void wrongTypeStillStamps();
    void setToDefault();
    void setToDefaultOnDefaultKeyOnlyRestartsTimer();
    void hookThatSetsItsOwnKeyRunsOnce();
    void hooksThatSetEachOtherEnd();
    void loadValueFromJson();
    void nullValueKeepsBinding();
    void burstOfChangesWritesOnce();
    void nothingChangedWritesNothing();
    void realTimerSavesAfterDelay();
    void instanceIsOneStore();

private:
    std::unique_ptr<ManualStore> m;
    qint32 m_int = 10;
    bool m_bool = false;
    QString m_text = "a";
};

void TestConfStorage::init()
{
    m = std::make_unique<ManualStore>();
    m_int = 10;
    m_bool = false;
    m_text = "a";
    m->store.addConf("Pin.Size", &m_int);
    m->store.addConf("Pin.Shadow", &m_bool);
    m->store.addConf("Save.Name", &m_text);
}

void TestConfStorage::cleanup() { m.reset(); }

void TestConfStorage::declaredKeyStartsAtDefault()
{
    QCOMPARE(m->secsOf("Pin.Size"), -1);
    QVERIFY(m->hasFlag("Pin.Size", ConfStorage::DefaultFlag));
    QVERIFY(m->store.isDefault("Pin.Size"));
    QVERIFY(m->store.isDefault("Never.Declared"));
    QCOMPARE(m->store.get<qint32>("Pin.Size"), 10);
    QVERIFY(!m->store.mChanged);
}

void TestConfStorage::secondDeclarationKeepsFirstVariable()
{
    qint32 second = 99;
    m->store.addConf("Pin.Size", &second);
    m->store.set<qint32>("Pin.Size", 5);
    QCOMPARE(m_int, 5);
    QCOMPARE(second, 99);
    QVERIFY(m->store.mConfMetas.value("Pin.Size").defaultValue.equals(ConfValue::unbound<qint32>(10)));
}

void TestConfStorage::setStampsCallsHookAndSchedules_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("equalsDefault");
    QTest::newRow("new value") << 12 << false;
    QTest::newRow("same value as now") << 10 << true;
}

void TestConfStorage::setStampsCallsHookAndSchedules()
{
    QFETCH(int, value);
    QFETCH(bool, equalsDefault);
    int hookCalls = 0;
    m->store.setChangeHook("Pin.Size", [&](const QString &key, const ConfValue *changed) {
        ++hookCalls;
        QCOMPARE(key, QString("Pin.Size"));
        QCOMPARE(changed->get<qint32>(), value);
        QCOMPARE(m->secsOf("Pin.Size"), m->nowSecs());   // stamped before the hook runs
    });

    m->store.set<qint32>("Pin.Size", value);
    QCOMPARE(m_int, value);
    QCOMPARE(hookCalls, 1);
    QCOMPARE(m->secsOf("Pin.Size"), m->nowSecs());
    QVERIFY(!m->hasFlag("Pin.Size", ConfStorage::DefaultFlag));
    QCOMPARE(m->store.isDefault("Pin.Size"), equalsDefault);
    QVERIFY(m->store.mChanged);
    QVERIFY(m->timer->isActive());
    QCOMPARE(m->timer->deadline(), m->clockMs + 3000);

    m->advanceMs(3000);
    const QJsonObject saved = QJsonDocument::fromJson([&] {
        QFile file(m->path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }()).object();
    QCOMPARE(saved.value("Pin.Size").toObject().value("v").toInt(), value);
}

void TestConfStorage::undeclaredKeys()
{
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::get key not found:  \"No.Key\"");
    QCOMPARE(m->store.get<QString>("No.Key"), QString());
    QTest::ignoreMessage(QtWarningMsg, "ConfStorage::set key not found:  \"No.Key\"");
    m->store.set<qint32>("No.Key", 1);
    QVERIFY(!m->store.mChanged);
    QVERIFY(!m->timer->isActive());
    m->store.setChangeHook("No.Key", [](const QString &, const ConfValue *) {});
    QVERIFY(!m->store.mConfMetas.contains("No.Key"));
    QCOMPARE(m->store.saveValueToJson("No.Key"), QJsonValue());
}

void TestConfStorage::wrongTypeStillStamps()
{
    int hookCalls = 0;
    m->store.setChangeHook("Pin.Shadow", [&](const QString &, const ConfValue *) { ++hookCalls; });
    QTest::ignoreMessage(QtWarningMsg, "ConfValue::get() type mismatch");
    QCOMPARE(m->store.get<qint32>("Pin.Shadow"), 0);
    QTest::ignoreMessage(QtWarningMsg, "ConfValue::set() type mismatch");
    m->store.set<qint32>("Pin.Shadow", 1);
    QCOMPARE(m_bool, false);
    QCOMPARE(hookCalls, 1);
    QCOMPARE(m->secsOf("Pin.Shadow"), m->nowSecs());
}

void TestConfStorage::setToDefault()
{
    int hookCalls = 0;
    m->store.setChangeHook("Pin.Size", [&](const QString &, const ConfValue *) { ++hookCalls; });
    m->store.set<qint32>("Pin.Size", 30);
    m->advanceMs(5000);
    m->store.mChanged = false;

    m->store.setToDefault("Pin.Size", true);
    QCOMPARE(m_int, 10);
    QCOMPARE(hookCalls, 2);
    QCOMPARE(m->secsOf("Pin.Size"), m->nowSecs());
    QVERIFY(m->hasFlag("Pin.Size", ConfStorage::DefaultFlag));
    QVERIFY(m->store.mChanged);

    m->store.set<qint32>("Pin.Size", 31);
    const qint64 setAt = m->nowSecs();
    m->advanceMs(5000);
    m->store.setToDefault("Pin.Size", false);
    QCOMPARE(m->secsOf("Pin.Size"), setAt);   // not stamped

    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::set key not found:  \"No.Key\"");
    m->store.setToDefault("No.Key", true);
}

void TestConfStorage::setToDefaultOnDefaultKeyOnlyRestartsTimer()
{
    int hookCalls = 0;
    m->store.setChangeHook("Pin.Size", [&](const QString &, const ConfValue *) { ++hookCalls; });
    m->store.setToDefault("Pin.Size", true);
    QCOMPARE(hookCalls, 0);
    QCOMPARE(m->secsOf("Pin.Size"), -1);
    QVERIFY(!m->store.mChanged);
    QVERIFY(m->timer->isActive());
}

void TestConfStorage::hookThatSetsItsOwnKeyRunsOnce()
{
    int hookCalls = 0;
    // Clamps the value by setting its own key: must not call itself again.
    m->store.setChangeHook("Pin.Size", [&](const QString &key, const ConfValue *value) {
        ++hookCalls;
        if (value->get<qint32>() > 100)
            m->store.set<qint32>(key, 100);
    });
    m->store.set<qint32>("Pin.Size", 500);
    QCOMPARE(hookCalls, 1);
    QCOMPARE(m_int, 100);
    m->store.set<qint32>("Pin.Size", 600);
    QCOMPARE(hookCalls, 2);
    QCOMPARE(m_int, 100);
}

void TestConfStorage::hooksThatSetEachOtherEnd()
{
    int sizeCalls = 0;
    int nameCalls = 0;
    m->store.setChangeHook("Pin.Size", [&](const QString &, const ConfValue *value) {
        ++sizeCalls;
        m->store.set<QString>("Save.Name", QString::number(value->get<qint32>()));
    });
    m->store.setChangeHook("Save.Name", [&](const QString &, const ConfValue *value) {
        ++nameCalls;
        m->store.set<qint32>("Pin.Size", value->get<QString>().toInt() + 1);
    });
    m->store.set<qint32>("Pin.Size", 1);
    QCOMPARE(sizeCalls, 1);
    QCOMPARE(nameCalls, 1);
    QCOMPARE(m_text, QString("1"));
    QCOMPARE(m_int, 2);
}

void TestConfStorage::loadValueFromJson()
{
    int hookCalls = 0;
    m->store.setChangeHook("Save.Name", [&](const QString &, const ConfValue *) { ++hookCalls; });
    m->store.loadValueFromJson("Save.Name", QJsonValue("loaded"));
    QCOMPARE(m_text, QString("loaded"));
    QCOMPARE(hookCalls, 1);
    QCOMPARE(m->secsOf("Save.Name"), m->nowSecs());
    QVERIFY(m->store.mChanged);
    QVERIFY(!m->timer->isActive());
    QCOMPARE(m->store.saveValueToJson("Save.Name"), QJsonValue("loaded"));
    m->store.loadValueFromJson("No.Key", QJsonValue(1));   // ignored silently
}

void TestConfStorage::nullValueKeepsBinding()
{
    QTest::ignoreMessage(QtWarningMsg, "[ConfStorage::loadValueFromJson] null value ignored key=Pin.Size");
    m->store.loadValueFromJson("Pin.Size", QJsonValue());
    QCOMPARE(m->secsOf("Pin.Size"), -1);
    m->store.set<qint32>("Pin.Size", 7);
    QCOMPARE(m_int, 7);
    QVERIFY(m->store.mConfValues.value("Pin.Size").isPtr);
}

void TestConfStorage::burstOfChangesWritesOnce()
{
    QVERIFY(!QFile::exists(m->path()));
    for (int i = 0; i < 10; ++i) {
        m->store.set<qint32>("Pin.Size", i);
        m->advanceMs(1000);
        QVERIFY2(!QFile::exists(m->path()), "written during the burst");
    }
    m->advanceMs(1999);   // 2999 ms after the last change
    QVERIFY(!QFile::exists(m->path()));
    m->advanceMs(1);
    QVERIFY(QFile::exists(m->path()));
    QVERIFY(!m->store.mChanged);

    QVERIFY(QFile::remove(m->path()));
    m->advanceMs(60000);
    QVERIFY2(!QFile::exists(m->path()), "written a second time");
}

void TestConfStorage::nothingChangedWritesNothing()
{
    m->store.saveToLocalConfFileLater();
    m->advanceMs(3000);
    QVERIFY(!QFile::exists(m->path()));
    QVERIFY(m->store.saveToLocalConfFile());
    QVERIFY(!QFile::exists(m->path()));
}

void TestConfStorage::realTimerSavesAfterDelay()
{
    // The Qt timer is the one the program runs with: it must reach the save.
    QTemporaryDir dir;
    ConfStorage store;
    qint32 variable = 1;
    store.addConf("Pin.Size", &variable);
    store.mLocalSaveFile = dir.filePath("ZorbelConfig.json");
    store.set<qint32>("Pin.Size", 2);
    QVERIFY(store.saveTimer()->isActive());
    store.saveTimer()->start(1);   // same wiring, without the 3000 ms wait
    QTRY_VERIFY(QFile::exists(store.mLocalSaveFile));
    QVERIFY(!store.mChanged);
}

void TestConfStorage::instanceIsOneStore()
{
    QVERIFY(ConfStorage::instance());
    QCOMPARE(ConfStorage::instance(), ConfStorage::mInstance);
}

QTEST_MAIN(TestConfStorage)
#include "test_confstorage.moc"
