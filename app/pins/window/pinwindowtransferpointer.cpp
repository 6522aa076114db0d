// What the mouse, the wheel, touch-pad gestures and key moves do to a pin.
// Every gesture is bound to a mouse-action code the user can rebind; the
// codes are read when an event arrives.
#include "pinwindowtransfer.h"

#include "mousethroughctrl.h"
#include "pingraphicview.h"
#include "picturemimedata.h"
#include "pinhooks.h"
#include "pintitle.h"
#include "pinwindowanimation.h"
#include "pinwindowmanager.h"
#include "scaleopacityindicateitem.h"
#include "sceneexport.h"
#include "zorarrow.h"
#include "zorconfirmonclose.h"
#include "zorkeymouseutils.h"
#include "zorpixelratio.h"
#include "zorrectutils.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorwindowfocus.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDrag>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

std::function<qint64()> &interactionClock()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

// Shared by all pins: quick repeats of key moves accelerate, and touch-pad
// deltas add up across events.
double gKeyMoveFactor = 1.0;
qint64 gLastKeyMoveMs = -1000000;
double gTouchPadSum = 0.0;
qint64 gLastTouchPadMs = -1000000;

constexpr int kTouchPadGapMs = 200;
const QString kEnterLockMode = QStringLiteral("EnterLockMode");
const QString kEnterMagnifierMode = QStringLiteral("EnterMagnifierMode");

bool isAdjustCode(int code)
{
    return code != 0 && (code == gSet.mouseAdjust || code == gSet.mouseAdjustWithoutFloatLayer);
}

// Wheel input from a touch-pad: synthesised by the system, carrying a pixel
// delta, or (libinput through Qt 5 on X11) angle deltas that are not whole
// notches. Simulated wheels are never touch-pad input.
bool isTouchPadWheel(const QWheelEvent *event, int delta)
{
    if (event->source() == Qt::MouseEventSynthesizedByApplication)
        return false;
    return event->source() == Qt::MouseEventSynthesizedBySystem || !event->pixelDelta().isNull()
        || delta % PinWindowTransfer::kWheelNotch != 0;
}

} // namespace

QPixmap PixmapSetOpacityAndResizeToToMaxSideLen(const QPixmap &pixmap, float opacity, int maxSide)
{
    int w = pixmap.width();
    int h = pixmap.height();
    if (w < maxSide && h < maxSide)
        return pixmap;
    if (w > maxSide) {
        h = maxSide * h / w;
        w = maxSide;
    }
    if (h > maxSide) {
        w = maxSide * w / h;
        h = maxSide;
    }
    QPixmap result(std::max(w, 1), std::max(h, 1));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(result.rect(), pixmap);
    return result;
}

void PinWindowTransfer::DragActionData::init(QMouseEvent *press)
{
    reset();
    pendingPress = std::make_unique<QMouseEvent>(press->type(), press->localPos(), press->windowPos(),
                                                 press->screenPos(), press->button(), press->buttons(),
                                                 press->modifiers());
}

void PinWindowTransfer::DragActionData::reset()
{
    actionCode = 0;
    start = nullptr;
    move = nullptr;
    end = nullptr;
    pendingPress.reset();
}

void PinWindowTransfer::setInteractionClockForTests(std::function<qint64()> clock)
{
    interactionClock() = clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
    gKeyMoveFactor = 1.0;
    gLastKeyMoveMs = -1000000;
    gTouchPadSum = 0.0;
    gLastTouchPadMs = -1000000;
}

bool PinWindowTransfer::event(QEvent *event)
{
    if (ZorGestureWarpObjectEvent(event))
        return true;
    // The view passes on the events of a text selection it handled; a press
    // no text item took comes back and is the pin's after all.
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_textGesture)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (m_textReleasePending) {
            m_textReleasePending = false;
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_textGesture = false;
        break;
    default:
        break;
    }
    return PinWindowBase::event(event);
}

