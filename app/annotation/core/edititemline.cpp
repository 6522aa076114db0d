#include "edititemline.h"

#include "embedtextpaths.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorarrow.h"
#include "zorcursor.h"
#include "zorlinepath.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "sceneexport.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QLineF>
#include <QPainter>
#include <QVector2D>

#include <algorithm>

const QString EditItemLine::kPen = QStringLiteral("Pen");
const QString EditItemLine::kFillPath = QStringLiteral("FillPath");
const QString EditItemLine::kPtList = QStringLiteral("PtList");
const QString EditItemLine::kEmbedText = QStringLiteral("EmbedText");
const QString EditItemLine::kLineShape = QStringLiteral("LineShape");
const QString EditItemLine::kStraightCurveMode = QStringLiteral("StraightCurveMode");
const QString EditItemLine::kStartArrowType = QStringLiteral("StartArrowType");
const QString EditItemLine::kEndArrowType = QStringLiteral("EndArrowType");
const QString EditItemLine::kMidCtrlPoint = QStringLiteral("MidCtrlPoint");
const QString EditItemLine::kMarkBlendMode = QStringLiteral("MarkBlendMode");

namespace {

// Side of a point handle in view units.
constexpr double kCtrlPointSize = 8;

double projectionDistance(const QPointF &point, const QPointF &a, const QPointF &b)
{
    const QVector2D p(point), u(a), v(b);
    const QVector2D segment = v - u;
    const float lengthSquared = segment.lengthSquared();
    float t = lengthSquared > 0 ? QVector2D::dotProduct(p - u, segment) / lengthSquared : 0.f;
    t = qBound(0.f, t, 1.f);
    return (p - (u + segment * t)).length();
}

} // namespace

EditItemLine::EditItemLine(const QPointF &point, const QString &editTypeName, TrigerGraphicEditManage *manager)
    : EditItem(editTypeName, manager)
    , QGraphicsItem(manager)
{
    setFlag(ItemIsFocusable, true);
    setParamsPtList({point});
    mAnchorPoint = point;
    mCurrentPoint = point;
    setState(Creating);
}

