#pragma once

// The rectangle a thumbnail-region selection draws over the pin while the
// pointer drags: the pin group's colour, filled faintly.

#include <QColor>
#include <QGraphicsItem>

class RoiRegionSelectItem : public QGraphicsItem
{
public:
    // Above everything else in a pin's scene.
    static constexpr double kZValue = 262144.0;

    RoiRegionSelectItem(double penWidth);
    ~RoiRegionSelectItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect);
    double penWidth() const { return m_penWidth; }

    // The selection colour of pins until the pin manager applies a group's.
    static QColor groupColor() { return QColor(0x33, 0x88, 0xff); }

private:
    QRectF m_rect;
    double m_penWidth;
};
