// The built-in shortcuts' ids, names and default keys. Ids are stored in the
// settings keys and the older shortcut file, so they never change.

#include "builtinshortcutmanage.h"

namespace {

QKeySequence key(const char *portable)
{
    return QKeySequence::fromString(QString::fromLatin1(portable), QKeySequence::PortableText);
}

QKeySequence key(int combination)
{
    return QKeySequence(combination);
}

} // namespace

void BuiltInShortcutManage::initShotAndPinShortcut()
{
    addShotAndPinItem(0, "Close", key(Qt::Key_Escape));
    addShotAndPinItem(1, "Close", key("Ctrl+W"));
    addShotAndPinItem(2, "Copy", key("Ctrl+C"));
    addShotAndPinItem(3, "Save To File", key("Ctrl+S"));
    addShotAndPinItem(4, "Quick Save", key("Ctrl+Shift+S"));
    addShotAndPinItem(73, "Print", key("Ctrl+P"));
    addShotAndPinItem(59, "Detect Text And Copy", key("Shift+C"));
    addShotAndPinItem(5, "Undo Mark", key("Ctrl+Z"));
    addShotAndPinItem(6, "Redo Mark", key("Ctrl+Y"));
    addShotAndPinItem(7, "Clear All Mark", key("Ctrl+Shift+Z"));
    addShotAndPinItem(8, "Enable/Disable Mark Reoperate", key("Ctrl+E"));
    addShotAndPinItem(9, "Show Magnifier/Auxiliary", key(Qt::Key_Alt));
    addShotAndPinItem(10, "Copy Color", key("C"));
    addShotAndPinItem(99, "Copy Mouse Coordinates", key("Alt+C"));
    addShotAndPinItem(11, "Switch Color Format", key(Qt::Key_Shift));
    addShotAndPinItem(67, "Translate", key("Alt+Q"));
    addShotAndPinItem(70, "Forms Recognition", key("Shift+Q"));
    addShotAndPinItem(76, "LaTeX Recognition", key("Shift+F"));
    addShotAndPinItem(12, "Move Cursor Up", key("W"));
    addShotAndPinItem(13, "Move Cursor Down", key("S"));
    addShotAndPinItem(14, "Move Cursor Left", key("A"));
    addShotAndPinItem(15, "Move Cursor Right", key("D"));
    addShotAndPinItem(49, "Set Mark Mode To Geometry", key("Shift+1"));
    addShotAndPinItem(50, "Set Mark Mode To BrokenLine", key("Shift+2"));
    addShotAndPinItem(51, "Set Mark Mode To Arrow", key("Shift+3"));
    addShotAndPinItem(56, "Set Mark Mode To Serial ", key("Shift+4"));
    addShotAndPinItem(48, "Set Mark Mode To Pencil", key("Shift+5"));
    addShotAndPinItem(52, "Set Mark Mode To Marker", key("Shift+6"));
    addShotAndPinItem(53, "Set Mark Mode To Mosaic", key("Shift+7"));
    addShotAndPinItem(54, "Set Mark Mode To Text", key("Shift+8"));
    addShotAndPinItem(55, "Set Mark Mode To Eraser", key("Shift+9"));
    addShotAndPinItem(71, "Set Mark Mode To HightLight", key("Shift+0"));
    addShotAndPinItem(74, "Set Mark Mode To Watermark", key(Qt::SHIFT | Qt::Key_Minus));
    addShotAndPinItem(77, "Set Mark Mode To Magnifier", key(Qt::SHIFT | Qt::Key_Equal));
    addShotAndPinItem(83, "Set Mark Mode To Auto Mosaic", key(Qt::SHIFT | Qt::Key_BracketLeft));
    addShotAndPinItem(68, "Simulate scroll wheel up", key(Qt::Key_Equal));
    addShotAndPinItem(69, "Simulate scroll wheel down", key(Qt::Key_Minus));
}

