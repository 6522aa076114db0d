#include "screenshotview.h"

#include "editactions.h"
#include "edititemmagnifier.h"
#include "pointinfowidget.h"
#include "qrcodelayer.h"
#include "qrcodepopupwidget.h"
#include "qrcodewidget.h"
#include "screenshotbglayer.h"
#include "screenshotedit.h"
#include "screenshotqrcodeaction.h"
#include "screenshotwindow.h"
#include "shortcuttipswidget.h"
#include "shotinfobar.h"
#include "shotinfobuttonbar.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "windowsabovecapture.h"
#include "zorcommandroute.h"
#include "zordevicepointer.h"
#include "zorcursor.h"
#include "zorcursorpixmap.h"
#include "zorloading.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorshellutils.h"
#include "zortrack.h"
#include "zorwindowfocus.h"
#include "zorwindowlist.h"
#include "zorwindowmapping.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

// A grab goes ahead without the screen painted over the capture's place
// after this long (a compositor that stopped painting).
constexpr int kRegrabCeilingMs = 1000;
// Short waits show no spinner.
constexpr int kLoadingDelayMs = 500;
// "Show Auxiliary Lines": 0 never, 1 while Alt is held, 2 always.
constexpr int kAuxiliaryAlwaysShown = 2;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

ScreenShotView::ScreenShotView(ScreenShotBgLayer *layer, QWidget *parent)
    : TrigerGraphicView(true, parent, nullptr)
    , mBgLayer(layer)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Its scene spans every monitor, each at its own ratio.
    setPointerFromDevicePixel(true);
    setStyleSheet(QStringLiteral("QGraphicsView{background: transparent;}"));
    viewport()->setStyleSheet(QStringLiteral("QAbstractScrollArea{background: transparent;}"));
    scene()->setBackgroundBrush(Qt::transparent);
    if (mBgLayer)
        scene()->addItem(mBgLayer);
    graphicScene()->setSourcePixmapProvider([this] { return desktopPicture(); });
    initRectSelectItem();
    keySequenceHandler = [this](const QKeySequence &sequence, bool pressed) {
        return ZorCommandRoute::instance()->runViewShortcut(sequence, this, pressed);
    };
}

void ScreenShotView::attachLayer(ScreenShotBgLayer *layer)
{
    if (mBgLayer || !layer) {
        qWarning("[ScreenShotView::attachLayer] The view has its frozen desktop already");
        delete layer;
        return;
    }
    mBgLayer = layer;
    scene()->addItem(mBgLayer);
}

ScreenShotView::~ScreenShotView()
{
    mExiting = true;
}

void ScreenShotView::initRectSelectItem()
{
    mSelectItem = new TrigerGraphicRectSelectItem(this);
    scene()->addItem(mSelectItem);
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigSectionChangeEnd, this, &ScreenShotView::onSectionChangeEnd);
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigSectionReset, this, &ScreenShotView::onSectionReset);
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigSectionChange, this, &ScreenShotView::onSectionChange);
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigSectionChangeBegin, this,
            &ScreenShotView::onSectionChangeBegin);
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigSectionPresetChange, this,
            &ScreenShotView::onSectionPresetChange);
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigRoundRadiusChange, this, [this](double radius) {
        if (mInfoButtonBar)
            mInfoButtonBar->setRoundRatio(radius);
    });
    connect(mSelectItem, &TrigerGraphicRectSelectItem::sigSelectModeChanged, this, [this] {
        if (mInfoButtonBar)
            mInfoButtonBar->refreshSelectMode();
        if (mShortcutTips)
            mShortcutTips->refreshSelectModeTip();
        updateInfoBarVisibility(true);
        mInfoBarPlaced = false;
        readjustPixInfoBar();
    });
}

