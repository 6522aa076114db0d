#include "zorwindowlevel.h"

#include "zorwindowfocus.h"
#include "zorwindowlevel_p.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QWidget>
#include <QWindow>

#include <algorithm>

bool hasSetWindowLevelMonitor = false;

namespace {

bool s_autoDialogTopmost = false;
NewWindowLevelMonitor *s_monitor = nullptr;

QWindow *nativeWindow(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *top = widget->window();
    top->winId(); // creates the native window when needed
    return top->windowHandle();
}

void startMonitor(int level)
{
    if (s_monitor) {
        s_monitor->setTargetLevel(level);
        return;
    }
    s_monitor = new NewWindowLevelMonitor(level);
    s_monitor->start(30);
}

void stopMonitor()
{
    delete s_monitor;
    s_monitor = nullptr;
}

// The system's dialogs (colour, font, file) stand for the platform panels:
// while a capture runs they are lifted above the capture windows.
class SystemDialogRaiser : public QObject
{
public:
    static SystemDialogRaiser *instance()
    {
        static QPointer<SystemDialogRaiser> raiser;
        if (!raiser && qApp) {
            raiser = new SystemDialogRaiser(qApp);
            qApp->installEventFilter(raiser);
        }
        return raiser;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || !isSystemPanel(dialog))
            return false;
        if (event->type() == QEvent::Show) {
            if (s_autoDialogTopmost && (shouldModifyLevel(dialog) || hasSetWindowLevelMonitor)) {
                _SetWindowTopmost(dialog, true, Notification);
                startMonitor(ZorWinLevel(Notification));
                hasSetWindowLevelMonitor = true;
            }
        } else if (hasSetWindowLevelMonitor && s_monitor) {
            stopMonitor();
        }
        return false;
    }

private:
    using QObject::QObject;
    static bool isSystemPanel(QDialog *dialog)
    {
        return qobject_cast<QColorDialog *>(dialog) || qobject_cast<QFileDialog *>(dialog)
               || qobject_cast<QFontDialog *>(dialog);
    }
    static bool shouldModifyLevel(QDialog *dialog) { return qobject_cast<QColorDialog *>(dialog); }
};

// Raises a dialog's window to the notification level whenever it becomes active.
class FocusLevelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            _SetWindowTopmost(qobject_cast<QWidget *>(watched), true, Notification);
        return false;
    }
};

// A user window is lifted only while it is open: its own level before.
const char kLiftedProperty[] = "zorLiftedAboveOwnWindows";

// A window the window manager manages and that takes the focus when shown:
// no pin or panel (tool windows), menu, tip or capture window.
bool isUserWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return !(window->windowFlags() & Qt::BypassWindowManagerHint)
           && !window->testAttribute(Qt::WA_ShowWithoutActivating)
           && !window->testAttribute(Qt::WA_DontShowOnScreen);
}

int highestOtherLevel(const QWidget *except)
{
    int highest = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != except && top->isVisible() && top->windowHandle())
            highest = std::max(highest, zorWindowLevel(top->windowHandle()));
    }
    return highest;
}

// The window manager keeps leveled windows in a layer above normal ones: a
// window opened while any of ours floats there joins it, at least at the
// dialog level and no lower than the highest of them.
void liftAboveOwnWindows(QWidget *top)
{
    const int highest = highestOtherLevel(top);
    if (highest <= 0)
        return;
    const int wanted = std::max(ZorWinLevel(Dialog), highest);
    QWindow *window = nativeWindow(top);
    if (zorWindowLevel(window) >= wanted)
        return;
    if (!top->property(kLiftedProperty).isValid())
        top->setProperty(kLiftedProperty, zorWindowLevel(window));
    zorApplyWindowLevel(window, wanted);
}

void raiseAndActivate(QWidget *top)
{
    top->raise();
    top->activateWindow();
    ActivateWindowInForeground(top);
}

