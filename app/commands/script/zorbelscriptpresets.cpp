// The ready-made scripts, one list per scope a script can run in. Names are
// lookup keys and English label texts at once, so they stay exactly as stored
// settings and shortcut tables know them.

#include "zorbelscript.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <cstring>

#define ZOR_MARK_MODES(scope, serial)                                                        \
    {"Set Mark Mode To Pencil", scope ".switchMarkEditTypeTo('Pencil')"},                      \
        {"Set Mark Mode To Geometry", scope ".switchMarkEditTypeTo('Geometry')"},              \
        {"Set Mark Mode To BrokenLine", scope ".switchMarkEditTypeTo('BrokenLine')"},          \
        {"Set Mark Mode To Arrow", scope ".switchMarkEditTypeTo('Arrow')"},                    \
        {"Set Mark Mode To Marker", scope ".switchMarkEditTypeTo('Marker')"},                  \
        {"Set Mark Mode To Mosaic", scope ".switchMarkEditTypeTo('Mosaic')"},                  \
        {"Set Mark Mode To Text", scope ".switchMarkEditTypeTo('Text')"},                      \
        {"Set Mark Mode To Eraser", scope ".switchMarkEditTypeTo('Eraser')"},                  \
        {"Set Mark Mode To HightLight", scope ".switchMarkEditTypeTo('HighLight')"},           \
        {"Set Mark Mode To Serial ", scope ".switchMarkEditTypeTo(" serial ")"},               \
        {"Set Mark Mode To Watermark", scope ".switchMarkEditTypeTo('Watermark')"},            \
        {"Set Mark Mode To Magnifier", scope ".switchMarkEditTypeTo('Magnifier')"},            \
        {"Set Mark Mode To Auto Mosaic", scope ".switchMarkEditTypeTo('AutoMosaic')"}

ZorbelScriptPreset StaticPresetList[] = {
    {"Screenshot", "zorbel.screenShotAndEdit()"},
    {"Custom screenshot", "zorbel.openCustomScreenShot()"},
    {"Screenshot and copy", "zorbel.screenShot(ShotAction.Copy)"},
    {"Screenshot and pin", "zorbel.screenShot(ShotAction.Pin)"},
    {"Screenshot and copy OCR", "zorbel.screenShot(ShotAction.CopyOcrText)"},
    {"Screenshot and save", "zorbel.screenShot(ShotAction.Save)"},
    {"Screenshot and quick save", "zorbel.screenShot(ShotAction.QuickSave)"},
    {"Screenshot and long shot", "zorbel.screenShot(ShotAction.LongShot)"},
    {"Screenshot and GIF", "zorbel.screenShot(ShotAction.GifShot)"},
    {"Screenshot and translate", "zorbel.screenShot(ShotAction.Translate)"},
    {"Screenshot and close", "zorbel.screenShot(ShotAction.Close)"},
    {"Screenshot and OCR table", "zorbel.screenShot(ShotAction.OcrTable)"},
    {"Pin", "zorbel.pinFromClipBoard()"},
    {"Pin from files", "zorbel.pinFromFiles([\"path1\", \"path2\"])"},
    {"Restore last closed", "zorbel.restoreLastClosedPin()"},
    {"Close all pin window", "zorbel.closeAllPin()"},
    {"Hide/Show all pin window", "zorbel.hideOrShowAllPin()"},
    {"Hide/Show pins except selected", "zorbel.hideOrShowPinsExceptSelected()"},
    {"Open/Close mouse Penetration", "zorbel.trigMousePenetration()"},
    {"Disable other shortcuts", "zorbel.disableShortcuts(!zorbel.isDisableShortcuts())"},
    {"Screenshot of preset area", "zorbel.screenShotAndEdit()\nzorbel.setScreenShotRect(500, 500, 100, 100)"},
    {"Long screenshot", "shotRect=zorbel.genRectUnderCursor(640,480)\nzorbel.longScreenShot(shotRect)"},
    {"Gif screenshot", "shotRect=zorbel.genRectUnderCursor(640,480)\nzorbel.gifScreenShot(shotRect)"},
    {"Pause Gif screenshot", "zorbel.gifShotPause()"},
    {"Switch pin group", "zorbel.switchPinGroup()"},
    {"Switch screenshot mode", "zorbel.switchScreenshotMode()"},
    {"Execute system command(Calculator)", "zorbel.runSystem('calc')"},
    {"Shot the screen and copy", "zorbel.directScreenShotSpRect(ZorConst.SpRectScreenUnderMouse, ShotAction.Copy)"},
    {"Screenshot active window and copy", "zorbel.directScreenShotSpRect(ZorConst.SpRectActiveWindow, ShotAction.Copy)"},
    {"Screenshot last area and copy",
     "shotRect=zorbel.getSpRect(ZorConst.SpRectLastShotRect)\nzorbel.directScreenShot(shotRect, ShotAction.Copy)"},
    {"Screenshot last area and save to", nullptr}, // filled below from the desktop folder
    {"Pin selected file", "zorbel.pinSelectedFile()"},
    {"Toggle window topmost under mouse", "zorbel.toggleWindowTopmostUnderMouse()"},
    {"Translate clipboard", "zorbel.translateClipboard()"},
    {nullptr, nullptr},
};

