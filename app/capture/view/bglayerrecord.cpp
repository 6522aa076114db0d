#include "bglayerrecord.h"

#include "screenshotbglayer.h"
#include "zorcursorpixmap.h"
#include "zorlocalstorage.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QPixmap>
#include <QVariantMap>

namespace {

const QString kScreens = QStringLiteral("screens");
const QString kMouse = QStringLiteral("mouse");
const QString kRect = QStringLiteral("rect");
const QString kPixmap = QStringLiteral("pixmap");
const QString kRatio = QStringLiteral("devicePixelRatio");

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull() && !QFPngSaveTo(image, &buffer))
        return {};
    return bytes;
}

} // namespace

BgLayerRecord BgLayerRecord::take(const ScreenShotBgLayer *layer)
{
    BgLayerRecord record;
    if (!layer)
        return record;
    for (const ScreenPixmapItem *item : layer->screenItems()) {
        if (!item->isVisibleTo(layer))
            continue; // a screen that is gone
        const QPixmap &pixmap = item->pixmap();
        record.screens.append({item->screenRect(), pixmap.toImage(), pixmap.devicePixelRatio()});
    }
    if (const QSharedPointer<ZorCursorPixmap> cursor = layer->mouseItem()->cursorRecord())
        record.mouse = cursor->dump();
    return record;
}

QByteArray BgLayerRecord::toBytes() const
{
    QVariantList list;
    for (const Screen &screen : screens) {
        QVariantMap map{{kRect, screen.rect}, {kPixmap, pngBytes(screen.picture)}};
        if (screen.devicePixelRatio)
            map.insert(kRatio, *screen.devicePixelRatio);
        list.append(toQByteArray(map));
    }
    return toQByteArray(QVariantMap{{kScreens, toQByteArray(list)}, {kMouse, mouse}});
}

BgLayerRecord BgLayerRecord::fromBytes(const QByteArray &bytes)
{
    BgLayerRecord record;
    const QVariantMap map = toQVariantMap(bytes);
    for (const QVariant &entry : toQVariantList(map.value(kScreens).toByteArray())) {
        const QVariantMap screen = toQVariantMap(entry.toByteArray());
        Screen s;
        s.rect = screen.value(kRect).toRect();
        s.picture = QFPngLoadImage(screen.value(kPixmap).toByteArray());
        if (screen.contains(kRatio) && screen.value(kRatio).toDouble() > 0)
            s.devicePixelRatio = screen.value(kRatio).toDouble();
        record.screens.append(s);
    }
    record.mouse = map.value(kMouse).toByteArray();
    return record;
}

void BgLayerRecord::applyTo(ScreenShotBgLayer *layer) const
{
    if (!layer)
        return;
    for (int i = 0; i < screens.size(); ++i) {
        QPixmap pixmap = QPixmap::fromImage(screens.at(i).picture);
        if (screens.at(i).devicePixelRatio)
            pixmap.setDevicePixelRatio(*screens.at(i).devicePixelRatio);
        layer->screenItemAt(i)->showPicture(screens.at(i).rect, pixmap);
    }
    // No picture of another desktop may stay behind.
    for (int i = screens.size(); i < layer->screenItems().size(); ++i)
        layer->screenItems().at(i)->retire();
    ScreenMouseItem *mouseItem = layer->mouseItem();
    mouseItem->setCursorRecord({});
    mouseItem->hide();
    if (!mouse.isEmpty())
        mouseItem->setCursorRecord(ZorCursorPixmap::load(mouse));
}
