#include "zorbrokenline.h"

#include <QPainterPathStroker>

#include <cmath>

using ZorArrowDetail::arrowHeadInset;

namespace {

double angleOf(const QPointF &from, const QPointF &to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180.0 / M_PI;
}

double polylineLength(const QVector<QPointF> &points)
{
    double length = 0;
    for (int i = 1; i < points.size(); ++i)
        length += QLineF(points.at(i - 1), points.at(i)).length();
    return length;
}

QPointF movedTowards(const QPointF &from, const QPointF &to, double distance)
{
    const QLineF line(from, to);
    if (line.length() <= 0)
        return from;
    return from + (to - from) * (distance / line.length());
}

QPainterPath straightPath(const QVector<QPointF> &points, bool closed)
{
    QPainterPath path(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    if (closed)
        path.closeSubpath();
    return path;
}

// Both insets shrink together when the line is too short to keep 2W of it
// visible between the heads.
void fitInsets(double length, double width, double &ds, double &de)
{
    if (ds + de <= 0 || !(2 * width > length - ds - de) || length <= 0)
        return;
    const double s = std::max(length - 2 * width, 0.0) / (ds + de);
    ds = s > 0 ? ds * s : 0;
    de = s > 0 ? de * s : 0;
}

QPainterPath trimmedCurve(const QPainterPath &curve, double length, double ds, double de)
{
    if (ds <= 0 && de <= 0)
        return curve;
    double a = 0;
    double b = 1;
    if (length > 0) {
        a = curve.percentAtLength(ds);
        b = curve.percentAtLength(length - de);
        if (a >= b)
            return curve;
    }
    QPainterPath trimmed(curve.pointAtPercent(a));
    double fraction = a;
    while (fraction < b) {
        fraction += 0.01;
        trimmed.lineTo(curve.pointAtPercent(std::min(fraction, b)));
    }
    return trimmed;
}

QPainterPath straightWorkingLine(const GenerateBrokenLinePathParams &p)
{
    QVector<QPointF> working = p.points;
    const double ds = arrowHeadInset(p.startArrowType, p.width);
    const double de = arrowHeadInset(p.endArrowType, p.width);
    const double length = polylineLength(p.points);
    double k = 1;
    if (ds + de > 0 && length > 0) {
        const double usable = std::max(length - 2 * p.width, 0.0);
        k = ds + de > usable ? usable / (ds + de) : 1;
    }
    const int n = working.size();
    if (p.startArrowType != 0 && k > 0)
        working[0] = movedTowards(p.points.at(0), p.points.at(1), ds * k);
    if (p.endArrowType != 0 && k > 0)
        working[n - 1] = movedTowards(p.points.at(n - 1), p.points.at(n - 2), de * k);
    return straightPath(working, false);
}

} // namespace

QPainterPath GenerateBrokenLinePath(const GenerateBrokenLinePathParams &p)
{
    const QVector<QPointF> &points = p.points;
    const int n = points.size();
    if (n < 2)
        return QPainterPath();
    const bool smooth = p.lineShape == 1;

    if (p.penStyle == kZorFilledShapePenStyle) {
        if (smooth && n >= 3) {
            QPainterPath shape = GenerateCurvePath(points, 0.5, nullptr, nullptr);
            shape.closeSubpath();
            return shape;
        }
        return straightPath(points, true);
    }

    double startAngle = angleOf(points.at(1), points.at(0));
    double endAngle = angleOf(points.at(n - 2), points.at(n - 1));
    QPainterPath centre;
    if (smooth && n >= 3) {
        const QPainterPath curve = GenerateCurvePath(points, 0.5, &startAngle, &endAngle);
        const double length = curve.length();
        double ds = arrowHeadInset(p.startArrowType, p.width);
        double de = arrowHeadInset(p.endArrowType, p.width);
        fitInsets(length, p.width, ds, de);
        centre = trimmedCurve(curve, length, ds, de);
    } else if (smooth) {
        const QPainterPath line = straightPath(points, false);
        const double length = line.length();
        double ds = arrowHeadInset(p.startArrowType, p.width);
        double de = arrowHeadInset(p.endArrowType, p.width);
        fitInsets(length, p.width, ds, de);
        centre = line;
        if ((ds > 0 || de > 0) && length > 0) {
            const double a = line.percentAtLength(ds);
            const double b = line.percentAtLength(length - de);
            if (b > a)
                centre = straightPath({line.pointAtPercent(a), line.pointAtPercent(b)}, false);
        }
    } else {
        centre = straightWorkingLine(p);
    }

    QPainterPath result;
    if (!centre.isEmpty()) {
        QPainterPathStroker stroker;
        stroker.setWidth(p.width);
        stroker.setCapStyle(Qt::PenCapStyle(p.capStyle));
        stroker.setJoinStyle(Qt::PenJoinStyle(p.joinStyle));
        const QVector<qreal> dashes = ZorArrowDetail::dashPattern(p.penStyle);
        if (!dashes.isEmpty())
            stroker.setDashPattern(dashes);
        result = stroker.createStroke(centre);
    }
    if (p.windingFill)
        result.setFillRule(Qt::WindingFill);

    auto mergeHead = [&](int type, const QPointF &pos, double angle) {
        if (type == 0)
            return;
        const QPainterPath head = GenArrowHeadContour({type, pos, p.width, angle});
        if (p.windingFill) {
            result.addPath(head);
            result.setFillRule(Qt::WindingFill);
        } else {
            result = result.united(head);
        }
    };
    mergeHead(p.startArrowType, points.first(), startAngle);
    mergeHead(p.endArrowType, points.last(), endAngle);
    return result;
}
