#include "pinwindowtransfer.h"

#include "pinwindowmanager.h"
#include "zormonitors.h"

#include "mousethroughctrl.h"
#include "pingraphicview.h"
#include "pintitle.h"
#include "scaleopacityindicateitem.h"
#include "pinwindowanimation.h"
#include "zordesktops.h"
#include "zordevicepointer.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorpixelratio.h"
#include "zorrectutils.h"
#include "zorsettings.h"
#include "zortranslucency.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

int roundAway(double value)
{
    return int(std::lround(value));
}

QScreen *screenNearest(const QPoint &point)
{
    if (QScreen *screen = QGuiApplication::screenAt(point))
        return screen;
    QScreen *best = nullptr;
    int bestDistance = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const int distance = std::max({0, g.left() - point.x(), point.x() - g.right()})
            + std::max({0, g.top() - point.y(), point.y() - g.bottom()});
        if (!best || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}

// The program's screens are the capture's: RandR monitors where there are
// any, which Qt 5 does not list.
QRect monitorNearest(const QPoint &point)
{
    return ZorScreenManager::instance()->screenAt(point, true, false).geometry();
}

QPoint midpoint(const QRect &rect)
{
    return QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
}

} // namespace

PinWindowTransfer::PinWindowTransfer(QWidget *parent)
    : PinWindowBase(parent)
{
    m_moveOrResizeTimer.setSingleShot(true);
    m_moveOrResizeTimer.setInterval(kMoveOrResizeSettleMs);
    connect(&m_moveOrResizeTimer, &QTimer::timeout, this, &PinWindowTransfer::leaveMoveOrResize);
}

PinWindowTransfer::~PinWindowTransfer() = default;

QPoint PinWindowTransfer::placementTopLeft(int mode, const QSize &size, const QPoint *capturePos, const QPoint &cursor,
                                           const QRect &primaryScreen, const QRect &cursorScreen)
{
    const int a = size.width() - 1;
    const int b = size.height() - 1;
    if (mode == 0 && !capturePos)
        mode = 3;
    switch (mode) {
    case 0:
        return *capturePos;
    case 1:
        return QPoint(cursor.x() - a / 2, cursor.y() - b / 2);
    case 2:
        return midpoint(primaryScreen) - QPoint(a / 2, b / 2);
    case 3:
        return midpoint(cursorScreen) - QPoint(a / 2, b / 2);
    default:
        return QPoint(0, 0);
    }
}

QRect PinWindowTransfer::windowGeometryFor(const QRectF &content, int margin)
{
    const int left = roundAway(content.x() - margin);
    const int top = roundAway(content.y() - margin);
    const int right = roundAway(content.x() + content.width() + margin);
    const int bottom = roundAway(content.y() + content.height() + margin);
    return QRect(left, top, right - left, bottom - top);
}

double PinWindowTransfer::contentOffsetInView(int contentDevice, double viewDevice, double ratio, int *viewPos)
{
    const double offset = (contentDevice - viewDevice) / ratio;
    // A hair under a whole pixel is that pixel (the ratio's division).
    const int whole = int(std::floor(offset + 1e-6));
    *viewPos += whole;
    return std::max(offset - whole, 0.0);
}

double PinWindowTransfer::fitScale(const QSizeF &size, const QRect &screen, double fraction)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0;
    const double w = screen.width() * fraction;
    const double h = screen.height() * fraction;
    return std::min({1.0, w / size.width(), h / size.height()});
}

double PinWindowTransfer::pixelRatioZoom(double r0, double r1)
{
    return std::pow(kPixelRatioZoomBase, r0 - r1);
}

bool PinWindowTransfer::isDisplayedOn(const QRect &content, const QRect &screen)
{
    return screen.contains(content.center());
}

QSizeF PinWindowTransfer::sourceSize() const
{
    if (windowData().contains(key(kSrcExactSize)))
        return windowData().getRectF(key(kSrcExactSize)).size();
    return windowData().getRect(key(kSrcGeometry)).size();
}

