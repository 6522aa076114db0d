#include "screenshotwindow.h"

#include "backingstorepages.h"
#include "captureviewedgeinput.h"
#include "screenshotbglayer.h"
#include "screenshotview.h"
#include "confstorage.h"
#include "zorabstractshot.h"
#include "trigergraphicview.h"
#include "zorcursor.h"
#include "zordevicepointer.h"
#include "zormonitors.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kMargin = 10;

// The margin round a capture view inside its window, in logical points: at
// least kMargin, and a whole number of device pixels at the ratio of the
// screen at `where` (the window's), so that the view's top-left corner,
// the frozen desktop's origin, lies on a device pixel's corner. At 1.25 ten
// points are 12.5 pixels: the window's position rounds to a whole pixel,
// the view's offset in it does not, and the picture showed a pixel off.
int marginAt(const QPoint &where)
{
    const QScreen *screen = QGuiApplication::screenAt(where);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    for (int margin = kMargin; margin < kMargin + 100; ++margin) {
        const qreal pixels = margin * ratio;
        if (std::abs(pixels - std::round(pixels)) < 1e-6)
            return margin;
    }
    return kMargin;
}

// Frameless, above normal windows, no window-manager decoration or focus;
// the frozen picture paints every visible pixel, so no compositor is needed.
void setUpCaptureWindow(QMainWindow *window, const QString &styleSheet)
{
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    SetWindowTopmost(window, true, ScreenShot);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setStyleSheet(styleSheet);
    window->setAttribute(Qt::WA_DeleteOnClose);
}

// Only the view's area of a capture window shows: its margins would show
// black without a compositor, over a neighbouring screen.
void shapeToView(QWidget *window, const QRect &viewRect)
{
    window->setMask(QRegion(viewRect));
}

QRect marginRect(const QRect &desktop, const QRect &mainScreen, int margin)
{
    return QRect(QPoint(desktop.left() - margin, desktop.top() - margin),
                 QPoint(mainScreen.right() + margin, mainScreen.bottom() + margin));
}

} // namespace

ScreenShotBgLayer *ScreenShotWindow::prepareScreenShotBgLayer()
{
    return ScreenShotView::prepareScreenShotBgLayer();
}

ScreenShotWindow::ScreenShotWindow(ScreenShotBgLayer *layer, QWidget *parent)
    : QMainWindow(parent)
{
    setUpCaptureWindow(this, QStringLiteral("QMainWindow{background: transparent;}"));
    new CaptureViewEdgeInput(this, [this] { return mShotView; });
    const QRect desktop = ZorScreenManager::instance()->coveringRect();
    setFixedSize(desktop.size());
    mFixedGeometry = desktop;
    QWidget::setGeometry(desktop);
    if (layer) {
        installView(layer);
        qApp->setProperty("ScreenShotWindow", QVariant::fromValue<QWidget *>(this));
    }
}

void ScreenShotWindow::keepForNextSession()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    mKept = true;
}

QString ScreenShotWindow::preparationGround()
{
    QString ground = QString::number(ConfStorage::instance()->changeCount());
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList()) {
        // Its device pixels tell its ratio.
        ground += QLatin1Char(' ') + zorRectText(screen.geometry()) + QLatin1Char('/')
            + zorRectText(screen.deviceGeometry());
    }
    return ground;
}

void ScreenShotWindow::prepareNextSession()
{
    if (!mKept || isVisible() || hasPreparedView())
        return;
    delete mShotView;
    mShotView = nullptr;
    installView(nullptr);
    mShotView->prepareChrome();
    mViewPrepared = true;
    mPreparedGround = preparationGround();
    // The auxiliary windows of the screens now, native and on the new view,
    // wait hidden; the window itself is made native for its first show.
    winId();
    const int mainIndex = fitToScreens();
    if (mainIndex < 0)
        return;
    const QList<AuxiliaryShotWindow *> windows = auxiliaryWindowsOfScreens(mainIndex);
    for (AuxiliaryShotWindow *window : windows)
        mSpareAuxiliaryWindows.append(window);
}

