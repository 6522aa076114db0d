// How the capture selection draws itself over the frozen desktop: the dimmed
// surroundings, the border and anchors of a rectangle, the outline of a
// free-hand or polygon region and of a region being added or cut, the
// corner-radius adjusters, the guide lines and the effect preview.

#include "trigergraphicrectselectitem.h"
#include "trigergraphicrectselectitem_p.h"

#include "regionoperations.h"
#include "sceneexport.h"
#include "screenshotview.h"
#include "trigergraphicscene.h"
#include "zorbelicon.h"
#include "zorbordercorner.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <algorithm>

using namespace ZorSelectLog;

namespace {

constexpr int kAnchorsDisabled = 0;
constexpr int kAnchorsEightDirections = 2;
constexpr int kShadowEffectModule = 1;
constexpr double kSlowMaskUpdateMs = 7.0;

// The last border appearance drawn by any selection item: when it changes,
// the area round the border needs one more repaint.
struct BorderAppearance {
    bool drawn = false;
    double width = -1.0;
};
BorderAppearance gLastBorder;

// Corner-radius label: a dark box with the adjuster glyph and the value.
constexpr ushort kCornerRadiusGlyph = 0xE6A5;
constexpr double kLabelGap = 12.0;
constexpr double kLabelHeight = 34.0;
constexpr double kLabelIconWidth = 18.0;
constexpr double kLabelTextGap = 5.0;
constexpr double kLabelExtraWidth = 47.0;
constexpr int kLabelFontPixelSize = 15;
constexpr int kLabelIconSize = 27;

QColor themeColor(const char *token)
{
    return ZorStyleTheme::instance()->color(QString::fromLatin1(token));
}

QPen roundPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void drawPointDiscs(QPainter *painter, const QVector<QPointF> &points, const QColor &color, double radius)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    for (const QPointF &p : points)
        painter->drawEllipse(p, radius, radius);
    painter->setBrush(Qt::NoBrush);
}

// Free-hand and polygon modes, a region and a region edit draw as regions.
bool drawsRegion(ZorMultiScreenShot::SelectMode mode, bool hasRegion, ZorMultiScreenShot::RegionOperation operation)
{
    return ZorMultiScreenShot::isPathSelectMode(mode) || hasRegion || operation != ZorMultiScreenShot::RegionNone;
}

QSize ceilSize(const QSizeF &size) { return QSize(qCeil(size.width()), qCeil(size.height())); }

} // namespace

// ---------------------------------------------------------------------------
// Small operations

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

bool TrigerGraphicRectSelectItem::shouldShowCornerAdjuster() const
{
    if (mStatus != StatusCustom || mEditMode || !gSet.screenshotEnableRoundRect)
        return false;
    double inset = mRoundRadius;
    if (mActiveCorner < 0)
        inset = std::max(inset, 16.0 * mPixelRatio);
    return mCurRect.width() - 2.0 * inset >= 128.0 && mCurRect.height() - 2.0 * inset >= 128.0;
}

void TrigerGraphicRectSelectItem::connectOverlay()
{
    if (mView) {
        connect(mView, &ScreenShotView::sigPreviewShadowBoard, this,
                &TrigerGraphicRectSelectItem::setPreviewShadowOrBoard, Qt::UniqueConnection);
        connect(mView, &ScreenShotView::sigUpdatePreviewShadowBoard, this,
                &TrigerGraphicRectSelectItem::updateShadowOrBoard, Qt::UniqueConnection);
    }
    if (TrigerGraphicScene *s = triggerScene())
        connect(s, &TrigerGraphicScene::sigSceneMouseUpdate, this, &TrigerGraphicRectSelectItem::onMousePointUpdate,
                Qt::UniqueConnection);
}

void TrigerGraphicRectSelectItem::resetOverlayDrawing()
{
    mFreeSelectBuilder.clear();
    mPolygonSelectBuilder.clear();
    mRegionEditBasePath = QPainterPath();
    mFreeSelectPreviewMaskImage = QImage();
    mFreeSelectPreviewMaskPos = mFreeSelectPrevPoint = mFreeSelectCurPoint = QPointF();
    mFreeSelectBorderPixmap = QPixmap();
    mFreeSelectBorderPixmapPos = QPointF();
    mFreeSelectBorderPixmapPath = QPainterPath();
}

// ---------------------------------------------------------------------------
// The drawing

void TrigerGraphicRectSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Each monitor's view draws the selection's device pixels at its own
    // monitor's ratio: a selection across monitors lies under the pointer on
    // both.
    const QWindow *window = widget ? widget->window()->windowHandle() : nullptr;
    const QScopedValueRollback<QRectF> onThisMonitor(
        mCurRect, window && window->screen() ? rectOnMonitorOf(window->screen()->geometry().topLeft()) : mCurRect);
    const int flags = paintFlags();
    if (mStatus == StatusNone || (flags & QPainterFlag::NoRectSelection))
        return;
    if (!(flags & QPainterFlag::NoRectSelectionMask) && (!viewIsQuickShot() || viewQuickShotShowsMask()))
        drawExcludeRectMask(painter, option ? option->exposedRect : boundingRect());

    if (mStatus == StatusCustom && mPreviewShadowBoardState == 1) {
        if (mPathPainter) {
            mPathPainter->setPath(getCurPath());
            painter->save();
            mPathPainter->draw(painter);
            painter->restore();
        }
        return;
    }

    const bool regionEdit = mRegionOperation != ZorMultiScreenShot::RegionNone;
    if (mCurRect.isEmpty()) {
        const bool drawing = regionEdit || !mFreeSelectBuilder.isEmpty() || !mPolygonSelectBuilder.isEmpty();
        if (drawing && drawsRegion(mSelectMode, hasFreeSelectPath(), mRegionOperation))
            drawFreeSelectBoard(painter);
        return;
    }

    if (isShiftHoldDown() && mRectSelection.activeHandle == RectSelection::HandleInside)
        drawMoveGuide(painter);
    else if (!(flags & QPainterFlag::NoRectSelectionMouseIndicatorLine) && mShowAuxiliary)
        drawAuxiliary(painter);
    const bool withEdgeMarkers = mStatus == StatusCustom && !mMoving && mCurRect.width() > mSizeLabelMinSide &&
                                 mCurRect.height() > mSizeLabelMinSide &&
                                 !(flags & QPainterFlag::NoRectSelectionCtrlbox);
    drawSelectBoard(painter, withEdgeMarkers);
}

QPainterPath TrigerGraphicRectSelectItem::getDrawingFreeSelectScenePath() const
{
    const bool polygon = mSelectMode == ZorMultiScreenShot::SelectPolygon;
    if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
        QPainterPath shape;
        if (ZorMultiScreenShot::isRectSelectMode(mSelectMode)) {
            if (!mCurRect.isEmpty())
                shape.addRect(mCurRect);
        } else {
            shape = polygon ? mPolygonSelectBuilder.previewPath() : mFreeSelectBuilder.previewFillPath();
        }
        return ZorMultiScreenShot::ApplyRegionOperation(mRegionEditBasePath, shape, mRegionOperation);
    }
    if (hasFreeSelectPath())
        return mFreeSelectPath.translated(mCurRect.topLeft());
    return polygon ? mPolygonSelectBuilder.previewPath() : mFreeSelectBuilder.previewFillPath();
}

void TrigerGraphicRectSelectItem::drawExcludeRectMask(QPainter *painter, const QRectF &exposed)
{
    const bool regionLike = drawsRegion(mSelectMode, hasFreeSelectPath(), mRegionOperation);
    QRectF area = boundingRect();
    if (!exposed.isEmpty())
        area = area.intersected(exposed);
    if (area.isEmpty())
        return;
    const QColor maskColor = gSet.appearanceMaskColor;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, mRoundRadius > 0 || regionLike);
    painter->setClipRect(area);
    if (!regionLike) {
        QPainterPath mask;
        mask.setFillRule(Qt::OddEvenFill);
        mask.addRect(area);
        if (!mCurRect.isEmpty()) {
            if (mRoundRadius > 0)
                mask.addRoundedRect(mCurRect, mRoundRadius, mRoundRadius, Qt::AbsoluteSize);
            else
                mask.addRect(mCurRect);
        }
        painter->fillPath(mask, maskColor);
        painter->restore();
        return;
    }

    const QPainterPath drawing = getDrawingFreeSelectScenePath();
    if (drawing.isEmpty()) {
        painter->fillRect(area, maskColor);
    } else if (!hasFreeSelectPath() && mRegionOperation == ZorMultiScreenShot::RegionNone) {
        // A shape still being drawn: the cached mask spares re-filling the
        // whole dimmed desktop on every mouse move.
        if (mFreeSelectPreviewMaskImage.isNull()) {
            QPainterPath all;
            all.addRect(drawing.boundingRect());
            refreshFreeSelectPreviewMaskImage(all);
        }
        // Whole pixels, so that the image is copied and never resampled.
        const QRectF pixels(area.toAlignedRect());
        if (!mFreeSelectPreviewMaskImage.isNull())
            painter->drawImage(pixels, mFreeSelectPreviewMaskImage, pixels.translated(-mFreeSelectPreviewMaskPos));
    } else {
        // A finished region or an edit is filled directly: the desktop-sized
        // cache of the shape being drawn is no longer needed.
        mFreeSelectPreviewMaskImage = QImage();
        QPainterPath mask;
        mask.setFillRule(Qt::OddEvenFill);
        mask.addRect(area);
        mask.addPath(drawing);
        painter->fillPath(mask, maskColor);
    }
    painter->restore();
}

