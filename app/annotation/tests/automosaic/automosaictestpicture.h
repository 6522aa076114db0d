#pragma once

// A square of many colours and grey levels, as a profile picture has: the
// automatic mosaic's detector takes it for an avatar.

#include <QColor>
#include <QPainter>
#include <QRect>

inline void drawAvatarPhoto(QPainter &painter, const QRect &rect)
{
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int v = (x * 7 + y * 13) % 200 + 20;
            painter.setPen(QColor(255 - v, (v * 3) % 230, v));
            painter.drawPoint(rect.x() + x, rect.y() + y);
        }
    }
}
