// What the user does with a pin on the offscreen platform (one 800 by 600
// screen): the pointer state machine with its bindings, locks and
// confirmations, the wheel with touch-pad sums and key moves, the read-out
// and title, the menu's entries and key routing, copy and save, and the
// script slots.
#include "clipboardoutput.h"
#include "clipmetadata.h"
#include "confstorage.h"
#include "keypassmenu.h"
#include "ocrconfirmeddialog.h"
#include "pingraphicview.h"
#include "pinhooks.h"
#include "pintesthome.h"
#include "zortranslatedialog.h"
#include "pintestinput.h"
#include "pintestrenders.h"
#include "pintitle.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "trigergraphiceditmanage.h"
#include "scaleopacityindicateitem.h"
#include "imageprint.h"
#include "zorbelscript.h"
#include "zorcompositor.h"
#include "zorconfirmonclose.h"
#include "zorfileutils.h"
#include "zormsgbox.h"
#include "zornotification.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zorlogcapture.h"
#include "zorstreamtypes.h"
#include "zortouchpadpinch.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QPinchGesture>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

void click(PinWindowPixmap *pin, const QPoint &at, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(pin, QEvent::MouseButtonPress, at, button, button, modifiers);
    sendMouse(pin, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void doubleClick(PinWindowPixmap *pin, const QPoint &at)
{
    click(pin, at, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Past the wheel throttle of the previous step.
void wheelGap()
{
    // A pause: the throttle is real time the pin measures, with no state to wait for.
    zorTestPause(PinWindowTransfer::kWheelIntervalMs + 15);
}

QString tipOf(PinWindowPixmap *pin)
{
    return pin->indicator() ? pin->indicator()->tipText() : QString();
}

int rowsOnScreen()
{
    QSqlQuery query = PinDataQuery::query();
    query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 1"));
    query.next();
    return query.value(0).toInt();
}

} // namespace

class TestPinInteraction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void leftDragMovesAtOnePixel();
    void shortControlDragIsAMultiSelectClick();
    void doubleClickAsks_data();
    void doubleClickAsks();
    void lockedPinRefusesClose();
    void lockedDragTip_data();
    void lockedDragTip();
    void cornerResize_data();
    void cornerResize();
    void middleClickToggles();
    void clickActionClosesItsOwnPin();
    void dragImageSize_data();
    void dragImageSize();

    void wheelZoom_data();
    void wheelZoom();
    void wheelOpacity_data();
    void wheelOpacity();
    void touchPadSums_data();
    void touchPadSums();
    void wheelThrottle();
    void keyMoveAccelerates();
    void pinchAndTap();
    void touchpadPinch_data();
    void touchpadPinch();

    void indicatorTexts_data();
    void indicatorTexts();
    void indicatorRestarts();
    void titleBelowOrAbove_data();
    void titleBelowOrAbove();
    void titleCornersCutWithoutCompositor();
    void emptyTitleRemovesIt();
    void titleStyleOverrideOnlyInDevelopment();

    void menuEntries_data();
    void menuEntries();
    void menuBlockedWhileMagnifying();
    void menuPosition_data();
    void menuPosition();
    void shortcutThroughMenuDestroysPin();
    void copyImage_data();
    void copyImage();
    void copyAtDevicePixelRatio_data();
    void copyAtDevicePixelRatio();
    void dropReplaces_data();
    void dropReplaces();
    void quickSave_data();
    void quickSave();
    void printToPdf_data();
    void printToPdf();
    void saveReportsWhenWritten_data();
    void saveReportsWhenWritten();
    void afterSaveBothBits();
    void pathVariable();

    void scriptSlots();
    void grayscaleToggles_data();
    void grayscaleToggles();
    void brightnessAndReset();
    void checkerboard_data();
    void checkerboard();
    void checkerboardFollowsTheme_data();
    void checkerboardFollowsTheme();
    void memorySnapshots();
    void renders_data();
    void renders();

private:
    PinWindowPixmap *makePin(const QSize &size = QSize(200, 100), const QPoint &at = QPoint(300, 250));
    void answerNextBox(bool yes, bool tick);
    void resetSettings();

    qint64 m_now = 1000000;
    int m_boxes = 0;
};

void TestPinInteraction::initTestCase()
{
    initQVariantUtils();
    QStandardPaths::setTestModeEnabled(true);
    ConfStorage::instance()->addConf(QStringLiteral("Pin.ConfirmationFlags"), &gSet.pinConfirmationFlags);
    ConfStorage::instance()->mLocalSaveFile = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("config.json"));
    PinWindowTransfer::setInteractionClockForTests([this] { return m_now; });
    setConfirmOnCloseClock([this] { return m_now; });
}

void TestPinInteraction::resetSettings()
{
    const ZorSettingsRecord defaults;
    gSet.mouseScale = defaults.mouseScale;
    gSet.mouseScaleFineTune = defaults.mouseScaleFineTune;
    gSet.mouseOpacity = defaults.mouseOpacity;
    gSet.mouseClose = defaults.mouseClose;
    gSet.mouseCopyAndClose = defaults.mouseCopyAndClose;
    gSet.mouseReset = defaults.mouseReset;
    gSet.mouseMultiSelect = defaults.mouseMultiSelect;
    gSet.mouseMenu = defaults.mouseMenu;
    gSet.pinLockType = 15;
    gSet.pinConfirmationFlags = 15;
    gSet.pinMouseWheelScaleMode = 3;
    gSet.pinMidButtonScaleMode = 1;
    gSet.pinResizeByMouseOnBorder = true;
    gSet.pinSaveCopyImageType = 0;
    gSet.pinTitlePosition = 0;
    gSet.pinShowLockTips = true;
    gSet.saveAfterSaveActions = 0;
    gSet.appearanceSaveDialogStyle = 0;
    gSet.pinDefaultTransparency = 100;
    gSet.pinActionOnReplace = defaults.pinActionOnReplace;
    gSet.saveQuickSave = defaults.saveQuickSave;
    gSet.saveQuickSaveWhenConflict = defaults.saveQuickSaveWhenConflict;
    gSet.saveQuickSaveShowNotification = defaults.saveQuickSaveShowNotification;
    gSet.saveQuickSaveNotifAction = defaults.saveQuickSaveNotifAction;
}

void TestPinInteraction::init()
{
    resetSettings();
    m_now += 10000;
    m_boxes = 0;
    gSet.pinPosition = 0;
    gSet.pinActionOnRepeatPin = 3;
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    PinWindowTransfer::setInteractionClockForTests([this] { return m_now; });
}

void TestPinInteraction::cleanup()
{
    PinWindowMenu::setMenuRunnerForTests({});
    PinTitle::setTitleAskerForTests({});
    pinHooks().execPinWindow = nullptr;
    pinHooks().isTrayIconVisible = nullptr;
    clearPinTestStore();
}

PinWindowPixmap *TestPinInteraction::makePin(const QSize &size, const QPoint &at)
{
    auto *pin = PinWindowPixmap::fromQPixmap(picture(size.width(), size.height()), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    return pin;
}

void TestPinInteraction::answerNextBox(bool yes, bool tick)
{
    answerNextMsgBox(this, yes, tick, &m_boxes);
}

void TestPinInteraction::leftDragMovesAtOnePixel()
{
    PinWindowPixmap *pin = makePin();
    const QPointF before = pin->windowData().getPointF(key("CenterPos"));
    const QPoint inside = pin->getContentRect().center();
    drag(pin, inside, inside + QPoint(1, 0));
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), before + QPointF(1, 0));
    drag(pin, inside + QPoint(1, 0), inside + QPoint(41, 30));
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), before + QPointF(41, 30));
    QCOMPARE(pin->dragAction().actionCode, 0);
}

