#include "deskbarstyle.h"

#include "zorstyletheme.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

void ApplyDeskBarStyle(QWidget *widget, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorDesktopBar/qss/desktopbar.qss")};
    params.pixelRatio = ratio;
    ZorStyleTheme::instance()->appleStyleTo(widget, params);
}

QColor DeskBarShadowColor()
{
    return ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark ? QColor(255, 255, 255, 70)
                                                                       : QColor(0, 0, 0, 60);
}

void PaintCloseCross(QPainter &painter, const QRect &button, double r, bool hovered)
{
    const int d = int(3 * r);
    QPen pen(DeskBarThemeColor(hovered ? "danger/danger-hover" : "foreground/muted"), 2 * r);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(QPointF(button.left() + d, button.top() + d), QPointF(button.right() - d, button.bottom() - d));
    painter.drawLine(QPointF(button.right() - d, button.top() + d), QPointF(button.left() + d, button.bottom() - d));
}

QColor DeskBarThemeColor(const char *name)
{
    return ZorStyleTheme::instance()->color(QString::fromLatin1(name));
}
