// Global actions and their manager over a real settings store and local store.
// Hot keys stay switched off here: the x11 tests own the display's keys.

#include "builtinshortcutmanage.h"
#include "confstorage.h"
#include "qxtglobalshortcut.h"
#include "zoractionapproval.h"
#include "zorbel.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorbelscript.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zortesttime.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

QJsonObject customRecord(const QString &title, const QString &script, int index = -1)
{
    QJsonObject record{{"title", title}, {"script", script}, {"type", 256}, {"showOnTray", true}};
    if (index >= 0)
        record.insert("index", index);
    return record;
}

bool scriptGlobalIsSet(const QString &name)
{
    return ZorbelScript::instance()->runScript("typeof " + name + " !== 'undefined'").toBool();
}

} // namespace

class TestZorbelAction : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freshStoreHasTheSystemActions();
    void customIndexes();
    void recordsWithoutTitleOrScriptAreRefused_data();
    void recordsWithoutTitleOrScriptAreRefused();
    void pressesDuringAModalRunInSequence();
    void changesWithinTheDelayApplyOnce();
    void importedRecordsWaitForConsent();
    void disablingKeepsTheDisableAction();
    void legacyImport();
    void legacyScreenshotModeKeys_data();
    void legacyScreenshotModeKeys();
    void oneLoadIsCappedAndSortedOnce();
    void settingsOutliveTheManager();

private:
    QTemporaryDir m_dir;
    QMenu m_menu;
};

void TestZorbelAction::initTestCase()
{
    qunsetenv("DISPLAY");
    QStandardPaths::setTestModeEnabled(true);
    fileUtilsInit();
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    LocalStorage.set("globalShortcutEnable", false);
    ConfStorage::instance()->mLocalSaveFile = m_dir.filePath("ZorbelConfig.json");
    QFile::remove(getActionConfigFilePath());
    ZorbelActionManage::instance();
    ConfStorage::instance()->loadLocalConfFile();
    ZorbelActionManage::init(&m_menu);
    // A pause past the actions' apply delay: the rows start from applied
    // actions.
    zorTestPause(ZorbelAction::kApplyDelayMs + 50);
}

void TestZorbelAction::freshStoreHasTheSystemActions()
{
    const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
    QCOMPARE(actions.size(), 12);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(actions.at(i)->conf.value("index").toInt(), i);
    QCOMPARE(ZorbelActionConf::title(actions.first()->conf), QStringLiteral("Screenshot"));
    QCOMPARE(actions.first()->keySequence(), QKeySequence(QStringLiteral("Meta+1")));
    QCOMPARE(ZorbelActionConf::title(actions.last()->conf), QStringLiteral("Disable other shortcuts"));
    QCOMPARE(ZorbelActionManage::instance()->getNextIndex(), 1000);
    int visible = 0;
    for (QAction *entry : m_menu.actions())
        visible += entry->isVisible() && !entry->isSeparator();
    QCOMPARE(visible, 7);
    // The menu names the Super key as Linux does; the stored text keeps Qt's.
    QCOMPARE(m_menu.actions().first()->text(), QStringLiteral("Screenshot\tSuper+1"));
    QCOMPARE(m_menu.actions().at(2)->text(), QStringLiteral("Screenshot and copy\tSuper+Alt+1"));
    QCOMPARE(actions.first()->conf.value("shortCut").toString(), QStringLiteral("Meta+1"));
    // Switched off by the stored flag: nothing is taken from the desktop.
    QVERIFY(!actions.first()->shortcut()->isEnabled());
}

void TestZorbelAction::customIndexes()
{
    ConfStorage *store = ConfStorage::instance();
    store->createDynamicConf("Action.Indexed", customRecord("Indexed", "1", 1005), nullptr);
    QCOMPARE(ZorbelActionManage::instance()->getNextIndex(), 1006);
    store->createDynamicConf("Action.Unindexed", customRecord("Unindexed", "1"), nullptr);
    ZorbelAction *added = ZorbelActionManage::instance()->findActionByTitle("Unindexed");
    QVERIFY(added);
    QCOMPARE(added->conf.value("index").toInt(), 1006);
    QCOMPARE(ZorbelActionManage::instance()->actions().last(), added);
    // Created after init: the entry sits at the end of the action entries.
    const QList<QAction *> entries = m_menu.actions();
    QCOMPARE(entries.at(entries.size() - 2), added->tray());

    store->removeDynamicConf("Action.Indexed");
    store->removeDynamicConf("Action.Unindexed");
    QVERIFY(!ZorbelActionManage::instance()->findActionByTitle("Unindexed"));
    QCOMPARE(ZorbelActionManage::instance()->actions().size(), 12);
}

