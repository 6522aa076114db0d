// What the capture selection asks of its scene and its capture view.

#include "trigergraphicrectselectitem.h"

#include "trigergraphicscene.h"

#include <QGraphicsScene>
#include <QGraphicsView>

QGraphicsView *TrigerGraphicRectSelectItem::firstView() const
{
    if (!scene() || scene()->views().isEmpty())
        return nullptr;
    return scene()->views().first();
}

TrigerGraphicScene *TrigerGraphicRectSelectItem::triggerScene() const
{
    return qobject_cast<TrigerGraphicScene *>(scene());
}

double TrigerGraphicRectSelectItem::scenePixelRatio(const QPointF &scenePoint) const
{
    const TrigerGraphicScene *s = triggerScene();
    return s ? s->getPixelRatioByScenePt(scenePoint) : mPixelRatio;
}

QPointF TrigerGraphicRectSelectItem::sceneMousePos() const
{
    const TrigerGraphicScene *s = triggerScene();
    return s ? s->mousePos() : QPointF();
}

bool TrigerGraphicRectSelectItem::isShiftHoldDown() const
{
    const TrigerGraphicScene *s = triggerScene();
    return s && s->shiftHoldDown();
}

bool TrigerGraphicRectSelectItem::isSpaceHoldDown() const
{
    const TrigerGraphicScene *s = triggerScene();
    return s && s->spaceHoldDown();
}

bool TrigerGraphicRectSelectItem::isAltHoldDown() const
{
    const TrigerGraphicScene *s = triggerScene();
    return s && s->altHoldDown();
}

int TrigerGraphicRectSelectItem::viewShotStatus() const { return 0; }

bool TrigerGraphicRectSelectItem::viewIsQuickShot() const { return false; }

Qt::MouseButton TrigerGraphicRectSelectItem::viewQuickShotButton() const { return Qt::LeftButton; }

QPoint TrigerGraphicRectSelectItem::viewQuickShotStartPos() const { return QPoint(); }

bool TrigerGraphicRectSelectItem::viewQuickShotShowsMask() const { return true; }

void TrigerGraphicRectSelectItem::viewEndQuickShot() {}

void TrigerGraphicRectSelectItem::viewExitShot() {}

void TrigerGraphicRectSelectItem::viewSetShotRect(const QRect &rect) { setRect(QRectF(rect)); }
int TrigerGraphicRectSelectItem::paintFlags() const
{
    const TrigerGraphicScene *s = triggerScene();
    return s ? s->paintFlags() : 0;
}
