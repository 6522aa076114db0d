#include "zormosaicobjdetgraphicitem.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

enum Edge { TopEdge = 1, LeftEdge = 2, RightEdge = 4, BottomEdge = 8 };

bool sameRects(const QVector<QRectF> &a, const QVector<QRectF> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!qFuzzyCompare(a[i].x() + 1, b[i].x() + 1) || !qFuzzyCompare(a[i].y() + 1, b[i].y() + 1)
            || !qFuzzyCompare(a[i].width() + 1, b[i].width() + 1) || !qFuzzyCompare(a[i].height() + 1, b[i].height() + 1))
            return false;
    }
    return true;
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

ZorMosaicObjDetGraphicItem::ZorMosaicObjDetGraphicItem(Params params)
    : mRect(params.rect), mTipsText(params.tipsText), mPixelRatio(params.pixelRatio), mSelectMode(params.selectMode)
{
    mTipsTimer.setSingleShot(true);
    mTipsTimer.setInterval(params.tipsInterval);
    if (params.skipTips)
        mInteractive = 1;
    setAcceptHoverEvents(true);
    if (!params.skipTips) {
        QObject::connect(&mTipsTimer, &QTimer::timeout, [this] {
            mInteractive = 1;
            update();
        });
        mTipsTimer.start();
    }
    if (params.useCachedObjects) {
        mObjects.objects = ZorMosaicObjects::clipObjectsToArea(params.cachedObjects, mRect);
    } else {
        const QImage image = params.image ? params.image->toImage() : QImage();
        mObjects.objects = ZorMosaicObjects::buildDetectedObjects(image, params.ocrResult, params.qrCodeResult);
    }
    params.cachedObjects.clear();
    params.ocrResult = QJsonDocument();
    params.qrCodeResult = QJsonDocument();
    params.image = nullptr;
    mStyle = std::move(params);
}

ZorMosaicObjDetGraphicItem::~ZorMosaicObjDetGraphicItem() = default;

QVector<QRectF> ZorMosaicObjDetGraphicItem::getAutoMosaicRects(const QStringList &names) const
{
    return ZorMosaicObjects::autoMosaicRects(mObjects.objects, names);
}

QVector<QRectF> ZorMosaicObjDetGraphicItem::getAllDetectedRects() const
{
    QVector<QRectF> rects;
    for (const CachedObject &object : mObjects.objects)
        rects.append(object.rect);
    return rects;
}

void ZorMosaicObjDetGraphicItem::updateSameIdObjectsType(int id, int kind)
{
    for (CachedObject &object : mObjects.objects) {
        if (object.id == id)
            object.type = kind;
    }
}

void ZorMosaicObjDetGraphicItem::restartTipsTimer()
{
    mInteractive = 0;
    mTipsTimer.start();
    update();
}

void ZorMosaicObjDetGraphicItem::skipTipsAndEnableInteraction()
{
    mInteractive = 1;
    mTipsTimer.stop();
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    update();
}

double ZorMosaicObjDetGraphicItem::tolerance() const { return mPixelRatio < 1 ? 3.0 : 3.0 * mPixelRatio; }

QRectF ZorMosaicObjDetGraphicItem::clippedRect(const CachedObject &object) const
{
    if (!ZorMosaicObjects::hasArea(object.rect) || !ZorMosaicObjects::hasArea(mRect))
        return QRectF();
    return object.rect.intersected(mRect);
}

bool ZorMosaicObjDetGraphicItem::askHasMosaic(const QVector<QRectF> &rects) const
{
    return mStyle.checkHasMosaic ? mStyle.checkHasMosaic(rects) : false;
}

// ---- painting ----

