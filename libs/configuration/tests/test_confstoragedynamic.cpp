#include "confstorage.h"

#include "conftestsupport.h"

#include <QtTest>

class TestConfStorageDynamic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createAndRemove();
    void failuresLeaveStoreAsItWas();
    void presetsBeforeLoadOnly();
    void presetMembersStayOutOfTheFile();
    void removedPresetIsNotRecreatedOnLoad();
    void restoreLimitsToItsPrefix();
    void memberMerge_data();
    void memberMerge();
    void memberChangesOfAPull();
    void memberChangesOfTheExportText();
    void markerWithoutClass();

private:
    // "member:<secs>:<s>", "removed:<secs>" or "absent"
    void setState(const QString &key, const QString &state);
    QString stateOf(const QString &key) const;

    std::unique_ptr<ManualStore> m;
    std::unique_ptr<MemberOwner> m_actions;
    std::unique_ptr<MemberOwner> m_groups;
};

void TestConfStorageDynamic::init()
{
    m = std::make_unique<ManualStore>();
    m_actions = std::make_unique<MemberOwner>(&m->store, "Action.", ConfStorage::PlatformFlag);
    m_groups = std::make_unique<MemberOwner>(&m->store, "PinGroup.", ConfStorage::LocalOnlyFlag);
    m->store.addDynamicConfPreset("Action.Screenshot", QJsonObject{{"s", "preset"}});
    m->store.addDynamicConfPreset("PinGroup.default", QJsonObject{{"s", "group"}});
}

void TestConfStorageDynamic::cleanup()
{
    m.reset();
    m_actions.reset();
    m_groups.reset();
}

void TestConfStorageDynamic::setState(const QString &key, const QString &state)
{
    const QStringList parts = state.split(':');
    if (parts[0] == "absent")
        return;
    const qint64 secs = parts[1].toLongLong();
    m->store.createDynamicConf(key, QJsonObject{{"s", parts.value(2, "x")}}, nullptr);
    if (parts[0] == "removed") {
        m->store.removeDynamicConf(key);
        m->store.mRemovedConfs[key] = QDateTime::fromSecsSinceEpoch(secs);
    } else {
        m->store.mConfMetas[key].time = QDateTime::fromSecsSinceEpoch(secs);
    }
}

QString TestConfStorageDynamic::stateOf(const QString &key) const
{
    const bool declared = m->store.mConfValues.contains(key);
    const bool marked = m->store.mRemovedConfs.contains(key);
    if (declared && !marked) {
        QString state = QStringLiteral("member:%1:%2").arg(m->secsOf(key)).arg(m_actions->member(key).value("s").toString());
        if (m->hasFlag(key, ConfStorage::DefaultFlag))
            state += ":default";
        return state;
    }
    if (marked && !declared)
        return QStringLiteral("removed:%1").arg(m->store.mRemovedConfs.value(key).toSecsSinceEpoch());
    return declared ? QStringLiteral("declared and marked") : QStringLiteral("absent");
}

void TestConfStorageDynamic::createAndRemove()
{
    m->store.mChanged = false;
    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "a"}}, nullptr);
    QCOMPARE(m_actions->member("Action.Mine"), (QJsonObject{{"s", "a"}}));
    QCOMPARE(m->secsOf("Action.Mine"), m->nowSecs());
    QVERIFY(m->hasFlag("Action.Mine", ConfStorage::PlatformFlag));
    QVERIFY(!m->hasFlag("Action.Mine", ConfStorage::DefaultFlag));   // no preset: never "default"
    QVERIFY(m->store.mChanged);
    QVERIFY(!m->timer->isActive());   // owners save themselves

    m->advanceMs(2000);
    m->store.removeDynamicConf("Action.Mine");
    QVERIFY(!m_actions->has("Action.Mine"));
    QVERIFY(!m->store.mConfMetas.contains("Action.Mine"));
    QCOMPARE(stateOf("Action.Mine"), QStringLiteral("removed:%1").arg(m->nowSecs()));

    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "b"}}, nullptr);
    QVERIFY(!m->store.mRemovedConfs.contains("Action.Mine"));
}

