#include "confstorage.h"

#include "conftestsupport.h"
#include "zortesttime.h"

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
    void fontFamilyDefaultsSettle_data();
    void fontFamilyDefaultsSettle();
    void settledFamilyIsTheRestoredDefault();
    void changeCountGrowsWithEveryChange_data();
    void changeCountGrowsWithEveryChange();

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
    ZOR_TRY_VERIFY(QFile::exists(store.mLocalSaveFile));
    QVERIFY(!store.mChanged);
}

void TestConfStorage::instanceIsOneStore()
{
    QVERIFY(ConfStorage::instance());
    QCOMPARE(ConfStorage::instance(), ConfStorage::mInstance);
}

void TestConfStorage::fontFamilyDefaultsSettle_data()
{
    QTest::addColumn<bool>("font");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("markedAfterSettling");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("defaultFamily");
    for (const bool font : {false, true}) {
        const char *kind = font ? "font" : "text";
        QTest::addRow("%s untouched", kind) << font << "" << "untouched" << false << "Settled Sans" << "Settled Sans";
        QTest::addRow("%s declared installed", kind)
            << font << "Installed Serif" << "untouched" << false << "Installed Serif" << "Installed Serif";
        QTest::addRow("%s declared missing", kind)
            << font << "Missing Face" << "untouched" << false << "Settled Sans" << "Settled Sans";
        QTest::addRow("%s loaded", kind) << font << "" << "loaded" << false << "Loaded Serif" << "Settled Sans";
        QTest::addRow("%s set", kind) << font << "" << "set" << false << "Chosen Mono" << "Settled Sans";
        QTest::addRow("%s marked after settling", kind)
            << font << "" << "untouched" << true << "Settled Sans" << "Settled Sans";
    }
}

// A setting declared with no family, or a missing one, takes the settled
// family as its default; the value takes it only where it still is the
// default, with nothing stamped, hooked or saved. A font keeps its size.
void TestConfStorage::fontFamilyDefaultsSettle()
{
    QFETCH(bool, font);
    QFETCH(QString, declared);
    QFETCH(QString, before);
    QFETCH(bool, markedAfterSettling);
    QFETCH(QString, family);
    QFETCH(QString, defaultFamily);

    auto withFamily = [](const QString &name) {
        QFont result(name);
        result.setPixelSize(16);
        return result;
    };
    QFont textFont = withFamily(declared);
    m_text = declared;
    const QString key = font ? QStringLiteral("Pin.Text.Font") : QStringLiteral("Pin.Family");
    if (font)
        m->store.addConf(key, &textFont);
    else
        m->store.addConf(key, &m_text);
    if (!markedAfterSettling)
        m->store.markFontFamilyDefault(key);
    if (before == QLatin1String("loaded")) {
        const QString loaded = QStringLiteral("Loaded Serif");
        m->store.loadValueFromJson(key, font ? ConfValue::unbound(withFamily(loaded)).toJson() : QJsonValue(loaded));
    } else if (before == QLatin1String("set")) {
        const QString chosen = QStringLiteral("Chosen Mono");
        if (font)
            m->store.set(key, withFamily(chosen));
        else
            m->store.set(key, chosen);
    }
    const qint64 stamped = m->secsOf(key);
    const bool changed = m->store.mChanged;
    int hookCalls = 0;
    m->store.setChangeHook(key, [&](const QString &, const ConfValue *) { ++hookCalls; });

    m->store.settleFontFamilies(QStringLiteral("Settled Sans"),
                                [](const QString &name) { return name != QLatin1String("Missing Face"); });
    if (markedAfterSettling)
        m->store.markFontFamilyDefault(key);

    QCOMPARE(font ? textFont.family() : m_text, family);
    if (font)
        QCOMPARE(textFont.pixelSize(), 16);
    const ConfValue fallback = m->store.mConfMetas.value(key).defaultValue;
    QCOMPARE(font ? fallback.get<QFont>().family() : fallback.get<QString>(), defaultFamily);
    QCOMPARE(m->store.isDefault(key), before == QLatin1String("untouched"));
    QCOMPARE(m->secsOf(key), stamped);
    QCOMPARE(m->store.mChanged, changed);
    QCOMPARE(hookCalls, 0);
}

void TestConfStorage::settledFamilyIsTheRestoredDefault()
{
    m_text.clear();
    m->store.addConf("Pin.Family", &m_text);
    m->store.markFontFamilyDefault("Pin.Family");
    m->store.loadValueFromJson("Pin.Family", QJsonValue("Loaded Serif"));
    m->store.settleFontFamilies(QStringLiteral("Settled Sans"), [](const QString &) { return true; });
    m->store.setToDefault("Pin.Family", true);
    QCOMPARE(m_text, QStringLiteral("Settled Sans"));
    QVERIFY(m->store.isDefault("Pin.Family"));
}

// What was built from the settings at one count is stale at another: every
// road that changes a value moves it, reads and a default set on a default do not.
void TestConfStorage::changeCountGrowsWithEveryChange_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<bool>("grows");
    QTest::newRow("set") << 0 << true;
    QTest::newRow("set to the value it holds") << 1 << true;
    QTest::newRow("to default") << 2 << true;
    QTest::newRow("to default on a default") << 3 << false;
    QTest::newRow("value loaded from JSON") << 4 << true;
    QTest::newRow("settings loaded from text") << 5 << true;
    QTest::newRow("get") << 6 << false;
    QTest::newRow("undeclared key set") << 7 << false;
}

void TestConfStorage::changeCountGrowsWithEveryChange()
{
    QFETCH(int, road);
    QFETCH(bool, grows);
    m->store.set("Pin.Size", 12);
    const quint64 before = m->store.changeCount();
    switch (road) {
    case 0: m->store.set("Pin.Size", 13); break;
    case 1: m->store.set("Pin.Size", 12); break;
    case 2: m->store.setToDefault("Pin.Size", true); break;
    case 3: m->store.setToDefault("Pin.Shadow", true); break;
    case 4: m->store.loadValueFromJson("Pin.Size", QJsonValue(20)); break;
    case 5: QVERIFY(m->store.loadConf(QStringLiteral("{}"), ConfStorage::LoadImport)); break;
    case 6: QCOMPARE(m->store.get<qint32>("Pin.Size"), 12); break;
    case 7:
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
        m->store.set("Never.Declared", 1);
        break;
    }
    QCOMPARE(m->store.changeCount() > before, grows);
}

QTEST_MAIN(TestConfStorage)
#include "test_confstorage.moc"
