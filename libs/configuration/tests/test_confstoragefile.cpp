#include "confstorage.h"

#include "conftestsupport.h"
#include "kvconfmanage.h"

#include "zorchmodrefusal.h"
#include "zorfatmount.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

class TestConfStorageFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void goldenLocalFile();
    void loadRoundTrip();
    void mergeRule_data();
    void mergeRule();
    void syncAndImportRules_data();
    void syncAndImportRules();
    void startUpAppliesEveryEntry();
    void forms_data();
    void forms();
    void exportImportNeverResets();
    void importRespectsLocalOnly_data();
    void importRespectsLocalOnly();
    void importOfBrokenText();
    void textKeyKeepsWhatItShows_data();
    void textKeyKeepsWhatItShows();
    void nullTextSurvivesASave();
    void migrations_data();
    void migrations();
    void preprocessingRunsOnLocalFileOnly();
    void corruptFileIsMovedAside_data();
    void corruptFileIsMovedAside();
    void unmovableCorruptFileIsNeverSavedOver();
    void failingWriteLosesNothing();
    void failedSaveIsReportedOncePerRun_data();
    void failedSaveIsReportedOncePerRun();
    void unreadOlderFileIsReadAgain();
    void savedWhereModesAreNotHeld_data();
    void savedWhereModesAreNotHeld();
    void keptAcrossARestartOnAFatHome();
    void missingPath();
    void lastChangeTime();

private:
    void declareKeys(ConfStorage &store);
    void buildGoldenState();
    QByteArray readFile(const QString &path);

    std::unique_ptr<ManualStore> m;
    std::unique_ptr<MemberOwner> m_actions;
    std::unique_ptr<MemberOwner> m_groups;
    qint32 m_size = 10;
    QString m_alpha = "x";
    QColor m_color = Qt::black;
    QString m_name = "shot";
    QStringList m_ignored;
    qreal m_ratio = 1.0;
    bool m_shadow = true;
    bool m_untouched = false;
    QKeySequence m_key;
    QString m_currentGroup;
    qint32 m_late = 0;
    qint32 m_epoch = 0;
    qint32 m_afterSave = 0;
    bool m_textSelectable = false;
};

void TestConfStorageFile::declareKeys(ConfStorage &store)
{
    store.addConf("Pin.Size", &m_size);
    store.addConf("Pin.alpha", &m_alpha);
    store.addConf("Pin.Color", &m_color);
    store.addConf("Save.Name", &m_name);
    store.addConf("Shortcut.IgnoreProcessList", &m_ignored);
    store.mConfMetas["Shortcut.IgnoreProcessList"].flags |= ConfStorage::PlatformFlag;
    store.addConf("Mark.Ratio", &m_ratio);
    store.addConf("Pin.Shadow", &m_shadow);
    store.addConf("Pin.Untouched", &m_untouched);
    store.addConf("Screenshot.Key", &m_key);
    store.addConf("PinGroup.Config.CurrentID", &m_currentGroup);
    store.mConfMetas["PinGroup.Config.CurrentID"].flags |= ConfStorage::LocalOnlyFlag;
    store.addConf("Late.Key", &m_late);
    store.addConf("Epoch.Key", &m_epoch);
    store.addConf("Save.AfterSaveActions", &m_afterSave);
    store.addConf("Pin.defalutTextSelectable", &m_textSelectable);
}

void TestConfStorageFile::init()
{
    m = std::make_unique<ManualStore>();
    m_actions = std::make_unique<MemberOwner>(&m->store, "Action.", ConfStorage::PlatformFlag);
    m_groups = std::make_unique<MemberOwner>(&m->store, "PinGroup.", ConfStorage::LocalOnlyFlag);
    m_size = 10;
    m_alpha = "x";
    m_color = Qt::black;
    m_name = "shot";
    m_ignored.clear();
    m_ratio = 1.0;
    m_shadow = true;
    m_untouched = false;
    m_key = QKeySequence();
    m_currentGroup.clear();
    m_late = 0;
    m_epoch = 0;
    m_afterSave = 0;
    m_textSelectable = false;
    declareKeys(m->store);
}

void TestConfStorageFile::cleanup()
{
    m.reset();
    m_actions.reset();
    m_groups.reset();
}

