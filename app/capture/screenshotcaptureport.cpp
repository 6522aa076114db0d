#include "screenshotcaptureport.h"

#include "screenshotbglayer.h"
#include "screenshotdirect.h"
#include "screenshotview.h"
#include "uielementfinder.h"
#include "screenshotwindow.h"
#include "zorpermissions.h"
#include "zorscreenmanager.h"

#include <QApplication>
#include <QTimer>

namespace {

ScreenShotWindow *shotWindow(QWidget *window)
{
    return qobject_cast<ScreenShotWindow *>(window);
}

ScreenShotView *viewOf(QWidget *window)
{
    ScreenShotWindow *w = shotWindow(window);
    return w ? w->shotView() : nullptr;
}

} // namespace

ScreenShotCapturePort::ScreenShotCapturePort(QObject *parent)
    : ZorCapturePort(parent)
{
    mQuietTimer.setSingleShot(true);
    mQuietTimer.setInterval(kQuietMs);
    connect(&mQuietTimer, &QTimer::timeout, this, &ScreenShotCapturePort::giveBackWhenQuiet);
    // The first capture of a run counts as much as any later one.
    prepareWhenIdle();
}

void ScreenShotCapturePort::giveBackWhenQuiet()
{
    if (mKeptWindow && mKeptWindow->isVisible())
        return;
    // Another window's session holds the application's capture window.
    const QWidget *current = qvariant_cast<QWidget *>(qApp->property("ScreenShotWindow"));
    if (current && current != mKeptWindow.data())
        return;
    delete mKeptWindow.data();
    if (ZorScreenManager::isInited()) {
        for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
            screen.releaseGrab();
    }
    prepareWhenIdle();
}

void ScreenShotCapturePort::prepareWhenIdle()
{
    QTimer::singleShot(0, this, [this] {
        // The accessibility check then finds its answer at hand: the first
        // call to the bus starts its service, too long to wait for on the
        // way to the screen. Asked again after each capture, a change made
        // meanwhile is followed.
        zorRefreshAccessibilityStatus();
        if (!ZorScreenManager::isInited() || ZorScreenManager::instance()->size() == 0)
            return;
        if (!mKeptWindow) {
            mKeptWindow = newWindow(nullptr);
            mKeptWindow->keepForNextSession();
        }
        mKeptWindow->prepareNextSession();
        // The first freeze of a run would otherwise set up its grabs.
        for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
            screen.prepareGrab();
    });
}

ScreenShotCapturePort::~ScreenShotCapturePort()
{
    delete mPendingLayer;
    delete mKeptWindow.data();
}

void ScreenShotCapturePort::runBeforeCapture()
{
    ZorAbstractShot::runBeforeCapture();
    // The grab's memory is mapped while the grab is asked for.
    if (ZorScreenManager::isInited()) {
        const QList<ZorScreen> screens = ZorScreenManager::instance()->screenList();
        if (!screens.isEmpty())
            screens.first().mapGrabAhead();
    }
    // While the screen is grabbed, the window that shows it makes its
    // backing store ready (after the screens are read: their reading then
    // shares the process with no mapping).
    if (mKeptWindow)
        mKeptWindow->mapPagesAhead();
}

void ScreenShotCapturePort::prepareScreenShotBgLayer()
{
    delete mPendingLayer;
    mPendingLayer = ScreenShotWindow::prepareScreenShotBgLayer();
}

QWidget *ScreenShotCapturePort::createShotWindow()
{
    if (!mPendingLayer)
        prepareScreenShotBgLayer();
    ScreenShotBgLayer *layer = mPendingLayer;
    mPendingLayer = nullptr;
    mQuietTimer.stop();
    if (mKeptWindow && !mKeptWindow->isVisible()) {
        mKeptWindow->startSession(layer);
        return mKeptWindow;
    }
    ScreenShotWindow *window = newWindow(layer);
    // One window serves every capture; one made while it is still open
    // deletes itself when its session ends.
    if (!mKeptWindow) {
        window->keepForNextSession();
        mKeptWindow = window;
    }
    return window;
}

ScreenShotWindow *ScreenShotCapturePort::keptWindow() const
{
    return mKeptWindow;
}

