#include "edititemmagnifier.h"

#include "edititemmeta.h"
#include "magnifierchilditems.h"
#include "markmagnifierconfig.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorsettings.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

const QString kMagnifier = QStringLiteral("Magnifier");
const QString kMagnifierRect = QStringLiteral("MagnifierRect");
const QString kMagnificationValue = QStringLiteral("MagnificationValue");
const QString kZoomType = QStringLiteral("ZoomType");
const QString kLinkType = QStringLiteral("LinkType");
const QString kEraserMark = QStringLiteral("EraserMark");
const QString kShowShadow = QStringLiteral("ShowShadow");
const QString kIsCreated = QStringLiteral("IsCreated");

// Drawing-board mode without round-corner points, sector points or rotation.
constexpr int kMagnifierOptions = EditItemCustomShape::DrawingBoard | EditItemCustomShape::NoRoundCorner
    | EditItemCustomShape::NoSectorHit | EditItemCustomShape::NoRotation;
// Snapshots see only what lies strictly below the magnifier.
constexpr double kSnapshotZLift = 1000.0;
constexpr double kSnapshotZMargin = 0.01;

bool isResizeCursor(Qt::CursorShape shape)
{
    return shape == Qt::SizeVerCursor || shape == Qt::SizeHorCursor || shape == Qt::SizeBDiagCursor
        || shape == Qt::SizeFDiagCursor;
}

bool pointInLensShape(const QPointF &p, const QRectF &lens, bool ellipse)
{
    if (!ellipse)
        return lens.contains(p);
    const double rx = lens.width() / 2;
    const double ry = lens.height() / 2;
    if (rx <= 0 || ry <= 0)
        return false;
    const double x = (p.x() - lens.center().x()) / rx;
    const double y = (p.y() - lens.center().y()) / ry;
    return x * x + y * y <= 1;
}

} // namespace