QByteArray TestConfStorageFile::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// One key of every kind of entry the file holds, each stamped a second apart.
void TestConfStorageFile::buildGoldenState()
{
    ConfStorage &store = m->store;
    store.set<qint32>("Pin.Size", 12);
    m->advanceMs(1000);
    store.set<QString>("Pin.alpha", "y");
    store.set<QColor>("Pin.Color", QColor(255, 0, 0, 128));
    m->advanceMs(1000);
    store.set<QString>("Save.Name", QStringLiteral("Grüße \"quoted\""));
    store.set<QStringList>("Shortcut.IgnoreProcessList", {"gimp", "krita"});
    store.set<qreal>("Mark.Ratio", 0.5);
    store.set<bool>("Pin.Shadow", false);
    m->advanceMs(1000);
    store.setToDefault("Pin.Shadow", true);
    store.set<QKeySequence>("Screenshot.Key", QKeySequence("Ctrl+Shift+A"));
    store.set<QString>("PinGroup.Config.CurrentID", "g1");
    store.createDynamicConf("PinGroup.g1", QJsonObject{{"name", "G"}}, nullptr);
    store.createDynamicConf("Action.Mine", QJsonObject{{"script", "zorbel.pin()"}}, nullptr);
    m->advanceMs(1000);
    store.removeDynamicConf("Action.Mine");

    m->setSecs(4102444800);   // 2100-01-01, beyond 32-bit seconds
    store.set<qint32>("Late.Key", 1);
    m->setSecs(0);
    store.set<qint32>("Epoch.Key", 1);
}

void TestConfStorageFile::goldenLocalFile()
{
    buildGoldenState();
    QVERIFY(m->store.saveToLocalConfFile());
    const QByteArray written = readFile(m->path());
    const QByteArray golden = readFile(QStringLiteral(ZORBEL_TEST_DATA_DIR "/golden_local.json"));
    QVERIFY(!golden.isEmpty());
    if (written != golden)
        qWarning().noquote() << "written:" << QString::fromUtf8(written);
    QCOMPARE(written, golden);
}

void TestConfStorageFile::loadRoundTrip()
{
    buildGoldenState();
    QVERIFY(m->store.saveToLocalConfFile());

    // A second run: fresh variables at their defaults, the same declarations.
    const auto previous = reloadFromSameFile(m, [this] { init(); });

    QCOMPARE(m_size, 12);
    QCOMPARE(m_alpha, QString("y"));
    QCOMPARE(m_color, QColor(255, 0, 0, 128));
    QCOMPARE(m_name, QStringLiteral("Grüße \"quoted\""));
    QCOMPARE(m_ignored, (QStringList{"gimp", "krita"}));
    QCOMPARE(m_ratio, 0.5);
    QCOMPARE(m_shadow, true);
    QVERIFY(m->hasFlag("Pin.Shadow", ConfStorage::DefaultFlag));
    QCOMPARE(m->secsOf("Pin.Shadow"), ManualStore::kStartSecs + 3);
    QCOMPARE(m_key, QKeySequence("Ctrl+Shift+A"));
    QCOMPARE(m_currentGroup, QString("g1"));
    QCOMPARE(m_groups->member("PinGroup.g1"), (QJsonObject{{"name", "G"}}));
    QVERIFY(!m_actions->has("Action.Mine"));
    QCOMPARE(m->store.mRemovedConfs.value("Action.Mine").toSecsSinceEpoch(), ManualStore::kStartSecs + 4);
    QCOMPARE(m_late, 1);
    QCOMPARE(m->secsOf("Late.Key"), Q_INT64_C(4102444800));
    QCOMPARE(m_epoch, 0);
    QCOMPARE(m->secsOf("Pin.Untouched"), -1);
    QVERIFY(!m->store.mChanged);
    QVERIFY(m->store.mLocalFileLoaded);

    // Saving what was loaded gives the same bytes.
    m->store.mChanged = true;
    QVERIFY(m->store.saveToLocalConfFile());
    QCOMPARE(readFile(m->path()), readFile(QStringLiteral(ZORBEL_TEST_DATA_DIR "/golden_local.json")));
}

