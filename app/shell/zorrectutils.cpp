#include "zorrectutils.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

QRectF RectFFromCenter(QPointF center, double width, double height)
{
    return QRectF(center.x() - width / 2, center.y() - height / 2, width, height);
}

QRect RectFromCenter(QPoint center, QSize size)
{
    return QRect(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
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

QRect TransformMapRect(const QTransform &transform, const QRect &rect)
{
    const QPoint corners[4] = {transform.map(rect.topLeft()), transform.map(rect.topRight()),
                               transform.map(rect.bottomLeft()), transform.map(rect.bottomRight())};
    int left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPoint &p : corners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRectF TransformMapRect(const QTransform &transform, const QRectF &rect)
{
    const QPointF corners[4] = {transform.map(rect.topLeft()), transform.map(QPointF(rect.right(), rect.top())),
                                transform.map(QPointF(rect.left(), rect.bottom())),
                                transform.map(QPointF(rect.right(), rect.bottom()))};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF &p : corners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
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
