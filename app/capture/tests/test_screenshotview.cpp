// The interactive capture offscreen over a known desktop: windows per screen,
// a dragged selection copied with its metadata, and the view's rectangles.
#include "clipmetadata.h"
#include "confstorage.h"
#include "screenshotbglayer.h"
#include "screenshotcaptureport.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "zorbel.h"
#include "zorscreenmanager.h"
#include "zorscreentesting.h"
#include "zorlocalstorage.h"
#include "zorprivatexvfb.h"
#include "zorsettings.h"
#include "zortestscreens.h"
#include "zortestmemoryceiling.h"
#include "zortesttime.h"

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A capture over the installed screens, shown and started.
ScreenShotWindow *openCapture(int completionAction)
{
    auto *window = new ScreenShotWindow(ScreenShotWindow::prepareScreenShotBgLayer(), nullptr);
    window->shotView()->setCompletionAction(completionAction);
    window->show();
    window->refreshScreenShot();
    return window;
}

void closeCapture(QPointer<ScreenShotWindow> window)
{
    if (window)
        window->shotView()->exitShot();
    ZOR_TRY_VERIFY(!window);
}

} // namespace

class TestScreenShotView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The capture reads its select mode from the local store.
    void initTestCase()
    {
        QVERIFY(mStore.isValid());
        LocalStorage.init(QDir(mStore.path()).filePath(QStringLiteral("LocalStorage.data")));
        // The view's keys reach the shortcut table through the command object.
        Zorbel::instance();
    }
    void cleanup() { ZorTestScreens::uninstall(); }

    void dragThenCopyPutsExactPixelsOnClipboard();
    void mainScreen_data();
    void mainScreen();
    void marginPointPicksAuxiliaryView();
    void tabRedirectNeedsOpenViewAndItsModeKey();
    void rectanglesRoundToNearest_data();
    void rectanglesRoundToNearest();
    void outputRatioFollowsLargerPart_data();
    void outputRatioFollowsLargerPart();
    void closeIsRefusedUntilExit();
    void keysReachShortcuts_data();
    void keysReachShortcuts();
    void completionSkippedWhenStatusMovesOn();
    void regrabTakesTheNewPictureAndComesBack();
    void altRightAfterStartIsIgnored();
    void auxiliaryLinesByTiming_data();
    void auxiliaryLinesByTiming();
    void portKeepsItsWindowBetweenCaptures();
    void portPreparesTheNextView_data();
    void portPreparesTheNextView();
    void portGivesBackWhenQuiet_data();
    void portGivesBackWhenQuiet();
    void portMapsTheBackingStoreAsACaptureStarts();

private:
    QTemporaryDir mStore;
};

void TestScreenShotView::dragThenCopyPutsExactPixelsOnClipboard()
{
    ZorTestScreens::installStandard();
    QApplication::clipboard()->clear();
    QSignalSpy clipboardChanges(QApplication::clipboard(), &QClipboard::dataChanged);
    QPointer<ScreenShotWindow> window = openCapture(1);
    ScreenShotView *view = window->shotView();
    QSignalSpy exits(view, &ScreenShotView::sigExitShot);

    QWidget *viewport = view->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, QPoint(109, 59), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(109, 59), Qt::LeftButton, Qt::NoButton);
    // The press pixel and the release pixel are both selected: a drag
    // from 10,10 to 109,59 selects 100 by 50 pixels.
    const QRect selected(10, 10, 100, 50);
    QCOMPARE(view->getShotRect(), selected);

    ZOR_TRY_COMPARE(exits.count(), 1);
    ZOR_TRY_VERIFY(!window);
    QCoreApplication::processEvents();
    QCOMPARE(clipboardChanges.count(), 1);

    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime->hasFormat(QStringLiteral("image/png")));
    QImage copied;
    QVERIFY(copied.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"));
    const QImage expected = ZorTestScreens::expectedSceneImage(selected);
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    const ClipMetaData meta = GetClipMetaDataToMimeData(mime);
    // Scene (10,10) lies on the left screen, which starts at global x -200.
    QCOMPARE(meta.pastePos, QPoint(-190, 10));
}