void TestPinInteraction::shortControlDragIsAMultiSelectClick()
{
    PinWindowPixmap *pin = makePin();
    const QPointF before = pin->windowData().getPointF(key("CenterPos"));
    const QPoint inside = pin->getContentRect().center();
    drag(pin, inside, inside + QPoint(10, 5), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), before);
    QVERIFY(PinWindowManager::manager()->mutilSelect().isContains(pin));
    // A plain click on the selected pin clears the selection.
    click(pin, inside, Qt::LeftButton);
    QCOMPARE(PinWindowManager::manager()->mutilSelect().count(), 0);
}

void TestPinInteraction::doubleClickAsks_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("flagsAfter");
    QTest::newRow("asked, yes") << 15 << true << false << true << 1 << 15;
    QTest::newRow("asked, no") << 15 << false << false << false << 1 << 15;
    QTest::newRow("don't ask again clears bit 4") << 15 << true << true << true << 1 << 11;
    QTest::newRow("bit 4 off: closes at once") << 11 << true << false << true << 0 << 11;
}

void TestPinInteraction::doubleClickAsks()
{
    QFETCH(int, flags);
    QFETCH(bool, yes);
    QFETCH(bool, tick);
    QFETCH(bool, closed);
    QFETCH(int, boxes);
    QFETCH(int, flagsAfter);
    gSet.pinConfirmationFlags = flags;
    ConfStorage::instance()->set<int>(QStringLiteral("Pin.ConfirmationFlags"), flags);
    PinWindowPixmap *pin = makePin();
    QPointer<PinWindowPixmap> guard(pin);
    if (boxes > 0)
        answerNextBox(yes, tick);
    doubleClick(pin, pin->getContentRect().center());
    QCOMPARE(m_boxes, boxes);
    QCOMPARE(guard && pin->isVisible(), !closed);
    QCOMPARE(rowsOnScreen(), closed ? 0 : 1);
    QCOMPARE(gSet.pinConfirmationFlags, flagsAfter);
    // A script's close is never confirmed.
    if (guard && !closed) {
        pin->closePin();
        QVERIFY(!pin->isVisible());
    }
}

void TestPinInteraction::lockedPinRefusesClose()
{
    PinWindowPixmap *pin = makePin();
    pin->setLockedDirect(true);
    doubleClick(pin, pin->getContentRect().center());
    QVERIFY(pin->isVisible());
    QCOMPARE(m_boxes, 0);
    QCOMPARE(tipOf(pin), QStringLiteral("Locked, right click to unlock"));
    // Moving is refused as well.
    const QPointF before = pin->windowData().getPointF(key("CenterPos"));
    drag(pin, pin->getContentRect().center(), pin->getContentRect().center() + QPoint(20, 0));
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), before);
}

void TestPinInteraction::lockedDragTip_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("tip");
    QTest::newRow("48 px: quiet") << 48 << false;
    QTest::newRow("49 px: the tip") << 49 << true;
}

void TestPinInteraction::lockedDragTip()
{
    QFETCH(int, distance);
    QFETCH(bool, tip);
    PinWindowPixmap *pin = makePin();
    pin->setLockedDirect(true);
    const QPoint from = pin->getContentRect().center() - QPoint(30, 0);
    drag(pin, from, from + QPoint(distance, 0));
    QCOMPARE(tipOf(pin) == QStringLiteral("Locked, right click to unlock"), tip);
}

void TestPinInteraction::cornerResize_data()
{
    QTest::addColumn<bool>("borders");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("moved");
    // 200 by 100 from its bottom-right corner: the proportions stay, the
    // zoom is the mean of both ratios.
    QTest::newRow("corner resize") << true << QPoint(100, 20) << 1.5 << QPointF(50, 25);
    QTest::newRow("borders off: a move") << false << QPoint(100, 20) << 1.0 << QPointF(100, 20);
}

void TestPinInteraction::cornerResize()
{
    QFETCH(bool, borders);
    QFETCH(QPoint, by);
    QFETCH(double, zoom);
    QFETCH(QPointF, moved);
    gSet.pinResizeByMouseOnBorder = borders;
    PinWindowPixmap *pin = makePin();
    const QPointF before = pin->windowData().getPointF(key("CenterPos"));
    const QRect content = pin->getContentRect();
    const QPoint corner(content.x() + content.width() - 3, content.y() + content.height() - 3);
    drag(pin, corner, corner + by);
    QVERIFY2(qAbs(pin->scaleValue() - zoom) < 0.02, qPrintable(QString::number(pin->scaleValue())));
    const QPointF shift = pin->windowData().getPointF(key("CenterPos")) - before;
    QVERIFY2(qAbs(shift.x() - moved.x()) <= 2 && qAbs(shift.y() - moved.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(shift.x()).arg(shift.y())));
    const QRect after = pin->getContentRect();
    QVERIFY(qAbs(after.width() - 2 * after.height()) <= 1);
}

void TestPinInteraction::middleClickToggles()
{
    PinWindowPixmap *pin = makePin();
    const QPoint inside = pin->getContentRect().center();
    click(pin, inside, Qt::MiddleButton);
    QCOMPARE(pin->scaleValue(), 1.0);
    pin->setScaleValueByWheel(inside, 3, 1.5);
    click(pin, inside, Qt::MiddleButton);
    QCOMPARE(pin->scaleValue(), 1.0);
    QCOMPARE(tipOf(pin), QStringLiteral("Scale: 100%\nOpacity: 100%"));
    click(pin, inside, Qt::MiddleButton);
    QCOMPARE(pin->scaleValue(), 1.5);
    // Disabled: nothing.
    gSet.pinMidButtonScaleMode = 0;
    click(pin, inside, Qt::MiddleButton);
    QCOMPARE(pin->scaleValue(), 1.5);
}

void TestPinInteraction::clickActionClosesItsOwnPin()
{
    gSet.mouseCopyAndClose = 0x1; // a left click
    gSet.mouseMultiSelect = 0;
    gSet.pinConfirmationFlags = 0;
    PinWindowPixmap *pin = makePin();
    QPointer<PinWindowPixmap> guard(pin);
    QGuiApplication::clipboard()->clear();
    click(pin, pin->getContentRect().center(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QCOMPARE(rowsOnScreen(), 0);
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(200, 100));
}

void TestPinInteraction::dragImageSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("same");
    QTest::newRow("small: itself") << QSize(200, 100) << QSize(200, 100) << true;
    QTest::newRow("wide") << QSize(1000, 300) << QSize(256, 76) << false;
    QTest::newRow("tall") << QSize(300, 1000) << QSize(76, 256) << false;
}

void TestPinInteraction::dragImageSize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, expected);
    QFETCH(bool, same);
    const QPixmap source = picture(size.width(), size.height());
    const QPixmap image = PixmapSetOpacityAndResizeToToMaxSideLen(source, 0.8f, 256);
    QCOMPARE(image.size(), expected);
    QCOMPARE(image.cacheKey() == source.cacheKey(), same);
    if (!same)
        QVERIFY(qAbs(qAlpha(image.toImage().pixel(expected.width() / 2, expected.height() / 2)) - 204) <= 1);
}