void TestZorbelAction::recordsWithoutTitleOrScriptAreRefused_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::newRow("numeric title") << QJsonObject{{"title", 5}, {"script", "1"}};
    QTest::newRow("no title") << QJsonObject{{"script", "1"}};
    QTest::newRow("no script") << QJsonObject{{"title", "NoScript"}};
}

void TestZorbelAction::recordsWithoutTitleOrScriptAreRefused()
{
    QFETCH(QJsonObject, record);
    QTest::ignoreMessage(QtCriticalMsg, "ZorbelActionManage::addAction: title or script is not a string");
    ConfStorage::instance()->createDynamicConf("Action.Broken", record, nullptr);
    QCOMPARE(ZorbelActionManage::instance()->actions().size(), 12);
    QVERIFY(!ConfStorage::instance()->mConfValues.contains("Action.Broken"));
    // Nothing of it reaches the settings file.
    QVERIFY(!ConfStorage::instance()->mConfMetas.contains("Action.Broken"));
    QVERIFY(!ConfStorage::instance()->dumpConf(ConfStorage::DumpLocal).contains("Action.Broken"));
}

void TestZorbelAction::pressesDuringAModalRunInSequence()
{
    ConfStorage::instance()->createDynamicConf("Action.Nested", customRecord("Nested", "pressCount = (typeof pressCount === 'undefined' ? 0 : pressCount) + 1"), nullptr);
    ZorbelAction *action = ZorbelActionManage::instance()->findActionByTitle("Nested");
    ZorActionApproval::approve(action->conf);
    int depth = 0;
    int maxDepth = 0;
    int runs = 0;
    quint32 flagsInRun = 0;
    connect(action->tray(), &QAction::triggered, this, [&] {
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        flagsInRun = Zorbel::instance()->triggerFlags();
        if (++runs == 1) {
            // A dialog's own event loop: two more presses arrive meanwhile.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [action] { emit action->shortcut()->activated(action->shortcut()); });
            QTimer::singleShot(10, &loop, [action] { emit action->shortcut()->activated(action->shortcut()); });
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    });
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Global shortcut activated shortcut= pendingCount=1"));
    emit action->shortcut()->activated(action->shortcut());
    ZOR_TRY_COMPARE(runs, 3);
    QCOMPARE(maxDepth, 1);
    QCOMPARE(flagsInRun, quint32(Zorbel::TriggerGlobalAction));
    QCOMPARE(ZorbelScript::instance()->runScript("pressCount").toInt(), 3);
    QCOMPARE(Zorbel::instance()->triggerFlags(), 0u);
    ConfStorage::instance()->removeDynamicConf("Action.Nested");
}

void TestZorbelAction::changesWithinTheDelayApplyOnce()
{
    ZorbelAction *action = ZorbelActionManage::instance()->findActionByTitle("Pin");
    QSignalSpy seted(action->shortcut(), &QxtGlobalShortcut::shortcutSeted);
    QJsonObject record = action->conf;
    ZorbelActionConf::setShortCut(record, QKeySequence("Meta+5"));
    ConfStorage::instance()->set("Action.Pin", record);
    ZorbelActionConf::setShortCut(record, QKeySequence("Meta+6"));
    ConfStorage::instance()->set("Action.Pin", record);
    ZOR_TRY_COMPARE(seted.count(), 1);
    // A pause: no second apply follows.
    zorTestPause(50);
    QCOMPARE(seted.count(), 1);
    QCOMPARE(action->keySequence(), QKeySequence("Meta+6"));
}

void TestZorbelAction::importedRecordsWaitForConsent()
{
    int asked = 0;
    bool answer = false;
    ZorActionApproval::setAsker([&](const QJsonObject &record) {
        ++asked;
        return answer && ZorbelActionConf::title(record) == QLatin1String("Imported");
    });
    QJsonObject imported = customRecord("Imported", "importedRan = 1");
    ConfStorage::instance()->loadConf(QJsonObject{{"Action.Imported", QJsonObject{{"v", imported}, {"t", 4102444800.0}}}},
                                      ConfStorage::LoadImport);
    ZorbelAction *action = ZorbelActionManage::instance()->findActionByTitle("Imported");
    QVERIFY(action);
    action->tray()->trigger(); // Cancel
    QCOMPARE(asked, 1);
    QVERIFY(!scriptGlobalIsSet("importedRan"));
    answer = true;
    action->tray()->trigger();
    QVERIFY(scriptGlobalIsSet("importedRan"));
    action->tray()->trigger(); // approved once: no more questions
    QCOMPARE(asked, 2);

    // A changed script is a new record that asks again; built-in presets never ask.
    QJsonObject changed = action->conf;
    ZorbelActionConf::setScript(changed, "importedChanged = 1");
    ConfStorage::instance()->set("Action.Imported", changed);
    answer = false;
    action->tray()->trigger();
    QCOMPARE(asked, 3);
    QVERIFY(!scriptGlobalIsSet("importedChanged"));
    QVERIFY(ZorActionApproval::mayRun(ZorbelActionManage::instance()->findActionByTitle("Pin")->conf));
    QCOMPARE(asked, 3);
    ZorActionApproval::setAsker({});
    ConfStorage::instance()->removeDynamicConf("Action.Imported");
}

void TestZorbelAction::disablingKeepsTheDisableAction()
{
    ZorbelActionManage *manage = ZorbelActionManage::instance();
    Zorbel::instance()->disableShortcuts(false);
    QVERIFY(!Zorbel::instance()->isDisableShortcuts());
    QCOMPARE(LocalStorage.get("globalShortcutEnable").toBool(), true);
    Zorbel::instance()->disableShortcuts(true);
    QVERIFY(Zorbel::instance()->isDisableShortcuts());
    QCOMPARE(LocalStorage.get("globalShortcutEnable").toBool(), false);
    for (ZorbelAction *action : manage->actions()) {
        QCOMPARE(action->shortcut()->isEnabled(), ZorbelActionManage::isDisableOtherShortcut(action));
    }
    QVERIFY(manage->findActionByTitle("Disable other shortcuts")->shortcut()->isEnabled());
}

void TestZorbelAction::legacyImport()
{
    QJsonObject old{
        {"disableSystemActions", QJsonArray{"Pin", "Switch screenshot mode", 7}},
        {"systemActions", QJsonObject{{"a", QJsonObject{{"title", "Screenshot"}, {"shortCut", "Meta+Shift+S"}}},
                                      {"b", QJsonObject{{"title", "Not there"}, {"shortCut", "F1"}}},
                                      {"c", 3}}},
        {"customActions", QJsonArray{QJsonObject{{"title", "Legacy"}, {"script", "legacyRan = 1"}}, "bad"}},
    };
    QFile file(getActionConfigFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(old).toJson());
    file.close();
    ZorActionApproval::setAsker([](const QJsonObject &) { return false; });

    ZorbelActionManage::instance()->loadOldConfig();
    QVERIFY(!ZorbelActionManage::instance()->findActionByTitle("Pin"));
    QCOMPARE(ZorbelActionConf::shortCut(ConfStorage::instance()->get<QJsonObject>("Action.Screenshot")),
             QKeySequence("Meta+Shift+S"));
    ZorbelAction *legacy = ZorbelActionManage::instance()->findActionByTitle("Legacy");
    QVERIFY(legacy);
    QVERIFY(legacy->conf.value("index").toInt() >= 1000);
    legacy->tray()->trigger(); // the user's own older action runs without asking
    QVERIFY(scriptGlobalIsSet("legacyRan"));
    ZorActionApproval::setAsker({});
}

void TestZorbelAction::legacyScreenshotModeKeys_data()
{
    QTest::addColumn<QJsonObject>("old");
    QTest::addColumn<QKeySequence>("forward");
    QTest::addColumn<QKeySequence>("backward");
    auto system = [](const QString &key) {
        return QJsonObject{{"systemActions",
                            QJsonObject{{"m", QJsonObject{{"title", "Switch screenshot mode"}, {"shortCut", key}}}}}};
    };
    QTest::newRow("key gains Shift backward") << system("Meta+Tab") << QKeySequence("Meta+Tab")
                                              << QKeySequence("Meta+Shift+Tab");
    QTest::newRow("key with Shift has no backward") << system("Meta+Shift+Tab") << QKeySequence("Meta+Shift+Tab")
                                                    << QKeySequence();
    QTest::newRow("removed action clears both")
        << QJsonObject{{"disableSystemActions", QJsonArray{"Switch screenshot mode"}}} << QKeySequence()
        << QKeySequence();
}

void TestZorbelAction::legacyScreenshotModeKeys()
{
    QFETCH(QJsonObject, old);
    QFETCH(QKeySequence, forward);
    QFETCH(QKeySequence, backward);
    QFile file(getActionConfigFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(old).toJson());
    file.close();
    BuiltInShortcutManage *shortcuts = BuiltInShortcutManage::instance();
    shortcuts->getShortcutById(96)->setShortcut(QKeySequence("Meta+Tab"));
    shortcuts->getShortcutById(97)->setShortcut(QKeySequence("Meta+Shift+Tab"));
    ZorbelActionManage::instance()->loadOldConfig();
    QCOMPARE(shortcuts->getShortcutById(96)->getShortcut(), forward);
    QCOMPARE(shortcuts->getShortcutById(97)->getShortcut(), backward);
}

// A file with more actions than a load may add, written out of index order:
// the cap holds with a warning naming it, and the actions and their tray
// entries come out in index order.
void TestZorbelAction::oneLoadIsCappedAndSortedOnce()
{
    // Earlier tests' loads end when the event loop runs.
    QCoreApplication::processEvents();
    ConfStorage *store = ConfStorage::instance();
    const int before = ZorbelActionManage::instance()->actions().size();
    const int offered = ZorbelActionManage::kMaxActionsPerLoad + 5;
    QStringList keys;
    for (int i = 0; i < offered; ++i) {
        const QString title = QStringLiteral("Bulk %1").arg(i);
        keys << QStringLiteral("Action.") + title;
        store->createDynamicConf(keys.last(), customRecord(title, "1", 20000 + (i * 7919) % offered), nullptr);
    }
    QTest::ignoreMessage(QtWarningMsg, "[ZorbelActionManage] A settings file may add at most 1000 actions: 5 more "
                                       "were ignored");
    // A pause past the apply delay: the load has ended and said so.
    zorTestPause(ZorbelAction::kApplyDelayMs + 50);
    const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
    QCOMPARE(actions.size(), before + ZorbelActionManage::kMaxActionsPerLoad);
    QList<QAction *> trayOrder;
    for (int i = 1; i < actions.size(); ++i)
        QVERIFY(actions.at(i - 1)->conf.value("index").toInt() < actions.at(i)->conf.value("index").toInt());
    for (ZorbelAction *action : actions)
        trayOrder << action->tray();
    QList<QAction *> menuOrder = m_menu.actions();
    menuOrder.erase(std::remove_if(menuOrder.begin(), menuOrder.end(), [](QAction *a) { return a->isSeparator(); }),
                    menuOrder.end());
    QCOMPARE(menuOrder, trayOrder);

    for (const QString &key : qAsConst(keys)) {
        store->removeDynamicConf(key);
        store->mConfMetas.remove(key);
    }
    QCOMPARE(ZorbelActionManage::instance()->actions().size(), before);
}

// The settings store outlives the manager (the quit saves it after the
// command object is gone): its actions' settings are still read and loaded
// then, and a new manager takes them back.
void TestZorbelAction::settingsOutliveTheManager()
{
    QCoreApplication::processEvents();
    ConfStorage *store = ConfStorage::instance();
    const QString key = QStringLiteral("Action.Kept");
    store->createDynamicConf(key, customRecord("Kept", "40 + 2", 30000), nullptr);
    // A pause past the apply delay: the action is applied before its manager goes.
    zorTestPause(ZorbelAction::kApplyDelayMs + 50);
    const int before = ZorbelActionManage::instance()->actions().size();
    ZorbelActionManage::deinit();

    QCOMPARE(store->saveValueToJson(key).toObject().value("script").toString(), QStringLiteral("40 + 2"));
    QJsonObject loaded;
    loaded.insert(QStringLiteral("Action.Late"),
                  QJsonObject{{"t", 1900000000}, {"v", customRecord("Late", "1", 30001)}});
    store->loadConf(loaded, ConfStorage::LoadLocal);

    ZorbelActionManage *manage = ZorbelActionManage::instance();
    QMenu menu;
    ZorbelActionManage::init(&menu);
    // A pause past the apply delay of the actions taken back.
    zorTestPause(ZorbelAction::kApplyDelayMs + 50);
    ZorbelAction *kept = manage->findActionByTitle(QStringLiteral("Kept"));
    QVERIFY(kept);
    QCOMPARE(kept->parent(), manage);
    QCOMPARE(kept->conf.value("script").toString(), QStringLiteral("40 + 2"));
    QVERIFY(manage->actions().size() >= before);
    store->removeDynamicConf(key);
    store->mConfMetas.remove(key);
    QVERIFY(!manage->findActionByTitle(QStringLiteral("Kept")));
}

QTEST_MAIN(TestZorbelAction)
#include "test_zorbelaction.moc"
