#pragma once

// The selectable text layer over a pin's translated image: one invisible
// quadrilateral per translated block that turns translucent blue while its
// text is selected. The layer draws nothing itself; the pin copies, selects
// and drags its text through it.

#include "zortranslateblock.h"

#include <QGraphicsItem>
#include <QList>
#include <QPainterPath>

#include <functional>

class TranslateBlockItem : public QGraphicsItem
{
public:
    TranslateBlockItem(const TranslateBlock &block, QGraphicsItem *parent);
    ~TranslateBlockItem() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setTextSelected(bool selected);
    bool isTextSelected() const { return m_selected; }
    QString text() const { return m_text; }
    bool containsScenePoint(const QPointF &point) const { return m_path.contains(point); }

private:
    std::array<QPoint, 4> m_points;
    QString m_text;
    QString m_srcText;
    QRectF m_bounds;
    QPainterPath m_path;
    bool m_selected = false;
    QColor m_selectionColor{51, 153, 255, 127};
};

class TranslateLayerItem : public QGraphicsItem
{
public:
    explicit TranslateLayerItem(QGraphicsItem *parent);
    ~TranslateLayerItem() override;

    void setTranslateBlockList(const TranslateBlockList &list);
    void clearSelectedArea();
    void selectedAllText();
    QString getSelectedText() const;
    QString getAllText() const;
    bool hasSelectedText() const;
    QString languageCode() const { return language; }
    const QList<TranslateBlockItem *> &blocks() const { return blockItems; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Starts the owner's drag of the selected text.
    std::function<void()> dragTextHandler;
    // True for events meant for the pin itself rather than the text.
    std::function<bool(QGraphicsSceneMouseEvent *)> mouseEventFilter;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool filtered(QGraphicsSceneMouseEvent *event) const;
    TranslateBlockItem *blockAt(const QPointF &scenePos) const;

    QString language;
    QList<TranslateBlockItem *> blockItems;
    QPointF pressPos;
    bool pressed = false;
    bool moved = false;
    bool pressedOnSelected = false;
};
