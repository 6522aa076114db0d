#include "roiregionselectitem.h"

#include <QPainter>

RoiRegionSelectItem::RoiRegionSelectItem(double penWidth)
    : m_penWidth(penWidth)
{
    setZValue(kZValue);
}

RoiRegionSelectItem::~RoiRegionSelectItem() = default;

QRectF RoiRegionSelectItem::boundingRect() const
{
    const double grow = 6 * m_penWidth;
    return m_rect.adjusted(-grow, -grow, grow, grow);
}

void RoiRegionSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor color = groupColor();
    QColor fill = color;
    fill.setAlphaF(0.2);
    painter->setPen(QPen(color, m_penWidth));
    painter->setBrush(fill);
    painter->drawRect(m_rect);
}

void RoiRegionSelectItem::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
}