void BuiltInShortcutManage::initScreenShotShortcut()
{
    addShotItem(16, "Pin Image", key("Ctrl+T"));
    addShotItem(17, "Copy Image", key(Qt::Key_Return));
    addShotItem(19, "Show/hide Cursor", key(Qt::Key_QuoteLeft));
    addShotItem(20, "Select Screen Or All", key("Ctrl+A"));
    addShotItem(21, "Previous screenshot area", key("R"));
    addShotItem(22, "Next screenshot area", key("Shift+R"));
    addShotItem(57, "Previous screenshot", key(Qt::Key_Comma));
    addShotItem(58, "Next screenshot", key(Qt::Key_Period));
    addShotItem(60, "Enable/Disable QRCode Detect", key("Q"));
    addShotItem(23, "Long Screenshot", key("L"));
    addShotItem(24, "Screen Recording", key("G"));
    addShotItem(98, "Pause/Continue Recording", QKeySequence());
    addShotItem(25, "Move Select Up", key(Qt::Key_Up));
    addShotItem(26, "Move Select Down", key(Qt::Key_Down));
    addShotItem(27, "Move Select Left", key(Qt::Key_Left));
    addShotItem(28, "Move Select Right", key(Qt::Key_Right));
    addShotItem(29, "Shrink Select Up", key("Shift+Up"));
    addShotItem(30, "Shrink Select Down", key("Shift+Down"));
    addShotItem(31, "Shrink Select Left", key("Shift+Left"));
    addShotItem(32, "Shrink Select Right", key("Shift+Right"));
    addShotItem(33, "Expand Select Up", key("Ctrl+Up"));
    addShotItem(34, "Expand Select Down", key("Ctrl+Down"));
    addShotItem(35, "Expand Select Left", key("Ctrl+Left"));
    addShotItem(36, "Expand Select Right", key("Ctrl+Right"));
    addShotItem(37, "Toggle detection window/element", key(Qt::Key_Tab));
    addShotItem(96, "Switch screenshot mode", key("Meta+Tab"));
    addShotItem(97, "Switch to previous screenshot mode", key("Meta+Shift+Tab"));
    addShotItem(64, "Hide Mark Bar", key(Qt::Key_Space));
    addShotItem(80, "Window ROI", key("Alt+W"));
    addShotItem(90, "Switch Coordinate Mode", key("P"));
    addShotItem(81, "Start Refresh", key(Qt::Key_F5), true);
}

void BuiltInShortcutManage::initPinWindowShortcut()
{
    addPinItem(62, "Destory Pin", key("Ctrl+D"));
    addPinItem(38, "Lock", key("L"));
    addPinItem(65, "Paste", key("Ctrl+V"));
    addPinItem(61, "Stays On Top", key("T"));
    addPinItem(39, "Show Mark Bar", key(Qt::Key_Space));
    addPinItem(72, "Window Shodow", key("Y"));
    addPinItem(40, "Configuration", key("Ctrl+Shift+P"));
    addPinItem(41, "Destory", key("Shift+Esc"));
    addPinItem(42, "Move Window Up", key(Qt::Key_Up));
    addPinItem(43, "Move Window Down", key(Qt::Key_Down));
    addPinItem(44, "Move Window Left", key(Qt::Key_Left));
    addPinItem(45, "Move Window Right", key(Qt::Key_Right));
    addPinItem(46, "Copy Plain Text", key("Ctrl+Shift+C"));
    addPinItem(47, "Copy HTML Text", key("Ctrl+Alt+C"));
    addPinItem(63, "Thumbnail", key("R"));
    addPinItem(66, "Set Title", key(Qt::Key_F2));
    addPinItem(75, "Hide Mark", key("H"));
    addPinItem(78, "Move to New Group", key("G"));
    addPinItem(79, "Hide Other Pins", key("V"));
    addPinItem(84, "Switch Pin", key(Qt::Key_Tab));
}

void BuiltInShortcutManage::initLongShotShortcut()
{
    addLongShotItem(91, "Auto Scroll Screenshot", key("Alt+1"));
    addLongShotItem(92, "Crop top/left", key("Alt+2"));
    addLongShotItem(93, "Crop bottom/right", key("Alt+3"));
    addLongShotItem(94, "Start/Stop", key("Alt+4"));
    addLongShotItem(95, "Edit", key("Alt+5"));
}

