// The "Screenshot" page, the selection settings the capture window keeps
// without a row, and the "Global Mouse" page.

#include "configurationio.h"
#include "confdeclare.h"
#include "kvconfmanage.h"
#include "settingsowners.h"
#include "settingspages_p.h"
#include "zorsettings.h"
#include "zormovieconfig.h"

#include <QCoreApplication>

using namespace ConfDeclare;

namespace {

// The built-in shortcut "Show/hide Cursor" of the capture window.
constexpr int kShowHideCursorShortcutId = 19;

void refreshGlobalMouse() { callOwner(settingsOwners().refreshGlobalMouse); }

void addGlobalMouseAction(const char *label, int *member, const char *name)
{
    ConfItem *item = addConfMouseAction(label, member, DragActions, QStringLiteral("Global Mouse"),
                                        QString::fromLatin1(name));
    item->params.insert(QStringLiteral("ModifierRequired"), QVariant(true));
    setConfChangeHook(item, memberHook(refreshGlobalMouse));
}

// A recording row stored under its own explicit key, bound to the
// recorder's member (which the recorder may already have declared).
KvConf::ConfParams recordingRow(const char *label, const char *key, const char *subName, int min = 0, int max = -1)
{
    KvConf::ConfParams params;
    params.explicitKey = QString::fromLatin1(key);
    params.className = QStringLiteral("Screenshot");
    params.name = QStringLiteral("Dynamic Screenshot");
    params.subName = QString::fromLatin1(subName);
    params.label = label;
    if (max >= min) {
        params.params.insert(QStringLiteral("MinValue"), min);
        params.params.insert(QStringLiteral("MaxValue"), max);
    }
    return params;
}

void addDynamicScreenshotRows()
{
    auto *registry = KvConf::KvConfManage::instance();
    ZorMovieConfig &movie = gZorMovieConfig;
    KvConf::ConfParams row = recordingRow("Exit recording after encoding", "ZorMovie.encode.exitRecordAfterEncode",
                                          "ExitRecordAfterEncode");
    registry->addConfBool(&movie.exitRecordAfterEncode, row);
    row = recordingRow("Don't show audio recording warning again", "ZorMovie.record.dontShowRecordingWarning",
                       "DontShowRecordingWarning");
    registry->addConfBool(&movie.dontShowRecordingWarning, row);
    // A plain switch until the settings pages bring the editor that tests the encoder first.
    row = recordingRow("Enable hardware acceleration", "EnableHardwareAcceleration", "EnableHardwareAcceleration");
    registry->addConfBool(&movie.hardwareAcceleration, row);
    row = recordingRow("Smooth mouse track", "ZorMovie.playback.mouse.smoothTrack", "SmoothMouseTrack");
    registry->addConfBool(&movie.smoothMouseTrack, row);
    addConfInt32WithCombobox("Toolbar display mode when recording",
                             {"Ask each time", "Always show", "Always hide in capture"},
                             &movie.recordToolbarDisplayType, QStringLiteral("Screenshot"),
                             QStringLiteral("Dynamic Screenshot"), QStringLiteral("ZorMovie.record.recordToolbarDisplayType"));
    row = recordingRow("Number of key history records", "ZorMovie.playback.keyboard.maxHistoryCount",
                       "KeyboardMaxHistoryCount", 1, 10);
    registry->addConfInt32(&movie.keyboardMaxHistoryCount, row);
    row = recordingRow("Key display time in seconds", "ZorMovie.playback.keyboard.keepTime", "KeyboardKeepTime", 1, 10);
    registry->addConfInt32(&movie.keyboardKeepTime, row);
    row = recordingRow("Maximum number of character keys to merge", "ZorMovie.playback.keyboard.maxContinueChar",
                       "KeyboardMaxContinueChar", 1, 50);
    registry->addConfInt32(&movie.keyboardMaxContinueChar, row);
    row = recordingRow("Simplify mouse animations", "ZorMovie.playback.mouse.simplifyAnimation", "SimplifyMouseAnimation");
    registry->addConfBool(&movie.simplifyMouseAnimation, row);
}

} // namespace

void InitScreenRecordConf()
{
    ZorMovieConfigInit(gConfigurationIO);
    // The keyboard bubbles' text font keeps its size and style.
    ConfStorage::instance()->markFontFamilyDefault(QStringLiteral("ZorMovie.playback.keyboard.font"));
}

QString cursorCaptureTypeLabel()
{
    const auto &shortcutText = settingsOwners().builtInShortcutText;
    const QString text = shortcutText ? shortcutText(kShowHideCursorShortcutId) : QString();
    if (text.isEmpty())
        return QCoreApplication::translate("QObject", "Display cursor");
    return QCoreApplication::translate("QObject", "Display cursor (Press %1 to toggle)").arg(text);
}