void TestConfStorageFile::mergeRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<qint64>("expectedSecs");   // -2: the current time
    QTest::addColumn<bool>("expectedDefault");

    // In memory: Pin.Size = 20, changed at 2_000_000_000 (2033).
    QTest::newRow("equal time ignored") << "Pin.Size" << QByteArray(R"({"t":2000000000,"v":5})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("one second newer applied") << "Pin.Size" << QByteArray(R"({"t":2000000001,"v":5})") << 5 << Q_INT64_C(2000000001) << false;
    QTest::newRow("older ignored") << "Pin.Size" << QByteArray(R"({"t":1999999999,"v":5})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("no time applies now") << "Pin.Size" << QByteArray(R"({"v":5})") << 5 << Q_INT64_C(-2) << false;
    QTest::newRow("time beyond 32 bits") << "Pin.Size" << QByteArray(R"({"t":4102444800,"v":5})") << 5 << Q_INT64_C(4102444800) << false;
    QTest::newRow("reset entry") << "Pin.Size" << QByteArray(R"({"t":2000000001})") << 10 << Q_INT64_C(2000000001) << true;
    QTest::newRow("older reset ignored") << "Pin.Size" << QByteArray(R"({"t":1999999999})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("null value ignored") << "Pin.Size" << QByteArray(R"({"t":2000000001,"v":null})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("not an object") << "Pin.Size" << QByteArray("5") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("own platform suffix") << "Pin.Size#s.linux" << QByteArray(R"({"t":2000000001,"v":5})") << 5 << Q_INT64_C(2000000001) << false;
    QTest::newRow("other platform suffix") << "Pin.Size#s.mac" << QByteArray(R"({"t":2000000001,"v":5})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("undeclared key") << "Pin.Other" << QByteArray(R"({"t":2000000001,"v":5})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("last second of year 9999 applied") << "Pin.Size" << QByteArray(R"({"t":253402300799,"v":5})") << 5 << Q_INT64_C(253402300799) << false;
    // Times without a 64-bit second count that survives a save are ignored.
    QTest::newRow("bad time 1e300") << "Pin.Size" << QByteArray(R"({"t":1e300,"v":42})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("bad time 9.2e18") << "Pin.Size" << QByteArray(R"({"t":9.2e18,"v":42})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("bad time after year 9999") << "Pin.Size" << QByteArray(R"({"t":253402300800,"v":42})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("bad time negative") << "Pin.Size" << QByteArray(R"({"t":-1,"v":42})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("bad time as text") << "Pin.Size" << QByteArray(R"({"t":"2000000001","v":42})") << 20 << Q_INT64_C(2000000000) << false;
    QTest::newRow("bad time on a reset") << "Pin.Size" << QByteArray(R"({"t":1e300})") << 20 << Q_INT64_C(2000000000) << false;
}

void TestConfStorageFile::mergeRule()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, entry);
    QFETCH(int, expectedValue);
    QFETCH(qint64, expectedSecs);
    QFETCH(bool, expectedDefault);

    m->setSecs(2000000000);
    m->store.set<qint32>("Pin.Size", 20);
    m->advanceMs(3000);   // saved; the load must not schedule a save of its own
    m->setSecs(2100000000);
    int hookCalls = 0;
    m->store.setChangeHook("Pin.Size", [&](const QString &, const ConfValue *) { ++hookCalls; });

    if (entry.contains("null"))
        QTest::ignoreMessage(QtWarningMsg, "[ConfStorage::loadSingleConf] null value ignored key=Pin.Size");
    if (QByteArray(QTest::currentDataTag()).startsWith("bad time"))
        QTest::ignoreMessage(QtWarningMsg, "[ConfStorage::loadSingleConf] time out of range ignored key=Pin.Size");
    m->store.loadSingleConf(name, jsonValue(entry), ConfStorage::LoadLocal);

    QCOMPARE(m_size, expectedValue);
    QCOMPARE(m->secsOf("Pin.Size"), expectedSecs == -2 ? m->nowSecs() : expectedSecs);
    QCOMPARE(m->hasFlag("Pin.Size", ConfStorage::DefaultFlag), expectedDefault);
    QCOMPARE(hookCalls, expectedValue != 20 ? 1 : 0);
    QVERIFY(m->store.mConfValues.value("Pin.Size").isPtr);
}

void TestConfStorageFile::syncAndImportRules_data()
{
    QTest::addColumn<int>("loadType");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<qint64>("expectedSecs");   // -2: the current time
    QTest::addColumn<QString>("warning");

    const int sync = ConfStorage::LoadSync;
    const int import = ConfStorage::LoadImport;
    const QString noTime = "[ConfStorage::loadSingleConf] synced entry without a change time ignored key=Pin.Size";
    const QString noValue = "[ConfStorage::loadSingleConf] imported entry without a value ignored key=Pin.Size";
    // In memory: Pin.Size = 20, changed at 2_000_000_000.
    QTest::newRow("sync: value without time ignored") << sync << QByteArray(R"({"v":5})") << 20 << Q_INT64_C(2000000000) << noTime;
    QTest::newRow("sync: empty entry ignored") << sync << QByteArray("{}") << 20 << Q_INT64_C(2000000000) << noTime;
    QTest::newRow("sync: newer value applied") << sync << QByteArray(R"({"t":2000000001,"v":5})") << 5 << Q_INT64_C(2000000001) << QString();
    QTest::newRow("sync: newer reset applied") << sync << QByteArray(R"({"t":2000000001})") << 10 << Q_INT64_C(2000000001) << QString();
    QTest::newRow("import: value without time applied now") << import << QByteArray(R"({"v":5})") << 5 << Q_INT64_C(-2) << QString();
    QTest::newRow("import: newer reset ignored") << import << QByteArray(R"({"t":2000000001})") << 20 << Q_INT64_C(2000000000) << noValue;
    QTest::newRow("import: empty entry ignored") << import << QByteArray("{}") << 20 << Q_INT64_C(2000000000) << noValue;
}

void TestConfStorageFile::syncAndImportRules()
{
    // A synced entry is ordered by its own time or not at all; an imported
    // one may win without a time, but never empties a value.
    QFETCH(int, loadType);
    QFETCH(QByteArray, entry);
    QFETCH(int, expectedValue);
    QFETCH(qint64, expectedSecs);
    QFETCH(QString, warning);
    m->setSecs(2000000000);
    m->store.set<qint32>("Pin.Size", 20);
    m->advanceMs(3000);
    m->setSecs(2100000000);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    m->store.loadSingleConf("Pin.Size", jsonValue(entry), ConfStorage::LoadConfType(loadType));
    QCOMPARE(m_size, expectedValue);
    QCOMPARE(m->secsOf("Pin.Size"), expectedSecs == -2 ? m->nowSecs() : expectedSecs);
}

void TestConfStorageFile::startUpAppliesEveryEntry()
{
    // Nothing changed yet: every entry wins, whatever its time.
    m->store.loadConf(jsonObject(R"({"Pin.Size":{"t":1,"v":3},"Save.Name":{"t":5}})"), ConfStorage::LoadLocal);
    QCOMPARE(m_size, 3);
    QCOMPARE(m->secsOf("Pin.Size"), 1);
    QCOMPARE(m->secsOf("Save.Name"), 5);
    QVERIFY(m->hasFlag("Save.Name", ConfStorage::DefaultFlag));
}

void TestConfStorageFile::forms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("local") << int(ConfStorage::DumpLocal)
                           << QByteArray(R"({"Action.Gone#s.linux":{"d":1700000003},)"
                                         R"("Action.Mine#s.linux":{"t":1700000001,"v":{"s":"a"}},)"
                                         R"("Pin.Shadow":{"t":1700000002},"Pin.Size":{"t":1700000000,"v":12},)"
                                         R"("PinGroup.Config.CurrentID":{"t":1700000000,"v":"g1"},)"
                                         R"("PinGroup.g2":{"d":1700000003},)"
                                         R"("Shortcut.IgnoreProcessList#s.linux":{"t":1700000000,"v":["gimp"]}})");
    QTest::newRow("sync") << int(ConfStorage::DumpSync)
                          << QByteArray(R"({"Action.Gone#s.linux":{"d":1700000003},)"
                                        R"("Action.Mine#s.linux":{"t":1700000001,"v":{"s":"a"}},)"
                                        R"("Pin.Shadow":{"t":1700000002},"Pin.Size":{"t":1700000000,"v":12},)"
                                        R"("Shortcut.IgnoreProcessList#s.linux":{"t":1700000000,"v":["gimp"]}})");
    QTest::newRow("export") << int(ConfStorage::DumpExport)
                            << QByteArray(R"({"Action.Mine#s.linux":{"v":{"s":"a"}},"Pin.Size":{"v":12},)"
                                          R"("Shortcut.IgnoreProcessList#s.linux":{"v":["gimp"]}})");
}

void TestConfStorageFile::forms()
{
    QFETCH(int, form);
    QFETCH(QByteArray, expected);

    m->store.set<qint32>("Pin.Size", 12);
    m->store.set<QString>("PinGroup.Config.CurrentID", "g1");
    m->store.set<QStringList>("Shortcut.IgnoreProcessList", {"gimp"});
    m->store.set<bool>("Pin.Shadow", false);
    m->advanceMs(1000);
    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "a"}}, nullptr);
    m->store.createDynamicConf("Action.Gone", QJsonObject{{"s", "b"}}, nullptr);
    m->advanceMs(1000);
    m->store.setToDefault("Pin.Shadow", true);
    m->advanceMs(1000);
    m->store.removeDynamicConf("Action.Gone");
    // A pin group stays on this computer, and so does its removal.
    m->store.createDynamicConf("PinGroup.g2", QJsonObject{{"name", "Trip"}}, nullptr);
    m->store.removeDynamicConf("PinGroup.g2");

    const QJsonObject dump = m->store.dumpConf(ConfStorage::DumpConfType(form));
    QCOMPARE(QJsonDocument(dump).toJson(QJsonDocument::Compact), expected);
}

void TestConfStorageFile::exportImportNeverResets()
{
    m->store.set<qint32>("Pin.Size", 12);
    m->store.set<bool>("Pin.Shadow", false);
    m->store.setToDefault("Pin.Shadow", true);
    m->store.createDynamicConf("Action.Mine", QJsonObject{{"s", "a"}}, nullptr);
    const QString exported = QString::fromUtf8(QJsonDocument(m->store.dumpConf(ConfStorage::DumpExport)).toJson());

    // Another machine, where the user changed both keys later than the export.
    ManualStore other;
    qint32 size = 10;
    bool shadow = true;
    other.store.addConf("Pin.Size", &size);
    other.store.addConf("Pin.Shadow", &shadow);
    MemberOwner actions(&other.store, "Action.", ConfStorage::PlatformFlag);
    other.advanceMs(60000);
    other.store.set<qint32>("Pin.Size", 99);
    other.store.set<bool>("Pin.Shadow", false);
    other.store.mChanged = false;
    other.advanceMs(60000);

    QVERIFY(other.store.loadConf(exported, ConfStorage::LoadImport));
    QCOMPARE(size, 12);                 // no "t": the export wins
    QCOMPARE(shadow, false);            // reset keys are not exported, so nothing resets it
    QCOMPARE(actions.member("Action.Mine"), (QJsonObject{{"s", "a"}}));
    QCOMPARE(other.secsOf("Pin.Size"), other.nowSecs());
    QVERIFY(other.store.mChanged);
}

void TestConfStorageFile::importRespectsLocalOnly_data()
{
    QTest::addColumn<int>("loadType");
    QTest::addColumn<bool>("applied");
    QTest::newRow("import") << int(ConfStorage::LoadImport) << false;
    QTest::newRow("local") << int(ConfStorage::LoadLocal) << true;
}

void TestConfStorageFile::importRespectsLocalOnly()
{
    QFETCH(int, loadType);
    QFETCH(bool, applied);
    m->store.loadConf(jsonObject(R"({"PinGroup.Config.CurrentID":{"t":2000000000,"v":"g9"},)"
                                 R"("PinGroup.g9":{"t":2000000000,"v":{"name":"N"}}})"),
                      ConfStorage::LoadConfType(loadType));
    QCOMPARE(m_currentGroup == "g9", applied);
    QCOMPARE(m_groups->has("PinGroup.g9"), applied);
}

void TestConfStorageFile::importOfBrokenText()
{
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::importConf() parse json failed");
    QVERIFY(!m->store.loadConf(QStringLiteral("{\"Pin.Size\":"), ConfStorage::LoadImport));
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::importConf() parse json failed");
    QVERIFY(!m->store.loadConf(QStringLiteral("[1,2]"), ConfStorage::LoadImport));
    QCOMPARE(m_size, 10);
    QVERIFY(!m->store.mChanged);
}

void TestConfStorageFile::textKeyKeepsWhatItShows_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");   // after the load, and after a save and a reload
    for (const char *source : {"local file", "import", "item value"}) {
        const auto row = [source](const char *what) { return QByteArray(source) + ", " + what; };
        QTest::newRow(row("number").constData()) << source << QByteArray("5") << "shot";
        QTest::newRow(row("true").constData()) << source << QByteArray("true") << "shot";
        QTest::newRow(row("array").constData()) << source << QByteArray("[1]") << "shot";
        QTest::newRow(row("object").constData()) << source << QByteArray("{}") << "shot";
        QTest::newRow(row("empty text").constData()) << source << QByteArray("\"\"") << "";
        QTest::newRow(row("text").constData()) << source << QByteArray("\"mine\"") << "mine";
    }
}

void TestConfStorageFile::textKeyKeepsWhatItShows()
{
    // A value the store shows after a load is the one it shows after the
    // next save and start; a value of another type is refused on the spot.
    QFETCH(QString, source);
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);
    const QByteArray json = R"({"Save.Name":{"t":1800000000,"v":)" + value + "}}";
    if (!value.startsWith('"')) {
        const char *loader = source == "item value" ? "loadValueFromJson" : "loadSingleConf";
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[ConfStorage::%1] value of the wrong type "
                                                                     "ignored key=Save.Name").arg(loader)));
    }
    if (source == "local file") {
        QFile file(m->path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        m->store.loadLocalConfFile();
    } else if (source == "import") {
        QVERIFY(m->store.loadConf(QString::fromUtf8(json), ConfStorage::LoadImport));
    } else {
        m->store.loadValueFromJson("Save.Name", jsonValue(value));
    }
    QCOMPARE(m_name, shown);

    m->store.mChanged = true;
    QVERIFY(m->store.saveToLocalConfFile());
    const auto previous = reloadFromSameFile(m, [this] { init(); });
    QCOMPARE(m_name, shown);
}