class UserWindowLifter : public QObject
{
public:
    static UserWindowLifter *instance()
    {
        static QPointer<UserWindowLifter> lifter;
        if (!lifter && qApp) {
            lifter = new UserWindowLifter(qApp);
            qApp->installEventFilter(lifter);
        }
        return lifter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Hide) {
            const QVariant before = widget->isWindow() ? widget->property(kLiftedProperty) : QVariant();
            if (before.isValid()) {
                widget->setProperty(kLiftedProperty, QVariant());
                zorApplyWindowLevel(widget->windowHandle(), before.toInt());
            }
            return false;
        }
        if (!isUserWindow(widget))
            return false;
        const int before = GetWindowLevel(widget);
        liftAboveOwnWindows(widget);
        // Once mapped in its new layer it is brought to the front.
        if (GetWindowLevel(widget) != before) {
            QPointer<QWidget> guarded(widget);
            QTimer::singleShot(0, widget, [guarded] {
                if (guarded && guarded->isVisible())
                    raiseAndActivate(guarded);
            });
        }
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void ShowUserWindow(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = window->window();
    UserWindowLifter::instance();
    liftAboveOwnWindows(top);
    top->show();
    raiseAndActivate(top);
}

void LiftUserWindowsWhenShown()
{
    UserWindowLifter::instance();
}

int ZorWinLevel(ZorWindowType type)
{
    switch (int(type)) {
    case 1: return 26;
    case 2: return 103;
    case 3: return 103;
    case 4: return 26;
    case 5: return 102;
    case 6: return 103;
    case 7: return 26;
    default: return 25;
    }
}

void SetWindowTopmost(QWidget *widget, bool topmost, ZorWindowType type)
{
    if (!widget)
        return;
    auto *dialog = qobject_cast<QDialog *>(widget);
    if (dialog && !dialog->isVisible()) {
        QTimer::singleShot(0, dialog, [dialog, topmost, type] { _SetWindowTopmost(dialog, topmost, type); });
        return;
    }
    _SetWindowTopmost(widget, topmost, type);
}

void _SetWindowTopmost(QWidget *widget, bool topmost, ZorWindowType type)
{
    if (QWindow *window = nativeWindow(widget))
        zorApplyWindowLevel(window, topmost ? ZorWinLevel(type) : 0);
}

bool IsWindowsTopmost(QWidget *widget, ZorWindowType)
{
    if (!widget || !widget->window()->windowHandle())
        return false;
    return zorWindowLevel(widget->window()->windowHandle()) > 0;
}

int GetWindowLevel(QWidget *widget)
{
    if (!widget || !widget->window()->windowHandle())
        return 0;
    return zorWindowLevel(widget->window()->windowHandle());
}

void SetWindowTopmostDialog(QWidget *widget, bool topmost)
{
    _SetWindowTopmost(widget, topmost, Dialog);
}

void setAutoDialogTopmost(bool enable)
{
    s_autoDialogTopmost = enable;
    if (enable)
        SystemDialogRaiser::instance();
}

bool isAutoDialogTopmost() { return s_autoDialogTopmost; }

void SetDialogFocusLevelNotification(QWidget *widget, bool enable)
{
    if (!widget)
        return;
    QWidget *top = widget->window();
    auto *existing = top->findChild<FocusLevelFilter *>(QString(), Qt::FindDirectChildrenOnly);
    if (enable && !existing)
        top->installEventFilter(new FocusLevelFilter(top));
    else if (!enable && existing)
        delete existing; // removes itself as a filter
}

void SetWindowCanBeFocus(QWidget *, bool) { qWarning("SetWindowCanBeFocus not implemented"); }

void SetWindowDarkTitlebar(QWidget *, bool) {}

void setNewWindowLevelMonitor(bool enable, int level)
{
    if (enable)
        startMonitor(level);
    else
        stopMonitor();
}

bool toggleWindowTopmostAtPoint(const QPoint &globalPos)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->frameGeometry().contains(globalPos))
            continue;
        QWindow *window = nativeWindow(widget);
        const bool raise = zorWindowLevel(window) <= 0;
        zorApplyWindowLevel(window, raise ? 3 : 0);
        return raise;
    }
    return false;
}

NewWindowLevelMonitor::NewWindowLevelMonitor(int level, QObject *parent) : QTimer(parent), m_level(level)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        m_known.append(window);
    connect(this, &QTimer::timeout, this, &NewWindowLevelMonitor::check);
}

NewWindowLevelMonitor::~NewWindowLevelMonitor() = default;

void NewWindowLevelMonitor::check()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        const bool known = std::any_of(m_known.cbegin(), m_known.cend(),
                                       [window](const QPointer<QWindow> &k) { return k.data() == window; });
        if (!known && zorWindowLevel(window) < m_level)
            zorApplyWindowLevel(window, m_level);
    }
}

void ShowWindowOnItsOwn(QWidget *window)
{
    if (window)
        window->window()->show();
}

void SetWindowLiftsUserWindows(QWidget *, bool) {}

bool IsWindowLifted(QWidget *window)
{
    return window && window->window()->property(kLiftedProperty).isValid();
}