ZorbelScriptPreset StaticShotViewPresetList[] = {
    {"Close", "shotview.close()"},
    {"Copy", "shotview.runAction(ShotAction.Copy)"},
    {"Copy Image", "shotview.runAction(ShotAction.Copy)"},
    {"Copy Color", "shotview.copyColor()"},
    {"Detect Text And Copy", "shotview.copyOcrText()"},
    {"Pin Image", "shotview.runAction(ShotAction.Pin)"},
    {"Save To File", "shotview.runAction(ShotAction.Save)"},
    {"Quick Save", "shotview.runAction(ShotAction.QuickSave)"},
    {"Long Screenshot", "shotview.longShot()"},
    {"Screen Recording", "shotview.gifShot()"},
    {"Pause/Continue Recording", "zorbel.gifShotPause()"},
    {"Show/hide Cursor", "shotview.setCursorVisible(!shotview.isCursorVisible())"},
    {"Select Screen Or All", "shotview.selectScreenOrAll()"},
    {"Previous screenshot area", "shotview.setHistoryShotRect(-1)"},
    {"Next screenshot area", "shotview.setHistoryShotRect(1)"},
    {"Print", "shotview.runAction(ShotAction.Print)"},
    {"Previous screenshot", "shotview.setHistoryShot(-1)"},
    {"Next screenshot", "shotview.setHistoryShot(1)"},
    {"Toggle detection window/element", "shotview.switchDetWinOrEle()"},
    {"Switch screenshot mode", "shotview.switchSelectModeFromShortcut()"},
    {"Switch to previous screenshot mode", "shotview.switchPreviousSelectModeFromShortcut()"},
    {"Enable/Disable Mark Reoperate", "shotview.setMarkItemReoperateEnable(!shotview.isMarkItemReoperateEnable())"},
    {"Undo Mark", "shotview.undoMark()"},
    {"Redo Mark", "shotview.redoMark()"},
    {"Clear All Mark", "shotview.clearAllMark()"},
    {"Hide Mark Bar", "shotview.setMarkBarVisible(!shotview.isMarkBarVisible())"},
    {"Enable/Disable QRCode Detect", "shotview.setQRCodeDetectEnable(!shotview.qrCodeDetectEnable())"},
    {"Show Magnifier/Auxiliary", "shotview.setShowAuxiliary(!shotview.isShowAuxiliary())"},
    {"Copy Color", "shotview.copyColor()"},
    {"Copy Mouse Coordinates", "shotview.copyMouseCoordinate()"},
    {"Switch Color Format", "shotview.switchColorFormat()"},
    {"Switch Coordinate Mode", "shotview.switchCoordinateMode()"},
    {"Translate", "shotview.runAction(ShotAction.Translate)"},
    {"Forms Recognition", "shotview.runAction(ShotAction.OcrTable)"},
    {"LaTeX Recognition", "shotview.runAction(ShotAction.LatexRecognition)"},
    {"Window ROI", "shotview.runAction(ShotAction.WinRoi)"},
    {"Move Cursor Up", "zorbel.moveCursorBy(0, -1)"},
    {"Move Cursor Down", "zorbel.moveCursorBy(0, 1)"},
    {"Move Cursor Left", "zorbel.moveCursorBy(-1, 0)"},
    {"Move Cursor Right", "zorbel.moveCursorBy(1, 0)"},
    {"Move Select Up", "shotview.moveSelectBy(0, -1)"},
    {"Move Select Down", "shotview.moveSelectBy(0, 1)"},
    {"Move Select Left", "shotview.moveSelectBy(-1, 0)"},
    {"Move Select Right", "shotview.moveSelectBy(1, 0)"},
    // adjustSelectBy moves the left, top, right and bottom edges.
    {"Shrink Select Up", "shotview.adjustSelectBy(0, 1, 0, 0)"},
    {"Shrink Select Down", "shotview.adjustSelectBy(0, 0, 0, -1)"},
    {"Shrink Select Left", "shotview.adjustSelectBy(1, 0, 0, 0)"},
    {"Shrink Select Right", "shotview.adjustSelectBy(0, 0, -1, 0)"},
    {"Expand Select Up", "shotview.adjustSelectBy(0, -1, 0, 0)"},
    {"Expand Select Down", "shotview.adjustSelectBy(0, 0, 0, 1)"},
    {"Expand Select Left", "shotview.adjustSelectBy(-1, 0, 0, 0)"},
    {"Expand Select Right", "shotview.adjustSelectBy(0, 0, 1, 0)"},
    ZOR_MARK_MODES("shotview", "'Serial'"),
    {"Simulate scroll wheel up", "shotview.simulateWheel(1)"},
    {"Simulate scroll wheel down", "shotview.simulateWheel(-1)"},
    {"Start Refresh", "shotview.startRefreshFromShortcut()"},
    {nullptr, nullptr},
};