EditItemMagnifier::EditItemMagnifier(const QPointF &scenePos, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(scenePos, kMagnifier, manager)
{
    init();
    onConfigUpdate();
}

EditItemMagnifier::EditItemMagnifier(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemCustomShape(params, manager)
{
    init();
    setSelectionPen(getParamsPen());
    createChildren();
    afterParamsChanged(ParamsRestored, dumpSaveParams());
}

EditItemMagnifier::~EditItemMagnifier() = default;

void EditItemMagnifier::init()
{
    mOptions = kMagnifierOptions;
    mCreated = false;
    mLensOffset = QPointF();
    if (hasParams(kMagnifierRect)) {
        QMap<QString, QVariant> saved;
        for (const QString &key :
             {kMagnifierRect, kMagnificationValue, kZoomType, kLinkType, kEraserMark, kShowShadow, kIsCreated}) {
            if (hasParams(key))
                saved.insert(key, getParams(key));
        }
        afterParamsChanged(ParamsLoaded, saved);
    }
}

void EditItemMagnifier::createChildren()
{
    if (!mLinkItem)
        mLinkItem = new MagnifierLinkLineItem(this);
    if (!mImageItem)
        mImageItem = new MagnifierImageItem([this] { return getCurrentSourcePixmap(); }, this);
    if (!mBorderItem)
        mBorderItem = new MagnifierSourceBorderItem(this);
}

QSizeF EditItemMagnifier::lensSize() const { return getSelectionRect().size() * mMagnification; }

void EditItemMagnifier::resizeLensAroundCentre()
{
    prepareGeometryChange();
    const QSizeF size = lensSize();
    const QPointF topLeft = mLensRect.topLeft() + QPointF(mLensRect.width(), mLensRect.height()) / 2
        - QPointF(size.width(), size.height()) / 2;
    mLensRect = QRectF(topLeft, size);
}

void EditItemMagnifier::placeLensAtOffset()
{
    prepareGeometryChange();
    const QSizeF size = lensSize();
    mLensRect = QRectF(mLensOffset + getSelectionRect().center() - QPointF(size.width(), size.height()) / 2, size);
}

QPixmap EditItemMagnifier::getCurrentSourcePixmap() const
{
    auto *s = qobject_cast<TrigerGraphicScene *>(scene());
    if (!s)
        return QPixmap();
    return mEraseMarks ? s->getSourcePixmap() : mSnapshot;
}

void EditItemMagnifier::takeSnapshot()
{
    auto *s = qobject_cast<TrigerGraphicScene *>(scene());
    if (!s)
        return;
    if (mEraseMarks) {
        mSnapshot = s->getSourcePixmap();
        return;
    }
    QGraphicsItem *children[] = {mImageItem, mLinkItem, mBorderItem};
    bool wasVisible[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (children[i]) {
            wasVisible[i] = children[i]->isVisible();
            children[i]->hide();
        }
    }
    const double z = zValue();
    setZValue(z + kSnapshotZLift);
    mSnapshot = s->getPixmapWithZValueLimit(z - kSnapshotZMargin, QSize(-1, -1), mapRectToScene(getSelectionRect()));
    setZValue(z);
    for (int i = 0; i < 3; ++i) {
        if (children[i] && wasVisible[i])
            children[i]->show();
    }
}

void EditItemMagnifier::saveMagnifierParams()
{
    const bool first = !hasParams(kMagnificationValue);
    setParams(kMagnifierRect, mLensRect, first);
    setParams(kMagnificationValue, mMagnification, first);
    setParams(kZoomType, mZoomType, first);
    setParams(kLinkType, mLinkType, first);
    setParams(kEraserMark, mEraseMarks, first);
    setParams(kShowShadow, mShowShadow, first);
    setParams(kIsCreated, mCreated, first);
}

// The lens repaints live now and goes back to its device cache once the
// change has been drawn, unless the magnifier is gone by then.
void EditItemMagnifier::refreshImageCache()
{
    if (!mImageItem)
        return;
    mImageItem->setCacheMode(NoCache);
    mImageItem->update();
    QTimer::singleShot(0, [image = mImageItem, alive = std::weak_ptr<int>(mAlive)] {
        if (!alive.expired())
            image->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    });
}

void EditItemMagnifier::afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values)
{
    EditItemCustomShape::afterParamsChanged(type, values);
    if (!mImageItem || !mLinkItem || !mBorderItem)
        return;
    prepareGeometryChange();
    if (values.contains(kMagnificationValue)) {
        double value = values.value(kMagnificationValue).toDouble();
        if (value < 0.001)
            value = mMagnification > 0.001 ? mMagnification : 1.5;
        mMagnification = qMax(value, kMinMagnification);
        if (values.contains(kMagnifierRect)) {
            const QRectF given = values.value(kMagnifierRect).toRectF();
            const QRectF source = getSelectionRect();
            mLensOffset = given.topLeft()
                - (source.center() - QPointF(source.width(), source.height()) * mMagnification / 2);
            placeLensAtOffset();
        }
    } else if (values.contains(kMagnifierRect)) {
        mLensRect = values.value(kMagnifierRect).toRectF();
    }
    mZoomType = values.value(kZoomType, mZoomType).toInt();
    mLinkType = values.value(kLinkType, mLinkType).toInt();
    mEraseMarks = values.value(kEraserMark, mEraseMarks).toBool();
    mShowShadow = values.value(kShowShadow, mShowShadow).toBool();
    mCreated = values.value(kIsCreated, mCreated).toBool();
    if (mCreated && scene())
        takeSnapshot();
    mImageItem->setShadowEnabled(mShowShadow);
    const QGraphicsItem::CacheMode cache = mImageItem->cacheMode();
    mImageItem->setCacheMode(NoCache);
    mImageItem->update();
    mImageItem->setCacheMode(cache);
    refreshChildren();
    refreshBoundRect();
    update();
}

void EditItemMagnifier::onConfigUpdate()
{
    const MarkMagnifierConfig &config = markMagnifierConfig();
    if (config.pathMode != RectMode && config.pathMode != EllipseMode) {
        clearFocus();
        return;
    }
    const double oldMagnification = mMagnification;
    const bool oldEraseMarks = mEraseMarks;
    const int oldLinkType = mLinkType;
    const int oldPathMode = getParamsPathMode();
    const double oldRadius = getParamsRoundRadius();

    QPen pen(QBrush(config.strokeColor()), config.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    setParamsPen(pen);
    setSelectionPen(pen);
    setParamsIsFilling(false);
    setParamsPathMode(config.pathMode);
    if (config.pathMode == RectMode)
        setParamsRoundRadius(config.rectRoundRadius);

    mMagnification = qMax(config.magnificationValue, kMinMagnification);
    mZoomType = config.zoomType;
    mLinkType = config.linkType;
    mEraseMarks = config.eraserMark;
    mShowShadow = config.showShadow;
    if (mImageItem)
        mImageItem->setShadowEnabled(mShowShadow);

    const bool magnificationChanged = mMagnification != oldMagnification;
    const bool eraseChanged = mEraseMarks != oldEraseMarks;
    const bool linkChanged = mLinkType != oldLinkType;
    const bool radiusChanged = getParamsRoundRadius() != oldRadius;
    if (mCreated) {
        if (eraseChanged)
            takeSnapshot();
        if (magnificationChanged)
            resizeLensAroundCentre();
        if (magnificationChanged || eraseChanged || linkChanged || radiusChanged)
            saveMagnifierParams();
        if (linkChanged && !magnificationChanged && !eraseChanged && !radiusChanged) {
            updateLinkLineItemParams();
            updateSourceBorderItemParams();
            if (mLinkItem)
                mLinkItem->update();
            if (mBorderItem)
                mBorderItem->update();
            return;
        }
    }
    refreshBoundRect();
    if (mCreated && (getParamsPathMode() != oldPathMode || radiusChanged)) {
        mCachedLens = QPixmap();
        refreshImageCache();
        if (!hasFocus())
            cacheMagnifierPixmap();
    }
    refreshChildren();
    update();
}

void EditItemMagnifier::coverConfig()
{
    MarkMagnifierConfig &config = markMagnifierConfig();
    const QPen pen = getParamsPen();
    config.setPenWidth(pen.widthF());
    config.setStrokeColor(pen.color());
    config.setPathMode(getParamsPathMode());
    if (config.pathMode == RectMode)
        config.setRectRoundRadius(getParamsRoundRadius());
    config.setMagnificationValue(mMagnification);
    config.setZoomType(mZoomType);
    config.setLinkType(mLinkType);
    config.setEraserMark(mEraseMarks);
    config.setShowShadow(mShowShadow);
}

void EditItemMagnifier::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF oldTopLeft = getSelectionRect().topLeft();
    EditItemCustomShape::globalMouseMoveEvent(event);
    if (!mCreated)
        return;
    prepareGeometryChange();
    const QPointF moved = getSelectionRect().topLeft() - oldTopLeft;
    if (!moved.isNull())
        mLensRect.translate(moved);
    resizeLensAroundCentre();
    if (mImageItem) {
        if (!mEraseMarks)
            takeSnapshot();
        refreshImageCache();
    }
    refreshChildren();
    update();
}

void EditItemMagnifier::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    EditItemCustomShape::globalMouseReleaseEvent(event);
    if (mCreated) {
        resizeLensAroundCentre();
        if (mEraseMarks)
            refreshImageCache();
        else
            takeSnapshot();
        refreshChildren();
        update();
        return;
    }
    mCreated = true;
    createChildren();
    takeSnapshot();
    mMagnification = qMax(markMagnifierConfig().magnificationValue, kMinMagnification);
    mLensOffset = QPointF();
    placeLensAtOffset();
    saveMagnifierParams();
    refreshChildren();
    refreshBoundRect();
    update();
}

