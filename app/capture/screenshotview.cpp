#include "screenshotview.h"

#include "builtinshortcutmanage.h"
#include "clipmetadata.h"
#include "pointinfowidget.h"
#include "screenshotbglayer.h"
#include "screenshotwindow.h"
#include "sceneexport.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorbel.h"
#include "zorcursor.h"
#include "zorcursorpixmap.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"
#include "zorshellutils.h"
#include "zortrack.h"
#include "zorwindowfocus.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtMath>

#include <cmath>

namespace {

constexpr qint64 kAltIgnoreMs = 299;
constexpr int kRegrabFloorMs = 150;
constexpr int kRegrabPollMs = 10;
constexpr int kRegrabMaxPolls = 100;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The shortcut ids the view reads itself.
constexpr int kSwitchModeShortcut = 96;
constexpr int kPreviousModeShortcut = 97;
constexpr int kStartRefreshShortcut = 81;

bool sequenceMatches(const QKeySequence &sequence, const QKeyEvent *event)
{
    if (sequence.isEmpty())
        return false;
    const int combined = sequence[0];
    const int key = combined & ~int(Qt::KeyboardModifierMask);
    const int modifiers = combined & int(Qt::KeyboardModifierMask);
    const bool keyMatches = key == event->key() || (key == Qt::Key_Tab && event->key() == Qt::Key_Backtab);
    return keyMatches && modifiers == int(event->modifiers() & ~Qt::KeypadModifier);
}

// Actions whose subsystems are not part of this program yet: the dispatch
// says so and leaves the capture open.
bool isUnavailableAction(int action)
{
    switch (action) {
    case 5: case 8: case 10: case 11: case 12: case 13: case 14: case 15: case 17:
        return true;
    default:
        return false;
    }
}

bool inSet(int action, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), action) != set.end();
}

} // namespace

ScreenShotView::ScreenShotView(ScreenShotBgLayer *layer, QWidget *parent)
    : TrigerGraphicView(true, parent, nullptr)
    , mBgLayer(layer)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setStyleSheet(QStringLiteral("QGraphicsView{background: transparent;}"));
    viewport()->setStyleSheet(QStringLiteral("QAbstractScrollArea{background: transparent;}"));
    scene()->setBackgroundBrush(Qt::transparent);
    if (mBgLayer)
        scene()->addItem(mBgLayer);
    graphicScene()->setSourcePixmapProvider([this] { return desktopPicture(); });
    initRectSelectItem();
    keySequenceHandler = [this](const QKeySequence &sequence, bool pressed) {
        return BuiltInShortcutManage::instance()->execScreenShot(sequence, this, pressed);
    };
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
}

ScreenShotBgLayer *ScreenShotView::prepareScreenShotBgLayer()
{
    qInfo("[ScreenShotView::prepareScreenShotBgLayer] Screenshot background capture started screenCount=%d",
          ZorScreenManager::instance()->size());
    auto *layer = new ScreenShotBgLayer(nullptr);
    qInfo("[ScreenShotView::prepareScreenShotBgLayer] Screenshot background layer created");
    layer->syncScreens(true);
    qInfo("[ScreenShotView::prepareScreenShotBgLayer] Screenshot background capture finished");
    return layer;
}

