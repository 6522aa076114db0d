#include "edititemcustom.h"

#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorarrow.h"
#include "zorlinepath.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

const QString EditItemCustom::kPen = QStringLiteral("Pen");
const QString EditItemCustom::kPath = QStringLiteral("Path");
const QString EditItemCustom::kStartPt = QStringLiteral("StartPt");

namespace {

// Moves shorter than this from the last accepted point add nothing.
constexpr double kMinStep = 1.1;

double shiftAngleStep(int mode)
{
    switch (mode) {
    case 1:
        return 45;
    case 2:
        return 30;
    case 3:
        return 15;
    case 4:
        return 10;
    case 5:
        return 5;
    default:
        return 0;
    }
}

// Paths are kept as the registered user type "QPainterPath", which the
// annotation file streams.
int pathTypeId()
{
    static const int id = [] {
        if (QMetaType::type("QPainterPath") == QMetaType::UnknownType)
            initQVariantUtils();
        return QMetaType::type("QPainterPath");
    }();
    return id;
}

QPointF midpoint(const QPointF &a, const QPointF &b) { return (a + b) / 2; }

// The first point, then the midpoints of the neighbours from index 1 on.
QVector<QPointF> refine(const QVector<QPointF> &points)
{
    QVector<QPointF> refined;
    refined.append(points.first());
    for (int i = 1; i + 1 < points.size(); ++i)
        refined.append(midpoint(points.at(i), points.at(i + 1)));
    return refined;
}

} // namespace

EditItemCustom::EditItemCustom(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItem(manager)
    , QGraphicsItem(manager)
{
    mItemFlags |= NoDragRepaint;
    // A stroke from saved data is finished already and never recorded again.
    mCommitted = true;
    setFlag(ItemIsFocusable, false);
    loadSaveParams(params);
    prepareGeometryChange();
}

EditItemCustom::EditItemCustom(const QPointF &scenePos, const QString &editTypeName,
                               TrigerGraphicEditManage *manager)
    : EditItem(editTypeName, manager)
    , QGraphicsItem(manager)
{
    mItemFlags |= NoDragRepaint;
    const QPointF point = mapFromScene(scenePos);
    mLastPoint = point;
    mDrawing = true;
    mPoints.append(point);
    prepareGeometryChange();
}

void EditItemCustom::afterParamsChanged(ParamsChangedType, const QMap<QString, QVariant> &)
{
    prepareGeometryChange();
}

QPainterPath EditItemCustom::getPath() const
{
    const QVariant value = getParams(kPath);
    if (value.userType() != pathTypeId())
        return QPainterPath();
    return *static_cast<const QPainterPath *>(value.constData());
}

void EditItemCustom::setPath(const QPainterPath &path) { setParams(kPath, QVariant(pathTypeId(), &path)); }
QPen EditItemCustom::getParamsPen() const { return getParams(kPen).value<QPen>(); }
void EditItemCustom::setParamsPen(const QPen &pen) { setParams(kPen, QVariant::fromValue(pen)); }
bool EditItemCustom::pathIsEmpty() const { return !getParams(kPath).isValid(); }

void EditItemCustom::prepareGeometryChange()
{
    if (!pathIsEmpty()) {
        const QPainterPath path = getPath();
        const QPen pen = getParamsPen();
        const double w = pen.widthF();
        mBoundRect = path.boundingRect().adjusted(-w, -w, w, w);
        mHitShape = ShapeFromPath(path, pen);
    } else {
        TrigerGraphicEditManage *session = manager();
        mBoundRect = session ? session->boundRect() : QRectF();
        mHitShape = QPainterPath();
        mHitShape.addRect(mBoundRect);
    }
    QGraphicsItem::prepareGeometryChange();
}

QPainterPath EditItemCustom::buildLivePath(const QVector<QPointF> &input, bool smooth)
{
    QPainterPath path;
    if (input.isEmpty())
        return path;
    if (!smooth) {
        path.moveTo(input.first());
        for (int i = 1; i < input.size(); ++i)
            path.lineTo(input.at(i));
        return path;
    }
    const int n = input.size();
    if (n == 1)
        return path;
    // Too few points to smooth: one connected line. Pieces of their own
    // would each draw their soft edges and ends at every joint.
    if (n <= 5) {
        path.moveTo(input.first());
        for (int i = 1; i < n; ++i)
            path.lineTo(input.at(i));
        return path;
    }
    QVector<QPointF> points = input;
    points.append(input.last());
    const QVector<QPointF> l3 = refine(refine(refine(points)));
    path.moveTo(points.first());
    for (int k = 1; k <= l3.size() - 3; ++k)
        path.quadTo(l3.at(k), midpoint(l3.at(k), l3.at(k + 1)));
    // The refined chain stops short of the pointer; the stroke ends on it.
    path.quadTo(l3.at(l3.size() - 2), input.last());
    return path;
}

void EditItemCustom::handleShift(QGraphicsSceneMouseEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (shift != mShiftHeld) {
        mShiftHeld = shift;
        mShiftAnchor = event->pos();
    }
}

void EditItemCustom::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mDrawing)
        return;
    const QPointF pos = event->pos();
    const bool wasHeld = mShiftHeld;
    handleShift(event);
    if (wasHeld && !mShiftHeld) {
        const QPointF last = mPoints.last();
        mPoints << last << last;
    } else if (!wasHeld && mShiftHeld) {
        for (int i = 0; i < 5; ++i)
            mPoints.append(pos);
    }
    if (QLineF(mLastPoint, pos).length() <= kMinStep)
        return;
    if (mShiftHeld) {
        const double step = shiftAngleStep(gSet.markPencilShiftMode);
        const QPointF snapped = step > 0 ? adjustPointToNearestAngle(mShiftAnchor, pos, step) : pos;
        for (int i = qMax(0, mPoints.size() - 3); i < mPoints.size(); ++i)
            mPoints[i] = snapped;
    } else {
        mPoints.append(pos);
    }
    mLivePath = buildLivePath(mPoints, gSet.markPencilSmoothHandwriting);
    mLastPoint = pos;
    const double w = getParamsPen().widthF();
    const QRectF grown = mLivePath.boundingRect().adjusted(-w, -w, w, w);
    mDirtyRect = mDirtyRect.isNull() ? grown : mDirtyRect.united(grown);
    update(grown);
}