QRectF TrigerGraphicRectSelectItem::refreshFreeSelectPreviewMaskImage(const QPainterPath &dirty)
{
    const QPainterPath drawing = getDrawingFreeSelectScenePath();
    QRectF bounds = boundingRect();
    if (bounds.isEmpty())
        bounds = drawing.boundingRect();
    const QSize size = ceilSize(bounds.size());
    if (drawing.isEmpty() || size.width() < 1 || size.height() < 1) {
        mFreeSelectPreviewMaskImage = QImage();
        mFreeSelectPreviewMaskPos = mFreeSelectPrevPoint = mFreeSelectCurPoint = QPointF();
        return QRectF();
    }

    // Within `clip`, the mask colour again and the shape cut out of it: the
    // refill brings the dimming back where a shape shrank.
    const auto cutOut = [&](const QRectF &clip) {
        QPainter p(&mFreeSelectPreviewMaskImage);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(-mFreeSelectPreviewMaskPos);
        p.setClipRect(clip);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(clip, gSet.appearanceMaskColor);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(drawing, Qt::black);
    };

    if (!mFreeSelectPreviewMaskImage.isNull() && mFreeSelectPreviewMaskImage.size() == size &&
        mFreeSelectPreviewMaskPos == bounds.topLeft()) {
        QPainterPath inBounds;
        inBounds.addRect(bounds);
        const QRectF changed = dirty.intersected(inBounds).boundingRect();
        if (changed.isEmpty())
            return QRectF();
        QElapsedTimer timer;
        timer.start();
        cutOut(changed.toAlignedRect());
        const double ms = timer.nsecsElapsed() / 1.0e6;
        if (ms > kSlowMaskUpdateMs) {
            const QRectF pathBounds = drawing.boundingRect();
            qWarning().noquote() << "[TrigerGraphicRectSelectItem::refreshFreeSelectPreviewMaskImage] Free select "
                                    "preview mask slow"
                                 << "ms:" << ms << "dirtyArea:"
                                 << QStringLiteral("%1x%2").arg(changed.width()).arg(changed.height())
                                 << "pathArea:"
                                 << QStringLiteral("%1x%2").arg(pathBounds.width()).arg(pathBounds.height())
                                 << "points:" << mFreeSelectBuilder.pointCount()
                                 << "previewElements:" << mFreeSelectBuilder.previewElementCount();
        }
        return changed;
    }

    mFreeSelectPreviewMaskImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    mFreeSelectPreviewMaskImage.fill(gSet.appearanceMaskColor);
    mFreeSelectPreviewMaskPos = bounds.topLeft();
    cutOut(QRectF(bounds.topLeft(), QSizeF(size)));
    return bounds;
}

void TrigerGraphicRectSelectItem::refreshFreeSelectBorderPixmap()
{
    mFreeSelectBorderPixmap = QPixmap();
    mFreeSelectBorderPixmapPos = QPointF();
    mFreeSelectBorderPixmapPath = mFreeSelectPath;
    if (!hasFreeSelectPath())
        return;
    const QPen pen = roundPen(selectionBorderColor(), std::max<double>(qRound(mBorderWidth), 1));
    const QRectF bounds = mFreeSelectPath.boundingRect();
    const double margin = std::ceil(pen.widthF() / 2.0) + 2.0;
    const QSize size = ceilSize(bounds.size() + QSizeF(2 * margin, 2 * margin));
    if (size.width() < 1 || size.height() < 1)
        return;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    mFreeSelectBorderPixmapPos = bounds.topLeft() - QPointF(margin, margin);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(-mFreeSelectBorderPixmapPos);
    p.strokePath(mFreeSelectPath, pen);
    p.end();
    mFreeSelectBorderPixmap = pixmap;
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
    if (drawsRegion(mSelectMode, hasFreeSelectPath(), mRegionOperation)) {
        drawFreeSelectBoard(painter);
        return;
    }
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
    if (shouldShowCornerAdjuster() && mHoverCorner >= 0)
        drawCornerAdjusters(painter, mCurRect);
    painter->restore();
}

