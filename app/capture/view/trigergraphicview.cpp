#include "trigergraphicview.h"

#include "pointinfowidget.h"
#include "scenepointerlookup.h"
#include "trigergraphicscene.h"
#include "zordevicepointer.h"
#include "zorkeymouseutils.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <limits>
#include <optional>

TrigerGraphicView::TrigerGraphicView(bool flag, QWidget *parent, TrigerGraphicScene *scene)
    : QGraphicsView(parent)
{
    // No native handle of its own: a native child of a capture window would keep its first size on X11.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    mScene = scene ? scene : new TrigerGraphicScene(flag, this);
    setScene(mScene);
    if (!mScene->findChild<ScenePointerLookup *>(QString(), Qt::FindDirectChildrenOnly))
        new ScenePointerLookup(mScene);
    mScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->blockSignals(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCursor(Qt::ArrowCursor);
}

TrigerGraphicView::~TrigerGraphicView()
{
    delete mPointInfo;
}

void TrigerGraphicView::connectUndoRedo(QObject *context, std::function<void()> undo, std::function<void()> redo)
{
    connect(this, &TrigerGraphicView::sigUndo, context, std::move(undo));
    connect(this, &TrigerGraphicView::sigRedo, context, std::move(redo));
}

void TrigerGraphicView::forgetPendingKey()
{
    mLastKey = 0;
    mKeyConsumed = false;
}

bool TrigerGraphicView::callHandler(const QKeySequence &sequence, bool pressed, QKeyEvent *event)
{
    // A shortcut may close the window: touch nothing once the view is gone.
    QPointer<TrigerGraphicView> self(this);
    QPointer<TrigerGraphicScene> scene(mScene);
    const KeySequenceHandler handler = keySequenceHandler;
    const bool handled = handler(sequence, pressed);
    if (!self)
        return false;
    if (handled) {
        event->accept();
        if (scene)
            scene->clearHoldDown();
    } else {
        event->ignore();
    }
    return handled;
}

void TrigerGraphicView::keyPressEvent(QKeyEvent *event)
{
    if (!mScene)
        return;
    // A repeat of a key pressed in another window, before this one had the
    // focus, is that window's.
    if (!mPresses.press(event)) {
        event->ignore();
        return;
    }
    event->setAccepted(false);
    QCoreApplication::sendEvent(mScene, event);
    if (event->isAccepted()) {
        mLastKey = event->key();
        mKeyConsumed = true;
        return;
    }
    QGraphicsItem *focus = mScene->focusItem();
    if (event->key() == Qt::Key_Space && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    QKeySequence sequence = GetKeySequence(event);
    if (sequence.isEmpty() && event->key() == Qt::Key_Alt)
        sequence = QKeySequence(Qt::Key_Alt);
    if (!sequence.isEmpty() && focus && dynamic_cast<QGraphicsTextItem *>(focus)) {
        for (QKeySequence::StandardKey standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                   QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo}) {
            if (QKeySequence::keyBindings(standard).contains(sequence)) {
                event->accept();
                forgetPendingKey();
                return;
            }
        }
    }
    mLastKey = event->key();
    if (sequence.isEmpty() || !keySequenceHandler) {
        mKeyConsumed = false;
        event->ignore();
        return;
    }
    QPointer<TrigerGraphicView> self(this);
    const bool handled = callHandler(sequence, true, event);
    if (self)
        mKeyConsumed = handled;
}

void TrigerGraphicView::keyReleaseEvent(QKeyEvent *event)
{
    if (!mScene)
        return;
    // The release of a key pressed in another window (Escape that closed a
    // dialog over this one) is no key of this view.
    if (!mPresses.release(event)) {
        event->ignore();
        return;
    }
    // Escape first takes the focus from an item; one that keeps it (in a
    // scene that is not active) leaves Escape to the canvas.
    if (!event->isAccepted() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && mScene->focusItem()) {
        QGraphicsItem *focus = mScene->focusItem();
        focus->clearFocus();
        if (mScene->focusItem() != focus) {
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Space && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    event->setAccepted(false);
    QCoreApplication::sendEvent(mScene, event);
    if (event->isAccepted())
        return;
    if (mKeyConsumed) {
        forgetPendingKey();
        event->accept();
        return;
    }
    if (mLastKey == 0) {
        event->ignore();
        return;
    }
    QKeySequence sequence = GetKeySequence(event);
    // A lone modifier released reaches the handler as itself.
    if (sequence.isEmpty() && event->key() == mLastKey)
        sequence = QKeySequence(mLastKey);
    if (sequence.isEmpty() || !keySequenceHandler) {
        event->ignore();
        return;
    }
    callHandler(sequence, false, event);
}

void TrigerGraphicView::setForwardedPointerDevicePos(const QMouseEvent *forwarded, const QPoint &device)
{
    mForwardedEvent = forwarded;
    mForwardedDevice = device;
}

std::optional<QMouseEvent> TrigerGraphicView::atDevicePointer(const QMouseEvent *event)
{
    const QPoint device = event == mForwardedEvent ? mForwardedDevice : zorDevicePointerOf(event);
    mForwardedEvent = nullptr;
    mPointerDevice = device;
    mHasPointerDevice = true;
    if (!mPointerFromDevice) {
        mPointerGlobal = event->screenPos();
        return std::nullopt;
    }
    mPointerGlobal = zorGlobalOfDevicePointer(device);
    // The items under the event are found at its rounded point: one on the
    // pixel's own monitor, also for its last device column or row.
    const QPointF local = zorWidgetFromGlobal(viewport(), zorPickPointOfDevicePointer(device));
    const QPointF screenPos(screenPosOf(local.toPoint(), device));
    std::optional<QMouseEvent> moved(std::in_place, event->type(), local, local, screenPos, event->button(),
                                     event->buttons(), event->modifiers(), event->source());
    moved->setTimestamp(event->timestamp());
    moved->setAccepted(event->isAccepted());
    return moved;
}

// The graphics view finds the items under an event by mapping its screen
// position back with Qt's own mapFromGlobal, which for a point on a monitor
// of another ratio than this window's is not the logical point: it goes
// through that monitor's device pixels and reaches only every other point
// there at ratio 2. Of the screen positions round Qt's own for `local`, the
// one that maps back nearest to it on the pixel's monitor (a monitor's last
// column must not map back to the point past the desktop).
QPoint TrigerGraphicView::screenPosOf(const QPoint &local, const QPoint &device) const
{
    const QPoint first = viewport()->mapToGlobal(local);
    if (viewport()->mapFromGlobal(first) == local)
        return first;
    QRect monitor;
    if (ZorScreenManager::isInited()) {
        for (const ZorScreen &screen : ZorScreenManager::instance()->screenList()) {
            if (screen.deviceGeometry().contains(device)) {
                const QRect covering = screen.coveringGeometry();
                monitor = QRect(zorWidgetFromGlobal(viewport(), covering.topLeft()), covering.size());
            }
        }
    }
    QPoint best = first;
    int bestDistance = std::numeric_limits<int>::max();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint candidate = first + QPoint(dx, dy);
            const QPoint back = viewport()->mapFromGlobal(candidate);
            const int distance = (back - local).manhattanLength();
            if ((monitor.isNull() || monitor.contains(back)) && distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

QPoint TrigerGraphicView::pointerViewPos() const
{
    return zorWidgetFromGlobal(viewport(), mPointerGlobal).toPoint();
}

void TrigerGraphicView::mouseDoubleClickEvent(QMouseEvent *original)
{
    std::optional<QMouseEvent> moved = atDevicePointer(original);
    QMouseEvent *event = moved ? &*moved : original;
    QGraphicsView::mouseDoubleClickEvent(event);
    original->setAccepted(event->isAccepted());
}

void TrigerGraphicView::mousePressEvent(QMouseEvent *original)
{
    std::optional<QMouseEvent> moved = atDevicePointer(original);
    QMouseEvent *event = moved ? &*moved : original;
    mPressPos = event->pos();
    mFocusItemAtPress = mScene && mScene->focusItem();
    QGraphicsView::mousePressEvent(event);
    original->setAccepted(event->isAccepted());
    forgetPendingKey();
}

void TrigerGraphicView::mouseMoveEvent(QMouseEvent *original)
{
    std::optional<QMouseEvent> moved = atDevicePointer(original);
    QMouseEvent *event = moved ? &*moved : original;
    QGraphicsView::mouseMoveEvent(event);
    setPointInfoFocusPoint(event->pos());
    // The parent window sees the move too.
    original->ignore();
    if (event->buttons() != Qt::NoButton)
        forgetPendingKey();
}

void TrigerGraphicView::mouseReleaseEvent(QMouseEvent *original)
{
    QPointer<TrigerGraphicView> self(this);
    std::optional<QMouseEvent> moved = atDevicePointer(original);
    QMouseEvent *event = moved ? &*moved : original;
    if (mScene && viewport()) {
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setWidget(viewport());
        const QPointF scenePos = mapToScene(event->pos());
        release.setScenePos(scenePos);
        release.setScreenPos(event->globalPos());
        release.setButtonDownScenePos(event->button(), mapToScene(mPressPos));
        release.setButtonDownScreenPos(event->button(), zorGlobalFromWidget(this, mPressPos));
        release.setLastScenePos(scenePos);
        release.setLastScreenPos(event->globalPos());
        release.setButtons(event->buttons());
        release.setButton(event->button());
        release.setModifiers(event->modifiers());
        release.setSource(event->source());
        release.setFlags(event->flags());
        release.setAccepted(false);
        QCoreApplication::sendEvent(mScene, &release);
        original->setAccepted(release.isAccepted());
    }
    if (!self)
        return;
    original->ignore();
    mLastKey = 0;
    mLastReleaseTime = QDateTime::currentMSecsSinceEpoch();
}

void TrigerGraphicView::wheelEvent(QWheelEvent *event)
{
    if (!mScene)
        return;
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setWidget(viewport());
    wheel.setScenePos(mapToScene(event->position().toPoint()));
    wheel.setScreenPos(event->globalPosition().toPoint());
    wheel.setButtons(event->buttons());
    wheel.setModifiers(event->modifiers());
    const QPoint angle = event->angleDelta();
    const bool horizontal = qAbs(angle.x()) > qAbs(angle.y());
    wheel.setDelta(horizontal ? angle.x() : angle.y());
    wheel.setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    wheel.setAccepted(false);
    QCoreApplication::sendEvent(mScene, &wheel);
    event->setAccepted(wheel.isAccepted());
    forgetPendingKey();
}

void TrigerGraphicView::simulateWheel(int delta)
{
    const QPoint global = QCursor::pos();
    QWheelEvent wheel(zorWidgetFromGlobal(this, QPointF(global)), QPointF(global), QPoint(delta, delta), QPoint(delta, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheelEvent(&wheel);
}

void TrigerGraphicView::enterEvent(QEvent *event)
{
    mHover = true;
    if (mPointInfo && !mPointInfoHeld)
        mPointInfo->show();
    QGraphicsView::enterEvent(event);
}

void TrigerGraphicView::leaveEvent(QEvent *event)
{
    mHover = false;
    // A capture spans several screens and windows: its magnifier stays.
    if (mPointInfo && !inherits("ScreenShotView"))
        mPointInfo->hide();
    QGraphicsView::leaveEvent(event);
}

void TrigerGraphicView::focusInEvent(QFocusEvent *event)
{
    // Back from a popup or another window: a key pressed while it had the
    // focus was its own, and so are its release and repeats.
    forgetPendingKey();
    mPresses.clear();
    QGraphicsView::focusInEvent(event);
}

void TrigerGraphicView::focusOutEvent(QFocusEvent *event)
{
    // The scene keeps its focus item while the view is not focused.
    event->ignore();
}

void TrigerGraphicView::contextMenuEvent(QContextMenuEvent *event)
{
    if (mIgnoreMouseMenu && event->reason() == QContextMenuEvent::Mouse) {
        event->ignore();
        return;
    }
    QGraphicsView::contextMenuEvent(event);
}

void TrigerGraphicView::drawForeground(QPainter *painter, const QRectF &rect)
{
    if (mScene && mScene->isTransparentBackground() && mScene->isEditMode()) {
        // Keeps a transparent canvas clickable where nothing is drawn yet.
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter->fillRect(rect, QColor(255, 255, 255, 1));
        painter->restore();
    }
}
