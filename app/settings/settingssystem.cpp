// The "System" and "Appearance" pages.

#include "confdeclare.h"
#include "settingsowners.h"
#include "settingspages_p.h"
#include "zorfontfamilies.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QLoggingCategory>

using namespace ConfDeclare;

namespace {

const QList<const char *> kTrayActionTexts = {"No action",        "Screenshot",        "Pin To Screen",
                                              "Open Configuration", "Disable shortcuts", "Hide/Show all pin windows"};
const QList<int> kTrayActionValues = {0, 1, 2, 4, 8, 16};

} // namespace

double iconSizeScaleFor(int toolBarIconSize)
{
    switch (toolBarIconSize) {
    case 0:
        return 0.8;
    case 2:
        return 1.2;
    default:
        return 1.0;
    }
}

void applyToolBarIconSize() { ZorStyleTheme::instance()->setIconSizeScale(iconSizeScaleFor(gSet.appearanceToolBarIconSize)); }

void InitPinSystemConf()
{
    const QString page = QStringLiteral("System");
    gConfigView.system = "System";
    auto *owners = &settingsOwners();

    addConfLanguage("Language", &gSet.systemLanguage, page, QStringLiteral("Language"));
    addConfBool("Ignore copy keystroke macros", &gSet.systemIgnoreCopyMacros, page, QStringLiteral("IgnoreCopyMacros"));
    addConfInt32WithCombobox("Copy image as file",
                             {"Disable", "Copy as PNG", "Copy as JPG", "Copy as WEBP", "Copy as BMP", "Copy as AVIF",
                              "Auto"},
                             {-1, 0, 1, 2, 3, 7, 4}, &gSet.systemCopyImageFileFormat, page,
                             QStringLiteral("Clipboard"), QStringLiteral("CopyImageFileFormat"));

    const QString ocr = QStringLiteral("Text Recognition");
    addConfInt32WithCombobox("Text layout", {"Auto", "Remove Line Breaks", "Multi Line"}, &gSet.systemOcrLayout, page,
                             ocr, QStringLiteral("OcrLayout"));
    ConfItem *confirmation = addConfInt32WithCombobox(
        "Show dialog when", {"Screenshot", "Copy Pin selected text", "Copy Pin all text"}, {1, 2, 4},
        &gSet.systemCopyTextConfirmation, page, ocr, QStringLiteral("CopyTextConfirmation"));
    setMultiSelect(confirmation);
    addConfInt32WithCombobox("Punctuation processing", {"No action", "Convert to half-width", "Convert to full-width"},
                             &gSet.systemPunctuationProcessing, page, ocr, QStringLiteral("PunctuationProcessing"));
    addConfQString("Language", &gSet.systemOcrLanguage, page, ocr, QStringLiteral("Language"));

    const QString translate = QStringLiteral("Translate");
    addConfQString("Language", &gSet.systemTranslateLanguage, page, translate, QStringLiteral("Language"));
    addConfBool("Remove Spaces", &gSet.systemOcrRemoveSpaces, page, ocr, QStringLiteral("RemoveSpaces"));
    ConfItem *mode = addConfInt32WithCombobox("Translation mode", {"Image to Text", "Image to Image"}, {1, 2},
                                              &gSet.systemTranslationMode, page, translate,
                                              QStringLiteral("TranslationMode"));
    setConfChangeHook(mode, memberHook([owners] { callOwner(owners->refreshTranslationModeVisible); }));
    ConfItem *fallback = addConfBool("Enable fallback language", &gSet.placeholder, page, translate,
                                     QStringLiteral("FallbackLanguage"));
    fallback->params.insert(QStringLiteral("HintText"),
                            QStringLiteral("When source and target languages are the same, translate to fallback "
                                           "language. Effective in Image to Text mode"));
    addSubConfBool(fallback, QStringLiteral("enableFallbackLanguage"), &gSet.systemEnableFallbackLanguage);
    addSubConfQString(fallback, QStringLiteral("fallbackLanguage"), &gSet.systemFallbackLanguage);
    markConfLocalOnly(
        addConfQString("Translate service", &gSet.systemTranslateKey, page, translate, QStringLiteral("TranslateKey")));

    const QString tray = QStringLiteral("Taskbar Tray");
    addConfInt32WithCombobox("Action On Single Click", kTrayActionTexts, kTrayActionValues,
                             &gSet.systemTraySingleClickAction, page, tray, QStringLiteral("SingleClickAction"));
    addConfInt32WithCombobox("Action On Double Click", kTrayActionTexts, kTrayActionValues,
                             &gSet.systemTrayDoubleClickAction, page, tray, QStringLiteral("DoubleClickAction"));
    addConfInt32WithCombobox("Action On Middle Click", kTrayActionTexts, kTrayActionValues,
                             &gSet.systemTrayMidClickAction, page, tray, QStringLiteral("MidClickAction"));

    ConfItem *autoRun = addConfBool("Start automatically after boot", &gSet.systemRunAfterBoot, page,
                                    QStringLiteral("Run After Boot"));
    markConfLocalOnly(autoRun);
    setConfChangeHook(autoRun, memberHook([owners] { callOwner(owners->setAutoRun, gSet.systemRunAfterBoot); }));

    ConfItem *desktopBar = addConfInt32WithCombobox("Desktop tool Bar display",
                                                    {"Floating ball mode", "Toolbar mode", "Disabled"},
                                                    &gSet.systemDesktopToolBar, page, QStringLiteral("DesktopToolBar"));
    setConfChangeHook(desktopBar, memberHook([owners] { callOwner(owners->desktopToolBarChanged); }));

    ConfItem *upgradeMode =
        addConfInt32("Upgrade Config", &gSet.systemUpgradeMode, page, QStringLiteral("Update"), QStringLiteral("UpgradeMode"));
    ConfItem *upgradeType = addSubConfInt32(upgradeMode, QStringLiteral("UpgradeType"), &gSet.systemUpgradeType);
    setConfChangeHook(upgradeType,
                      memberHook([owners] { callOwner(owners->upgradeTypeChanged, gSet.systemUpgradeType); }));
    setConfChangeHook(upgradeMode,
                      memberHook([owners] { callOwner(owners->upgradeModeChanged, gSet.systemUpgradeMode); }));
    markConfPlatformSpecific(upgradeMode);

    ConfItem *proxy = addConfQString("Network Proxy", &gSet.systemNetworkProxy, page, QStringLiteral("Network Proxy"),
                                     QStringLiteral("NetworkProxy"));
    markConfLocalOnly(proxy);
    setConfChangeHook(proxy, memberHook([owners] { callOwner(owners->applyProxy); }));

    addConfBool("Automatically send usage statistics (NO PRIVATEDATA)", &gSet.systemUploadCrashInformation, page,
                QStringLiteral("Share Analytics"), QStringLiteral("UploadCrashInformation"));
}