void PinWindowTransfer::placeOnDevicePixels(const QRectF &exactPlace)
{
    if (exactPlace.isEmpty())
        return;
    windowData().setRectF(key(kSrcExactSize), QRectF(QPointF(0, 0), exactPlace.size()));
    windowData().setPointF(key(kCenterPos), exactPlace.center());
    m_contentRect.aspectRatio = exactPlace.width() / exactPlace.height();
    refreshTransform();
}

void PinWindowTransfer::initWithSizeAndCapPos(const QSize &size, const QPoint *capturePos)
{
    const QPoint cursor = QCursor::pos();
    const QPoint topLeft = placementTopLeft(gSet.pinPosition, size, capturePos, cursor, ZorMonitors::primary().geometry,
                                            ZorMonitors::at(cursor).geometry);
    const QRect rect(topLeft, size);
    windowData().setRect(key(kSrcGeometry), rect);
    initPinDataItem();
    windowData().setPointF(key(kCenterPos), QPointF(topLeft.x() + size.width() / 2.0, topLeft.y() + size.height() / 2.0));
    m_contentRect.aspectRatio = size.height() > 0 ? double(size.width()) / size.height() : -1.0;
    windowData().setBool(key(kWinKeepRatio), true);
    if (!capturePos && gSet.pinFitToScreen) {
        const QRect monitor = ZorMonitors::at(rect.center()).geometry;
        if (!monitor.isEmpty() && !monitor.contains(rect))
            windowData().setDouble(key(kWinScaleVal), fitScale(size, monitor, kCreateFitFraction));
    }
    afterDataInit();
}

void PinWindowTransfer::initWithPinDataItem(PinDataItem &row)
{
    PinWindowBase::initWithPinDataItem(row);
}

void PinWindowTransfer::afterDataInit()
{
    PinWindowBase::afterDataInit();
    restoreRoiPersistState();
    const QPointF center = windowData().getPointF(key(kCenterPos));
    m_pixelRatio = center.isNull() ? getPixelRatio(this) : pixelRatioAt(center.toPoint());
    m_initialPixelRatio = m_pixelRatio;

    m_contentRect.disabledHandles = RectSelection::HandleOutside;
    setMouseTracking(true);
    setKeepRatio(windowData().getBool(key(kWinKeepRatio), true));
    setWindowOpacity(windowData().contains(key(kWinOpacity)) ? windowData().getDouble(key(kWinOpacity))
                                                              : double(float(gSet.pinDefaultTransparency) / 100.0f),
                     false);
    initTransform();
    refreshTransform();
    setStaysOnTop(isStaysOnTop());
    applyDesktopPlacement();
    view()->viewport()->installEventFilter(this);
    if (windowData().getBool(key(kWinIsLocked)))
        setLockedDirect(true);
    m_indicator = new ScaleOpacityIndicateItem;
    m_indicator->setPixelRatio(m_pixelRatio);
    view()->scene()->addItem(m_indicator);
    ZorGestureWarpInit(this);
    if (!dataItem().title().isEmpty())
        setTitle(dataItem().title());
    if (getMousePenetration())
        syncMouseThroughCtrl(true);
}

void PinWindowTransfer::applyDesktopPlacement()
{
    switch (gSet.pinDesktopDisplayMode) {
    case 0:
        SetWindowOnAllDesktops(this, true);
        break;
    case 1:
        SetWindowOnAllDesktops(this, false);
        break;
    case 2:
        QTimer::singleShot(150, this, [this] {
            if (!SetMacWindowOnDesktop(this, quint64(gSet.pinSpecificDesktopIndex) + 1))
                SetWindowOnAllDesktops(this, false);
        });
        break;
    default:
        SetWindowOnAllDesktops(this, false);
        break;
    }
}