bool PinWindowTransfer::filterViewPointer(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_textReleasePending = false;
        m_textGesture = left && !isMouseEventWithoutFloatLayer(event) && hasTextAt(event->pos());
        if (m_textGesture) {
            onPointerOverText(event->pos());
            return false;
        }
        if (left && event->type() == QEvent::MouseButtonPress)
            clearTextSelection();
        break;
    case QEvent::MouseMove:
        if (m_textGesture)
            return false;
        break;
    case QEvent::MouseButtonRelease:
        if (m_textGesture) {
            m_textGesture = false;
            m_textReleasePending = true;
            return false;
        }
        break;
    default:
        break;
    }
    pointerFromView(event);
    if (event->type() == QEvent::MouseMove && event->buttons() == Qt::NoButton) {
        onPointerOverContent(event->globalPos());
        updateTextCursor(event->pos());
    }
    return true;
}

void PinWindowTransfer::updateTextCursor(const QPoint &viewportPos)
{
    if (!view())
        return;
    const bool overText = (m_hoverHandles == 0 || m_hoverHandles == RectSelection::HandleInside)
                          && hasTextAt(viewportPos);
    QWidget *viewport = view()->viewport();
    if (overText && viewport->cursor().shape() != Qt::IBeamCursor)
        viewport->setCursor(Qt::IBeamCursor);
    else if (!overText && m_hoverOverText)
        viewport->setCursor(cursor());
    const bool entered = overText && !m_hoverOverText;
    m_hoverOverText = overText;
    if (entered)
        onPointerOverText(viewportPos);
}

void PinWindowTransfer::pointerFromView(QEvent *event)
{
    // The pin's content rectangle, its drags and its zoom anchors are in its
    // window's plane (zorscreenpixels.h). The pointer is brought there by its
    // device pixel: Qt's global position is not in that plane on the pin's
    // part on another monitor than its window's, and its local one is off
    // while a geometry just set waits for the server. The mapped events
    // carry the plane's point as their global one.
    const QPointF origin(geometry().topLeft());
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF onPlane = zorWindowPlaneFromGlobal(this, wheel->globalPosition());
        QWheelEvent mapped(onPlane - origin, onPlane, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                           wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        mapped.setAccepted(false);
        QCoreApplication::sendEvent(this, &mapped);
        event->setAccepted(mapped.isAccepted());
        return;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF onPlane = zorWindowPlaneFromGlobal(this, mouse->screenPos());
    QMouseEvent mapped(mouse->type(), onPlane - origin, onPlane - origin, onPlane, mouse->button(), mouse->buttons(),
                       mouse->modifiers(), mouse->source());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(&mapped);
        break;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(&mapped);
        break;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(&mapped);
        break;
    default:
        mouseMoveEvent(&mapped);
        break;
    }
}

bool PinWindowTransfer::testLockedFlag(int flag) const
{
    return (gSet.pinLockType & flag) != 0 && isLocked();
}

bool PinWindowTransfer::shouldAdjustByMouse()
{
    if (testLockedFlag(1)) {
        m_cursorModes.insert(kEnterLockMode);
    } else if (m_cursorModes.remove(kEnterLockMode) && m_cursorModes.isEmpty()) {
        unsetCursor();
    }
    return m_cursorModes.isEmpty();
}

bool PinWindowTransfer::isOnlyLocked() const
{
    return m_cursorModes.size() == 1 && m_cursorModes.contains(kEnterLockMode);
}

bool PinWindowTransfer::isMouseEventWithoutFloatLayer(QMouseEvent *event) const
{
    const int code = m_dragAction.actionCode ? m_dragAction.actionCode : GetMouseActionButton(event);
    return (gSet.mouseRoi != 0 && code == gSet.mouseRoi)
        || (gSet.mouseAdjustWithoutFloatLayer != 0 && code == gSet.mouseAdjustWithoutFloatLayer);
}

// The text layer over a picture asks with its scene events.
bool PinWindowTransfer::isMouseEventWithoutFloatLayer(QGraphicsSceneMouseEvent *event) const
{
    const int code = m_dragAction.actionCode ? m_dragAction.actionCode : GetMouseActionButton(event);
    return (gSet.mouseRoi != 0 && code == gSet.mouseRoi)
        || (gSet.mouseAdjustWithoutFloatLayer != 0 && code == gSet.mouseAdjustWithoutFloatLayer);
}

bool PinWindowTransfer::hasMimeHtml() const
{
    return windowData().contains(QStringLiteral("MimeHtml"));
}

bool PinWindowTransfer::hasMimeText() const
{
    return windowData().contains(QStringLiteral("MimeText"));
}

