#pragma once

// The base of every annotation that is a shape in a rectangle: rectangle,
// rounded rectangle, ellipse, sector and ring sector. It owns the editable
// rectangle with its eight resize handles, rotation by dragging the rim
// outside the rectangle, the round-corner and sector control points, arrow
// key nudging, the Shift and Alt wheels, the hover and focus outlines, and
// the undo records of all these edits.

#include "edititem.h"
#include "edititemcustomshapepath.h"
#include "rectselection.h"

#include <QGraphicsItem>
#include <QLineF>
#include <QMap>
#include <QPen>

#include <memory>

class EditItemCustomShape;

// The working rectangle of a shape with its handles; its hit test knows the
// shape's control points too.
class ShapeRectSelection : public RectSelection
{
public:
    enum HitCode {
        RoundCorner = 32769,
        Rotate = 32770,
        SectorSweep = 32771,
        SectorStart = 32772,
        SectorInner = 32773,
    };

    explicit ShapeRectSelection(EditItemCustomShape *owner);

    int hitTest(const QPointF &point) const override;
    // The centres of the eight resize handles, by their edge flags.
    void refreshCtrlPoints();
    const QMap<int, QPointF> &ctrlPoints() const { return mCtrlPoints; }
    int lastHit() const { return mLastHit; }

private:
    int hit(const QPointF &point) const;

    EditItemCustomShape *mOwner;
    mutable int mLastHit = HandleInside;
    QMap<int, QPointF> mCtrlPoints;
};

class EditItemCustomShape : public EditItem, public QGraphicsItem
{
public:
    enum PathMode {
        RectMode = 2,
        EllipseMode = 3,
    };
    enum Option {
        NoReOperate = 1,
        DrawingBoard = 2,
        NoRoundCorner = 8,
        NoSectorHit = 16,
        NoRotation = 32,
    };
    // Program-wide handle size and control-point diameter, in size units.
    static constexpr double kHandleSize = 8.0;
    static constexpr double kCtrlCircleSize = 10.0;

    struct SectorCtrlPoints
    {
        QPointF sweep;
        bool plain = true;
        QPointF start;
        QPointF inner;
    };

    EditItemCustomShape(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    EditItemCustomShape(const QPointF &scenePos, const QString &editTypeName, TrigerGraphicEditManage *manager);
    ~EditItemCustomShape() override;

    QRectF getParamsSelectionRect() const;
    void setParamsSelectionRect(const QRectF &rect);
    int getParamsPathMode() const;
    void setParamsPathMode(int mode);
    QPen getParamsPen() const;
    void setParamsPen(const QPen &pen);
    bool getParamsIsFilling() const;
    void setParamsIsFilling(bool filling);
    double getParamsAngle(double defaultValue = 0) const;
    void setParamsAngle(double angle);
    double getParamsRoundRadius() const;
    void setParamsRoundRadius(double radius);
    double getParamsSectorStart(double defaultValue) const;
    void setParamsSectorStart(double start);
    double getParamsSectorSweep(double defaultValue) const;
    void setParamsSectorSweep(double sweep);
    double getParamsSectorInnerRadius(double defaultValue) const;
    void setParamsSectorInnerRadius(double inner);

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    bool isCreating() override { return mOperating; }
    bool supportReOperate() override { return !(mOptions & NoReOperate); }
    bool adjustPos(const QPoint &delta, bool resize) override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void onShiftWheelEvent(QGraphicsSceneWheelEvent *event) override;
    void onAltWheelEvent(QGraphicsSceneWheelEvent *event) override;

    QRectF getSelectionRect() const { return mSelection.rect(); }
    void updateSelectionRectWithoutUndo(const QRectF &rect);
    // Drags a new item to the point and ends the drag, as a mouse would.
    void setEndPoint(const QPointF &scenePos);
    void setSelectionPen(const QPen &pen);
    QPainterPath getDrawPath(bool transformed);
    QBrush transformBrush(QBrush &brush);
    double getRoundRadiusWithLimit() const;
    bool getRoundCtrlPoint(QPointF points[4]) const;
    SectorCtrlPoints getSectorCtrlPoints() const;
    bool isDrawBoard() const;
    void setRotateTransform(double angle);
    void onRectChange(double angle);
    void refreshBoundRect();
    bool isClickInCenterArea(const QPointF &scenePos) const;
    int options() const { return mOptions; }
    const ShapeRectSelection &selection() const { return mSelection; }
    EditItemCustomShapePath &pathBuilder() { return mPathBuilder; }
    // The parametric angle of the ellipse w x h for a direction in degrees.
    static double ellipseAngle(double w, double h, double angle);

    QRectF boundingRect() const override { return mBoundRect; }
    QPainterPath shape() const override { return mHitShape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    virtual void beforePaint(QPainter *painter);
    virtual QPen getDrawPen() { return getParamsPen(); }
    virtual void paintCtrlBox(QPainter *painter, const QPainterPath &path, bool dashed);
    virtual void onRoundRadiusDragged(double radius) { Q_UNUSED(radius) }

    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    int mOptions = 0;

private:
    struct RotateDrag
    {
        QPointF center;
        double angle = 0;
        QLineF pressLine;
    };
    struct RoundDrag
    {
        QRectF rect;
        QPointF press;
        int corner = 0;
    };
    struct SectorDrag
    {
        QRectF rect;
        SectorCtrlPoints points;
        double start = 0;
        double sweep = 1;
        double inner = 0;
        double runningAngle = 0;
        bool fullTurn = false;
    };

    void init();
    void moveSector(const QPointF &p, bool shift);
    void commitEdit();
    QCursor rotateCursor(const QPointF &scenePos) const;
    double unit() const { return mScaledPixelRatio; }

    ShapeRectSelection mSelection;
    EditItemCustomShapePath mPathBuilder;
    QPainterPath mHitShape;
    QRectF mBoundRect;
    std::unique_ptr<RotateDrag> mRotateDrag;
    std::unique_ptr<RoundDrag> mRoundDrag;
    std::unique_ptr<SectorDrag> mSectorDrag;
    bool mOperating = false;
};