EditItemLine::EditItemLine(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItem(manager)
    , QGraphicsItem(manager)
{
    setFlag(ItemIsFocusable, true);
    setCacheMode(DeviceCoordinateCache);
    loadSaveParams(params);
    setState(Finished);
}

EditItemLine::~EditItemLine() { destroyEmbedTexts(); }

void EditItemLine::destroyEmbedTexts()
{
    delete mEmbedTexts;
    mEmbedTexts = nullptr;
}

QVector<QPointF> EditItemLine::getParamsPtList() const { return getParams(kPtList).value<QVector<QPointF>>(); }

void EditItemLine::setParamsPtList(const QVector<QPointF> &points)
{
    initQVariantUtils();
    setParams(kPtList, QVariant::fromValue(points));
}

QPen EditItemLine::getParamsPen() const { return getParams(kPen).value<QPen>(); }
void EditItemLine::setParamsPen(const QPen &pen) { setParams(kPen, QVariant::fromValue(pen)); }

int EditItemLine::getStraightCurveMode() const
{
    return hasParams(kStraightCurveMode) ? getParams(kStraightCurveMode).toInt() : 0;
}

QPointF EditItemLine::getParamsMidCtrlPoint() const { return getParams(kMidCtrlPoint).toPointF(); }
void EditItemLine::setParamsMidCtrlPoint(const QPointF &point) { setParams(kMidCtrlPoint, point); }
QByteArray EditItemLine::getParamsEmbedText() const { return getParams(kEmbedText).toByteArray(); }
void EditItemLine::setParamsEmbedText(const QByteArray &bytes) { setParams(kEmbedText, bytes); }

QRectF EditItemLine::limitRect() const
{
    TrigerGraphicEditManage *session = manager();
    return session ? session->contentLimitRect() : QRectF();
}

QPointF EditItemLine::limitPointToRect(const QRectF &rect, const QPointF &anchor, const QPointF &point)
{
    if (rect.contains(point))
        return point;
    if (rect.contains(anchor))
        return nearestRectEdgeCrossing(anchor, point, rect);
    return QPointF(qBound(rect.left(), point.x(), rect.right()), qBound(rect.top(), point.y(), rect.bottom()));
}

QPointF EditItemLine::snapped(const QPointF &point, const QPointF &base, bool shiftHeld) const
{
    return shouldSnapAngle(shiftHeld) ? adjustPointToNearestAngle(base, point, 45) : point;
}

double EditItemLine::handleSize() const { return kCtrlPointSize * mScaledPixelRatio; }

bool EditItemLine::showsHandles() const
{
    return !(QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoItemBoard);
}

void EditItemLine::afterParamsChanged(ParamsChangedType, const QMap<QString, QVariant> &)
{
    if (hasParams(kEmbedText))
        embedTextPaths()->loadData(getParamsEmbedText());
    else
        destroyEmbedTexts();
    updatePath();
}

void EditItemLine::generatePath(const QVector<QPointF> &points)
{
    mLinePath = QPainterPath();
    if (points.isEmpty())
        return;
    const bool creating = mState == Creating;
    if (getStraightCurveMode() == 1 && (points.size() > 2 || (points.size() == 2 && creating))) {
        QVector<QPointF> curve = points;
        if (creating)
            curve.append(mCurrentPoint);
        mLinePath = GenerateCurvePath(curve, 0.5, nullptr, nullptr);
        return;
    }
    mLinePath.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        mLinePath.lineTo(points.at(i));
    if (creating)
        mLinePath.lineTo(mCurrentPoint);
}

void EditItemLine::updatePath()
{
    const QPen pen = getParamsPen();
    const QVector<QPointF> points = getParamsPtList();
    generatePath(points);
    QPainterPath hit;
    if (!mLinePath.isEmpty())
        hit = ShapeFromPath(mLinePath, pen);
    if (!mHeadPath.isEmpty())
        hit = hit.united(mHeadPath);
    hit.setFillRule(Qt::WindingFill);
    const double side = handleSize() + pen.widthF();
    auto addSquare = [&hit, side](const QPointF &center) {
        hit.addRect(QRectF(center.x() - side / 2, center.y() - side / 2, side, side));
    };
    for (const QPointF &point : points)
        addSquare(point);
    if (mState == Creating && mHoverPoint.x() > 0)
        addSquare(mHoverPoint);
    if (mEmbedTexts) {
        for (const EmbedTextPath *text : mEmbedTexts->paths()) {
            hit = hit.united(text->boundPath);
            if (!mLinePath.isEmpty())
                mLinePath = mLinePath.subtracted(text->boundPath);
            if (!mHeadPath.isEmpty())
                mHeadPath = mHeadPath.subtracted(text->boundPath);
        }
    }
    adjustShape(hit);
    mHitShape = hit;
    prepareGeometryChange();
    mBoundRect = mHitShape.boundingRect();
    update();
}

EmbedTextPaths *EditItemLine::embedTextPaths()
{
    if (!mEmbedTexts) {
        mEmbedTexts = new EmbedTextPaths(getParamsPen().widthF(), this);
        mEmbedTexts->setChangedCallback([this] {
            updatePath();
            setParamsEmbedText(mEmbedTexts->toData());
            if (TrigerGraphicEditManage *session = manager())
                session->unredo()->commitEditChange(this);
        });
    }
    return mEmbedTexts;
}

void EditItemLine::updateEmbedTextPaths()
{
    if (!mEmbedTexts)
        return;
    for (EmbedTextPath *text : mEmbedTexts->paths()) {
        QPointF center = text->center;
        double angle = text->angle;
        getLineCenterAndAngle(text->id, center, angle);
        text->updateLine(center, angle);
    }
    setParamsEmbedText(mEmbedTexts->toData());
}

void EditItemLine::getLineCenterAndAngle(int segment, QPointF &center, double &angle) const
{
    const QVector<QPointF> points = getParamsPtList();
    if (segment < 0 || segment >= points.size() - 1)
        return;
    const QLineF line(points.at(segment), points.at(segment + 1));
    center = line.center();
    angle = line.angle();
}

void EditItemLine::setState(int state)
{
    const int previous = mState;
    mState = state;
    if (state == Finished) {
        if (getParamsPtList().size() == 1) {
            deleteThisItem();
            return;
        }
        if (previous == Creating) {
            if (TrigerGraphicEditManage *session = manager())
                session->unredo()->commitEditNew(this);
        }
        prepareGeometryChange();
        setAcceptHoverEvents(true);
    } else if (state == Creating) {
        setAcceptHoverEvents(true);
        prepareGeometryChange();
    }
    updatePath();
    if (gSet.markSecondaryEditing == 2 && mState == Finished)
        clearFocus();
}

void EditItemLine::addPointToPath(QPointF point)
{
    QVector<QPointF> points = getParamsPtList();
    const QRectF limit = limitRect();
    if (limit.width() > 0 && limit.height() > 0 && !points.isEmpty())
        point = limitPointToRect(limit, points.last(), point);
    if (!points.isEmpty() && QLineF(points.last(), point).length() <= 2)
        return;
    points.append(point);
    mAnchorPoint = point;
    setParamsPtList(points);
    if (points.size() == mMaxPointCount && mState == Creating)
        setState(Finished);
    else
        updatePath();
}

int EditItemLine::detectAdjustFlag(const QPointF &scenePoint) const
{
    const QVector<QPointF> points = getParamsPtList();
    for (int i = 0; i < points.size(); ++i) {
        if (QLineF(points.at(i), scenePoint).length() < handleSize())
            return i;
    }
    return mHitShape.contains(scenePoint) ? GrabWholeLine : GrabNothing;
}

void EditItemLine::globalMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    mPressPoint = event->scenePos();
    mMoveOffset = QPointF();
    if (mState == Finished) {
        if (!(event->buttons() & Qt::LeftButton))
            clearFocus();
        else
            mGrabbed = detectAdjustFlag(mPressPoint);
        return;
    }
    if (mState != Creating)
        return;
    QPointF point = snapped(mPressPoint, mAnchorPoint, event->modifiers() & Qt::ShiftModifier);
    const QRectF limit = limitRect();
    if (limit.width() > 0 && limit.height() > 0)
        point = limitPointToRect(limit, mAnchorPoint, point);
    if (event->button() == Qt::LeftButton)
        addPointToPath(point);
    else
        setState(Finished);
}

