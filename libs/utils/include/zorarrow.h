#pragma once

// Geometry for line annotations: arrow-head outlines of twelve styles, the
// outline of a dashed or smooth shaft, callout triangles and small point and
// number helpers. All pure functions.

#include "zorutils_export.h"

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

// The style of a line end, 0 (none) to 12.
using ArrowHeadType = int;

struct ArrowHeadParams
{
    ArrowHeadType type = 0;
    QPointF pos;        // the line end, where the tip sits
    double width = 1;   // line width; head sizes are multiples of it
    double angle = 0;   // head direction in degrees, screen atan2 (0 = +x, 90 = +y)
};

struct ShaftParams
{
    QVector<QPointF> points;
    int penStyle = 1;   // Qt::PenStyle 1-5; other values draw solid
    double width = 1;
    int lineShape = 0;  // 1 = smooth curve through the points
};

ZORUTILS_EXPORT QPainterPath GenArrowHeadContour(const ArrowHeadParams &params);
ZORUTILS_EXPORT QPainterPath GenArrowShaftContour(const ShaftParams &params);
ZORUTILS_EXPORT QPainterPath GeneratePullOutTrianglePath(const QPointF &base, const QPointF &apex, double halfWidth);

ZORUTILS_EXPORT QString PointToString(QPoint point);
ZORUTILS_EXPORT double calculateDistance(QPointF a, QPointF b);
ZORUTILS_EXPORT double clamp(double value, double low, double high);
// The second point turned, around the first, onto the nearest multiple of
// the angle step; a step of 0 leaves it where it is.
ZORUTILS_EXPORT QPointF adjustPointToNearestAngle(const QPointF &origin, const QPointF &point, double stepDegrees);
// Where the segment from `from` to `to` first crosses the rectangle's edges,
// farther than 0.01 from `from`; `to` when it crosses none.
ZORUTILS_EXPORT QPointF nearestRectEdgeCrossing(const QPointF &from, const QPointF &to, const QRectF &rect);
ZORUTILS_EXPORT double calcTransformAngle(QTransform transform);
// The next value of a stepped setting; a step of 0 only clamps the value.
ZORUTILS_EXPORT double adjustParamsFByStep(double value, double step, double minimum, double maximum);

// Smooth path through the points: quadratic first and last segments, cubic
// ones between. With three or more points it reports the directions
// (degrees, screen atan2) out of the line at its start and along it at its
// end through whichever angle pointer is given; either may be null.
ZORUTILS_EXPORT QPainterPath GenerateCurvePath(const QVector<QPointF> &points, double smoothing, double *startAngle,
                                               double *endAngle);

namespace ZorArrowDetail {
// How far a line must stop short of its end for a head of this type.
ZORUTILS_TESTS_EXPORT double arrowHeadInset(ArrowHeadType type, double width);
// The dash pattern of a pen style in units of the width; empty for solid.
ZORUTILS_TESTS_EXPORT QVector<qreal> dashPattern(int penStyle);
} // namespace ZorArrowDetail
