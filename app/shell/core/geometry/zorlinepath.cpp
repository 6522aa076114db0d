#include "zorlinepath.h"

#include "zorarrow.h"
#include "zorbrokenline.h"

#include <QLineF>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

// Head templates: tip at the origin, body towards negative y, in units of
// the head scale (1.1 x pen width).
constexpr double kHeadScale = 1.1;
constexpr double kBarHalfLength = 2.5;
constexpr double kBarThickness = 1.25;
constexpr double kNotchedCurveInset = 2 * kHeadScale;
constexpr double kTriangleCurveInset = 3 * kHeadScale;
constexpr double kMinShapeStroke = 8.0;
constexpr double kTiny = 1e-6;

struct PlacedHead
{
    QPolygonF polygon;
    QPointF anchorLeft;
    QPointF anchorRight;
    QPainterPath disc;

    QPainterPath path() const
    {
        QPainterPath head;
        head.addPolygon(polygon);
        return head;
    }
};

enum class HeadKind { Notched, Triangle };

PlacedHead placeHead(QPointF tip, double rotation, double width, HeadKind kind, bool tapered = false)
{
    QTransform frame;
    frame.translate(tip.x(), tip.y());
    frame.rotate(rotation);
    frame.scale(kHeadScale * width, kHeadScale * width);
    const QPolygonF shape = kind == HeadKind::Notched
                                ? QPolygonF({{0, 0}, {-1.5, -3}, {0, -2}, {1.5, -3}, {0, 0}})
                                : QPolygonF({{0, 0}, {-1.5, -3}, {1.5, -3}, {0, 0}});
    const double anchorX = tapered ? 0.6 : 0;
    QPainterPath disc;
    disc.addEllipse(QRectF(-2, -2, 4, 4));
    return {frame.map(shape), frame.map(QPointF(-anchorX, -2)), frame.map(QPointF(anchorX, -2)), frame.map(disc)};
}

QPainterPath strokedLine(QPointF from, QPointF to, const QPen &pen)
{
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(to);
    return QPainterPathStroker(pen).createStroke(line);
}

// The bar across the end a of the line a -> b.
QPainterPath endBar(QPointF a, QPointF b, double width)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    QPainterPath bar;
    if (length <= 0)
        return bar;
    const QPointF offset = QPointF(-d.y(), d.x()) / length * (kBarHalfLength * width);
    addRectArrowToPath(bar, a + offset, a - offset, kBarThickness * width);
    return bar;
}

// The bar across a curve end whose tangent points at angle degrees.
QPainterPath tangentBar(QPointF end, double angleDegrees, double width)
{
    const double theta = angleDegrees * M_PI / 180.0;
    const QPointF offset = QPointF(-std::sin(theta), std::cos(theta)) * (kBarHalfLength * width);
    QPainterPath bar;
    addRectArrowToPath(bar, end + offset, end - offset, kBarThickness * width);
    return bar;
}

QVector<QPointF> withoutRepeats(const QVector<QPointF> &points)
{
    QVector<QPointF> kept;
    kept.reserve(points.size());
    for (const QPointF &point : points) {
        if (kept.isEmpty() || kept.last() != point)
            kept.append(point);
    }
    return kept;
}

QPainterPath brokenLine(const QVector<QPointF> &points, LineShapeType type, const QPen &pen, int lineShape)
{
    GenerateBrokenLinePathParams params;
    params.points = points;
    params.startArrowType = type == LineBilateralArrow ? 1 : 0;
    params.endArrowType = 1;
    params.penStyle = pen.style();
    params.width = pen.widthF();
    params.lineShape = lineShape;
    params.windingFill = false;
    params.capStyle = Qt::RoundCap;
    params.joinStyle = Qt::RoundJoin;
    return GenerateBrokenLinePath(params);
}

// The quadratic that shapes a curved tapered arrow.
struct Quadratic
{
    QPointF first;
    QPointF control;
    QPointF last;

    QPointF at(double t) const
    {
        return (1 - t) * (1 - t) * first + 2 * t * (1 - t) * control + t * t * last;
    }
    QPointF halfDerivative(double t) const { return (1 - t) * (control - first) + t * (last - control); }
    double speed(double t) const
    {
        const QPointF d = 2 * halfDerivative(t);
        return std::hypot(d.x(), d.y());
    }
    // Five-point Gauss-Legendre quadrature of the speed over [a, b].
    double arcLength(double a, double b) const
    {
        static const double nodes[5] = {-0.906179845938664, -0.5384693101056831, 0, 0.5384693101056831,
                                        0.906179845938664};
        static const double weights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                          0.4786286704993665, 0.2369268850561891};
        const double half = (b - a) / 2;
        const double middle = (a + b) / 2;
        double sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += weights[i] * speed(middle + half * nodes[i]);
        return sum * half;
    }
};

QPointF unitNormal(QPointF tangent)
{
    const double length = std::hypot(tangent.x(), tangent.y());
    if (length <= kTiny)
        return QPointF();
    return QPointF(-tangent.y(), tangent.x()) / length;
}