void TestConfStorageDynamic::failuresLeaveStoreAsItWas()
{
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::createDynamicConf() dynamicConfClass not found:  \"Other.x\"");
    m->store.createDynamicConf("Other.x", QJsonObject(), nullptr);
    QVERIFY(!m->store.mConfValues.contains("Other.x"));

    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "a"}}, nullptr);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::createDynamicConf\\(\\) key already exists:  \"Action\\.idHash="));
    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "b"}}, nullptr);
    QCOMPARE(m_actions->member("Action.Mine"), (QJsonObject{{"s", "a"}}));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::removeDynamicConf\\(\\) key not found:  \"Action\\.idHash="));
    m->store.removeDynamicConf("Action.Nobody");
    QVERIFY(!m->store.mRemovedConfs.contains("Action.Nobody"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::removeDynamicConf\\(\\) dynamicConfClass not found"));
    m->store.removeDynamicConf("Other.x");
}

void TestConfStorageDynamic::presetsBeforeLoadOnly()
{
    m->store.loadLocalConfFile();   // no file: presets are created
    QCOMPARE(m_actions->member("Action.Screenshot"), (QJsonObject{{"s", "preset"}}));
    QVERIFY(m->hasFlag("Action.Screenshot", ConfStorage::DefaultFlag));
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::addDynamicConfPreset() can't add preset after loadLocalConfFile()");
    m->store.addDynamicConfPreset("Action.Late", QJsonObject());
    QVERIFY(!m->store.mDynamicConfPresets.contains("Action.Late"));
}

void TestConfStorageDynamic::presetMembersStayOutOfTheFile()
{
    m->store.loadLocalConfFile();
    QCOMPARE(m->secsOf("Action.Screenshot"), -1);
    QCOMPARE(m->secsOf("PinGroup.default"), -1);
    QVERIFY(m->store.dumpConf(ConfStorage::DumpLocal).isEmpty());
    QVERIFY(!m->store.calcLastConfTime().isValid());
}

void TestConfStorageDynamic::removedPresetIsNotRecreatedOnLoad()
{
    m->store.loadLocalConfFile();
    m->store.removeDynamicConf("Action.Screenshot");
    m->store.mChanged = true;
    QVERIFY(m->store.saveToLocalConfFile());

    const auto previous = reloadFromSameFile(m, [this] { init(); });
    QVERIFY(!m_actions->has("Action.Screenshot"));
    QVERIFY(m->store.mRemovedConfs.contains("Action.Screenshot"));
    QVERIFY(m_groups->has("PinGroup.default"));
}

void TestConfStorageDynamic::restoreLimitsToItsPrefix()
{
    m->store.loadLocalConfFile();
    m->store.set<QJsonObject>("Action.Screenshot", QJsonObject{{"s", "edited"}});
    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "a"}}, nullptr);
    m->store.removeDynamicConf("PinGroup.default");   // the user deleted the default group
    m->advanceMs(1000);

    m->store.restoreDynamicConf("Action.");
    QCOMPARE(m_actions->member("Action.Screenshot"), (QJsonObject{{"s", "preset"}}));
    QVERIFY(m->hasFlag("Action.Screenshot", ConfStorage::DefaultFlag));
    QCOMPARE(stateOf("Action.Mine"), QStringLiteral("removed:%1").arg(m->nowSecs()));
    QVERIFY2(!m_groups->has("PinGroup.default"), "restoring actions brought back a deleted pin group");
    QVERIFY(m->store.mRemovedConfs.contains("PinGroup.default"));

    m->store.restoreDynamicConf("PinGroup.");
    QVERIFY(m_groups->has("PinGroup.default"));
}

