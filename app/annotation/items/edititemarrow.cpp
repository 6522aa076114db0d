#include "edititemarrow.h"

#include "edititemmeta.h"
#include "embedtextpaths.h"
#include "marklineconfigs.h"
#include "sceneexport.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "zorarrow.h"
#include "zorlinepath.h"
#include "zorsettings.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>

namespace {

const QString kArrow = QStringLiteral("Arrow");
// The outline arrow is stroked this much thinner than its pen.
constexpr double kOutlinePenFactor = 0.382;

bool bendable(int shape) { return shape >= 1 && shape <= 10; }

} // namespace

EditItemArrow::EditItemArrow(const QPointF &point, TrigerGraphicEditManage *manager)
    : EditItemLine(point, kArrow, manager)
{
    setMaxPointCnt(2);
    setEmbedTextEnabled(true);
    onConfigUpdate();
}

EditItemArrow::EditItemArrow(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemLine(params, manager)
{
    setMaxPointCnt(2);
    setEmbedTextEnabled(true);
    updatePath();
}

int EditItemArrow::getParamsLineShape() const { return getParams(kLineShape, 0).toInt(); }
void EditItemArrow::setParamsLineShape(int shape) { setParams(kLineShape, shape); }

QPointF EditItemArrow::controlPoint() const
{
    if (hasParams(kMidCtrlPoint))
        return getParamsMidCtrlPoint();
    const QVector<QPointF> points = getParamsPtList();
    return points.size() >= 2 ? QLineF(points.at(0), points.at(1)).center() : QPointF();
}

bool EditItemArrow::isBent() const { return bendable(getParamsLineShape()) && hasParams(kMidCtrlPoint); }

void EditItemArrow::onConfigUpdate()
{
    const MarkArrowConfig &config = MarkArrowConfigApp;
    QPen pen(QBrush(config.color()), config.penWidth, Qt::PenStyle(config.penStyle), Qt::RoundCap, Qt::RoundJoin);
    if (hasEmbedTexts())
        embedTextPaths()->onPenWidthChanged(pen.widthF());
    setParamsPen(pen);
    setParamsLineShape(config.lineShape);
    updateEmbedTextPaths();
    updatePath();
}

void EditItemArrow::coverConfig()
{
    MarkArrowConfig &config = MarkArrowConfigApp;
    const QPen pen = getParamsPen();
    config.setPenWidth(pen.widthF());
    config.setColor(pen.color());
    config.setPenStyle(int(pen.style()));
    config.setLineShape(getParamsLineShape());
}

void EditItemArrow::generatePath(const QVector<QPointF> &points)
{
    const QPen pen = getParamsPen();
    const int shape = getParamsLineShape();
    QPainterPath path;
    if (isBent() && points.size() >= 2) {
        path = genLineArrowPath(QVector<QPointF>{points.at(0), getParamsMidCtrlPoint(), points.at(1)},
                                LineShapeType(shape), pen, true);
    } else if (!points.isEmpty()) {
        const QPointF end = state() == Creating || points.size() < 2 ? currentPoint() : points.at(1);
        path = genLineArrowPath(points.first(), end, LineShapeType(shape), pen);
    }
    mPenWidthFactor = 1.0;
    if (shape == ArrowOutline) {
        mLinePath = path;
        mHeadPath = QPainterPath();
        mPenWidthFactor = kOutlinePenFactor;
    } else {
        mLinePath = QPainterPath();
        mHeadPath = path;
    }
}

QPen EditItemArrow::getDrawPen() const
{
    QPen pen = getParamsPen();
    pen.setWidthF(pen.widthF() * mPenWidthFactor);
    return pen;
}

void EditItemArrow::getLineCenterAndAngle(int segment, QPointF &center, double &angle) const
{
    const QVector<QPointF> points = getParamsPtList();
    if (!isBent() || points.size() < 2) {
        EditItemLine::getLineCenterAndAngle(segment, center, angle);
        return;
    }
    const QPainterPath curve =
        GenerateCurvePath({points.at(0), getParamsMidCtrlPoint(), points.at(1)}, 0.5, nullptr, nullptr);
    center = curve.pointAtPercent(0.5);
    angle = curve.angleAtPercent(0.5);
}

bool EditItemArrow::controlPointActive() const
{
    return state() == Finished && bendable(getParamsLineShape()) && !gSet.markArrowDisableCurveControlPoint
           && (hasFocus() || hovered());
}

bool EditItemArrow::nearControlPoint(const QPointF &scenePoint) const
{
    return QLineF(scenePoint, controlPoint()).length() < 6 * mScaledPixelRatio;
}

void EditItemArrow::adjustShape(QPainterPath &hitShape)
{
    if (!controlPointActive())
        return;
    const double r = 8 * mScaledPixelRatio;
    hitShape.addEllipse(controlPoint(), r, r);
}

void EditItemArrow::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (controlPointActive() && nearControlPoint(event->scenePos())) {
        setCursor(Qt::SizeVerCursor);
        return;
    }
    EditItemLine::hoverMoveEvent(event);
}

void EditItemArrow::globalMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The press decides the grab; focus and hover only decide what is shown.
    const bool onControl = state() == Finished && bendable(getParamsLineShape())
                           && !gSet.markArrowDisableCurveControlPoint && nearControlPoint(event->scenePos());
    if (!onControl) {
        EditItemLine::globalMousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        setParams(kMidCtrlPoint, QVariant());
        updateEmbedTextPaths();
        updatePath();
    } else {
        mDraggingControlPoint = true;
    }
}

void EditItemArrow::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mDraggingControlPoint) {
        EditItemLine::globalMouseMoveEvent(event);
        return;
    }
    setParamsMidCtrlPoint(event->scenePos());
    updateEmbedTextPaths();
    updatePath();
}

void EditItemArrow::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mDraggingControlPoint) {
        EditItemLine::globalMouseReleaseEvent(event);
        return;
    }
    mDraggingControlPoint = false;
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditChange(this);
}

void EditItemArrow::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    EditItemLine::paint(painter, option, widget);
    if (!shouldPaintThisItem() || !controlPointActive() || !showsHandles())
        return;
    const double vf = mScaledPixelRatio;
    const double r = 6 * vf;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::black, 3 * vf));
    painter->setBrush(QColor(255, 255, 255, 128));
    painter->drawEllipse(controlPoint(), r, r);
    painter->setPen(QPen(Qt::white, vf));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(controlPoint(), r, r);
}

void EditItemArrow::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemArrow(pos, session);
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemArrow(params, session);
    };
}
