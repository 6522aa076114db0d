// Thumbnail display of a pin: the window shrinks to a region of its
// content, which the user chooses, pans, scrolls and zooms, and unfolds
// around that region again when the mode ends.
#include "pinwindowtransfer.h"

#include "pingraphicview.h"
#include "roiregionselectitem.h"
#include "zorpixelratio.h"
#include "zorrectutils.h"
#include "zorscreenpixels.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QRectF centredOn(const QPointF &center, const QSizeF &size)
{
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(center);
    return rect;
}

} // namespace

bool PinWindowTransfer::isDisplayRoiMode() const
{
    return windowData().getInt(key(kDisplayMode)) == 1;
}

QRectF PinWindowTransfer::getDisplayRoi() const
{
    return windowData().contains(key(kRoi)) ? windowData().getRectF(key(kRoi)) : QRectF();
}

void PinWindowTransfer::setDisplayRoi(QRect)
{
    // Regions come from the pointer and the thumbnail operations only.
}

void PinWindowTransfer::setDisplayRoiMode(bool enable)
{
    if (enable == isDisplayRoiMode())
        return;
    if (!enable) {
        setDisplayMode(0, QPoint(0, 0));
        return;
    }
    const QPoint cursor = zorWindowPlaneOfPointer(this).toPoint();
    setDisplayMode(1, geometry().contains(cursor) ? cursor : QPoint(kNoAnchor, kNoAnchor));
}

QRectF PinWindowTransfer::keptInsideSource(QRectF region) const
{
    const QSizeF src = sourceSize();
    region.moveLeft(std::max(region.x(), 0.0));
    if (region.x() + region.width() > src.width())
        region.moveLeft(src.width() - region.width());
    region.moveTop(std::max(region.y(), 0.0));
    if (region.y() + region.height() > src.height())
        region.moveTop(src.height() - region.height());
    return region;
}

QPointF PinWindowTransfer::mapGlobalPointToImage(const QPointF &point, const QTransform &transform,
                                                 const QRectF &sceneRect) const
{
    const QRectF box = TransformMapRect(transform, sceneRect);
    return transform.inverted().map(point - m_contentRect.rect().topLeft() + box.topLeft());
}

QPointF PinWindowTransfer::mapImagePointToGlobal(const QPointF &point, const QTransform &transform,
                                                 const QRectF &sceneRect) const
{
    const QRectF box = TransformMapRect(transform, sceneRect);
    return m_contentRect.rect().topLeft() + (transform.map(point) - box.topLeft());
}

void PinWindowTransfer::setDisplayMode(int mode, QPoint globalPos)
{
    if (!m_thumbnailAllowed)
        return;
    PinWindowData &data = windowData();
    const int previous = data.getInt(key(kDisplayMode));
    const QSizeF src = sourceSize();
    const QRectF source(QPointF(0, 0), src);
    if (mode == 1) {
        if (previous == 0)
            m_roiFromSelection = false;
        const double base = kThumbnailBaseSide * getPixelRatio(this);
        const QTransform t0 = data.getTransform(key(kTransform));
        const QRectF content = m_contentRect.rect();
        QPointF anchor = globalPos;
        if (globalPos.x() == kNoAnchor)
            anchor = content.center().toPoint();
        const QPointF p = mapGlobalPointToImage(anchor, t0, source);
        if (previous == 0) {
            m_normalSavedScale = scaleValue();
            if (m_roiSavedScale > 0)
                setScaleValue(m_roiSavedScale, true);
        }
        const QRect box = TransformMapRect(data.getTransform(key(kTransform)), source.toRect());
        if (base > box.width() || base > box.height())
            setScaleValue(base / std::min(src.width(), src.height()), true);
        const double side = std::round(base / scaleValue());

        QRectF region;
        if (previous == 0 && hasStandardRoiSize() && data.contains(key(kRoi))) {
            region = centredOn(p, m_roiStandardSize);
        } else if (!data.contains(key(kRoi)) || (!m_roiFromSelection && !hasStandardRoiSize())) {
            region = centredOn(p, QSizeF(side, side));
        } else {
            region = data.getRectF(key(kRoi));
            region.setWidth(std::max(region.width(), side));
            region.setHeight(std::max(region.height(), side));
        }
        region = keptInsideSource(region);
        data.setPointF(key(kCenterPos), mapImagePointToGlobal(region.center(), t0, source));
        data.setRectF(key(kRoi), region);
        if (!hasStandardRoiSize() && !m_roiFromSelection)
            m_roiStandardSize = region.size();
    } else if (mode == 0 && previous == 1) {
        m_roiStandardSize = getDisplayRoi().size();
        m_roiSavedScale = scaleValue();
        if (m_normalSavedScale > 0)
            setScaleValue(m_normalSavedScale, true);
        QRectF roiRect;
        QRectF wholeRect;
        getRoiTransform(roiRect, wholeRect);
        data.setPointF(key(kCenterPos), wholeRect.center());
    }
    applyDisplayModeEnd(mode);
}

