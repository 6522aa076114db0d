#pragma once

// An editable text living inside another annotation item (the label beside
// a numbered badge), placed relative to a point of its owner. The user types
// into it on the canvas and drags it by its frame; it asks its owner to
// remove it when it loses the focus while empty. A pending input-method
// composition is discarded cleanly on focus-out and Escape.

#include <QGraphicsTextItem>

#include <memory>

class EditItemTextOutLine;

class EmbeddedText : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // Which point of the padded bounds lies on the anchor point.
    enum PosBase {
        TopLeft = 0,
        Center = 1,
        LeftCenter = 2,
        FirstLineLeftCenter = 3,
    };
    enum MouseZone {
        Unfocused = 1,
        InnerText = 2,
        FrameRing = 3,
    };

    explicit EmbeddedText(QGraphicsItem *parent = nullptr);
    ~EmbeddedText() override;

    void setDrawOutline(bool draw);
    bool getDrawOutline() const { return mDrawOutline; }
    // A frame in the text colour and a white translucent box behind the text.
    void setDrawBounding(bool draw);
    void setDrawBackground(bool draw);
    bool getDrawBounding() const { return mDrawBounding; }
    bool getDrawBackground() const { return mDrawBackground; }
    void setTextColor(const QColor &color);
    void setTextFont(const QFont &font);
    QFont getTextFont() const { return font(); }
    void setText(const QString &text);
    QString getText() const { return toPlainText(); }
    void setPosBase(PosBase base) { mPosBase = base; }
    PosBase getPosBase() const { return mPosBase; }
    void setBasePos(const QPointF &pos);
    QPointF getBasePos() const { return mBasePos; }
    void setOffsetPos(const QPointF &offset);
    QPointF getOffsetPos() const { return mOffsetPos; }
    void updatePosition();
    void refreshLineWrap();
    void setLineWrap(int mode, const QRectF &rect);
    double firstLineCenterY(const QRectF &rect) const;
    QRectF contentBoundingRect() const;
    int getMouseType(const QPointF &itemPos) const;
    void setOperateEnable(bool enable);
    bool isInputMethodPreediting() const { return mPreediting && !mPreeditText.isEmpty(); }
    bool tryFinishInputMethodPreedit();
    double padding() const { return mPadding; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void sigTextChanged();
    void sigOffsetPosChanged();
    void sigShouldRemove();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    void onContentsChanged();

    double mPadding = 5.0;
    bool mDrawOutline = false;
    bool mDrawBounding = false;
    bool mDrawBackground = false;
    PosBase mPosBase = TopLeft;
    mutable bool mBoundsDirty = true;
    mutable QRectF mPaddedRect;
    mutable QRectF mTextRect;
    std::unique_ptr<EditItemTextOutLine> mOutline;
    int mMouseZone = Unfocused;
    QPointF mLastScenePos;
    QPointF mBasePos;
    QPointF mOffsetPos;
    QRectF mWrapRect;
    int mWrapMode = 0;
    bool mPreediting = false;
    QString mPreeditText;
};
