#include "selectionpaths.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace ZorMultiScreenShot {

namespace {

constexpr double kMinPolygonStep = 2.0;
constexpr double kStrokeStep = 3.0;
constexpr double kFinishStep = 1.5;
constexpr double kMinAdvance = 1.0;
constexpr double kDamping = 0.65;
constexpr int kTailPoints = 5;

double distance(const QPointF &a, const QPointF &b)
{
    return QLineF(a, b).length();
}

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2.0;
}

QVector<QPointF> lastPoints(const QVector<QPointF> &points, int n)
{
    return n > 0 && n < points.size() ? points.mid(points.size() - n) : points;
}

// One corner of a rounded polygon: a quadratic curve from start to end with
// the vertex as its control point; start and end are the vertex when sharp.
struct Corner
{
    QPointF start;
    QPointF control;
    QPointF end;
};

Corner roundedCorner(const QPointF &previous, const QPointF &vertex, const QPointF &next, double radius)
{
    const Corner sharp{vertex, vertex, vertex};
    const double a = distance(previous, vertex);
    const double b = distance(next, vertex);
    if (a == 0.0 || b == 0.0)
        return sharp;
    const QPointF u = (previous - vertex) / a;
    const QPointF w = (next - vertex) / b;
    const double cosine = std::clamp(QPointF::dotProduct(u, w), -1.0, 1.0);
    const double k = std::tan(std::acos(cosine) / 2.0);
    if (std::abs(k) <= 1e-12)
        return sharp; // a fold back onto the same edge
    // The tangent length of a circular fillet, capped at half the shorter
    // edge so that neighbouring corners never overlap.
    const double d = std::min(radius / k, std::min(a, b) * 0.5);
    return {vertex + u * d, vertex, vertex + w * d};
}

struct ChordCrossing
{
    int segment = 0;
    QPointF point;
    double t = 0.0;
};

} // namespace

// ---- Polygon ---------------------------------------------------------------

void PolygonSelectPathBuilder::clear()
{
    mPoints.clear();
    mPreviewPoint = QPointF();
    mHasPreviewPoint = false;
}

void PolygonSelectPathBuilder::begin(const QPointF &p)
{
    clear();
    mPoints << p;
    setPreviewPoint(p);
}

bool PolygonSelectPathBuilder::addPoint(const QPointF &p)
{
    if (!mPoints.isEmpty() && distance(p, mPoints.constLast()) < kMinPolygonStep)
        return false;
    mPoints << p;
    setPreviewPoint(p);
    return true;
}

void PolygonSelectPathBuilder::setPreviewPoint(const QPointF &p)
{
    mPreviewPoint = p;
    mHasPreviewPoint = true;
}

void PolygonSelectPathBuilder::setCornerRadius(double radius)
{
    mCornerRadius = std::max(radius, 0.0);
}

QPainterPath PolygonSelectPathBuilder::previewPath() const
{
    return buildPath(true, false);
}

QPainterPath PolygonSelectPathBuilder::finish() const
{
    return hasEnoughPoints() ? buildPath(false, true) : QPainterPath();
}

QPainterPath PolygonSelectPathBuilder::buildPath(bool withPreview, bool rounded) const
{
    if (mPoints.isEmpty())
        return QPainterPath();
    QVector<QPointF> vertices = mPoints;
    if (withPreview && mHasPreviewPoint && mPreviewPoint != vertices.constLast()) // fuzzy comparison
        vertices << mPreviewPoint;

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int n = vertices.size();
    if (n < 3 || !rounded || mCornerRadius == 0.0) {
        path.moveTo(vertices.first());
        for (int i = 1; i < n; ++i)
            path.lineTo(vertices.at(i));
        if (n >= 2)
            path.closeSubpath();
        return path;
    }

    QVector<Corner> corners;
    corners.reserve(n);
    for (int i = 0; i < n; ++i)
        corners << roundedCorner(vertices.at((i + n - 1) % n), vertices.at(i), vertices.at((i + 1) % n), mCornerRadius);
    path.moveTo(corners.first().start);
    path.quadTo(corners.first().control, corners.first().end);
    for (int i = 1; i < n; ++i) {
        path.lineTo(corners.at(i).start);
        path.quadTo(corners.at(i).control, corners.at(i).end);
    }
    path.closeSubpath();
    return path;
}