void PinWindowTransfer::initTransform()
{
    PinWindowData &data = windowData();
    if (!data.contains(key(kCenterPos))) {
        const QPoint pos = dataItem().pos();
        data.setPointF(key(kCenterPos), QPointF(pos.x() + 0.5, pos.y() + 0.5));
    }
    if (data.contains(key(kTransform)))
        return;
    QTransform transform;
    const double scale = data.getDouble(key(kWinScaleVal), 1.0);
    if (scale != 1.0)
        transform.scale(scale, scale);
    const QPoint flip = data.getPoint(key(kWinFlip), QPoint(1, 1));
    if (flip != QPoint(1, 1))
        transform.scale(flip.x(), flip.y());
    const int angle = data.getInt(key(kWinRotateAngle), 0);
    if (angle != 0) {
        transform.rotate(angle);
        transform = reTranslated(transform);
    }
    data.setTransform(key(kTransform), transform);
}

QTransform PinWindowTransfer::reTranslated(const QTransform &transform) const
{
    const QSizeF src = sourceSize();
    const QRect box = TransformMapRect(transform, QRect(0, 0, int(src.width()), int(src.height())));
    return transform * QTransform::fromTranslate(-box.left(), -box.top());
}

void PinWindowTransfer::refreshTransform()
{
    PinGraphicView *v = view();
    if (!v)
        return;
    const QTransform transform = windowData().getTransform(key(kTransform));
    const int mode = windowData().getInt(key(kDisplayMode));
    const QSizeF src = sourceSize();
    QRectF sceneRect;
    if (mode == 1)
        sceneRect = windowData().getRectF(key(kRoi));
    else if (mode == 0)
        sceneRect = QRectF(QPointF(0, 0), src);
    const QSizeF shown = TransformMapRect(transform, sceneRect).size();

    const QRectF current = v->sceneRect();
    if (!PinWindowData::sameNumber(current.x(), sceneRect.x()) || !PinWindowData::sameNumber(current.y(), sceneRect.y())
        || !PinWindowData::sameNumber(current.width(), sceneRect.width())
        || !PinWindowData::sameNumber(current.height(), sceneRect.height()))
        v->setSceneRect(sceneRect);
    const double zoomBefore = CalcTransformScale(v->transform());

    const QPointF center = windowData().getPointF(key(kCenterPos));
    QRectF content(center - QPointF(shown.width() / 2, shown.height() / 2), shown);
    QRect window = windowGeometryFor(content, kFrameMargin);
    const bool crossed = crossOntoPlaneOf(&content, &window);
    m_contentRect.setRect(content);
    m_contentRect.notifyChanged();
    // A running drag goes on in the plane it crossed onto.
    if (crossed && m_contentRect.activeHandle != RectSelection::HandleNone) {
        const int handle = m_contentRect.activeHandle;
        m_contentRect.activeHandle = RectSelection::HandleNone;
        m_contentRect.dragStart(handle, zorWindowPlaneFor(this, window).fromDevice(QPointF(zorDevicePointerNow())));
        rememberDragStart();
    }
    // The view on whole logical pixels, the content inside it shifted by
    // what is left over, so each device pixel of the picture lands on the
    // device pixel it was copied from. All by the screen Qt maps the window
    // by, at the ratio it paints at there: a window across a seam is in that
    // screen's plane on its other part too.
    const ZorWindowPlane plane = zorWindowPlaneFor(this, window);
    const double ratio = plane.ratio;
    const auto device = [&plane](const QPointF &point) {
        const QPointF d = plane.toDevice(point);
        return QPoint(int(std::lround(d.x())), int(std::lround(d.y())));
    };
    const QPoint windowDevice = device(window.topLeft());
    const QPoint contentDevice = device(content.topLeft());
    int viewX = int(std::floor(content.x())) - window.x();
    int viewY = int(std::floor(content.y())) - window.y();
    const double offsetX = contentOffsetInView(contentDevice.x(), windowDevice.x() + viewX * ratio, ratio, &viewX);
    const double offsetY = contentOffsetInView(contentDevice.y(), windowDevice.y() + viewY * ratio, ratio, &viewY);
    v->setGeometry(QRect(QPoint(viewX, viewY), QSize(int(std::ceil(offsetX + shown.width() - 1e-6)),
                                                     int(std::ceil(offsetY + shown.height() - 1e-6)))));
    // The view shows the scene's bounding box from the whole logical pixel
    // its left edge is on: a box at 1 + offset shows the offset.
    const QRectF box = TransformMapRect(transform, sceneRect);
    const QTransform shifted = transform * QTransform::fromTranslate(1 + offsetX - box.left(), 1 + offsetY - box.top());
    if (v->transform() != shifted)
        v->setTransform(shifted);
    // Last of the layout: the move it makes may carry the pin onto a screen
    // of another ratio, which lays the pin out again from the start.
    setGeometry(window);
    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->minimum());
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->minimum());
    v->viewport()->update();
    refreshMask();
    if (!PinWindowData::sameNumber(zoomBefore, CalcTransformScale(transform)))
        emit sigViewScaleChanged();
}

