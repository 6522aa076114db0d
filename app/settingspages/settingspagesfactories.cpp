#include "settingspagesfactories.h"

#include "builtinshortcutmanage.h"
#include "colorformatdialogs.h"
#include "confactiongroupedit.h"
#include "confwidgetcolormode.h"
#include "confwidgetcolorpalette.h"
#include "confwidgethighlightcolors.h"
#include "confwidgetintslider.h"
#include "conflanguage.h"
#include "confsync.h"
#include "confwidgetabout.h"
#include "confwidgetconfigmanage.h"
#include "confwidgetnetworkproxy.h"
#include "confwidgettranslatekey.h"
#include "confwidgetupdate.h"
#include "confstorage.h"
#include "confwidgetactions.h"
#include "confwidgetbuiltinshortcut.h"
#include "confwidgetglobalmouse.h"
#include "confwidgethardware.h"
#include "confwidgetpindesktop.h"
#include "confwidgetsave.h"
#include "confwidgettrayconfig.h"
#include "settingsowners.h"
#include "zorauthapplication.h"
#include "zorbelactionmanage.h"
#include "zorsettings.h"
#include "zorshellslots.h"

namespace SettingsPages {

namespace {

bool isBoundToPlaceholder(const QString &key)
{
    const ConfStorage *store = ConfStorage::instance();
    const auto it = store->mConfValues.constFind(key);
    return it != store->mConfValues.cend() && it->isPtr && it->type == TypeBool
        && it->variant.value<bool *>() == &gSet.placeholder;
}

void connectTranslationModeToFallbackRow()
{
    settingsOwners().refreshTranslationModeVisible = [] {
        if (KvConf::ConfWidgetFallbackLanguage *row = KvConf::ConfWidgetFallbackLanguage::shown())
            row->refreshTranslationModeVisible();
    };
}

} // namespace

QMap<QString, KvConf::WidgetFactory> editorFactories()
{
    return {
        {QStringLiteral("Shortcuts/Actions.Global Shortcuts"), &KvConf::ConfWidgetActions::CreatConfWidget},
        {QStringLiteral("Built-in Shortcut.Built-in Shortcut"), &KvConf::ConfWidgetBuiltInShortcut::CreatConfWidget},
        {QStringLiteral("Global Mouse.displayMaskOnShot"), &ConfWidgetClearGlobalMouse::creatConfWidget},
        {QStringLiteral("Global Mouse.ignoreProcessList"), &ConfWidgetGlobalMouseIgnoreProcessList::creatConfWidget},
        {QStringLiteral("Save.ManualSave"), &KvConf::ConfWidgetManualSave::createConfWidget},
        {QStringLiteral("Save.QuickSave"), &KvConf::ConfWidgetQuickSave::createConfWidget},
        {QStringLiteral("Save.QuickRecording"), &KvConf::ConfWidgetQuickRecording::createConfWidget},
        {QStringLiteral("Save.AutoSave"), &KvConf::ConfWidgetAutoSave::createConfWidget},
        {QStringLiteral("System.Text Recognition.Language"), &ConfLanguage::CreatConfOcrLanguage},
        {QStringLiteral("System.Translate.Language"), &ConfLanguage::CreatConfTranslateLanguage},
        {QStringLiteral("System.Translate.FallbackLanguage"), &KvConf::ConfWidgetFallbackLanguage::CreatConfWidget},
        {QStringLiteral("Appearance.TrayIcon"), &KvConf::ConfWidgetTrayConfig::CreatConfWidget},
        {QStringLiteral("Appearance.Screenshot.SelectionBorderColorMode"),
         &KvConf::ConfWidgetSerialOutlineColor::CreatConfWidget},
        {QStringLiteral("Screenshot.MagnifierColorFormat"), &ColorFormatListWidget::CreatConfWidget},
        {QStringLiteral("Screenshot.Polygon screenshot.PolygonCornerRadius"), &ConfWidgetIntSlider::CreatConfWidget},
        {QStringLiteral("Pin.Image.TextHighlightColors"), &KvConf::ConfDefWidgetTextHighlightColors::CreatConfWidget},
        {QStringLiteral("Mark.UseTheSameColorForAllTools"), &KvConf::ConfWidgetColorPalette::CreatConfWidget},
        {QStringLiteral("Mark.Serial.outlineColorMode"), &KvConf::ConfWidgetSerialOutlineColor::CreatConfWidget},
        {QStringLiteral("Screenshot.AdjustmentFunctionButtons"), &ConfActionGroupEdit::CreatConfActionGroupShot},
        {QStringLiteral("Mark.AdjustmentMarkButtons"), &ConfActionGroupEdit::CreatConfActionGroupMark},
        {QStringLiteral("EnableHardwareAcceleration"), &ConfWidgetHardwareAcceleration::createConfWidget},
        {QStringLiteral("Pin.DesktopDisplayMode"), &KvConf::ConfWidgetPinDesktopDisplay::CreatConfWidget},
        {QStringLiteral("Pin.showMouseThroughToolBar"),
         &KvConf::ConfDefWidgetMousePenetrationToolBar::CreatConfWidget},
        {QStringLiteral("Export/Import.Export/Import"), &KvConf::ConfWidgetConfigManage::CreatConfWidget},
        {QStringLiteral("System.Update.UpgradeMode"), &KvConf::ConfWidgetUpdate::CreatConfWidget},
        {QStringLiteral("System.Network Proxy.NetworkProxy"), &KvConf::ConfWidgetNetworkProxy::CreatConfWidget},
        {QStringLiteral("System.Translate.TranslateKey"), &KvConf::ConfWidgetTranslateKey::CreatConfWidget},
    };
}

void installEditorFactories()
{
    const QMap<QString, KvConf::WidgetFactory> factories = editorFactories();
    KvConf::KvConfManage *registry = KvConf::KvConfManage::instance();
    for (const KvConf::MajorConfItem *page : registry->majorConfItems()) {
        for (KvConf::ConfItem *item : registry->getConfItemList(page->name)) {
            const QString key = item->key();
            const auto factory = factories.constFind(key);
            if (factory != factories.cend())
                item->widgetFactory = *factory;
            else if (isBoundToPlaceholder(key))
                item->widgetFactory = nullptr;
        }
    }
    connectTranslationModeToFallbackRow();
}

void connectShortcutManagers()
{
    settingsOwners().createShortcutManagers = [] {
        BuiltInShortcutManage::instance();
        ZorbelActionManage::instance();
    };
}

void connectSyncAndAboutPage()
{
    // The refreshed user information tells whether the account holds other
    // settings; the account's own set-up may have asked for it already.
    if (!shellSlots().fetchUserInfo)
        shellSlots().fetchUserInfo = [] { ZorAuth::Application::instance()->fetchUserInfo(false); };
    shellSlots().startSettingsSync = [] { ConfSync::instance(); };
    settingsOwners().aboutPageWidget = [](QWidget *parent) -> QWidget * { return new KvConf::ConfWidgetAbout(parent); };
}

void syncSettingsTask() { ConfSync::instance()->onTimerTask(); }

} // namespace SettingsPages
