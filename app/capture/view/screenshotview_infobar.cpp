// The capture's chrome around the selection: the info bar's visibility and
// place, and the shortcut tips panel.
#include "infobarplacement.h"
#include "laidoutsizehint.h"
#include "screenshotedit.h"
#include "screenshotview.h"
#include "zorscreenmanager.h"
#include "shortcuttipswidget.h"
#include "shotinfobar.h"
#include "shotinfobuttonbar.h"
#include "floatpanelbtnactiongroup.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"

#include <QGraphicsProxyWidget>
#include <QPixmap>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

namespace {

// Widgets inside the capture scene take no focus and never steal a click's focus.
void setChromeProxyFlags(QGraphicsProxyWidget *proxy)
{
    proxy->setFocusPolicy(Qt::NoFocus);
    proxy->setFlag(QGraphicsItem::ItemStopsFocusHandling, true);
    proxy->setFlag(QGraphicsItem::ItemStopsClickFocusPropagation, true);
    proxy->setZValue(ScreenShotEdit::kBarZValue);
}

// Qt does not always repaint the place a bar's proxy leaves when the bar
// moves or shrinks (a proposal going from window to window left each old
// label on the screen): that place is repainted once the bar is placed.
class ProxyPlaceRepaint
{
public:
    explicit ProxyPlaceRepaint(QGraphicsProxyWidget *proxy)
        : mProxy(proxy)
        , mBefore(proxy && proxy->isVisible() ? proxy->sceneBoundingRect() : QRectF())
    {
    }
    ~ProxyPlaceRepaint()
    {
        if (mProxy && mProxy->scene() && !mBefore.isEmpty() && mBefore != mProxy->sceneBoundingRect())
            mProxy->scene()->update(mBefore);
    }
    ProxyPlaceRepaint(const ProxyPlaceRepaint &) = delete;
    ProxyPlaceRepaint &operator=(const ProxyPlaceRepaint &) = delete;

private:
    QPointer<QGraphicsProxyWidget> mProxy;
    QRectF mBefore;
};

bool isFinished(ScreenShotStatus status)
{
    return status == ShotSelected || status == ShotEditing;
}

} // namespace

void ScreenShotView::initInfoBar()
{
    delete mInfoBarProxy;
    mInfoBarProxy = nullptr;
    delete mInfoButtonBarProxy;
    mInfoButtonBarProxy = nullptr;
    mInfoButtonBar = nullptr;
    mInfoBar = new ShotInfoBar(this, nullptr);
    mInfoBarProxy = graphicScene()->addWidgetProxy(mInfoBar);
    setChromeProxyFlags(mInfoBarProxy);
    mInfoBarPlaced = false;
}

void ScreenShotView::prepareChrome()
{
    if (!mInfoBar)
        initInfoBar();
    initShortcutTips();
    for (QWidget *chrome : {static_cast<QWidget *>(mInfoBar), static_cast<QWidget *>(mShortcutTips.data())}) {
        if (!chrome)
            continue;
        chrome->ensurePolished();
        for (QWidget *child : chrome->findChildren<QWidget *>())
            child->ensurePolished();
        chrome->adjustSize();
        // Painted once off the screen: the capture's first frame finds their
        // glyphs and styled parts ready.
        QPixmap sink(chrome->size());
        chrome->render(&sink);
    }
}

void ScreenShotView::initShortcutTips()
{
    if (!gSet.screenshotShowShortCutTips || mQuickShotParams.isQuickShot) {
        delete mShortcutTipsProxy.data();
        delete mShortcutTips.data();
        return;
    }
    if (mShortcutTips && mShortcutTipsProxy)
        return;
    auto *tips = new ShortcutTipsWidget(this);
    mShortcutTips = tips;
    mShortcutTipsProxy = graphicScene()->addWidgetProxy(tips);
    mShortcutTipsProxy->setAcceptedMouseButtons(Qt::NoButton);
    mShortcutTipsProxy->setAcceptHoverEvents(false);
    setChromeProxyFlags(mShortcutTipsProxy);
    tips->onScreenshotStatusChanged(int(mShotStatus));
}

ShortcutTipsWidget *ScreenShotView::shortcutTips() const
{
    return mShortcutTips.data();
}

ZorScreen ScreenShotView::chromeScreenOfDrawnSelection() const
{
    // A selection drawn across monitors of different ratios has no one
    // place in the scene: its label and column stand by its part on one
    // monitor, the first of the top-left corner's and those holding more of
    // it where the label fits above that part, else the one holding most.
    if (!mSelectItem || !mSelectItem->liesAcrossMonitors())
        return ZorScreen();
    struct Part
    {
        QRect device;
        ZorScreen screen;
        qint64 area;
    };
    const QRect device = mSelectItem->deviceRect();
    QVector<Part> parts;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList()) {
        const QRect part = device.intersected(zorDeviceFromLogical(screen.geometry()));
        if (!part.isEmpty())
            parts.append({part, screen, qint64(part.width()) * part.height()});
    }
    if (parts.isEmpty())
        return ZorScreen();
    const ZorScreen most =
        std::max_element(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.area < b.area; })->screen;
    std::stable_sort(parts.begin(), parts.end(), [&](const Part &a, const Part &b) {
        const bool aCorner = a.device.contains(device.topLeft());
        const bool bCorner = b.device.contains(device.topLeft());
        return aCorner != bCorner ? aCorner : a.area > b.area;
    });
    const QSize label = mInfoBar ? laidOutSizeHint(mInfoBar) : QSize();
    const int gap = int(mSelectItem->borderMargin() + mSelectItem->borderWidth());
    for (const Part &part : qAsConst(parts)) {
        const QRectF logical = zorExactLogicalFromDeviceOn(part.device, part.device.topLeft());
        const QRect above(QPoint(int(logical.left()), int(logical.top()) - label.height() - gap), label);
        if (part.screen.geometry().contains(above))
            return part.screen;
    }
    return most;
}

