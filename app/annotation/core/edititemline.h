#pragma once

// The base of marks drawn as a run of points: broken lines, arrows and the
// highlighter. Points are added click by click (or by one drag), then the
// finished line can have single points or the whole line dragged; Shift
// snaps to 45-degree steps and the points stay inside the session's limit
// rectangle. Subclasses build the drawing path from the points.

#include "edititem.h"

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>
#include <QVector>

class EmbedTextPaths;

class EditItemLine : public EditItem, public QGraphicsItem
{
public:
    static const QString kPen;
    static const QString kFillPath;
    static const QString kPtList;
    static const QString kEmbedText;
    static const QString kLineShape;
    static const QString kStraightCurveMode;
    static const QString kStartArrowType;
    static const QString kEndArrowType;
    static const QString kMidCtrlPoint;
    static const QString kMarkBlendMode;

    enum State { Constructing = 0, Creating = 1, Finished = 2 };
    enum Grab { GrabNothing = -2, GrabWholeLine = -1 };

    EditItemLine(const QPointF &point, const QString &editTypeName, TrigerGraphicEditManage *manager);
    EditItemLine(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemLine() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    bool isCreating() override { return mState == Creating; }
    bool supportReOperate() override { return true; }
    bool adjustPos(const QPoint &delta, bool flag) override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void globalHoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;

    QVector<QPointF> getParamsPtList() const;
    void setParamsPtList(const QVector<QPointF> &points);
    QPen getParamsPen() const;
    void setParamsPen(const QPen &pen);
    int getStraightCurveMode() const;
    QPointF getParamsMidCtrlPoint() const;
    void setParamsMidCtrlPoint(const QPointF &point);
    QByteArray getParamsEmbedText() const;
    void setParamsEmbedText(const QByteArray &bytes);

    void setMaxPointCnt(int count) { mMaxPointCount = count; }
    // Without it the line never paints from a cache.
    void setCacheAllowed(bool allowed) { mCacheAllowed = allowed; }
    void updatePath();
    void updateEmbedTextPaths();
    EmbedTextPaths *embedTextPaths();
    bool hasEmbedTexts() const { return mEmbedTexts != nullptr; }
    void addPointToPath(QPointF point);
    int detectAdjustFlag(const QPointF &scenePoint) const;
    void drawCtrlBox(QPainter *painter);
    void refreshCaceSetting();
    virtual void getLineCenterAndAngle(int segment, QPointF &center, double &angle) const;
    virtual void setState(int state);

    int state() const { return mState; }
    QPointF currentPoint() const { return mCurrentPoint; }
    const QPainterPath &linePath() const { return mLinePath; }
    const QPainterPath &headPath() const { return mHeadPath; }
    // The rectangle the points stay in; an empty one means no limit.
    QRectF limitRect() const;
    // Where the segment from anchor to point leaves the rectangle, or the
    // point clamped when both lie outside.
    static QPointF limitPointToRect(const QRectF &rect, const QPointF &anchor, const QPointF &point);

    QRectF boundingRect() const override { return mBoundRect; }
    QPainterPath shape() const override { return mHitShape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    virtual void adjustShape(QPainterPath &) {}
    virtual void generatePath(const QVector<QPointF> &points);
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    virtual QPen getDrawPen() const { return getParamsPen(); }
    virtual void beforePaint(QPainter *painter);
    virtual bool shouldSnapAngle(bool shiftHeld) const { return shiftHeld; }
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    double handleSize() const;
    bool showsHandles() const;
    bool embedTextEnabled() const { return mEmbedTextEnabled; }
    void setEmbedTextEnabled(bool enabled) { mEmbedTextEnabled = enabled; }
    QPointF snapped(const QPointF &point, const QPointF &base, bool shiftHeld) const;
    void destroyEmbedTexts();

    QPainterPath mLinePath;
    QPainterPath mHeadPath;
    QPointF mCurrentPoint;
    QPointF mAnchorPoint;
    QPointF mPressPoint;
    QPointF mMoveOffset;
    QPointF mHoverPoint = QPointF(-1, -1);
    int mGrabbed = GrabNothing;

private:
    EmbedTextPaths *mEmbedTexts = nullptr;
    bool mEmbedTextEnabled = false;
    int mState = Constructing;
    QPainterPath mHitShape;
    QRectF mBoundRect;
    int mMaxPointCount = 65535;
    bool mCacheAllowed = true;
};