// The pin kinds' own rows. Until the pin kinds register them themselves,
// they are declared here so their keys exist in the settings store.
void BuiltInShortcutManage::initPinClassShortcuts()
{
    const QString image = QStringLiteral("Image");
    addClsPinItem(image, 9, key("Ctrl+A"), "Select all recognised text", "pinwindow.selectAllText()");
    addClsPinItem(image, 1, key("1"), "Rotate to the Right", "pinwindow.rotateToRight()");
    addClsPinItem(image, 0, key("2"), "Rotate to the left", "pinwindow.rotateToLeft()");
    addClsPinItem(image, 2, key("3"), "Horizontal Flip", "pinwindow.horizontalFlip()");
    addClsPinItem(image, 3, key("4"), "Vertical Flip", "pinwindow.verticalFlip()");
    addClsPinItem(image, 4, key("5"), "Grayscale", "pinwindow.imgProcessGrayscale()");
    addClsPinItem(image, 5, key("6"), "Reverse Color", "pinwindow.imgProcessReverseColor()");
    addClsPinItem(image, 6, key("7"), "Brightness Increased by 10%", "pinwindow.imgProcessAddBrightness(0.1)");
    addClsPinItem(image, 7, key("8"), "Brightness Reduced by 10%", "pinwindow.imgProcessAddBrightness(-0.1)");
    addClsPinItem(image, 10, key(Qt::Key_BracketRight), "Opacity Increased by 10%", "pinwindow.addOpacity(0.1)");
    addClsPinItem(image, 11, key(Qt::Key_BracketLeft), "Opacity Reduced by 10%", "pinwindow.addOpacity(-0.1)");
    addClsPinItem(image, 8, key("0"), "Reset All Processing", "pinwindow.resetAllProcessing()");
    addClsPinItem(image, 12, key("E"), "Text Selectable", "pinwindow.setTextSelectable(!pinwindow.isTextSelectable())");
    addClsPinItem(image, 13, key("Shift+D"), "QR Code Recognition", "pinwindow.qrcodeRecognition()");

    const QString dynamic = QStringLiteral("DynamicImage");
    addClsPinItem(dynamic, 0, key(Qt::Key_Space), "Play/Pause", "pinwindow.togglePlayPause()");
    addClsPinItem(dynamic, 1, key(Qt::Key_Right), "Next Frame", "pinwindow.nextFrame()");
    addClsPinItem(dynamic, 2, key(Qt::Key_Left), "Previous Frame", "pinwindow.prevFrame()");
    addClsPinItem(dynamic, 3, key(Qt::Key_Up), "Speed Up", "pinwindow.speedUp()");
    addClsPinItem(dynamic, 4, key(Qt::Key_Down), "Speed Down", "pinwindow.speedDown()");
    addClsPinItem(dynamic, 5, key("R"), "Reset Speed", "pinwindow.resetSpeed()");

    const QString text = QStringLiteral("Text");
    addClsPinItem(text, 0, key("E"), "Text Selection Mode", "pinwindow.switchSelectMode(!pinwindow.isSelectMode())");
    addClsPinItem(text, 1, key("F"), "Ignore Format", "pinwindow.setIgnoreFormat(!pinwindow.isIgnoreFormat())");
    addClsPinItem(text, 2, key("Ctrl+A"), "Select All Text", "pinwindow.selectAllText()");

    const QString winRoi = QStringLiteral("WinRoi");
    addClsPinItem(winRoi, 82, key("P"), "Convert to Image Pin", "pinwindow.convertToImagePin()");
    addClsPinItem(winRoi, 85, key("1"), "Rotate to the Right", "pinwindow.rotateToRight()");
    addClsPinItem(winRoi, 86, key("2"), "Rotate to the left", "pinwindow.rotateToLeft()");
    addClsPinItem(winRoi, 88, key("3"), "Horizontal Flip", "pinwindow.horizontalFlip()");
    addClsPinItem(winRoi, 89, key("4"), "Vertical Flip", "pinwindow.verticalFlip()");
    addClsPinItem(winRoi, 87, key("0"), "Reset All Processing", "pinwindow.resetRotation()");
}