void EditItemMagnifier::onShiftWheelEvent(QGraphicsSceneWheelEvent *event)
{
    EditItemCustomShape::onShiftWheelEvent(event);
    if (event->isAccepted())
        refreshChildren();
}

void EditItemMagnifier::onAltWheelEvent(QGraphicsSceneWheelEvent *event)
{
    EditItemCustomShape::onAltWheelEvent(event);
    refreshChildren();
}

QPainterPath EditItemMagnifier::areaShape(const QRectF &rect) const
{
    QPainterPath path;
    if (hasFocus()) {
        const double margin = qMax(2 * kHandleSize * mScaledPixelRatio, getParamsPen().widthF());
        path.addRect(rect.adjusted(-margin, -margin, margin, margin));
    } else if (getParamsPathMode() == EllipseMode) {
        path.addEllipse(rect);
    } else if (getParamsRoundRadius() > 0) {
        path.addRoundedRect(rect, getParamsRoundRadius(), getParamsRoundRadius());
    } else {
        path.addRect(rect);
    }
    return path;
}

QRectF EditItemMagnifier::boundingRect() const
{
    if (!mCreated)
        return EditItemCustomShape::boundingRect();
    const double margin = getParamsPen().widthF() + 30;
    return EditItemCustomShape::boundingRect().united(mLensRect).adjusted(-margin, -margin, margin, margin);
}

QPainterPath EditItemMagnifier::shape() const
{
    if (!mCreated)
        return EditItemCustomShape::shape();
    return areaShape(getSelectionRect()).united(areaShape(mLensRect));
}