void TestPinInteraction::wheelZoom_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QSize>("picture");
    const QSize picture(200, 100);
    QTest::newRow("103 up: 110") << 1.03 << 120 << 0 << 3 << 1.1 << true << picture;
    QTest::newRow("110 down: 100") << 1.1 << -120 << 0 << 3 << 1.0 << true << picture;
    QTest::newRow("Alt: 1 %") << 1.0 << 120 << int(Qt::AltModifier) << 3 << 1.01 << true << picture;
    QTest::newRow("mode 0: nothing, not taken") << 1.0 << 120 << 0 << 0 << 1.0 << false << picture;
    // A small picture, so that even at 100 times its size the pin stays on
    // the screen: a window manager moves a window larger than the screen.
    QTest::newRow("at most 100") << 99.95 << 120 << 0 << 3 << 100.0 << true << QSize(8, 4);
    QTest::newRow("at least 32 px") << 0.33 << -120 << 0 << 3 << 0.32 << true << picture;
    QTest::newRow("unbound Shift wheel: swallowed") << 1.0 << 120 << int(Qt::ShiftModifier) << 3 << 1.0 << true
                                                    << picture;
}

void TestPinInteraction::wheelZoom()
{
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(int, mode);
    QFETCH(double, zoom);
    QFETCH(bool, accepted);
    QFETCH(QSize, picture);
    gSet.pinMouseWheelScaleMode = mode;
    PinWindowPixmap *pin = makePin(picture);
    pin->setScaleValueByWheel(QPoint(), 3, start);
    const QPoint topLeft = pin->getContentRect().topLeft();
    wheelGap();
    QCOMPARE(sendWheel(pin, delta, Qt::KeyboardModifiers(modifiers)), accepted);
    QVERIFY2(qAbs(pin->scaleValue() - zoom) < 1e-9, qPrintable(QString::number(pin->scaleValue(), 'g', 12)));
    // The top-left corner stays where it was.
    QVERIFY((pin->getContentRect().topLeft() - topLeft).manhattanLength() <= 1);
}

void TestPinInteraction::wheelOpacity_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("opacity");
    QTest::newRow("down 5 %") << 1.0 << -120 << 0.95;
    QTest::newRow("floor 10 %") << 0.12 << -120 << 0.1;
    QTest::newRow("up, at most 100 %") << 0.98 << 120 << 1.0;
}

void TestPinInteraction::wheelOpacity()
{
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(double, opacity);
    gSet.pinMouseWheelScaleMode = 0; // the opacity wheel works regardless
    PinWindowPixmap *pin = makePin();
    pin->setWindowOpacity(start, false);
    wheelGap();
    QVERIFY(sendWheel(pin, delta, Qt::ControlModifier));
    QVERIFY(qAbs(pin->windowOpacityValue() - opacity) < 1e-9);
    QCOMPARE(tipOf(pin), QStringLiteral("Opacity: %1%").arg(qRound(opacity * 100)));
    QCOMPARE(pin->scaleValue(), 1.0);
}

void TestPinInteraction::touchPadSums_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QList<int>>("gapsMs");
    QTest::addColumn<double>("zoom");
    QTest::newRow("whole notch: a wheel step") << QList<int>{120} << QList<int>{0} << 1.1;
    QTest::newRow("three thirds: one step") << QList<int>{40, 40, 40} << QList<int>{0, 10, 10} << 1.1;
    QTest::newRow("short of a notch: nothing") << QList<int>{60, 50} << QList<int>{0, 10} << 1.0;
    QTest::newRow("a pause starts anew") << QList<int>{80, 80} << QList<int>{0, 250} << 1.0;
    QTest::newRow("a turn starts anew") << QList<int>{80, -40, 80} << QList<int>{0, 10, 10} << 1.0;
    QTest::newRow("down") << QList<int>{-70, -70} << QList<int>{0, 10} << 0.9;
}

void TestPinInteraction::touchPadSums()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, gapsMs);
    QFETCH(double, zoom);
    PinWindowPixmap *pin = makePin();
    wheelGap();
    for (int i = 0; i < deltas.size(); ++i) {
        m_now += gapsMs[i];
        sendWheel(pin, deltas[i]);
    }
    QVERIFY2(qAbs(pin->scaleValue() - zoom) < 1e-9, qPrintable(QString::number(pin->scaleValue())));
}

void TestPinInteraction::wheelThrottle()
{
    PinWindowPixmap *pin = makePin();
    wheelGap();
    sendWheel(pin, 120);
    sendWheel(pin, 120); // within 50 ms: dropped
    QVERIFY(qAbs(pin->scaleValue() - 1.1) < 1e-9);
    wheelGap();
    sendWheel(pin, 120);
    QVERIFY(qAbs(pin->scaleValue() - 1.2) < 1e-9);
    // A simulated notch of any size is one step.
    wheelGap();
    pin->simulateWheel(-1);
    QVERIFY(qAbs(pin->scaleValue() - 1.1) < 1e-9);
}

void TestPinInteraction::keyMoveAccelerates()
{
    PinWindowPixmap *pin = makePin();
    const QPointF start = pin->windowData().getPointF(key("CenterPos"));
    pin->moveWindowBy(10, 0);
    m_now += 99;
    pin->moveWindowBy(10, 0); // 1.1 times
    m_now += 100;
    pin->moveWindowBy(0, 10); // the factor is 1 again
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), start + QPointF(21, 10));
    pin->moveWindowCenterBy(400, 300);
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), QPointF(400, 300));
    // Locked against moves: nothing.
    pin->setLockedDirect(true);
    pin->moveWindowBy(5, 5);
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), QPointF(400, 300));
}

void TestPinInteraction::pinchAndTap()
{
    PinWindowPixmap *pin = makePin();
    QPinchGesture gesture;
    gesture.setChangeFlags(QPinchGesture::ScaleFactorChanged);
    gesture.setTotalScaleFactor(1.5);
    QVERIFY(pin->ZorGestureWarpPinchTriggered(&gesture));
    QCOMPARE(pin->scaleValue(), 1.5);
    QCOMPARE(tipOf(pin), QStringLiteral("Scale: 150%"));
    QVERIFY(pin->ZorGestureWarpTwoPointDoubleTapTriggered(QPointF(20, 20)));
    QCOMPARE(pin->scaleValue(), 1.0);
    gesture.setChangeFlags(QPinchGesture::CenterPointChanged);
    QVERIFY(!pin->ZorGestureWarpPinchTriggered(&gesture));
}

void TestPinInteraction::touchpadPinch_data()
{
    QTest::addColumn<QVector<double>>("scales");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<double>("zoom");
    QTest::newRow("wider") << QVector<double>{1.25, 1.5} << false << 1.5;
    QTest::newRow("narrower") << QVector<double>{0.8, 0.5} << false << 0.5;
    QTest::newRow("cancelled keeps the last step") << QVector<double>{1.2} << true << 1.2;
}

// The steps the window system reports, through Qt's gesture machinery, to
// the widget under the fingers: the pin zooms about the point between them.
void TestPinInteraction::touchpadPinch()
{
    QFETCH(QVector<double>, scales);
    QFETCH(bool, cancelled);
    QFETCH(double, zoom);
    const int mode = gSet.pinMouseWheelScaleMode;
    const auto restore = qScopeGuard([mode] { gSet.pinMouseWheelScaleMode = mode; });
    gSet.pinMouseWheelScaleMode = 1; // about the pointer
    PinWindowPixmap *pin = makePin();
    pin->show();
    QWidget *under = pin->childAt(pin->rect().center());
    QVERIFY(under);
    const QPointF global = QPointF(pin->mapToGlobal(pin->rect().center()));
    ZorTouchpadPinch step;
    step.globalPosition = global;
    ZorTouchpadPinchSource::deliver(under, step);
    step.phase = ZorTouchpadPinch::Phase::Update;
    for (double scale : scales) {
        step.scale = scale;
        ZorTouchpadPinchSource::deliver(under, step);
    }
    step.phase = cancelled ? ZorTouchpadPinch::Phase::Cancel : ZorTouchpadPinch::Phase::End;
    ZorTouchpadPinchSource::deliver(under, step);
    QCOMPARE(pin->scaleValue(), zoom);
    QCOMPARE(tipOf(pin), QStringLiteral("Scale: %1%").arg(qRound(zoom * 100)));
    // The point between the fingers stays where it was.
    QVERIFY2((QPointF(pin->mapToGlobal(pin->rect().center())) - global).manhattanLength() <= 2.0,
             qPrintable(QStringLiteral("%1,%2").arg(pin->geometry().center().x()).arg(pin->geometry().center().y())));
}

