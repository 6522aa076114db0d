// When the capture shows its cursor magnifier, and the magnifier commands.
#include "pointinfowidget.h"
#include "screenshotedit.h"
#include "screenshotview.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zordevicepointer.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"

#include <QCursor>

namespace {
constexpr int kMagnifierAuxiliaryItem = 8;
}

void ScreenShotView::setPointInfoVisible(bool visible)
{
    TrigerGraphicView::setPointInfoVisible(visible);
    refreshPointInfoShotRect();
}

void ScreenShotView::refreshPointInfoVisible()
{
    // A finished capture never brings its magnifier back.
    if (mShotStatus == ShotExited) {
        setPointInfoVisible(false);
        return;
    }
    if (mPreviewing || mQrPopupVisible) {
        setPointInfoVisible(false);
        return;
    }
    const bool moving = mSelectItem && mSelectItem->isMoving();
    const bool inside = selectionHoldsPointer();
    const bool blocked =
        isLoading() || (mShotEdit && (mShotEdit->isEditMode() || mShotEdit->actionsBarHasMouse()));
    // During a drag the magnifier shows wherever the cursor is; otherwise
    // only over the selection, and not over the toolbar or while annotating.
    bool visible = gSet.screenshotShowMagnifying && (moving || (inside && !blocked));
    if (mShowAuxiliary && !isLoading())
        visible = gSet.screenshotAuxiliaryItem & kMagnifierAuxiliaryItem;
    setPointInfoVisible(visible);
    keepPointInfoClearOfActionsBar();
}

bool ScreenShotView::selectionHoldsPointer() const
{
    if (!mSelectItem)
        return false;
    // A logical scene point is the selection's only on the monitor whose
    // ratio the scene rectangle was drawn at.
    const QPoint device = hasPointerDevicePos() ? pointerDevicePos() : zorDevicePointerFromGlobal(QCursor::pos());
    return mSelectItem->deviceRect().contains(device);
}

void ScreenShotView::keepPointInfoClearOfActionsBar()
{
    PointInfoWidget *info = pointInfo();
    if (!info)
        return;
    QRect bar;
    if (mShotEdit && mShotEdit->isActionsBarVisible()) {
        const QRect scene = mShotEdit->actionsBarSceneGeometry();
        bar = QRect(zorGlobalFromWidget(this, mapFromScene(scene.topLeft())), scene.size());
    }
    if (bar == info->keepClearRect())
        return;
    info->setKeepClearRect(bar);
    info->moveNearCursor(QCursor::pos());
}

void ScreenShotView::initPointInfo()
{
    setPointInfoScreenOffset(mDesktopOrigin, true);
    setPointInfoFocusPoint(QCursor::pos() - mDesktopOrigin);
}

void ScreenShotView::updatePointInfoOnMouseMove()
{
    const QPoint origin = zorGlobalFromWidget(this, QPoint(0, 0));
    if (origin != pointInfoScreenOffset())
        setPointInfoScreenOffset(origin, true);
    refreshPointInfoVisible();
}

void ScreenShotView::refreshPointInfoShotRect()
{
    if (PointInfoWidget *info = pointInfo()) {
        info->setShotRect(getShotRect());
        info->refreshCoordinateText(info->focusPoint());
        info->refreshColorText();
        // The texts may bring a line (the coordinate mode's hint): the
        // window takes their size now, not at the next move.
        info->moveNearCursor(QCursor::pos());
    }
}

bool ScreenShotView::isShowAuxiliary() const
{
    return mShowAuxiliary;
}

void ScreenShotView::setShowAuxiliary(bool showAuxiliary)
{
    mShowAuxiliary = showAuxiliary;
    if (mSelectItem)
        mSelectItem->setShowAuxiliary(showAuxiliary);
    setPointInfoFocusPoint(QCursor::pos() - mDesktopOrigin);
    refreshPointInfoVisible();
}

void ScreenShotView::copyColor()
{
    if (copyPointInfoColorText())
        exitShot();
}

void ScreenShotView::copyMouseCoordinate()
{
    if (copyPointInfoCoordinateText())
        exitShot();
}

void ScreenShotView::switchColorFormat()
{
    switchPointInfoFormat();
}

void ScreenShotView::switchCoordinateMode()
{
    if (!pointInfo())
        return;
    refreshPointInfoShotRect();
    setPointInfoFocusPoint(QCursor::pos() - mDesktopOrigin);
    if (PointInfoWidget *info = pointInfo())
        info->toggleCoordinateMode();
}
