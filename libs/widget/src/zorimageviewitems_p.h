#pragma once

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>
#include <QImage>

// The image at its logical size (pixels over the image's device pixel ratio).
class ZorImageViewImageItem : public QGraphicsItem
{
public:
    ZorImageViewImageItem() = default;
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QImage m_image;
};

// Dots fixed to the viewport: the item ignores the view transform and is
// kept viewport-sized, so its cost does not grow with zoom or image size.
class ZorImageViewDotGridItem : public QGraphicsItem
{
public:
    ZorImageViewDotGridItem(QGraphicsItem *parent, double pixelRatio);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    double pixelRatio() const { return m_pixelRatio; }
    void setPixelRatio(double ratio) { m_pixelRatio = ratio; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size);
    QColor darkDotColor() const { return m_darkDotColor; }
    QColor lightDotColor() const { return m_lightDotColor; }
    void setColors(const QColor &dark, const QColor &light);
    void rebuildBrush();
    QBrush brush() const { return m_brush; }

private:
    double m_pixelRatio;
    QSizeF m_size = QSizeF(-1, -1);
    QBrush m_brush;
    QColor m_darkDotColor = QColor(55, 55, 55);
    QColor m_lightDotColor = QColor(230, 230, 230);
};