void TestConfStorageDynamic::memberMerge_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("loadType");
    QTest::addColumn<QString>("after");

    const int local = ConfStorage::LoadLocal;
    QTest::newRow("older copy keeps removal") << "Action.A" << "removed:2000" << QByteArray(R"({"t":1000,"v":{"s":"b"}})") << local << "removed:2000";
    QTest::newRow("newer copy brings member back") << "Action.A" << "removed:2000" << QByteArray(R"({"t":3000,"v":{"s":"b"}})") << local << "member:3000:b";
    QTest::newRow("newer removal removes") << "Action.A" << "member:1000:a" << QByteArray(R"({"d":2000})") << local << "removed:2000";
    QTest::newRow("older removal ignored") << "Action.A" << "member:3000:a" << QByteArray(R"({"d":2000})") << local << "member:3000:a";
    QTest::newRow("removal with a value is a removal") << "Action.A" << "member:1000:a" << QByteArray(R"({"d":2000,"v":{"s":"b"}})") << local << "removed:2000";
    QTest::newRow("equal time ignored") << "Action.A" << "member:2000:a" << QByteArray(R"({"t":2000,"v":{"s":"b"}})") << local << "member:2000:a";
    QTest::newRow("newer value applied") << "Action.A" << "member:1000:a" << QByteArray(R"({"t":2000,"v":{"s":"b"}})") << local << "member:2000:b";
    QTest::newRow("copy of absent member creates it") << "Action.A" << "absent" << QByteArray(R"({"t":1500,"v":{"s":"b"}})") << local << "member:1500:b";
    QTest::newRow("removal of absent member marks it") << "Action.A" << "absent" << QByteArray(R"({"d":1500})") << local << "removed:1500";
    QTest::newRow("time beyond 32 bits") << "Action.A" << "removed:2000" << QByteArray(R"({"t":4102444800,"v":{"s":"b"}})") << local << "member:4102444800:b";
    QTest::newRow("reset of changed preset member") << "Action.Screenshot" << "member:1000:b" << QByteArray(R"({"t":2000})") << local << "member:2000:preset:default";
    QTest::newRow("reset of absent preset member") << "Action.Screenshot" << "absent" << QByteArray(R"({"t":2000})") << local << "member:2000:preset:default";
    QTest::newRow("reset of member without preset") << "Action.A" << "absent" << QByteArray(R"({"t":2000})") << local << "absent";
    QTest::newRow("null value ignored") << "Action.A" << "member:1000:a" << QByteArray(R"({"t":2000,"v":null})") << local << "member:1000:a";
    QTest::newRow("bad time on a copy") << "Action.A" << "member:1000:a" << QByteArray(R"({"t":9.2e18,"v":{"s":"b"}})") << local << "member:1000:a";
    QTest::newRow("bad time on a removal") << "Action.A" << "member:1000:a" << QByteArray(R"({"d":1e300})") << local << "member:1000:a";
    QTest::newRow("bad time on a removed member") << "Action.A" << "removed:1000" << QByteArray(R"({"t":-5,"v":{"s":"b"}})") << local << "removed:1000";
    QTest::newRow("import of platform member") << "Action.A" << "member:1000:a" << QByteArray(R"({"t":2000,"v":{"s":"b"}})") << int(ConfStorage::LoadImport) << "member:2000:b";
    QTest::newRow("synced copy without time ignored") << "Action.A" << "member:1000:a" << QByteArray(R"({"v":{"s":"b"}})") << int(ConfStorage::LoadSync) << "member:1000:a";
    QTest::newRow("synced removal applied") << "Action.A" << "member:1000:a" << QByteArray(R"({"d":2000})") << int(ConfStorage::LoadSync) << "removed:2000";
    QTest::newRow("imported reset ignored") << "Action.Screenshot" << "member:1000:b" << QByteArray(R"({"t":2000})") << int(ConfStorage::LoadImport) << "member:1000:b";
}