void EditItemCustom::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mDrawing)
        return;
    mDrawing = false;
    handleShift(event);
    if (mLivePath.isEmpty())
        setParams(kStartPt, mLastPoint);
    else
        setPath(mLivePath);
    if (hasFocus())
        clearFocus();
    else
        focusOutEvent(nullptr);
    mLivePath = QPainterPath();
    prepareGeometryChange();
    refreshCaceSetting();
}

void EditItemCustom::focusOutEvent(QFocusEvent *event)
{
    if (event)
        QGraphicsItem::focusOutEvent(event);
    if (mCommitted)
        return;
    mCommitted = true;
    setFlag(ItemIsFocusable, false);
    prepareGeometryChange();
    TrigerGraphicEditManage *session = manager();
    if (session && session->unredo())
        session->unredo()->commitEditNew(this);
}

void EditItemCustom::beforePaint(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

void EditItemCustom::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!shouldPaintThisItem())
        return;
    beforePaint(painter);
    painter->setPen(getDrawPen());
    painter->setBrush(Qt::NoBrush);
    if (mLivePath.isEmpty() && pathIsEmpty() && hasParams(kStartPt)) {
        painter->drawPoint(getParams(kStartPt).toPointF());
        return;
    }
    painter->drawPath(mLivePath.isEmpty() ? getPath() : mLivePath);
}

QVariant EditItemCustom::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (TrigerGraphicEditManage *session = manager())
        session->onGraphicsItemChange(this, change, value);
    return QGraphicsItem::itemChange(change, value);
}
