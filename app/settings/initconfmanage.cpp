// Start-up of the settings: declares every page, migrates older settings and
// loads the settings file.

#include "configurationio.h"
#include "confdeclare.h"
#include "confpreprocess.h"
#include "configitemwidget.h"
#include "kvconfmanage.h"
#include "settingsowners.h"
#include "settingspages_p.h"
#include "zorfileutils.h"
#include "zorfontfamilies.h"
#include "zorsettings.h"

#include <QChar>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>

ZorSettingsRecord gSet;
ZorConfigView gConfigView;

SettingsOwners &settingsOwners()
{
    static SettingsOwners owners;
    return owners;
}

// A new slot needs its name below.
static_assert(sizeof(SettingsOwners) == 32 * sizeof(std::function<void()>), "settingsOwnerStates() misses a slot");

QMap<QString, bool> settingsOwnerStates()
{
    const SettingsOwners &filled = settingsOwners();
    return {
        {QStringLiteral("setAutoRun"), bool(filled.setAutoRun)},
        {QStringLiteral("applyProxy"), bool(filled.applyProxy)},
        {QStringLiteral("refreshThemeMode"), bool(filled.refreshThemeMode)},
        {QStringLiteral("refreshThemeFont"), bool(filled.refreshThemeFont)},
        {QStringLiteral("refreshThemeColor"), bool(filled.refreshThemeColor)},
        {QStringLiteral("refreshSystemTrayIcon"), bool(filled.refreshSystemTrayIcon)},
        {QStringLiteral("upgradeModeChanged"), bool(filled.upgradeModeChanged)},
        {QStringLiteral("upgradeTypeChanged"), bool(filled.upgradeTypeChanged)},
        {QStringLiteral("refreshGlobalMouse"), bool(filled.refreshGlobalMouse)},
        {QStringLiteral("createShortcutManagers"), bool(filled.createShortcutManagers)},
        {QStringLiteral("loadLegacyBuiltInShortcuts"), bool(filled.loadLegacyBuiltInShortcuts)},
        {QStringLiteral("loadLegacyGlobalActions"), bool(filled.loadLegacyGlobalActions)},
        {QStringLiteral("resetShortcutsAndActions"), bool(filled.resetShortcutsAndActions)},
        {QStringLiteral("builtInShortcutText"), bool(filled.builtInShortcutText)},
        {QStringLiteral("initShotBtnActionInfoConf"), bool(filled.initShotBtnActionInfoConf)},
        {QStringLiteral("createPinManager"), bool(filled.createPinManager)},
        {QStringLiteral("refreshTextPinStyle"), bool(filled.refreshTextPinStyle)},
        {QStringLiteral("refreshAllPinTitle"), bool(filled.refreshAllPinTitle)},
        {QStringLiteral("applyPinDesktopPlacement"), bool(filled.applyPinDesktopPlacement)},
        {QStringLiteral("removeOldPinWindowRecord"), bool(filled.removeOldPinWindowRecord)},
        {QStringLiteral("refreshPinGroupColor"), bool(filled.refreshPinGroupColor)},
        {QStringLiteral("refreshPinBorderColors"), bool(filled.refreshPinBorderColors)},
        {QStringLiteral("pinGroupsAfterConfLoad"), bool(filled.pinGroupsAfterConfLoad)},
        {QStringLiteral("initDesktopBarConfig"), bool(filled.initDesktopBarConfig)},
        {QStringLiteral("desktopToolBarChanged"), bool(filled.desktopToolBarChanged)},
        {QStringLiteral("initAnnotationConfig"), bool(filled.initAnnotationConfig)},
        {QStringLiteral("resetSerialGlobalCounter"), bool(filled.resetSerialGlobalCounter)},
        {QStringLiteral("initPresetShotRects"), bool(filled.initPresetShotRects)},
        {QStringLiteral("migrateLegacyPresetShotRects"), bool(filled.migrateLegacyPresetShotRects)},
        {QStringLiteral("refreshTranslationModeVisible"), bool(filled.refreshTranslationModeVisible)},
        {QStringLiteral("accountPageWidget"), bool(filled.accountPageWidget)},
        {QStringLiteral("aboutPageWidget"), bool(filled.aboutPageWidget)},
    };
}