void TestScreenShotView::mainScreen_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<int>("mainIndex");
    QTest::addColumn<QRect>("windowGeometry");
    QTest::addColumn<QList<QRectF>>("auxiliarySceneRects");

    const QRect one(0, 0, 300, 200);
    QTest::newRow("one screen") << QList<QRect>{one} << 0 << QRect(-10, -10, 320, 220) << QList<QRectF>{};
    // A screen of the same height to the left starts at the desktop's corner.
    QTest::newRow("screen to the left") << QList<QRect>{QRect(0, 0, 300, 200), QRect(-400, 0, 400, 200)} << 1
                                        << QRect(-410, -10, 420, 220) << QList<QRectF>{QRectF(400, 0, 300, 200)};
    // No screen starts at the corner: the least waste wins.
    QTest::newRow("diagonal") << QList<QRect>{QRect(0, 0, 300, 200), QRect(300, 200, 300, 200)} << 0
                              << QRect(-10, -10, 320, 220) << QList<QRectF>{QRectF(300, 200, 300, 200)};
    QTest::newRow("diagonal offset")
        << QList<QRect>{QRect(0, 50, 300, 200), QRect(300, 0, 300, 200)} << 0 << QRect(-10, -10, 320, 270)
        << QList<QRectF>{QRectF(300, 0, 300, 200)};
}

void TestScreenShotView::mainScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(int, mainIndex);
    QFETCH(QRect, windowGeometry);
    QFETCH(QList<QRectF>, auxiliarySceneRects);
    ZorTestScreens::install(screens);
    const QRect desktop = ZorScreenManager::instance()->wholeRect();
    QCOMPARE(ScreenShotWindow::chooseMainScreen(screens, desktop), mainIndex);

    QPointer<ScreenShotWindow> window = openCapture(0);
    QCOMPARE(window->geometry(), windowGeometry);
    const QRect mainScreen = screens.at(mainIndex);
    QCOMPARE(window->shotView()->geometry(),
             QRect(10, 10, mainScreen.right() - desktop.left() + 1, mainScreen.bottom() - desktop.top() + 1));
    QCOMPARE(window->auxiliaryWindows().size(), auxiliarySceneRects.size());
    for (int i = 0; i < auxiliarySceneRects.size(); ++i) {
        auto *auxiliary = qobject_cast<AuxiliaryShotWindow *>(window->auxiliaryWindows().at(i));
        QVERIFY(auxiliary);
        QCOMPARE(auxiliary->view()->sceneRect(), auxiliarySceneRects.at(i));
        QCOMPARE(auxiliary->view()->scene(), window->shotView()->scene());
    }
    closeCapture(window);
}

void TestScreenShotView::tabRedirectNeedsOpenViewAndItsModeKey()
{
    ZorTestScreens::installStandard();
    QVERIFY(!ScreenShotView::redirectControlTab(Qt::MetaModifier));
    QPointer<ScreenShotWindow> window = openCapture(0);
    QCOMPARE(ScreenShotView::openView(), window->shotView());
    // Control+Tab is not a select-mode key by default (Super+Tab is).
    QVERIFY(!ScreenShotView::redirectControlTab(Qt::ControlModifier));
    closeCapture(window);
    QVERIFY(!ScreenShotView::openView());
}