void TestConfStorageFile::nullTextSurvivesASave()
{
    // A text the program empties to a null QString is saved as "", not as
    // null (which the next start would ignore, bringing back the old text).
    m->store.set<QString>("Save.Name", QString());
    QCOMPARE(m->store.saveValueToJson("Save.Name"), QJsonValue(QString("")));
    QVERIFY(m->store.saveToLocalConfFile());
    const auto previous = reloadFromSameFile(m, [this] { init(); });
    QCOMPARE(m_name, QString(""));
    QVERIFY(!m->hasFlag("Save.Name", ConfStorage::DefaultFlag));
}

void TestConfStorageFile::migrations_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("afterSave");
    QTest::addColumn<bool>("textSelectable");
    QTest::addColumn<qint64>("textSelectableSecs");

    QTest::newRow("save and copy off becomes after-save action 1") << "migrate_save_and_copy.json" << 1 << false << Q_INT64_C(-1);
    QTest::newRow("after-save actions already there wins") << "migrate_both_save_keys.json" << 3 << false << Q_INT64_C(-1);
    QTest::newRow("pin auto text becomes text selectable") << "migrate_pin_auto_text.json" << 0 << true << Q_INT64_C(1600000000);
    QTest::newRow("pin auto text without value is dropped") << "migrate_pin_auto_text_reset.json" << 0 << false << Q_INT64_C(-1);
}

