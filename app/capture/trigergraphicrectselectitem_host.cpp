// What the capture selection asks of its scene and its capture view.

#include "trigergraphicrectselectitem.h"

#include "sceneexport.h"
#include "screenshotview.h"
#include "trigergraphicscene.h"
#include "zorpixelratio.h"

#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

TrigerGraphicScene *canvasScene(const QGraphicsItem *item)
{
    return qobject_cast<TrigerGraphicScene *>(item->scene());
}

} // namespace

QGraphicsView *TrigerGraphicRectSelectItem::firstView() const
{
    if (!scene() || scene()->views().isEmpty())
        return nullptr;
    return scene()->views().first();
}

double TrigerGraphicRectSelectItem::scenePixelRatio(const QPointF &scenePoint) const
{
    if (TrigerGraphicScene *s = canvasScene(this))
        return s->getPixelRatioByScenePt(scenePoint);
    return getPixelRatio((scenePoint + QPointF(mScreenOrigin)).toPoint());
}

QPointF TrigerGraphicRectSelectItem::sceneMousePos() const
{
    TrigerGraphicScene *s = canvasScene(this);
    return s ? s->mousePos() : QPointF();
}

bool TrigerGraphicRectSelectItem::isShiftHoldDown() const
{
    TrigerGraphicScene *s = canvasScene(this);
    return s && s->shiftHoldDown();
}

bool TrigerGraphicRectSelectItem::isSpaceHoldDown() const
{
    TrigerGraphicScene *s = canvasScene(this);
    return s && s->spaceHoldDown();
}

bool TrigerGraphicRectSelectItem::isAltHoldDown() const
{
    TrigerGraphicScene *s = canvasScene(this);
    return s && s->altHoldDown();
}

int TrigerGraphicRectSelectItem::viewShotStatus() const
{
    return mView ? int(mView->getScreenshotStatus()) : 0;
}

bool TrigerGraphicRectSelectItem::viewIsQuickShot() const
{
    return mView && mView->quickShotParams().isQuickShot;
}

Qt::MouseButton TrigerGraphicRectSelectItem::viewQuickShotButton() const
{
    if (!mView || !mView->quickShotParams().isQuickShot)
        return Qt::LeftButton;
    return Qt::MouseButton(mView->quickShotParams().mouseButton);
}

QPoint TrigerGraphicRectSelectItem::viewQuickShotStartPos() const
{
    return mView ? mView->quickShotParams().startPos : QPoint();
}

bool TrigerGraphicRectSelectItem::viewQuickShotShowsMask() const
{
    return !mView || mView->quickShotParams().displayMask;
}

void TrigerGraphicRectSelectItem::viewEndQuickShot()
{
    if (mView)
        mView->endQuickShot();
}

void TrigerGraphicRectSelectItem::viewExitShot()
{
    if (mView)
        mView->exitShot();
}

void TrigerGraphicRectSelectItem::viewSetShotRect(const QRect &rect)
{
    if (mView)
        mView->setShotRect(rect);
    else
        setRect(QRectF(rect));
}

int TrigerGraphicRectSelectItem::paintFlags() const
{
    return QPainterFlag::getPaintFlags(scene());
}