TipsBadgeLayout ZorMosaicObjDetGraphicItem::layoutTipsBadge(const QString &text, const QFont &baseFont,
                                                            const QRectF &area, double r, const Params &style)
{
    TipsBadgeLayout layout;
    QFont font = baseFont;
    font.setWeight(75);
    double t = style.tipsFontSize * r;
    const double t0 = std::max(t, 1.0);
    const double base = 16.0 * r;
    const QSizeF limit(style.tipsMaxWidth * r, style.tipsMaxHeight * r);
    double s = t;
    QSizeF measured;
    bool settled = false;
    for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
        layout.attempts = attempt + 1;
        const double p = base * t / t0;
        const int pixel = qRound(t);
        font.setPixelSize(pixel < 2 ? 1 : pixel);
        const QSizeF available(std::min(area.width() - 2 * p, limit.width() - 2 * p),
                               std::min(area.height() - 2 * p, limit.height() - 2 * p));
        const QRectF box(0, 0, qRound(std::max(available.width(), 1.0)), qRound(std::max(available.height(), 1.0)));
        measured = QFontMetricsF(font).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text).size();
        if (measured.width() <= available.width() && measured.height() <= available.height()) {
            s = t;
            settled = true;
            break;
        }
        t *= 0.85;
        if (t < r) {
            s = r;
            settled = true;
        }
    }
    if (!settled)
        s = t;
    const double scale = s / t0;
    layout.padding = base * scale;
    layout.fontPixelSize = font.pixelSize();
    QSizeF size = limit;
    if (area.width() < limit.width() || area.height() < limit.height())
        size = QSizeF(std::min(measured.width() + 2 * layout.padding, limit.width()),
                      std::min(measured.height() + 2 * layout.padding, limit.height()));
    QPointF topLeft = area.center() - QPointF(size.width() / 2, size.height() / 2);
    topLeft.setX(std::max(topLeft.x(), area.left()));
    topLeft.setY(std::max(topLeft.y(), area.top()));
    topLeft.setX(std::min(topLeft.x(), area.right() - size.width()));
    topLeft.setY(std::min(topLeft.y(), area.bottom() - size.height()));
    layout.badge = QRectF(topLeft, size);
    layout.radius = std::max(10.0 * r * scale, style.tipsRadiusRatio * size.height() / 2);
    return layout;
}

void ZorMosaicObjDetGraphicItem::drawShape(QPainter *painter, const CachedObject &object) const
{
    if (object.originalGeometry.size() >= 3)
        painter->drawPolygon(QPolygonF(object.originalGeometry), Qt::OddEvenFill);
    else
        painter->drawRect(object.rect);
}

void ZorMosaicObjDetGraphicItem::drawTipsBadge(QPainter *painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const TipsBadgeLayout layout = layoutTipsBadge(mTipsText, painter->font(), mRect, mPixelRatio, mStyle);
    QFont font = painter->font();
    font.setWeight(75);
    font.setPixelSize(int(layout.fontPixelSize));
    painter->setFont(font);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mStyle.tipsBackgroundColor);
    painter->drawRoundedRect(layout.badge, layout.radius, layout.radius, Qt::AbsoluteSize);
    painter->setPen(mStyle.tipsTextColor);
    const QRectF textBox(layout.badge.x() + layout.padding / 2, layout.badge.y(),
                         layout.badge.width() - layout.padding, layout.badge.height());
    painter->drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, mTipsText);
    painter->restore();
}

void ZorMosaicObjDetGraphicItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double outline = mStyle.borderWidth * mPixelRatio;
    if (mInteractive == 0) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(mRect);
        painter->setPen(QPen(mStyle.neutralBorderColor, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(mStyle.neutralFillColor);
        for (const CachedObject &object : mObjects.objects)
            drawShape(painter, object);
        painter->restore();
        if (!mTipsText.isEmpty())
            drawTipsBadge(painter);
        return;
    }
    if (mDragging) {
        const QRectF selection = dragSelection();
        if (selection.isEmpty())
            return;
        const QColor border = mDragMode == 1 ? mStyle.hasMosaicBorderColor
            : mDragMode == 2                 ? mStyle.noMosaicBorderColor
                                             : mStyle.neutralBorderColor;
        const QColor fill = mDragMode == 1 ? mStyle.hasMosaicFillColor
            : mDragMode == 2               ? mStyle.noMosaicFillColor
                                           : mStyle.neutralFillColor;
        painter->setPen(QPen(border, outline, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(withAlpha(fill, 30));
        painter->drawRect(selection);
        return;
    }
    if (mHoveredRects.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(mRect);
    painter->setPen(QPen(mHoveredHaveMosaic ? mStyle.hasMosaicBorderColor : mStyle.noMosaicBorderColor, outline,
                         Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(mHoveredHaveMosaic ? mStyle.hasMosaicFillColor : mStyle.noMosaicFillColor);
    for (const QRectF &hovered : mHoveredRects) {
        if (!ZorMosaicObjects::hasArea(hovered) || !ZorMosaicObjects::hasArea(mRect))
            continue;
        const QRectF c = hovered.intersected(mRect);
        if (c.isEmpty())
            continue;
        const CachedObject *match = nullptr;
        for (const CachedObject &object : mObjects.objects) {
            if (ZorMosaicObjects::overlapsBoth(object.rect, c, 0.92)) {
                match = &object;
                break;
            }
        }
        if (match)
            drawShape(painter, *match);
        else
            painter->drawRect(c);
    }
    painter->restore();
}

// ---- hover ----

int ZorMosaicObjDetGraphicItem::findHoveredObject(const QPointF &pos) const
{
    int best = -1;
    double bestSize = DBL_MAX;
    int bestPriority = INT_MIN;
    for (int i = 0; i < mObjects.objects.size(); ++i) {
        const CachedObject &object = mObjects.objects[i];
        const QRectF clipped = clippedRect(object);
        if (clipped.isEmpty() || !clipped.contains(pos))
            continue;
        double size = clipped.width() * clipped.height();
        if (object.originalGeometry.size() >= 3) {
            const QPolygonF polygon(object.originalGeometry);
            if (!polygon.containsPoint(pos, Qt::OddEvenFill))
                continue;
            size = ZorMosaicObjects::shapeArea(polygon);
        }
        const int priority = ZorMosaicObjects::kindPriority(object.type);
        if (size < bestSize - 0.5 || (std::abs(size - bestSize) <= 0.5 && priority > bestPriority)) {
            best = i;
            bestSize = size;
            bestPriority = priority;
        }
    }
    return best;
}

void ZorMosaicObjDetGraphicItem::updateCursor(const QPointF &pos)
{
    const double tol = tolerance();
    int edges = 0;
    for (const CachedObject &object : mObjects.objects) {
        const QRectF &r = object.rect;
        const bool withinY = pos.y() >= r.top() - tol && pos.y() <= r.bottom() + tol;
        const bool withinX = pos.x() >= r.left() - tol && pos.x() <= r.right() + tol;
        if (withinY && std::abs(pos.x() - r.left()) <= tol)
            edges |= LeftEdge;
        if (withinY && std::abs(pos.x() - r.right()) <= tol)
            edges |= RightEdge;
        if (withinX && std::abs(pos.y() - r.top()) <= tol)
            edges |= TopEdge;
        if (withinX && std::abs(pos.y() - r.bottom()) <= tol)
            edges |= BottomEdge;
    }
    const bool horizontal = edges & (LeftEdge | RightEdge);
    const bool vertical = edges & (TopEdge | BottomEdge);
    if (horizontal && vertical) {
        const bool forward = ((edges & TopEdge) && (edges & LeftEdge)) || ((edges & RightEdge) && (edges & BottomEdge));
        setCursor(forward ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
}

void ZorMosaicObjDetGraphicItem::hoverAt(const QPointF &pos)
{
    updateCursor(pos);
    const QVector<QRectF> previous = mHoveredRects;
    mHoveredRects.clear();
    const int best = findHoveredObject(pos);
    if (best >= 0) {
        const CachedObject &chosen = mObjects.objects[best];
        if (mSelectMode == Sync) {
            for (const CachedObject &object : mObjects.objects) {
                const bool sameKind = object.type == chosen.type || (object.type >= 2 && chosen.type >= 2);
                const QRectF clipped = clippedRect(object);
                if (object.id == chosen.id && sameKind && !clipped.isEmpty())
                    mHoveredRects.append(clipped);
            }
        } else {
            const QRectF clipped = clippedRect(chosen);
            if (!clipped.isEmpty())
                mHoveredRects.append(clipped);
        }
    }
    if (!sameRects(previous, mHoveredRects)) {
        if (mStyle.checkHasMosaic)
            mHoveredHaveMosaic = mStyle.checkHasMosaic(mHoveredRects);
        update();
    }
}

void ZorMosaicObjDetGraphicItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event) { hoverAt(event->pos()); }

void ZorMosaicObjDetGraphicItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
    if (!mHoveredRects.isEmpty()) {
        mHoveredRects.clear();
        mHoveredHaveMosaic = false;
        if (!mDragging)
            update();
    } else if (mDragging) {
        mHoveredHaveMosaic = false;
    }
}

// ---- clicks, resizing and drag selection ----

void ZorMosaicObjDetGraphicItem::pressAt(const QPointF &pos)
{
    mResizeIndex = -1;
    const double tol = tolerance();
    for (int i = 0; i < mObjects.objects.size(); ++i) {
        const QRectF &r = mObjects.objects[i].rect;
        int edges = 0;
        if (std::abs(pos.x() - r.left()) <= tol)
            edges |= LeftEdge;
        if (std::abs(pos.y() - r.top()) <= tol)
            edges |= TopEdge;
        if (std::abs(pos.x() - r.right()) <= tol)
            edges |= RightEdge;
        if (std::abs(pos.y() - r.bottom()) <= tol)
            edges |= BottomEdge;
        const QRectF grown = r.adjusted(-tol, -tol, tol, tol);
        const bool inside = pos.x() >= grown.left() && pos.x() <= grown.right() && pos.y() >= grown.top()
            && pos.y() <= grown.bottom();
        if (edges && inside) {
            mResizeIndex = i;
            mResizeEdges = edges;
            mResizeOrigRect = r;
            mPressPos = pos;
            mResized = false;
            mClickPending = true;
            mHoveredRects = {r};
            mHoveredHaveMosaic = askHasMosaic(mHoveredRects);
            return;
        }
    }
    mDragStart = pos;
    mDragCurrent = pos;
    mDragging = false;
    mDragRects.clear();
    mClickPending = !mHoveredRects.isEmpty();
}

void ZorMosaicObjDetGraphicItem::moveTo(const QPointF &pos)
{
    if (mResizeIndex < 0) {
        mDragCurrent = pos;
        if (!mDragging) {
            const QPointF delta = mDragCurrent - mDragStart;
            if (std::abs(delta.x()) + std::abs(delta.y()) <= 5)
                return;
            mDragging = true;
        }
        updateDragSelection();
        update();
        return;
    }
    const QPointF delta = pos - mPressPos;
    if (!mResized) {
        if (std::abs(delta.x()) + std::abs(delta.y()) <= 1)
            return;
        if (mStyle.onDetectedObjectsResizeStarted)
            mStyle.onDetectedObjectsResizeStarted(mResizeIndex);
    }
    QRectF changed = mResizeOrigRect;
    if (mResizeEdges & LeftEdge)
        changed.setLeft(changed.left() + delta.x());
    if (mResizeEdges & RightEdge)
        changed.setWidth(changed.width() + delta.x());
    if (mResizeEdges & TopEdge)
        changed.setTop(changed.top() + delta.y());
    if (mResizeEdges & BottomEdge)
        changed.setHeight(changed.height() + delta.y());
    changed = changed.normalized().intersected(mRect);
    if (changed.width() < 2 || changed.height() < 2)
        return;
    CachedObject &object = mObjects.objects[mResizeIndex];
    object.rect = changed;
    object.originalGeometry.clear();
    mResized = true;
    mHoveredRects = {changed};
    update();
    if (scene())
        scene()->update();
    if (mStyle.onDetectedObjectsChanged)
        mStyle.onDetectedObjectsChanged(dumpCachedObjects());
}

void ZorMosaicObjDetGraphicItem::release()
{
    if (mResizeIndex >= 0) {
        if (!mResized) {
            if (mStyle.setMosaic)
                mStyle.setMosaic(mHoveredRects, !mHoveredHaveMosaic);
        } else {
            if (mStyle.onDetectedObjectsChanged)
                mStyle.onDetectedObjectsChanged(dumpCachedObjects());
            if (mStyle.onDetectedObjectsResizeFinished)
                mStyle.onDetectedObjectsResizeFinished();
        }
        mResizeIndex = -1;
        mResizeEdges = 0;
        mClickPending = false;
        return;
    }
    if (mDragging) {
        executeDragSelection();
        mDragging = false;
        clearInteractiveSelection();
        update();
        mClickPending = false;
        return;
    }
    if (mClickPending) {
        if (mStyle.setMosaic)
            mStyle.setMosaic(mHoveredRects, !mHoveredHaveMosaic);
        clearInteractiveSelection();
        update();
    }
    mClickPending = false;
}

void ZorMosaicObjDetGraphicItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (mInteractive != 1 || event->button() != Qt::LeftButton) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    pressAt(event->pos());
    event->accept();
}

void ZorMosaicObjDetGraphicItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (mInteractive != 1) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    moveTo(event->pos());
    if (mResizeIndex >= 0 && mResized)
        event->accept();
    else
        event->ignore();
}

void ZorMosaicObjDetGraphicItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mInteractive != 1 || event->button() != Qt::LeftButton) {
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    release();
    event->accept();
}

void ZorMosaicObjDetGraphicItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && mHoveredRects.isEmpty() && mStyle.onBlankDoubleClick) {
        event->accept();
        mStyle.onBlankDoubleClick();
        return;
    }
    if (event->button() == Qt::LeftButton && (mInteractive == 1 || mStyle.onBlankDoubleClick)) {
        event->accept();
        return;
    }
    QGraphicsItem::mouseDoubleClickEvent(event);
}