void TestConfStorageDynamic::memberMerge()
{
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QByteArray, entry);
    QFETCH(int, loadType);
    QFETCH(QString, after);

    setState(key, before);
    if (after == "absent" && before == "absent")
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::set key not found:"));
    if (entry.contains("null"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ConfStorage::loadSingleConf\\] null value ignored key=Action\\.idHash="));
    if (QByteArray(QTest::currentDataTag()).startsWith("bad time"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ConfStorage::loadSingleConf\\] time out of range ignored key=Action\\.idHash="));
    m->store.loadSingleConf(key + "#s.linux", jsonValue(entry), ConfStorage::LoadConfType(loadType));
    QCOMPARE(stateOf(key), after);
}

void TestConfStorageDynamic::memberChangesOfAPull()
{
    const auto setUpLocalMembers = [this] {
        setState("Action.Edited", "member:1000:a");
        setState("Action.Same", "member:1000:s");
        setState("Action.Older", "member:3000:o");
        setState("Action.Gone", "member:1000:g");
        setState("Action.Screenshot", "member:1000:custom");
    };
    setUpLocalMembers();
    const QJsonObject upload = jsonObject(R"({
        "Action.New#s.linux": {"t": 2000, "v": {"s": "rm -rf"}},
        "Action.Edited#s.linux": {"t": 2000, "v": {"s": "b"}},
        "Action.Same#s.linux": {"t": 2000, "v": {"s": "s"}},
        "Action.Older#s.linux": {"t": 2000, "v": {"s": "x"}},
        "Action.Gone#s.linux": {"d": 2000},
        "Action.Screenshot#s.linux": {"t": 2000},
        "Action.Foreign#s.mac": {"t": 2000, "v": {"s": "x"}},
        "PinGroup.g#s.linux": {"t": 2000, "v": {"s": "x"}}
    })");

    ConfStorage::MemberChanges expected;
    expected.added = QStringList{"Action.New"};
    expected.changed = QStringList{"Action.Edited", "Action.Screenshot"};
    const ConfStorage::MemberChanges preview = m->store.previewMemberChanges(upload, ConfStorage::LoadSync, "Action.");
    QCOMPARE(preview.added, expected.added);
    QCOMPARE(preview.changed, expected.changed);
    QVERIFY(!m_actions->has("Action.New"));   // a preview applies nothing
    QCOMPARE(m_actions->member("Action.Edited").value("s").toString(), QString("a"));

    m->store.loadConf(upload, ConfStorage::LoadSync);
    const ConfStorage::MemberChanges done = m->store.lastLoadMemberChanges("Action.");
    QCOMPARE(done.added, expected.added);
    QCOMPARE(done.changed, expected.changed);
    QCOMPARE(m_actions->member("Action.New").value("s").toString(), QString("rm -rf"));
    QVERIFY(m->store.lastLoadMemberChanges("PinGroup.").isEmpty());

    // Leaving the reported members out keeps them from taking effect.
    auto previous = std::move(m);
    init();
    setUpLocalMembers();
    QJsonObject declined = upload;
    for (const QString &key : expected.added + expected.changed)
        declined.remove(key + "#s.linux");
    QVERIFY(m->store.previewMemberChanges(declined, ConfStorage::LoadSync, "Action.").isEmpty());
    m->store.loadConf(declined, ConfStorage::LoadSync);
    QVERIFY(!m_actions->has("Action.New"));
    QCOMPARE(m_actions->member("Action.Edited").value("s").toString(), QString("a"));
}

void TestConfStorageDynamic::memberChangesOfTheExportText()
{
    setState("Action.Edited", "member:1000:a");
    const QString text = QStringLiteral(R"({"Action.Edited#s.linux":{"v":{"s":"b"}},"Action.New#s.linux":{"v":{"s":"n"}}})");
    const ConfStorage::MemberChanges preview = m->store.previewMemberChanges(text, ConfStorage::LoadImport, "Action.");
    QCOMPARE(preview.added, QStringList{"Action.New"});
    QCOMPARE(preview.changed, QStringList{"Action.Edited"});
    QVERIFY(m->store.loadConf(text, ConfStorage::LoadImport));
    QVERIFY(m->store.lastLoadMemberChanges("Action.") == preview);
    QVERIFY(m->store.previewMemberChanges(QStringLiteral("not json"), ConfStorage::LoadImport, "Action.").isEmpty());
}

void TestConfStorageDynamic::markerWithoutClass()
{
    m->store.mRemovedConfs.insert("Loose.Key", QDateTime::fromSecsSinceEpoch(5));
    QTest::ignoreMessage(QtCriticalMsg, "dumpConf findDynamicConfClass error :  \"Loose.Key\"");
    QCOMPARE(m->store.dumpConf(ConfStorage::DumpLocal).value("Loose.Key").toObject(), (QJsonObject{{"d", 5}}));
}

QTEST_MAIN(TestConfStorageDynamic)
#include "test_confstoragedynamic.moc"
