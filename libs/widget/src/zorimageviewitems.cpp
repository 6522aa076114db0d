#include "zorimageviewitems_p.h"

#include "zorstyletheme.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

void ZorImageViewImageItem::setImage(const QImage &image)
{
    if (image == m_image && image.devicePixelRatio() == m_image.devicePixelRatio())
        return;
    prepareGeometryChange();
    m_image = image;
    update();
}

QRectF ZorImageViewImageItem::boundingRect() const
{
    if (m_image.isNull())
        return QRectF();
    const double d = std::max(m_image.devicePixelRatio(), 1.0);
    return QRectF(0, 0, m_image.width() / d, m_image.height() / d);
}

void ZorImageViewImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_image, QRectF(0, 0, m_image.width(), m_image.height()));
}

ZorImageViewDotGridItem::ZorImageViewDotGridItem(QGraphicsItem *parent, double pixelRatio)
    : QGraphicsItem(parent)
    , m_pixelRatio(pixelRatio)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    rebuildBrush();
}

QRectF ZorImageViewDotGridItem::boundingRect() const
{
    return QRectF(0, 0, m_size.width(), m_size.height());
}

void ZorImageViewDotGridItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.width() <= 0 || m_size.height() <= 0)
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_brush);
    painter->drawRect(boundingRect());
}

void ZorImageViewDotGridItem::setSize(const QSizeF &size)
{
    prepareGeometryChange();
    m_size = size;
}

void ZorImageViewDotGridItem::setColors(const QColor &dark, const QColor &light)
{
    m_darkDotColor = dark;
    m_lightDotColor = light;
}

void ZorImageViewDotGridItem::rebuildBrush()
{
    const int n = std::max(1, int(std::lround(10 * m_pixelRatio)));
    const int r = std::max(1, int(std::lround(m_pixelRatio)));
    QPixmap tile(n, n);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const bool dark = ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark;
        painter.setBrush(dark ? m_darkDotColor : m_lightDotColor);
        painter.drawEllipse(QRectF(n * 0.5 - r, n * 0.5 - r, 2 * r, 2 * r));
    }
    m_brush = QBrush(tile);
}