void PinWindowTransfer::applyDisplayModeEnd(int mode)
{
    windowData().setInt(key(kDisplayMode), mode);
    // Lays out the window around the region (or the whole source) centred
    // on "CenterPos".
    refreshTransform();
    refreshBorderShadow();
    onDisplayModeApplied(mode);
}

void PinWindowTransfer::getRoiTransform(QRectF &roiRect, QRectF &wholeRect) const
{
    const QTransform t = windowData().getTransform(key(kTransform));
    const QRectF roi = getDisplayRoi();
    const QPointF m = m_contentRect.rect().center();
    const QRectF whole = TransformMapRect(t, QRectF(QPointF(0, 0), sourceSize()));
    wholeRect = QRectF(m - (t.map(roi.center()) - whole.topLeft()), whole.size());
    roiRect = centredOn(m, TransformMapRect(t, roi).size());
}

void PinWindowTransfer::setRoiContentScaleValue(const QPointF &globalPoint, double value)
{
    const QRectF roi = getDisplayRoi();
    const double zoom = scaleValue();
    const QSizeF src = sourceSize();
    if (roi.width() <= 0 || roi.height() <= 0 || std::fabs(zoom) <= 1e-12 || src.isEmpty())
        return;
    const double target = std::max(value, std::max(roi.width() / src.width(), roi.height() / src.height()) * zoom);
    if (qFuzzyCompare(target, zoom))
        return;
    const QPointF p = mapGlobalPointToImage(globalPoint, windowData().getTransform(key(kTransform)), roi);
    QRectF region = centredOn(roi.center(), roi.size() * (zoom / target));
    setScaleValue(target, true);
    const QPointF after = mapGlobalPointToImage(globalPoint, windowData().getTransform(key(kTransform)), region);
    region.translate(p - after);
    region = keptInsideSource(region);
    windowData().setRectF(key(kRoi), region);
    windowData().setPointF(key(kCenterPos), m_contentRect.rect().center());
    m_roiStandardSize = region.size();
    refreshTransform();
}

bool PinWindowTransfer::scrollRoiVerticallyByWheel(QWheelEvent *event)
{
    if (!isDisplayRoiMode() || !(event->modifiers() & Qt::ShiftModifier))
        return false;
    double d = 0;
    if (!event->pixelDelta().isNull())
        d = -event->pixelDelta().y();
    else if (event->angleDelta().y() != 0)
        d = -event->angleDelta().y() / double(kWheelNotch) * kRoiScrollPerNotch;
    if (std::fabs(d) <= 1e-12)
        return false;
    const double zoom = scaleValue();
    if (std::fabs(zoom) <= 1e-12)
        return false;
    QRectF roi = getDisplayRoi();
    const double top = std::max(0.0, std::min(std::max(0.0, sourceSize().height() - roi.height()), roi.y() + d / zoom));
    if (qFuzzyCompare(top + 1, roi.y() + 1))
        return true;
    roi.moveTop(top);
    windowData().setRectF(key(kRoi), roi);
    refreshTransform();
    return true;
}

QPointF PinWindowTransfer::roiSourcePointAt(const QPoint &global) const
{
    // A point of the pin's plane, as its events carry it.
    const QPointF inView = zorWidgetFromGlobal(view()->viewport(), QPointF(global));
    QPointF point = m_roiDragStartTransform.map(inView);
    if (isDisplayRoiMode())
        point += m_roiDragStartRegion.topLeft();
    return point;
}

void PinWindowTransfer::onRoiRegionSelectStart(int, QMouseEvent *event)
{
    m_roiDragStartTransform = windowData().getTransform(key(kTransform)).inverted();
    m_roiDragStartRegion = getDisplayRoi();
    m_roiSelectionStart = roiSourcePointAt(event->globalPos());
}

void PinWindowTransfer::onRoiRegionSelectMove(int, QMouseEvent *event)
{
    if (!m_roiSelectItem) {
        const double zoom = scaleValue();
        m_roiSelectItem = new RoiRegionSelectItem(zoom > 0 ? m_pixelRatio / zoom : 1.0);
        view()->scene()->addItem(m_roiSelectItem);
    }
    const QSizeF src = sourceSize();
    QPointF a = roiSourcePointAt(event->globalPos());
    a.setX(std::clamp(a.x(), 0.0, src.width()));
    a.setY(std::clamp(a.y(), 0.0, src.height()));
    m_roiSelectItem->setRect(QRectF(m_roiSelectionStart, a).normalized());
}

void PinWindowTransfer::dropRoiSelectItem()
{
    delete m_roiSelectItem;
    m_roiSelectItem = nullptr;
}