void InitAppearanceConf()
{
    const QString page = QStringLiteral("Appearance");
    gConfigView.appearance = "Appearance";
    auto *owners = &settingsOwners();

    ConfItem *themeMode = addConfInt32WithCombobox("Theme Mode", {"Light mode", "Dark mode", "Follow the system"},
                                                   &gSet.appearanceThemeMode, page, QStringLiteral("ThemeMode"));
    setConfChangeHook(themeMode, memberHook([owners] { callOwner(owners->refreshThemeMode); }));

    ConfItem *themeFont = addConfStrWithCombobox("Theme Font", &GetAvailableFontFamilies, &gSet.appearanceThemeFont,
                                                 page, QStringLiteral("ThemeFont"));
    markConfPlatformSpecific(themeFont);
    ConfStorage::instance()->markFontFamilyDefault(themeFont->key());
    setConfChangeHook(themeFont, memberHook([owners] { callOwner(owners->refreshThemeFont); }));

    ConfItem *themeColor = addConfQColor("Theme Color", &gSet.appearanceThemeColor, page, QStringLiteral("Theme Color"));
    setConfChangeHook(themeColor, memberHook([owners] {
                          callOwner(owners->refreshThemeColor);
                          callOwner(owners->refreshPinGroupColor);
                      }));
    // Open pins draw their border in these colours.
    ConfItem *lockColor = addConfQColor("Lock Pin Color", &gSet.appearanceLockColor, page, QStringLiteral("Lock Color"));
    setConfChangeHook(lockColor, memberHook([owners] { callOwner(owners->refreshPinBorderColors); }));
    addConfQColor("Unselected Area Color When Screenshot", &gSet.appearanceMaskColor, page,
                  QStringLiteral("Mask Color"));
    ConfItem *penetrationColor = addConfQColor("Shadow On Mouse Penetration", &gSet.appearanceMousePenetrationColor,
                                               page, QStringLiteral("Mouse Penetration Color"));
    setConfChangeHook(penetrationColor, memberHook([owners] { callOwner(owners->refreshPinBorderColors); }));

    ConfItem *trayIcon = addConfQString("Tray Icon", &gSet.appearanceTrayIcon, page, QStringLiteral("TrayIcon"));
    addSubConfQColor(trayIcon, QStringLiteral("color"), &gSet.appearanceTrayIconColor);
    markConfLocalOnly(trayIcon);
    setConfChangeHook(trayIcon, memberHook([owners] { callOwner(owners->refreshSystemTrayIcon); }));

    ConfItem *iconSize = addConfInt32WithCombobox("Toolbar Icon Size", {"Small", "Medium", "Large"},
                                                  &gSet.appearanceToolBarIconSize, page,
                                                  QStringLiteral("ToolBarIconSize"));
    setConfChangeHook(iconSize, memberHook(applyToolBarIconSize));
    addConfInt32WithCombobox("Save dialog style", {"Classic", "Modern"}, &gSet.appearanceSaveDialogStyle, page,
                             QStringLiteral("SaveDialogStyle"));

    const QString screenshot = QStringLiteral("Screenshot");
    ConfItem *borderWidth = addConfInt32("Selection border width", &gSet.appearanceSelectionBorderWidth, page,
                                         screenshot, QStringLiteral("SelectionBorderWidth"));
    setRange(borderWidth, 0, 20);
    ConfItem *borderColor = addConfQString("Selection border color", &gSet.appearanceSelectionBorderColorMode, page,
                                           screenshot, QStringLiteral("SelectionBorderColorMode"));
    borderColor->params.insert(QStringLiteral("FollowTheme"), true);
    addSubConfQColor(borderColor, QStringLiteral("color"), &gSet.appearanceSelectionBorderColor);
    addConfInt32WithCombobox("Anchor point display", {"Disable", "Show four directions", "Show eight directions"},
                             &gSet.appearanceAnchorDisplayMode, page, screenshot, QStringLiteral("AnchorDisplayMode"));
    addConfBool("Show selection box switching animation", &gSet.appearanceShowPresetSwitchAnimation, page, screenshot,
                QStringLiteral("ShowPresetSwitchAnimation"));
}