void EditItemMagnifier::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!shouldPaintThisItem())
        return;
    // After creation the children draw everything but the solid outline of link type 2.
    if (mCreated && mLinkType != 2)
        return;
    EditItemCustomShape::paint(painter, option, widget);
}

void EditItemMagnifier::paintCtrlBox(QPainter *painter, const QPainterPath &path, bool dashed)
{
    const int display = gSet.markGeometryControlPointDisplay;
    gSet.markGeometryControlPointDisplay = 0;
    EditItemCustomShape::paintCtrlBox(painter, path, dashed);
    gSet.markGeometryControlPointDisplay = display;
}

void EditItemMagnifier::refreshSourcePixmap()
{
    if (!mCreated || !qobject_cast<TrigerGraphicScene *>(scene()))
        return;
    takeSnapshot();
    mCachedLens = QPixmap();
    refreshChildren();
    update();
}

void EditItemMagnifier::setMagnifierChildrenVisible(bool visible)
{
    if (mImageItem)
        mImageItem->setZValue(visible ? 1.0 : -1.0);
}

void EditItemMagnifier::setAllChildrenVisible(QGraphicsScene *scene, bool visible)
{
    if (!scene)
        return;
    for (QGraphicsItem *item : scene->items()) {
        if (auto *magnifier = dynamic_cast<EditItemMagnifier *>(item))
            magnifier->setMagnifierChildrenVisible(visible);
    }
}

void EditItemMagnifier::cacheMagnifierPixmap()
{
    if (!mCreated || mLensRect.isEmpty())
        return;
    const QSize size(qRound(mLensRect.width()), qRound(mLensRect.height()));
    if (size.width() <= 0 || size.height() <= 0)
        return;
    MagnifierLensPainter lens;
    lens.image = getCurrentSourcePixmap();
    lens.imageSourceRect = mEraseMarks ? mapRectToScene(getSelectionRect()) : QRectF();
    lens.lensRect = mLensRect;
    lens.pathMode = getParamsPathMode();
    lens.cornerRadius = getParamsRoundRadius();
    lens.pen = getParamsPen();
    lens.smooth = mZoomType == 1;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.translate(-mLensRect.topLeft());
    lens.paint(&painter);
    painter.end();
    mCachedLens = pixmap;
}

void EditItemMagnifier::updateImageItemParams()
{
    if (!mImageItem)
        return;
    MagnifierImageItem::RenderParams params;
    params.sourceRect = mEraseMarks ? mapRectToScene(getSelectionRect()) : getSelectionRect();
    params.lensRect = mLensRect;
    params.magnification = mMagnification;
    params.pathMode = getParamsPathMode();
    params.cornerRadius = getParamsRoundRadius();
    params.pen = getParamsPen();
    params.focused = hasFocus();
    params.smooth = mZoomType == 1;
    params.eraseMarks = mEraseMarks;
    params.cachedLens = mCachedLens;
    mImageItem->setRenderParams(params);
    mImageItem->setShadowEnabled(mShowShadow);
}

void EditItemMagnifier::updateLinkLineItemParams()
{
    if (!mLinkItem)
        return;
    MagnifierLinkLineItem::RenderParams params;
    const QRectF source = getSelectionRect();
    params.sourceRect = source;
    params.lensRect = mLensRect;
    params.pen = getParamsPen();
    params.sourceRadius = getParamsRoundRadius();
    params.lensRadius = getParamsRoundRadius();
    params.ellipse = getParamsPathMode() == EllipseMode ? 1 : 0;
    static const int kModes[] = {MagnifierLinkLineItem::CentreLine, MagnifierLinkLineItem::CentreLineWithDot,
                                 MagnifierLinkLineItem::EdgeToEdge, MagnifierLinkLineItem::NoLink};
    params.linkMode = mLinkType >= 0 && mLinkType <= 3 ? kModes[mLinkType] : MagnifierLinkLineItem::CentreLine;
    bool visible = mLinkType != 3 && !mLensRect.contains(source);
    if (mLensRect.intersects(source)
        && (mLinkType > 1 || pointInLensShape(source.center(), mLensRect, params.ellipse == 1))) {
        params.linkMode = MagnifierLinkLineItem::NoLink;
        visible = false;
    }
    mLinkItem->setRenderParams(params);
    mLinkItem->setVisible(visible);
}