QRect ScreenShotView::placementShotRect() const
{
    const ZorScreen screen = chromeScreenOfDrawnSelection();
    if (!screen)
        return getShotRect();
    const QRect part = mSelectItem->deviceRect().intersected(zorDeviceFromLogical(screen.geometry()));
    return roundedRect(zorExactLogicalFromDeviceOn(part, part.topLeft()), -QPointF(mDesktopOrigin));
}

QRect ScreenShotView::placementScreenRect() const
{
    const ZorScreen screen = chromeScreenOfDrawnSelection();
    if (screen)
        return screen.geometry().translated(-mDesktopOrigin);
    return InfoBarPlacement::placementScreen(getShotScreenRect()).translated(-mDesktopOrigin);
}

void ScreenShotView::updateInfoBarVisibility(bool visible)
{
    if (!mInfoBar)
        return;
    // A polygon being clicked out has no rectangle to tell of yet.
    const bool drawingPolygon = mSelectItem && mSelectItem->isPolygonDrawing();
    const bool rectInfo = visible && gSet.screenshotShowInfoBar && mShotStatus >= ShotProposed
                          && mShotStatus <= ShotEditing && !drawingPolygon;
    const bool interactive = visible && isFinished(mShotStatus);
    const bool regionButtons =
        interactive && mSelectItem
        && (mSelectItem->selectMode() != ZorMultiScreenShot::SelectRect || mSelectItem->hasFreeSelectPath()
            || mSelectItem->regionOperation() != ZorMultiScreenShot::RegionNone);
    mInfoBar->setRectInfoVisible(rectInfo);
    mInfoBar->setRegionEditButtonsVisible(regionButtons);
    mInfoBar->setVisible(rectInfo || regionButtons);
    mInfoBar->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    if (mInfoBarProxy) {
        mInfoBarProxy->setAcceptedMouseButtons(interactive ? Qt::AllButtons : Qt::NoButton);
        mInfoBarProxy->setAcceptHoverEvents(interactive);
    }
    if (mInfoButtonBarProxy)
        mInfoButtonBarProxy->setVisible(rectInfo && interactive);
    mInfoBarPlaced = false;
    if (mInfoBar->isVisible()) {
        mInfoBar->raise();
        readjustPixInfoBar();
    }
}

void ScreenShotView::readjustPixInfoBar()
{
    if (mExiting || mShotStatus < ShotProposed || !mInfoBar || !mInfoBarProxy)
        return;
    const QRect screenShot = getShotScreenRect();
    const QRect shot = placementShotRect();
    const QRect device = getShotDeviceRect();
    const QRect markBar = mShotEdit && mShotEdit->isMarkBarVisible() ? mShotEdit->actionsBarSceneGeometry() : QRect();
    const bool newProxy = mInfoButtonBar && !mInfoButtonBarProxy;
    if (mInfoBarPlaced && screenShot == mPlacedScreenRect && shot == mPlacedShotRect && markBar == mPlacedMarkBarRect
        && device == mInfoBar->deviceRect() && !newProxy)
        return;

    const ProxyPlaceRepaint leftPlace(mInfoBarProxy);
    mInfoBar->setInfoRect(screenShot, device, mShotStatus > ShotProposed);
    if (mInfoButtonBar)
        mInfoButtonBar->setEditButtonsVisible(mShotStatus > ShotProposed);
    const QPoint centre((screenShot.left() + screenShot.right()) / 2, (screenShot.top() + screenShot.bottom()) / 2);
    mInfoBar->refreshStyle(getPixelRatio(centre));
    const QSize size = laidOutSizeHint(mInfoBar);
    if (mInfoBar->size() != size)
        mInfoBar->resize(size);
    const double gap = mSelectItem ? mSelectItem->borderMargin() + mSelectItem->borderWidth() : 0.0;
    // The column first: the info bar keeps clear of it.
    if (mInfoButtonBar)
        placeInfoButtonBar(shot, markBar, gap);
    const QRect column = mInfoButtonBarProxy && mInfoButtonBarProxy->isVisible()
                             ? QRect(mInfoButtonBarProxy->pos().toPoint(), mInfoButtonBar->size())
                             : QRect();
    const QPoint topLeft = InfoBarPlacement::infoBarTopLeft(shot, size, gap, placementScreenRect(), column);
    if (mInfoBarProxy->pos() != QPointF(topLeft)) {
        mInfoBarProxy->setPos(topLeft);
        // The actions bar, placed before, may stand where the info bar is now.
        if (mShotEdit && !mMovingBarClearOfInfoBar) {
            const QScopedValueRollback<bool> moving(mMovingBarClearOfInfoBar, true);
            mShotEdit->avoidInfoBar();
        }
    }

    mPlacedScreenRect = screenShot;
    mPlacedShotRect = shot;
    mPlacedMarkBarRect = markBar;
    mInfoBarPlaced = true;
}

