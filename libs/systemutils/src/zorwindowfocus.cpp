#include "zorwindowfocus.h"

#include "zorhelperchild_p.h"
#include "zorwindowfocus_p.h"
#include "zorwindowlevel.h"
#include "zorwindowlevel_p.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QHash>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

quint64 s_savedActiveWindow = 0;
// The window the user's last act made since the capture began (a pin).
QPointer<QWidget> s_madeByUser;

QWidget *visibleWindowOf(quint64 handle)
{
    QWidget *widget = handle ? QWidget::find(WId(handle)) : nullptr;
    if (!widget)
        return nullptr;
    QWidget *top = widget->window();
    return top->isVisible() ? top : nullptr;
}

// Window id -> handle for the visible candidates; a later handle of one
// window replaces an earlier one.
QHash<quint64, quint64> candidateMap(const QList<quint64> &handles, QList<quint64> *mapOrder)
{
    QHash<quint64, quint64> map;
    for (quint64 handle : handles) {
        QWidget *top = visibleWindowOf(handle);
        if (!top)
            continue;
        const quint64 id = top->winId();
        if (!map.contains(id))
            mapOrder->append(id);
        map.insert(id, handle);
    }
    return map;
}

// The candidates' window ids, front first: as the window manager stacks
// them, then those it does not list, in map order.
QList<quint64> stackingOrder(const QList<quint64> &handles)
{
    QList<quint64> mapOrder;
    candidateMap(handles, &mapOrder);
    QList<quint64> order;
    for (quint64 id : zorManagedWindowsFrontFirst())
        if (mapOrder.contains(id) && !order.contains(id))
            order.append(id);
    for (quint64 id : qAsConst(mapOrder))
        if (!order.contains(id))
            order.append(id);
    return order;
}

void activate(QWidget *top)
{
    top->raise();
    top->activateWindow();
    // Qt keeps a window it hid as its focus window until the X server's
    // focus moves on; shown again before that (the next capture right after
    // one closed), the server's focus is no change to Qt and the widgets are
    // never told: the window, and a graphics scene in it, stayed inactive.
    if (top->isVisible() && QGuiApplication::focusWindow() == top->windowHandle()
        && QApplication::activeWindow() != top)
        QApplication::setActiveWindow(top);
}

// Preedit text of the input-method composition per widget, as the widgets
// were told it.
class CompositionTracker : public QObject
{
public:
    static CompositionTracker *instance()
    {
        static QPointer<CompositionTracker> tracker;
        if (!tracker && qApp) {
            tracker = new CompositionTracker(qApp);
            qApp->installEventFilter(tracker);
        }
        return tracker;
    }
    bool hasPreedit(QObject *target) const { return m_preedit.value(target); }
    void forget(QObject *target) { m_preedit.remove(target); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod) {
            const bool composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
            if (composing && !m_preedit.contains(watched))
                connect(watched, &QObject::destroyed, this, [this, watched] { m_preedit.remove(watched); });
            m_preedit.insert(watched, composing);
        }
        return false;
    }

private:
    using QObject::QObject;
    QHash<QObject *, bool> m_preedit;
};

QWidget *inputTarget(QWidget *widget)
{
    return widget ? widget : QApplication::focusWidget();
}

// Hides a window while the application is not active, and shows it again
// when the application comes back.
class HideOnDeactivate : public QObject
{
public:
    explicit HideOnDeactivate(QWidget *window) : QObject(window), m_window(window)
    {
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &HideOnDeactivate::onStateChanged);
    }

private:
    void onStateChanged(Qt::ApplicationState state)
    {
        if (state == Qt::ApplicationActive && m_hidden) {
            m_hidden = false;
            m_window->show();
        } else if (state != Qt::ApplicationActive && m_window->isVisible()) {
            m_hidden = true;
            m_window->hide();
        }
    }
    QWidget *m_window;
    bool m_hidden = false;
};

} // namespace

void SetWindowIgnoreMouse(QWidget *widget, bool ignore)
{
    // Without a compositor an X window has no opacity of its own to give up;
    // letting clicks through is what matters.
    SetWindowPassthroughMouse(widget, ignore);
}

void StackWindowsBelow(const QList<quint64> &handles, QWidget *window)
{
    if (!window || handles.isEmpty())
        return;
    zorStackBelow(handles, window->window()->winId());
}

void RaiseWindowsToTop(const QList<quint64> &handles)
{
    zorRaiseToTop(handles);
}

void SetWindowPassthroughMouse(QWidget *widget, bool passthrough)
{
    if (!widget)
        return;
    zorSetInputTransparent(widget->window()->winId(), passthrough);
}