bool PinWindowTransfer::onRoiRegionSelectEnd(int, QMouseEvent *)
{
    if (!m_roiSelectItem)
        return false;
    const QRectF r = m_roiSelectItem->rect();
    dropRoiSelectItem();
    if (r.width() < kMinRoiSelection || r.height() < kMinRoiSelection)
        return false;
    PinWindowData &data = windowData();
    data.setRectF(key(kRoi), r);
    m_roiStandardSize = r.size();
    m_roiFromSelection = true;
    if (isDisplayRoiMode()) {
        const QTransform t0 = m_roiDragStartTransform.inverted();
        data.setPointF(key(kCenterPos), data.getPointF(key(kCenterPos)) + t0.map(r.center())
                                            - t0.map(m_roiDragStartRegion.center()));
    } else {
        const QTransform t = data.getTransform(key(kTransform));
        data.setPointF(key(kCenterPos), mapImagePointToGlobal(r.center(), t, QRectF(QPointF(0, 0), sourceSize())));
        m_normalSavedScale = scaleValue();
        data.setInt(key(kDisplayMode), 1);
    }
    refreshTransform();
    refreshBorderShadow();
    onDisplayModeApplied(1);
    return true;
}

void PinWindowTransfer::onRoiRegionAdjustStart(int, QMouseEvent *event)
{
    if (!isDisplayRoiMode())
        return;
    m_roiDragStartTransform = windowData().getTransform(key(kTransform)).inverted();
    m_roiDragStartRegion = getDisplayRoi();
    m_roiDragStartPoint = event->globalPos();
}

void PinWindowTransfer::onRoiRegionAdjustMove(int, QMouseEvent *event)
{
    if (!isDisplayRoiMode() || m_roiDragStartRegion.isEmpty())
        return;
    const QPoint offset = m_roiDragStartTransform.map(m_roiDragStartPoint) - m_roiDragStartTransform.map(event->globalPos());
    const QSizeF src = sourceSize();
    const QSizeF size = m_roiDragStartRegion.size();
    const QPointF topLeft(std::clamp(m_roiDragStartRegion.x() + offset.x(), 0.0, std::max(0.0, src.width() - size.width())),
                          std::clamp(m_roiDragStartRegion.y() + offset.y(), 0.0, std::max(0.0, src.height() - size.height())));
    windowData().setRectF(key(kRoi), QRectF(topLeft, size));
    refreshTransform();
}

void PinWindowTransfer::resizeRoiTo(const QRectF &content)
{
    // The corners of the region move as the thumbnail's corners moved,
    // in source pixels, and stay inside the source.
    const QTransform toSource = m_dragStartTransform.inverted();
    const QRectF before = toSource.mapRect(m_dragStartRect);
    const QRectF after = toSource.mapRect(content);
    const QSizeF src = sourceSize();
    const QPointF topLeft(std::max(0.0, m_roiDragStartRegion.left() + after.left() - before.left()),
                          std::max(0.0, m_roiDragStartRegion.top() + after.top() - before.top()));
    const QPointF bottomRight(
        std::min(src.width(), m_roiDragStartRegion.right() + after.right() - before.right()),
        std::min(src.height(), m_roiDragStartRegion.bottom() + after.bottom() - before.bottom()));
    const QRectF region(topLeft, bottomRight);
    if (region.width() < 1 || region.height() < 1)
        return;
    windowData().setRectF(key(kRoi), region);
    m_roiStandardSize = region.size();
    // The thumbnail's centre is the region's centre under the transform,
    // so a stopped edge keeps the other edges in place.
    const QTransform t = m_dragStartTransform;
    const QPointF moved = t.map(region.center()) - t.map(m_roiDragStartRegion.center());
    windowData().setPointF(key(kCenterPos), m_dragStartRect.center() + moved);
}

void PinWindowTransfer::persistRoiPersistState()
{
    if (!m_roiStateLoaded)
        return;
    PinWindowData &data = windowData();
    if (hasStandardRoiSize())
        data.setSizeF(key(kRoiStandardImageSize), m_roiStandardSize);
    else
        data.remove(key(kRoiStandardImageSize));
    const auto storeScale = [&data](const char *name, double value) {
        if (value > 0)
            data.setDouble(key(name), value);
        else
            data.remove(key(name));
    };
    storeScale(kNormalSavedScale, m_normalSavedScale);
    storeScale(kRoiSavedScale, m_roiSavedScale);
    if (m_roiFromSelection)
        data.setBool(key(kIsRoiFromSelection), true);
    else
        data.remove(key(kIsRoiFromSelection));
}

void PinWindowTransfer::restoreRoiPersistState()
{
    const PinWindowData &data = windowData();
    m_roiStandardSize = data.getSizeF(key(kRoiStandardImageSize), QSizeF(-1, -1));
    m_normalSavedScale = data.getDouble(key(kNormalSavedScale), 0);
    m_roiSavedScale = data.getDouble(key(kRoiSavedScale), 0);
    m_roiFromSelection = data.getBool(key(kIsRoiFromSelection), false);
    m_roiStateLoaded = true;
}

void PinWindowTransfer::saveData()
{
    persistRoiPersistState();
    PinWindowBase::saveData();
}