// Qt reads a window's geometry in the plane of the screen holding its
// centre (zorscreenpixels.h): content laid out in the plane of the screen
// the window is on, whose centre has moved onto another screen, would jump
// there. It is given in that plane instead, at its logical size, with its
// device point under the pointer (while it is dragged) or its centre where
// it was. Left as it is where the window in the new plane would fall back
// onto the old screen (it would go back and forth).
bool PinWindowTransfer::crossOntoPlaneOf(QRectF *content, QRect *window)
{
    if (!isVisible())
        return false;
    const ZorWindowPlane from = zorWindowPlane(this);
    const ZorWindowPlane to = zorScreenPlaneAtDevice(from.toDevice(QRectF(*window).center()));
    if (from == to)
        return false;
    const bool dragged = m_contentRect.activeHandle != RectSelection::HandleNone;
    const QPointF anchor = dragged ? QPointF(zorDevicePointerNow()) : from.toDevice(content->center());
    const QPointF inContent = from.fromDevice(anchor) - content->topLeft();
    const QRectF moved(to.fromDevice(anchor) - inContent, content->size());
    const QRect movedWindow = windowGeometryFor(moved, kFrameMargin);
    if (zorWindowPlaneFor(this, movedWindow) != to
        || zorScreenPlaneAtDevice(to.toDevice(QRectF(movedWindow).center())) != to)
        return false;
    *content = moved;
    *window = movedWindow;
    windowData().setPointF(key(kCenterPos), moved.center());
    return true;
}

double PinWindowTransfer::scaleValue() const
{
    return CalcTransformScale(windowData().getTransform(key(kTransform)));
}

void PinWindowTransfer::setScaleValue(double value, bool showIndicator)
{
    const double old = scaleValue();
    if (showIndicator && m_indicator)
        m_indicator->setScaleVal(value);
    if (PinWindowData::sameNumber(old, value) || old <= 0)
        return;
    windowData().setTransform(key(kTransform),
                              windowData().getTransform(key(kTransform)) * QTransform::fromScale(value / old, value / old));
}

double PinWindowTransfer::getMinScaleValue() const
{
    const QSizeF src = sourceSize();
    const double side = std::min(src.width(), src.height());
    return side > 0 ? std::min(kMinSide / side, 1.0) : 1.0;
}

void PinWindowTransfer::setRotateAngle(int rotateAngle, bool)
{
    QTransform transform = windowData().getTransform(key(kTransform));
    transform.rotate(rotateAngle);
    windowData().setTransform(key(kTransform), reTranslated(transform));
    refreshTransform();
}

void PinWindowTransfer::setFlip(int xflip, int yflip)
{
    const QTransform transform = windowData().getTransform(key(kTransform)) * QTransform::fromScale(xflip, yflip);
    windowData().setTransform(key(kTransform), reTranslated(transform));
    refreshTransform();
}

void PinWindowTransfer::resetTransform()
{
    windowData().setTransform(key(kTransform), QTransform());
    refreshTransform();
}

