#pragma once

// One fillable outline for a polyline annotation: the stroked line, shortened
// under its arrow heads, plus the heads themselves; or, for the filled-shape
// pen style, the closed shape through the points.

#include "zorarrow.h"
#include "zorutils_export.h"

#include <QPainterPath>
#include <QPointF>
#include <QVector>

// How a broken line runs through its points.
enum StraightCurveMode : int { StraightLineMode = 0, CurveLineMode = 1, NoLineMode = 2 };

// The pen style value that asks for the closed, unstroked shape.
constexpr int kZorFilledShapePenStyle = 0xFF01;

struct GenerateBrokenLinePathParams
{
    QVector<QPointF> points;
    int startArrowType = 0;
    int endArrowType = 0;
    int penStyle = 1;
    double width = 1;
    int lineShape = 0;          // 1 = smooth curve through the points
    bool windingFill = false;   // heads as separate subpaths, winding fill
    int capStyle = Qt::FlatCap;
    int joinStyle = Qt::RoundJoin;
};

ZORUTILS_EXPORT QPainterPath GenerateBrokenLinePath(const GenerateBrokenLinePathParams &params);