void SetPanelHidesOnDeactivate(QWidget *widget, bool hides)
{
    if (!widget)
        return;
    QWidget *top = widget->window();
    const bool panel = top->windowType() == Qt::Tool;
    if (panel) {
        top->setMouseTracking(true);
        top->winId();
        if (!IsWindowsTopmost(top, Default))
            zorApplyWindowLevel(top->windowHandle(), 3); // a floating panel
    } else {
        _SetWindowTopmost(top, true, Default);
    }
    auto *existing = zorHelperChild<HideOnDeactivate>(top);
    if (hides && !existing)
        new HideOnDeactivate(top);
    else if (!hides)
        delete existing;
}

void RegisterDragTypes(QWidget *widget)
{
    if (widget)
        widget->setAcceptDrops(true);
}

void ActivateMacInputMethodSession(QWidget *widget)
{
    CompositionTracker::instance();
    QWidget *target = inputTarget(widget);
    if (target && target->testAttribute(Qt::WA_InputMethodEnabled) && target->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

bool HasMacInputMethodMarkedText(QWidget *widget)
{
    CompositionTracker *tracker = CompositionTracker::instance();
    QWidget *target = inputTarget(widget);
    if (tracker && target && tracker->hasPreedit(target))
        return true;
    QWidget *focus = QApplication::focusWidget();
    return tracker && focus && focus != target && tracker->hasPreedit(focus);
}

void DiscardMacInputMethodSession(QWidget *widget)
{
    CompositionTracker *tracker = CompositionTracker::instance();
    QWidget *target = inputTarget(widget);
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w : {target, focus == target ? nullptr : focus}) {
        if (!w)
            continue;
        // An empty event clears the preedit without committing it.
        QInputMethodEvent clear;
        QCoreApplication::sendEvent(w, &clear);
        if (tracker)
            tracker->forget(w);
    }
    QGuiApplication::inputMethod()->reset();
}

bool checkAndRaiseIMEWindow()
{
    // Candidate windows belong to the input-method process on X11; the
    // window manager keeps them above ours.
    return false;
}

void stopModal()
{
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
}

void SaveActiveWindow()
{
    s_savedActiveWindow = zorActiveWindowId();
    s_madeByUser = nullptr;
}

void ClearActiveWindow() { s_savedActiveWindow = 0; }

void RestoreActiveWindow()
{
    if (!s_savedActiveWindow)
        return;
    zorActivateWindowId(s_savedActiveWindow);
    s_savedActiveWindow = 0;
}

void ReleaseInputFocus(const QList<QWidget *> &windows)
{
    QPointer<QWidget> made = s_madeByUser;
    s_madeByUser = nullptr;
    if (!made || !made->isVisible() || QApplication::activeWindow() == made)
        return;
    QList<quint64> ids;
    for (QWidget *window : windows) {
        if (window && window->isVisible() && window->windowHandle())
            ids.append(quint64(window->winId()));
    }
    zorReleaseInputFocus(ids);
}

bool ActivateTopmostCandidateWindow(const QList<quint64> &handles)
{
    if (handles.isEmpty())
        return false;
    for (quint64 id : stackingOrder(handles)) {
        if (QWidget *top = visibleWindowOf(id)) {
            activate(top);
            return true;
        }
    }
    return false;
}

void ActivateWindowMadeByUser(QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return;
    QWidget *top = widget->window();
    activate(top);
    zorActivateWindowId(quint64(top->winId()));
    s_madeByUser = top;
}

bool ActivateWindowInForeground(QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget->isMinimized())
        return false;
    return ActivateTopmostCandidateWindow({quint64(widget->winId())});
}

QList<quint64> GetCandidateWindowZOrder(const QList<quint64> &handles)
{
    QList<quint64> mapOrder;
    const QHash<quint64, quint64> map = candidateMap(handles, &mapOrder);
    QList<quint64> result;
    for (quint64 id : stackingOrder(handles))
        result.append(map.value(id));
    return result;
}

void RestoreCandidateWindowZOrder(const QList<quint64> &handles)
{
    QList<QWidget *> kept;
    for (quint64 handle : handles)
        if (QWidget *top = visibleWindowOf(handle))
            kept.append(top);
    if (kept.isEmpty())
        return;
    // Raised one by one from the back, the front one last.
    QList<quint64> backFirst;
    for (auto it = kept.crbegin(); it != kept.crend(); ++it)
        backFirst.append((*it)->winId());
    zorRaiseToTop(backFirst);
    if (kept.first()->isVisible())
        activate(kept.first());
}

bool PrimeMacWindowMouseTracking(const QList<quint64> &handles)
{
    const QPoint pointer = QCursor::pos();
    for (quint64 handle : handles) {
        QWidget *top = visibleWindowOf(handle);
        if (!top || !top->rect().contains(top->mapFromGlobal(pointer)))
            continue;
        QWidget *under = top->childAt(top->mapFromGlobal(pointer));
        QWidget *target = under ? under : top;
        if (!target->underMouse()) {
            const QPointF local = target->mapFromGlobal(pointer);
            QEnterEvent enter(local, local, pointer);
            QCoreApplication::sendEvent(target, &enter);
        }
        return true;
    }
    return false;
}
