#include "automosaicgenerateditem.h"

#include "edititemmosaic.h"
#include "markautomosaicconfig.h"
#include "trigergraphicscene.h"

#include <QPainter>

AutoMosaicGeneratedItem::AutoMosaicGeneratedItem(const QPainterPath &scenePath, bool isPath, QGraphicsItem *parent)
    : QGraphicsItem(parent), mPath(scenePath), mIsPath(isPath)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(ItemIsFocusable, false);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
}

void AutoMosaicGeneratedItem::setRect(const QRectF &sceneRect)
{
    if (sceneRect.width() <= 0 || sceneRect.height() <= 0)
        return;
    prepareGeometryChange();
    mPath = QPainterPath();
    mPath.addRect(sceneRect);
    mIsPath = false;
}

void AutoMosaicGeneratedItem::refreshBrush()
{
    if (zValue() <= 0)
        return;
    const MarkAutoMosaicConfig &config = MarkAutoMosaicConfigApp;
    BrushParams params;
    params.mode = config.effectiveMode();
    params.mosaicStrength = config.mosaicStrength;
    params.blurStrength = config.blurStrength;
    params.rect = boundingRect();
    params.zValue = zValue();
    params.hasFocus = false;
    mBrush = EditItemMosaicGetDrawBrush(params, scene());
    update();
}

void AutoMosaicGeneratedItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Not part of the picture its own brush (or a lower one) renders.
    const auto *triger = qobject_cast<const TrigerGraphicScene *>(scene());
    if (mPath.isEmpty() || (triger && zValue() > triger->paintZValueLimit()))
        return;
    painter->setRenderHint(QPainter::Antialiasing, mIsPath);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->fillPath(mPath, mBrush);
}