void InitScreenshotConf()
{
    auto *store = ConfStorage::instance();
    store->addConf(QStringLiteral("Screenshot.enableRoundRect"), &gSet.screenshotEnableRoundRect);
    store->addConf(QStringLiteral("Screenshot.roundRectRatio"), &gSet.screenshotRoundRectRatio);
    store->addConf(QStringLiteral("Screenshot.SizeUnit"), &gSet.screenshotSizeUnit);
    store->addConf(QStringLiteral("Screenshot.SizeDisplayItems"), &gSet.screenshotSizeDisplayItems);

    const QString page = QStringLiteral("Screenshot");
    gConfigView.screenshot = "Screenshot";
    const QString polygon = QStringLiteral("Polygon screenshot");
    const QString longShot = QStringLiteral("Long Screenshot");

    addConfInt32WithCombobox("UI Detection", {"No Detection", "Only Window", "Detection Elements"},
                             &gSet.screenshotUIDetection, page, QStringLiteral("UIDetection"));
    setRange(addConfInt32("Element detection padding", &gSet.screenshotElementDetectionPadding, page,
                          QStringLiteral("ElementDetectionPadding")),
             0, 999);
    setRange(addConfInt32("Polygon corner radius", &gSet.screenshotPolygonCornerRadius, page, polygon,
                          QStringLiteral("PolygonCornerRadius")),
             0, 10);
    addConfBool("Auto expand selection when clicking outside the selected area", &gSet.screenshotAutoDetectBoundaries,
                page, QStringLiteral("AutoDetectBoundaries"));
    ConfItem *cursor = addConfInt32WithCombobox("Display cursor", {"Default Display", "Default Hidden"}, {0, 1},
                                                &gSet.screenshotCursorCaptureType, page,
                                                QStringLiteral("CursorCaptureType"));
    cursor->labelFunc = cursorCaptureTypeLabel;
    addConfInt32WithCombobox("Show Auxiliary Lines", {"Do not show", "Press Alt to display", "Always show"},
                             &gSet.screenshotShowAuxiliaryTiming, page, QStringLiteral("ShowAuxiliaryTiming"));
    setMultiSelect(addConfInt32WithCombobox("Auxiliary lines",
                                            {"Mouse indicator line", "Selection center line", "Selection border line",
                                             "Magnifier", "Rule of thirds grid"},
                                            {1, 2, 4, 8, 16}, &gSet.screenshotAuxiliaryItem, page,
                                            QStringLiteral("AuxiliaryItem")));
    addConfBool("Show Info Bar", &gSet.screenshotShowInfoBar, page, QStringLiteral("ShowInfoBar"));
    addConfBool("Show Magnifying", &gSet.screenshotShowMagnifying, page, QStringLiteral("ShowMagnifying"));
    setMultiSelect(addConfInt32WithCombobox("Magnifying content",
                                            {"Grid lines", "Cross lines", "Center point line", "Screenshot Border",
                                             "Screenshot control point", "Mark", "Mark control line",
                                             "Mouse coordinate"},
                                            {1, 2, 4, 8, 16, 32, 64, 128}, &gSet.screenshotMagnifierContent, page,
                                            QStringLiteral("MagnifierContent")));
    setRange(addConfInt32("Magnifying power", &gSet.screenshotMagnifierPower, page, QStringLiteral("MagnifierPower")),
             1, 100);
    addConfBool("Magnifying glass showing shortCut tips", &gSet.screenshotMagnifyingShortCutTips, page,
                QStringLiteral("MagnifyingShortCutTips"));
    addConfQColor("Magnifying glass grid line color", &gSet.screenshotMagnifyingGridLinesColor, page,
                  QStringLiteral("MagnifyingGridLinesColor"));
    addConfQString("Magnifying color format", &gSet.screenshotMagnifierColorFormat, page,
                   QStringLiteral("MagnifierColorFormat"));
    addConfBool("Smooth zoom magnifier content", &gSet.screenshotMagnifierSmoothZoom, page,
                QStringLiteral("MagnifierSmoothZoom"));
    addConfBool("Show shortCut tips", &gSet.screenshotShowShortCutTips, page, QStringLiteral("showShortCutTips"));
    addConfInt32WithCombobox("QR code detection mode",
                             {"Completely Disable", "Manually Enable", "Auto Enable", "Directly Show Content"},
                             &gSet.screenshotQrCodeDetect, page, QStringLiteral("qrCodeDetect"));
    setRange(addConfInt32("Number of historical screenshot", &gSet.screenshotMaxHistoryScreenshotCount, page,
                          QStringLiteral("MaxHistoryScreenshotCount")),
             0, 99999);
    setRange(addConfInt32("Number of historical screenshot areas", &gSet.screenshotMaxHistoryScreenshotAreasCount,
                          page, QStringLiteral("MaxHistoryScreenshotAreasCount")),
             0, 99999);
    addConfBool("Pin and copy to clipboard", &gSet.screenshotSaveAndCopy, page, QStringLiteral("SaveAndCopy"));
    addConfBool("Paste screenshot to input focus after copying", &gSet.screenshotPasteAfterCopy, page,
                QStringLiteral("PasteAfterCopy"));
    setMultiSelect(addConfInt32WithCombobox("Sound effect playback timing",
                                            {"Start screenshot time", "Pin screenshot", "Copy screenshot",
                                             "Saved successfully", "Quick save"},
                                            {1, 2, 16, 4, 8}, &gSet.screenshotSoundTiming, page,
                                            QStringLiteral("ScreenShotSoundTiming")));
    const QList<const char *> actionTexts = {"No Action", "Copy", "Detect text and copy", "Quick Save", "Save", "Pin"};
    const QList<int> actionValues = {16, 1, 5, 7, 6, 2};
    addConfInt32WithCombobox("Left double-click action", actionTexts, actionValues,
                             &gSet.screenshotLeftDoubleClickAction, page,
                             QStringLiteral("ScreenshotLeftDoubleClickAction"));
    addConfInt32WithCombobox("Middle click action", actionTexts, actionValues, &gSet.screenshotMidClickAction, page,
                             QStringLiteral("ScreenshotMidClickAction"));
    setMultiSelect(addConfInt32WithCombobox("Wheel function",
                                            {"Switching parent and child elements", "Resize selection"}, {1, 2},
                                            &gSet.screenshotWheelFunction, page,
                                            QStringLiteral("ScreenshotWheelFunction")));
    addConfInt32WithCombobox("After entering the long screenshot",
                             {"Do Not Start Screenshot Automatically", "Show Start/Stop Button", "Vertical Screenshot",
                              "Horizontal Screenshot"},
                             {0, 3, 1, 2}, &gSet.screenshotAfterLongShotInitAction, page, longShot,
                             QStringLiteral("afterLongShotInitAction"));
    addConfBool("Auto crop when scrolling direction changes", &gSet.screenshotLongShotAutoCrop, page, longShot,
                QStringLiteral("AutoCrop"));
    addConfBool("Respond to shortcuts", &gSet.screenshotLongShotRespondToShortcuts, page, longShot,
                QStringLiteral("RespondToShortcuts"));
    addConfBool("Adjustment of function buttons", &gSet.placeholder, page, QStringLiteral("AdjustmentFunctionButtons"));
    addConfBool("Display secondary button area", &gSet.screenshotDisplaySecondaryButton, page,
                QStringLiteral("DisplaySecondaryButton"));

    InitScreenRecordConf();
    addDynamicScreenshotRows();
}