ScreenShotView *ScreenShotView::openView()
{
    auto *window = qobject_cast<ScreenShotWindow *>(qApp->property("ScreenShotWindow").value<QWidget *>());
    if (!window || !window->isVisible())
        return nullptr;
    return window->shotView();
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

static void logStage(const char *stage)
{
    qInfo("[ScreenShotView::refreshScreenShot] Stage reached stage=%s", stage);
}

void ScreenShotView::refreshScreenShot()
{
    qInfo("[ScreenShotView::refreshScreenShot] Screenshot view refresh started");
    SaveActiveWindow();
    graphicScene()->refreshMousPos();
    logStage("activeWindowAndScenePrepared");

    const QRect desktop = ZorScreenManager::instance()->wholeRect();
    mDesktopOrigin = desktop.topLeft();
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
    logStage("selectionAndAuxiliaryReset");

    PlayScreenshotSound(SoundOnScreenshotStart);
    mStartTime = nowMs();
    logStage("screenshotSoundHandled");

    QTimer::singleShot(0, this, [this] {
        if (!mExiting)
            graphicScene()->refreshMousPos();
    });
    logStage("mouseSyncScheduled");
    qInfo("[ScreenShotView::refreshScreenShot] Screenshot view refresh finished");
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
    refreshPointInfoShotRect();
}

void ScreenShotView::onSectionChange()
{
    refreshPointInfoShotRect();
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
}

void ScreenShotView::onEditModeEnable(bool enable)
{
    setStatus(enable ? ShotEditing : ShotSelected);
}

void ScreenShotView::exitShot()
{
    if (mShotStatus == ShotExited)
        return;
    mExiting = true;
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
    graphicScene()->clearSourcePixmapCache();
    Q_EMIT Zorbel::instance()->sigScreenShotFinished(QJsonObject());
    Q_EMIT sigExitShot();
}

void ScreenShotView::resetStatus()
{
    if (mPreviewShadowBoardShown) {
        mPreviewShadowBoardShown = false;
        Q_EMIT sigPreviewShadowBoard(false);
    }
    QPointer<ScreenShotView> self(this);
    QPointer<TrigerGraphicRectSelectItem> item(mSelectItem);
    if (!item) {
        qWarning("[ScreenShotView::resetStatus] Selection item is unavailable");
        return;
    }
    const int outcome = item->reset(mDesktopOrigin);
    if (!self || !item) {
        qWarning("[ScreenShotView::resetStatus] View or selection item was destroyed while resetting selection");
        return;
    }
    if (outcome != 0)
        qWarning("[ScreenShotView::resetStatus] Selection reset was superseded");
}

void ScreenShotView::setLoadingStatus(bool loading, const QString &text)
{
    Q_UNUSED(text)
    if (mShotStatus == ShotNoSelection) {
        qCritical("setLoadingStatus error");
        return;
    }
    // The loading indicator comes with the finishing actions that wait for a
    // result; until then the selection only stops taking input.
    if (mSelectItem && !mQuickShotParams.isQuickShot)
        mSelectItem->setEnabled(!loading);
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

    // Every capture window leaves the screen before the new grab; the grab
    // waits until the server has unmapped them all (150 ms at the least).
    QList<QPointer<QWidget>> windows{window()};
    if (auto *shotWindow = qobject_cast<ScreenShotWindow *>(window())) {
        for (QWidget *auxiliary : shotWindow->auxiliaryWindows())
            windows.append(auxiliary);
    }
    // X11 cannot leave a window out of a grab: the magnifier goes too.
    if (QWidget *magnifier = pointInfo())
        windows.append(magnifier);
    for (const QPointer<QWidget> &w : windows)
        w->hide();
    regrabWhenUnmapped(windows, nowMs(), kRegrabMaxPolls);
}

void ScreenShotView::regrabWhenUnmapped(QList<QPointer<QWidget>> windows, qint64 hiddenAt, int attemptsLeft)
{
    bool allGone = true;
    for (const QPointer<QWidget> &w : windows) {
        if (w && w->windowHandle() && w->windowHandle()->isExposed())
            allGone = false;
    }
    const qint64 waited = nowMs() - hiddenAt;
    if ((allGone && waited >= kRegrabFloorMs) || attemptsLeft <= 0) {
        if (!allGone)
            qWarning("[ScreenShotView::refreshCurrentArea] Capture windows still mapped; grabbing anyway");
        for (const QPointer<QWidget> &w : windows) {
            if (w && w != window())
                w->show();
        }
        finishRegrab();
        return;
    }
    const int delay = allGone ? int(kRegrabFloorMs - waited) : kRegrabPollMs;
    QTimer::singleShot(delay, this, [this, windows, hiddenAt, attemptsLeft] {
        regrabWhenUnmapped(windows, hiddenAt, attemptsLeft - 1);
    });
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
    window()->show();
    window()->activateWindow();
    scene()->clearFocus();
    setFocus(Qt::OtherFocusReason);
}

// --- selection control ------------------------------------------------------

// Halves round away from zero, also left of the primary screen.
static int roundHalfAway(double value)
{
    return int(std::lround(value));
}

QRect ScreenShotView::roundedRect(const QRectF &rect, const QPointF &offset)
{
    const double x = offset.x() + rect.x();
    const double y = offset.y() + rect.y();
    return QRect(QPoint(roundHalfAway(x), roundHalfAway(y)),
                 QPoint(roundHalfAway(x + rect.width()) - 1, roundHalfAway(y + rect.height()) - 1));
}

QRect ScreenShotView::getShotRect() const
{
    return mSelectItem ? roundedRect(mSelectItem->curRect()) : QRect();
}

QRect ScreenShotView::getShotScreenRect() const
{
    return getShotRect().translated(mDesktopOrigin);
}

void ScreenShotView::setShotScreenRect(QRect shotRect)
{
    setShotRect(shotRect.translated(-mDesktopOrigin));
}

void ScreenShotView::setShotRect(QRect shotRect)
{
    QPointer<ScreenShotView> self(this);
    QPointer<TrigerGraphicRectSelectItem> item(mSelectItem);
    auto lost = [&] { return !self || !item; };
    if (!item)
        return;
    item->setRect(QRectF(shotRect.left(), shotRect.top(), shotRect.width(), shotRect.height()));
    if (lost()) {
        qWarning("[ScreenShotView::setShotRect] View or selection item was destroyed while setting selection rect");
        return;
    }
    item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    if (lost()) {
        qWarning("[ScreenShotView::setShotRect] View or selection item was destroyed while setting selection status");
        return;
    }
    item->updateShape();
    if (lost()) {
        qWarning("[ScreenShotView::setShotRect] View or selection item was destroyed while updating selection shape");
        return;
    }
    if (mShotStatus < ShotSelected) {
        setStatus(ShotSelected);
        if (lost())
            qWarning("[ScreenShotView::setShotRect] View or selection item was destroyed while updating screenshot "
                     "status");
    }
}

bool ScreenShotView::isPlainRectangle() const
{
    return mSelectItem && mSelectItem->selectMode() != ZorMultiScreenShot::SelectFree
        && mSelectItem->selectMode() != ZorMultiScreenShot::SelectPolygon && mSelectItem->freeSelectPath().isEmpty()
        && mSelectItem->regionOperation() == ZorMultiScreenShot::RegionNone;
}

bool ScreenShotView::isPathSelectMode() const
{
    return mSelectItem && !isPlainRectangle();
}

double ScreenShotView::getShotRectRatio() const
{
    return mSelectItem ? mSelectItem->rectSelection().aspectRatio : -1.0;
}

void ScreenShotView::setShotRectRatio(double ratio)
{
    if (isPlainRectangle())
        mSelectItem->rectSelection().aspectRatio = ratio;
}

double ScreenShotView::getShotRectRoundRadius() const
{
    return mSelectItem ? mSelectItem->roundRadius() : 0.0;
}

void ScreenShotView::setShotRectRoundRadius(double radius)
{
    if (isPlainRectangle())
        mSelectItem->setRectRoundRadius(radius);
}

void ScreenShotView::setShotRectRoundRadius(int radius)
{
    setShotRectRoundRadius(double(radius));
}

void ScreenShotView::moveSelectBy(int x, int y)
{
    static double sLastMoveStep = 1.0;
    static qint64 sLastMoveTime = 0;
    if (!mSelectItem || mShotStatus == ShotExited)
        return;
    const qint64 now = nowMs();
    const double step = now - sLastMoveTime <= 99 ? qMin(sLastMoveStep * 1.1, 30.0) : 1.0;
    sLastMoveStep = step;
    sLastMoveTime = now;
    const QPoint move(int(x * step), int(y * step));
    if (mSelectItem->status() != TrigerGraphicRectSelectItem::StatusCustom || mSelectItem->mLeftPressed) {
        QCursor::setPos(QCursor::pos() + move);
        return;
    }
    const QRectF bounds = mSelectItem->boundingRect();
    QRectF rect = mSelectItem->curRect();
    QPointF topLeft = rect.topLeft() + move;
    topLeft.setX(qMax(topLeft.x(), bounds.left()));
    topLeft.setY(qMax(topLeft.y(), bounds.top()));
    if (topLeft.x() + rect.width() > bounds.right())
        topLeft.setX(bounds.right() - rect.width());
    if (topLeft.y() + rect.height() > bounds.bottom())
        topLeft.setY(bounds.bottom() - rect.height());
    rect.moveTopLeft(topLeft);
    mSelectItem->setRect(rect);
    scene()->update(rect.adjusted(-50, -50, 50, 50));
    mSelectItem->updateShape();
}

void ScreenShotView::adjustSelectBy(int x1, int y1, int x2, int y2)
{
    if (!isPlainRectangle() || mShotStatus == ShotExited)
        return;
    if (mSelectItem->status() == TrigerGraphicRectSelectItem::StatusPreset)
        mSelectItem->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    if (mSelectItem->status() != TrigerGraphicRectSelectItem::StatusCustom)
        return;
    const QRectF rect = mSelectItem->curRect().adjusted(x1, y1, x2, y2);
    mSelectItem->setRect(rect);
    scene()->update(rect.adjusted(-50, -50, 50, 50));
    mSelectItem->updateShape();
}

void ScreenShotView::selectScreenOrAll()
{
    if (mSelectItem && mShotStatus != ShotExited)
        mSelectItem->selectScreen(mDesktopOrigin);
}

QKeySequence ScreenShotView::selectModeShortcut() const
{
    return BuiltInShortcutManage::instance()->getKeySequenceById(kSwitchModeShortcut, QString());
}

QKeySequence ScreenShotView::previousSelectModeShortcut() const
{
    return BuiltInShortcutManage::instance()->getKeySequenceById(kPreviousModeShortcut, QString());
}

// Switching the select mode comes with the mode buttons; until then no
// switch happens and the key travels on.
bool ScreenShotView::switchSelectModeFromShortcut(int step)
{
    Q_UNUSED(step)
    return false;
}

bool ScreenShotView::switchSelectModeFromShortcut()
{
    return switchSelectModeFromShortcut(1);
}

bool ScreenShotView::switchPreviousSelectModeFromShortcut()
{
    return switchSelectModeFromShortcut(-1);
}

QString ScreenShotView::nextSelectModeText() const
{
    if (!mSelectItem)
        return QString();
    static const char *const names[] = {"Free screenshot", "Polygon screenshot", "Multi-window screenshot",
                                        "Rectangle screenshot"};
    const int mode = int(mSelectItem->selectMode());
    return QCoreApplication::translate("ShortcutTipsWidget", names[qBound(0, mode, 3)]);
}

bool ScreenShotView::offerKeyToSelection(QKeyEvent *event, bool press)
{
    event->ignore();
    if (!scene()->focusItem() && mSelectItem) {
        if (press)
            mSelectItem->keyPressEvent(event);
        else
            mSelectItem->keyReleaseEvent(event);
        if (event->isAccepted())
            return true;
    }
    return false;
}

// Tab and Backtab would move the focus before a key handler sees them; in a
// capture they are keys like any other (the select-mode shortcuts use them).
bool ScreenShotView::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return TrigerGraphicView::event(event);
}

