#include "screenshotedit.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "floatpanelbtnactiongroup.h"
#include "screenshotview.h"
#include "shortcuttipswidget.h"
#include "shotactioninfo.h"
#include "shotinfobar.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "zoractionsbarfollow.h"
#include "zormultiscreenshot.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"

#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPointer>

ScreenShotEdit::ScreenShotEdit(ScreenShotView *view)
    : QObject(view)
    , mShotView(view)
{
    initEditItem();
}

ScreenShotEdit::~ScreenShotEdit() = default;

TrigerGraphicEditManage *ScreenShotEdit::editManage() const { return mEditManage; }

void ScreenShotEdit::initEditItem()
{
    auto *session = new TrigerGraphicEditManage(mShotView->sceneRect(), mShotView,
                                                TrigerGraphicEditManage::CanvasType::ScreenShot);
    mEditManage = session;
    session->setOperateEnable(true);
    mShotView->scene()->addItem(session);
    refreshEditBounds();
    mShotView->scene()->setProperty("EditItem", QVariant::fromValue<QObject *>(session));
    connect(session, &TrigerGraphicEditManage::sigActionBarChange, this, [this] { rejustActionsBar(); });
    TrigerGraphicRectSelectItem *select = mShotView->selectItem();
    if (select)
        connect(session, &TrigerGraphicEditManage::sigEditModeEnable, select, &TrigerGraphicRectSelectItem::setEditMode);
    connect(session, &TrigerGraphicEditManage::sigEditModeEnable, mShotView, &ScreenShotView::onEditModeEnable);
    initActionsBar();
    if (select) {
        connect(select, &TrigerGraphicRectSelectItem::sigSectionChange, this, [this] {
            rejustActionsBar();
            refreshEditBounds();
        });
    }
    connect(mShotView, &ScreenShotView::sigStatusChanged, this, [this] { rejustActionsBar(); });
    if (gSet.screenshotUIDetection != 0) {
        QPointer<ScreenShotView> view(mShotView);
        session->setAutoMarkRectFunc([view](const QPointF &point) {
            if (!view || !view->selectItem()) {
                qWarning("[ScreenShotEdit::initEditItem] Screenshot selection is unavailable for auto rectangle query");
                return QRectF();
            }
            QPointer<TrigerGraphicRectSelectItem> item(view->selectItem());
            QRectF rect = QRectF(item->getUiElementFinderRect(point.toPoint()));
            if (!item) {
                qWarning("[ScreenShotEdit::initEditItem] Screenshot selection was destroyed during auto rectangle "
                         "query");
                return QRectF();
            }
            const int padding = gSet.markQuickMarkPadding;
            if (padding > 0)
                rect.adjust(-padding, -padding, padding, padding);
            return rect.intersected(item->curRect());
        });
    }
}

