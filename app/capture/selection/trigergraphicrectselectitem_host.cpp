// What the capture selection asks of its scene and its capture view.

#include "trigergraphicrectselectitem.h"

#include "sceneexport.h"
#include "screenshotview.h"
#include "trigergraphicscene.h"
#include "zorscreenpixels.h"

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

QPointF TrigerGraphicRectSelectItem::devicePixelCorner(const QPointF &scenePoint) const
{
    const QPointF origin(mScreenOrigin);
    QPointF global = scenePoint + origin;
    // A point of the last mouse event is taken where the pointer is exactly.
    if (const auto *view = qobject_cast<const TrigerGraphicView *>(firstView())) {
        const QPointF pointer = view->pointerGlobalPos();
        const QPointF off = pointer - global;
        if (!pointer.isNull() && qAbs(off.x()) <= 0.5 && qAbs(off.y()) <= 0.5 && global == global.toPoint())
            global = pointer;
    }
    return zorNearestDeviceCorner(global) - origin;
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