void InitGlobalMouseConf()
{
    const QString page = QStringLiteral("Global Mouse");
    gConfigView.globalMouse = "Global Mouse";
    KvConf::KvConfManage::instance()->addMajorConfItemIfNotExist(page);

    addGlobalMouseAction("Screenshot and pin", &gSet.shotAndPin, "shotAndPin");
    addGlobalMouseAction("Screenshot and copy", &gSet.shotAndCopy, "shotAndCopy");
    addGlobalMouseAction("Screenshot and copy text", &gSet.shotAndCopyOcr, "shotAndCopyOcr");
    addGlobalMouseAction("Screenshot and quick save", &gSet.shotAndQuickSave, "shotAndQuickSave");
    addGlobalMouseAction("Screenshot and translate", &gSet.shotAndTranslate, "shotAndTranslate");
    addGlobalMouseAction("Screenshot and edit", &gSet.shotAndEdit, "shotAndEdit");
    addGlobalMouseAction("Screenshot and save", &gSet.shotAndSave, "shotAndSave");
    addGlobalMouseAction("Long shot", &gSet.shotAndLongShot, "shotAndLongShot");
    addGlobalMouseAction("Gif shot", &gSet.shotAndGifShot, "shotAndGifShot");

    addConfBool("Show Mask when using Global Mouse Screenshot", &gSet.displayMaskOnShot, page,
                QStringLiteral("displayMaskOnShot"));
    ConfItem *ignoreList =
        addConfQString("Ignore Process List", &gSet.ignoreProcessList, page, QStringLiteral("ignoreProcessList"));
    setConfChangeHook(ignoreList, memberHook(refreshGlobalMouse));
}

void setScreenshotEnableRoundRect(bool on) { ConfStorage::instance()->set(QStringLiteral("Screenshot.enableRoundRect"), on); }

void setScreenshotRoundRectRatio(double ratio)
{
    ConfStorage::instance()->set(QStringLiteral("Screenshot.roundRectRatio"), ratio);
}

void setScreenshotSizeUnit(int unit) { ConfStorage::instance()->set(QStringLiteral("Screenshot.SizeUnit"), unit); }

void setScreenshotSizeDisplayItem(int item, bool on)
{
    const int current = gSet.screenshotSizeDisplayItems;
    ConfStorage::instance()->set(QStringLiteral("Screenshot.SizeDisplayItems"), on ? (current | item) : (current & ~item));
}
