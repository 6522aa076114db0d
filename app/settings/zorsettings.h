#pragma once

// The program's settings: one global record whose members are bound to the
// settings store, the page-name table, the start-up declaration routine and
// the small writers that windows without a settings row call.

#include <QChar>
#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>

struct ZorSettingsRecord {
    // Rows that are tools or pages rather than values share this member; nothing reads it.
    bool placeholder = false;

    // System
    QString systemLanguage = QStringLiteral("auto");
    bool systemIgnoreCopyMacros = true;
    bool systemRunAfterBoot = false;
    int systemDesktopToolBar = 0;
    int systemCopyImageFileFormat = 4;
    int systemOcrLayout = 0;
    int systemCopyTextConfirmation = 7;
    int systemPunctuationProcessing = 0;
    QString systemOcrLanguage = QStringLiteral("follow_software");
    bool systemOcrRemoveSpaces = false;
    QString systemTranslateLanguage = QStringLiteral("follow_software");
    int systemTranslationMode = 1;
    bool systemEnableFallbackLanguage = true;
    QString systemFallbackLanguage = QStringLiteral("en-us");
    QString systemTranslateKey;
    int systemTraySingleClickAction = 1;
    int systemTrayDoubleClickAction = 0;
    int systemTrayMidClickAction = 2;
    int systemUpgradeMode = 1;
    int systemUpgradeType = 0;
    QString systemNetworkProxy;
    bool systemUploadCrashInformation = true;

    // Appearance
    int appearanceThemeMode = 2;
    QString appearanceThemeFont;
    QColor appearanceThemeColor = QColor(0x33, 0x88, 0xff);
    QColor appearanceLockColor = QColor(0xff, 0x98, 0x00);
    QColor appearanceMaskColor = QColor(0, 0, 0, 120);
    QColor appearanceMousePenetrationColor = QColor(0x4c, 0xaf, 0x50, 120);
    QString appearanceTrayIcon = QStringLiteral("auto");
    QColor appearanceTrayIconColor = QColor(0xff, 0xff, 0xff);
    int appearanceToolBarIconSize = 1;
    int appearanceSaveDialogStyle = 1;
    int appearanceSelectionBorderWidth = 4;
    QString appearanceSelectionBorderColorMode = QStringLiteral("auto");
    QColor appearanceSelectionBorderColor = QColor(0x33, 0x88, 0xff);
    int appearanceAnchorDisplayMode = 2;
    bool appearanceShowPresetSwitchAnimation = true;

    // Screenshot, kept by the capture window without a row
    bool screenshotEnableRoundRect = false;
    double screenshotRoundRectRatio = 0.0;
    int screenshotSizeUnit = 0;
    int screenshotSizeDisplayItems = 7;
    // Screenshot page
    int screenshotUIDetection = 2;
    int screenshotElementDetectionPadding = 0;
    int screenshotPolygonCornerRadius = 5;
    bool screenshotAutoDetectBoundaries = true;
    int screenshotCursorCaptureType = 1;
    int screenshotShowAuxiliaryTiming = 1;
    int screenshotAuxiliaryItem = 15;
    bool screenshotShowInfoBar = true;
    bool screenshotShowMagnifying = true;
    int screenshotMagnifierContent = 239;
    int screenshotMagnifierPower = 11;
    bool screenshotMagnifyingShortCutTips = true;
    QColor screenshotMagnifyingGridLinesColor = QColor(0x80, 0x80, 0x80, 128);
    QString screenshotMagnifierColorFormat = QStringLiteral(
        "1:RGB:rgb(%Re, %Gr, %Bl);0:BGR:bgr(%Bl, %Gr, %Re);0:HEX:%Rex%Grx%Blx;1:#HEX:#%Rex%Grx%Blx;"
        "0:HSV:hsv(%Hu, %Sb%, %Va%);0:HSL:hsl(%Hu, %Sl%, %Li%)");
    bool screenshotMagnifierSmoothZoom = false;
    bool screenshotShowShortCutTips = true;
    int screenshotQrCodeDetect = 2;
    int screenshotMaxHistoryScreenshotCount = 100;
    int screenshotMaxHistoryScreenshotAreasCount = 100;
    bool screenshotSaveAndCopy = false;
    bool screenshotPasteAfterCopy = false;
    int screenshotSoundTiming = 0;
    int screenshotLeftDoubleClickAction = 1;
    int screenshotMidClickAction = 2;
    int screenshotWheelFunction = 3;
    int screenshotAfterLongShotInitAction = 1;
    bool screenshotLongShotAutoCrop = false;
    bool screenshotLongShotRespondToShortcuts = true;
    bool screenshotDisplaySecondaryButton = true;