void ScreenShotWindow::mapPagesAhead()
{
    if (isVisible())
        return;
    mapBackingStorePagesAhead(this);
    for (const QPointer<QWidget> &spare : qAsConst(mSpareAuxiliaryWindows))
        mapBackingStorePagesAhead(spare.data());
}

bool ScreenShotWindow::hasPreparedView() const
{
    return mViewPrepared && mShotView;
}

void ScreenShotWindow::startSession(ScreenShotBgLayer *layer)
{
    mCloseBlocked = true;
    qApp->setProperty("ScreenShotWindow", QVariant::fromValue<QWidget *>(this));
    if (hasPreparedView() && mPreparedGround == preparationGround()) {
        mViewPrepared = false;
        mShotView->attachLayer(layer);
        return;
    }
    if (mViewPrepared)
        qInfo("[ScreenShotWindow::startSession] The screens or the settings changed since the view was built; "
              "it is built anew");
    mViewPrepared = false;
    delete mShotView;
    installView(layer);
}

void ScreenShotWindow::installView(ScreenShotBgLayer *layer)
{
    mShotView = new ScreenShotView(layer, this);
    mShotView->setFrameShape(QFrame::NoFrame);
    mShotView->setObjectName(QStringLiteral("centralWidget"));
    connect(mShotView, &ScreenShotView::sigLongScreenShot, this, &ScreenShotWindow::sigLongScreenShot);
    connect(mShotView, &ScreenShotView::sigGifScreenShot, this, &ScreenShotWindow::sigGifScreenShot);
    connect(mShotView, &ScreenShotView::sigExitShot, this, &ScreenShotWindow::exitShot);
    // Laid out before it is first shown: its first frame covers the screen
    // with the frozen picture, no part of it left unpainted (black).
    fitToScreens();
}

ScreenShotWindow::~ScreenShotWindow()
{
    for (const QPointer<QWidget> &spare : qAsConst(mSpareAuxiliaryWindows))
        delete spare.data();
    releaseKeyboardGrab();
    qApp->setProperty("ScreenShotWindow", QVariant());
}

int ScreenShotWindow::chooseMainScreen(const QList<QRect> &screens, const QRect &desktop)
{
    int chosen = -1;
    qint64 best = qint64(desktop.width()) * desktop.height();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &s = screens.at(i);
        const qint64 waste = qint64(s.bottom() - desktop.top() + 1) * (s.right() - desktop.left() + 1)
            - qint64(s.width()) * s.height();
        if (waste <= best) {
            best = waste;
            chosen = i;
        }
    }
    return chosen;
}

void ScreenShotWindow::refreshScreenShot()
{
    refreshScreenShotMacos();
}

void ScreenShotWindow::refreshScreenShotMacos()
{
    for (QWidget *window : qAsConst(mAuxiliaryWindows)) {
        disconnect(mShotView, &ScreenShotView::sigExitShot, window, nullptr);
        window->deleteLater();
    }
    mAuxiliaryWindows.clear();

    const int mainIndex = fitToScreens();
    if (mainIndex < 0) {
        qWarning("[ScreenShotWindow::refreshScreenShotMacos] No screen to capture");
        return;
    }
    // The auxiliary windows exist before the view starts the capture, so that
    // window detection can leave every capture window out.
    for (AuxiliaryShotWindow *window : auxiliaryWindowsOfScreens(mainIndex)) {
        mAuxiliaryWindows.append(window);
        connect(mShotView, &ScreenShotView::sigExitShot, window, &QWidget::close);
    }

    mShotView->refreshScreenShot();
    mShotView->setFocus(Qt::OtherFocusReason);

    // A window shown again keeps its place in the stacking order.
    for (QWidget *window : qAsConst(mAuxiliaryWindows)) {
        window->show();
        window->raise();
    }
}

