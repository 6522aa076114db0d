#include "zorcursorpixmap.h"

#include <QPainter>

ZorCursorPixmap::ZorCursorPixmap() = default;
ZorCursorPixmap::~ZorCursorPixmap() = default;

int ZorCursorPixmap::cursorHandle() const
{
    return 0;
}

QString ZorCursorPixmap::cursorName() const
{
    return QString::fromUtf8("未知");
}

QString ZorCursorPixmap::cursorHash() const
{
    return QString();
}

QPixmap &ZorCursorPixmap::getMousePixmap()
{
    if (rect.isValid() && pixmap.isNull()) {
        // A record with an area but no image: render what drawTo paints.
        QPixmap canvas(rect.size());
        canvas.fill(Qt::transparent);
        drawTo(&canvas, QPoint(0, 0));
        pixmap = canvas;
    }
    return pixmap;
}

void ZorCursorPixmap::drawTo(QPaintDevice *device, QPoint offset)
{
    if (pixmap.isNull() || !device)
        return;
    QPainter painter(device);
    painter.drawPixmap(QPointF(offset), pixmap);
}

QDebug operator<<(QDebug debug, const ZorCursorPixmap &cursor)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ZorCursorPixmap" << "\n    Pos: " << cursor.pos << "\n    Rect: " << cursor.rect
                    << "\n    HotSpot: " << cursor.hotSpot;
    return debug;
}
