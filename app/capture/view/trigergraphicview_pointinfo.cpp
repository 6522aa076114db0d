// The view's cursor magnifier: created, fed and deleted here.
#include "trigergraphicview.h"

#include "clipboardoutput.h"
#include "pointinfowidget.h"
#include "zorarrow.h"
#include "zorcolorformat.h"
#include "zorscreenpixels.h"

#include <QCursor>

void TrigerGraphicView::setPointInfoVisible(bool visible)
{
    mPointInfoFocusPoint = zorWidgetFromGlobal(this, QCursor::pos());
    if (!visible) {
        if (mPointInfo) {
            // Gone from the screen now; the scene may go before the deletion.
            mPointInfo->hide();
            mPointInfo->deleteLater();
            mPointInfo = nullptr;
        }
        return;
    }
    if (mPointInfo)
        return;
    // A top-level of its own: as a transient child of a capture window on X11
    // it kept the capture from repainting.
    mPointInfo = new PointInfoWidget(nullptr, scene());
    mPointInfo->setScreenOffset(mPointInfoScreenOffset, mPointInfoFollowsCursor);
    mPointInfo->refreshMagnifier(mPointInfoFocusPoint);
    if (!mPointInfoHeld)
        mPointInfo->show();
}

void TrigerGraphicView::setPointInfoHeldHidden(bool held)
{
    if (held == mPointInfoHeld)
        return;
    mPointInfoHeld = held;
    if (!mPointInfo)
        return;
    if (held) {
        mPointInfoShownBeforeHeld = mPointInfo->isVisible();
        mPointInfo->hide();
    } else if (mPointInfoShownBeforeHeld) {
        mPointInfo->show();
    }
}

bool TrigerGraphicView::isPointInfoVisible() const
{
    return mPointInfo != nullptr;
}

void TrigerGraphicView::raisePointInfoVisible()
{
    if (mPointInfo)
        mPointInfo->raise();
}

PointInfoWidget *TrigerGraphicView::pointInfo() const
{
    return mPointInfo;
}

void TrigerGraphicView::setPointInfoScreenOffset(const QPoint &offset, bool followCursor)
{
    mPointInfoScreenOffset = offset;
    mPointInfoFollowsCursor = followCursor;
    if (mPointInfo)
        mPointInfo->setScreenOffset(offset, followCursor);
}

void TrigerGraphicView::setPointInfoFocusPoint(const QPoint &point)
{
    mPointInfoFocusPoint = point;
    if (mPointInfo)
        mPointInfo->refreshMagnifier(point);
}

void TrigerGraphicView::refreshPointInfo()
{
    if (mPointInfo)
        mPointInfo->refreshMagnifier(mPointInfoFocusPoint);
}

bool TrigerGraphicView::copyPointInfoColorText()
{
    if (!mPointInfo)
        return false;
    ClipSetText(mPointInfo->colorText(mPointInfo->colorBlock()->color()));
    return true;
}

bool TrigerGraphicView::copyPointInfoCoordinateText()
{
    if (!mPointInfo)
        return false;
    ClipSetText(PointToString(mPointInfo->coordinatePoint()));
    return true;
}

QString TrigerGraphicView::formatPointInfoColorText(const QColor &color) const
{
    if (!mPointInfo)
        return color.name().toUpper();
    return mPointInfo->colorText(color);
}

bool TrigerGraphicView::switchPointInfoFormat()
{
    if (!mPointInfo)
        return false;
    mPointInfo->switchToNextColorFormat();
    return true;
}
