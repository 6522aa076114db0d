#include "zorrotatinglabel.h"

#include <QPainter>

void RotatingLabel::paintEvent(QPaintEvent *event)
{
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.drawPixmap(QRect(0, 0, width(), height()), picture);
}
