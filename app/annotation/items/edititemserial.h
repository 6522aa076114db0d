#pragma once

// A numbered badge: a number in a circle, rounded square or triangle (or
// bare), with an optional pointer to a target. A click places one with the
// tool's next number; deleting one closes the gap in the numbering of the
// badges that follow it.

#include "edititem.h"
#include "edititemctrlbox.h"
#include "embeddedtext.h"

#include <QFont>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QPointer>

class SerialActions;
struct EditItemMeta;

// A path item drawn with antialiasing: the guide line from a badge to its text.
class AntiAliasGraphicsPathItem : public QGraphicsPathItem
{
public:
    using QGraphicsPathItem::QGraphicsPathItem;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

class EditItemSerial : public EditItem, public QGraphicsItem
{
public:
    enum State {
        Placing = 0,
        Placed = 1,
    };
    enum AdjustMode {
        AdjustNone = 0,
        AdjustMove = 1,
        AdjustPointer = 2,
    };

    EditItemSerial(const QPointF &scenePos, TrigerGraphicEditManage *manager);
    EditItemSerial(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager);
    ~EditItemSerial() override;

    void afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values) override;
    void onItemCopy() override;
    bool isCreating() override { return mState == Placing; }
    bool supportReOperate() override { return true; }
    void setOperateEnable(bool enable) override;
    void onConfigUpdate() override;
    void coverConfig() override;
    void updateTransformScale() override;
    bool adjustPos(const QPoint &delta, bool flag) override;
    void globalMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void globalHoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void onCtrlWheelEvent(QGraphicsSceneWheelEvent *event) override;
    void onDeletedByUser() override;

    virtual void generatePath(double size, const QPointF &center, const QPointF &target);
    void updatePath();
    // A user change of the number, one undo step.
    void adjustIndex(int delta);
    // The follow-up of another badge's change: shifts this number and passes
    // the shift on to the badge that held the old number minus delta.
    void adjustIndexByOtherItem(int delta);
    void togglePointer();
    // The text beside the badge: created once, focused when asked.
    void addEmbeddedText(bool focus);
    void removeEmbeddedText();
    void refreshTextDecoratePath();
    void refreshEmbeddedTextLineWrap();
    EmbeddedText *embeddedText() const { return mText; }
    AntiAliasGraphicsPathItem *guideLine() const { return mGuide; }
    void setState(int state);
    int detectAdjustFlag(const QPointF &itemPos) const;

    int serialIndex() const;
    int serialType() const;
    double badgeSize() const;
    QPointF arrowPos() const;
    bool pointerShown() const { return mPointerShown; }
    int state() const { return mState; }
    QString numberText() const;
    const QFont &numberFont() const { return mNumberFont; }
    QRectF textRect() const { return mTextRect; }
    EditItemCtrlBox &ctrlBox() { return mCtrlBox; }

    QRectF boundingRect() const override { return mBoundRect; }
    QPainterPath shape() const override { return mHitShape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The tool's option object among the session's children, or null.
    static SerialActions *findSerialActions(TrigerGraphicEditManage *session);
    static void fillEditItemMeta(EditItemMeta *meta);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void disconnectEmbeddedTextSignals();
    void applyTextStyle();
    QPointF textBasePos() const;
    void initCtrlRect();
    QRectF limitRect() const;
    QPointF pointerTarget(QPointF point, bool shift);
    void refreshAutoForegroundColor();
    void askRefreshSerialIndex() const;
    double unit() const { return mScaledPixelRatio; }
    QList<EditItemSerial *> otherBadges() const;

    int mState = Placing;
    int mAdjustMode = AdjustNone;
    QPainterPath mBadgePath;
    QPainterPath mPointerPath;
    QRectF mTextRect;
    QFont mNumberFont;
    bool mPointerShown = false;
    QPointF mRememberedTarget;
    QPainterPath mHitShape;
    QRectF mBoundRect;
    EditItemCtrlBox mCtrlBox;
    QColor mAutoOutlineColor;
    QPointF mPressScenePos;
    QPointF mPressItemPos;
    QPointF mPressLocalPos;
    bool mDragged = false;
    QPointer<EmbeddedText> mText;
    AntiAliasGraphicsPathItem *mGuide = nullptr;
    QList<QMetaObject::Connection> mTextConnections;
};