void PinWindowTransfer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // A selection the pointer never finished (its release went elsewhere).
    dropRoiSelectItem();
    m_movedButtons &= ~int(event->button());
    m_dragAction.init(event);
    const int code = GetMouseActionButton(event);
    m_dragAction.actionCode = code;
    if (m_thumbnailAllowed && code != 0 && code == gSet.mouseMoveRoiRegion) {
        m_dragAction.start = [this](int c, QMouseEvent *e) { onRoiRegionAdjustStart(c, e); };
        m_dragAction.move = [this](int c, QMouseEvent *e) { onRoiRegionAdjustMove(c, e); };
    } else if (m_thumbnailAllowed && code != 0 && code == gSet.mouseSelectRoiRegion) {
        m_dragAction.start = [this](int c, QMouseEvent *e) { onRoiRegionSelectStart(c, e); };
        m_dragAction.move = [this](int c, QMouseEvent *e) { onRoiRegionSelectMove(c, e); };
        m_dragAction.end = [this](int c, QMouseEvent *e) { return onRoiRegionSelectEnd(c, e); };
    } else if (isAdjustCode(code)) {
        m_dragAction.start = [this](int c, QMouseEvent *e) { onDragAdjustStart(c, e); };
        m_dragAction.move = [this](int c, QMouseEvent *e) { onDragAdjustMove(c, e); };
        m_dragAction.end = [this](int c, QMouseEvent *e) { return onDragAdjustEnd(c, e); };
    } else if (code != 0 && code == gSet.mouseDragContent) {
        m_dragAction.start = [this](int c, QMouseEvent *e) { onDragContentStart(c, e); };
    }
    event->accept();
}

void PinWindowTransfer::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_movedButtons |= int(event->buttons());
    if (event->buttons() == Qt::NoButton)
        onMouseHover(event);
    const int code = m_dragAction.actionCode;
    if (code != 0) {
        if (m_dragAction.pendingPress) {
            const int threshold = isAdjustCode(code) ? 0 : kDragThreshold;
            const double distance = QLineF(m_dragAction.pendingPress->globalPos(), event->globalPos()).length();
            if (distance < threshold) {
                event->accept();
                return;
            }
            const std::unique_ptr<QMouseEvent> press = std::move(m_dragAction.pendingPress);
            QPointer<PinWindowTransfer> self(this);
            if (m_dragAction.start)
                m_dragAction.start(code, press.get());
            if (!self)
                return;
        }
        if (m_dragAction.move)
            m_dragAction.move(code, event);
    }
    event->accept();
}

void PinWindowTransfer::mouseReleaseEvent(QMouseEvent *event)
{
    QPointer<PinWindowTransfer> self(this);
    QWidget::mouseReleaseEvent(event);
    if (PinWindowManager *manager = PinWindowManager::manager()) {
        PinMutilSelect &selection = manager->mutilSelect();
        const int modifiers = gSet.mouseMultiSelect & int(Qt::KeyboardModifierMask);
        const bool held = (int(event->modifiers()) & modifiers) == modifiers;
        if (modifiers != 0 && !held && selection.count() > 0) {
            const bool dragged = (m_movedButtons & int(event->button())) != 0;
            if (!selection.isContains(this) || (event->button() == Qt::LeftButton && !dragged))
                selection.clear();
        }
    }
    const int code = m_dragAction.actionCode;
    bool handled = false;
    if (code != 0 && !m_dragAction.pendingPress && m_dragAction.end) {
        handled = m_dragAction.end(code, event);
        if (!self)
            return;
    }
    if (!handled)
        handleMouseClickAction(event);
    if (self)
        m_dragAction.reset();
}

void PinWindowTransfer::mouseDoubleClickEvent(QMouseEvent *event)
{
    handleMouseClickAction(event);
}