void EditItemLine::globalHoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (mState != Creating)
        return;
    mHoverPoint = event->scenePos();
    mCurrentPoint = snapped(event->scenePos(), mAnchorPoint, event->modifiers() & Qt::ShiftModifier);
    const QRectF limit = limitRect();
    if (limit.width() > 0 && limit.height() > 0)
        mCurrentPoint = limitPointToRect(limit, mAnchorPoint, mCurrentPoint);
    updatePath();
}

void EditItemLine::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    mHoverPoint = event->scenePos();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (mState == Creating) {
        mCurrentPoint = snapped(event->scenePos(), mAnchorPoint, shift);
        const QRectF limit = limitRect();
        if (limit.width() > 0 && limit.height() > 0)
            mCurrentPoint = limitPointToRect(limit, mAnchorPoint, mCurrentPoint);
        updatePath();
        return;
    }
    if (mState != Finished || mGrabbed == GrabNothing)
        return;
    QVector<QPointF> points = getParamsPtList();
    if (mGrabbed == GrabWholeLine) {
        const QPointF target = shift ? adjustPointToNearestAngle(mPressPoint, event->scenePos(), 90) : event->scenePos();
        const QPointF offset = target - mPressPoint;
        const QPointF step = offset - mMoveOffset;
        for (QPointF &point : points)
            point += step;
        if (hasParams(kMidCtrlPoint))
            setParamsMidCtrlPoint(getParamsMidCtrlPoint() + step);
        mMoveOffset = offset;
    } else if (mGrabbed < points.size()) {
        const int i = mGrabbed;
        QPointF point = event->scenePos();
        if (points.size() >= 2)
            point = snapped(point, i > 0 ? points.at(i - 1) : points.at(1), shift);
        const QRectF limit = limitRect();
        if (limit.width() > 0 && limit.height() > 0) {
            const QPointF anchor = i > 0 ? points.at(i - 1) : (points.size() < 2 ? point : points.at(1));
            point = limitPointToRect(limit, anchor, point);
        }
        points[i] = point;
    }
    setParamsPtList(points);
    updateEmbedTextPaths();
    updatePath();
}

void EditItemLine::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QPointF point = snapped(event->scenePos(), mAnchorPoint, event->modifiers() & Qt::ShiftModifier);
    const QRectF limit = limitRect();
    if (limit.width() > 0 && limit.height() > 0)
        point = limitPointToRect(limit, mAnchorPoint, point);
    if (mState == Finished) {
        if (!pendingChanges().isEmpty()) {
            if (mEmbedTexts)
                setParamsEmbedText(mEmbedTexts->toData());
            if (TrigerGraphicEditManage *session = manager())
                session->unredo()->commitEditChange(this);
        }
        mGrabbed = GrabNothing;
        updatePath();
        return;
    }
    QVector<QPointF> points = getParamsPtList();
    if (mState == Creating && points.size() == 1 && QLineF(mCurrentPoint, points.first()).length() > 2) {
        points.append(point);
        mAnchorPoint = point;
        setParamsPtList(points);
        updatePath();
        setState(Finished);
    }
}

