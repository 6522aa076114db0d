#pragma once

// Internals of the reading order: the visual rows of one horizontal block
// with their geometry, and the column axis of vertical lines.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include <QPolygonF>
#include <QRectF>

namespace ZorOcr {

struct VisualTextLineRowInfo
{
    QList<TextLine> lines;
    QPolygonF points;
    QRectF boundingRect;
    QPointF center;
    QPointF direction{ 1, 0 };
    double extentAlong = 1e-6;
};

struct BlockVisualRows
{
    TextLineRows rows;
    QVector<VisualTextLineRowInfo> infos;
};

ZOROCR2_TESTS_EXPORT BlockVisualRows BuildBlockVisualTextLineRows(const TextBlock &block);
ZOROCR2_TESTS_EXPORT QPointF EstimateVerticalColumnAxis(const QList<TextLine> &lines);
ZOROCR2_TESTS_EXPORT QPointF TextBlockCenter(const TextBlock &block);

} // namespace ZorOcr
