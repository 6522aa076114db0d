#include "zorcursorpixmap.h"

#include "zorboundedreader.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QVariantMap>

#include <cmath>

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

namespace {

// Larger than any cursor image X serves, small enough to paint.
constexpr qint64 kMaxCursorSide = 4096;

bool plausibleRect(const QRect &rect)
{
    if (rect.isNull())
        return true;
    const qint64 width = qint64(rect.right()) - rect.left() + 1;
    const qint64 height = qint64(rect.bottom()) - rect.top() + 1;
    return width >= 0 && height >= 0 && width <= kMaxCursorSide && height <= kMaxCursorSide;
}

bool plausibleRatio(const QVariantMap &map)
{
    const auto it = map.constFind(QStringLiteral("pixmapDevicePixelRatio"));
    if (it == map.constEnd())
        return true;
    bool ok = false;
    const double ratio = it->toDouble(&ok);
    return ok && std::isfinite(ratio) && ratio > 0.0;
}

} // namespace

QSharedPointer<ZorCursorPixmap> ZorCursorPixmap::load(const QByteArray &bytes)
{
    QSharedPointer<ZorCursorPixmap> record(new ZorCursorPixmap);
    const QVariantMap map = ZorBoundedReader::readVariantMap(bytes);
    const QRect rect = map.value(QStringLiteral("rect"), QRect()).toRect();
    if (!plausibleRect(rect) || !plausibleRatio(map))
        return record;   // a record no cursor could have made
    record->pos = map.value(QStringLiteral("pos"), QPoint()).toPoint();
    record->rect = rect;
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