void TestPinInteraction::indicatorTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("scale");
    QTest::newRow("1.5") << 1.5 << "Scale: 150%";
    QTest::newRow("halves up") << 0.015 << "Scale: 2%";
    QTest::newRow("99.984") << 99.984 << "Scale: 9998%";
    QTest::newRow("99.985") << 99.985 << "Scale: >9999%";
    QTest::newRow("zero") << 0.0 << "Scale: 0%";
    QTest::newRow("negative") << -2.0 << "Scale: 0%";
}

void TestPinInteraction::indicatorTexts()
{
    QFETCH(double, value);
    QFETCH(QString, scale);
    QCOMPARE(ScaleOpacityIndicateItem::scaleText(value), scale);
}

void TestPinInteraction::indicatorRestarts()
{
    PinWindowPixmap *pin = makePin();
    ScaleOpacityIndicateItem *item = pin->indicator();
    item->setScaleVal(1.5);
    QVERIFY(item->isVisible());
    // Real time the item measures, not scaled: a restart inside its own
    // kShowMs is what is shown, and past that any show would look fresh.
    QTest::qWait(ScaleOpacityIndicateItem::kShowMs / 2);
    item->setOpacityVal(0.5);
    QCOMPARE(item->tipText(), QStringLiteral("Opacity: 50%"));
    QVERIFY(item->remainingMs() > 900);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!item->isVisible(), 3000);
    QVERIFY(item->tipText().isEmpty());
}

void TestPinInteraction::titleBelowOrAbove_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("below") << 0;
    QTest::newRow("above") << 1;
}

void TestPinInteraction::titleBelowOrAbove()
{
    QFETCH(int, position);
    gSet.pinTitlePosition = position;
    PinWindowPixmap *pin = makePin();
    pin->setTitle(QStringLiteral("Notes"));
    PinTitle *title = pin->titleWidget();
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Notes"));
    QCOMPARE(pin->dataItem().title(), QStringLiteral("Notes"));
    const QRect window = pin->geometry();
    QCOMPARE(title->geometry().center().x(), window.center().x());
    if (position == 0)
        QCOMPARE(title->geometry().top(), window.bottom() - PinWindowTransfer::kFrameMargin / 2);
    else
        QCOMPARE(title->geometry().bottom(), window.top() + PinWindowTransfer::kFrameMargin / 2);
    // It follows the pin.
    pin->moveWindowBy(0, 40);
    ZOR_TRY_COMPARE(title->geometry().center().x(), pin->geometry().center().x());
    QCOMPARE(title->geometry().top() - window.top(), title->geometry().top() - pin->geometry().top() + 40);
}

void TestPinInteraction::titleCornersCutWithoutCompositor()
{
    ZorSetCompositorOverride(0);
    const auto askServer = qScopeGuard([] { ZorSetCompositorOverride(-1); });
    PinWindowPixmap *pin = makePin();
    pin->setTitle(QStringLiteral("Notes"));
    PinTitle *title = pin->titleWidget();
    QVERIFY(title);
    ZOR_TRY_VERIFY(!title->mask().isEmpty());
    const QRegion mask = title->mask();
    const QRect r = title->rect();
    for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("corner %1,%2 kept").arg(corner.x()).arg(corner.y())));
    QVERIFY(mask.contains(r.center()));
}

void TestPinInteraction::emptyTitleRemovesIt()
{
    PinWindowPixmap *pin = makePin();
    PinTitle::setTitleAskerForTests([](QString *title) {
        *title = QStringLiteral("First");
        return true;
    });
    pin->enterChangeTitleState();
    QCOMPARE(pin->dataItem().title(), QStringLiteral("First"));
    QPointer<PinTitle> title(pin->titleWidget());
    PinTitle::setTitleAskerForTests([](QString *title) {
        title->clear();
        return true;
    });
    pin->enterChangeTitleState();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(title.isNull());
    QVERIFY(!pin->titleWidget());
    QVERIFY(pin->dataItem().title().isEmpty());
}

void TestPinInteraction::titleStyleOverrideOnlyInDevelopment()
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    QDir().mkpath(QStringLiteral("res/qss"));
    QFile file(QString::fromLatin1(PinTitle::kOverrideQssPath));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QLineEdit { color: rgb(1, 2, 3); }");
    file.close();
    const QString source = PinTitle::styleSource();
    QDir::setCurrent(previous);
#ifdef NDEBUG
    QVERIFY(!source.contains(QStringLiteral("rgb(1, 2, 3)")));
    QVERIFY(source.contains(QStringLiteral("rgb(223, 223, 223)")));
#else
    QVERIFY(source.contains(QStringLiteral("rgb(1, 2, 3)")));
#endif
}

void TestPinInteraction::menuEntries_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("entries");
    // The image pin's own entries come first.
    const QStringList image{QStringLiteral("Recognition"), QStringLiteral("Translate"), QStringLiteral("Translate to"),
                            QStringLiteral("Image Processing")};
    const QStringList head = image + QStringList{QStringLiteral("Copy Image"), QStringLiteral("Save Image")};
    const QStringList middle{QStringLiteral("Mark"),          QStringLiteral("Hide Mark"),
                             QStringLiteral("Mouse Penetration"), QStringLiteral("Window Shade"),
                             QStringLiteral("Window on top"), QStringLiteral("Hide Other Pins")};
    const QStringList tail{QStringLiteral("Move to group"), QStringLiteral("Thumbnail Mode"), QStringLiteral("Set title"),
                           QStringLiteral("Lock"), QStringLiteral("Close"), QStringLiteral("Destroy")};
    const QStringList original = image + QStringList{QStringLiteral("Copy Image"), QStringLiteral("Copy Original Image"),
                               QStringLiteral("Save Image"), QStringLiteral("Original Image Save As...")};
    QTest::newRow("plain") << "plain" << head + middle + tail;
    QTest::newRow("zoomed") << "zoomed" << original + middle + tail;
    QTest::newRow("translucent") << "translucent" << original + middle + tail;
    QTest::newRow("thumbnail") << "thumbnail" << QStringList{QStringLiteral("Cut out")} + original + middle + tail;
    QTest::newRow("with texts") << "texts"
                                << head + QStringList{QStringLiteral("Copy Plain Text"), QStringLiteral("Copy With Html")}
                                       + middle + tail;
    QTest::newRow("no tray icon") << "no tray" << head + middle + tail + QStringList{QStringLiteral("Configuration")};
}