void ScreenShotEdit::initActionsBar()
{
    auto *bar = new ActionsBar(1.0, ActionsBar::ActionsBarModeGraphicsProxyWidget, nullptr, mShotView);
    mActionsBar = bar;
    connect(bar, &QObject::destroyed, this, [this] {
        mActionsBar = nullptr;
        mActionsBarProxy = nullptr;
    });
    bar->setProperty("WidgetParent", QVariant::fromValue<QWidget *>(mShotView));
    auto *scene = qobject_cast<TrigerGraphicScene *>(mShotView->scene());
    mActionsBarProxy = scene ? scene->addWidgetProxy(bar) : mShotView->scene()->addWidget(bar);
    mActionsBarProxy->setFocusPolicy(Qt::NoFocus);
    mActionsBarProxy->setFlag(QGraphicsItem::ItemStopsFocusHandling, true);
    mActionsBarProxy->setFlag(QGraphicsItem::ItemStopsClickFocusPropagation, true);
    mActionsBarProxy->setZValue(kBarZValue);
    // The magnifier beside the cursor moves off the bar as soon as it shows.
    connect(mActionsBarProxy, &QGraphicsWidget::geometryChanged, mShotView,
            [view = mShotView] { view->keepPointInfoClearOfActionsBar(); });
    connect(mActionsBarProxy, &QGraphicsObject::visibleChanged, mShotView,
            [view = mShotView] { view->keepPointInfoClearOfActionsBar(); });
    mEditManage->addEditBthsToActionBar(bar, false, true);
    connect(mEditManage, &TrigerGraphicEditManage::sigRefreshActionBar, this, [this] { rejustActionsBar(); });
    bar->addGapLine(0, 2, 4, 0.5);
    mShotActionGroup = new BtnActionGroup(getShotActionInfoList(), bar, BtnActionGroup::NoSelect,
                                          gSet.screenshotDisplaySecondaryButton);
    mShotActionGroup->setParent(this);
    connect(mShotActionGroup, &BtnActionGroup::sigTriggered, this, &ScreenShotEdit::onShotActionGroupTriggered);
    rejustActionsBar();
    bar->prepareReAdjustSize(true);
    bar->setVisible(true);
    connect(mShotView, &ScreenShotView::sigPreviewShadowBoard, this, [this](bool preview) {
        if (mActionsBar)
            mActionsBar->setVisible(QString::fromLatin1(kHidePreviewShadowBoard), !preview);
    });
    connect(bar, &ActionsBar::sigGeometryChanged, this, &ScreenShotEdit::onActionsBarGeometryChanged);
}

void ScreenShotEdit::onShotActionGroupTriggered(const QVariant &value, QAbstractButton *button)
{
    Q_UNUSED(button)
    if (mShotView)
        mShotView->runAction(value.toInt());
}

void ScreenShotEdit::onActionsBarGeometryChanged()
{
    if (!mShotView)
        return;
    if (ShortcutTipsWidget *tips = mShotView->shortcutTips()) {
        if (mActionsBar)
            tips->setAvoidRect(ShortcutTipsWidget::AvoidActionsBar, mActionsBar->calcRealGlobalGeometry());
    }
    mShotView->invalidateInfoBarPlacement();
    mShotView->readjustPixInfoBar();
}

QRect ScreenShotEdit::actionsBarSceneGeometry() const
{
    return mActionsBarProxy ? mActionsBarProxy->geometry().toRect() : QRect();
}

bool ScreenShotEdit::isActionsBarVisible() const
{
    return mActionsBarProxy && mActionsBarProxy->isVisible();
}

bool ScreenShotEdit::actionsBarHasMouse() const
{
    if (!mActionsBar)
        return false;
    const QPoint cursor = QCursor::pos();
    for (int i = 0; i < mActionsBar->layerCount(); ++i) {
        const ActionsBarLayer *layer = mActionsBar->getLayer(i);
        if (layer && layer->isVisible() && layer->rect().contains(zorWidgetFromGlobal(layer, cursor)))
            return true;
    }
    return false;
}

FloatPanel *ScreenShotEdit::shotActionFloatPanel() const
{
    return mShotActionGroup ? mShotActionGroup->morePanel() : nullptr;
}

void ScreenShotEdit::rejustActionsBar()
{
    if (!mActionsBar || !mShotView)
        return;
    if (ShortcutTipsWidget *tips = mShotView->shortcutTips())
        tips->setSerialNumberShortcutVisible(mEditManage && mEditManage->getCurrentEditTypeName() == QLatin1String("Serial"));
    const QString selectedSect = QString::fromLatin1(kHideSelectedSect);
    if (mShotView->getScreenshotStatus() <= 15) {
        mActionsBar->setVisible(selectedSect, false);
        return;
    }
    TrigerGraphicRectSelectItem *select = mShotView->selectItem();
    if (!select)
        return;
    avoidInfoBar();
    // By the selection's part on one monitor where it lies across monitors
    // of different ratios: no one rectangle of the scene shows it on both,
    // and a bar by the whole would stand where no monitor shows it.
    const int margin = int(select->borderMargin());
    const QRect shot = select->liesAcrossMonitors() ? mShotView->placementShotRect() : select->curRect().toRect();
    const QRect follow = shot.adjusted(-margin, -margin, margin, margin);
    const QPoint screenOffset = zorGlobalFromWidget(mShotView, mShotView->mapFromScene(QPointF(0, 0)));
    AdjustActionBarByFllowRect(mActionsBar, follow, screenOffset, false);
    const bool visible = !mShotView->isLoading() && select->status() == TrigerGraphicRectSelectItem::StatusCustom;
    mActionsBar->setVisible(selectedSect, visible);
    if (!visible)
        return;
    if (mActionsBarProxy)
        mActionsBarProxy->setZValue(kBarZValue);
    mActionsBar->raise();
    if (mFirstShow) {
        mFirstShow = false;
        if (gSet.markAutoAddWatermarkInScreenShot && mEditManage && !WatermarkConfigApp.text.isEmpty()
            && !WatermarkItem::getRelateItem(mEditManage, false))
            mEditManage->afterAddItem(new WatermarkItem(mEditManage));
        if (gSet.markRememberLastToolInScreenShot && mEditManage)
            mEditManage->switchMarkEditTypeToLastUsed();
    }
}

