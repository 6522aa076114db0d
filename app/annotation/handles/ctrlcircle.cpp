#include "ctrlcircle.h"

#include "zorsettings.h"

#include <QPainter>

void drawCtrlCircle(QPainter *painter, const QPointF &centre, bool selected, double unit)
{
    const double radius = unit * 10 / 2;
    painter->save();
    painter->setBrush(Qt::white);
    painter->drawEllipse(centre, radius, radius);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(gSet.appearanceThemeColor);
        painter->drawEllipse(centre, radius / 4, radius / 4);
    }
    painter->restore();
}