ScreenShotWindow *ScreenShotCapturePort::newWindow(ScreenShotBgLayer *layer)
{
    auto *window = new ScreenShotWindow(layer, nullptr);
    connect(window, &ScreenShotWindow::sigLongScreenShot, this, &ZorCapturePort::sigLongScreenShot);
    connect(window, &ScreenShotWindow::sigGifScreenShot, this, &ZorCapturePort::sigGifScreenShot);
    connect(window, &ScreenShotWindow::sigSessionEnded, this, [this, window] {
        Q_EMIT sigShotWindowClosed(window);
        if (window == mKeptWindow)
            prepareWhenIdle();
        mQuietTimer.start();
    });
    return window;
}

bool ScreenShotCapturePort::hasAllScreenImages(QWidget *window) const
{
    ScreenShotView *view = viewOf(window);
    return view && view->hasAllScreenImages();
}

void ScreenShotCapturePort::setQuickShotParams(QWidget *window, const QuickShotParams &params)
{
    if (ScreenShotView *view = viewOf(window))
        view->setQuickShotParams(params);
}

void ScreenShotCapturePort::refreshScreenShot(QWidget *window)
{
    if (ScreenShotWindow *w = shotWindow(window))
        w->refreshScreenShot();
}

QList<quint64> ScreenShotCapturePort::windowIds(QWidget *window) const
{
    QList<quint64> ids;
    if (ScreenShotWindow *w = shotWindow(window)) {
        for (WId id : w->getWindowIds())
            ids.append(quint64(id));
    }
    return ids;
}

void ScreenShotCapturePort::setAfterSelectAction(QWidget *window, int action)
{
    if (ScreenShotView *view = viewOf(window))
        view->setCompletionAction(action);
}

QWidget *ScreenShotCapturePort::shotView(QWidget *window) const
{
    return viewOf(window);
}

QWidget *ScreenShotCapturePort::getScreenShotView(QWidget *window, const QPoint &globalPos) const
{
    ScreenShotWindow *w = shotWindow(window);
    return w ? w->getScreenShotView(globalPos) : nullptr;
}

QuickShotParams ScreenShotCapturePort::quickShotParams(QWidget *window) const
{
    ScreenShotView *view = viewOf(window);
    return view ? view->quickShotParams() : QuickShotParams();
}

void ScreenShotCapturePort::setQuickShotEndPos(QWidget *window, const QPoint &globalPos)
{
    if (ScreenShotView *view = viewOf(window))
        view->setQuickShotEndPos(globalPos);
}

void ScreenShotCapturePort::exitShot(QWidget *window)
{
    if (ScreenShotView *view = viewOf(window))
        view->exitShot();
}

void ScreenShotCapturePort::setShotScreenRect(QWidget *window, const QRect &rect)
{
    if (ScreenShotView *view = viewOf(window))
        view->setShotScreenRect(rect);
}

void ScreenShotCapturePort::setShotRectRatio(QWidget *window, double ratio)
{
    if (ScreenShotView *view = viewOf(window))
        view->setShotRectRatio(ratio);
}

bool ScreenShotCapturePort::switchSelectModeFromShortcut(QWidget *window)
{
    ScreenShotView *view = viewOf(window);
    return view && view->switchSelectModeFromShortcut();
}

void ScreenShotCapturePort::pinToScreen(QWidget *window)
{
    if (ScreenShotWindow *w = shotWindow(window))
        w->pinToScreen();
}

void ScreenShotCapturePort::directScreenShot(const QRect &deviceRect, int shotAction)
{
    ScreenShotDirect direct(deviceRect);
    direct.runAction(shotAction);
    ZorAbstractShot::runAfterCapture();
    // Its grab filled the segment and left a spare frame.
    mQuietTimer.start();
}

void ScreenShotCapturePort::directScreenShotAndSaveTo(const QRect &deviceRect, const QString &pathTemplate)
{
    ScreenShotDirect direct(deviceRect);
    direct.saveToPath(pathTemplate);
    ZorAbstractShot::runAfterCapture();
    // Its grab filled the segment and left a spare frame.
    mQuietTimer.start();
}

QRect ScreenShotCapturePort::historyShotRect(int step) const
{
    return ScreenShotView::getHistoryShotRect(step);
}

QRect ScreenShotCapturePort::historyShotDeviceRect(int step) const
{
    return ScreenShotView::getHistoryShotDeviceRect(step);
}