void TestScreenShotView::marginPointPicksAuxiliaryView()
{
    ZorTestScreens::installStandard(); // left (-200,0) 200x100 is the main screen
    QPointer<ScreenShotWindow> window = openCapture(0);
    QCOMPARE(window->auxiliaryWindows().size(), 1);
    auto *auxiliary = qobject_cast<AuxiliaryShotWindow *>(window->auxiliaryWindows().first());
    QCOMPARE(auxiliary->geometry(), QRect(QPoint(-10, -10), QPoint(299, 199)));
    // (-5, 50) lies on the left screen but in the right window's margin.
    QCOMPARE(window->getScreenShotView(QPoint(-5, 50)), static_cast<QGraphicsView *>(auxiliary->view()));
    QCOMPARE(window->getScreenShotView(QPoint(-50, 50)), static_cast<QGraphicsView *>(window->shotView()));
    QCOMPARE(window->getScreenShotView(QPoint(5000, 5000)), static_cast<QGraphicsView *>(window->shotView()));
    closeCapture(window);
}

void TestScreenShotView::rectanglesRoundToNearest_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("whole") << QRectF(10, 10, 100, 50) << QPointF() << QRect(10, 10, 100, 50);
    QTest::newRow("halves away from zero") << QRectF(0.5, 1.5, 10, 10) << QPointF() << QRect(1, 2, 10, 10);
    QTest::newRow("fractional size") << QRectF(2.4, 2.6, 10.4, 10.4) << QPointF() << QRect(QPoint(2, 3), QPoint(12, 12));
    QTest::newRow("global origin") << QRectF(10, 10, 100, 50) << QPointF(-200, 0) << QRect(-190, 10, 100, 50);
    QTest::newRow("negative half") << QRectF(-0.5, 0, 4, 4) << QPointF() << QRect(QPoint(-1, 0), QPoint(3, 3));
    QTest::newRow("left of primary") << QRectF(10.5, 0, 4, 4) << QPointF(-200, 0) << QRect(QPoint(-190, 0), QPoint(-187, 3));
}

void TestScreenShotView::rectanglesRoundToNearest()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, offset);
    QFETCH(QRect, expected);
    QCOMPARE(ScreenShotView::roundedRect(rect, offset), expected);
}

void TestScreenShotView::outputRatioFollowsLargerPart_data()
{
    QTest::addColumn<QRect>("cut");
    QTest::addColumn<double>("ratio");
    // Screen 0 at ratio 1 on the left, screen 1 at ratio 2 on the right.
    QTest::newRow("mostly left") << QRect(-150, 0, 120, 50) << 1.0;
    QTest::newRow("mostly right") << QRect(-20, 0, 120, 50) << 2.0;
    QTest::newRow("equal parts: first listed") << QRect(-50, 0, 100, 50) << 1.0;
    QTest::newRow("off every screen") << QRect(1000, 1000, 10, 10) << 1.0;
}

void TestScreenShotView::outputRatioFollowsLargerPart()
{
    QFETCH(QRect, cut);
    QFETCH(double, ratio);
    const QList<QRect> screens{ZorTestScreens::leftScreen(), ZorTestScreens::rightScreen()};
    QCOMPARE(ScreenShotView::outputPixelRatio(cut, screens, {1.0, 2.0}), ratio);
}

void TestScreenShotView::closeIsRefusedUntilExit()
{
    ZorTestScreens::installStandard();
    QPointer<ScreenShotWindow> window = openCapture(0);
    QPointer<QWidget> auxiliary = window->auxiliaryWindows().first();
    QVERIFY(!window->close());
    QVERIFY(!auxiliary->close());
    QVERIFY(window->isVisible() && auxiliary->isVisible());
    closeCapture(window);
    ZOR_TRY_VERIFY(!auxiliary);
}

void TestScreenShotView::keysReachShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("copies");
    QTest::newRow("Return copies") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << int(Qt::ControlModifier) << true;
    QTest::newRow("Escape closes") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
}