void TestPinInteraction::menuEntries()
{
    QFETCH(QString, state);
    QFETCH(QStringList, entries);
    pinHooks().isTrayIconVisible = [state] { return state != QLatin1String("no tray"); };
    PinWindowPixmap *pin = makePin();
    if (state == QLatin1String("zoomed"))
        pin->setScaleValueByWheel(QPoint(), 3, 1.2);
    if (state == QLatin1String("translucent"))
        pin->setWindowOpacity(0.5, false);
    if (state == QLatin1String("thumbnail"))
        pin->setDisplayMode(1, pin->getContentRect().center());
    if (state == QLatin1String("texts")) {
        pin->setMimeText(QStringLiteral("hello"));
        pin->setMimeHtml(QStringLiteral("<b>hello</b>"));
    }
    QStringList shown;
    QVariant globalPos;
    QPoint openedAt;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &pos) -> QAction * {
        openedAt = pos;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                shown << action->text();
        globalPos = menu->property("globalPos");
        return nullptr;
    });
    const QPoint at = pin->getContentRect().center();
    click(pin, at, Qt::RightButton);
    QCOMPARE(shown, entries);
    // Whatever opened the menu, it knows where it opened.
    QCOMPARE(globalPos.toPoint(), openedAt);
    // A cleared text removes its entry at the next opening.
    if (state == QLatin1String("texts")) {
        pin->setMimeText(QString());
        shown.clear();
        click(pin, at, Qt::RightButton);
        QVERIFY(!shown.contains(QStringLiteral("Copy Plain Text")));
        QVERIFY(shown.contains(QStringLiteral("Copy With Html")));
    }
}

void TestPinInteraction::menuBlockedWhileMagnifying()
{
    PinWindowPixmap *pin = makePin();
    int menus = 0;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *, const QPoint &) -> QAction * {
        ++menus;
        return nullptr;
    });
    // The magnifier over the pin blocks the menu while it shows.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(pin->view(), &enter);
    QVERIFY(pin->setMagnifierVisible(true));
    QVERIFY(pin->isMagnifierVisible());
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(20, 20), pin->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(pin, &event);
    QCOMPARE(menus, 0);
    pin->setMagnifierVisible(false);
    QCoreApplication::sendEvent(pin, &event);
    QCOMPARE(menus, 1);
}

void TestPinInteraction::menuPosition_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    const QRect area(0, 0, 800, 560);
    QTest::newRow("room enough") << QPoint(100, 100) << QSize(200, 300) << QPoint(100, 100);
    QTest::newRow("bottom-right corner") << QPoint(790, 550) << QSize(200, 300) << QPoint(600, 260);
    QTest::newRow("left of the area") << QPoint(-50, 10) << QSize(200, 300) << QPoint(0, 10);
    QTest::newRow("taller than the area") << QPoint(300, 300) << QSize(200, 900) << QPoint(300, 0);
    Q_UNUSED(area);
}

void TestPinInteraction::menuPosition()
{
    QFETCH(QPoint, point);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(PinWindowMenu::menuPosition(point, size, QRect(0, 0, 800, 560)), expected);
    QCOMPARE(PinWindowMenu::menuPosition(point, size, QRect(10, 10, -5, 100)), point);
}

void TestPinInteraction::shortcutThroughMenuDestroysPin()
{
    gSet.pinConfirmationFlags = 0;
    ConfStorage::instance()->set<int>(QStringLiteral("Pin.ConfirmationFlags"), 0);
    pinHooks().execPinWindow = [](const QKeySequence &sequence, QObject *pin, bool pressed) {
        if (!pressed || sequence != QKeySequence(Qt::SHIFT | Qt::Key_Escape))
            return false;
        QMetaObject::invokeMethod(pin, "destoryPin");
        return true;
    };
    PinWindowPixmap *pin = makePin();
    QPointer<PinWindowPixmap> guard(pin);
    const int id = pin->dataItem().ID();
    bool menuClosed = false;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &pos) -> QAction * {
        menu->popup(pos);
        QTest::keyClick(menu, Qt::Key_Escape, Qt::ShiftModifier);
        menuClosed = !menu->isVisible();
        return nullptr;
    });
    click(pin, pin->getContentRect().center(), Qt::RightButton);
    QVERIFY(menuClosed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QSqlQuery query = PinDataQuery::query();
    query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE id = %1").arg(id));
    query.next();
    QCOMPARE(query.value(0).toInt(), 0);
}

void TestPinInteraction::copyImage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("original");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<double>("radius");
    QTest::newRow("as shown") << "plain" << false << QSize(200, 100) << 255 << 0.0;
    QTest::newRow("zoomed: what is shown") << "zoomed" << false << QSize(300, 150) << 255 << 0.0;
    QTest::newRow("zoomed: the original") << "zoomed" << true << QSize(200, 100) << 255 << 0.0;
    QTest::newRow("zoomed, setting original") << "zoomed, setting" << false << QSize(200, 100) << 255 << 0.0;
    QTest::newRow("50 %: translucent") << "half" << false << QSize(200, 100) << 128 << 0.0;
    QTest::newRow("50 %: the original is opaque") << "half" << true << QSize(200, 100) << 255 << 0.0;
    QTest::newRow("rounded: the radius") << "rounded" << false << QSize(200, 100) << 255 << 6.0;
    // The pin's own copy (Ctrl+C, "Copy") is the image copy when no text is selected.
    QTest::newRow("default copy") << "plain, default copy" << false << QSize(200, 100) << 255 << 0.0;
    QTest::newRow("default copy: the radius") << "rounded, default copy" << false << QSize(200, 100) << 255 << 6.0;
}

void TestPinInteraction::copyImage()
{
    QFETCH(QString, state);
    QFETCH(bool, original);
    QFETCH(QSize, size);
    QFETCH(int, alpha);
    QFETCH(double, radius);
    gSet.systemCopyImageFileFormat = -1;
    PinWindowPixmap *pin = makePin();
    if (state.startsWith(QLatin1String("zoomed")))
        pin->setScaleValueByWheel(QPoint(), 3, 1.5);
    if (state == QLatin1String("zoomed, setting"))
        gSet.pinSaveCopyImageType = 1;
    if (state == QLatin1String("half"))
        pin->setWindowOpacity(0.5, false);
    if (state.startsWith(QLatin1String("rounded")))
        pin->setBorderRadius(6);
    // Something else first, so that a copy that copies nothing cannot pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    if (state.endsWith(QLatin1String("default copy")))
        pin->copy();
    else if (original)
        pin->copyRawSizeImage();
    else
        pin->copyImage();
    QCOMPARE(tipOf(pin), QStringLiteral("Copied"));
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime->hasFormat(QString::fromLatin1(kClipMetaDataMimeFormat)));
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    QCOMPARE(image.size(), size);
    QVERIFY2(qAbs(qAlpha(image.pixel(size.width() / 2, size.height() / 2)) - alpha) <= 1,
             qPrintable(QString::number(qAlpha(image.pixel(size.width() / 2, size.height() / 2)))));
    const ClipMetaData meta = GetClipMetaDataToMimeData(mime);
    QCOMPARE(meta.borderRadius, radius);
    QCOMPARE(meta.devicePixelRatio, 1.0);
}

void TestPinInteraction::copyAtDevicePixelRatio_data()
{
    QTest::addColumn<double>("radius");
    QTest::newRow("square") << 0.0;
    QTest::newRow("rounded") << 6.0;
}

