#include "edititembrokenline.h"

#include "edititemmeta.h"
#include "marklineconfigs.h"
#include "zorarrow.h"
#include "zorbrokenline.h"
#include "zorsettings.h"

#include <QLineF>

namespace {
const QString kBrokenLine = QStringLiteral("BrokenLine");
}

EditItemBrokenLine::EditItemBrokenLine(const QPointF &point, TrigerGraphicEditManage *manager)
    : EditItemLine(point, kBrokenLine, manager)
{
    onConfigUpdate();
}

EditItemBrokenLine::EditItemBrokenLine(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItemLine(params, manager)
{
    updatePath();
}

bool EditItemBrokenLine::getParamsFillPath() const { return getParams(kFillPath, false).toBool(); }
void EditItemBrokenLine::setParamsFillPath(bool fill) { setParams(kFillPath, fill); }
int EditItemBrokenLine::getParamsStartArrowType() const { return getParams(kStartArrowType, 0).toInt(); }
void EditItemBrokenLine::setParamsStartArrowType(int type) { setParams(kStartArrowType, type); }
int EditItemBrokenLine::getParamsEndArrowType() const { return getParams(kEndArrowType, 0).toInt(); }
void EditItemBrokenLine::setParamsEndArrowType(int type) { setParams(kEndArrowType, type); }
void EditItemBrokenLine::setParamsStraightCurveMode(int mode) { setParams(kStraightCurveMode, mode); }

void EditItemBrokenLine::onConfigUpdate()
{
    const MarkBrokenLineConfig &config = MarkBrokenLineConfigApp;
    QPen pen(QBrush(config.color()), config.penWidth, Qt::PenStyle(config.penStyle),
             gSet.markBrokenLineCapStyle == 1 ? Qt::RoundCap : Qt::SquareCap,
             gSet.markBrokenLineJoinStyle == 1 ? Qt::RoundJoin : Qt::MiterJoin);
    setParamsStraightCurveMode(config.straightCurveMode);
    setParamsStartArrowType(config.startArrowType);
    setParamsEndArrowType(config.endArrowType);
    setParamsPen(pen);
    setParamsFillPath(config.fill);
    updatePath();
}

void EditItemBrokenLine::coverConfig()
{
    MarkBrokenLineConfig &config = MarkBrokenLineConfigApp;
    const QPen pen = getParamsPen();
    config.setFill(getParamsFillPath());
    config.setPenWidth(pen.widthF());
    config.setPenStyle(int(pen.style()));
    config.setColor(pen.color());
    config.setStraightCurveMode(getStraightCurveMode());
    config.setStartArrowType(getParamsStartArrowType());
    config.setEndArrowType(getParamsEndArrowType());
}

double EditItemBrokenLine::headLength(int type, double w)
{
    switch (type) {
    case 1:
    case 6:
    case 10:
        return 2.5 * w;
    case 2:
    case 3:
        return 3 * w;
    case 5:
        return 1.5 * w;
    case 7:
    case 9:
        return 4 * w;
    case 11:
        return 3.5 * w;
    case 12:
        return 2.2 * w;
    default:
        return 5 * w;
    }
}

void EditItemBrokenLine::generatePath(const QVector<QPointF> &points)
{
    mLinePath = QPainterPath();
    mHeadPath = QPainterPath();
    const int n = points.size();
    const bool creating = state() == Creating;
    const bool fill = getParamsFillPath();
    if (n == 0)
        return;
    const bool outline = !fill || n == 1 || (n == 2 && !creating);
    if (!outline) {
        if (getStraightCurveMode() == 1 && (n > 2 || (n == 2 && creating))) {
            QVector<QPointF> curve = points;
            if (creating)
                curve.append(currentPoint());
            curve.append(points.first());
            mLinePath = GenerateCurvePath(curve, 0.5, nullptr, nullptr);
        } else {
            mLinePath.moveTo(points.first());
            for (int i = 1; i < n; ++i)
                mLinePath.lineTo(points.at(i));
            if (creating)
                mLinePath.lineTo(currentPoint());
            mLinePath.closeSubpath();
        }
        return;
    }
    const QPen pen = getParamsPen();
    QVector<QPointF> copy = points;
    const int endType = getParamsEndArrowType();
    if (creating) {
        const bool tooShort =
            n >= 2 && endType != 0 && QLineF(points.last(), currentPoint()).length() <= headLength(endType, pen.widthF());
        if (!tooShort)
            copy.append(currentPoint());
    }
    GenerateBrokenLinePathParams params;
    params.points = copy;
    params.startArrowType = getParamsStartArrowType();
    params.endArrowType = endType;
    params.penStyle = int(pen.style());
    params.width = pen.widthF();
    params.lineShape = getStraightCurveMode();
    params.windingFill = creating || mGrabbed != GrabNothing;
    params.capStyle = int(pen.capStyle());
    params.joinStyle = int(pen.joinStyle());
    mLinePath = GenerateBrokenLinePath(params);
}

void EditItemBrokenLine::fillEditItemMeta(EditItemMeta *meta)
{
    meta->create = [](TrigerGraphicEditManage *session, const QPointF &pos) -> EditItem * {
        return new EditItemBrokenLine(pos, session);
    };
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemBrokenLine(params, session);
    };
}
