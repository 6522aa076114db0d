#include "zorbordercorner.h"

#include <QPainter>

#include <algorithm>

namespace ZorBorderCorner {

namespace {

void drawMarker(QPainter *painter, const QPointF &c, double r, double ringWidth, const QColor &fill,
                const QColor &ring)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const double outer = r + ringWidth;
    painter->setBrush(ring);
    painter->drawEllipse(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer));
    painter->setBrush(fill);
    painter->drawEllipse(c, r, r);
    painter->restore();
}

} // namespace

void drawCornerMarker(QPainter *painter, const QPointF &centre, double radius, const QColor &fill, const QColor &ring)
{
    drawMarker(painter, centre, radius, std::max(radius / 3, 1.0), fill, ring);
}

void drawEdgeMarker(QPainter *painter, const QPointF &centre, double radius, const QColor &fill, const QColor &ring)
{
    drawMarker(painter, centre, radius, std::max(radius / 4, 1.0), fill, ring);
}

void drawRectCornerMarkers(QPainter *painter, const QRectF &rect, double r, const QColor &fill, const QColor &ring)
{
    if (4 * r + 10 > rect.width() || 4 * r + 10 > rect.height())
        return;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    for (const QPointF &p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
        drawCornerMarker(painter, p, r, fill, ring);
}

void drawRectEdgeMarkers(QPainter *painter, const QRectF &rect, double r, const QColor &fill, const QColor &ring)
{
    if (2 * r > rect.width() || 2 * r > rect.height())
        return;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    for (const QPointF &p : {QPointF(x + w / 2, y), QPointF(x + w / 2, y + h), QPointF(x, y + h / 2),
                             QPointF(x + w, y + h / 2)})
        drawEdgeMarker(painter, p, r, fill, ring);
}

} // namespace ZorBorderCorner
