#include "ocrtextblockitem.h"

#include "ocrtextlineitem.h"

#include <QPainter>

OcrTextBlockItem::OcrTextBlockItem(const ZorOcr::TextBlock &textBlock, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_blockRect(textBlock.boundingRect()), m_textBlock(textBlock)
{
    const ZorOcr::TextLineRows rows = m_textBlock.getTextLineRowsInReadingOrder(ZorOcr::RightToLeft);
    for (const QList<ZorOcr::TextLine> &row : rows) {
        QList<OcrTextLineItem *> rowItems;
        for (const ZorOcr::TextLine &line : row) {
            auto *item = new OcrTextLineItem(line, this);
            rowItems.append(item);
            m_lineItems.append(item);
        }
        m_lineRows.append(rowItems);
    }
    setFlag(ItemHasNoContents);
}

void OcrTextBlockItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!(m_paintFlag & 16))
        return;
    painter->setPen(QPen(QBrush(Qt::red), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_blockRect);
}

bool OcrTextBlockItem::hitTest(const QPointF &scenePos) const
{
    return m_blockRect.contains(mapFromScene(scenePos));
}

OcrTextLineItem *OcrTextBlockItem::hitTestLine(const QPointF &scenePos, bool *onSelection) const
{
    if (!hitTest(scenePos))
        return nullptr;
    for (OcrTextLineItem *line : m_lineItems) {
        if (line->hitTest(scenePos, onSelection))
            return line;
    }
    return nullptr;
}

void OcrTextBlockItem::setSelectedArea(QPointF p1, QPointF p2)
{
    const QPointF a = mapFromScene(p1);
    const QPointF b = mapFromScene(p2);
    if (OcrTextLineItem::dragMeets(QRectF(a, b), m_blockRect)) {
        m_hasSelection = true;
        for (OcrTextLineItem *line : m_lineItems)
            line->setSelectedArea(p1, p2);
    } else if (m_hasSelection) {
        clearSelectedArea();
    }
}

void OcrTextBlockItem::selectedAllText()
{
    for (OcrTextLineItem *line : m_lineItems)
        line->selectedAllText();
    m_hasSelection = true;
}

void OcrTextBlockItem::selectedItem(OcrTextLineItem *item)
{
    m_hasSelection = true;
    for (OcrTextLineItem *line : m_lineItems) {
        if (line == item)
            line->selectedAllText();
        else
            line->clearSelectedArea();
    }
}

void OcrTextBlockItem::clearSelectedArea()
{
    if (!m_hasSelection)
        return;
    m_hasSelection = false;
    for (OcrTextLineItem *line : m_lineItems)
        line->clearSelectedArea();
}

void OcrTextBlockItem::setPaintFlag(int flag)
{
    m_paintFlag = flag;
    for (OcrTextLineItem *line : m_lineItems)
        line->setPaintFlag(flag);
    setFlag(ItemHasNoContents, !(flag & 16));
}

QString OcrTextBlockItem::getAllText(ZorOcr::LayoutType layout) const
{
    return assembleText(layout, false);
}

QString OcrTextBlockItem::getSelectedText(ZorOcr::LayoutType layout) const
{
    return m_hasSelection ? assembleText(layout, true) : QString();
}

QString OcrTextBlockItem::assembleText(ZorOcr::LayoutType layout, bool selectedOnly) const
{
    QList<QStringList> rows;
    for (const QList<OcrTextLineItem *> &row : m_lineRows) {
        QStringList texts;
        for (const OcrTextLineItem *line : row) {
            const QString text = selectedOnly ? line->getSelectedText() : line->getAllText();
            if (!text.isEmpty())
                texts.append(text);
        }
        if (!texts.isEmpty())
            rows.append(texts);
    }
    if (layout == ZorOcr::Auto) {
        QStringList joined;
        for (const QStringList &row : rows)
            joined.append(row.join(QLatin1Char(' ')));
        return joined.join(QLatin1Char('\n'));
    }
    QStringList all;
    for (const QStringList &row : rows)
        all.append(row);
    return all.join(layout == ZorOcr::MultiLine ? QLatin1Char('\n') : QLatin1Char(' '));
}
