#include "regionoperations.h"

namespace ZorMultiScreenShot {

QPainterPath ApplyRegionOperation(const QPainterPath &base, const QPainterPath &shape, RegionOperation operation)
{
    if (shape.isEmpty() || operation == RegionNone)
        return base;
    QPainterPath result = operation == RegionUnite ? base.united(shape) : base.subtracted(shape);
    result.setFillRule(Qt::OddEvenFill);
    return result;
}

} // namespace ZorMultiScreenShot

QVector<QRectF> unionMinusIntersection(const QRectF &a, const QRectF &b)
{
    if (!a.intersects(b))
        return {a, b};
    const QRectF i = a.intersected(b);
    const double iTop = i.y();
    const double iBottom = i.y() + i.height();
    const double iLeft = i.x();
    const double iRight = i.x() + i.width();
    // The strips start right at the intersection's far edges: a rectangle's
    // bottom and right are exclusive, so one pixel further would leave a row
    // and a column unrepainted.
    QVector<QRectF> strips;
    for (const QRectF &r : {a, b}) {
        const double top = r.y();
        const double bottom = r.y() + r.height();
        const double left = r.x();
        const double right = r.x() + r.width();
        if (iTop > top)
            strips << QRectF(r.x(), top, r.width(), iTop - top);
        if (bottom > iBottom)
            strips << QRectF(r.x(), iBottom, r.width(), bottom - iBottom);
        if (iLeft > left)
            strips << QRectF(left, iTop, iLeft - left, i.height());
        if (right > iRight)
            strips << QRectF(iRight, iTop, right - iRight, i.height());
    }
    return strips;
}
