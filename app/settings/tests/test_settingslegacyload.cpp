// A start after an older version: no "ZorbelConfig.json", only the older
// "config.json". Its values are imported without the key rewriting, between
// the built-in shortcut and global action imports.

#include "confstorage.h"
#include "settingsowners.h"
#include "settingstestsupport.h"
#include "zorfileutils.h"
#include "zorsettings.h"

#include <QFile>

class TestSettingsLegacyLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void olderFileIsImported();
    void importsRunAroundIt();

private:
    QStringList m_steps;
    bool m_valuesSeenByActionImport = false;
};

void TestSettingsLegacyLoad::initTestCase()
{
    QVERIFY(!QFile::exists(getConfigFilePath()));
    QFile file(getOldConfigFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({
        "Pin.staysOnTop": false,
        "System.DesktopToolBar": {"value": 1},
        "Save.QuickSave": {"value": "/x/q.png", "subConf": {"whenConflict": 0}},
        "Mouse.Pin.mouseClose": 4,
        "Pin.ConfirmOnCloseByKey": false,
        "Unknown.key": 3
    })");
    file.close();

    auto &owners = settingsOwners();
    owners.loadLegacyBuiltInShortcuts = [this] {
        m_steps << QStringLiteral("builtInShortcuts");
        QCOMPARE(gSet.pinStaysOnTop, true);
    };
    owners.loadLegacyGlobalActions = [this] {
        m_steps << QStringLiteral("globalActions");
        m_valuesSeenByActionImport = !gSet.pinStaysOnTop;
    };
    InitConfManage();
}

void TestSettingsLegacyLoad::olderFileIsImported()
{
    QCOMPARE(gSet.pinStaysOnTop, false);
    QCOMPARE(gSet.systemDesktopToolBar, 1);
    QCOMPARE(gSet.saveQuickSave, QStringLiteral("/x/q.png"));
    QCOMPARE(gSet.saveQuickSaveWhenConflict, 0);
    QCOMPARE(gSet.mouseClose, 4);
    // No key rewriting on this path.
    QCOMPARE(gSet.pinConfirmationFlags, 15);
    QVERIFY(!ConfStorage::instance()->mPreprocessingFunc);
}

void TestSettingsLegacyLoad::importsRunAroundIt()
{
    QCOMPARE(m_steps, QStringList({"builtInShortcuts", "globalActions"}));
    QVERIFY(m_valuesSeenByActionImport);
}

ZOR_SETTINGS_TEST_MAIN(TestSettingsLegacyLoad)
#include "test_settingslegacyload.moc"
