#pragma once

// Builders of the free-hand and polygon selections: clicked corners become a
// closed polygon with optionally rounded corners, and the raw mouse points of
// a stroke become smooth curves while it is drawn and a closed region when it
// ends. Plain values on scene points; the selection item holds one of each.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

namespace ZorMultiScreenShot {

class PolygonSelectPathBuilder
{
public:
    void clear();
    // Starts over with `p` as the first corner.
    void begin(const QPointF &p);
    // Appends a corner; one closer than 2 to the last corner is refused.
    bool addPoint(const QPointF &p);
    // Where the next corner would go (the cursor).
    void setPreviewPoint(const QPointF &p);
    void setCornerRadius(double radius);
    double cornerRadius() const { return mCornerRadius; }

    bool isEmpty() const { return mPoints.isEmpty(); }
    bool hasEnoughPoints() const { return mPoints.size() >= 3; }
    const QVector<QPointF> &points() const { return mPoints; }

    // The straight-edged polygon including the preview point, while clicking.
    QPainterPath previewPath() const;
    // The closed, rounded polygon; empty below 3 corners.
    QPainterPath finish() const;
    QPainterPath buildPath(bool withPreview, bool rounded) const;

private:
    QVector<QPointF> mPoints;
    QPointF mPreviewPoint;
    bool mHasPreviewPoint = false;
    double mCornerRadius = 0.0;
};

class FreeSelectPathBuilder
{
public:
    void clear();
    void begin(const QPointF &p);
    // Accepts `p` unless it lies closer than `minDistance` to the last point;
    // from the second point on only 65 % of the way is taken, which damps the
    // jitter of the hand.
    bool appendPoint(const QPointF &p, double minDistance);
    // Follows the mouse; returns the area to repaint.
    QRectF moveTo(const QPointF &p);
    // Extends the committed stroke by the segments of points that arrived
    // since the last call; returns their area.
    QRectF appendCommittedSegments();
    void refreshTailPath();
    // Rebuilds the live fill; returns the area it covered before and after.
    QRectF refreshPreviewFillPath();
    // The region the finished stroke selects.
    QPainterPath finish(const QPointF &p);

    // The points, plus the cursor when it is away from the last point.
    QVector<QPointF> previewPoints() const;

    // Quadratic curves through the midpoints of the points: the one curve
    // rule of every free-hand path.
    static QPainterPath smoothPathFromPoints(const QVector<QPointF> &points, bool closed);
    // The closed smooth path, united with the loops that a stroke crossing
    // its own closing chord leaves between neighbouring crossings.
    static QPainterPath finalClosedPathFromPoints(const QVector<QPointF> &points);
    // Those loops as point lists, in the order they are united.
    static QVector<QVector<QPointF>> chordCrossingLoops(const QVector<QPointF> &points);

    const QPainterPath &committedStrokePath() const { return mCommittedStrokePath; }
    const QPainterPath &tailStrokePath() const { return mTailStrokePath; }
    const QPainterPath &previewFillPath() const { return mPreviewFillPath; }
    QPointF beginPoint() const;
    QPointF previewPoint() const;
    int pointCount() const { return mPoints.size(); }
    const QVector<QPointF> &points() const { return mPoints; }
    int previewElementCount() const { return mPreviewFillPath.elementCount(); }
    bool isEmpty() const { return mPoints.isEmpty(); }
    bool hasEnoughPoints() const { return mPoints.size() >= 3; }
    // With n > 0 the live fill uses only the last n points.
    void setPreviewPointLimit(int n);

private:
    QVector<QPointF> mPoints;
    QPointF mCurrentPoint;
    bool mHasCurrentPoint = false;
    QPainterPath mCommittedStrokePath;
    QPainterPath mTailStrokePath;
    QPainterPath mPreviewFillPath;
    int mCommittedPointCount = 0;
    int mPreviewPointLimit = 0;
};

} // namespace ZorMultiScreenShot