void PinWindowTransfer::handleMouseClickAction(QMouseEvent *event)
{
    const int code = GetMouseActionButton(event);
    if (code == 0)
        return;
    const QPoint global = event->globalPos();
    if (code == gSet.mouseClose) {
        closePin();
    } else if (code == gSet.mouseDestory) {
        destoryPin();
    } else if (code == gSet.mouseCopy) {
        triggerCopy();
    } else if (code == gSet.mouseReset) {
        if (shouldAdjustByMouse() && gSet.pinMidButtonScaleMode != 0) {
            resetScaleAndOpacity(global);
            if (PinMutilSelect *selection = jointSelection())
                selection->syncResetScaleAndOpacity(this);
        }
    } else if (code == gSet.mouseCopyAndClose) {
        QPointer<PinWindowTransfer> self(this);
        triggerCopy();
        if (self)
            triggerClose();
    } else if (code == gSet.mouseCopyText) {
        onMouseActionCopyText(code, event);
    } else if (code == gSet.mouseMenu) {
        // The menu is a window of its own, placed at the global point.
        openMenuAtPointer(event->pos(), zorGlobalFromWindowPlane(this, event->screenPos()).toPoint());
    } else if (code == gSet.mouseMarkBar) {
        toggleMarkBar();
    } else if (code == gSet.mouseRoi) {
        if (isDisplayRoiMode())
            setDisplayMode(0, QPoint(0, 0));
        else
            setDisplayMode(1, global);
    } else if (code == gSet.mouseMultiSelect) {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->mutilSelect().togglePinWindow(this);
        ActivateTopmostCandidateWindow({quint64(winId())});
    }
}

void PinWindowTransfer::onMouseActionCopyText(int, QMouseEvent *)
{
    triggerCopyPlainText();
}

void PinWindowTransfer::applyHandleRules()
{
    if (gSet.pinResizeByMouseOnBorder)
        m_contentRect.disabledHandles &= ~RectSelection::EdgeMask;
    else
        m_contentRect.disabledHandles |= RectSelection::EdgeMask;
}

void PinWindowTransfer::onDragAdjustStart(int, QMouseEvent *event)
{
    m_lockedPressPos = event->globalPos();
    if (!shouldAdjustByMouse())
        return;
    if (m_indicator)
        m_indicator->clearTips();
    applyHandleRules();
    m_contentRect.dragStart(0, event->globalPos());
    rememberDragStart();
    if (m_contentRect.activeHandle == RectSelection::HandleInside) {
        if (PinMutilSelect *selection = jointSelection())
            selection->onMousePressEvent(this, event);
    }
}

void PinWindowTransfer::rememberDragStart()
{
    m_dragStartTransform = windowData().getTransform(key(kTransform));
    m_dragStartRect = m_contentRect.rect();
    const QRect source(QPoint(0, 0), windowData().getRect(key(kSrcGeometry)).size());
    const QRect shown = TransformMapRect(m_dragStartTransform, source);
    m_contentRect.aspectRatio = shown.height() > 0 ? double(shown.width()) / shown.height() : -1.0;
    // Resizing a thumbnail changes its region, in any shape.
    if (isDisplayRoiMode() && m_contentRect.activeHandle != RectSelection::HandleInside) {
        m_contentRect.aspectRatio = -1.0;
        m_roiDragStartRegion = getDisplayRoi();
    }
}

void PinWindowTransfer::onDragAdjustMove(int, QMouseEvent *event)
{
    if (!shouldAdjustByMouse() || m_contentRect.activeHandle == RectSelection::HandleNone || m_adapting)
        return;
    m_contentRect.dragMove(false, false, false, false, event->globalPos(), QRectF());
    const QRectF now = m_contentRect.rect();
    windowData().setPointF(key(kCenterPos), now.center());
    if (isDisplayRoiMode() && m_contentRect.activeHandle != RectSelection::HandleInside) {
        resizeRoiTo(now);
    } else if (m_contentRect.activeHandle != RectSelection::HandleInside && m_dragStartRect.width() > 0
               && m_dragStartRect.height() > 0) {
        const double s = (now.width() / m_dragStartRect.width() + now.height() / m_dragStartRect.height()) / 2;
        windowData().setTransform(key(kTransform), m_dragStartTransform * QTransform::fromScale(s, s));
    }
    const int handle = m_contentRect.activeHandle;
    refreshTransform();
    m_contentRect.activeHandle = handle;
    if (handle == RectSelection::HandleInside) {
        if (PinMutilSelect *selection = jointSelection())
            selection->onMouseMoveEvent(this, event);
    }
}