QList<AuxiliaryShotWindow *> ScreenShotWindow::auxiliaryWindowsOfScreens(int mainIndex)
{
    const QList<ZorScreen> screens = ZorScreenManager::instance()->screenList();
    const QRect desktop = ZorScreenManager::instance()->coveringRect();
    QList<QPointer<QWidget>> spares = mSpareAuxiliaryWindows;
    mSpareAuxiliaryWindows.clear();
    QList<AuxiliaryShotWindow *> windows;
    for (int i = 0; i < screens.size(); ++i) {
        if (i == mainIndex)
            continue;
        AuxiliaryShotWindow *window = nullptr;
        for (int s = 0; s < spares.size() && !window; ++s) {
            auto *spare = qobject_cast<AuxiliaryShotWindow *>(spares.at(s).data());
            if (spare && spare->showsScreen(screens.at(i).coveringGeometry(), desktop)) {
                window = spare;
                spares.removeAt(s);
            }
        }
        if (window) {
            window->followShotView();
        } else {
            window = new AuxiliaryShotWindow(screens.at(i), this, nullptr);
            if (mKept)
                window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->winId();
        }
        windows.append(window);
    }
    for (const QPointer<QWidget> &spare : qAsConst(spares))
        delete spare.data();
    return windows;
}

int ScreenShotWindow::fitToScreens()
{
    // Every device pixel of the screens shows the capture.
    const QRect desktop = ZorScreenManager::instance()->coveringRect();
    QList<QRect> geometries;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
        geometries.append(screen.coveringGeometry());
    const int mainIndex = chooseMainScreen(geometries, desktop);
    if (mainIndex < 0 || !mShotView)
        return mainIndex;
    const QRect mainScreen = geometries.at(mainIndex);
    const int margin = marginAt(marginRect(desktop, mainScreen, kMargin).center());
    const QRect target = marginRect(desktop, mainScreen, margin);
    if (geometry() != target || (windowHandle() && windowHandle()->geometry() != target)) {
        setFixedSize(target.size());
        mFixedGeometry = target;
        ZorMonitors::setGeometryOnItsScreen(this, target);
    }
    const QRect viewRect(QPoint(margin, margin),
                         QSize(mainScreen.right() - desktop.left() + 1, mainScreen.bottom() - desktop.top() + 1));
    mShotView->setFixedSize(viewRect.size());
    mShotView->move(viewRect.topLeft());
    mShotView->viewport()->setGeometry(QRect(QPoint(0, 0), viewRect.size()));
    shapeToView(this, viewRect);
    return mainIndex;
}

QVector<WId> ScreenShotWindow::getWindowIds() const
{
    QVector<WId> ids{winId()};
    for (QWidget *window : mAuxiliaryWindows)
        ids.append(window->winId());
    return ids;
}

QGraphicsView *ScreenShotWindow::getScreenShotView(const QPoint &globalPos) const
{
    for (QWidget *window : mAuxiliaryWindows) {
        auto *auxiliary = qobject_cast<AuxiliaryShotWindow *>(window);
        if (auxiliary && auxiliary->view() && auxiliary->geometry().contains(globalPos))
            return auxiliary->view();
    }
    return mShotView;
}

// The show event comes before the window is mapped, so a grab from there
// fails and waits for a retry; keys pressed meanwhile went to another window.
// Once the base class returns, the map request is on the wire, and a grab
// sent after it on the same connection finds the window viewable.
void ScreenShotWindow::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    if (visible)
        grabKeyboardWhenMapped(50);
}

// An unmapped window loses its grab; a regrab shows it again and grabs anew.
void ScreenShotWindow::hideEvent(QHideEvent *event)
{
    releaseKeyboardGrab();
    QMainWindow::hideEvent(event);
}

void ScreenShotWindow::grabKeyboardWhenMapped(int attemptsLeft)
{
    if (mKeyboardGrabbed || mKeyboardLent || !mCloseBlocked || !isVisible() || !mShotView)
        return;
    mShotView->grabKeyboard();
    QWindow *window = windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) {
        mKeyboardGrabbed = true;
        return;
    }
    if (attemptsLeft <= 0) {
        qWarning("[ScreenShotWindow::grabKeyboardWhenMapped] Keyboard grab failed; keys reach the capture only with focus");
        return;
    }
    QTimer::singleShot(20, this, [this, attemptsLeft] { grabKeyboardWhenMapped(attemptsLeft - 1); });
}