// Run once more with QT_SCALE_FACTOR=2 (test_pininteraction_dpr2): the copy
// holds the device pixels, and its metadata the ratio and the radius.
void TestPinInteraction::copyAtDevicePixelRatio()
{
    QFETCH(double, radius);
    const double expected = qEnvironmentVariableIsSet("ZORBEL_TEST_DEVICE_PIXEL_RATIO")
        ? qEnvironmentVariable("ZORBEL_TEST_DEVICE_PIXEL_RATIO").toDouble()
        : 1.0;
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), expected);
    gSet.systemCopyImageFileFormat = -1;
    PinWindowPixmap *pin = makePin(QSize(100, 60), QPoint(40, 40));
    if (radius > 0)
        pin->setBorderRadius(radius);
    pin->copyImage();
    QCOMPARE(tipOf(pin), QStringLiteral("Copied"));
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(qvariant_cast<QImage>(mime->imageData()).size(), QSize(100, 60) * expected);
    const ClipMetaData meta = GetClipMetaDataToMimeData(mime);
    QCOMPARE(meta.devicePixelRatio, expected);
    QCOMPARE(meta.borderRadius, radius);
}

void TestPinInteraction::dropReplaces_data()
{
    QTest::addColumn<int>("actionOnReplace");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("pinsAfter");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<bool>("asFile");
    QTest::newRow("0: both stay") << 0 << false << 2 << 2 << false;
    QTest::newRow("1: the old one closes into the history") << 1 << false << 1 << 2 << false;
    QTest::newRow("2: the old one is destroyed") << 2 << false << 1 << 1 << false;
    QTest::newRow("locked against drops") << 1 << true << 1 << 1 << false;
    // A picture file is read in the background; the new pin still takes
    // the old one's place.
    QTest::newRow("picture file, 1: the old one closes") << 1 << false << 1 << 2 << true;
}

// Something dropped on a pin becomes a pin in its place; the old one stays,
// closes or goes as "ActionOnReplace" says.
void TestPinInteraction::dropReplaces()
{
    QFETCH(int, actionOnReplace);
    QFETCH(bool, locked);
    QFETCH(int, pinsAfter);
    QFETCH(int, rowsAfter);
    QFETCH(bool, asFile);
    gSet.pinActionOnReplace = actionOnReplace;
    PinWindowPixmap *old = makePin(QSize(200, 100), QPoint(300, 250));
    QPointer<PinWindowPixmap> guard(old);
    if (locked)
        old->setLockedDirect(true);
    const QPointF centre = old->windowData().getPointF(key("CenterPos"));
    QMimeData dropped;
    QTemporaryDir files;
    if (asFile) {
        const QString path = files.filePath(QStringLiteral("dropped.png"));
        QVERIFY(picture(60, 40).save(path, "PNG"));
        dropped.setUrls({QUrl::fromLocalFile(path)});
    } else {
        dropped.setImageData(picture(60, 40).toImage());
    }
    // The drop reaches the widget that accepted the drag's entry.
    const QPoint middle(old->width() / 2, old->height() / 2);
    QDragEnterEvent enter(middle, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(old, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(middle, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(old, &drop);
    if (asFile)
        ZOR_TRY_VERIFY(!PinWindowManager::manager()->pinWindows().isEmpty()
                    && PinWindowManager::manager()->pinWindows().last() != old);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<PinWindow *> pins = PinWindowManager::manager()->pinWindows();
    QCOMPARE(pins.size(), pinsAfter);
    QSqlQuery query = PinDataQuery::query();
    query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem"));
    query.next();
    QCOMPARE(query.value(0).toInt(), rowsAfter);
    if (locked) {
        QVERIFY(guard);
        QVERIFY(!tipOf(old).isEmpty());
        return;
    }
    auto *created = qobject_cast<PinWindowPixmap *>(pins.last());
    QVERIFY(created && created != old);
    QCOMPARE(created->getContentRect().size(), QSize(60, 40));
    QCOMPARE(created->windowData().getPointF(key("CenterPos")), centre);
    QCOMPARE(rowsOnScreen(), pinsAfter);
    QCOMPARE(bool(guard) && guard->isVisible(), actionOnReplace == 0);
}

void TestPinInteraction::quickSave_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("conflict");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<int>("notifAction");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("button");
    QTest::newRow("no notification") << "quick/pin.png" << 1 << false << 0 << "quick/pin.png" << QString();
    QTest::newRow("notification: locate") << "quick/pin.png" << 1 << true << 0 << "quick/pin.png" << "Locating file";
    QTest::newRow("notification: copy file") << "quick/pin.png" << 1 << true << 1 << "quick/pin.png" << "Copy file";
    QTest::newRow("notification: copy path") << "quick/pin.png" << 1 << true << 2 << "quick/pin.png" << "Copy path";
    QTest::newRow("existing name: numbered") << "taken.png" << 1 << false << 0 << "taken_1.png" << QString();
    QTest::newRow("existing name: overwritten") << "taken.png" << 0 << false << 0 << "taken.png" << QString();
    QTest::newRow("title variable") << "%title%.png" << 1 << false << 0 << "Plan.png" << QString();
}

// The quick save writes at once where the "QuickSave" template says, keeps
// or numbers an existing name, and tells what its notification offers.
void TestPinInteraction::quickSave()
{
    QFETCH(QString, pattern);
    QFETCH(int, conflict);
    QFETCH(bool, notify);
    QFETCH(int, notifAction);
    QFETCH(QString, saved);
    QFETCH(QString, button);
    QTemporaryDir folder;
    QFile taken(folder.filePath(QStringLiteral("taken.png")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("not a picture");
    taken.close();
    ZorNotificationClear();
    gSet.saveQuickSave = folder.filePath(pattern);
    gSet.saveQuickSaveWhenConflict = conflict;
    gSet.saveQuickSaveShowNotification = notify;
    gSet.saveQuickSaveNotifAction = notifAction;
    PinWindowPixmap *pin = makePin();
    pin->setTitle(QStringLiteral("Plan"));
    pin->quickSave();
    QCOMPARE(tipOf(pin), QStringLiteral("Quick Save"));
    QCOMPARE(QImage(folder.filePath(saved)).size(), QSize(200, 100));
    // A numbered save leaves the earlier file alone.
    if (saved != QLatin1String("taken.png")) {
        QFile earlier(folder.filePath(QStringLiteral("taken.png")));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("not a picture"));
    }
    ZorNotificationWindow *window = ZorNotification::CurrentWindow();
    QCOMPARE(window != nullptr, notify);
    if (!notify)
        return;
    QCOMPARE(window->params().mainButtonText, button);
    QVERIFY(window->params().message.contains(folder.filePath(saved)));
    if (notifAction == 2) {
        window->params().onMainButton();
        QCOMPARE(QGuiApplication::clipboard()->text(), folder.filePath(saved));
    }
    ZorNotificationClear();
}

void TestPinInteraction::printToPdf_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("printed") << true;
    QTest::newRow("dialog cancelled") << false;
}

// "Print" through the printer's PDF output: one page with the pin centred.
void TestPinInteraction::printToPdf()
{
    QFETCH(bool, confirmed);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("pin.pdf"));
    QString title;
    SetPrintDialogRunner([&](QPrinter *printer, const QString &asked, QWidget *) {
        title = asked;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return confirmed;
    });
    QImage red(300, 200, QImage::Format_ARGB32);
    red.fill(QColor(220, 20, 20));
    const QPoint at(200, 150);
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(red), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    pin->print();
    SetPrintDialogRunner({});
    QCOMPARE(title, QStringLiteral("Print Pin"));
    QCOMPARE(QFileInfo::exists(pdf), confirmed);
    if (!confirmed)
        return;
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        QSKIP("poppler-utils are not installed: the page is not read back");
    QProcess info;
    info.start(pdfinfo, {pdf});
    QVERIFY(info.waitForFinished(zorTestCeiling(20000)));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption).match(pages).hasMatch(),
             qPrintable(pages));
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                            pdf, folder.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(zorTestCeiling(20000)));
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // Red in the middle of the page, white at its corners.
    const QRgb middle = page.pixel(page.width() / 2, page.height() / 2);
    QVERIFY2(qRed(middle) > 180 && qGreen(middle) < 80 && qBlue(middle) < 80, qPrintable(QString::number(middle, 16)));
    QCOMPARE(page.pixel(2, 2) & 0xffffff, QRgb(0xffffff));
    QCOMPARE(page.pixel(page.width() - 3, page.height() - 3) & 0xffffff, QRgb(0xffffff));
}