void PinWindowTransfer::changePinSize(const QSize &size)
{
    const QRect src = windowData().getRect(key(kSrcGeometry));
    if (src.size() == size)
        return;
    windowData().setRect(key(kSrcGeometry), QRect(src.topLeft(), size));
    windowData().remove(key(kSrcExactSize));
    refreshTransform();
}

void PinWindowTransfer::setKeepRatio(bool keep)
{
    windowData().setBool(key(kWinKeepRatio), keep);
    const QRectF content = m_contentRect.rect();
    m_contentRect.aspectRatio = content.height() > 0 ? content.width() / content.height() : -1.0;
}

QRect PinWindowTransfer::getContentRect() const
{
    const QRectF c = m_contentRect.rect();
    const int left = roundAway(c.x());
    const int top = roundAway(c.y());
    return QRect(left, top, roundAway(c.x() + c.width()) - left, roundAway(c.y() + c.height()) - top);
}

void PinWindowTransfer::setWindowOpacity(double level, bool showTooltips)
{
    windowData().setDouble(key(kWinOpacity), level);
    if (showTooltips && m_indicator)
        m_indicator->setOpacityVal(level);
    // Without a compositor the pin shows opaque; the level is kept for later.
    ZorWidget::SetWindowOpacitySafe(this, level, ZorWidget::TranslucencyAvailable());
    emit sigOpacityChanged(level);
}

double PinWindowTransfer::windowOpacityValue() const
{
    return windowData().getDouble(key(kWinOpacity), 1.0);
}

bool PinWindowTransfer::isLocked() const
{
    return windowData().getBool(key(kWinIsLocked));
}

void PinWindowTransfer::setLocked(bool locked)
{
    if (PinMutilSelect *selection = jointSelection()) {
        selection->lockAllSelected(locked);
        return;
    }
    setLockedDirect(locked);
    showLockedTips();
}

void PinWindowTransfer::showLockedTips()
{
    if (gSet.pinShowLockTips)
        showTips(isLocked() ? tr("Locked, right click to unlock") : tr("Unlocked"));
}

void PinWindowTransfer::showTips(const QString &text)
{
    if (m_indicator)
        m_indicator->showTips(text, kTipDurationMs);
}

void PinWindowTransfer::setLockedDirect(bool locked)
{
    windowData().setBool(key(kWinIsLocked), locked);
    if (locked)
        unsetCursor();
    refreshBorderShadow();
}

void PinWindowTransfer::setMousePenetration(bool on)
{
    if (on == getMousePenetration())
        return;
    PinWindowBase::setMousePenetration(on);
    const double level = gSet.pinMaxOpacityMousePenetration / 100.0;
    const double current = windowData().getDouble(key(kWinOpacity), 0.0);
    if (on) {
        if (current > level) {
            windowData().setDouble(key(kWinOpacityBeforePenetration), current);
            setWindowOpacity(level, false);
        } else {
            windowData().remove(key(kWinOpacityBeforePenetration));
        }
    } else if (windowData().contains(key(kWinOpacityBeforePenetration))) {
        setWindowOpacity(windowData().getDouble(key(kWinOpacityBeforePenetration)), false);
        windowData().remove(key(kWinOpacityBeforePenetration));
    }
    syncMouseThroughCtrl(on);
}

// The bar is made the first time penetration comes on while the setting
// shows it; once made it follows penetration both ways.
void PinWindowTransfer::syncMouseThroughCtrl(bool on)
{
    if (!m_mouseThrough) {
        if (!on || !gSet.pinShowMouseThroughToolBar)
            return;
        m_mouseThrough = new MouseThroughCtrl(this);
    }
    m_mouseThrough->setEnabled(on);
    if (on)
        updateMouseThroughCtrlGeometry();
}

void PinWindowTransfer::updateMouseThroughCtrlGeometry()
{
    if (!m_mouseThrough || !view())
        return;
    const QRect content = getContentRect();
    if (const QRect area = ZorMonitors::at(content.center()).available; !area.isEmpty())
        m_mouseThrough->syncToolbarGeometry(content, area, m_pixelRatio);
}