void ScreenShotView::keyPressEvent(QKeyEvent *event)
{
    if (mShotStatus == ShotExited || (event->key() == Qt::Key_Alt && nowMs() - mStartTime <= kAltIgnoreMs)) {
        event->ignore();
        return;
    }
    const bool previous = sequenceMatches(previousSelectModeShortcut(), event);
    if (previous || sequenceMatches(selectModeShortcut(), event)) {
        event->setAccepted(switchSelectModeFromShortcut(previous ? -1 : 1));
        return;
    }
    if (BuiltInShortcutManage::instance()->shouldRejectAutoRepeat(QLatin1String(BuiltInShortcutManage::kScreenShot),
                                                                  event, true)) {
        event->accept();
        return;
    }
    if (offerKeyToSelection(event, true))
        return;
    TrigerGraphicView::keyPressEvent(event);
}

void ScreenShotView::keyReleaseEvent(QKeyEvent *event)
{
    if (mShotStatus == ShotExited)
        return;
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const QKeySequence refresh =
        BuiltInShortcutManage::instance()->getKeySequenceById(kStartRefreshShortcut, QString());
    if (!refresh.isEmpty() && (refresh[0] & ~int(Qt::KeyboardModifierMask)) == event->key())
        return; // the refresh button that a held shortcut drives is not part of this capture yet
    if (offerKeyToSelection(event, false))
        return;
    TrigerGraphicView::keyReleaseEvent(event);
}

