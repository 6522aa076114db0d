#include "zorcursorpixmap.h"

#include "zorpngio.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QVariantMap>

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

QByteArray ZorCursorPixmap::dump()
{
    QVariantMap map;
    map.insert(QStringLiteral("pos"), pos);
    map.insert(QStringLiteral("rect"), rect);
    map.insert(QStringLiteral("hotSpot"), hotSpot);
    const QPixmap &image = getMousePixmap();
    if (!image.isNull()) {
        map.insert(QStringLiteral("pixmap"), QFPngSave(image));
        map.insert(QStringLiteral("pixmapDevicePixelRatio"), image.devicePixelRatio());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream << map;
    return bytes;
}

QSharedPointer<ZorCursorPixmap> ZorCursorPixmap::load(const QByteArray &bytes)
{
    QVariantMap map;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream >> map;
    if (stream.status() != QDataStream::Ok)
        map.clear(); // a torn stream may have filled part of the map

    QSharedPointer<ZorCursorPixmap> record(new ZorCursorPixmap);
    record->pos = map.value(QStringLiteral("pos"), QPoint()).toPoint();
    record->rect = map.value(QStringLiteral("rect"), QRect()).toRect();
    record->hotSpot = map.value(QStringLiteral("hotSpot"), QPoint()).toPoint();
    if (map.contains(QStringLiteral("pixmap"))) {
        record->pixmap = QFPngLoadPixmap(map.value(QStringLiteral("pixmap")).toByteArray(), 0);
        if (!record->pixmap.isNull())
            record->pixmap.setDevicePixelRatio(map.value(QStringLiteral("pixmapDevicePixelRatio"), 1.0).toDouble());
    }
    return record;
}

QDebug operator<<(QDebug debug, const ZorCursorPixmap &cursor)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ZorCursorPixmap" << "\n    Pos: " << cursor.pos << "\n    Rect: " << cursor.rect
                    << "\n    HotSpot: " << cursor.hotSpot;
    return debug;
}