void TestScreenShotView::keysReachShortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, copies);
    ZorTestScreens::installStandard();
    QApplication::clipboard()->clear();
    QSignalSpy clipboardChanges(QApplication::clipboard(), &QClipboard::dataChanged);
    QPointer<ScreenShotWindow> window = openCapture(0);
    ScreenShotView *view = window->shotView();
    view->setShotRect(QRect(220, 20, 30, 40));
    QCOMPARE(view->getScreenshotStatus(), ShotSelected);
    QCoreApplication::processEvents(); // the completion action Edit opens nothing here

    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(view, &press);
    QCoreApplication::processEvents();
    // Escape closes on its release, not on the press.
    QCOMPARE(bool(window), !copies);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    if (window)
        QCoreApplication::sendEvent(view, &release);
    ZOR_TRY_VERIFY(!window);
    QCOMPARE(clipboardChanges.count(), copies ? 1 : 0);
    if (copies) {
        QImage copied;
        QVERIFY(copied.loadFromData(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG"));
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
                 ZorTestScreens::expectedSceneImage(QRect(220, 20, 30, 40)).convertToFormat(QImage::Format_RGB32));
    }
}

void TestScreenShotView::completionSkippedWhenStatusMovesOn()
{
    ZorTestScreens::installStandard();
    QApplication::clipboard()->clear();
    QSignalSpy clipboardChanges(QApplication::clipboard(), &QClipboard::dataChanged);
    QPointer<ScreenShotWindow> window = openCapture(1);
    ScreenShotView *view = window->shotView();
    view->setStatus(ShotSelected);
    view->setStatus(ShotSelecting); // before the loop turns: the action must not run
    // Queued after the completion, so the completion has had its turn once this has.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ZOR_TRY_VERIFY(turned);
    QVERIFY(window);
    QCOMPARE(clipboardChanges.count(), 0);
    closeCapture(window);
}

// The new grab takes the desktop as it is now, and the capture comes back as
// it was. Here the windows leave the screen at once; on a display the grab
// waits until they have (test_capture_x11 refreshGrabsWhatLiesBelow).
void TestScreenShotView::regrabTakesTheNewPictureAndComesBack()
{
    ZorTestScreens::installStandard();
    QPointer<ScreenShotWindow> window = openCapture(0);
    ScreenShotView *view = window->shotView();
    view->setShotRect(QRect(20, 20, 40, 30));
    QWidget *auxiliary = window->auxiliaryWindows().first();
    ScreenPixmapItem *left = view->bgLayer()->screenItems().first();

    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(Qt::green);
    QImage blue(300, 200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    zorSetFixedScreens({{QStringLiteral("A"), ZorTestScreens::leftScreen(), green, true},
                        {QStringLiteral("B"), ZorTestScreens::rightScreen(), blue, false}});
    ZorScreenManager::instance()->refresh();

    view->refreshCurrentArea();
    QCOMPARE(left->pixmap().toImage().pixel(5, 5), qRgb(0, 255, 0));
    QVERIFY(window->isVisible());
    QVERIFY(auxiliary->isVisible());
    QCOMPARE(view->getShotRect(), QRect(20, 20, 40, 30));
    QCOMPARE(view->getScreenshotStatus(), ShotSelected);
    closeCapture(window);
}

// The Alt of the hot key that opened the capture does nothing; a later Alt
// reaches the shortcuts.
void TestScreenShotView::altRightAfterStartIsIgnored()
{
    ZorTestScreens::installStandard();
    QPointer<ScreenShotWindow> window = openCapture(0);
    ScreenShotView *view = window->shotView();
    // "Show Magnifier/Auxiliary" acts on the release of a lone Alt.
    auto tapAlt = [view] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
        return release.isAccepted();
    };
    QVERIFY(!tapAlt());
    // A pause: the Alt the capture counts as the hot key's lasts 300 ms from its start.
    zorTestPause(310);
    QVERIFY(tapAlt());
    closeCapture(window);
}

void TestScreenShotView::auxiliaryLinesByTiming_data()
{
    QTest::addColumn<int>("timing");
    QTest::addColumn<bool>("shown");
    QTest::newRow("do not show") << 0 << false;
    QTest::newRow("press Alt to display") << 1 << false;
    QTest::newRow("always show") << 2 << true;
}