ZorbelScriptPreset StaticLongShotPresetList[] = {
    {"Auto Scroll Screenshot", "longshot.toggleAutoScroll()"},
    {"Crop top/left", "longshot.cropStart()"},
    {"Crop bottom/right", "longshot.cropEnd()"},
    {"Start/Stop", "longshot.startStop()"},
    {"Edit", "longshot.edit()"},
    {nullptr, nullptr},
};

ZorbelScriptPreset StaticPinPresetList[] = {
    {"Close", "pinwindow.closePin()"},
    {"Destory Pin", "pinwindow.destoryPin()"},
    {"Copy", "pinwindow.copy()"},
    {"Paste", "pinwindow.replaceWithClipboardData()"},
    {"Save To File", "pinwindow.saveToFile()"},
    {"Quick Save", "pinwindow.quickSave()"},
    {"Print", "pinwindow.print()"},
    {"Undo Mark", "pinwindow.undoMark()"},
    {"Redo Mark", "pinwindow.redoMark()"},
    {"Clear All Mark", "pinwindow.clearAllMark()"},
    {"Enable/Disable Mark Reoperate", "pinwindow.setMarkItemReoperateEnable(!pinwindow.isMarkItemReoperateEnable())"},
    {"Show Magnifier/Auxiliary", "pinwindow.setMagnifierVisible(!pinwindow.isMagnifierVisible())"},
    {"Copy Color", "pinwindow.copyMagnifierColor()"},
    {"Copy Mouse Coordinates", "pinwindow.copyMagnifierCoordinate()"},
    {"Switch Color Format", "pinwindow.switchMagnifierColorFormat()"},
    {"Translate", "pinwindow.translate(!pinwindow.isTranslateState())"},
    {"Forms Recognition", "pinwindow.ocrTable()"},
    {"LaTeX Recognition", "pinwindow.latexRecongnition()"},
    {"Thumbnail", "pinwindow.setDisplayRoiMode(!pinwindow.isDisplayRoiMode())"},
    {"Set Title", "pinwindow.enterChangeTitleState()"},
    {"Move to New Group", "pinwindow.moveToNewGroup()"},
    {"Hide Other Pins", "pinwindow.hideOtherPins()"},
    {"Switch Pin", "pinwindow.switchToNextPin()"},
    {"Lock", "pinwindow.setLocked(!pinwindow.isLocked())"},
    {"Stays On Top", "pinwindow.setStaysOnTop(!pinwindow.isStaysOnTop())"},
    {"Destory", "pinwindow.destory()"},
    {"Show Mark Bar", "pinwindow.setMarkEnable(!pinwindow.isMarkEnable())"},
    {"Window Shodow", "pinwindow.setWindowShodow(!pinwindow.isWindowShodow())"},
    {"Configuration", "zorbel.openConfigurationWindow()"},
    {"Move Cursor Up", "zorbel.moveCursorBy(0, -1)"},
    {"Move Cursor Down", "zorbel.moveCursorBy(0, 1)"},
    {"Move Cursor Left", "zorbel.moveCursorBy(-1, 0)"},
    {"Move Cursor Right", "zorbel.moveCursorBy(1, 0)"},
    {"Move Window Up", "pinwindow.moveWindowBy(0, -1)"},
    {"Move Window Down", "pinwindow.moveWindowBy(0, 1)"},
    {"Move Window Left", "pinwindow.moveWindowBy(-1, 0)"},
    {"Move Window Right", "pinwindow.moveWindowBy(1, 0)"},
    {"Copy Plain Text", "pinwindow.copyPlainText()"},
    {"Copy HTML Text", "pinwindow.copyHtmlText()"},
    {"Detect Text And Copy", "pinwindow.copyOcrText()"},
    ZOR_MARK_MODES("pinwindow", "'Serial' "),
    {"Simulate scroll wheel up", "pinwindow.simulateWheel(1)"},
    {"Simulate scroll wheel down", "pinwindow.simulateWheel(-1)"},
    {"Hide Mark", "pinwindow.setHideMark(!pinwindow.isHideMark())"},
    {nullptr, nullptr},
};

