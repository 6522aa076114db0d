// A start with "Config/ZorbelConfig.json": the older keys are rewritten
// before the values are applied, hooks whose owners do not exist yet do
// nothing, the start-up steps keep their order, and none of it reads the
// system's font list (the program does that once its tray icon is up).

#include "confstorage.h"
#include "settingsowners.h"
#include "settingstestsupport.h"
#include "zorfileutils.h"
#include "zorfontfamilies.h"
#include "zormovieconfig.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zorsystemfonts.h"

#include <QFile>

class TestSettingsLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stepsRunInOrder();
    void declaringReadsNoFont();
    void olderKeysAreRewrittenBeforeLoading();
    void valuesReachMembersWithoutOwners();
    void otherPlatformsValuesAreIgnored();
    void storedLanguageIsInstalled();
    void missingFontFamiliesBecomeTheDefault();

private:
    QStringList m_steps;
    int m_recorderPointSize = 0;
    bool m_fontsReadBeforeSettling = false;
};

void TestSettingsLoad::initTestCase()
{
    QFile file(getConfigFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({
        "Pin.ConfirmOnCloseByKey": {"v": false, "t": 1700000000},
        "Appearance.ToolBarIconSize": {"v": 7, "t": 1700000000},
        "System.Update.AutoCheckUpdate.checkBeta": {"v": true, "t": 1700000001},
        "Action.Switch screenshot mode": {"d": 1700000002},
        "Pin.Text.pinTextMaxTextWidth": {"v": 500, "t": 1700000003},
        "Global Mouse.shotAndPin#s.linux": {"v": 33554560, "t": 1700000004},
        "Mouse.Pin.mouseClose#s.mac": {"v": 4, "t": 1700000005}
    })");
    file.close();

    auto &owners = settingsOwners();
    auto step = [this](const char *name) { return [this, name] { m_steps << QString::fromLatin1(name); }; };
    owners.initShotBtnActionInfoConf = step("initShotBtnActionInfoConf");
    owners.createShortcutManagers = step("createShortcutManagers");
    owners.createPinManager = step("createPinManager");
    owners.initAnnotationConfig = step("initAnnotationConfig");
    owners.initDesktopBarConfig = step("initDesktopBarConfig");
    owners.initPresetShotRects = step("initPresetShotRects");
    owners.loadLegacyBuiltInShortcuts = step("loadLegacyBuiltInShortcuts");
    owners.loadLegacyGlobalActions = step("loadLegacyGlobalActions");
    owners.migrateLegacyPresetShotRects = step("migrateLegacyPresetShotRects");
    owners.pinGroupsAfterConfLoad = step("pinGroupsAfterConfLoad");

    ZorStyleTheme::instance()->setIconSizeScale(0.5);
    gSet.appearanceThemeFont = QStringLiteral("No Such Family Zorbel");
    gZorMovieConfig.keyboardFont.setFamily(QStringLiteral("No Such Family Zorbel"));
    m_recorderPointSize = gZorMovieConfig.keyboardFont.pointSize();
    InitConfManage();
    m_fontsReadBeforeSettling = ZorSystemFonts::listRead();
}

void TestSettingsLoad::stepsRunInOrder()
{
    QCOMPARE(m_steps, QStringList({"initShotBtnActionInfoConf", "createShortcutManagers", "createPinManager",
                                   "initAnnotationConfig", "initDesktopBarConfig", "initPresetShotRects",
                                   "migrateLegacyPresetShotRects", "pinGroupsAfterConfLoad"}));
    QVERIFY(ConfStorage::instance()->mPreprocessingFunc);
}

void TestSettingsLoad::declaringReadsNoFont()
{
    QVERIFY2(!m_fontsReadBeforeSettling, "the system's font list was read while the settings were declared and loaded");
}

void TestSettingsLoad::olderKeysAreRewrittenBeforeLoading()
{
    auto *store = ConfStorage::instance();
    QCOMPARE(gSet.pinConfirmationFlags, 14);
    QCOMPARE(store->mConfMetas.value(QStringLiteral("Pin.ConfirmationFlags")).time.toSecsSinceEpoch(),
             qint64(1700000000));
    QCOMPARE(gSet.systemUpgradeType, 1);
    QCOMPARE(gSet.appearanceToolBarIconSize, 7);
    QCOMPARE(ZorStyleTheme::instance()->iconSizeScale, 1.0);
}

void TestSettingsLoad::valuesReachMembersWithoutOwners()
{
    QCOMPARE(gSet.pinTextMaxTextWidth, 500);
    QCOMPARE(gSet.shotAndPin, 0x2000080);
}

void TestSettingsLoad::otherPlatformsValuesAreIgnored() { QCOMPARE(gSet.mouseClose, 0x2); }

// Every reader of the interface language (update checks, translation
// targets, pin text) takes it from here at every start, not only the first,
// also when the file holds no language (the default, following the system).
void TestSettingsLoad::storedLanguageIsInstalled()
{
    QCOMPARE(qApp->property("AppLanguage").toString(), QStringLiteral("en-us"));
}

// The theme's and the recorder's text font families, when not installed,
// are the default family once the program has settled the font settings;
// the recorder font keeps its size.
void TestSettingsLoad::missingFontFamiliesBecomeTheDefault()
{
    SettleFontFamilySettings();
    QCOMPARE(gSet.appearanceThemeFont, GetDefaultFontFamily());
    QCOMPARE(gZorMovieConfig.keyboardFont.family(), GetDefaultFontFamily());
    QCOMPARE(gZorMovieConfig.keyboardFont.pointSize(), m_recorderPointSize);
    QCOMPARE(gSet.pinTextFont.family(), GetDefaultFontFamily());
    QCOMPARE(gSet.pinTextFont.pixelSize(), 16);
}

ZOR_SETTINGS_TEST_MAIN(TestSettingsLoad)
#include "test_settingsload.moc"
