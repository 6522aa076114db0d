#pragma once

// Outlines of drawn lines: arrows, end bars and tapered bodies, straight or
// along a smoothed polyline, as one fillable path; the stroked area for hit
// tests; and the easing curves of animations. Pure functions.

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QVector>

enum LineShapeType : int {
    StraightArrow = 1,
    StraightBilateralArrow = 2,
    ArrowOutline = 3,
    ArrowFill = 4,
    DimensionLine = 5,
    SolidArrow = 6,
    SolidBilateralArrow = 7,
    DimensionArrow = 8,
    LineArrow = 9,
    LineBilateralArrow = 10,
};

// The rectangle of thickness width whose centre line runs p1 -> p2, as an
// open subpath of four corners.
void addRectArrowToPath(QPainterPath &path, QPointF p1, QPointF p2, double width);
// The area the pen covers along the path, at least 8 wide.
QPainterPath ShapeFromPath(const QPainterPath &path, const QPen &pen);

QPainterPath genLineArrowPath(QPointF p1, QPointF p2, LineShapeType type, QPen pen);
// Two points: the straight shape; more: the curved one when curve is set,
// else nothing. Repeated consecutive points count once.
QPainterPath genLineArrowPath(QVector<QPointF> points, LineShapeType type, QPen pen, bool curve);
QPainterPath genLineArrowPathCurve(QVector<QPointF> points, LineShapeType type, QPen pen);

float easeInCubic(float x);
float easeOutCubic(float x);
float easeOutBounce(float x);
float easeInExpo(float x);
