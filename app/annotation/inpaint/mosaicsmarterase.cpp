#include "mosaicsmarterase.h"

#include "edititem.h"
#include "edititemmosaic.h"
#include "markmosaicconfig.h"
#include "sceneexport.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorinpaint.h"
#include "zortoastsmessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsView>

#include <exception>

namespace {

// Block size of the cover when the item's own strength would show nothing.
constexpr double kFallbackBlockSize = 5.0;

bool hasSetPixel(const QImage &mask)
{
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x])
                return true;
        }
    }
    return false;
}

void warnFillFailed(EditItem *item)
{
    TrigerGraphicEditManage *session = item->manager();
    ZorToastsMessage::Params toast;
    toast.type = ZorToastsMessage::Warning;
    toast.message = QCoreApplication::translate(
        "EditItemMosaic", "Smart erase could not fill this area, so it is covered with mosaic instead.");
    ZorToastsMessage::showMessage(toast, session ? session->view() : nullptr);
}

} // namespace

QBrush MosaicSmartErase::fill(EditItem *item, const QRectF &area, const QImage &mask, double mosaicStrength)
{
    TrigerGraphicScene *scene = item->trigerScene();
    const QGraphicsItem *graphics = item->graphicsItem();
    if (!scene || !graphics || !hasSetPixel(mask))
        return QBrush();
    const double z = graphics->zValue();
    QImage filled;
    try {
        const QPixmap below =
            scene->getPixmapWithZValueLimit(z - 0.01, QSize(-1, -1), area, QPainterFlag::NoRectSelection);
        if (below.isNull())
            return QBrush();
        filled = ZorInpaint::Inpaint(below.toImage().convertToFormat(QImage::Format_RGB888), mask,
                                     ZorInpaint::InpaintParams());
    } catch (const std::exception &error) {
        qWarning().noquote() << "Smart inpaint failed:" << error.what();
        return QBrush();
    } catch (...) {
        qWarning().noquote() << "Smart inpaint failed with unknown error";
        return QBrush();
    }
    if (filled.isNull()) {
        BrushParams cover;
        cover.mode = MarkMosaicConfig::MosaicMode;
        cover.mosaicStrength = mosaicStrength >= 1 ? mosaicStrength : kFallbackBlockSize;
        cover.rect = area;
        cover.zValue = z;
        warnFillFailed(item);
        return EditItemMosaicGetDrawBrush(cover, scene);
    }
    QBrush brush(filled);
    brush.setTransform(QTransform::fromTranslate(area.x(), area.y()));
    return brush;
}