bool PinWindowTransfer::onDragAdjustEnd(int, QMouseEvent *event)
{
    if (PinWindowManager *manager = PinWindowManager::manager()) {
        if (manager->mutilSelect().isDragging())
            manager->mutilSelect().onMouseReleaseEvent(this, event);
    }
    if (shouldAdjustByMouse()) {
        m_contentRect.dragEnd(event->globalPos());
        m_contentRect.activeHandle = RectSelection::HandleNone;
    }
    if (isOnlyLocked() && QLineF(m_lockedPressPos, event->globalPos()).length() > kLockedTipDistance)
        showLockedTips();
    return true;
}

void PinWindowTransfer::onMouseHover(QMouseEvent *event)
{
    if (!shouldAdjustByMouse()) {
        m_hoverHandles = 0;
        return;
    }
    // With the shade on, all of the content moves the pin; only the bands
    // outside it resize.
    m_contentRect.hitTestMode = animation() && animation()->isShadeEnabled() ? 1 : 0;
    applyHandleRules();
    const int handles = m_contentRect.hitTest(event->globalPos());
    if (handles == m_hoverHandles)
        return;
    m_hoverHandles = handles;
    const QCursor cursor = handles == RectSelection::HandleInside ? QCursor(Qt::ArrowCursor)
                                                                   : m_contentRect.cursorFor(handles);
    setCursor(cursor);
    if (view())
        view()->viewport()->setCursor(cursor);
}

void PinWindowTransfer::onDragContentStart(int, QMouseEvent *event)
{
    if (m_contentDrag)
        return;
    QPixmap pixmap = getExportPixmap(true);
    QMimeData *mime = getExportMimeData(event, &pixmap);
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    m_contentDrag = drag;
    drag->setMimeData(mime);
    const QPixmap image = PixmapSetOpacityAndResizeToToMaxSideLen(pixmap, 0.8f, kDragImageMaxSide);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

QPixmap PinWindowTransfer::getExportPixmap(bool rawSize)
{
    if (!view())
        return QPixmap();
    const double ratio = view()->devicePixelRatioF();
    if (rawSize) {
        const QSize source = windowData().getRect(key(kSrcGeometry)).size();
        return getSceneExportRectPixmap(view()->scene(), QRect(QPoint(0, 0), source), ratio, 1.0, 0.0, QTransform());
    }
    return getViewExportRectPixmap(view(), view()->viewport()->rect(), ratio, 1.0, 0.0);
}

QMimeData *PinWindowTransfer::getSpecificMimeData(QMouseEvent *, QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull())
        return nullptr;
    return new PictureMimeData(pixmap->toImage());
}

QMimeData *PinWindowTransfer::getExportMimeData(QMouseEvent *event, QPixmap *pixmap)
{
    QMimeData *mime = getSpecificMimeData(event, pixmap);
    if (!mime)
        return nullptr;
    if (hasMimeHtml())
        mime->setHtml(windowData().getString(QStringLiteral("MimeHtml")));
    if (hasMimeText())
        mime->setText(windowData().getString(QStringLiteral("MimeText")));
    return mime;
}

QPoint PinWindowTransfer::anchorFor(int type, const QPoint &point) const
{
    const QRectF c = m_contentRect.rect();
    switch (type) {
    case 2:
        return c.center().toPoint();
    case 3:
        return c.topLeft().toPoint();
    case 4:
        return QPointF(c.x() + c.width(), c.y()).toPoint();
    case 5:
        return QPointF(c.x(), c.y() + c.height()).toPoint();
    case 6:
        return QPointF(c.x() + c.width(), c.y() + c.height()).toPoint();
    default:
        return point;
    }
}

