#include "zorrectutils.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>

QRectF RectFFromCenter(QPointF center, double width, double height)
{
    return QRectF(center.x() - width / 2, center.y() - height / 2, width, height);
}

QRect RectFromCenter(QPoint center, QSize size)
{
    return QRect(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
}

QPoint TopLeftCentredIn(const QRect &area, QSize size)
{
    return QPoint((area.left() + area.right()) / 2 - (size.width() - 1) / 2,
                  (area.top() + area.bottom()) / 2 - (size.height() - 1) / 2);
}

QRectF RectFFromCenterWidth(QPointF center, double side)
{
    return QRectF(center.x() - side / 2, center.y() - side / 2, side, side);
}

QRect RectFromCenterWidth(QPoint center, int side)
{
    const int r = qRound(side * 0.5);
    return QRect(center.x() - r, center.y() - r, side, side);
}

QRectF RectFFromLTRB(double left, double top, double right, double bottom)
{
    return QRectF(left, top, right - left, bottom - top);
}

QRectF RectFFromTwoPoint(QPointF a, QPointF b)
{
    const double left = std::min(a.x(), b.x());
    const double top = std::min(a.y(), b.y());
    return QRectF(left, top, std::max(a.x(), b.x()) - left + 1, std::max(a.y(), b.y()) - top + 1);
}

QRectF Abs(const QRectF &rect)
{
    QRectF result = rect;
    if (result.width() < 0) {
        result.setX(rect.x() + rect.width());
        result.setWidth(-rect.width());
    }
    if (result.height() < 0) {
        result.setY(rect.y() + rect.height());
        result.setHeight(-rect.height());
    }
    return result;
}

double CalcTransformScale(const QTransform &transform)
{
    return std::hypot(transform.m11(), transform.m12());
}

namespace {

// The smallest and largest coordinates of the four corners, as two points.
template <typename Point> std::pair<Point, Point> cornerSpan(const Point (&corners)[4])
{
    Point low = corners[0];
    Point high = corners[0];
    for (const Point &p : corners) {
        low = Point(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = Point(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    return {low, high};
}

} // namespace

QRect TransformMapRect(const QTransform &transform, const QRect &rect)
{
    const QPoint corners[4] = {transform.map(rect.topLeft()), transform.map(rect.topRight()),
                               transform.map(rect.bottomLeft()), transform.map(rect.bottomRight())};
    const auto span = cornerSpan(corners);
    return QRect(span.first, span.second);
}

QRectF TransformMapRect(const QTransform &transform, const QRectF &rect)
{
    const QPointF corners[4] = {transform.map(rect.topLeft()), transform.map(QPointF(rect.right(), rect.top())),
                                transform.map(QPointF(rect.left(), rect.bottom())),
                                transform.map(QPointF(rect.right(), rect.bottom()))};
    const auto span = cornerSpan(corners);
    return QRectF(span.first, span.second);
}

QPixmap GraphicItemToPixmap(QGraphicsItem *item)
{
    const QRectF bounds = item->boundingRect();
    QPixmap pixmap(int(std::ceil(bounds.width())) + 1, int(std::ceil(bounds.height())) + 1);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.translate(-std::floor(bounds.x()), -std::floor(bounds.y()));
    const QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    return pixmap;
}