void ScreenShotView::mousePressEvent(QMouseEvent *event)
{
    TrigerGraphicView::mousePressEvent(event);
    if (event->isAccepted())
        return;
    if (event->buttons() & Qt::MiddleButton) {
        event->accept();
        runSettingAction(gSet.screenshotMidClickAction);
        return;
    }
    event->ignore();
}

void ScreenShotView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QGraphicsView::mouseDoubleClickEvent(event);
    if (event->isAccepted())
        return;
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        runSettingAction(gSet.screenshotLeftDoubleClickAction);
    }
}

void ScreenShotView::mouseMoveEvent(QMouseEvent *event)
{
    if (mQuickShotParams.isQuickShot && mShotStatus == ShotSelecting && event->buttons() == Qt::NoButton) {
        event->accept();
        return;
    }
    TrigerGraphicView::mouseMoveEvent(event);
    updatePointInfoOnMouseMove();
}

void ScreenShotView::runSettingAction(int action)
{
    if (action == 16)
        return;
    runAction(action);
}

// --- output -----------------------------------------------------------------

QRect ScreenShotView::getScreenCutRect()
{
    return mSelectItem ? roundedRect(mSelectItem->curRect(), mDesktopOrigin) : QRect();
}

QPainterPath ScreenShotView::getShotPath()
{
    return mSelectItem ? mSelectItem->getCurPath() : QPainterPath();
}