// "Show Auxiliary Lines": only "Always show" has them on from the start.
void TestScreenShotView::auxiliaryLinesByTiming()
{
    QFETCH(int, timing);
    QFETCH(bool, shown);
    const int saved = gSet.screenshotShowAuxiliaryTiming;
    gSet.screenshotShowAuxiliaryTiming = timing;
    ZorTestScreens::installStandard();
    QPointer<ScreenShotWindow> window = openCapture(0);
    gSet.screenshotShowAuxiliaryTiming = saved;
    QCOMPARE(window->shotView()->isShowAuxiliary(), shown);
    closeCapture(window);
}

// A capture session opened through the port as the program opens one.
static ScreenShotWindow *openThroughPort(ScreenShotCapturePort &port)
{
    port.prepareScreenShotBgLayer();
    QWidget *window = port.createShotWindow();
    port.refreshScreenShot(window);
    window->show();
    return qobject_cast<ScreenShotWindow *>(window);
}

// The view of the next capture is built while none runs (the first one's
// once the port is made) and serves it when nothing it was built on has
// changed since; its auxiliary windows are the last session's. Whatever the
// last session was left with, the next one starts as a first one does.
void TestScreenShotView::portPreparesTheNextView_data()
{
    QTest::addColumn<QString>("change");
    // What the last session was left with.
    QTest::addColumn<QString>("leftWith");
    QTest::addColumn<bool>("preparedServes");
    for (const char *left : {"nothing", "a selection", "an annotation tool and a magnifier"}) {
        QTest::addRow("nothing changed, left with %s", left) << QString() << QString::fromLatin1(left) << true;
        QTest::addRow("a setting changed, left with %s", left)
            << QStringLiteral("setting") << QString::fromLatin1(left) << false;
        QTest::addRow("the screens changed, left with %s", left)
            << QStringLiteral("screens") << QString::fromLatin1(left) << false;
    }
}

void TestScreenShotView::portPreparesTheNextView()
{
    QFETCH(QString, change);
    QFETCH(QString, leftWith);
    QFETCH(bool, preparedServes);
    ZorTestScreens::installStandard();
    ScreenShotCapturePort port;
    ZOR_TRY_VERIFY(port.keptWindow() && port.keptWindow()->hasPreparedView());
    ScreenShotWindow *kept = port.keptWindow();
    const auto open = [&port] { return openThroughPort(port); };
    // What a view shows and holds as its capture starts.
    const auto start = [](ScreenShotWindow *window) {
        ScreenShotView *view = window->shotView();
        return QVariantList{int(view->getScreenshotStatus()), view->getShotRect(), view->shotEdit() != nullptr,
                            view->isPointInfoVisible(), view->isMarkBarVisible(), view->completionAction(),
                            view->quickShotParams().isQuickShot, window->auxiliaryWindows().size()};
    };

    QPointer<ScreenShotView> prepared = kept->shotView();
    ScreenShotWindow *first = open();
    QCOMPARE(first, kept);
    QCOMPARE(first->shotView(), prepared.data());
    QVERIFY(first->shotView()->bgLayer());
    const QVariantList firstStart = start(first);
    QList<WId> auxiliaryIds;
    for (QWidget *auxiliary : first->auxiliaryWindows())
        auxiliaryIds.append(auxiliary->winId());
    QCOMPARE(auxiliaryIds.size(), ZorScreenManager::instance()->size() - 1);

    QPointer<ScreenShotView> firstView = first->shotView();
    if (leftWith != QLatin1String("nothing")) {
        firstView->setShotRect(QRect(20, 10, 120, 80));
        QCOMPARE(firstView->getShotRect(), QRect(20, 10, 120, 80));
    }
    if (leftWith == QLatin1String("an annotation tool and a magnifier")) {
        firstView->setCompletionAction(1);
        firstView->ensureShotEdit();
        firstView->setPointInfoVisible(true);
        QVERIFY(firstView->shotEdit() && firstView->isPointInfoVisible());
    }
    port.exitShot(first);
    QVERIFY(!first->isVisible());
    // The spent view goes with the preparation (a new one may take its address).
    ZOR_TRY_VERIFY(kept->hasPreparedView() && !firstView);
    prepared = kept->shotView();
    QVERIFY(!prepared->bgLayer());

    if (change == QLatin1String("setting")) {
        static int value = 0;
        ConfStorage::instance()->addConf(QStringLiteral("Test.PreparedView"), &value);
        ConfStorage::instance()->set(QStringLiteral("Test.PreparedView"), value + 1);
    } else if (change == QLatin1String("screens")) {
        ZorTestScreens::install({ZorTestScreens::leftScreen(), ZorTestScreens::rightScreen(), QRect(300, 0, 100, 100)});
    }
    ScreenShotWindow *next = open();
    QCOMPARE(next, kept);
    QCOMPARE(next->shotView() == prepared.data(), preparedServes);
    QVERIFY(next->shotView()->bgLayer());
    QCOMPARE(next->shotView()->getScreenshotStatus(), ScreenShotStatus(firstStart.at(0).toInt()));
    if (change != QLatin1String("screens")) {
        QCOMPARE(start(next), firstStart);
        QList<WId> ids;
        for (QWidget *auxiliary : next->auxiliaryWindows())
            ids.append(auxiliary->winId());
        QCOMPARE(ids, auxiliaryIds);
    } else {
        QCOMPARE(next->auxiliaryWindows().size(), 2);
    }
    QCOMPARE(port.windowIds(next).size(), ZorScreenManager::instance()->size());
    port.exitShot(next);
}