QPainterPath curvedTaperedArrow(const QVector<QPointF> &points, double w)
{
    const QPointF first = points.first();
    const QPointF middle = points.at(1);
    const QPointF last = points.last();
    const Quadratic curve{first, 2 * middle - (first + last) / 2, last};

    const double total = curve.arcLength(0, 1);
    const double inset = kNotchedCurveInset * w;
    double t = 0;
    if (inset < total && total > kTiny) {
        t = 1 - inset / total;
        for (int step = 0; step < 3; ++step) {
            const double speed = curve.speed(t);
            if (speed <= kTiny)
                break;
            t += (curve.arcLength(t, 1) - inset) / speed;
            t = std::max(0.0, std::min(1.0, t));
        }
    }

    const QPointF base = curve.at(t);
    const PlacedHead head = placeHead(last, -90 - QLineF(base, last).angle(), w, HeadKind::Notched, true);
    const double headWidth = QLineF(head.anchorLeft, head.anchorRight).length();

    const QPointF n0 = unitNormal(curve.control - first);
    const QPointF nm = unitNormal(((last - curve.control) + (curve.control - first)) / 2);
    const QPointF nt = unitNormal(t * (last - curve.control) + (1 - t) * (curve.control - first));

    const double midWidth = (t > kTiny && t > 0.5) ? 0.01 + (headWidth - 0.01) * 0.5 / t : headWidth;
    const QPointF startLeft = first + 0.005 * n0;
    const QPointF startRight = first - 0.005 * n0;
    const QPointF headLeft = base + (headWidth / 2) * nt;
    const QPointF headRight = base - (headWidth / 2) * nt;
    const QPointF bulge = (midWidth / 2) * nm;

    QPainterPath outline;
    outline.moveTo(startLeft);
    outline.quadTo(2 * (middle + bulge) - (startLeft + headLeft) / 2, headLeft);
    QPainterPath right;
    right.moveTo(startRight);
    right.quadTo(2 * (middle - bulge) - (startRight + headRight) / 2, headRight);
    if (head.polygon.size() > 3) {
        outline.lineTo(head.polygon.at(1));
        outline.lineTo(head.polygon.at(0));
        outline.lineTo(head.polygon.at(3));
    }
    outline.connectPath(right.toReversed());
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

} // namespace

void addRectArrowToPath(QPainterPath &path, QPointF p1, QPointF p2, double width)
{
    const QLineF line(p1, p2);
    const double length = line.length();
    const QPointF c = (p1 + p2) / 2;
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(90 - line.angle());
    turn.translate(-c.x(), -c.y());
    const QPointF topLeft(c.x() - width / 2, c.y() - length / 2);
    const QPointF topRight(c.x() + width / 2, c.y() - length / 2);
    const QPointF bottomRight(c.x() + width / 2, c.y() + length / 2);
    const QPointF bottomLeft(c.x() - width / 2, c.y() + length / 2);
    path.moveTo(turn.map(topLeft));
    path.lineTo(turn.map(topRight));
    path.lineTo(turn.map(bottomRight));
    path.lineTo(turn.map(bottomLeft));
    path.lineTo(turn.map(topLeft));
}

QPainterPath ShapeFromPath(const QPainterPath &path, const QPen &pen)
{
    if (path == QPainterPath() || pen.style() == Qt::NoPen)
        return path;
    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    stroker.setWidth(pen.widthF() <= 0 ? 1e-8 : std::max(pen.widthF(), kMinShapeStroke));
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    return stroker.createStroke(path);
}

QPainterPath genLineArrowPath(QPointF p1, QPointF p2, LineShapeType type, QPen pen)
{
    // A line without length has no direction for its heads or bars.
    if (p1 == p2)
        return QPainterPath();
    const double w = pen.widthF();
    const double a = QLineF(p1, p2).angle();
    switch (type) {
    case StraightArrow:
    case SolidArrow: {
        const PlacedHead end = placeHead(p2, -90 - a, w, type == StraightArrow ? HeadKind::Notched : HeadKind::Triangle);
        return strokedLine(p1, end.anchorLeft, pen).united(end.path());
    }
    case StraightBilateralArrow:
    case SolidBilateralArrow: {
        const HeadKind kind = type == StraightBilateralArrow ? HeadKind::Notched : HeadKind::Triangle;
        const PlacedHead end = placeHead(p2, -90 - a, w, kind);
        const PlacedHead start = placeHead(p1, 90 - a, w, kind);
        return strokedLine(start.anchorLeft, end.anchorLeft, pen).united(end.path()).united(start.path());
    }
    case ArrowOutline:
    case ArrowFill: {
        const PlacedHead end = placeHead(p2, -90 - a, w, HeadKind::Notched, true);
        QPainterPath body;
        body.moveTo(p1);
        body.lineTo(end.anchorLeft);
        body.lineTo(end.anchorRight);
        body.lineTo(p1);
        return body.united(end.path());
    }
    case DimensionLine: {
        QPen flat = pen;
        flat.setCapStyle(Qt::FlatCap);
        return strokedLine(p1, p2, flat).united(endBar(p1, p2, w)).united(endBar(p2, p1, w));
    }
    case DimensionArrow: {
        const PlacedHead end = placeHead(p2, -90 - a, w, HeadKind::Notched);
        const PlacedHead start = placeHead(p1, 90 - a, w, HeadKind::Notched);
        return strokedLine(start.anchorLeft, end.anchorLeft, pen)
            .united(end.path())
            .united(start.path())
            .united(endBar(p1, p2, w).united(endBar(p2, p1, w)));
    }
    case LineArrow:
    case LineBilateralArrow:
        return brokenLine({p1, p2}, type, pen, 0);
    }
    return QPainterPath();
}

