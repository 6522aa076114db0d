#include "availabletextwidth.h"

#include <QGraphicsItem>
#include <QLineF>
#include <QVector>

#include <algorithm>

double CalculateAvailableTextWidth(const QGraphicsItem *item, const QRectF &rect)
{
    if (!item || rect.width() <= 0 || rect.height() <= 0)
        return -1;
    const QPointF origin = item->mapToScene(QPointF(0, 0));
    const QPointF along = item->mapToScene(QPointF(1, 0));
    const double unit = QLineF(origin, along).length();
    if (unit <= 1e-12)
        return -1;
    const QLineF ray(origin, along);
    const QLineF edges[] = {
        QLineF(rect.topLeft(), rect.topRight()),
        QLineF(rect.topRight(), rect.bottomRight()),
        QLineF(rect.bottomRight(), rect.bottomLeft()),
        QLineF(rect.bottomLeft(), rect.topLeft()),
    };
    QVector<QPointF> ahead;
    for (const QLineF &edge : edges) {
        QPointF point;
        if (ray.intersects(edge, &point) == QLineF::NoIntersection)
            continue;
        const QLineF toPoint(origin, point);
        if (toPoint.length() <= 0)
            continue;
        const double angle = ray.angleTo(toPoint);
        if (angle < 30 || angle > 330)
            ahead.append(point);
    }
    if (ahead.isEmpty())
        return -1;
    std::sort(ahead.begin(), ahead.end(), [&origin](const QPointF &a, const QPointF &b) {
        return QLineF(origin, a).length() < QLineF(origin, b).length();
    });
    const QPointF exit = (rect.contains(origin) || ahead.size() == 1) ? ahead.first() : ahead.at(1);
    return QLineF(origin, exit).length() / unit;
}
