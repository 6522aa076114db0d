// How a pin follows the interface scale of the screen it is on, and how its
// content waits with redrawing while the window moves.
#include "pinwindowtransfer.h"

#include "pingraphicview.h"
#include "scaleopacityindicateitem.h"
#include "zorpixelratio.h"
#include "zorrectutils.h"
#include "zorscreenpixels.h"

#include <cmath>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QRect roundedRect(const QRectF &rect)
{
    const int left = int(std::lround(rect.x()));
    const int top = int(std::lround(rect.y()));
    return QRect(left, top, int(std::lround(rect.x() + rect.width())) - left,
                 int(std::lround(rect.y() + rect.height())) - top);
}

} // namespace

void PinWindowTransfer::setPixelRatioSourceForTests(std::function<double(const QPoint &)> source)
{
    setScreenPixelRatioSourceForTests(std::move(source));
}

QRect PinWindowTransfer::wholeDesktop()
{
    return virtualDesktopRect();
}

double PinWindowTransfer::pixelRatioAt(const QPoint &point)
{
    return screenPixelRatioAt(point);
}

QPoint PinWindowTransfer::screenProbe(const QRectF &content)
{
    const QRect shown = roundedRect(content) & wholeDesktop();
    return shown.isEmpty() ? content.center().toPoint() : shown.center();
}

QRectF PinWindowTransfer::zoomedAboutCursor(const QRectF &content, const QTransform &transform,
                                            const QRectF &sceneRect, const QPoint &cursor, double factor)
{
    // The view shows the bounding box of the scene under the transform with
    // its top-left at the content's top-left.
    const QRectF before = TransformMapRect(transform, sceneRect);
    const QPointF source = transform.inverted().map(QPointF(cursor) - content.topLeft() + before.topLeft());
    const QTransform zoomed = transform * QTransform::fromScale(factor, factor);
    const QRectF after = TransformMapRect(zoomed, sceneRect);
    const QPoint inView = (zoomed.map(source) - after.topLeft()).toPoint();
    return QRectF(QPointF(cursor - inView), after.size());
}

void PinWindowTransfer::adjustPixelRatioToCurrentScreen()
{
    const double ratio = pixelRatioAt(screenProbe(m_contentRect.rect()));
    if (std::fabs(ratio - m_pixelRatio) <= kPixelRatioTolerance)
        return;
    setScaleValue(scaleValue() * pixelRatioZoom(m_pixelRatio, ratio), false);
    adoptPixelRatio(ratio);
}

void PinWindowTransfer::setPixelRatioAfterMultiSelectMove(double ratio)
{
    adoptPixelRatio(ratio);
}

void PinWindowTransfer::adoptPixelRatio(double ratio)
{
    m_pixelRatio = ratio;
    if (m_indicator)
        m_indicator->setPixelRatio(ratio);
    onPixelRatioAdopted();
}

void PinWindowTransfer::onPixelRatioChanged(double newRatio)
{
    if (newRatio == m_pixelRatio || m_adapting || !view())
        return;
    m_adapting = true;
    const QPoint cursor = zorWindowPlaneOfPointer(this).toPoint();
    if (getContentRect().contains(cursor)) {
        const double factor = pixelRatioZoom(m_pixelRatio, newRatio);
        const double zoom = scaleValue() * factor;
        const QRectF scene = isDisplayRoiMode() ? getDisplayRoi() : QRectF(QPointF(0, 0), sourceSize());
        const QRectF predicted = zoomedAboutCursor(m_contentRect.rect(), windowData().getTransform(key(kTransform)),
                                                   scene, cursor, factor);
        // Near the border between screens the zoomed pin may fall back onto
        // the old one; it then keeps its zoom rather than flip back and forth.
        if (std::fabs(pixelRatioAt(screenProbe(predicted)) - newRatio) < kPixelRatioTolerance) {
            const int handle = m_contentRect.activeHandle;
            adoptPixelRatio(newRatio);
            if (std::fabs(factor - 1.0) > kPixelRatioTolerance) {
                windowData().setPointF(key(kCenterPos), predicted.center());
                setScaleValue(zoom, false);
                refreshTransform();
                repaintDuringMove();
            }
            // A running drag goes on from here, at the new zoom.
            if (handle != RectSelection::HandleNone) {
                m_contentRect.activeHandle = RectSelection::HandleNone;
                m_contentRect.dragStart(handle, cursor);
                rememberDragStart();
            }
        }
    }
    m_adapting = false;
}

void PinWindowTransfer::repaintDuringMove()
{
    PinGraphicView *v = view();
    if (!isMovingOrResizing()) {
        v->viewport()->repaint();
        return;
    }
    v->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    v->viewport()->repaint();
    v->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
}

void PinWindowTransfer::enterMoveOrResize()
{
    if (!view())
        return;
    if (!m_moveOrResizeTimer.isActive()) {
        view()->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
        emit sigEnterMoveOrResize();
    }
    m_moveOrResizeTimer.start();
}

void PinWindowTransfer::leaveMoveOrResize()
{
    m_moveOrResizeTimer.stop();
    if (view()) {
        view()->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
        view()->viewport()->update();
    }
    emit sigLeaveMoveOrResize();
}