double ScreenShotView::outputPixelRatio(const QRect &globalRect, const QList<QRect> &screens,
                                        const QList<double> &ratios)
{
    double ratio = 1.0;
    qint64 best = 0;
    for (int i = 0; i < screens.size() && i < ratios.size(); ++i) {
        const QRect common = screens.at(i).intersected(globalRect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            ratio = ratios.at(i);
        }
    }
    return ratio;
}

QPixmap ScreenShotView::getRawPixmap(bool saveHistory)
{
    Q_UNUSED(saveHistory) // the screenshot history comes with its own store
    const QRect cut = getScreenCutRect();
    QList<QRect> screens;
    QList<double> ratios;
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList()) {
        screens.append(screen.geometry());
        ratios.append(getDevicePixelRatio(screen.geometry().center()));
    }
    const double ratio = outputPixelRatio(cut, screens, ratios);
    if (cut.width() < 0 || cut.height() < 0 || !mSelectItem)
        return QPixmap();
    if (QGraphicsItem *focus = scene()->focusItem())
        focus->clearFocus();
    const QRect shot = getShotRect();
    if (isPlainRectangle())
        return getSceneExportRectPixmap(scene(), shot, ratio, 1.0, mSelectItem->roundRadius(), QTransform());

    const QPainterPath path = mSelectItem->getCurPath().translated(-shot.topLeft());
    QGraphicsScene *shotScene = scene();
    auto draw = [shotScene, ratio, path](QPainter *painter, const QRectF &target, const QRect &source,
                                         Qt::AspectRatioMode mode) {
        const int flags = QPainterFlag::getPaintFlags(shotScene);
        const QSize size(qRound(target.width() * ratio), qRound(target.height() * ratio));
        QPixmap screens(size);
        screens.setDevicePixelRatio(ratio);
        screens.fill(Qt::transparent);
        {
            QPainter p(&screens);
            QPainterFlag::setPaintFlags(shotScene, flags | QPainterFlag::NoEditItem);
            shotScene->render(&p, QRectF(QPointF(0, 0), target.size()), source, mode);
        }
        QPixmap mask(size);
        mask.setDevicePixelRatio(ratio);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(path, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.drawPixmap(0, 0, screens);
        }
        painter->drawPixmap(target.topLeft(), mask);
        QPainterFlag::setPaintFlags(shotScene, (flags & ~(QPainterFlag::NoEditItem | QPainterFlag::OnlyEditItem))
                                                   | QPainterFlag::OnlyEditItem);
        shotScene->render(painter, target, source, mode);
        QPainterFlag::setPaintFlags(shotScene, flags);
    };
    return getSceneExportRectPixmap(scene(), draw, shot, ratio, 1.0, 0.0, QTransform());
}

ClipMetaData ScreenShotView::getClipMetaData(const QPixmap &image)
{
    ClipMetaData data = ZorAbstractShot::getClipMetaData(image);
    if (isPathSelectMode())
        data.borderRadius = 0.0;
    // Window titles and process names come with window snapping.
    return data;
}

QMap<QString, QString> ScreenShotView::genPathMap()
{
    return {{QStringLiteral("title"), QString()}, {QStringLiteral("process"), QString()}};
}

QString ScreenShotView::getPathVar(QString name, bool *ok)
{
    const QRectF rect = mSelectItem ? mSelectItem->curRect() : QRectF();
    QString value;
    bool known = true;
    if (name == QLatin1String("title") || name == QLatin1String("process"))
        value = QString();
    else if (name == QLatin1String("width"))
        value = QString::number(rect.width(), 'g', 6);
    else if (name == QLatin1String("height"))
        value = QString::number(rect.height(), 'g', 6);
    else
        known = false;
    if (ok)
        *ok = known;
    return value;
}

bool ScreenShotView::isPostImageProcessAllowed() const
{
    return mSelectItem != nullptr;
}