void ScreenShotWindow::releaseKeyboardGrab()
{
    if (mShotView)
        mShotView->releaseKeyboard();
    if (mKeyboardGrabbed && windowHandle())
        windowHandle()->setKeyboardGrabEnabled(false);
    mKeyboardGrabbed = false;
}

void ScreenShotWindow::lendKeyboard(bool lent)
{
    mKeyboardLent = lent;
    if (lent) {
        releaseKeyboardGrab();
        return;
    }
    grabKeyboardWhenMapped(50);
    if (mShotView)
        mShotView->setFocus(Qt::OtherFocusReason);
}

void ScreenShotWindow::exitShot()
{
    releaseKeyboardGrab();
    ReleaseInputFocus(QList<QWidget *>{this} + mAuxiliaryWindows);
    mCloseBlocked = false;
    // The auxiliary windows close on the same signal, and delete themselves
    // unless the window is kept: then they wait, hidden, for the next
    // session on the same screens. No window lists them after the session.
    if (mKept) {
        for (QWidget *window : qAsConst(mAuxiliaryWindows))
            mSpareAuxiliaryWindows.append(window);
    }
    mAuxiliaryWindows.clear();
    close();
    RestoreActiveWindow();
    ZorAbstractShot::runAfterCapture();
    Q_EMIT sigSessionEnded();
}

void ScreenShotWindow::pinToScreen()
{
    mShotView->runAction(2);
}

void ScreenShotWindow::setGeometry(const QRect &rect)
{
    mFixedGeometry = rect;
    QWidget::setGeometry(rect);
}

void ScreenShotWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (event->spontaneous() && !mFixedGeometry.isNull() && pos() != mFixedGeometry.topLeft())
        move(mFixedGeometry.topLeft());
}

void ScreenShotWindow::closeEvent(QCloseEvent *event)
{
    if (mCloseBlocked) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

AuxiliaryShotWindow::AuxiliaryShotWindow(const ZorScreen &screen, ScreenShotWindow *mainWindow, QWidget *parent)
    : QMainWindow(parent)
    , mMainWindow(mainWindow)
{
    setUpCaptureWindow(this, QStringLiteral("background: transparent;"));
    ScreenShotView *mainView = mainWindow->shotView();
    mView = new AuxiliaryGraphicsView(mainView, this);
    new CaptureViewEdgeInput(this, [this] { return mView; });
    connect(mainWindow, &QObject::destroyed, this, &QWidget::close);
    mViewGone = connect(mainView, &QObject::destroyed, this, &QWidget::close);
    mView->setFrameShape(QFrame::NoFrame);
    mView->setStyleSheet(QStringLiteral("background: transparent;"));
    mView->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));

    const QRect s = screen.coveringGeometry();
    const QRect desktop = ZorScreenManager::instance()->coveringRect();
    mScreenGeometry = s;
    mDesktop = desktop;
    mView->setSceneRect(QRectF(s.left() - desktop.left(), s.top() - desktop.top(), s.width(), s.height()));
    const int margin = marginAt(s.center());
    ZorMonitors::setGeometryOnItsScreen(this, QRect(QPoint(s.left() - margin, s.top() - margin), s.bottomRight()));
    const QRect viewRect(QPoint(margin, margin), s.size());
    mView->setGeometry(viewRect);
    shapeToView(this, viewRect);
    mView->setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0));
    activateWindow();
    raise();
}

void AuxiliaryShotWindow::followShotView()
{
    ScreenShotView *mainView = mMainWindow ? mMainWindow->shotView() : nullptr;
    if (!mainView || mView->scene() == mainView->scene())
        return;
    disconnect(mViewGone);
    mViewGone = connect(mainView, &QObject::destroyed, this, &QWidget::close);
    mView->setMainView(mainView);
}

