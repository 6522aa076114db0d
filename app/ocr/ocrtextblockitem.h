#pragma once

// One recognised block of the text layer: groups its line items into visual
// rows and assembles their text.

#include <zorocrtypes.h>

#include <QGraphicsItem>
#include <QList>
#include <QVector>

class OcrTextLineItem;

class OcrTextBlockItem : public QGraphicsItem
{
public:
    OcrTextBlockItem(const ZorOcr::TextBlock &textBlock, QGraphicsItem *parent);

    QRectF boundingRect() const override { return m_blockRect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    bool hitTest(const QPointF &scenePos) const;
    OcrTextLineItem *hitTestLine(const QPointF &scenePos, bool *onSelection = nullptr) const;

    bool hasSelectedText() const { return m_hasSelection; }
    QString getAllText(ZorOcr::LayoutType layout) const;
    QString getSelectedText(ZorOcr::LayoutType layout) const;

    void setSelectedArea(QPointF p1, QPointF p2);
    void selectedAllText();
    void selectedItem(OcrTextLineItem *item);
    // One of the lines was selected on its own (a word of it).
    void markSelected() { m_hasSelection = true; }
    void clearSelectedArea();
    void setPaintFlag(int flag);

    const QList<OcrTextLineItem *> &lineItems() const { return m_lineItems; }

private:
    QString assembleText(ZorOcr::LayoutType layout, bool selectedOnly) const;

    QRectF m_blockRect;
    ZorOcr::TextBlock m_textBlock;
    QList<OcrTextLineItem *> m_lineItems;
    QVector<QList<OcrTextLineItem *>> m_lineRows;
    bool m_hasSelection = false;
    int m_paintFlag = 0;
};