ScreenShotBgLayer *ScreenShotView::prepareScreenShotBgLayer()
{
    qDebug("[ScreenShotView::prepareScreenShotBgLayer] Screenshot background capture started screenCount=%d",
           ZorScreenManager::instance()->size());
    auto *layer = new ScreenShotBgLayer(nullptr);
    qDebug("[ScreenShotView::prepareScreenShotBgLayer] Screenshot background layer created");
    layer->syncScreens(true);
    qDebug("[ScreenShotView::prepareScreenShotBgLayer] Screenshot background capture finished");
    return layer;
}

ScreenShotView *ScreenShotView::openView()
{
    auto *window = qobject_cast<ScreenShotWindow *>(qApp->property("ScreenShotWindow").value<QWidget *>());
    if (!window || !window->isVisible())
        return nullptr;
    return window->shotView();
}

bool ScreenShotView::redirectControlTab(Qt::KeyboardModifiers modifiers)
{
    ScreenShotView *view = openView();
    if (!view)
        return false;
    const QKeySequence pressed(int(modifiers) | Qt::Key_Tab);
    if (pressed != view->selectModeShortcut() && pressed != view->previousSelectModeShortcut())
        return false;
    QKeyEvent key(QEvent::KeyPress, (modifiers & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab, modifiers,
                  QStringLiteral("\t"), false, 1);
    return QCoreApplication::sendEvent(view, &key) && key.isAccepted();
}

bool ScreenShotView::hasAllScreenImages() const
{
    if (!mBgLayer)
        return false;
    const int screens = ZorScreenManager::instance()->size();
    const QList<ScreenPixmapItem *> &items = mBgLayer->screenItems();
    if (items.size() < screens)
        return false;
    for (int i = 0; i < screens; ++i) {
        if (items.at(i)->pixmap().isNull())
            return false;
    }
    return true;
}

QPixmap ScreenShotView::desktopPicture() const
{
    const QRect desktop = ZorScreenManager::instance()->wholeRect();
    if (!mBgLayer || desktop.isEmpty())
        return QPixmap();
    QPixmap picture(desktop.size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (const ScreenPixmapItem *item : mBgLayer->screenItems()) {
        if (item->isVisible() && !item->pixmap().isNull())
            painter.drawPixmap(QRect(item->screenRect().topLeft() - desktop.topLeft(), item->screenRect().size()),
                               item->pixmap());
    }
    return picture;
}

QPixmap ScreenShotView::frozenDevicePicture(const QRect &device) const
{
    if (!mBgLayer || device.isEmpty())
        return QPixmap();
    QPixmap picture(device.size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (const ScreenPixmapItem *item : mBgLayer->screenItems()) {
        if (!item->isVisible() || item->pixmap().isNull())
            continue;
        // A screen's device top-left corner is its logical one; its picture
        // holds its device pixels.
        QPixmap pixels = item->pixmap();
        pixels.setDevicePixelRatio(1.0);
        painter.drawPixmap(item->screenRect().topLeft() - device.topLeft(), pixels);
    }
    return picture;
}

static void logStage(const char *stage)
{
    qDebug("[ScreenShotView::refreshScreenShot] Stage reached stage=%s", stage);
}

void ScreenShotView::refreshScreenShot()
{
    qDebug("[ScreenShotView::refreshScreenShot] Screenshot view refresh started");
    cancelPendingSelectMode();
    SaveActiveWindow();
    graphicScene()->refreshMousPos();
    logStage("activeWindowAndScenePrepared");

    // Its scene reaches every device pixel of the screens.
    const QRect desktop = ZorScreenManager::instance()->coveringRect();
    mDesktopOrigin = desktop.topLeft();
    mRestoreMarkBar = false;
    if (!mInfoBar)
        initInfoBar();
    const QRectF sceneRect(0, 0, desktop.width(), desktop.height());
    scene()->setProperty("SceneRect", sceneRect);
    setSceneRect(sceneRect);
    logStage("shotInfoBarCreated");

    if (gSet.screenshotCursorCaptureType == 0) {
        fillCursorPicture();
        if (mBgLayer)
            mBgLayer->mouseItem()->show();
    } else if (mBgLayer) {
        mBgLayer->mouseItem()->hide();
    }
    initPointInfo();
    logStage("cursorAndPointInfoConfigured");
    initShortcutTips();
    logStage("shortcutTipsConfigured");

    QPointer<ScreenShotView> self(this);
    QPointer<TrigerGraphicRectSelectItem> item(mSelectItem);
    if (!item) {
        qWarning("[ScreenShotView::refreshScreenShot] Selection item is unavailable");
        return;
    }
    const int outcome = item->reset(mDesktopOrigin);
    if (!self || !item) {
        qWarning("[ScreenShotView::refreshScreenShot] View or selection item was destroyed while resetting selection");
        return;
    }
    if (outcome != 0) {
        qWarning("[ScreenShotView::refreshScreenShot] Selection reset was superseded");
        return;
    }
    if (!viewport()) {
        qWarning("[ScreenShotView::refreshScreenShot] Viewport is null after resetting selection");
        return;
    }
    viewport()->setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0));
    if (gSet.screenshotShowAuxiliaryTiming == kAuxiliaryAlwaysShown)
        setShowAuxiliary(true);
    logStage("selectionAndAuxiliaryReset");

    PlayScreenshotSound(SoundOnScreenshotStart);
    mStartTime = nowMs();
    logStage("screenshotSoundHandled");

    // The cursor may rest where the capture opened: the magnifier, the QR
    // popup and the tips follow it before the first move.
    QTimer::singleShot(0, this, [this] {
        if (mExiting)
            return;
        graphicScene()->refreshMousPos();
        onMouseMove(zorWidgetFromGlobal(this, zorGlobalOfDevicePointer(zorDevicePointerNow())).toPoint());
    });
    logStage("mouseSyncScheduled");
    qDebug("[ScreenShotView::refreshScreenShot] Screenshot view refresh finished");
}

void ScreenShotView::fillCursorPicture()
{
    if (!mBgLayer)
        return;
    QSharedPointer<ZorCursorPixmap> record = mBgLayer->mouseItem()->cursorRecord();
    if (!record || !record->rect.isValid() || !record->pixmap.isNull())
        return;
    for (const ScreenPixmapItem *item : mBgLayer->screenItems()) {
        const QRect screenRect = roundedRect(item->boundingRect());
        if (!screenRect.contains(record->pos))
            continue;
        const double ratio = item->pixmap().devicePixelRatio();
        const QRect local = record->rect.translated(-screenRect.topLeft());
        QPixmap picture = item->pixmap().copy(QRect(local.topLeft() * ratio, local.size() * ratio));
        picture.setDevicePixelRatio(ratio);
        record->pixmap = picture;
        record->drawTo(&record->pixmap, QPoint(0, 0));
        return;
    }
}

void ScreenShotView::changeStatus(ScreenShotStatus status, bool postCompletion)
{
    if (mShotStatus == ShotExited)
        return;
    const bool wasDone = mShotStatus == ShotSelected || mShotStatus == ShotEditing;
    const bool isDone = status == ShotSelected || status == ShotEditing;
    mShotStatus = status;
    if (!wasDone && isDone && postCompletion) {
        const int action = mCompletionAction;
        QTimer::singleShot(0, this, [this, action, status] {
            if (mExiting || mShotStatus == ShotExited || mShotStatus != status)
                return;
            runAction(action);
        });
    }
    if (!mExiting) {
        if (mShortcutTips)
            mShortcutTips->onScreenshotStatusChanged(int(status));
        updateInfoBarVisibility(true);
    }
    Q_EMIT sigStatusChanged(status);
}

void ScreenShotView::setStatus(ScreenShotStatus status)
{
    changeStatus(status, true);
}

void ScreenShotView::onSectionReset()
{
    changeStatus(ShotNoSelection, false);
}

void ScreenShotView::onSectionChangeBegin()
{
    if (mShotStatus != ShotExited)
        changeStatus(ShotSelecting, false);
    if (mPreviewShadowBoardShown) {
        mPreviewShadowBoardShown = false;
        Q_EMIT sigPreviewShadowBoard(false);
    }
}

void ScreenShotView::onSectionPresetChange()
{
    if (mShotStatus != ShotExited)
        changeStatus(ShotProposed, false);
    if (mQrCodeLayer)
        mQrCodeLayer->setQRCodeRect(getShotRect());
    refreshPointInfoShotRect();
}

void ScreenShotView::onSectionChange()
{
    readjustPixInfoBar();
    if (mQrCodeLayer)
        mQrCodeLayer->setQRCodeRect(getShotRect());
    refreshPointInfoShotRect();
    if (mShortcutTips)
        mShortcutTips->setAvoidRect(ShortcutTipsWidget::AvoidShotRect, getScreenCutRect());
}

void ScreenShotView::onSectionChangeEnd()
{
    if (mQuickShotParams.isQuickShot) {
        const QPoint drag = mQuickShotParams.endPos - mQuickShotParams.startPos;
        const double distance = std::hypot(double(drag.x()), double(drag.y()));
        if (distance < 16.0 * getPixelRatio(mQuickShotParams.endPos)) {
            ZorTrack::instance()->trackEvent(QStringLiteral("QuickShotExit"),
                                             QJsonObject{{QStringLiteral("Reason"), QStringLiteral("AreaTooSmall")}});
            if (mPreviewShadowBoardShown) {
                mPreviewShadowBoardShown = false;
                Q_EMIT sigPreviewShadowBoard(false);
            }
            exitShot();
            return;
        }
    }
    const bool firstWindow = mSelectItem && mSelectItem->selectMode() == ZorMultiScreenShot::SelectWindow
                             && mShotStatus < ShotSelected;
    QPointer<ScreenShotView> self(this);
    setStatus(ShotSelected);
    if (!self) {
        qWarning("[ScreenShotView::onSectionChangeEnd] View was destroyed while selecting section; "
                 "skip preview shadow update");
        return;
    }
    if (mPreviewShadowBoardWanted != mPreviewShadowBoardShown) {
        mPreviewShadowBoardShown = mPreviewShadowBoardWanted;
        Q_EMIT sigPreviewShadowBoard(mPreviewShadowBoardShown);
    }
    if (mRestoreMarkBar && mSelectItem && mSelectItem->regionOperation() == ZorMultiScreenShot::RegionNone) {
        mRestoreMarkBar = false;
        setMarkBarVisible(true);
    }
    if (firstWindow && mInfoBar)
        mInfoBar->showMultiWindowGuide();
}

void ScreenShotView::onEditModeEnable(bool enable)
{
    mButtonBarLeftInside = false;
    mInfoBarPlaced = false;
    setStatus(enable ? ShotEditing : ShotSelected);
}

void ScreenShotView::exitShot()
{
    if (mShotStatus == ShotExited)
        return;
    mExiting = true;
    cancelPendingSelectMode();
    mShotStatus = ShotExited;
    setPointInfoVisible(false);
    Q_EMIT sigStatusChanged(ShotExited);
    mQuickShotParams.isQuickShot = false;
    if (mBgLayer) {
        // The frozen pictures are let go at once; the window goes later.
        for (ScreenPixmapItem *item : mBgLayer->screenItems())
            item->retire();
        mBgLayer->mouseItem()->setCursorRecord({});
        mBgLayer->mouseItem()->hide();
        delete mBgLayer->historyPictureItem();
        mBgLayer->setHistoryPictureItem(nullptr);
    }
    mLiveLayer.reset();
    graphicScene()->clearSourcePixmapCache();
    ZorCommandRoute::instance()->reportScreenShotFinished(QJsonObject());
    Q_EMIT sigExitShot();
}

void ScreenShotView::resetStatus()
{
    if (mPreviewShadowBoardShown) {
        mPreviewShadowBoardShown = false;
        Q_EMIT sigPreviewShadowBoard(false);
    }
    restoreLiveLayer();
    QPointer<ScreenShotView> self(this);
    QPointer<TrigerGraphicRectSelectItem> item(mSelectItem);
    if (!item) {
        qWarning("[ScreenShotView::resetStatus] Selection item is unavailable");
        return;
    }
    if (mShotEdit)
        mShotEdit->resetStatus();
    const int outcome = item->reset(mDesktopOrigin);
    if (!self || !item) {
        qWarning("[ScreenShotView::resetStatus] View or selection item was destroyed while resetting selection");
        return;
    }
    if (outcome != 0) {
        qWarning("[ScreenShotView::resetStatus] Selection reset was superseded");
        return;
    }
    // The live capture is back: the bars are placed anew, the magnifier
    // follows the cursor again.
    mInfoBarPlaced = false;
    refreshPointInfoVisible();
    setPointInfoFocusPoint(QCursor::pos() - mDesktopOrigin);
}

void ScreenShotView::setLoadingStatus(bool loading, const QString &text)
{
    Q_UNUSED(text) // the indicator always reads "Waiting..."
    if (mShotStatus == ShotNoSelection) {
        qCritical("setLoadingStatus error");
        return;
    }
    if (loading && !mLoadingItem && mSelectItem) {
        LoadingIndicatorItem::Params params;
        params.rect = mSelectItem->curRect();
        params.pixelRatio = getPixelRatio(QCursor::pos());
        params.overlayColor = QColor(0, 0, 0, 60);
        params.text = QStringLiteral("Waiting...");
        params.textBoxColor = QColor(0, 0, 0, 128);
        params.accentColor = QColor(QStringLiteral("#3388ff"));
        params.delayMs = kLoadingDelayMs;
        mLoadingItem = new LoadingIndicatorItem(params, mSelectItem);
        mLoadingItem->show();
    } else if (!loading && mLoadingItem) {
        delete mLoadingItem;
        mLoadingItem = nullptr;
    }
    // A quick shot's selection follows the global drag, never the view's input.
    if (mSelectItem && !mQuickShotParams.isQuickShot)
        mSelectItem->setEnabled(!mLoadingItem);
    refreshPointInfoVisible();
    if (mShotEdit)
        mShotEdit->rejustActionsBar();
}

// --- regrab -----------------------------------------------------------------

void ScreenShotView::refreshCurrentArea()
{
    if (mShotStatus == ShotExited || mRegrabbing || !mBgLayer)
        return;
    mRegrabbing = true;
    mItemVisibleBeforeRegrab = mSelectItem && mSelectItem->isVisible();
    mLayerVisibleBeforeRegrab = mBgLayer->isVisible();
    mBgLayer->hide();
    if (mSelectItem)
        mSelectItem->hide();
    scene()->update();
    viewport()->update();

    // Every capture window leaves the screen before the new grab: the grab
    // waits until the server has unmapped them all and, under a compositor,
    // until it has painted their place again (it shows them until then).
    QList<QWidget *> windows{window()};
    if (auto *shotWindow = qobject_cast<ScreenShotWindow *>(window()))
        windows.append(shotWindow->auxiliaryWindows());
    // X11 cannot leave a window out of a grab: the magnifier goes too.
    if (QWidget *magnifier = pointInfo())
        windows.append(magnifier);
    ZorLeavingWindows leaving;
    leaving.watch(windows);
    for (QWidget *w : qAsConst(windows))
        w->hide();
    if (!leaving.waitUntilOffScreen(windows, kRegrabCeilingMs))
        qWarning("[ScreenShotView::refreshCurrentArea] Capture windows still on the screen; grabbing anyway");
    for (QWidget *w : qAsConst(windows)) {
        if (w != window() && !(w == pointInfo() && isPointInfoHeldHidden()))
            w->show();
    }
    finishRegrab();
}

void ScreenShotView::showAboveView(QWidget *above)
{
    if (!mWindowsAbove) {
        mWindowsAbove = new WindowsAboveCapture(
            [this] {
                auto *shotWindow = qobject_cast<ScreenShotWindow *>(window());
                QList<quint64> ids;
                for (WId id : shotWindow ? shotWindow->getWindowIds() : QVector<WId>{window()->winId()})
                    ids.append(id);
                return ids;
            },
            this);
        connect(mWindowsAbove, &WindowsAboveCapture::sigKeyboardLent, this, [this](bool lent) {
            // The magnifier would stay frozen over the window, above it.
            setPointInfoHeldHidden(lent);
            if (auto *shotWindow = qobject_cast<ScreenShotWindow *>(window()))
                shotWindow->lendKeyboard(lent);
        });
    }
    mWindowsAbove->show(above);
}

void ScreenShotView::finishRegrab()
{
    mRegrabbing = false;
    if (mExiting)
        return;
    mBgLayer->syncScreens(true);
    graphicScene()->clearSourcePixmapCache();
    mBgLayer->setVisible(mLayerVisibleBeforeRegrab);
    if (mSelectItem)
        mSelectItem->setVisible(mItemVisibleBeforeRegrab);
    // Magnifiers keep their own snapshot of what they enlarge; it is taken
    // again once the new picture shows.
    for (QGraphicsItem *item : scene()->items()) {
        if (auto *magnifier = dynamic_cast<EditItemMagnifier *>(item))
            magnifier->refreshSourcePixmap();
    }
    window()->show();
    // Shown again at once: Qt may still count it focused from before.
    ActivateWindowInForeground(window());
    scene()->clearFocus();
    setFocus(Qt::OtherFocusReason);
}

// --- slots whose objects come with later parts of the capture ----------------

void ScreenShotView::close()
{
    if (mShotStatus != ShotExited)
        runAction(9);
}

// "Copy Color" while annotating: the colour under the cursor becomes the
// current tool's colour instead of going to the clipboard. The colour of
// the device pixel under the pointer at the key, as the capture's picture
// holds it, as the magnifier tells it.
bool ScreenShotView::copyScreenColorAndApplyToMark()
{
    if (!mShotEdit || !mShotEdit->isEditMode())
        return false;
    TrigerGraphicEditManage *manage = mShotEdit->editManage();
    if (!manage || !manage->editActions())
        return false;
    const QPoint device = zorDevicePointerAtKey();
    const QImage pixel = sceneDevicePixels(scene(), QRect(device, QSize(1, 1)), device, mDesktopOrigin).toImage();
    if (pixel.isNull() || pixel.pixelColor(0, 0).alpha() == 0)
        return false;
    return manage->editActions()->applyPickedColor(pixel.pixelColor(0, 0));
}

void ScreenShotView::setCursorVisible(bool isVisible)
{
    if (!mBgLayer)
        return;
    if (isVisible)
        fillCursorPicture();
    mBgLayer->mouseItem()->setVisible(isVisible);
}

bool ScreenShotView::isCursorVisible() const
{
    return mBgLayer && mBgLayer->mouseItem()->isVisible();
}

void ScreenShotView::switchDetWinOrEle()
{
    if (mSelectItem)
        mSelectItem->switchDetWinOrEle();
}
void ScreenShotView::initQrCodeDetect()
{
    if (mQrCodeLayer || !mSelectItem || isPathSelectMode())
        return;
    if (gSet.screenshotQrCodeDetect == 0 || !mInfoBar)
        return;
    mQrCodeAction = new ScreenShotQRCodeAction(this);
    mQrCodeLayer = new QRCodeLayer(mInfoButtonBar ? mInfoButtonBar->btnQRCode() : nullptr, this);
    connect(mQrCodeLayer, &QRCodeLayer::sigActionFinish, this, &ScreenShotView::exitShot);
    connect(mQrCodeLayer, &QRCodeLayer::sigPopupVisibleChanged, this, [this](bool visible) {
        if (visible == mQrPopupVisible)
            return;
        mQrPopupVisible = visible;
        refreshPointInfoVisible();
    });
    mQrCodeLayer->setVisible(gSet.screenshotQrCodeDetect == 2 || gSet.screenshotQrCodeDetect == 3);
    if (mShotStatus >= ShotProposed)
        mQrCodeLayer->setQRCodeRect(getShotRect());
    mQrCodeAction->startDetect();
}

void ScreenShotView::setQRCodeText(const QString &json)
{
    if (mQrCodeLayer)
        mQrCodeLayer->setQRCodeText(json);
}

void ScreenShotView::setQRCodeDetectEnable(bool enable)
{
    if (gSet.screenshotQrCodeDetect == 0 || !mQrCodeLayer || mQrCodeLayer->isVisible() == enable)
        return;
    if (QPushButton *button = mInfoButtonBar ? mInfoButtonBar->btnQRCode() : nullptr)
        button->click();
}

bool ScreenShotView::qrCodeDetectEnable() const
{
    return gSet.screenshotQrCodeDetect != 0 && mQrCodeLayer && mQrCodeLayer->isVisible();
}

QJsonDocument ScreenShotView::getQRCodeResultJson() const
{
    return mQrCodeLayer ? mQrCodeLayer->getQRCodeResultJson() : QJsonDocument();
}
void ScreenShotView::setMarkBarVisible(bool visible)
{
    if (mShotEdit)
        mShotEdit->setMarkBarVisible(visible);
    updateInfoBarVisibility(visible);
}

bool ScreenShotView::isMarkBarVisible() const { return mShotEdit && mShotEdit->isMarkBarVisible(); }
void ScreenShotView::undoMark() { Q_EMIT sigUndo(); }
void ScreenShotView::redoMark() { Q_EMIT sigRedo(); }
void ScreenShotView::clearAllMark()
{
    if (mShotEdit)
        mShotEdit->clearAllMark();
}

void ScreenShotView::setMarkItemReoperateEnable(bool enable)
{
    if (mShotEdit)
        mShotEdit->setMarkItemReoperateEnable(enable);
}

bool ScreenShotView::isMarkItemReoperateEnable() const { return mShotEdit && mShotEdit->isMarkItemReoperateEnable(); }

ScreenShotEdit *ScreenShotView::ensureShotEdit()
{
    if (!mShotEdit)
        mShotEdit = new ScreenShotEdit(this);
    return mShotEdit;
}
void ScreenShotView::startRefreshFromShortcut()
{
    if (mInfoButtonBar)
        mInfoButtonBar->startRefreshFromShortcut();
}

void ScreenShotView::stopRefreshFromShortcut()
{
    if (mInfoButtonBar)
        mInfoButtonBar->stopRefreshFromShortcut();
}

void ScreenShotView::switchMarkEditTypeTo(QString editType)
{
    const QRect shot = getShotRect();
    if (shot.width() <= 0 || shot.height() <= 0 || mCompletionAction != 0 || !mSelectItem)
        return;
    QPointer<ScreenShotView> self(this);
    mSelectItem->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    if (self && mShotStatus < ShotSelected)
        setStatus(ShotSelected);
    if (!self) {
        qWarning("[ScreenShotView::switchMarkEditTypeTo] View was destroyed while finishing the selection");
        return;
    }
    if (mShotEdit) {
        mShotEdit->switchMarkEditTypeTo(editType);
        return;
    }
    // The completion shot posted by setStatus creates the annotation side.
    QMetaObject::invokeMethod(
        this,
        [self, editType] {
            if (self && self->mShotEdit)
                self->mShotEdit->switchMarkEditTypeTo(editType);
        },
        Qt::QueuedConnection);
}