// ---- Free-hand -------------------------------------------------------------

void FreeSelectPathBuilder::clear()
{
    mPoints.clear();
    mCommittedStrokePath = QPainterPath();
    mTailStrokePath = QPainterPath();
    mPreviewFillPath = QPainterPath();
    mCurrentPoint = QPointF();
    mHasCurrentPoint = false;
    mCommittedPointCount = 0;
    mPreviewPointLimit = 0;
}

void FreeSelectPathBuilder::begin(const QPointF &p)
{
    clear();
    appendPoint(p, kStrokeStep);
    mCurrentPoint = p;
    mHasCurrentPoint = true;
    mCommittedStrokePath = QPainterPath(p);
    mCommittedPointCount = mPoints.size();
}

bool FreeSelectPathBuilder::appendPoint(const QPointF &p, double minDistance)
{
    if (mPoints.isEmpty()) {
        mPoints << p;
        return true;
    }
    const QPointF last = mPoints.constLast();
    if (distance(p, last) < minDistance)
        return false;
    const QPointF s = mPoints.size() >= 2 ? last + (p - last) * kDamping : p;
    if (distance(s, last) < kMinAdvance)
        return false;
    mPoints << s;
    return true;
}

QRectF FreeSelectPathBuilder::moveTo(const QPointF &p)
{
    QRectF area = mTailStrokePath.boundingRect().united(QRectF(p, QSizeF(1, 1)));
    mCurrentPoint = p;
    mHasCurrentPoint = true;
    if (!mPoints.isEmpty() && distance(p, mPoints.constLast()) < kStrokeStep) {
        refreshTailPath();
        return area.united(mTailStrokePath.boundingRect());
    }
    if (appendPoint(p, kStrokeStep))
        area = area.united(appendCommittedSegments());
    refreshTailPath();
    return area.united(mTailStrokePath.boundingRect());
}

QRectF FreeSelectPathBuilder::appendCommittedSegments()
{
    if (mPoints.isEmpty())
        return QRectF();
    QRectF area;
    if (mCommittedStrokePath.isEmpty()) {
        mCommittedStrokePath = QPainterPath(mPoints.first());
        area = QRectF(mPoints.first(), QSizeF(1, 1));
    }
    const int n = mPoints.size();
    for (int i = std::max(mCommittedPointCount, 1); i <= n - 2; ++i) {
        const QPointF end = midpoint(mPoints.at(i), mPoints.at(i + 1));
        QPainterPath segment(mCommittedStrokePath.currentPosition());
        segment.quadTo(mPoints.at(i), end);
        area = area.united(segment.boundingRect());
        mCommittedStrokePath.quadTo(mPoints.at(i), end);
    }
    // The last point stays open until the next one arrives.
    mCommittedPointCount = std::max(mCommittedPointCount, n - 1);
    return area;
}

void FreeSelectPathBuilder::refreshTailPath()
{
    mTailStrokePath = smoothPathFromPoints(lastPoints(previewPoints(), kTailPoints), false);
}

QRectF FreeSelectPathBuilder::refreshPreviewFillPath()
{
    const QRectF before = mPreviewFillPath.boundingRect();
    const QVector<QPointF> points = lastPoints(previewPoints(), mPreviewPointLimit);
    mPreviewFillPath = points.size() < 3 ? QPainterPath() : smoothPathFromPoints(points, true);
    return before.united(mPreviewFillPath.boundingRect());
}

QPainterPath FreeSelectPathBuilder::finish(const QPointF &p)
{
    appendPoint(p, kFinishStep);
    return finalClosedPathFromPoints(mPoints);
}

QVector<QPointF> FreeSelectPathBuilder::previewPoints() const
{
    QVector<QPointF> points = mPoints;
    if (mHasCurrentPoint && (points.isEmpty() || mCurrentPoint != points.constLast()))
        points << mCurrentPoint;
    return points;
}

QPointF FreeSelectPathBuilder::beginPoint() const
{
    return mPoints.isEmpty() ? QPointF() : mPoints.first();
}

QPointF FreeSelectPathBuilder::previewPoint() const
{
    if (mHasCurrentPoint)
        return mCurrentPoint;
    return mPoints.isEmpty() ? QPointF() : mPoints.constLast();
}

void FreeSelectPathBuilder::setPreviewPointLimit(int n)
{
    mPreviewPointLimit = n > 0 && n < mPoints.size() ? n : 0;
}

