// The capture view's selection control: rectangles, moves and resizes by
// keys and scripts, and the keys and mouse buttons the view handles itself.
#include "screenshotview.h"

#include "qrcodelayer.h"
#include "qrcodepopupwidget.h"
#include "qrcodewidget.h"
#include "selectmodeswitcher.h"
#include "shortcuttipswidget.h"
#include "shotinfobuttonbar.h"
#include "trigergraphicrectselectitem.h"
#include "zorcommandroute.h"
#include "zordevicepointer.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kAltIgnoreMs = 299;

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

} // namespace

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

QRect ScreenShotView::getShotDeviceRect() const
{
    return mSelectItem ? mSelectItem->deviceRect() : QRect();
}

QRectF ScreenShotView::getShotExactRect() const
{
    return zorExactLogicalFromDevice(getShotDeviceRect()).translated(-QPointF(mDesktopOrigin));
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
    if (!isPlainRectangle())
        return;
    mSelectItem->rectSelection().aspectRatio = ratio;
    if (mInfoButtonBar)
        mInfoButtonBar->onShotRectRatioSet();
}

double ScreenShotView::getShotRectRoundRadius() const
{
    return mSelectItem ? mSelectItem->roundRadius() : 0.0;
}

void ScreenShotView::setShotRectRoundRadius(double radius)
{
    if (!isPlainRectangle())
        return;
    mSelectItem->setRectRoundRadius(radius);
    if (mInfoButtonBar)
        mInfoButtonBar->setRoundRatio(radius);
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
        // By device pixels, so that every one of them can be reached.
        zorPutDevicePointer(zorDevicePointerNow() + move);
        return;
    }
    // The selection's device pixels move by device pixels: on any monitor,
    // across monitors of different ratios too.
    const QRect device = mSelectItem->deviceRect();
    const QRect desk = mSelectItem->deskDeviceRect();
    QRect moved = device.translated(move);
    moved.moveLeft(std::max(desk.left(), std::min(moved.left(), desk.right() + 1 - moved.width())));
    moved.moveTop(std::max(desk.top(), std::min(moved.top(), desk.bottom() + 1 - moved.height())));
    if (mSelectItem->setDeviceRect(moved)) {
        scene()->update(mSelectItem->curRect().adjusted(-50, -50, 50, 50));
        mSelectItem->updateShape();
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
    // Edges move by device pixels, as the selection's keys move it.
    const QRect device = mSelectItem->deviceRect().adjusted(x1, y1, x2, y2).intersected(mSelectItem->deskDeviceRect());
    if (mSelectItem->setDeviceRect(device)) {
        scene()->update(mSelectItem->curRect().adjusted(-50, -50, 50, 50));
        mSelectItem->updateShape();
        return;
    }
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

void ScreenShotView::setPreviewShadowBoardEnabled(bool enable)
{
    if (mPreviewShadowBoardShown == enable)
        return;
    mPreviewShadowBoardShown = enable;
    Q_EMIT sigPreviewShadowBoard(enable);
}

void ScreenShotView::addCaptureArea() { beginCaptureAreaEdit(false); }

void ScreenShotView::removeCaptureArea() { beginCaptureAreaEdit(true); }

void ScreenShotView::beginCaptureAreaEdit(bool remove)
{
    if (!mSelectItem || (isPlainRectangle() && mSelectItem->selectMode() != ZorMultiScreenShot::SelectWindow))
        return;
    if (mShotStatus != ShotSelected && mShotStatus != ShotEditing)
        return;
    const bool wasBarVisible = isMarkBarVisible();
    QPointer<ScreenShotView> self(this);
    QPointer<TrigerGraphicRectSelectItem> item(mSelectItem);
    const int result =
        mSelectItem->beginRegionEdit(remove ? ZorMultiScreenShot::RegionSubtract : ZorMultiScreenShot::RegionUnite);
    if (!self || !item) {
        qWarning("[ScreenShotView::beginCaptureAreaEdit] View or selection item was destroyed while beginning region "
                 "edit");
        return;
    }
    if (result == TrigerGraphicRectSelectItem::OperationSuperseded ||
        result == TrigerGraphicRectSelectItem::OperationItemDestroyed) {
        qWarning("[ScreenShotView::beginCaptureAreaEdit] Region-edit operation was superseded");
        return;
    }
    if (result != TrigerGraphicRectSelectItem::OperationDone)
        return;
    mRestoreMarkBar = wasBarVisible;
    if (wasBarVisible) {
        setMarkBarVisible(false);
        if (!self || !item) {
            qWarning("[ScreenShotView::beginCaptureAreaEdit] View, selection item, or editor was destroyed while "
                     "hiding the mark bar");
            return;
        }
    }
    // The keys reach the view (Escape cancels the edit) once the scene lets go.
    QTimer::singleShot(0, this, [this] {
        scene()->setFocusItem(nullptr);
        setFocus(Qt::ShortcutFocusReason);
    });
}

QKeySequence ScreenShotView::selectModeShortcut() const
{
    return ZorCommandRoute::instance()->viewShortcut(kSwitchModeShortcut);
}

QKeySequence ScreenShotView::previousSelectModeShortcut() const
{
    return ZorCommandRoute::instance()->viewShortcut(kPreviousModeShortcut);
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
    if (ZorCommandRoute::instance()->rejectsViewAutoRepeat(event, true)) {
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
    if (mModeSwitcher)
        mModeSwitcher->onKeyRelease(event->modifiers());
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const QKeySequence refresh = ZorCommandRoute::instance()->viewShortcut(kStartRefreshShortcut);
    if (!refresh.isEmpty() && (refresh[0] & ~int(Qt::KeyboardModifierMask)) == event->key()) {
        if (mInfoButtonBar && mInfoButtonBar->isRefreshing()) {
            mInfoButtonBar->stopRefreshFromShortcut();
            event->accept();
        }
        return;
    }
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
    TrigerGraphicView::mouseDoubleClickEvent(event);
    if (event->isAccepted())
        return;
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        runSettingAction(gSet.screenshotLeftDoubleClickAction);
        return;
    }
    // The second click of a right double click comes as this event, not as
    // a press and release: it ends the capture as a second right click does.
    if ((event->buttons() & Qt::RightButton) && mShotStatus != ShotEditing) {
        event->accept();
        if (mShotStatus != ShotExited)
            runAction(9);
    }
}

bool ScreenShotView::runLeftDoubleClickAction()
{
    runSettingAction(gSet.screenshotLeftDoubleClickAction);
    return true;
}

void ScreenShotView::mouseMoveEvent(QMouseEvent *event)
{
    if (mQuickShotParams.isQuickShot && mShotStatus == ShotSelecting && event->buttons() == Qt::NoButton) {
        event->accept();
        return;
    }
    TrigerGraphicView::mouseMoveEvent(event);
    onMouseMove(pointerViewPos());
}

void ScreenShotView::onMouseMove(QPoint viewPos)
{
    updatePointInfoOnMouseMove();
    if (mQrCodeLayer)
        mQrCodeLayer->onMouseMove(mapToScene(viewPos));
    if (mShortcutTips)
        mShortcutTips->refreshVisibleState();
    if (mShotStatus == ShotEditing)
        avoidInfoButtonBarForMarkCursor(viewPos);
}

void ScreenShotView::runSettingAction(int action)
{
    if (action == 16)
        return;
    runAction(action);
}