void PinWindowTransfer::setScaleValueByWheel(const QPoint &globalPoint, int anchorType, double zoom)
{
    const QPointF anchor = anchorFor(anchorType, globalPoint);
    const bool thumbnail = isDisplayRoiMode();
    if (thumbnail && gSet.pinThumbnailZoomMode == 1) {
        setRoiContentScaleValue(anchor, zoom);
        return;
    }
    const QRectF reference = thumbnail ? getDisplayRoi()
                                       : QRectF(QPointF(0, 0), windowData().getRect(key(kSrcGeometry)).size());
    const QTransform before = windowData().getTransform(key(kTransform));
    const QRectF shownBefore = before.mapRect(reference);
    const QPointF q = before.inverted().map(anchor - m_contentRect.rect().topLeft() + shownBefore.topLeft());
    setScaleValue(zoom, true);
    const QTransform after = windowData().getTransform(key(kTransform));
    const QRectF shownAfter = after.mapRect(reference);
    const QPointF topLeft = anchor - (after.map(q) - shownAfter.topLeft());
    windowData().setPointF(key(kCenterPos), topLeft + QPointF(shownAfter.width() / 2, shownAfter.height() / 2));
    refreshTransform();
    if (thumbnail)
        m_roiStandardSize = reference.size();
}

void PinWindowTransfer::resetScaleAndOpacity(const QPoint &globalAnchor)
{
    const double opacity = windowData().getDouble(key(kWinOpacity), 1.0);
    const double zoom = scaleValue();
    double targetZoom = m_rememberedZoom;
    double targetOpacity = m_rememberedOpacity;
    if (!PinWindowData::sameNumber(opacity, 1.0) || !PinWindowData::sameNumber(zoom, 1.0)) {
        m_rememberedOpacity = opacity;
        m_rememberedZoom = zoom;
        targetZoom = 1.0;
        targetOpacity = 1.0;
    }
    setScaleValueByWheel(globalAnchor, gSet.pinMidButtonScaleMode, targetZoom);
    setWindowOpacity(targetOpacity, true);
    if (m_indicator)
        m_indicator->setOpacityAndsetScaleVal(targetOpacity, targetZoom);
}

void PinWindowTransfer::wheelEvent(QWheelEvent *event)
{
    event->ignore();
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd) {
        event->ignore();
        return;
    }
    if (scrollRoiVerticallyByWheel(event)) {
        event->accept();
        return;
    }
    const int code = GetMouseActionButton(event);
    const QPoint angle = event->angleDelta();
    const bool zoomCode = code == gSet.mouseScale || code == gSet.mouseScaleFineTune;
    double delta = angle.y() != 0 ? angle.y() : angle.x();
    // Touch-pad deltas add up to whole notches before anything else, so
    // that the throttle below does not drop the parts of a notch.
    if (zoomCode && isTouchPadWheel(event, int(delta))) {
        const qint64 now = interactionClock()();
        if ((gTouchPadSum > 0 && delta <= 0) || (gTouchPadSum < 0 && delta >= 0)
            || now - gLastTouchPadMs > kTouchPadGapMs)
            gTouchPadSum = 0;
        gLastTouchPadMs = now;
        gTouchPadSum += delta;
        if (std::fabs(gTouchPadSum) < kWheelNotch) {
            event->accept();
            return;
        }
        delta = gTouchPadSum;
        gTouchPadSum = 0;
    }
    if (WheelEventLimit(event, kWheelIntervalMs, false) || !shouldAdjustByMouse())
        return;
    if (code == gSet.mouseOpacity) {
        const int step = angle.x() + angle.y() > 0 ? gSet.pinWheelOpacityStep : -gSet.pinWheelOpacityStep;
        addOpacity(step / 100.0);
        event->accept();
        return;
    }
    if (!zoomCode) {
        event->accept();
        return;
    }
    if (gSet.pinMouseWheelScaleMode == 0 || (isDisplayRoiMode() && !gSet.pinEnableWheelZoomInRoiMode))
        return;
    const int percent = code == gSet.mouseScale ? gSet.pinWheelScaleStep : gSet.pinWheelScaleStepFine;
    const double step = (delta > 0 ? percent : -percent) / 100.0;
    const double zoom = adjustParamsFByStep(scaleValue(), step, getMinScaleValue(), kMaxScale);
    // Selected pins zoom about their content's top-left so that they stay
    // lined up.
    PinMutilSelect *selection = jointSelection();
    setScaleValueByWheel(event->globalPosition().toPoint(), selection ? 3 : gSet.pinMouseWheelScaleMode, zoom);
    if (selection)
        selection->syncScale(this, step, 3);
    event->accept();
}

void PinWindowTransfer::addOpacity(double step0to1)
{
    setWindowOpacity(adjustParamsFByStep(windowOpacityValue(), step0to1, kMinOpacity, 1.0), true);
    if (PinMutilSelect *selection = jointSelection())
        selection->syncOpacity(this, step0to1);
}