void TestPinInteraction::saveReportsWhenWritten_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("tip");
    QTest::newRow("written") << true << "Save Success";
    QTest::newRow("failed") << false << "Save Failed";
}

void TestPinInteraction::saveReportsWhenWritten()
{
    QFETCH(bool, writable);
    QFETCH(QString, tip);
    PinWindowPixmap *pin = makePin();
    QTemporaryDir folder;
    const QString path = writable ? folder.filePath(QStringLiteral("pin.png"))
                                  : folder.filePath(QStringLiteral("missing/folder/pin.png"));
    pin->saveExportTo(pin->getConfiguredExportPixmap(false), path, false);
    // Nothing is claimed before the write has ended.
    QVERIFY(tipOf(pin).isEmpty());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(tipOf(pin), tip, 10000);
    QCOMPARE(QImage(path).size() == QSize(200, 100), writable);
}

void TestPinInteraction::afterSaveBothBits()
{
    gSet.saveAfterSaveActions = 3;
    PinWindowPixmap *pin = makePin();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pin.png"));
    QGuiApplication::clipboard()->clear();
    pin->saveExportTo(pin->getConfiguredExportPixmap(false), path, true);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(tipOf(pin), QStringLiteral("Save Success"), 10000);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(mime->text(), path);
}

void TestPinInteraction::pathVariable()
{
    PinWindowPixmap *pin = makePin();
    bool ok = false;
    QVERIFY(pin->getPathVar(QStringLiteral("title"), &ok).isEmpty());
    QVERIFY(!ok);
    pin->setTitle(QStringLiteral("Plan"));
    QCOMPARE(pin->getPathVar(QStringLiteral("title"), &ok), QStringLiteral("Plan"));
    QVERIFY(ok);
    ok = false;
    QVERIFY(pin->getPathVar(QStringLiteral("Title"), &ok).isEmpty());
    QVERIFY(!ok);
}

void TestPinInteraction::scriptSlots()
{
    PinWindowPixmap *pin = makePin();
    auto run = [&](const char *script) {
        const ZorScriptResult result = ZorbelScript::instance()->runScriptWithPinWindow(pin, QString::fromLatin1(script));
        if (result.isError())
            qWarning() << result.toString();
        return result;
    };
    run("pinwindow.setLocked(!pinwindow.isLocked())");
    QVERIFY(pin->isLocked());
    run("pinwindow.setLocked(!pinwindow.isLocked())");
    QVERIFY(!pin->isLocked());
    // A toggle slot fires only on a real change.
    int changes = 0;
    connect(pin->actionStaysOnTop(), &QAction::triggered, this, [&] { ++changes; });
    run("pinwindow.setStaysOnTop(true); pinwindow.setStaysOnTop(true)");
    QCOMPARE(changes, 0);
    QVERIFY(run("pinwindow.isStaysOnTop()").toBool());
    run("pinwindow.setStaysOnTop(false)");
    QCOMPARE(changes, 1);
    QVERIFY(!pin->actionStaysOnTop()->isChecked());
    QVERIFY(!pin->windowData().getBool(key("WinStaysOnTop")));
    run("pinwindow.setWindowShadow(false)");
    QVERIFY(!pin->isWindowShodow());
    run("pinwindow.switchMarkEditTypeTo('Pencil')");
    QVERIFY(pin->isMarkEnable());
    QVERIFY(pin->actionMark()->isChecked());
    run("pinwindow.setMarkEnable(false)");
    // A picture never recognised opens the recognition window.
    run("pinwindow.copyOcrText()");
    QDialog *recognition = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        recognition = recognition ? recognition : qobject_cast<OcrConfirmedDialog *>(window);
    QVERIFY(recognition);
    recognition->close();
    // "Image to Text": the translation window opens on the picture.
    gSet.systemTranslationMode = 1;
    run("pinwindow.translate(!pinwindow.isTranslateState())");
    ZorTranslateDialog *translation = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        translation = translation ? translation : qobject_cast<ZorTranslateDialog *>(window);
    QVERIFY(translation);
    QVERIFY(translation->isImageMode());
    delete translation;
    // Untransformed: no original to copy.
    QGuiApplication::clipboard()->clear();
    run("pinwindow.copyRawSizeImage()");
    QVERIFY(QGuiApplication::clipboard()->image().isNull());
    wheelGap();
    run("pinwindow.simulateWheel(1)");
    QVERIFY(qAbs(pin->scaleValue() - 1.1) < 1e-9);
    // A script's close never asks.
    run("pinwindow.closePin()");
    QCOMPARE(m_boxes, 0);
    QVERIFY(!pin->isVisible());
}

void TestPinInteraction::grayscaleToggles_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("in one run") << false;
    QTest::newRow("across a restart") << true;
}

void TestPinInteraction::grayscaleToggles()
{
    QFETCH(bool, restart);
    PinWindowPixmap *pin = makePin();
    const QImage source = pin->displayedPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    pin->imgProcessAddBrightness(0.1);
    pin->imgProcessGrayscale();
    const QRgb grey = pin->displayedPixmap().toImage().pixel(10, 10);
    QCOMPARE(qRed(grey), qGreen(grey));
    QCOMPARE(qGreen(grey), qBlue(grey));
    if (restart) {
        QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000)));
        pin->saveData();
        PinWindowManager *manager = restartPinManager();
        QCOMPARE(manager->pinWindows().size(), 1);
        pin = qobject_cast<PinWindowPixmap *>(manager->pinWindows().first());
        QVERIFY(pin);
        QCOMPARE(pin->displayedPixmap().toImage().pixel(10, 10), grey);
    }
    // The second "Grayscale" removes all colour processing.
    QVERIFY(QMetaObject::invokeMethod(pin, "imgProcessGrayscale"));
    QCOMPARE(pin->displayedPixmap().toImage().convertToFormat(QImage::Format_ARGB32), source);
    QVERIFY(!pin->windowData().contains(key("ColorMatrix")));
}

void TestPinInteraction::brightnessAndReset()
{
    PinWindowPixmap *pin = makePin();
    const QImage source = pin->displayedPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < 3; ++i)
        pin->imgProcessAddBrightness(0.1);
    const QRgb before = source.pixel(20, 10);
    const QRgb after = pin->displayedPixmap().toImage().pixel(20, 10);
    QCOMPARE(qRed(after), std::min(255, qRound(qRed(before) * 1.1f * 1.1f * 1.1f)));
    pin->imgProcessReverseColor();
    QCOMPARE(qAlpha(pin->displayedPixmap().toImage().pixel(20, 10)), 255);
    pin->rotateToRight();
    pin->setWindowOpacity(0.4, false);
    gSet.pinDefaultTransparency = 90;
    pin->resetAllProcessing();
    QCOMPARE(pin->displayedPixmap().toImage().convertToFormat(QImage::Format_ARGB32), source);
    QVERIFY(pin->windowData().getTransform(key("Transform")).isIdentity());
    QCOMPARE(pin->windowOpacityValue(), double(0.9f));
}