// A quiet minute after a capture the kept window goes with its native
// window and backing store, and a new one is prepared as after start-up:
// the next capture opens on it as the first one of a run does. A capture
// still running keeps its window.
void TestScreenShotView::portGivesBackWhenQuiet_data()
{
    QTest::addColumn<bool>("captureRunning");
    QTest::addRow("after a capture") << false;
    QTest::addRow("while a capture runs") << true;
}

void TestScreenShotView::portGivesBackWhenQuiet()
{
    QFETCH(bool, captureRunning);
    ZorTestScreens::installStandard();
    ScreenShotCapturePort port;
    ZOR_TRY_VERIFY(port.keptWindow() && port.keptWindow()->hasPreparedView());
    const auto open = [&port] { return openThroughPort(port); };
    QPointer<ScreenShotWindow> first = open();
    QCOMPARE(first.data(), port.keptWindow());
    ZOR_TRY_VERIFY(first->isVisible());
    if (!captureRunning)
        port.exitShot(first);

    port.giveBackWhenQuiet();
    if (captureRunning) {
        QVERIFY(first && first->isVisible());
        QCOMPARE(port.keptWindow(), first.data());
        QVERIFY(first->shotView()->bgLayer());
        port.exitShot(first);
        return;
    }
    QVERIFY(!first);
    ZOR_TRY_VERIFY(port.keptWindow() && port.keptWindow()->hasPreparedView());
    ScreenShotWindow *next = open();
    QCOMPARE(next, port.keptWindow());
    ZOR_TRY_VERIFY(next->isVisible());
    QVERIFY(next->shotView()->bgLayer());
    QVERIFY(next->shotView()->hasAllScreenImages());
    QCOMPARE(next->auxiliaryWindows().size(), ZorScreenManager::instance()->size() - 1);
    QCOMPARE(port.windowIds(next).size(), ZorScreenManager::instance()->size());
    port.exitShot(next);
    QVERIFY(!next->isVisible());
}

