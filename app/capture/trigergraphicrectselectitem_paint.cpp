// How the capture selection draws itself over the frozen desktop: the dimmed
// surroundings, the border and the anchors.

#include "trigergraphicrectselectitem.h"

#include "sceneexport.h"
#include "zorbordercorner.h"
#include "zorsettings.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int kAnchorsDisabled = 0;
constexpr int kAnchorsEightDirections = 2;

// The last border appearance drawn by any selection item: when it changes,
// the area round the border needs one more repaint.
struct BorderAppearance {
    bool drawn = false;
    double width = -1.0;
};
BorderAppearance gLastBorder;

} // namespace

QColor TrigerGraphicRectSelectItem::selectionBorderColor() const
{
    if (gSet.appearanceSelectionBorderColorMode == QLatin1String("color"))
        return gSet.appearanceSelectionBorderColor;
    return gSet.appearanceThemeColor;
}

QRectF TrigerGraphicRectSelectItem::warpForDrawRect(const QRectF &rect) const
{
    const double b = qRound(mBorderWidth);
    const double half = std::ceil(b / 2.0);
    return QRectF(rect.x() - half, rect.y() - half, rect.width() + b, rect.height() + b);
}

void TrigerGraphicRectSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(widget)
    const int flags = paintFlags();
    if (mStatus == StatusNone || (flags & QPainterFlag::NoRectSelection))
        return;
    if (!(flags & QPainterFlag::NoRectSelectionMask) && (!viewIsQuickShot() || viewQuickShotShowsMask()))
        drawExcludeRectMask(painter, option ? option->exposedRect : boundingRect());
    if (mCurRect.isEmpty())
        return;
    const bool withEdgeMarkers = mStatus == StatusCustom && !mMoving && mCurRect.width() > mSizeLabelMinSide &&
                                 mCurRect.height() > mSizeLabelMinSide &&
                                 !(flags & QPainterFlag::NoRectSelectionCtrlbox);
    drawSelectBoard(painter, withEdgeMarkers);
}

void TrigerGraphicRectSelectItem::drawExcludeRectMask(QPainter *painter, const QRectF &exposed)
{
    QRectF area = boundingRect();
    if (!exposed.isEmpty())
        area = area.intersected(exposed);
    if (area.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, mRoundRadius > 0);
    painter->setClipRect(area);
    QPainterPath mask;
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(area);
    if (!mCurRect.isEmpty()) {
        if (mRoundRadius > 0)
            mask.addRoundedRect(mCurRect, mRoundRadius, mRoundRadius, Qt::AbsoluteSize);
        else
            mask.addRect(mCurRect);
    }
    painter->fillPath(mask, gSet.appearanceMaskColor);
    painter->restore();
}

void TrigerGraphicRectSelectItem::drawRoundedRect(QPainter *painter, QRectF rect, double radius) const
{
    if (radius <= 0) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawRect(rect);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double capped = std::min(radius, std::min(rect.width(), rect.height()) / 2.0);
    painter->drawRoundedRect(rect, capped, capped, Qt::AbsoluteSize);
}

void TrigerGraphicRectSelectItem::drawSelectBoard(QPainter *painter, bool withEdgeMarkers)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    double d = mBorderWidth;
    bool drawn = d > 0;
    // A rounded selection too small for its radius keeps a hairline outline.
    if (qFuzzyIsNull(d) && mRoundRadius > (std::min(mCurRect.width(), mCurRect.height()) - 10.0) / 2.0) {
        d = 1.0;
        drawn = true;
    }
    if (drawn != gLastBorder.drawn || qAbs(d - gLastBorder.width) > 0.1) {
        if (scene())
            scene()->update(mCurRect.adjusted(-10, -10, 10, 10));
        gLastBorder = {drawn, d};
    }
    const QColor color = selectionBorderColor();
    if (drawn) {
        const int penWidth = qRound(d);
        QPen pen(color, penWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const double grow = penWidth / 2.0;
        drawRoundedRect(painter, mCurRect.adjusted(-grow, -grow, grow, grow), mRoundRadius);
    }

    const int anchors = gSet.appearanceAnchorDisplayMode;
    if (!(paintFlags() & QPainterFlag::NoRectSelectionCtrlbox) && mStatus == StatusCustom && !mMoving &&
        mActiveCorner < 0 && anchors != kAnchorsDisabled) {
        const double half = gSet.appearanceSelectionBorderWidth / 2.0;
        const QRectF onBorder = mCurRect.adjusted(-half, -half, half, half);
        const double size = 5.0 * mPixelRatio;
        if (mRoundRadius <= 0)
            ZorBorderCorner::drawRectCornerMarkers(painter, onBorder, size, color, Qt::white);
        if (withEdgeMarkers && anchors == kAnchorsEightDirections)
            ZorBorderCorner::drawRectEdgeMarkers(painter, onBorder, size, color, Qt::white);
    }
    painter->restore();
}