void TestConfStorageFile::migrations()
{
    QFETCH(QString, fixture);
    QFETCH(int, afterSave);
    QFETCH(bool, textSelectable);
    QFETCH(qint64, textSelectableSecs);

    QVERIFY(QFile::copy(QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + fixture, m->path()));
    m->store.loadLocalConfFile();
    QCOMPARE(m_afterSave, afterSave);
    QCOMPARE(m_textSelectable, textSelectable);
    QCOMPARE(m->secsOf("Pin.defalutTextSelectable"), textSelectableSecs);

    // The same text as an import migrates the same way.
    auto previous = std::move(m);
    init();
    QVERIFY(m->store.loadConf(QString::fromUtf8(readFile(previous->path())), ConfStorage::LoadImport));
    QCOMPARE(m_afterSave, afterSave);
    QCOMPARE(m_textSelectable, textSelectable);
}

void TestConfStorageFile::preprocessingRunsOnLocalFileOnly()
{
    int calls = 0;
    m->store.setConfigPreprocessingFunc([&](QJsonObject *object) {
        ++calls;
        QVERIFY(object->contains("Save.AfterSaveActions"));   // after the built-in migration
        QVERIFY(!object->contains("Save.SaveAndCopy"));
        object->insert("Pin.Size", QJsonObject{{"t", 5}, {"v", 77}});
    });
    QVERIFY(QFile::copy(QStringLiteral(ZORBEL_TEST_DATA_DIR "/migrate_save_and_copy.json"), m->path()));
    m->store.loadLocalConfFile();
    QCOMPARE(calls, 1);
    QCOMPARE(m_size, 77);

    QVERIFY(m->store.loadConf(QStringLiteral(R"({"Pin.Size":{"v":1}})"), ConfStorage::LoadImport));
    QCOMPARE(calls, 1);
}