void ScreenShotView::refreshPreview(bool enable)
{
    Q_UNUSED(enable) // the output preview comes with the option column
}

void ScreenShotView::runAction(int action)
{
    QPointer<ScreenShotView> self(this);
    if (QGraphicsItem *focus = scene()->focusItem())
        focus->clearFocus();
    if (mShotStatus == ShotExited)
        return;
    if (isUnavailableAction(action)) {
        qWarning("[ScreenShotView::runAction] Action %d is not available in this build; the capture stays open",
                 action);
        return;
    }
    auto survived = [&self, action](const char *step) {
        if (!self)
            qWarning("[ScreenShotView::runAction] View was destroyed during %s for action %d", step, action);
        return bool(self);
    };
    if (inSet(action, {2, 8, 10, 11, 12}))
        ClearActiveWindow();
    ZorAbstractShot::runAction(action);
    if (!survived("base action"))
        return;
    switch (action) {
    case 0: // the annotation side comes with the annotation tools
        break;
    case 3:
        longShot();
        break;
    case 4:
        gifShot();
        break;
    default:
        if (inSet(action, {2, 9}))
            exitShot();
        break;
    }
    if (!survived("post action handling"))
        return;
    trackAction(action, mQuickShotParams.isQuickShot ? QStringLiteral("Quick") : QStringLiteral("Normal"));
}

void ScreenShotView::longShot()
{
    QPointer<ScreenShotView> self(this);
    window()->hide();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (!self) {
        qWarning("[ScreenShotView::longShot] View was destroyed while hiding the screenshot window");
        return;
    }
    const QRect rect = getScreenCutRect();
    const QMap<QString, QString> vars = genPathMap();
    Q_EMIT sigLongScreenShot(rect, vars);
    if (!self) {
        qWarning("[ScreenShotView::longShot] View was destroyed while emitting long-shot signal");
        return;
    }
    exitShot();
}

void ScreenShotView::gifShot()
{
    QPointer<ScreenShotView> self(this);
    window()->hide();
    const QRect rect = getScreenCutRect();
    const QMap<QString, QString> vars = genPathMap();
    Q_EMIT sigGifScreenShot(rect, vars);
    if (!self) {
        qWarning("[ScreenShotView::gifShot] View was destroyed while emitting GIF-shot signal");
        return;
    }
    exitShot();
}

void ScreenShotView::copyOcrText()
{
    qWarning("[ScreenShotView::copyOcrText] Text recognition is not available in this build");
}

// --- slots whose objects come with later parts of the capture ----------------

void ScreenShotView::close()
{
    if (mShotStatus != ShotExited)
        runAction(9);
}

// Picking a colour for a mark comes with the annotation side.
bool ScreenShotView::copyScreenColorAndApplyToMark() { return false; }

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

void ScreenShotView::showAdjustRectDialog()
{
    qWarning("[ScreenShotView::showAdjustRectDialog] The custom screenshot window is not available in this build");
}

void ScreenShotView::setHistoryShotRect(int step) { Q_UNUSED(step) }
void ScreenShotView::setHistoryShot(int step) { Q_UNUSED(step) }
void ScreenShotView::switchDetWinOrEle() {}
void ScreenShotView::setQRCodeDetectEnable(bool enable) { Q_UNUSED(enable) }
bool ScreenShotView::qrCodeDetectEnable() const { return false; }
QJsonDocument ScreenShotView::getQRCodeResultJson() const { return QJsonDocument(); }
void ScreenShotView::setMarkBarVisible(bool visible) { Q_UNUSED(visible) }
bool ScreenShotView::isMarkBarVisible() const { return false; }
void ScreenShotView::undoMark() { Q_EMIT sigUndo(); }
void ScreenShotView::redoMark() { Q_EMIT sigRedo(); }
void ScreenShotView::clearAllMark() {}
void ScreenShotView::setMarkItemReoperateEnable(bool enable) { Q_UNUSED(enable) }
bool ScreenShotView::isMarkItemReoperateEnable() const { return false; }
void ScreenShotView::startRefreshFromShortcut() {}
void ScreenShotView::stopRefreshFromShortcut() {}

void ScreenShotView::switchMarkEditTypeTo(QString editType)
{
    Q_UNUSED(editType)
    const QRect shot = getShotRect();
    if (shot.width() <= 0 || shot.height() <= 0 || mCompletionAction != 0 || !mSelectItem)
        return;
    mSelectItem->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    if (mShotStatus < ShotSelected)
        setStatus(ShotSelected);
}