namespace {

// The settings window's page glyphs in the icon font.
QMap<QString, QChar> pageIcons()
{
    return {
        {QStringLiteral("System"), QChar(0xE63F)},       {QStringLiteral("Account"), QChar(0xE643)},
        {QStringLiteral("Shortcuts/Actions"), QChar(0xE63D)}, {QStringLiteral("Built-in Shortcut"), QChar(0xE641)},
        {QStringLiteral("Mouse"), QChar(0xE650)},        {QStringLiteral("Screenshot"), QChar(0xE639)},
        {QStringLiteral("Pin"), QChar(0xE636)},          {QStringLiteral("About"), QChar(0xE63E)},
        {QStringLiteral("Save"), QChar(0xE638)},         {QStringLiteral("Appearance"), QChar(0xE637)},
        {QStringLiteral("Mark"), QChar(0xE603)},         {QStringLiteral("Export/Import"), QChar(0xE616)},
        {QStringLiteral("Global Mouse"), QChar(0xE649)},
    };
}

} // namespace

QMap<QString, QChar> settingsPageIcons() { return pageIcons(); }

void InitConfManage()
{
    auto *owners = &settingsOwners();
    auto *registry = KvConf::KvConfManage::instance();
    auto *store = ConfStorage::instance();

    if (!gConfigurationIO)
        gConfigurationIO = new ConfigurationIO;

    InitPinSystemConf();
    InitAccoutConf();
    InitAppearanceConf();
    InitScreenshotConf();
    InitPinConf();
    InitSaveConf();
    InitMarkConf();
    InitShortcutPages();
    InitGlobalMouseConf();
    InitExportAndAboutPages();

    InitPostImageProcessConf();
    callOwner(owners->initShotBtnActionInfoConf);

    callOwner(owners->createShortcutManagers);
    callOwner(owners->createPinManager);

    callOwner(owners->initAnnotationConfig);
    callOwner(owners->initDesktopBarConfig);
    callOwner(owners->initPresetShotRects);

    store->mLocalSaveFile = getConfigFilePath();
    if (QFile::exists(store->mLocalSaveFile)) {
        store->setConfigPreprocessingFunc(preprocessConfig);
        store->loadLocalConfFile();
        // The file holds only what differs from the defaults: the language
        // is installed whether or not it is stored.
        registry->runAfterLoadFromFile();
    } else {
        callOwner(owners->loadLegacyBuiltInShortcuts);
        // An older file that does not answer now is read again, and nothing
        // stands for it in the new file until it was.
        const QString older = getOldConfigFilePath();
        QString cause;
        if (!registry->loadFromFile(older, &cause)) {
            store->waitForUnreadSource(
                [registry, older](QString *why) { return registry->loadFromFile(older, why); }, cause);
        }
        store->loadPresetDynamicConf();
        callOwner(owners->loadLegacyGlobalActions);
    }

    callOwner(owners->migrateLegacyPresetShotRects);
    registry->mRestoreAllDefaultFunc = [owners] { callOwner(owners->resetShortcutsAndActions); };
    callOwner(owners->pinGroupsAfterConfLoad);
    applyToolBarIconSize();
    // The window's page list shows each page's glyph, and changed rows are
    // bold unless the user switched that off.
    registry->setIconMap(settingsPageIcons());
    KvConf::ConfigItemWidget::isChangedLabelBoldEnabled = &changedLabelsBold;
}

void SettleFontFamilySettings()
{
    ConfStorage::instance()->settleFontFamilies(GetDefaultFontFamily(), [](const QString &family) {
        return GetAvailableFontFamilies().contains(family);
    });
}

void setSystemAutoRun(bool on)
{
    qInfo().noquote() << "Setting run after boot " + QString::fromLatin1(on ? "true" : "false");
    ConfStorage::instance()->set(QStringLiteral("System.Run After Boot"), on);
}

void setSystemIgnoreCopyMacros(bool on) { ConfStorage::instance()->set(QStringLiteral("System.IgnoreCopyMacros"), on); }

void setSystemRunAsAdmin(bool on) { ConfStorage::instance()->set(QStringLiteral("System.Run After Boot.RunAsAdmin"), on); }