QRectF ZorMosaicObjDetGraphicItem::dragSelection() const
{
    const QRectF selection = QRectF(mDragStart, mDragCurrent).normalized();
    if (!ZorMosaicObjects::hasArea(selection) || !ZorMosaicObjects::hasArea(mRect))
        return QRectF();
    return selection.intersected(mRect);
}

void ZorMosaicObjDetGraphicItem::updateDragSelection()
{
    const QRectF selection = dragSelection();
    mDragRects.clear();
    if (!selection.isEmpty()) {
        const QPolygonF selectionShape(selection);
        for (const CachedObject &object : mObjects.objects) {
            const QRectF c = clippedRect(object);
            if (c.isEmpty() || !c.intersects(selection))
                continue;
            const QPolygonF shape = object.originalGeometry.size() >= 3 ? QPolygonF(object.originalGeometry)
                                                                        : QPolygonF(c);
            if (ZorMosaicObjects::shapeOverlap(selectionShape, shape) > 0)
                mDragRects.append(c);
        }
    }
    if (mDragRects.isEmpty()) {
        mDragMode = 0;
        return;
    }
    mDragMode = 1;
    if (mStyle.checkHasMosaic) {
        for (const QRectF &rect : mDragRects) {
            if (!mStyle.checkHasMosaic({rect})) {
                mDragMode = 2;
                break;
            }
        }
    }
}

void ZorMosaicObjDetGraphicItem::executeDragSelection()
{
    if (mDragRects.isEmpty() || !mStyle.setMosaic)
        return;
    if (mDragMode == 2) {
        QVector<QRectF> off;
        if (mStyle.checkHasMosaic) {
            for (const QRectF &rect : mDragRects) {
                if (!mStyle.checkHasMosaic({rect}))
                    off.append(rect);
            }
        }
        if (!off.isEmpty())
            mStyle.setMosaic(off, true);
    } else if (mDragMode == 1) {
        mStyle.setMosaic(mDragRects, false);
    }
}

void ZorMosaicObjDetGraphicItem::clearInteractiveSelection()
{
    mHoveredRects.clear();
    mHoveredHaveMosaic = false;
    mDragRects.clear();
    mDragMode = 0;
}
