// What the capture selection asks of its scene and its capture view.

#include "trigergraphicrectselectitem.h"

#include "zorpixelratio.h"

#include <QGraphicsScene>
#include <QGraphicsView>

QGraphicsView *TrigerGraphicRectSelectItem::firstView() const
{
    if (!scene() || scene()->views().isEmpty())
        return nullptr;
    return scene()->views().first();
}

double TrigerGraphicRectSelectItem::scenePixelRatio(const QPointF &scenePoint) const
{
    return getPixelRatio((scenePoint + QPointF(mScreenOrigin)).toPoint());
}

QPointF TrigerGraphicRectSelectItem::sceneMousePos() const { return QPointF(); }

bool TrigerGraphicRectSelectItem::isShiftHoldDown() const { return false; }

bool TrigerGraphicRectSelectItem::isSpaceHoldDown() const { return false; }

bool TrigerGraphicRectSelectItem::isAltHoldDown() const { return false; }

int TrigerGraphicRectSelectItem::viewShotStatus() const { return 0; }

bool TrigerGraphicRectSelectItem::viewIsQuickShot() const { return false; }

Qt::MouseButton TrigerGraphicRectSelectItem::viewQuickShotButton() const { return Qt::LeftButton; }

QPoint TrigerGraphicRectSelectItem::viewQuickShotStartPos() const { return QPoint(); }

bool TrigerGraphicRectSelectItem::viewQuickShotShowsMask() const { return true; }

void TrigerGraphicRectSelectItem::viewEndQuickShot() {}

void TrigerGraphicRectSelectItem::viewExitShot() {}

void TrigerGraphicRectSelectItem::viewSetShotRect(const QRect &rect) { setRect(QRectF(rect)); }
int TrigerGraphicRectSelectItem::paintFlags() const { return 0; }