void ScreenShotEdit::avoidInfoBar()
{
    QGraphicsProxyWidget *infoProxy = mShotView ? mShotView->infoBarProxy() : nullptr;
    if (!mActionsBar || !infoProxy)
        return;
    const QRectF r = infoProxy->sceneBoundingRect();
    const QPoint topLeft = zorGlobalFromWidget(mShotView, mShotView->mapFromScene(QPointF(qRound(r.left()), qRound(r.top()))));
    mActionsBar->updateSecondaryRefRectGlobal(QRect(
        topLeft, QSize(qRound(r.left() + r.width()) - qRound(r.left()), qRound(r.top() + r.height()) - qRound(r.top()))));
}

void ScreenShotEdit::setMarkBarVisible(bool visible)
{
    if (mActionsBar)
        mActionsBar->setVisible(QString::fromLatin1(kHideByUser), visible);
    if (!mEditManage)
        return;
    if (!visible)
        mEditManage->exitEditMode();
    else if (gSet.markRememberLastToolInScreenShot)
        mEditManage->switchMarkEditTypeToLastUsed();
}

bool ScreenShotEdit::isMarkBarVisible() const { return mActionsBar && mActionsBar->isVisible(); }

void ScreenShotEdit::refreshEditBounds()
{
    TrigerGraphicRectSelectItem *select = mShotView ? mShotView->selectItem() : nullptr;
    if (!mEditManage || !select)
        return;
    const bool region = ZorMultiScreenShot::isPathSelectMode(select->selectMode()) || select->hasFreeSelectPath()
                        || select->regionOperation() != ZorMultiScreenShot::RegionNone;
    mEditManage->setEditLimitRect(select->curRect());
    mEditManage->setFlag(QGraphicsItem::ItemClipsChildrenToShape, region);
    mEditManage->setBoundRect(region ? select->curRect() : mShotView->sceneRect());
}

void ScreenShotEdit::resetStatus() { clearAllMark(); }

void ScreenShotEdit::clearAllMark()
{
    if (mEditManage)
        mEditManage->clearAllEditItem();
}

bool ScreenShotEdit::isEditMode() const { return mEditManage && mEditManage->isEditMode(); }

void ScreenShotEdit::setMarkItemReoperateEnable(bool enable)
{
    if (!mEditManage)
        return;
    mEditManage->setReOperateEnable(enable);
    mEditManage->refreshItemReOperateState();
}

bool ScreenShotEdit::isMarkItemReoperateEnable() const { return mEditManage && mEditManage->reOperateEnable(); }

void ScreenShotEdit::switchMarkEditTypeTo(const QString &editType)
{
    if (mEditManage)
        mEditManage->switchMarkEditTypeTo(editType);
}

void ScreenShotEdit::saveAllEditItemToFile(QIODevice *device)
{
    if (mEditManage)
        mEditManage->saveAllEditItemToFile(device);
}

bool ScreenShotEdit::loadAllEditItemFromFile(QIODevice *device)
{
    return mEditManage && mEditManage->loadAllEditItemFromFile(device);
}