void TestConfStorageFile::corruptFileIsMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated") << QByteArray(R"({"Pin.Size":{"t":1700000000,"v":1)");
    QTest::newRow("array") << QByteArray("[1,2,3]");
    QTest::newRow("empty") << QByteArray();
}

void TestConfStorageFile::corruptFileIsMovedAside()
{
    QFETCH(QByteArray, content);
    {
        QFile file(m->path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ConfStorage::loadLocalConfFile\\] settings file not loaded, moved aside"));
    m->store.loadLocalConfFile();
    QCOMPARE(m_size, 10);
    QVERIFY(m->store.mLocalFileLoaded);

    const QString backup = m->path() + ".broken-20231114-221320";
    QCOMPARE(QFileInfo(backup).exists(), true);
    QCOMPARE(readFile(backup), content);

    m->store.set<qint32>("Pin.Size", 11);
    QVERIFY(m->store.saveToLocalConfFile());
    QCOMPARE(readFile(backup), content);
    QCOMPARE(QJsonDocument::fromJson(readFile(m->path())).object().value("Pin.Size").toObject().value("v").toInt(), 11);
}

// Where the damaged file cannot be moved aside, no save replaces it: the
// user is told once, and the settings live in memory for the run.
void TestConfStorageFile::unmovableCorruptFileIsNeverSavedOver()
{
    if (qgetenv("ZOR_SHIM_RENAMEAT2") != "eperm")
        QSKIP("run by test_confstoragefile_rename_refused, with renameat2 refused");
    const QByteArray content(R"({"Pin.Size":{"t":1700000000,"v":1)");
    {
        QFile file(m->path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList reports;
    m->store.setSaveFailedHandler([&reports](const QString &path, const QString &reason) {
        QVERIFY(!reason.isEmpty());
        reports << path;
    });
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^\\[ConfStorage::loadLocalConfFile\\] settings file not loaded and not moved aside"));
    m->store.loadLocalConfFile();
    QCOMPARE(m_size, 10);
    for (int size : {11, 12}) {
        m->store.set<qint32>("Pin.Size", size);
        QVERIFY(!m->store.saveToLocalConfFile());
    }
    QCOMPARE(readFile(m->path()), content);
    QCOMPARE(reports, QStringList{m->path()});
    QCOMPARE(m_size, 12);
}

void TestConfStorageFile::failingWriteLosesNothing()
{
    // A parent path that is a regular file fails even for root.
    const QString blocker = m->dir.filePath("blocker");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m->store.mLocalSaveFile = blocker + "/ZorbelConfig.json";
    m->store.set<qint32>("Pin.Size", 11);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("can't open config file"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::saveToLocalConfFile\\(\\) open file failed: nameHash="));
    m->advanceMs(3000);
    QVERIFY(m->store.mChanged);

    // Once the folder is writable again, the pending change is written.
    m->store.mLocalSaveFile = m->dir.filePath("ZorbelConfig.json");
    QVERIFY(m->store.saveToLocalConfFile());
    QVERIFY(!m->store.mChanged);
    QCOMPARE(QJsonDocument::fromJson(readFile(m->store.mLocalSaveFile)).object().value("Pin.Size").toObject().value("v").toInt(), 11);
}

void TestConfStorageFile::failedSaveIsReportedOncePerRun_data()
{
    QTest::addColumn<bool>("inBackground");
    QTest::newRow("saved now") << false;
    QTest::newRow("saved on the writer's thread") << true;
}

void TestConfStorageFile::failedSaveIsReportedOncePerRun()
{
    QFETCH(bool, inBackground);
    QStringList reports;
    m->store.setSaveFailedHandler([&reports](const QString &path, const QString &reason) {
        QVERIFY(!reason.isEmpty());
        reports << path;
    });
    const QString blocker = m->dir.filePath("blocker");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m->store.mLocalSaveFile = blocker + "/ZorbelConfig.json";
    for (int size : {11, 12}) {
        m->store.set<qint32>("Pin.Size", size);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("can't open config file"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::saveToLocalConfFile\\(\\) open file failed"));
        if (inBackground) {
            m->store.saveInBackground();
            QVERIFY(m->store.waitUntilSaved(-1));
            // Pending again: the next save writes it.
            QVERIFY(m->store.mChanged);
        } else {
            QVERIFY(!m->store.saveToLocalConfFile());
        }
    }
    QCOMPARE(reports, QStringList{m->store.mLocalSaveFile});
}

// The older settings file that does not answer at the migration: the user
// is told its cause, nothing writes the new file (it would stand for the
// older one at the next start), and once the older file reads the save goes.
void TestConfStorageFile::unreadOlderFileIsReadAgain()
{
    // The older file's read as the registry does it: a folder in its place
    // answers as a failing disk does (EISDIR).
    const QString older = m->dir.filePath("older");
    QVERIFY(QDir().mkpath(older));
    QString cause;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the older settings file could not be read"));
    QVERIFY(!KvConf::KvConfManage::instance()->_loadFromFile(older, &cause));
    QCOMPARE(cause, QString::fromLocal8Bit(::strerror(EISDIR)));
    QVERIFY(KvConf::KvConfManage::instance()->_loadFromFile(m->dir.filePath("none")));

    QStringList told;
    m->store.setReadFailedHandler([&told](const QString &, const QString &why) { told << why; });
    bool answers = false;
    int reads = 0;
    m->store.waitForUnreadSource(
        [&](QString *why) {
            ++reads;
            if (answers)
                m->store.set<qint32>("Pin.Size", 31);
            else
                *why = QStringLiteral("Input/output error");
            return answers;
        },
        QStringLiteral("Input/output error"));
    QCOMPARE(told, QStringList{QStringLiteral("Input/output error")});
    m->store.set<qint32>("Pin.Size", 12);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::saveToLocalConfFile\\(\\) open file failed"));
    QVERIFY(!m->store.saveToLocalConfFile());
    QVERIFY(!QFile::exists(m->path()));
    answers = true;
    QVERIFY(m->store.saveToLocalConfFile());
    QVERIFY(QFile::exists(m->path()));
    QCOMPARE(reads, 2);
    QCOMPARE(m_size, 31);
}

void TestConfStorageFile::savedWhereModesAreNotHeld_data()
{
    QTest::addColumn<QByteArray>("chmodFails");
    QTest::addColumn<bool>("saved");
    // fusefat answers ENOSYS, the kernel's vfat EPERM, other FUSE file
    // systems EOPNOTSUPP; an input/output error is a real failure.
    QTest::newRow("ENOSYS (fusefat)") << QByteArray("enosys") << true;
    QTest::newRow("EPERM to the owner (vfat)") << QByteArray("eperm") << true;
    QTest::newRow("EOPNOTSUPP (FUSE)") << QByteArray("eopnotsupp") << true;
    QTest::newRow("EIO") << QByteArray("eio") << false;
}

// On a file system without modes the settings are saved without them and
// come back at the next start; a mode refused for another cause keeps the
// old file and tells the user that cause, not a lack of permission.
void TestConfStorageFile::savedWhereModesAreNotHeld()
{
    QFETCH(QByteArray, chmodFails);
    QFETCH(bool, saved);
    if (!ZorChmodRefusal::shimLoaded())
        QSKIP("run by test_confstoragefile_without_modes, with the syscall shim");
    m->store.set<qint32>("Pin.Size", 11);
    QVERIFY(m->store.saveToLocalConfFile());
    const QByteArray before = readFile(m->path());
    QStringList reasons;
    m->store.setSaveFailedHandler([&reasons](const QString &, const QString &reason) { reasons << reason; });
    m->store.set<qint32>("Pin.Size", 12);
    if (!saved) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^settings file not made owner-only"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ConfStorage::saveToLocalConfFile\\(\\) open file failed"));
    }
    bool result = false;
    {
        const ZorChmodRefusal refusal(chmodFails);
        result = m->store.saveToLocalConfFile();
    }
    QCOMPARE(result, saved);
    if (!saved) {
        QCOMPARE(reasons, QStringList{QString::fromLocal8Bit(::strerror(EIO))});
        QCOMPARE(readFile(m->path()), before);
        return;
    }
    QVERIFY(reasons.isEmpty());
    const auto previous = reloadFromSameFile(m, [this] { init(); });
    QCOMPARE(m_size, 12);
}

// A home on a vfat image through fusefat: the settings saved, the file
// system unmounted and mounted again, and the next start has them.
void TestConfStorageFile::keptAcrossARestartOnAFatHome()
{
    QTemporaryDir fat;
    const QString image = fat.filePath("home.img");
    const QString point = fat.filePath("home");
    QStringList reasons;
    {
        const ZorFatMount mount(image, point);
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.whyNot()));
        m->store.mLocalSaveFile = point + "/.config/Zorbel/ZorbelConfig.json";
        m->store.setSaveFailedHandler([&reasons](const QString &, const QString &reason) { reasons << reason; });
        m->store.set<qint32>("Pin.Size", 11);
        m->store.set<QString>("Save.Name", "on fat");
        QVERIFY(m->store.saveToLocalConfFile());
        m->store.set<qint32>("Pin.Size", 12);
        QVERIFY(m->store.saveToLocalConfFile());
    }
    QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join('\n')));
    const ZorFatMount again(image, point);
    QVERIFY2(again.isMounted(), qPrintable(again.whyNot()));
    const auto previous = reloadFromSameFile(m, [this] { init(); });
    QCOMPARE(m_size, 12);
    QCOMPARE(m_name, QStringLiteral("on fat"));
    QCOMPARE(QDir(point + "/.config/Zorbel").entryList(QDir::Files | QDir::Hidden), QStringList{"ZorbelConfig.json"});
}