void AuxiliaryShotWindow::closeEvent(QCloseEvent *event)
{
    if (mMainWindow && mMainWindow->isCloseBlocked()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

AuxiliaryGraphicsView::AuxiliaryGraphicsView(QGraphicsView *mainView, QWidget *parent)
    : QGraphicsView(parent)
    , mMainView(mainView)
{
    // No native handle of its own: a native child of a capture window would keep its first size on X11.
    setMainView(mainView);
    setAttribute(Qt::WA_MouseTracking);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->blockSignals(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void AuxiliaryGraphicsView::setMainView(QGraphicsView *mainView)
{
    mMainView = mainView;
    setScene(mainView->scene());
}

QGraphicsView *AuxiliaryGraphicsView::getMainView() const
{
    if (!mMainView)
        qWarning("[AuxiliaryGraphicsView::getMainView] Main screenshot view is no longer available.");
    return mMainView.data();
}

bool AuxiliaryGraphicsView::forwardMouse(QMouseEvent *event)
{
    QGraphicsView *main = getMainView();
    if (!main)
        return false;
    // Under a grab the event may come here for a pointer on another monitor,
    // its local position at this window's ratio: the device pixel is what
    // the capture view takes.
    const QPoint device = zorDevicePointerOf(event);
    const QPointF local = zorWidgetFromGlobal(main->viewport(), zorGlobalOfDevicePointer(device));
    // The graphics view finds the items under the event by mapping its
    // screen position back with Qt's own mapFromGlobal, which on a monitor
    // of another ratio than the main window's is not the logical point:
    // the screen position handed on is the one that maps back to `local`.
    const QPointF screenPos(main->viewport()->mapToGlobal(local.toPoint()));
    QMouseEvent moved(event->type(), local, event->windowPos(), screenPos, event->button(), event->buttons(),
                      event->modifiers(), event->source());
    moved.setAccepted(false);
    if (auto *capture = qobject_cast<TrigerGraphicView *>(main))
        capture->setForwardedPointerDevicePos(&moved, device);
    QCoreApplication::sendEvent(main->viewport(), &moved);
    event->setAccepted(moved.isAccepted());
    return true;
}

void AuxiliaryGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (!forwardMouse(event))
        QGraphicsView::mousePressEvent(event);
}

void AuxiliaryGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!forwardMouse(event))
        QGraphicsView::mouseReleaseEvent(event);
}

void AuxiliaryGraphicsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!forwardMouse(event))
        QGraphicsView::mouseDoubleClickEvent(event);
}

void AuxiliaryGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (!forwardMouse(event))
        QGraphicsView::mouseMoveEvent(event);
}

void AuxiliaryGraphicsView::wheelEvent(QWheelEvent *event)
{
    QGraphicsView *main = getMainView();
    if (!main) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Handed on as a mouse event is, see forwardMouse().
    const QPointF local = zorWidgetFromGlobal(main->viewport(), event->globalPosition());
    const QPointF screenPos(main->viewport()->mapToGlobal(local.toPoint()));
    QWheelEvent moved(local, screenPos, event->pixelDelta(),
                      event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                      event->source());
    QCoreApplication::sendEvent(main->viewport(), &moved);
    event->setAccepted(moved.isAccepted());
}

void AuxiliaryGraphicsView::keyPressEvent(QKeyEvent *event)
{
    if (QGraphicsView *main = getMainView())
        QCoreApplication::sendEvent(main, event);
    else
        QGraphicsView::keyPressEvent(event);
}

void AuxiliaryGraphicsView::keyReleaseEvent(QKeyEvent *event)
{
    if (QGraphicsView *main = getMainView())
        QCoreApplication::sendEvent(main, event);
    else
        QGraphicsView::keyReleaseEvent(event);
}

void AuxiliaryGraphicsView::enterEvent(QEvent *event)
{
    if (QGraphicsView *main = getMainView())
        QCoreApplication::sendEvent(main, event);
    else
        QGraphicsView::enterEvent(event);
}

void AuxiliaryGraphicsView::leaveEvent(QEvent *event)
{
    if (QGraphicsView *main = getMainView())
        QCoreApplication::sendEvent(main, event);
    else
        QGraphicsView::leaveEvent(event);
}
