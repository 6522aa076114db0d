#include "zorarrow.h"

#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>

namespace {

QPainterPath stroke(const QPainterPath &centre, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(join);
    return stroker.createStroke(centre);
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath openArrow(double w, double spread, double penWidth, Qt::PenJoinStyle join, bool stub)
{
    QPainterPath centre = polyline({{-2.5 * w, -spread * w}, {0, 0}, {-2.5 * w, spread * w}}, false);
    if (stub) {
        centre.moveTo(0, 0);
        centre.lineTo(-2.5 * w, 0);
    }
    return stroke(centre, penWidth, Qt::RoundCap, join);
}

// The head in its own frame: tip at the origin, pointing along +x.
QPainterPath localHead(int type, double w)
{
    switch (type) {
    case 1:
        return openArrow(w, 1.5, w, Qt::RoundJoin, true);
    case 2: {
        const QPainterPath triangle = polyline({{-3 * w, -1.5 * w}, {0, 0}, {-3 * w, 1.5 * w}}, true);
        return triangle.united(stroke(triangle, 0.5 * w, Qt::SquareCap, Qt::RoundJoin));
    }
    case 3:
        return stroke(polyline({{-3 * w, -1.5 * w}, {0, 0}, {-3 * w, 1.5 * w}}, true), w, Qt::SquareCap, Qt::RoundJoin);
    case 4: {
        QPainterPath dot;
        dot.addEllipse(QRectF(-1.5 * w, -1.5 * w, 3 * w, 3 * w));
        return dot;
    }
    case 5: {
        QPainterPath circle;
        circle.addEllipse(QRectF(-1.5 * w, -1.5 * w, 3 * w, 3 * w));
        return stroke(circle, w, Qt::SquareCap, Qt::BevelJoin);
    }
    case 6: {
        QPainterPath diamond = polyline({{0, 0}, {-2.5 * w, 1.75 * w}, {-5 * w, 0}, {-2.5 * w, -1.75 * w}}, true);
        diamond.setFillRule(Qt::WindingFill);
        return diamond;
    }
    case 7:
        return stroke(polyline({{0, 0}, {-2 * w, -1.25 * w}, {-4 * w, 0}, {-2 * w, 1.25 * w}}, true), w, Qt::SquareCap,
                      Qt::MiterJoin);
    case 9: {
        const QPointF b(-2 * w, 0);
        const QPainterPath shaft = stroke(polyline({{-4 * w, 0}, {0, 0}}, false), w, Qt::RoundCap, Qt::BevelJoin);
        const QPainterPath bar = stroke(polyline({b + QPointF(0, -2 * w), b + QPointF(0, 2 * w)}, false), w,
                                        Qt::RoundCap, Qt::BevelJoin);
        return shaft.united(bar);
    }
    case 10:
        return openArrow(w, 1.8, 0.5 * w, Qt::MiterJoin, false);
    case 11:
        return polyline({{-3 * w, -1.5 * w}, {0, 0}, {-3 * w, 1.5 * w}, {-4 * w, 0}}, true);
    default:
        return QPainterPath();
    }
}

double degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

} // namespace

namespace ZorArrowDetail {

double arrowHeadInset(ArrowHeadType type, double width)
{
    switch (type) {
    case 1: case 6: case 10: return 2.5 * width;
    case 2: case 3: return 3 * width;
    case 5: return 1.5 * width;
    case 7: case 11: return 3.5 * width;
    case 9: return 4 * width;
    case 12: return 2.2 * width;
    default: return 0;
    }
}

QVector<qreal> dashPattern(int penStyle)
{
    switch (penStyle) {
    case Qt::DashLine: return {4, 2};
    case Qt::DotLine: return {1, 2};
    case Qt::DashDotLine: return {4, 2, 1, 2};
    case Qt::DashDotDotLine: return {4, 2, 1, 2, 1, 2};
    default: return {};
    }
}

} // namespace ZorArrowDetail

QPainterPath GenerateCurvePath(const QVector<QPointF> &points, double smoothing, double *startAngle, double *endAngle)
{
    QPainterPath path;
    const int n = points.size();
    if (n < 2)
        return path;
    QVector<QPointF> controls;
    for (int i = 0; i + 2 < n; ++i) {
        const QPointF &p0 = points.at(i);
        const QPointF &p1 = points.at(i + 1);
        const QPointF &p2 = points.at(i + 2);
        const double d1 = QLineF(p0, p1).length();
        const double d2 = QLineF(p1, p2).length();
        const QPointF m = (p2 - p0) * smoothing;
        // Repeated points have no direction to share: keep the controls on the point.
        const double total = d1 + d2;
        controls.append(total > 0 ? p1 - m * (d1 / total) : p1);
        controls.append(total > 0 ? p1 + m * (d2 / total) : p1);
    }
    path.moveTo(points.first());
    if (n == 2) {
        path.lineTo(points.at(1));
    } else {
        path.quadTo(controls.at(0), points.at(1));
        for (int j = 1; j <= n - 3; ++j)
            path.cubicTo(controls.at(2 * j - 1), controls.at(2 * j), points.at(j + 1));
        path.quadTo(controls.at(2 * n - 5), points.at(n - 1));
    }
    if (n >= 3 && startAngle) {
        const QPointF out = controls.at(0) - points.first();
        *startAngle = degrees(std::atan2(out.y(), out.x())) - 180;
    }
    if (n >= 3 && endAngle) {
        const QPointF along = points.last() - controls.at(2 * n - 5);
        *endAngle = degrees(std::atan2(along.y(), along.x()));
    }
    return path;
}


QPainterPath GenArrowHeadContour(const ArrowHeadParams &params)
{
    const double w = params.width;
    if (params.type == 8) {
        QTransform frame;
        frame.translate(params.pos.x(), params.pos.y());
        frame.rotate(params.angle + 45);
        const QPainterPath bar = stroke(polyline({{-1.5 * w, -1.5 * w}, {1.5 * w, 1.5 * w}}, false), w, Qt::RoundCap,
                                        Qt::BevelJoin);
        return frame.map(bar);
    }
    if (params.type == 12) {
        QTransform frame;
        frame.translate(params.pos.x(), params.pos.y());
        frame.rotate(params.angle - 90);
        frame.scale(1.1 * w, 1.1 * w);
        QPainterPath notched;
        notched.addPolygon(frame.map(QPolygonF({{0, 0}, {-1.5, -3}, {0, -2}, {1.5, -3}, {0, 0}})));
        return notched;
    }
    QTransform frame;
    frame.translate(params.pos.x(), params.pos.y());
    frame.rotate(params.angle);
    return frame.map(localHead(params.type, w));
}

QPainterPath GenArrowShaftContour(const ShaftParams &params)
{
    const QVector<QPointF> &points = params.points;
    if (points.size() < 2)
        return QPainterPath();
    QPainterPath centre;
    if (params.lineShape == 1 && points.size() > 2) {
        centre = GenerateCurvePath(points, 0.5, nullptr, nullptr);
    } else {
        centre.moveTo(points.first());
        for (int i = 1; i < points.size(); ++i)
            centre.lineTo(points.at(i));
    }
    QPainterPathStroker stroker;
    stroker.setWidth(params.width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QVector<qreal> dashes = ZorArrowDetail::dashPattern(params.penStyle);
    if (!dashes.isEmpty())
        stroker.setDashPattern(dashes);
    return stroker.createStroke(centre);
}

QPainterPath GeneratePullOutTrianglePath(const QPointF &base, const QPointF &apex, double halfWidth)
{
    const QPointF d = apex - base;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0.1)
        return QPainterPath();
    const QPointF normal = halfWidth * QPointF(-d.y(), d.x()) / length;
    QPainterPath path(base + normal);
    path.lineTo(apex);
    path.lineTo(base - normal);
    path.closeSubpath();
    return path;
}

QString PointToString(QPoint point)
{
    return QStringLiteral("(%1 , %2)").arg(point.x(), 4).arg(point.y(), 4);
}

double calculateDistance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double clamp(double value, double low, double high)
{
    if (value < low)
        return low;
    return std::min(value, high);
}

QPointF nearestRectEdgeCrossing(const QPointF &from, const QPointF &to, const QRectF &rect)
{
    const QLineF segment(from, to);
    const QLineF edges[] = {{rect.topLeft(), rect.topRight()},
                            {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()},
                            {rect.bottomLeft(), rect.topLeft()}};
    QPointF nearest = to;
    double nearestDistance = -1;
    for (const QLineF &edge : edges) {
        QPointF crossing;
        if (segment.intersects(edge, &crossing) != QLineF::BoundedIntersection)
            continue;
        const double distance = QLineF(from, crossing).length();
        if (distance > 0.01 && (nearestDistance < 0 || distance < nearestDistance)) {
            nearestDistance = distance;
            nearest = crossing;
        }
    }
    return nearest;
}

QPointF adjustPointToNearestAngle(const QPointF &origin, const QPointF &point, double stepDegrees)
{
    if (stepDegrees == 0)
        return point;
    const QPointF d = point - origin;
    const double direction = degrees(std::atan2(d.y(), d.x()));
    const double phi = qRound(direction / stepDegrees) * stepDegrees * M_PI / 180.0;
    const double length = std::hypot(d.x(), d.y());
    return origin + length * QPointF(std::cos(phi), std::sin(phi));
}

double calcTransformAngle(QTransform transform)
{
    return degrees(std::atan2(transform.m12(), transform.m11()));
}

double adjustParamsFByStep(double value, double step, double minimum, double maximum)
{
    double result = value;
    if (step != 0) {
        const double r = 1.0 / step;
        result = qRound(value * r) / r + step;
    }
    result = std::max(result, minimum);
    return std::min(result, maximum);
}