QPainterPath genLineArrowPath(QVector<QPointF> points, LineShapeType type, QPen pen, bool curve)
{
    points = withoutRepeats(points);
    if (points.size() < 2)
        return QPainterPath();
    if (points.size() == 2)
        return genLineArrowPath(points.at(0), points.at(1), type, pen);
    if (curve)
        return genLineArrowPathCurve(points, type, pen);
    return QPainterPath();
}

QPainterPath genLineArrowPathCurve(QVector<QPointF> points, LineShapeType type, QPen pen)
{
    points = withoutRepeats(points);
    if (points.size() < 2 || type < StraightArrow || type > LineBilateralArrow)
        return QPainterPath();
    const double w = pen.widthF();
    const QPointF first = points.first();
    const QPointF last = points.last();
    if (type == ArrowOutline || type == ArrowFill)
        return curvedTaperedArrow(points, w);
    if (type == LineArrow || type == LineBilateralArrow)
        return brokenLine(points, type, pen, 1);

    double startAngle = 0;
    double endAngle = 0;
    const QPainterPath centre = GenerateCurvePath(points, 0.5, &startAngle, &endAngle);
    const double length = centre.length();

    const auto headAtEnd = [&](HeadKind kind, double inset) {
        const QPointF from = centre.pointAtPercent(centre.percentAtLength(std::max(0.0, length - inset)));
        return placeHead(last, -90 - QLineF(from, last).angle(), w, kind);
    };
    const auto headAtStart = [&](HeadKind kind, double inset) {
        const QPointF from = centre.pointAtPercent(centre.percentAtLength(std::min(length, inset)));
        return placeHead(first, -90 - QLineF(from, first).angle(), w, kind);
    };
    const auto bars = [&] { return tangentBar(first, startAngle, w).united(tangentBar(last, endAngle, w)); };

    switch (type) {
    case StraightArrow:
    case StraightBilateralArrow:
    case SolidArrow:
    case SolidBilateralArrow: {
        const bool notched = type == StraightArrow || type == StraightBilateralArrow;
        const HeadKind kind = notched ? HeadKind::Notched : HeadKind::Triangle;
        const double inset = (notched ? kNotchedCurveInset : kTriangleCurveInset) * w;
        const PlacedHead end = headAtEnd(kind, inset);
        QPainterPath result = QPainterPathStroker(pen).createStroke(centre).subtracted(end.disc).united(end.path());
        if (type == StraightBilateralArrow || type == SolidBilateralArrow) {
            const PlacedHead start = headAtStart(kind, inset);
            result = result.subtracted(start.disc).united(start.path());
        }
        return result;
    }
    case DimensionLine: {
        QPen flat = pen;
        flat.setCapStyle(Qt::FlatCap);
        return QPainterPathStroker(flat).createStroke(centre).united(bars());
    }
    case DimensionArrow: {
        const QPainterPath endBars = bars();
        const PlacedHead end = headAtEnd(HeadKind::Notched, kNotchedCurveInset * w);
        const PlacedHead start = headAtStart(HeadKind::Notched, kNotchedCurveInset * w);
        return QPainterPathStroker(pen)
            .createStroke(centre)
            .subtracted(end.disc)
            .united(end.path())
            .subtracted(start.disc)
            .united(start.path())
            .united(endBars);
    }
    default:
        return QPainterPath();
    }
}

float easeInCubic(float x)
{
    return x * x * x;
}

float easeOutCubic(float x)
{
    const float rest = 1 - x;
    return 1 - rest * rest * rest;
}

float easeOutBounce(float x)
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (x < 1 / d)
        return n * x * x;
    if (x < 2 / d) {
        x -= 1.5f / d;
        return n * x * x + 0.75f;
    }
    if (double(x) < 2.5 / 2.75) {
        x -= 2.25f / d;
        return n * x * x + 0.9375f;
    }
    x -= 2.625f / d;
    return n * x * x + 0.984375f;
}

float easeInExpo(float x)
{
    return x == 0 ? 0.0f : std::pow(2.0f, 10 * x - 10);
}