    // Pin
    int pinSupportedType = 31;
    bool pinRestoreUnclosedOnStartup = true;
    bool pinDefalutTextSelectable = true;
    int pinLockType = 15;
    bool pinShowLockTips = true;
    bool pinShowMenuShortcut = true;
    int pinPosition = 0;
    int pinRestorePinRange = 0;
    int pinConfirmationFlags = 15;
    bool pinShowWindowShadow = true;
    int pinMaxHistoryCount = 100;
    int pinDefaultTransparency = 100;
    int pinWheelScaleStep = 10;
    int pinWheelScaleStepFine = 1;
    int pinWheelOpacityStep = 5;
    int pinMaxOpacityMousePenetration = 50;
    bool pinShowMouseThroughToolBar = true;
    int pinMouseWheelScaleMode = 3;
    int pinMidButtonScaleMode = 1;
    bool pinResizeByMouseOnBorder = true;
    int pinActionOnRepeatPin = 1;
    int pinActionOnReplace = 1;
    int pinTitlePosition = 0;
    int pinSaveCopyImageType = 0;
    bool pinStaysOnTop = true;
    int pinDesktopDisplayMode = 0;
    int pinSpecificDesktopIndex = 0;
    bool pinFitToScreen = true;
    bool pinHideOthersOnShake = true;
    bool pinKeepOtherPinsHiddenOnNewPin = false;
    bool pinEnableWheelZoomInRoiMode = true;
    bool pinTextSelectableInRoiMode = false;
    int pinThumbnailZoomMode = 0;
    int pinImageTransparentLayer = 2;
    bool pinImageSmoothZoom = true;
    bool pinImageShowTextPopupMenu = true;
    QString pinImageTextHighlightColors = QStringLiteral("#FF909C,#B89FFF,#74B4FF,#5AD8A6,#F6BD16");
    int pinTextMaxTextWidth = 800;
    int pinTextMaxTextPadding = 6;
    int pinTextDoubleClickSelection = 0;
    bool pinTextDisplayHtmlStyle = true;
    int pinTextHtmlMaxWidth = 800;
    bool pinTextAdptiveDPI = true;
    QFont pinTextFont;
    QColor pinTextColor;
    QColor pinTextBackgroudColor;
    bool pinTextLongTextWarning = true;
    // Set by "Don't ask again" in the classic save's transparency warning; no row.
    bool pinDontShowAlphaWarningWhenSavingJpgBmp = false;

    // Save
    int saveQuality = 100;
    int saveAfterSaveActions = 0;
    bool saveWriteExif = false;
    QString saveManualSave = QStringLiteral("Zorbel_$yyyy-MM-dd_HH-mm-ss$.png");
    bool saveManualSaveRememberLastExt = true;
    QString saveQuickSave;
    bool saveQuickSaveShowNotification = true;
    int saveQuickSaveNotifAction = 0;
    int saveQuickSaveWhenConflict = 1;
    QString saveQuickRecording;
    bool saveQuickRecordingEnable = false;
    int saveQuickRecordingWhenConflict = 1;
    QString saveAutoSave;
    bool saveAutoSaveEnable = false;
    bool saveAutoSaveAutoCleanupEnabled = false;
    int saveAutoSaveCleanupDays = 7;
    int saveAutoSaveWhenConflict = 1;
    int saveAutoSaveSaveTypes = 127;

    // Mark
    QString markPaletteCommon = QStringLiteral("#d84a2f,#e3c363,#6aac61,#5e91e6,#191919,#ffffff");
    QString markPaletteMark = QStringLiteral("#ffff00,#55ff7f,#ffaa00,#55ffff,#aaaaff,#ffaaff");
    int markPaletteLayout = 0;
    bool markUseTheSameColorForAllTools = true;
    int markSecondaryEditing = 1;
    int markQuicklySetMarkRect = 1;
    int markPencilCursorType = 3;
    int markMaxPencilWidth = 50;
    bool markRememberLastToolInPin = false;
    bool markRememberLastToolInScreenShot = false;
    bool markLimitContentToSelection = true;
    bool markDisableMouseWheelAdjustTool = false;
    int markQuickMarkPadding = 0;
    int markGeometryControlPointDisplay = 2;
    bool markSerialAutoUpdateSerialItemWhenDelteSerialItem = true;
    bool markSerialStartFromZero = false;
    bool markSerialGlobalCounting = false;
    QString markSerialOutlineColorMode = QStringLiteral("auto");
    QColor markSerialOutlineColor = QColor(0xff, 0xff, 0xff);
    int markSerialTextSizeLevel = 1;
    int markSerialArrowSizeLevel = 1;
    int markPencilShiftMode = 0;
    bool markPencilSmoothHandwriting = true;
    int markBrokenLineJoinStyle = 1;
    int markBrokenLineCapStyle = 1;
    bool markArrowDisableDoubleClickComment = false;
    bool markArrowDisableCurveControlPoint = false;
    int markHighlighterDefaultMode = 0;
    int markTextAutoLineWrap = 4;
    bool markEraserReEditing = false;
    bool markAutoProcessPrivacyMosaic = true;
    bool markAutoAddWatermarkInScreenShot = false;

