#include "zorimageview.h"

#include "zorimageviewitems_p.h"
#include "zorstyletheme.h"
#include "zorwidgetutils.h"

#include <QCursor>
#include <QDateTime>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
const QRectF kSceneRect(-100000, -100000, 200000, 200000);
constexpr double kZoomStep = 1.15;

QPoint roundPoint(const QPointF &p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}
} // namespace

ZorImageView::ZorImageView(QWidget *parent)
    : QGraphicsView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorUnderMouse);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setBackgroundBrush(QBrush(Qt::transparent));
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setAttribute(Qt::WA_TranslucentBackground);
    setSceneRect(kSceneRect);
    updateViewportAttributes();
    refreshDragCursor(false);
}

ZorImageView::~ZorImageView() = default;

void ZorImageView::updateViewportAttributes()
{
    QWidget *port = viewport();
    if (!port)
        return;
    port->setAutoFillBackground(false);
    port->setAttribute(Qt::WA_TranslucentBackground);
    port->installEventFilter(this);
    ZorGestureWarpInit(port);
}

QGraphicsScene *ZorImageView::ensureScene()
{
    if (!scene()) {
        auto *s = new QGraphicsScene(this);
        s->setSceneRect(kSceneRect);
        setScene(s);
    }
    return scene();
}

void ZorImageView::setImage(const QImage &image)
{
    if (!m_imageItem) {
        m_imageItem = new ZorImageViewImageItem;
        ensureScene()->addItem(m_imageItem);
    }
    m_imageItem->setImage(image);
    setDotBackgroundEnabled(true);
    if (!image.isNull())
        fitItemInView(currentViewItem(), true, -1);
}

QImage ZorImageView::image() const
{
    return m_imageItem ? m_imageItem->image() : QImage();
}

void ZorImageView::clearImage()
{
    if (m_imageItem)
        m_imageItem->setImage(QImage());
}

QGraphicsItem *ZorImageView::imageGraphicsItem() const
{
    return m_imageItem;
}

QGraphicsItem *ZorImageView::dotBackgroundItem() const
{
    return m_dotItem;
}

void ZorImageView::setPixelRatio(double ratio)
{
    ratio = std::max(ratio, 0.01);
    if (std::abs(ratio - m_pixelRatio) < 0.001)
        return;
    m_pixelRatio = ratio;
    refreshDragCursor(false);
    if (m_dotItem && std::abs(m_dotItem->pixelRatio() - ratio) >= 0.001) {
        m_dotItem->setPixelRatio(ratio);
        m_dotItem->rebuildBrush();
        m_dotItem->update();
        refreshDotBackground();
    }
}

void ZorImageView::setViewBorderMargin(int margin)
{
    const int m = std::max(margin, 0);
    setViewportMargins(m, m, m, m);
}

void ZorImageView::setScaleRange(double a, double b)
{
    m_minScale = std::max(std::min(a, b), 0.001);
    m_maxScale = std::max(std::max(a, b), m_minScale);
}

int ZorImageView::zoomLevel() const
{
    return int(m_currentScale * 100);
}

double ZorImageView::clampScale(double target) const
{
    return std::max(std::min(m_maxScale, target), minimumScaleForCurrentItem());
}

void ZorImageView::finishZoomChange()
{
    refreshDotBackground();
    onViewTransformChanged();
    emit zoomLevelChanged(zoomLevel());
}

void ZorImageView::notifyViewTransformChanged(bool emitZoom)
{
    refreshDotBackground();
    onViewTransformChanged();
    if (emitZoom)
        emit zoomLevelChanged(zoomLevel());
}

void ZorImageView::resetViewTransform(double scale)
{
    const double s = clampScale(scale);
    resetTransform();
    QGraphicsView::scale(s, s);
    m_currentScale = s;
    m_fitted = false;
    finishZoomChange();
}

void ZorImageView::fitInView(bool reserveTop)
{
    fitItemInView(currentViewItem(), reserveTop, -1);
}

bool ZorImageView::fitScale(QGraphicsItem *item, double margin, int reserve, QRectF &sceneRect,
                            double &scale) const
{
    if (!item || !viewport())
        return false;
    const QRectF bounds = item->boundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return false;
    sceneRect = item->mapRectToScene(bounds);
    if (sceneRect.width() <= 0 || sceneRect.height() <= 0)
        return false;
    const double availableWidth = viewport()->width() - 2 * margin;
    const double availableHeight = viewport()->height() - reserve - 2 * margin;
    if (availableWidth <= 0 || availableHeight <= 0)
        return false;
    scale = clampScale(std::min(availableWidth / sceneRect.width(), availableHeight / sceneRect.height()));
    return true;
}