QPainterPath FreeSelectPathBuilder::smoothPathFromPoints(const QVector<QPointF> &points, bool closed)
{
    if (points.isEmpty())
        return QPainterPath();
    QPainterPath path(points.first());
    path.setFillRule(Qt::WindingFill);
    const int n = points.size();
    if (n == 1)
        return path;
    if (n == 2) {
        path.lineTo(points.at(1));
        if (closed)
            path.closeSubpath();
        return path;
    }
    for (int i = 1; i <= n - 2; ++i)
        path.quadTo(points.at(i), midpoint(points.at(i), points.at(i + 1)));
    if (closed) {
        path.quadTo(points.constLast(), points.first());
        path.closeSubpath();
    } else {
        path.lineTo(points.constLast());
    }
    return path;
}

QVector<QVector<QPointF>> FreeSelectPathBuilder::chordCrossingLoops(const QVector<QPointF> &points)
{
    const int n = points.size();
    if (n <= 2)
        return {};
    // The stroke closed by its chord from the last point back to the first.
    QVector<QPointF> q = points;
    q << points.first();
    const QLineF chord(points.constLast(), points.first());
    const QRectF chordBox = QRectF(chord.p1(), chord.p2()).normalized().adjusted(-0.1, -0.1, 0.1, 0.1);
    const double dx = chord.dx();
    const double dy = chord.dy();

    // The segments touching the chord's ends and the chord itself are skipped.
    QVector<ChordCrossing> crossings;
    for (int i = 1; i <= n - 3; ++i) {
        const QLineF segment(q.at(i), q.at(i + 1));
        if (segment.length() <= 0.0)
            continue;
        const QRectF box = QRectF(segment.p1(), segment.p2()).normalized().adjusted(-0.1, -0.1, 0.1, 0.1);
        if (!box.intersects(chordBox))
            continue;
        QPointF x;
        if (segment.intersects(chord, &x) != QLineF::BoundedIntersection)
            continue;
        double t = 0.0; // along the chord's dominant axis
        if (std::abs(dx) > 1e-12 && std::abs(dx) >= std::abs(dy))
            t = (x.x() - chord.x1()) / dx;
        else if (std::abs(dy) > 1e-12)
            t = (x.y() - chord.y1()) / dy;
        crossings << ChordCrossing{i, x, t};
    }
    if (crossings.size() < 2)
        return {};
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const ChordCrossing &a, const ChordCrossing &b) { return a.t < b.t; });

    // Appends q[from..to]; an index beyond q is skipped, and so is q's last
    // entry, the chord's closing point, so that it is not doubled.
    const auto appendRange = [&q](QVector<QPointF> &loop, int from, int to) {
        for (int k = from; k <= to; ++k) {
            if (k < 0 || k >= q.size())
                continue;
            if (k == q.size() - 1 && q.at(k) == q.first())
                continue;
            loop << q.at(k);
        }
    };
    QVector<QVector<QPointF>> loops;
    for (int c = 0; c + 1 < crossings.size(); ++c) {
        const bool inOrder = crossings.at(c).segment <= crossings.at(c + 1).segment;
        const ChordCrossing &first = inOrder ? crossings.at(c) : crossings.at(c + 1);
        const ChordCrossing &second = inOrder ? crossings.at(c + 1) : crossings.at(c);
        QVector<QPointF> loopA{first.point};
        appendRange(loopA, first.segment + 1, second.segment);
        loopA << second.point;
        QVector<QPointF> loopB{second.point};
        appendRange(loopB, second.segment + 1, q.size() - 1);
        appendRange(loopB, 0, first.segment);
        loopB << first.point;
        loops << loopA << loopB;
    }
    return loops;
}

QPainterPath FreeSelectPathBuilder::finalClosedPathFromPoints(const QVector<QPointF> &points)
{
    if (points.size() <= 2)
        return QPainterPath();
    QPainterPath result = smoothPathFromPoints(points, true);
    for (const QVector<QPointF> &loop : chordCrossingLoops(points)) {
        const QPainterPath loopPath = smoothPathFromPoints(loop, true);
        if (loopPath.isEmpty())
            continue;
        result = result.united(loopPath);
        result.setFillRule(Qt::WindingFill);
    }
    return result;
}

} // namespace ZorMultiScreenShot