void TestPinInteraction::checkerboard_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::newRow("light") << int(ZorStyleTheme::Light) << QColor(Qt::white) << QColor(0xc0, 0xc0, 0xc0);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark) << QColor(0x47, 0x47, 0x47) << QColor(0x32, 0x32, 0x32);
}

void TestPinInteraction::checkerboard()
{
    QFETCH(int, theme);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    ZorStyleTheme::instance()->themeMode = theme;
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QPoint at(300, 250);
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    const QBrush brush = pin->transparentLayerBrush();
    QCOMPARE(brush.style(), Qt::TexturePattern);
    const QImage tile = brush.textureImage().isNull() ? brush.texture().toImage() : brush.textureImage();
    // 12 logical pixels a square at ratio 1: a tile of two by two squares.
    QCOMPARE(tile.width(), 24);
    const QSet<QRgb> colours{tile.pixel(2, 2) & 0xffffff, tile.pixel(14, 2) & 0xffffff};
    QCOMPARE(colours, (QSet<QRgb>{light.rgb() & 0xffffff, dark.rgb() & 0xffffff}));
    // At pixel ratio 2 the squares are 24 device pixels.
    const QBrush doubled = PinWindowPixmap::checkerboardBrush(2.0, theme == ZorStyleTheme::Dark);
    QCOMPARE(doubled.texture().width(), 48);
    QCOMPARE(doubled.texture().toImage().pixel(30, 2) & 0xffffff, tile.pixel(14, 2) & 0xffffff);
    // Rounded corners: no layer at all.
    pin->setBorderRadius(4);
    QCOMPARE(pin->transparentLayerBrush().style(), Qt::NoBrush);
}

void TestPinInteraction::checkerboardFollowsTheme_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("light to dark") << int(ZorStyleTheme::Light) << int(ZorStyleTheme::Dark);
    QTest::newRow("dark to light") << int(ZorStyleTheme::Dark) << int(ZorStyleTheme::Light);
}

namespace {

// The colours of the pin's transparent picture as it is drawn now.
QSet<QRgb> checkerColours(PinWindowPixmap *pin, const QString &png)
{
    const QImage drawn = renderPinAt(pin, 1.0);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        drawn.save(QDir(folder).filePath(png));
    const QPoint centre = pin->view()->geometry().center();
    QSet<QRgb> colours;
    for (int y = centre.y() - 12; y < centre.y() + 12; ++y)
        for (int x = centre.x() - 12; x < centre.x() + 12; ++x)
            colours.insert(drawn.pixel(x, y) & 0xffffff);
    return colours;
}

} // namespace

void TestPinInteraction::checkerboardFollowsTheme()
{
    QFETCH(int, from);
    QFETCH(int, to);
    const QSet<QRgb> light{0xffffff, 0xc0c0c0};
    const QSet<QRgb> dark{0x474747, 0x323232};
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(from));
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QPoint at(300, 250);
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->windowData().setInt(key("TransparentLayer"), 2);
    pin->refreshTransparentLayer();
    pin->show();
    const QString name = QTest::currentDataTag();
    QCOMPARE(checkerColours(pin, QStringLiteral("pin-checkerboard-before-%1.png").arg(name).replace(' ', '-')),
             from == ZorStyleTheme::Light ? light : dark);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(to));
    QCOMPARE(checkerColours(pin, QStringLiteral("pin-checkerboard-after-%1.png").arg(name).replace(' ', '-')),
             to == ZorStyleTheme::Light ? light : dark);
    pin->close();
}

// Creating an image pin logs a memory snapshot; closing it asks for memory
// relief, both naming the live pins and the picture's bytes.
void TestPinInteraction::memorySnapshots()
{
    ZorLogCapture log;
    const int live = PinWindowPixmap::livePins();
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QPoint at(300, 250);
    QPointer<PinWindowPixmap> pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    QCOMPARE(log.count(QStringLiteral("context: PinWindowPixmap created livePins=%1 imageBytes=20000 phase:").arg(live + 1)),
             1);
    pin->close();
    ZOR_TRY_VERIFY(!pin);
    QCOMPARE(log.count(QStringLiteral("context: PinWindowPixmap destroyed livePins=%1 imageBytes=20000 phase: before_relief")
                           .arg(live)),
             1);
}

void TestPinInteraction::renders_data()
{
    addThemeRatioRows();
}

namespace {

// A picture whose left third is transparent.
QPixmap partlyTransparent(int w, int h)
{
    QImage image = picture(w, h).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 3; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

// The pin's window at that ratio: its frame, and its view rendered from the
// scene at the ratio's resolution.
void saveRender(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(image.save(QDir(folder).filePath(name)));
}

} // namespace

void TestPinInteraction::renders()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
    const QString suffix = QStringLiteral("%1-r%2.png").arg(theme == ZorStyleTheme::Light ? "light" : "dark").arg(ratio);

    // The read-out and the title over a pin whose transparent part shows
    // the checkerboard.
    const QPoint at(200, 150);
    auto *pin = PinWindowPixmap::fromQPixmap(partlyTransparent(240, 150), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    pin->setTitle(QStringLiteral("Meeting notes"));
    pin->indicator()->setScaleVal(1.5);
    ZOR_TRY_VERIFY(pin->isVisible() && pin->indicator()->isVisible() && pin->titleWidget()->isVisible());
    QCoreApplication::sendPostedEvents();
    const QImage window = renderPinAt(pin, ratio);
    const QImage title = renderWidgetAt(pin->titleWidget(), ratio);
    QImage canvas(window.width(), window.height() + title.height(), QImage::Format_ARGB32);
    canvas.fill(theme == ZorStyleTheme::Light ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x20, 0x20, 0x20));
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, window);
        const QPoint titleAt = (pin->titleWidget()->pos() - pin->pos()) * ratio;
        painter.drawImage(titleAt, title);
    }
    saveRender(canvas, QStringLiteral("pin-interaction-indicator-title-") + suffix);

    // A grayscale pin.
    pin->indicator()->clearTips();
    pin->imgProcessGrayscale();
    saveRender(renderPinAt(pin, ratio), QStringLiteral("pin-interaction-grayscale-") + suffix);
    pin->imgProcessGrayscale();

    // The menu with "Image Processing" open.
    QImage menuShot;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &pos) -> QAction * {
        menu->popup(pos);
        QAction *processing = nullptr;
        for (QAction *action : menu->actions())
            if (action->menu() && action->text() == QStringLiteral("Image Processing"))
                processing = action;
        if (!processing)
            return nullptr;
        menu->setActiveAction(processing);
        QMenu *sub = processing->menu();
        sub->popup(menu->mapToGlobal(QPoint(menu->width(), menu->actionGeometry(processing).top())));
        if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, zorTestCeiling(kZorTestWaitMs)))
            return nullptr;
        const QImage main = renderWidgetAt(menu, ratio);
        const QImage second = renderWidgetAt(sub, ratio);
        menuShot = QImage(main.width() + second.width(), std::max(main.height(), second.height()), QImage::Format_ARGB32);
        menuShot.fill(Qt::transparent);
        QPainter painter(&menuShot);
        painter.drawImage(0, 0, main);
        painter.drawImage(main.width(), menu->actionGeometry(processing).top() * ratio, second);
        painter.end();
        sub->hide();
        menu->hide();
        return nullptr;
    });
    click(pin, pin->getContentRect().center(), Qt::RightButton);
    QVERIFY(!menuShot.isNull());
    saveRender(menuShot, QStringLiteral("pin-interaction-menu-") + suffix);
}

PIN_TEST_MAIN(TestPinInteraction)
#include "test_pininteraction.moc"