void TestConfStorageFile::missingPath()
{
    m->store.mLocalSaveFile.clear();
    m->store.addDynamicConfPreset("PinGroup.default", QJsonObject{{"name", "Default"}});
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::loadLocalConfFile() mLocalSaveFile.isEmpty()");
    m->store.loadLocalConfFile();
    QVERIFY(!m->store.mLocalFileLoaded);
    QVERIFY(!m_groups->has("PinGroup.default"));

    m->store.set<qint32>("Pin.Size", 11);
    QTest::ignoreMessage(QtCriticalMsg, "ConfStorage::saveToLocalConfFile() mLocalSaveFile.isEmpty()");
    QVERIFY(!m->store.saveToLocalConfFile());
    QVERIFY(m->store.mChanged);
}

void TestConfStorageFile::lastChangeTime()
{
    QVERIFY(!m->store.calcLastConfTime().isValid());
    m->store.set<qint32>("Pin.Size", 11);
    m->advanceMs(5000);
    m->store.set<QString>("PinGroup.Config.CurrentID", "g2");   // local only: does not count
    QCOMPARE(m->store.calcLastConfTime().toSecsSinceEpoch(), ManualStore::kStartSecs);
    m->store.createDynamicConf("PinGroup.g2", QJsonObject(), nullptr);
    m->advanceMs(5000);
    m->store.removeDynamicConf("PinGroup.g2");   // every removal counts
    QCOMPARE(m->store.calcLastConfTime().toSecsSinceEpoch(), ManualStore::kStartSecs + 10);
}

QTEST_MAIN(TestConfStorageFile)
#include "test_confstoragefile.moc"