void ZorImageView::applyFit(double scale, const QPointF &centre)
{
    m_applyingFit = true;
    resetTransform();
    QGraphicsView::scale(scale, scale);
    m_currentScale = scale;
    centerOn(centre);
    m_applyingFit = false;
    m_fitted = true;
    finishZoomChange();
}

void ZorImageView::fitItemInView(QGraphicsItem *item, bool reserveTop, double margin)
{
    if (margin < 0)
        margin = std::max(10 * m_pixelRatio, 1.0);
    const int reserve = reserveTop ? std::max(fitTopReserve, 0) : 0;
    QRectF s;
    double scale = 1.0;
    if (!fitScale(item, margin, reserve, s, scale))
        return;
    // The item's centre sits in the middle of the area below the reserve.
    const double d = (scale > 0 && reserve > 0) ? reserve * 0.5 / scale : 0;
    applyFit(scale, QPointF(s.x() + s.width() / 2, s.y() + s.height() / 2 - d));
}

void ZorImageView::centerItemWithMinMargin(QGraphicsItem *item, double margin)
{
    QRectF s;
    double scale = 1.0;
    if (fitScale(item, margin, 0, s, scale))
        applyFit(scale, s.center());
}

void ZorImageView::scaleAtPoint(const QPointF &viewportPoint, double target)
{
    const double s = clampScale(target);
    if (std::abs(s - m_currentScale) < 0.001)
        return;
    const QPoint p = roundPoint(viewportPoint);
    const QPointF before = mapToScene(p);
    const ViewportAnchor anchor = transformationAnchor();
    setTransformationAnchor(QGraphicsView::NoAnchor);
    const double factor = s / std::max(m_currentScale, 0.001);
    QGraphicsView::scale(factor, factor);
    m_currentScale = s;
    m_fitted = false;
    const QPointF now = mapToScene(p);
    translate(now.x() - before.x(), now.y() - before.y());
    setTransformationAnchor(anchor);
    finishZoomChange();
}

void ZorImageView::toggleZoomOrFit(const QPointF &viewportPoint)
{
    if (std::abs(m_currentScale - 1.0) > 0.001)
        scaleAtPoint(viewportPoint, 1.0);
    else
        fitItemInView(currentViewItem(), true, -1);
}

bool ZorImageView::shouldHandleToggleViewAction(Qt::MouseButton, const QPointF &) const
{
    return true;
}

void ZorImageView::handleToggleViewAction(const QPointF &pos)
{
    toggleZoomOrFit(pos);
}

QGraphicsItem *ZorImageView::currentViewItem() const
{
    return m_imageItem;
}

double ZorImageView::minimumScaleForCurrentItem() const
{
    return m_minScale;
}

void ZorImageView::onViewTransformChanged() {}

void ZorImageView::onViewportGeometryChanged() {}

void ZorImageView::setDotBackgroundEnabled(bool enabled)
{
    m_dotBackgroundEnabled = enabled;
    if (enabled && !m_dotItem) {
        ensureScene();
        m_dotItem = new ZorImageViewDotGridItem(nullptr, m_pixelRatio);
        if (m_dotItem->darkDotColor() != m_darkDotColor || m_dotItem->lightDotColor() != m_lightDotColor) {
            m_dotItem->setColors(m_darkDotColor, m_lightDotColor);
            m_dotItem->rebuildBrush();
            m_dotItem->update();
        }
        m_dotItem->setZValue(m_dotZValue);
        scene()->addItem(m_dotItem);
    }
    if (m_dotItem) {
        m_dotItem->setVisible(enabled);
        refreshDotBackground();
    }
}

void ZorImageView::setDotBackgroundColors(const QColor &dark, const QColor &light)
{
    m_darkDotColor = dark;
    m_lightDotColor = light;
    if (m_dotItem && (m_dotItem->darkDotColor() != dark || m_dotItem->lightDotColor() != light)) {
        m_dotItem->setColors(dark, light);
        m_dotItem->rebuildBrush();
        m_dotItem->update();
    }
}

void ZorImageView::setDotBackgroundZValue(double z)
{
    m_dotZValue = z;
    if (m_dotItem)
        m_dotItem->setZValue(z);
}

void ZorImageView::rebuildDotBackgroundBrush()
{
    if (!m_dotItem)
        return;
    m_dotItem->rebuildBrush();
    m_dotItem->update();
}

void ZorImageView::refreshDotBackground()
{
    if (!m_dotItem || !m_dotBackgroundEnabled || !viewport())
        return;
    m_dotItem->setPos(mapToScene(QPoint(0, 0)));
    const QSizeF size(viewport()->width(), viewport()->height());
    if (!qFuzzyCompare(m_dotItem->size().width(), size.width())
        || !qFuzzyCompare(m_dotItem->size().height(), size.height()))
        m_dotItem->setSize(size);
    m_dotItem->update();
}