void TrigerGraphicRectSelectItem::drawCornerAdjusters(QPainter *painter, const QRectF &rect)
{
    const int k = mHoverCorner;
    if (k < 0 || k > 3)
        return;
    const double s = 10.0 * mPixelRatio;
    double inset = mRoundRadius;
    if (mActiveCorner < 0)
        inset = std::max(inset, 16.0 * mPixelRatio);
    const bool right = k == 1 || k == 2;
    const bool bottom = k == 2 || k == 3;
    const QPointF c(right ? rect.right() - inset : rect.left() + inset,
                    bottom ? rect.bottom() - inset : rect.top() + inset);
    const QColor color = selectionBorderColor();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::white);
    painter->drawEllipse(c, s / 2.0, s / 2.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(c, s / 8.0, s / 8.0);

    const bool near = QLineF(sceneMousePos(), c).length() <= 8.0 * mPixelRatio + s;
    if (near || mActiveCorner == k) {
        const QString text = QString::number(qRound(mRoundRadius));
        QFont font = painter->font();
        font.setPixelSize(kLabelFontPixelSize);
        const double t = QFontMetricsF(font).horizontalAdvance(text);
        const double width = t + kLabelExtraWidth;
        const double left = right ? c.x() - kLabelGap - width : c.x() + kLabelGap;
        QRectF box(left, c.y() - kLabelHeight / 2.0, width, kLabelHeight);
        const QRectF bounds = boundingRect();
        if (!bounds.isEmpty()) {
            box.moveLeft(std::max(bounds.left(), std::min(box.left(), bounds.right() - box.width())));
            box.moveTop(std::max(bounds.top(), std::min(box.top(), bounds.bottom() - box.height())));
        }
        painter->setBrush(QColor(40, 40, 40, 220));
        painter->drawRoundedRect(box, 8, 8);

        if (mCornerAdjusterPixmap.isNull())
            mCornerAdjusterPixmap = ZorbelIcon::Pixmap(QChar(kCornerRadiusGlyph), Qt::white, kLabelIconSize);
        const QRectF iconCell(box.left() + kLabelGap, box.top(), kLabelIconWidth, kLabelHeight);
        const QSizeF iconSize = QSizeF(mCornerAdjusterPixmap.size()) / mCornerAdjusterPixmap.devicePixelRatioF();
        QRectF iconRect(QPointF(), iconSize);
        iconRect.moveCenter(iconCell.center());
        painter->drawPixmap(iconRect, mCornerAdjusterPixmap, QRectF(mCornerAdjusterPixmap.rect()));

        painter->setFont(font);
        painter->setPen(Qt::white);
        const QRectF textCell(box.left() + kLabelGap + kLabelIconWidth + kLabelTextGap, box.top(), t + 2.0,
                              kLabelHeight);
        painter->drawText(textCell, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

void TrigerGraphicRectSelectItem::drawFreeSelectBoard(QPainter *painter)
{
    const bool regionEdit = mRegionOperation != ZorMultiScreenShot::RegionNone;
    if (!hasFreeSelectPath() && mFreeSelectBuilder.isEmpty() && mPolygonSelectBuilder.isEmpty() &&
        mCurRect.isEmpty() && !regionEdit)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double w = mBorderWidth;
    const QColor borderColor = selectionBorderColor();
    const QPen borderPen = roundPen(borderColor, std::max<double>(qRound(w), 1));
    painter->setPen(borderPen);
    painter->setBrush(Qt::NoBrush);
    const double discRadius = std::max(w + 1.0, 2.0);
    const double operationWidth = std::max<double>(qRound(w), 2);

    if (regionEdit) {
        if (!mRegionEditBasePath.isEmpty())
            painter->strokePath(mRegionEditBasePath, borderPen);
        const QColor op = themeColor(mRegionOperation == ZorMultiScreenShot::RegionUnite ? "success/success"
                                                                                          : "danger/danger");
        if (ZorMultiScreenShot::isRectSelectMode(mSelectMode)) {
            QPen pen(op, operationWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            if (mSelectMode == ZorMultiScreenShot::SelectWindow)
                pen.setStyle(Qt::DashLine);
            painter->setPen(pen);
            if (!mCurRect.isEmpty())
                painter->drawRect(mCurRect);
        } else if (mSelectMode == ZorMultiScreenShot::SelectPolygon) {
            painter->strokePath(mPolygonSelectBuilder.previewPath(), roundPen(op, operationWidth));
            drawPointDiscs(painter, mPolygonSelectBuilder.points(), op, discRadius);
        } else {
            const QPen pen = roundPen(op, operationWidth);
            painter->strokePath(mFreeSelectBuilder.committedStrokePath(), pen);
            painter->strokePath(mFreeSelectBuilder.tailStrokePath(), pen);
        }
    } else if (hasFreeSelectPath()) {
        if (mFreeSelectBorderPixmap.isNull() || mFreeSelectBorderPixmapPath != mFreeSelectPath)
            refreshFreeSelectBorderPixmap();
        if (!mFreeSelectBorderPixmap.isNull()) {
            const QPointF at = mCurRect.topLeft() + mFreeSelectBorderPixmapPos;
            painter->drawPixmap(QPoint(qRound(at.x()), qRound(at.y())), mFreeSelectBorderPixmap);
        }
    } else if (mSelectMode == ZorMultiScreenShot::SelectPolygon) {
        painter->strokePath(mPolygonSelectBuilder.previewPath(), borderPen);
        drawPointDiscs(painter, mPolygonSelectBuilder.points(), borderColor, discRadius);
    } else if (!mFreeSelectBuilder.committedStrokePath().isEmpty() || !mFreeSelectBuilder.tailStrokePath().isEmpty()) {
        painter->strokePath(mFreeSelectBuilder.committedStrokePath(), borderPen);
        painter->strokePath(mFreeSelectBuilder.tailStrokePath(), borderPen);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// Guide lines

void TrigerGraphicRectSelectItem::drawAuxiliary(QPainter *painter)
{
    const QRectF b = boundingRect();
    const int flags = gSet.screenshotAuxiliaryItem;
    painter->save();
    if (flags & kSelectionGuideFlags) {
        QPen pen(selectionBorderColor(), std::max(mIndicatorMinWidth, mBorderWidth));
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        const QRectF e = warpForDrawRect(mCurRect);
        if (flags & kSelectionBorderLine) {
            for (double x : {e.left(), e.right()})
                painter->drawLine(QPointF(x, b.top()), QPointF(x, b.bottom()));
            for (double y : {e.top(), e.bottom()})
                painter->drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        }
        if (flags & kSelectionCenterLine) {
            painter->drawLine(QPointF(e.center().x(), b.top()), QPointF(e.center().x(), b.bottom()));
            painter->drawLine(QPointF(b.left(), e.center().y()), QPointF(b.right(), e.center().y()));
        }
        if (flags & kRuleOfThirdsGrid) {
            const QRectF r = mCurRect;
            for (double f : {1.0 / 3.0, 2.0 / 3.0}) {
                painter->drawLine(QPointF(r.left() + f * r.width(), r.top()),
                                  QPointF(r.left() + f * r.width(), r.bottom()));
                painter->drawLine(QPointF(r.left(), r.top() + f * r.height()),
                                  QPointF(r.right(), r.top() + f * r.height()));
            }
        }
    }
    if (flags & kMouseIndicatorLine) {
        const QPointF m = sceneMousePos();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Qt::white, 1));
        // Inverting what lies under the line keeps it visible on any picture;
        // only the raster engine knows raster operations.
        if (painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster)
            painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
        painter->drawLine(QPointF(b.left(), m.y()), QPointF(b.right(), m.y()));
        painter->drawLine(QPointF(m.x(), b.top()), QPointF(m.x(), b.bottom()));
    }
    painter->restore();
}

void TrigerGraphicRectSelectItem::drawMoveGuide(QPainter *painter)
{
    const QRectF b = boundingRect();
    const QRectF e = warpForDrawRect(mRectSelection.rect().normalized());
    QPen pen(selectionBorderColor(), mBorderWidth);
    pen.setStyle(Qt::DashLine);
    painter->save();
    painter->setPen(pen);
    for (const QPointF &c : {e.topLeft(), e.topRight(), e.bottomLeft(), e.bottomRight()}) {
        const bool top = qFuzzyCompare(c.y(), e.top());
        const bool left = qFuzzyCompare(c.x(), e.left());
        painter->drawLine(c, QPointF(c.x(), top ? b.top() : b.bottom()));
        painter->drawLine(c, QPointF(left ? b.left() : b.right(), c.y()));
    }
    painter->restore();
}

void TrigerGraphicRectSelectItem::setShowAuxiliary(bool show)
{
    mShowAuxiliary = show;
    update();
}

void TrigerGraphicRectSelectItem::updateRectIndicatorLine(QRectF oldRect, QRectF newRect)
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    const QRectF b = boundingRect();
    const double g = std::max(mIndicatorMinWidth, mBorderWidth) * 5.0;
    const auto column = [&](double x) { s->update(QRectF(x - g, b.top() - g, 2 * g, b.height() + 2 * g)); };
    const auto row = [&](double y) { s->update(QRectF(b.left() - g, y - g, b.width() + 2 * g, 2 * g)); };
    for (const QRectF &r : {oldRect, newRect}) {
        if (r.isNull())
            continue;
        for (double x : {r.left(), r.center().x(), r.right()})
            column(x);
        for (double y : {r.top(), r.center().y(), r.bottom()})
            row(y);
        if (gSet.screenshotAuxiliaryItem & kRuleOfThirdsGrid) {
            for (double f : {1.0 / 3.0, 2.0 / 3.0}) {
                s->update(QRectF(r.left() + f * r.width() - g, r.top() - g, 2 * g, r.height() + 2 * g));
                s->update(QRectF(r.left() - g, r.top() + f * r.height() - g, r.width() + 2 * g, 2 * g));
            }
        }
    }
}

void TrigerGraphicRectSelectItem::updateMouseIndicatorLine(QPointF oldPos, QPointF newPos)
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    const QRectF b = boundingRect();
    const double g = std::max(mIndicatorMinWidth, mBorderWidth) * 5.0;
    for (const QPointF &p : {oldPos, newPos}) {
        s->update(QRectF(b.left() - g, p.y() - g, b.width() + 2 * g, 2 * g));
        s->update(QRectF(p.x() - g, b.top() - g, 2 * g, b.height() + 2 * g));
    }
}

void TrigerGraphicRectSelectItem::onMousePointUpdate(QPointF newPos, QPointF oldPos)
{
    if (mShowAuxiliary && (gSet.screenshotAuxiliaryItem & kMouseIndicatorLine))
        updateMouseIndicatorLine(oldPos, newPos);
}

// ---------------------------------------------------------------------------
// Effect preview

void TrigerGraphicRectSelectItem::setPreviewShadowOrBoard(bool enable)
{
    if (!enable) {
        mPathPainter.reset();
        mPreviewShadowBoardState = 0;
        update();
        return;
    }
    if (!mPathPainter) {
        if (gSet.postProcessShotModules == kShadowEffectModule)
            mPathPainter = std::make_unique<ZorPathPainterBlur>();
        else
            mPathPainter = std::make_unique<ZorPathPainterOutside>();
    }
    mPreviewShadowBoardState = 1;
    updateShadowOrBoard();
}

void TrigerGraphicRectSelectItem::updateShadowOrBoard()
{
    if (!mPathPainter)
        return;
    double x = 0.0;
    if (gSet.postProcessShotModules == kShadowEffectModule) {
        auto *blur = dynamic_cast<ZorPathPainterBlur *>(mPathPainter.get());
        if (!blur) {
            mPathPainter = std::make_unique<ZorPathPainterBlur>();
            blur = static_cast<ZorPathPainterBlur *>(mPathPainter.get());
        }
        blur->setColor(gSet.postProcessBlurColor);
        blur->setRadius(gSet.postProcessBlurStrength);
        x = gSet.postProcessBlurStrength;
    } else {
        auto *outside = dynamic_cast<ZorPathPainterOutside *>(mPathPainter.get());
        if (!outside) {
            mPathPainter = std::make_unique<ZorPathPainterOutside>();
            outside = static_cast<ZorPathPainterOutside *>(mPathPainter.get());
        }
        outside->setColor(gSet.postProcessBorderColor);
        outside->setWidth(gSet.postProcessBorderStrength);
        x = gSet.postProcessBorderStrength;
    }
    update(mCurRect.adjusted(-2 * x, -2 * x, 2 * x, 2 * x));
}