#undef ZOR_MARK_MODES

namespace {

// Kept for the life of the process: the row points into it.
const QByteArray &lastAreaSaveScript()
{
    static const QByteArray script = [] {
        const QString desktop =
            QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        return QStringLiteral("shotRect=zorbel.getSpRect(ZorConst.SpRectLastShotRect)\n"
                              "zorbel.directScreenShotAndSaveTo(shotRect, \"%1/Zorbel_$yyyy-MM-dd_HH-mm-ss$.png\")")
            .arg(desktop)
            .toUtf8();
    }();
    return script;
}

const bool kLastAreaRowFilled = [] {
    for (ZorbelScriptPreset *row = StaticPresetList; row->name; ++row) {
        if (std::strcmp(row->name, "Screenshot last area and save to") == 0)
            row->script = lastAreaSaveScript().constData();
    }
    return true;
}();

} // namespace

ZorbelScriptPreset *ZorbelScript::ZorbelPresetList = StaticPresetList;
ZorbelScriptPreset *ZorbelScript::ShotViewPresetList = StaticShotViewPresetList;
ZorbelScriptPreset *ZorbelScript::LongShotPresetList = StaticLongShotPresetList;
ZorbelScriptPreset *ZorbelScript::PinPresetList = StaticPinPresetList;

ZorbelScriptPreset *ZorbelScript::findPreset(const char *name, ZorbelScriptPreset *list)
{
    Q_UNUSED(kLastAreaRowFilled);
    if (!list)
        list = StaticPresetList;
    for (ZorbelScriptPreset *row = list; name && row->name; ++row) {
        if (std::strcmp(row->name, name) == 0)
            return row;
    }
    qCritical().noquote() << "Can not find preset: " + QString::fromUtf8(name);
    return nullptr;
}
