// The long screenshot window: its shortcuts and keeping the focus for them.

#include "longshotwindow.h"

#include "actionsbar.h"
#include "builtinshortcutmanage.h"
#include "zoriconbutton.h"
#include "zorkeymouseutils.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>

bool LongShotWindow::execShortcut(QKeyEvent *event, bool isPress)
{
    // The release of a key pressed in another window (Escape that closed a
    // dialog over this one) is that window's.
    if (event && !(isPress ? keyPresses.press(event) : keyPresses.release(event)))
        return false;
    if (!respondToShortcuts)
        return false;
    if (closing || destroying)
        return true;
    if (!event || event->isAutoRepeat())
        return false;
    if (event->matches(QKeySequence::Quit)) {
        event->accept();
        return true;
    }
    QKeySequence sequence = GetKeySequence(event);
    if (sequence.isEmpty() && event->key() == Qt::Key_Alt)
        sequence = QKeySequence(Qt::Key_Alt);
    if (sequence.isEmpty())
        return false;
    if (!BuiltInShortcutManage::instance()->execLongShot(sequence, this, isPress))
        return false;
    event->accept();
    return true;
}

bool LongShotWindow::execShortcut(const QKeySequence &sequence, bool isPress)
{
    if (!respondToShortcuts)
        return false;
    if (closing || destroying)
        return true;
    if (sequence.isEmpty())
        return false;
    return BuiltInShortcutManage::instance()->execLongShot(sequence, this, isPress);
}

void LongShotWindow::keyPressEvent(QKeyEvent *event)
{
    if (!execShortcut(event, true))
        DynamicShotWidget::keyPressEvent(event);
}

void LongShotWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (!execShortcut(event, false))
        DynamicShotWidget::keyReleaseEvent(event);
}

bool LongShotWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == actionsBar && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (closing || destroying)
            return true;
        return execShortcut(static_cast<QKeyEvent *>(event), event->type() == QEvent::KeyPress);
    }
    return DynamicShotWidget::eventFilter(watched, event);
}

bool LongShotWindow::canExecSharedShortcut(int id) const
{
    if (closing || destroying || id < 0 || id > 59)
        return false;
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 16:
    case 17:
        return true;
    case 59:
        return ocrButton && ocrButton->isEnabled();
    default:
        return false;
    }
}

bool LongShotWindow::execSharedShortcut(int id)
{
    if (closing || destroying)
        return true;
    switch (id) {
    case 0:
    case 1:
        closeLongShot();
        return true;
    case 2:
    case 17:
        copy();
        return true;
    case 3:
        saveToFile();
        return true;
    case 4:
        quickSave();
        return true;
    case 16:
        pinToScreen();
        return true;
    case 59:
        copyOcrText();
        return true;
    default:
        return false;
    }
}

bool LongShotWindow::activateForShortcut()
{
    if (!respondToShortcuts)
        return false;
    if (closing || destroying) {
        qWarning() << "[LongShotWidget::activateForShortcut] Skip activation while closing";
        return false;
    }
    if (activating) {
        qWarning() << "[LongShotWidget::activateForShortcut] Skip reentrant activation";
        return false;
    }
    QPointer<LongShotWindow> self(this);
    activating = true;
    if (actionsBar) {
        SetWindowTopmost(actionsBar, true, ZorWindowType::ToolBar);
        actionsBar->raise();
    }
    raise();
    ActivateTopmostCandidateWindow(isVisible() ? QList<quint64>{quint64(winId())} : QList<quint64>());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!self || self->closing || self->destroying) {
        qWarning() << "[LongShotWidget::activateForShortcut] Widget became unavailable while processing activation "
                      "events";
        if (self)
            self->activating = false;
        return false;
    }
    activateWindow();
    setFocus(Qt::ShortcutFocusReason);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (self && !self->closing && !self->destroying) {
        activating = false;
        return true;
    }
    qWarning() << "[LongShotWidget::activateForShortcut] Widget became unavailable while processing focus events";
    if (self)
        self->activating = false;
    return false;
}

void LongShotWindow::onFocusTimerTimeout()
{
    if (respondToShortcuts && !closing && !destroying && isVisible() && !QApplication::activeModalWidget()
        && !isActiveWindow())
        activateForShortcut();
}