ShotInfoButtonBar *ScreenShotView::ensureShotInfoButtonBar()
{
    if (!mInfoButtonBar) {
        mInfoButtonBar = new ShotInfoButtonBar(this, nullptr);
        mInfoButtonBar->resize(mInfoButtonBar->sizeHint());
    }
    return mInfoButtonBar;
}

void ScreenShotView::placeInfoButtonBar(const QRect &shot, const QRect &markBar, double gap)
{
    const bool showColumn = gSet.screenshotShowInfoBar && mShotStatus >= ShotSelected;
    if (!mInfoButtonBarProxy) {
        mInfoButtonBar->resize(mInfoButtonBar->sizeHint());
        mInfoButtonBarProxy = graphicScene()->addWidgetProxy(mInfoButtonBar);
        setChromeProxyFlags(mInfoButtonBarProxy);
        mInfoButtonBarProxy->setVisible(showColumn);
        // The more panel of the actions bar may open over the column.
        if (FloatPanel *more = mShotEdit ? mShotEdit->shotActionFloatPanel() : nullptr) {
            connect(more, &FloatPanel::sigVisibleChanged, this, [this, more](bool visible) {
                if (!mInfoButtonBarProxy)
                    return;
                if (!visible) {
                    mInfoButtonBarProxy->setVisible(gSet.screenshotShowInfoBar && mShotStatus >= ShotSelected);
                    return;
                }
                const QRect column = mInfoButtonBarProxy->sceneBoundingRect().toAlignedRect();
                const QRect global(zorGlobalFromWidget(this, mapFromScene(column.topLeft())), column.size());
                if (more->geometry().intersects(global))
                    mInfoButtonBarProxy->hide();
            });
        }
    }
    const ProxyPlaceRepaint leftPlace(mInfoButtonBarProxy);
    const QPoint centre = getShotScreenRect().center();
    mInfoButtonBar->refreshStyle(getPixelRatio(centre));
    if (!showColumn)
        return;
    const QSize columnSize = laidOutSizeHint(mInfoButtonBar);
    if (mInfoButtonBar->size() != columnSize)
        mInfoButtonBar->resize(columnSize);
    InfoBarPlacement::ColumnInput in;
    in.shot = shot;
    in.screen = placementScreenRect();
    in.markBar = markBar;
    in.size = mInfoButtonBar->size();
    in.panelWidth = mInfoButtonBar->widestPanelWidth();
    in.gap = gap;
    in.pixelRatio = getPixelRatio(centre);
    in.editing = mShotStatus == ShotEditing;
    in.leftInside = mButtonBarLeftInside;
    const InfoBarPlacement::ColumnPlacement placed = InfoBarPlacement::placeColumn(in);
    const bool left = placed.side == InfoBarPlacement::ColumnSide::Left;
    for (ButtonWithFloatPanel *button : mInfoButtonBar->findChildren<ButtonWithFloatPanel *>())
        button->setProperty("PreferExpandLeft", left);
    if (mInfoButtonBarProxy->pos() != QPointF(placed.topLeft))
        mInfoButtonBarProxy->setPos(placed.topLeft);
    for (ButtonWithFloatPanel *button : mInfoButtonBar->findChildren<ButtonWithFloatPanel *>()) {
        if (FloatPanel *panel = button->panel())
            panel->onParentHoverEvent(button->underMouse());
    }
}

void ScreenShotView::avoidInfoButtonBarForMarkCursor(const QPoint &viewPos)
{
    if (!mInfoButtonBarProxy)
        return;
    const QRect column = mInfoButtonBarProxy->sceneBoundingRect().toAlignedRect();
    const QRect screenShot = getShotScreenRect();
    const QPoint centre((screenShot.left() + screenShot.right()) / 2, (screenShot.top() + screenShot.bottom()) / 2);
    const bool leftInside = InfoBarPlacement::columnLeftInsideForCursor(
        column, getShotRect(), mapToScene(viewPos).toPoint(), getPixelRatio(centre), mButtonBarLeftInside);
    if (leftInside == mButtonBarLeftInside)
        return;
    mButtonBarLeftInside = leftInside;
    mInfoBarPlaced = false;
    readjustPixInfoBar();
}

void ScreenShotView::onShadowPreviewPanelVisibleChanged(bool visible)
{
    mPreviewShadowBoardWanted = visible;
    if (mShotStatus != ShotSelecting)
        setPreviewShadowBoardEnabled(visible);
}