bool PinWindowTransfer::ZorGestureWarpPinchTriggered(QPinchGesture *gesture)
{
    if (!shouldAdjustByMouse() || !(gesture->changeFlags() & QPinchGesture::ScaleFactorChanged))
        return false;
    if (gesture->state() == Qt::GestureStarted) {
        m_pinchStartZoom = scaleValue();
        // The touch-pad back end gives the point between the fingers as the
        // window's top-left plus its local point: a point of its plane.
        const QPoint centre = gesture->centerPoint().toPoint();
        m_pinchAnchor = centre.isNull() ? geometry().center() : centre;
    }
    const double zoom = std::clamp(m_pinchStartZoom * gesture->totalScaleFactor(), getMinScaleValue(), kMaxScale);
    setScaleValueByWheel(m_pinchAnchor, gSet.pinMouseWheelScaleMode, zoom);
    if (gesture->state() == Qt::GestureFinished)
        m_pinchStartZoom = zoom;
    if (m_indicator)
        m_indicator->setScaleVal(zoom);
    return true;
}

bool PinWindowTransfer::ZorGestureWarpTwoPointDoubleTapTriggered(QPointF point)
{
    resetScaleAndOpacity((point + QPointF(geometry().topLeft())).toPoint());
    return true;
}

void PinWindowTransfer::moveWindowBy(int dx, int dy)
{
    if (!shouldAdjustByMouse())
        return;
    const qint64 now = interactionClock()();
    gKeyMoveFactor = now - gLastKeyMoveMs <= kKeyMoveRepeatMs ? std::min(gKeyMoveFactor * kKeyMoveAcceleration,
                                                                          kKeyMoveMaxFactor)
                                                              : 1.0;
    gLastKeyMoveMs = now;
    const QPointF center = windowData().getPointF(key(kCenterPos));
    windowData().setPointF(key(kCenterPos), center + QPointF(int(dx * gKeyMoveFactor), int(dy * gKeyMoveFactor)));
    refreshTransform();
}

void PinWindowTransfer::moveWindowCenterBy(int x, int y)
{
    if (!shouldAdjustByMouse())
        return;
    windowData().setPointF(key(kCenterPos), QPointF(x, y));
    refreshTransform();
}

void PinWindowTransfer::simulateWheel(int delta)
{
    const QPointF onPlane = zorWindowPlaneOfPointer(this);
    QWheelEvent wheel(onPlane - QPointF(geometry().topLeft()), onPlane, QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventSynthesizedByApplication);
    QCoreApplication::sendEvent(this, &wheel);
}

bool PinWindowTransfer::confirmPinGoes(bool destroy)
{
    const bool byMouse = isCallByMouse();
    const bool byGlobalKey = pinHooks().isGlobalShortcutRunning && pinHooks().isGlobalShortcutRunning();
    const bool byKey = isCallByBuildInKeyboard() || byGlobalKey;
    if ((byMouse && testLockedFlag(2)) || (byKey && testLockedFlag(4))) {
        showLockedTips();
        return false;
    }
    const QString text = destroy ? tr("Confirm to destory the pin?") : tr("Confirm to close the pin?");
    const QString flags = QStringLiteral("Pin.ConfirmationFlags");
    if (byMouse)
        return ConfirmOnClose(this, text, flags, nullptr, true, destroy ? 8 : 4);
    if (isCallByBuildInKeyboard() && !byGlobalKey)
        return ConfirmOnClose(this, text, flags, nullptr, true, destroy ? 2 : 1);
    return true;
}

bool PinWindowTransfer::closeConfirm()
{
    return confirmPinGoes(false);
}

bool PinWindowTransfer::destoryConfirm()
{
    return confirmPinGoes(true);
}

bool PinWindowTransfer::isMagnifierVisible() const
{
    return view() && view()->isPointInfoVisible();
}

bool PinWindowTransfer::setMagnifierVisible(bool on)
{
    if (!view())
        return false;
    if (on) {
        if (!view()->isHover())
            return false;
        m_menuBlockingModes.insert(kEnterMagnifierMode);
    } else {
        m_menuBlockingModes.remove(kEnterMagnifierMode);
    }
    view()->setPointInfoVisible(on);
    return view()->isPointInfoVisible() == on;
}

