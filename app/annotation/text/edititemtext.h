#pragma once

// The Text tool's box: editable plain text laid out at a 20-point base and
// scaled to its size, with an optional glyph outline, a rounded background
// and a pointer from the box towards a tip. Every change lives in the
// item's parameters, so undo, copies and the annotation file hold it all.

#include "edititem.h"
#include "edititemctrlbox.h"

#include <QGraphicsTextItem>

#include <functional>
#include <memory>

class EditItemTextOutLine;
struct EditItemMeta;

class EditItemText : public QGraphicsTextItem, public EditItem
{
    Q_OBJECT
public:
    EditItemText(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    EditItemText(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemText() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    void onItemCopy() override;
    bool supportReOperate() override { return true; }
    void onConfigUpdate() override;
    void coverConfig() override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;

    void setFont(QFont font);
    void setWrapMode(int mode);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    bool outLine() const;
    void setOutLine(bool outline);
    QColor calcOutLineColor() const;
    bool hasArrow() const { return mHasArrow; }
    QPointF arrowPos() const;
    void toggleArrow();
    const QRectF &textRect() const { return mTextRect; }
    void refreshInputMethodState();

    static QPainterPath createTextArrowPath(const QRectF &rect, const QPointF &tip, double size, int shape,
                                           bool dragging);
    // The clock of the Alt+arrow acceleration, in milliseconds.
    static void setMoveClock(std::function<qint64()> clock);
    static void fillEditItemMeta(EditItemMeta *meta);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void sigItemFocus(EditItemText *item);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void initItem();
    void initCtrlRect();
    void onContentsChanged();
    void onTextRectChange(bool force) const;
    void refreshShape() const;
    void generateArrowPath();
    void adjustPosIfExceedBottom();
    void fitTextWidthToLimit();
    QRectF limitRect() const;
    QRectF layoutRect() const;
    double pointerWidth() const;
    bool nearTip(const QPointF &point) const;
    void commitIfChanged();
    void removeEmptyBox();
    bool moveByAltArrow(QKeyEvent *event);

    mutable EditItemCtrlBox mCtrlBox;
    int mOperateMode = 0;
    mutable QRectF mTextRect;
    mutable QRectF mBoundRect;
    bool mHasArrow = false;
    QPointF mLastArrowPos;
    QPainterPath mArrowPath;
    bool mArrowDragging = false;
    std::unique_ptr<EditItemTextOutLine> mOutLine;
    bool mInContentsChanged = false;
    bool mNoBottomAdjust = false;
};
