#pragma once

// The arrow tool: a two-point line drawn as one of the arrow shapes, sized
// by the pen. A finished arrow shows a round control point in its middle;
// dragging it bends the arrow through it and a right click on it
// straightens the arrow again. A double click puts a comment on it.

#include "edititemline.h"

struct EditItemMeta;

class EditItemArrow : public EditItemLine
{
public:
    EditItemArrow(const QPointF &point, TrigerGraphicEditManage *manager);
    EditItemArrow(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);

    void onConfigUpdate() override;
    void coverConfig() override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void getLineCenterAndAngle(int segment, QPointF &center, double &angle) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    int getParamsLineShape() const;
    void setParamsLineShape(int shape);
    // "MidCtrlPoint" when set, else the middle of the two points.
    QPointF controlPoint() const;
    bool isBent() const;
    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    void adjustShape(QPainterPath &hitShape) override;
    void generatePath(const QVector<QPointF> &points) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    QPen getDrawPen() const override;

private:
    // Whether the control point is shown and can be grabbed now.
    bool controlPointActive() const;
    bool nearControlPoint(const QPointF &scenePoint) const;

    double mPenWidthFactor = 1.0;
    bool mDraggingControlPoint = false;
};