void EditItemLine::globalMouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    const QVector<QPointF> points = getParamsPtList();
    if (points.size() <= 1) {
        clearFocus();
        event->ignore();
        return;
    }
    if (mState == Creating) {
        setState(Finished);
        event->accept();
        return;
    }
    int nearest = -1;
    double nearestDistance = 0;
    for (int i = 0; i + 1 < points.size(); ++i) {
        const double distance = projectionDistance(event->scenePos(), points.at(i), points.at(i + 1));
        if (nearest < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (nearest < 0 || !mEmbedTextEnabled || gSet.markArrowDisableDoubleClickComment)
        return;
    QPointF center;
    double angle = 0;
    getLineCenterAndAngle(nearest, center, angle);
    embedTextPaths()->openInputTextDialog(nearest, center, angle);
    event->accept();
}

bool EditItemLine::adjustPos(const QPoint &delta, bool)
{
    if (mState == Creating)
        return false;
    QVector<QPointF> points = getParamsPtList();
    for (QPointF &point : points)
        point += delta;
    if (hasParams(kMidCtrlPoint))
        setParamsMidCtrlPoint(getParamsMidCtrlPoint() + delta);
    setParamsPtList(points);
    updateEmbedTextPaths();
    updatePath();
    return true;
}

void EditItemLine::onCtrlWheelEvent(QGraphicsSceneWheelEvent *event)
{
    stepPenOpacityByWheel(event, getParamsPen(), [this](const QPen &pen) { setParamsPen(pen); });
}

void EditItemLine::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (mState == Creating) {
        globalHoverMoveEvent(event);
        return;
    }
    TrigerGraphicScene *s = trigerScene();
    if (s && s->altHoldDown() && supportAltDragCopy()) {
        setCursor(ZorCursor::getZorCursor(ZorCursor::DragCopy, 0));
        return;
    }
    mHoverPoint = event->scenePos();
    const int grab = detectAdjustFlag(event->scenePos());
    setCursor(grab == GrabNothing ? Qt::ArrowCursor : grab == GrabWholeLine ? Qt::SizeAllCursor : Qt::SizeVerCursor);
}

void EditItemLine::focusInEvent(QFocusEvent *)
{
    if (mState == Finished)
        setAcceptHoverEvents(true);
    refreshCaceSetting();
    onEditItemFocusIn();
    update();
}

void EditItemLine::focusOutEvent(QFocusEvent *)
{
    if (mState == Creating)
        setState(Finished);
    refreshCaceSetting();
    unsetCursor();
    update();
}

void EditItemLine::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    mHovered = true;
    refreshCaceSetting();
    update();
}

void EditItemLine::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    mHovered = false;
    refreshCaceSetting();
    update();
}

void EditItemLine::refreshCaceSetting()
{
    setCacheMode(mCacheAllowed && !hasFocus() && !mHovered ? DeviceCoordinateCache : NoCache);
}

void EditItemLine::beforePaint(QPainter *painter) { painter->setRenderHint(QPainter::Antialiasing, true); }

void EditItemLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!shouldPaintThisItem())
        return;
    beforePaint(painter);
    const QPen pen = getDrawPen();
    painter->setPen(pen);
    if (!mLinePath.isEmpty()) {
        if (getParamsEditTypeName() == QLatin1String("BrokenLine"))
            painter->fillPath(mLinePath, pen.color());
        else
            painter->drawPath(mLinePath);
    }
    if (!mHeadPath.isEmpty())
        painter->fillPath(mHeadPath, pen.color());
    if (mEmbedTexts)
        mEmbedTexts->paintTo(painter, pen.color());
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!showsHandles() || mState != Finished)
        return;
    if (hasFocus()) {
        drawCtrlBox(painter);
    } else if (mHovered) {
        drawCtrlBox(painter);
        painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
        painter->setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(getParamsPtList().constData(), getParamsPtList().size());
    }
}

void EditItemLine::drawCtrlBox(QPainter *painter)
{
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
    painter->setPen(QPen(Qt::white, mScaledPixelRatio));
    painter->setBrush(Qt::NoBrush);
    const double side = handleSize();
    for (const QPointF &point : getParamsPtList())
        painter->drawRect(QRectF(point.x() - side / 2, point.y() - side / 2, side, side));
    painter->restore();
}

QVariant EditItemLine::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (TrigerGraphicEditManage *session = manager())
        session->onGraphicsItemChange(this, change, value);
    return QGraphicsItem::itemChange(change, value);
}