bool PinWindowTransfer::copyMagnifierColor()
{
    const bool copied = view() && view()->copyPointInfoColorText();
    if (copied)
        showTips(tr("Color Copied"));
    return copied;
}

bool PinWindowTransfer::copyMagnifierCoordinate()
{
    const bool copied = view() && view()->copyPointInfoCoordinateText();
    if (copied)
        showTips(tr("Coordinates Copied"));
    return copied;
}

bool PinWindowTransfer::switchMagnifierColorFormat()
{
    return view() && view()->switchPointInfoFormat();
}

void PinWindowTransfer::onWindowActivationChange()
{
    if (isMagnifierVisible() && !isActiveWindow()) {
        m_menuBlockingModes.remove(kEnterMagnifierMode);
        view()->setPointInfoVisible(false);
    }
    if (m_mouseThrough && isActiveWindow())
        m_mouseThrough->raiseToolbar();
}

void PinWindowTransfer::moveEvent(QMoveEvent *event)
{
    PinWindowBase::moveEvent(event);
    if (!view())
        return;
    enterMoveOrResize();
    // The adaptation below lays the pin out itself; its caller places the rest.
    if (m_adapting)
        return;
    PinMutilSelect *selection = jointSelection();
    const bool jointDrag = selection && selection->isDragging();
    if (jointDrag || !isDisplayRoiMode()) {
        followWindowPosition();
        // Moved onto a screen of another ratio by the window manager, the
        // window keeps its device size, which Qt reads as another logical
        // one: the pin takes its own logical size there, that screen's
        // device size.
        if (!jointDrag && size() != windowGeometryFor(m_contentRect.rect(), kFrameMargin).size())
            refreshTransform();
    }
    // A joint drag rescales its pins itself once it ends.
    if (!jointDrag) {
        const double ratio = pixelRatioAt(screenProbe(m_contentRect.rect()));
        if (ratio != pixelRatio())
            onPixelRatioChanged(ratio);
    }
    updateMouseThroughCtrlGeometry();
    if (m_title)
        m_title->updateGeo();
}

// A move the pin did not make itself (the window manager's Alt+drag, the
// penetration bar's handle): the content goes where the window went, so the
// next layout keeps it there.
void PinWindowTransfer::followWindowPosition()
{
    QRectF content = m_contentRect.rect();
    if (pos() == windowGeometryFor(content, kFrameMargin).topLeft())
        return;
    content.moveTopLeft(pos() + QPoint(kFrameMargin, kFrameMargin));
    m_contentRect.setRect(content);
    m_contentRect.notifyChanged();
    windowData().setPointF(key(kCenterPos), content.center());
}

void PinWindowTransfer::enterChangeTitleState()
{
    if (!m_title)
        m_title = new PinTitle(this);
    m_title->enterChangeTitleState();
}

void PinWindowTransfer::setTitle(const QString &title)
{
    if (title.isEmpty() && !m_title) {
        dataItem().setTitle(title);
        return;
    }
    if (!m_title)
        m_title = new PinTitle(this);
    m_title->setText(title);
}

void PinWindowTransfer::onChangedTitleByUser(const QString &title)
{
    if (title.isEmpty() && m_title) {
        m_title->hide();
        m_title->deleteLater();
        m_title = nullptr;
    }
    dataItem().setTitle(title);
}

void PinWindowTransfer::makeSureOnTheScreen()
{
    QScreen *screen = screenOfContent();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRectF content = m_contentRect.rect();
    double x = content.x();
    double y = content.y();
    const double w = content.width();
    const double h = content.height();
    if (x + w < area.left())
        x = area.left() - 0.7 * w;
    if (x > area.left() + area.width())
        x = area.left() + area.width() - 0.3 * w;
    if (y + h < area.top())
        y = area.top() - 0.7 * h;
    if (y > area.top() + area.height())
        y = area.top() + area.height() - 0.3 * h;
    if (qFuzzyCompare(x, content.x()) && qFuzzyCompare(y, content.y()))
        return;
    windowData().setPointF(key(kCenterPos), QPointF(x + w / 2, y + h / 2));
    refreshTransform();
}
