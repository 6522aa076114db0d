// What the capture selection asks of its scene and its capture view.

#include "trigergraphicrectselectitem.h"

#include "sceneexport.h"
#include "screenshotview.h"
#include "trigergraphicscene.h"
#include "trigergraphicview.h"
#include "zordevicepointer.h"
#include "zorscreenpixels.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QScreen>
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

QPoint TrigerGraphicRectSelectItem::devicePixelAt(const QPointF &scenePoint) const
{
    const QPointF origin(mScreenOrigin);
    const QPointF global = scenePoint + origin;
    // The point of the last mouse event is where the pointer is exactly:
    // the event's view point is whole, its scene point within a pixel.
    if (const auto *view = qobject_cast<const TrigerGraphicView *>(firstView())) {
        if (view->hasPointerDevicePos()) {
            const QPoint device = view->pointerDevicePos();
            const QPointF off = zorGlobalOfDevicePointer(device) - global;
            if (qAbs(off.x()) <= 1.0 && qAbs(off.y()) <= 1.0)
                return device;
        }
    }
    return zorDevicePointerFromGlobal(global);
}

QPointF TrigerGraphicRectSelectItem::devicePixelCorner(const QPointF &scenePoint) const
{
    return zorGlobalOfDevicePointer(devicePixelAt(scenePoint)) - QPointF(mScreenOrigin);
}

QRect TrigerGraphicRectSelectItem::deviceRect() const
{
    if (!mDrawnDevice.isNull() && mDrawnDeviceAs == mCurRect)
        return mDrawnDevice;
    return zorDeviceFromExactLogical(mCurRect.translated(QPointF(mScreenOrigin)));
}

QRect TrigerGraphicRectSelectItem::deskDeviceRect() const
{
    // The monitors' device pixels; a scene the screens do not hold (one
    // made without them) by its own rectangle, rounded as Qt rounds its
    // screens' rectangles.
    const QRect bounds = mBoundingRect.toRect().translated(mScreenOrigin);
    const QRect desk = zorDeskDeviceRect();
    QRect logical;
    for (const QScreen *screen : QGuiApplication::screens())
        logical |= screen->geometry();
    if (desk.isEmpty() || !logical.contains(bounds))
        return zorDeviceFromLogical(bounds);
    return desk;
}

bool TrigerGraphicRectSelectItem::setDeviceRect(const QRect &device)
{
    if (device.isEmpty())
        return false;
    // As the monitor of its top-left corner shows it, else that of another
    // corner: at a lower ratio the part on the other monitor may reach past
    // the scene. The scene ends at the screens' device edges, a hair of
    // rounding allowed.
    const QRectF bounds = mBoundingRect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    for (const QPoint &on : {device.topLeft(), device.bottomRight(), device.topRight(), device.bottomLeft()}) {
        const QRectF rect = zorExactLogicalFromDeviceOn(device, on).translated(-QPointF(mScreenOrigin));
        if (!bounds.contains(rect))
            continue;
        mDrawnDevice = device;
        mDrawnDeviceAs = rect;
        mRectSelection.setRect(rect);
        setRect(rect);
        // Drawn on the other monitors at their own ratios, elsewhere in the
        // scene than the strips a change repaints.
        if (liesAcrossMonitors())
            update();
        return true;
    }
    return false;
}

bool TrigerGraphicRectSelectItem::liesAcrossMonitors() const
{
    if (mDrawnDevice.isNull() || mDrawnDeviceAs != mCurRect)
        return false;
    return zorExactLogicalFromDeviceOn(mDrawnDevice, mDrawnDevice.bottomRight()) !=
           zorExactLogicalFromDeviceOn(mDrawnDevice, mDrawnDevice.topLeft());
}

QRectF TrigerGraphicRectSelectItem::rectOnMonitorOf(const QPoint &on) const
{
    if (mDrawnDevice.isNull() || mDrawnDeviceAs != mCurRect)
        return mCurRect;
    return zorExactLogicalFromDeviceOn(mDrawnDevice, on).translated(-QPointF(mScreenOrigin));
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