void ZorImageView::refreshDragCursor(bool refreshRatio)
{
    if (!viewport() || dragMode() != QGraphicsView::ScrollHandDrag)
        return;
    const double ratio = refreshRatio ? ZorWidget::ResolveCursorPixelRatio(this, m_pixelRatio) : m_pixelRatio;
    viewport()->setCursor(
        ZorWidget::CreateDpiAwareCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor, ratio));
}

qint64 ZorImageView::touchNow() const
{
    return m_touchClock ? m_touchClock() : QDateTime::currentMSecsSinceEpoch();
}

void ZorImageView::wheelEvent(QWheelEvent *event)
{
    if (!wheelZoomEnabled) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Touchpads send wheel events beside the touch stream: drop them.
    if (m_lastTouchTime > 0 && touchNow() - m_lastTouchTime <= 99) {
        event->accept();
        return;
    }
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd) {
        event->accept();
        return;
    }
    if (event->angleDelta().isNull() && event->pixelDelta().isNull()) {
        event->accept();
        return;
    }
    double target = event->angleDelta().y() > 0 ? m_currentScale * kZoomStep : m_currentScale / kZoomStep;
    target = clampScale(target);
    // Stop at 100 % on the way through it.
    if (std::abs(m_currentScale - 1.0) > 0.001
        && ((m_currentScale < 1.0 && target > 1.0) || (m_currentScale > 1.0 && target < 1.0)))
        target = 1.0;
    if (std::abs(target - m_currentScale) < 0.001) {
        event->ignore();
        return;
    }
    scaleAtPoint(event->position(), target);
    event->accept();
}

QPointF ZorImageView::pinchAnchor(QPinchGesture *gesture) const
{
    if (!viewport())
        return QPointF();
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(cursor))
        return cursor;
    // Qt gives the point between the fingers in global coordinates.
    if (gesture && gesture->centerPoint() != QPointF(0, 0))
        return viewport()->mapFromGlobal(gesture->centerPoint().toPoint());
    return QRect(0, 0, viewport()->width(), viewport()->height()).center();
}

void ZorImageView::resetPinch()
{
    m_pinchStartScale = m_currentScale;
    m_pinchCenter = QPointF();
    m_pinchStartFactor = 1.0;
    m_pinchActive = false;
}

bool ZorImageView::ZorGestureWarpPinchTriggered(QPinchGesture *gesture)
{
    if (!gesture || !viewport() || !gestureZoomEnabled)
        return false;
    if (gesture->changeFlags() & QPinchGesture::ScaleFactorChanged) {
        if (!m_pinchActive || gesture->state() == Qt::GestureStarted) {
            m_pinchStartScale = m_currentScale;
            m_pinchCenter = pinchAnchor(gesture);
            const double factor = gesture->totalScaleFactor();
            m_pinchStartFactor = std::abs(factor) <= 1e-12 ? 1.0 : factor;
            m_pinchActive = true;
            return true;
        }
        const double target = gesture->totalScaleFactor() / m_pinchStartFactor * m_pinchStartScale;
        scaleAtPoint(m_pinchCenter == QPointF(0, 0) ? pinchAnchor(gesture) : m_pinchCenter, target);
    }
    if (gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled)
        resetPinch();
    return true;
}

bool ZorImageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport()) {
        switch (event->type()) {
        case QEvent::Enter:
            refreshDragCursor(true);
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            if (gestureZoomEnabled) {
                if (static_cast<QTouchEvent *>(event)->touchPoints().size() >= 2)
                    m_lastTouchTime = touchNow();
                ZorGestureWarpObjectEvent(event);
                return QGraphicsView::eventFilter(watched, event);
            }
            break;
        case QEvent::Gesture:
            if (gestureZoomEnabled && ZorGestureWarpObjectEvent(event)) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

void ZorImageView::resizeEvent(QResizeEvent *event)
{
    const bool refit = refitOnResize && m_fitted;
    m_resizing = true;
    QGraphicsView::resizeEvent(event);
    m_resizing = false;
    if (refit)
        fitItemInView(currentViewItem(), true, -1);
    refreshDotBackground();
    onViewportGeometryChanged();
}

void ZorImageView::scrollContentsBy(int dx, int dy)
{
    // A pan by the user leaves the fitted view; the view's own moves do not.
    if (!m_applyingFit && !m_resizing)
        m_fitted = false;
    QGraphicsView::scrollContentsBy(dx, dy);
    refreshDotBackground();
    onViewportGeometryChanged();
}

void ZorImageView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (m_firstShowPending && fitOnFirstShow && viewport() && viewport()->width() > 0
        && viewport()->height() > 0) {
        m_firstShowPending = false;
        fitItemInView(currentViewItem(), true, -1);
    }
    refreshDotBackground();
    onViewportGeometryChanged();
}