    // Post-processing, kept by the capture window without a row
    int postProcessShotModules = 1;
    bool postProcessShotEnable = false;
    bool postProcessShotEnableForEveryShot = false;
    double postProcessBlurStrength = 8.0;
    QColor postProcessBlurColor = QColor(0xa0, 0xa0, 0xa4);
    double postProcessBorderStrength = 8.0;
    QColor postProcessBorderColor = QColor(0xff, 0xff, 0xff);

    // Built-in Shortcut
    bool builtInShortcutMixingKeypadMainKeyboard = true;

    // Mouse (pin gestures): modifier bits plus one gesture bit
    int mouseScale = 0x40;
    int mouseScaleFineTune = 0x8000040;
    int mouseOpacity = 0x4000040;
    int mouseClose = 0x2;
    int mouseCopyAndClose = 0;
    int mouseDestory = 0;
    int mouseReset = 0x10;
    int mouseSelectRoiRegion = 0x100;
    int mouseRoi = 0x2000002;
    int mouseMoveRoiRegion = 0x2000080;
    int mouseCopy = 0;
    int mouseCopyText = 0x2000004;
    int mouseMenu = 0x4;
    int mouseMarkBar = 0;
    int mouseAdjust = 0x80;
    int mouseAdjustWithoutFloatLayer = 0x8000080;
    int mouseDragContent = 0x4000080;
    int mouseMultiSelect = 0x4000001;

    // Global Mouse: the command object reads the nine actions as one run in this order.
    int shotAndPin = 0;
    int shotAndCopy = 0;
    int shotAndCopyOcr = 0;
    int shotAndEdit = 0;
    int shotAndSave = 0;
    int shotAndQuickSave = 0;
    int shotAndTranslate = 0;
    int shotAndLongShot = 0;
    int shotAndGifShot = 0;
    bool displayMaskOnShot = false;
    QString ignoreProcessList;

    // Export/Import
    bool nonDefaultConfigItemsFontNotBold = false;

    // Program state, not settings: the accent colour of captures and the
    // command object (the current pin group's colour, else the theme colour).
    QColor accentColor = QColor(0x33, 0x88, 0xff);
};

extern ZorSettingsRecord gSet;

// Page texts, written by each page's declaring routine.
struct ZorConfigView {
    const char *system = nullptr;
    const char *account = nullptr;
    const char *appearance = nullptr;
    const char *shortcutsActions = nullptr;
    const char *builtInShortcut = nullptr;
    const char *mouse = nullptr;
    const char *globalMouse = nullptr;
    const char *screenshot = nullptr;
    const char *pin = nullptr;
    const char *save = nullptr;
    const char *mark = nullptr;
    const char *about = nullptr;
    const char *exportImport = nullptr;
};

extern ZorConfigView gConfigView;

// Declares every page and item, migrates and loads the settings. Once, on
// the GUI thread, before anything reads a setting.
void InitConfManage();
// The settings that name a font family take the machine's default family,
// where the settings file gave them none. Reads every installed font: the
// program runs it once its tray icon is up.
void SettleFontFamilySettings();

void setSystemAutoRun(bool on);
void setSystemIgnoreCopyMacros(bool on);
void setSystemRunAsAdmin(bool on);

void setScreenshotEnableRoundRect(bool on);
void setScreenshotRoundRectRatio(double ratio);
void setScreenshotSizeUnit(int unit);
void setScreenshotSizeDisplayItem(int item, bool on);

void setPinTextLongTextWarning(bool on);
void setPinDontShowAlphaWarning(bool on);

void setPostImageProcessAfterShotEnable(bool on);
void setPostImageProcessAfterShotEnableForEveryShot(bool on);
void setPostImageProcessAfterShotModule(int module);
void setPostImageProcessBlurStrength(double strength);
void setPostImageProcessBlurColor(const QColor &color);
void setPostImageProcessBorderStrength(double strength);
void setPostImageProcessBorderColor(const QColor &color);

// The settings window's rule for bold labels: changed items are shown bold
// unless the user switched that off on the "Export/Import" page.
bool changedLabelsBold();

// The label of the cursor row, with the toggle shortcut when one is set.
QString cursorCaptureTypeLabel();

// Page text to icon-font glyph, for the settings window's page list.
QMap<QString, QChar> settingsPageIcons();