void PinWindowTransfer::setVisible(bool visible)
{
    PinWindowBase::setVisible(visible);
    if (!m_mouseThrough)
        return;
    m_mouseThrough->syncOwnerVisible(visible);
    if (visible)
        updateMouseThroughCtrlGeometry();
}

QScreen *PinWindowTransfer::screenOfContent() const
{
    return screenNearest(windowData().getPointF(key(kCenterPos)).toPoint());
}

bool PinWindowTransfer::onTheDesk(const QRectF &content)
{
    // Logical points of a window are read by the one monitor holding its
    // centre, past that monitor's edges too: the rectangle is compared in
    // device pixels with the monitors', as the window stands on them. The
    // monitors are the program's (RandR monitors where there are any, which
    // Qt 5 does not list), as everywhere a pin is placed.
    const ZorScreen own = ZorScreenManager::instance()->screenAt(content.center().toPoint(), false, true);
    if (own.isNull() || content.isEmpty())
        return false;
    const QPointF corner = own.geometry().topLeft();
    const double ratio = double(own.deviceGeometry().width()) / std::max(1, own.geometry().width());
    const QRectF device(corner + (content.topLeft() - corner) * ratio, content.size() * ratio);
    QRegion desk;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList())
        desk += screen.deviceGeometry();
    return QRegion(device.toAlignedRect()).subtracted(desk).isEmpty();
}

void PinWindowTransfer::autoFitToScreen(double fraction)
{
    const QRect geometry = monitorNearest(windowData().getPointF(key(kCenterPos)).toPoint());
    if (geometry.isEmpty()) {
        qWarning() << "[PinWindowTransfer::autoFitToScreen] Screen is unavailable";
        return;
    }
    const QRectF content = m_contentRect.rect();
    if (content.width() <= 0 || content.height() <= 0)
        return;
    const double k = fitScale(content.size(), geometry, fraction);
    // A pin wholly on the desk stays where it is, across a seam between
    // monitors too: only one reaching off every monitor, or too large for
    // its own, is brought onto the monitor of its centre.
    if (k >= 1.0 && onTheDesk(content))
        return;
    if (k < 1.0)
        setScaleValue(scaleValue() * k, false);
    const QSizeF shown = content.size() * k;
    QPointF center = windowData().getPointF(key(kCenterPos));
    const double halfW = shown.width() / 2;
    const double halfH = shown.height() / 2;
    center.setX(std::clamp(center.x(), geometry.left() + halfW, std::max(geometry.left() + halfW, geometry.left() + geometry.width() - halfW)));
    center.setY(std::clamp(center.y(), geometry.top() + halfH, std::max(geometry.top() + halfH, geometry.top() + geometry.height() - halfH)));
    windowData().setPointF(key(kCenterPos), center);
    refreshTransform();
}

void PinWindowTransfer::MakeSureDisplayed()
{
    const QRect content = getContentRect();
    ZorScreenManager *screens = ZorScreenManager::instance();
    for (const ZorScreen &screen : screens->screenList()) {
        if (isDisplayedOn(content, screen.geometry()))
            return;
    }
    const ZorScreen primary = screens->primaryScreen();
    if (!primary) {
        qWarning() << "[PinWindowTransfer::MakeSureDisplayed] Primary screen is unavailable";
        return;
    }
    windowData().setPointF(key(kCenterPos), QRectF(primary.geometry()).center());
    adjustPixelRatioToCurrentScreen();
    refreshTransform();
    autoFitToScreen(kDisplayFitFraction);
}

bool PinWindowTransfer::eventFilter(QObject *watched, QEvent *event)
{
    if (!view() || watched != view()->viewport() || sceneTakesMouse())
        return PinWindowBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        activateWindow();
        raise();
        Q_FALLTHROUGH();
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return filterViewPointer(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        pointerFromView(event);
        return true;
    default:
        break;
    }
    return PinWindowBase::eventFilter(watched, event);
}
