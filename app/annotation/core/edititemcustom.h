#pragma once

// The base of marks drawn freehand: one press, a drag that lays down points,
// one release. During the drag it builds a live path (polyline or smoothed
// curve) and repaints only the area that grew; on release it stores the
// path (or the single point of a click), drops its focus and records itself
// as new. After that the stroke is fixed: no nudging, re-editing or copying.

#include "edititem.h"

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>
#include <QVector>

class EditItemCustom : public EditItem, public QGraphicsItem
{
public:
    static const QString kPen;
    static const QString kPath;
    static const QString kStartPt;

    EditItemCustom(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    EditItemCustom(const QPointF &scenePos, const QString &editTypeName, TrigerGraphicEditManage *manager);

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    bool supportAltDragCopy() override { return false; }
    bool isCreating() override { return mDrawing; }
    bool supportReOperate() override { return false; }
    bool adjustPos(const QPoint &, bool) override { return false; }
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMousePressEvent(QGraphicsSceneMouseEvent *) override {}
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    QRectF boundingRect() const override { return mBoundRect; }
    QPainterPath shape() const override { return mHitShape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QPainterPath getPath() const;
    void setPath(const QPainterPath &path);
    QPen getParamsPen() const;
    void setParamsPen(const QPen &pen);
    bool pathIsEmpty() const;
    void prepareGeometryChange();

    // The stroke through `points`: a polyline, or with smoothing short
    // strokes as separate segments and longer ones as a chain of quadratic
    // curves through thrice-refined midpoints, from the first point exactly
    // to the last.
    static QPainterPath buildLivePath(const QVector<QPointF> &points, bool smooth);
    const QVector<QPointF> &points() const { return mPoints; }
    const QRectF &dirtyRect() const { return mDirtyRect; }

protected:
    void focusInEvent(QFocusEvent *) override {}
    void focusOutEvent(QFocusEvent *event) override;
    virtual QPen getDrawPen() const { return getParamsPen(); }
    virtual void beforePaint(QPainter *painter);
    // After each finished stroke: refresh what the item caches for painting.
    virtual void refreshCaceSetting() {}
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void handleShift(QGraphicsSceneMouseEvent *event);

    QVector<QPointF> mPoints;
    QPointF mLastPoint;
    QPainterPath mLivePath;
    QRectF mDirtyRect;
    bool mShiftHeld = false;
    QPointF mShiftAnchor;
    bool mDrawing = false;
    bool mCommitted = false;
    QPainterPath mHitShape;
    QRectF mBoundRect;
};