void EditItemMagnifier::updateSourceBorderItemParams()
{
    if (!mBorderItem)
        return;
    MagnifierSourceBorderItem::RenderParams params;
    params.sourceRect = getSelectionRect();
    params.pen = getParamsPen();
    params.ellipse = getParamsPathMode() == EllipseMode ? 1 : 0;
    params.cornerRadius = getParamsRoundRadius();
    params.linkMode = mLinkType >= 0 && mLinkType <= 3 ? mLinkType + 1 : 1;
    params.created = mCreated;
    params.focused = hasFocus() && mCreated;
    params.thinPen = params.pen.widthF() <= 2;
    mBorderItem->setRenderParams(params);
    mBorderItem->setVisible(mCreated);
}

void EditItemMagnifier::refreshChildren()
{
    updateImageItemParams();
    updateLinkLineItemParams();
    updateSourceBorderItemParams();
}

QVariant EditItemMagnifier::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        if (value.toBool()) {
            mCachedLens = QPixmap();
        } else {
            cacheMagnifierPixmap();
            updateImageItemParams();
        }
    }
    return EditItemCustomShape::itemChange(change, value);
}

void EditItemMagnifier::focusInEvent(QFocusEvent *event)
{
    EditItemCustomShape::focusInEvent(event);
    refreshChildren();
}

void EditItemMagnifier::focusOutEvent(QFocusEvent *event)
{
    EditItemCustomShape::focusOutEvent(event);
    refreshChildren();
}

void EditItemMagnifier::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
        event->ignore();
        return;
    }
    event->accept();
    if (!mCreated)
        return;
    const double step = event->delta() > 0 ? kWheelStep : -kWheelStep;
    const double value = qBound(kMinMagnification, mMagnification + step, kMaxMagnification);
    // Tenths stay exact so that the limits and the stored setting compare equal.
    mMagnification = std::round(value * 10) / 10;
    markMagnifierConfig().setMagnificationValue(mMagnification);
    if (TrigerGraphicEditManage *session = manager())
        session->refreshActionsUI();
    resizeLensAroundCentre();
    saveMagnifierParams();
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditChange(this);
    refreshChildren();
    refreshBoundRect();
    update();
}

void EditItemMagnifier::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    if (mCreated && mBorderItem && mBorderItem->boundingRect().contains(p)) {
        EditItemCustomShape::mousePressEvent(event);
        return;
    }
    if (!isResizeCursor(cursor().shape()) && mCreated && mLensRect.contains(p)) {
        mPressPos = p;
        mPressInLens = true;
        mLensDrag = false;
        event->accept();
        return;
    }
    mPressInLens = false;
    EditItemCustomShape::mousePressEvent(event);
}

void EditItemMagnifier::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    if (mCreated && !mLensDrag && mPressInLens && mLensRect.contains(mPressPos)) {
        const QPointF d = p - mPressPos;
        if (std::abs(d.x()) + std::abs(d.y()) > kDragThreshold)
            mLensDrag = true;
    }
    if (!mLensDrag) {
        EditItemCustomShape::mouseMoveEvent(event);
        return;
    }
    const QRectF before = boundingRect();
    prepareGeometryChange();
    mLensRect.translate(p - mPressPos);
    mPressPos = p;
    refreshChildren();
    if (scene())
        scene()->update(mapRectToScene(before.united(boundingRect())));
    event->accept();
}

void EditItemMagnifier::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mLensDrag) {
        mLensDrag = false;
        mPressInLens = false;
        saveMagnifierParams();
        if (TrigerGraphicEditManage *session = manager())
            session->unredo()->commitEditChange(this);
        event->accept();
        return;
    }
    if (mCreated && mPressInLens && mLensRect.contains(mPressPos) && mLensRect.contains(event->pos())) {
        mPressInLens = false;
        event->ignore();
        return;
    }
    mPressInLens = false;
    EditItemCustomShape::mouseReleaseEvent(event);
    if (mCreated) {
        refreshChildren();
        update();
    }
}

void EditItemMagnifier::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mCreated || !mLensRect.contains(event->pos())) {
        EditItemCustomShape::mouseDoubleClickEvent(event);
        return;
    }
    TrigerGraphicEditManage *session = manager();
    if (session && qobject_cast<TrigerGraphicScene *>(scene()) && session->runViewLeftDoubleClickAction())
        event->accept();
    else
        event->ignore();
}

void EditItemMagnifier::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemMagnifier(pos, session);
    };
    meta->createInRect = [](TrigerGraphicEditManage *session, const QRectF &rect) -> EditItem * {
        auto *item = new EditItemMagnifier(rect.topLeft(), session);
        item->setEndPoint(rect.bottomRight());
        return item;
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemMagnifier(params, session);
    };
}