// The kept window's backing store holds nothing at rest; as a capture starts
// it is sized and its pages are mapped (resident) while the screen is
// grabbed, and the first frame paints into that same store. A window made
// anew after a quiet minute starts at rest again.
void TestScreenShotView::portMapsTheBackingStoreAsACaptureStarts()
{
    // A screen large enough for its store to stand out of what else moves.
    ZorTestScreens::install({QRect(0, 0, 1920, 1080)});
    ScreenShotCapturePort port;
    ZOR_TRY_VERIFY(port.keptWindow() && port.keptWindow()->hasPreparedView());
    ScreenShotWindow *kept = port.keptWindow();
    QBackingStore *store = kept->backingStore();
    QVERIFY(store);
    QVERIFY(store->size() != kept->size());

    const qint64 before = zorTestResidentKiB();
    QVERIFY(before > 0);
    port.runBeforeCapture();
    QCOMPARE(store->size(), kept->size());
    QPaintDevice *device = store->paintDevice();
    QVERIFY(device && device->devType() == QInternal::Image);
    const auto *image = static_cast<const QImage *>(device);
    const qint64 storeKb = image->sizeInBytes() / 1024;
    QVERIFY(storeKb > 4096);
    const uchar *pixels = image->constBits();
    // Mapped on a thread of its own: resident soon, without a paint.
    ZOR_TRY_VERIFY2(zorTestResidentKiB() - before >= storeKb * 9 / 10,
                    qPrintable(QStringLiteral("%1 kB resident more, the store has %2 kB")
                                   .arg(zorTestResidentKiB() - before)
                                   .arg(storeKb)));
    // A second start maps nothing again.
    port.runBeforeCapture();
    QCOMPARE(static_cast<const QImage *>(store->paintDevice())->constBits(), pixels);

    ScreenShotWindow *window = openThroughPort(port);
    QCOMPARE(window, kept);
    ZOR_TRY_VERIFY(window->isVisible());
    window->repaint();
    QCOMPARE(kept->backingStore(), store);
    QCOMPARE(static_cast<const QImage *>(store->paintDevice())->constBits(), pixels);
    port.exitShot(window);

    port.giveBackWhenQuiet();
    ZOR_TRY_VERIFY(port.keptWindow() && port.keptWindow()->hasPreparedView());
    QVERIFY(port.keptWindow()->backingStore());
    QVERIFY(port.keptWindow()->backingStore()->size() != port.keptWindow()->size());
}

ZOR_TEST_MAIN_ON_PRIVATE_DISPLAY(TestScreenShotView)
// The program's captures share one window: hidden when a session ends and
// shown again by the next with a new view; a capture opened while it is
// still open gets a window of its own, deleted when it ends.
void TestScreenShotView::portKeepsItsWindowBetweenCaptures()
{
    ZorTestScreens::installStandard();
    const int screens = ZorScreenManager::instance()->size();
    QVERIFY(screens > 1);
    ScreenShotCapturePort port;
    QSignalSpy closed(&port, &ZorCapturePort::sigShotWindowClosed);
    const auto open = [&port] {
        port.prepareScreenShotBgLayer();
        QWidget *window = port.createShotWindow();
        window->show();
        port.refreshScreenShot(window);
        return window;
    };

    QPointer<QWidget> first = open();
    const WId id = first->winId();
    QCOMPARE(port.windowIds(first).size(), screens);
    QPointer<QWidget> firstView = port.shotView(first);
    port.exitShot(first);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<QWidget *>(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    // The auxiliary windows went with the session.
    QCOMPARE(port.windowIds(first), QList<quint64>{quint64(id)});

    QWidget *second = open();
    QCOMPARE(second, first.data());
    QCOMPARE(second->winId(), id);
    QVERIFY(!firstView);
    auto *view = qobject_cast<ScreenShotView *>(port.shotView(second));
    QVERIFY(view);
    QCOMPARE(view->getScreenshotStatus(), ShotNoSelection);
    QCOMPARE(port.windowIds(second).size(), screens);

    QPointer<QWidget> beside = open();
    QVERIFY(beside.data() != second);
    port.exitShot(beside);
    ZOR_TRY_VERIFY(!beside);
    QVERIFY(first && first->isVisible());
    port.exitShot(second);
    QCOMPARE(closed.count(), 3);
}

#include "test_screenshotview.moc"
