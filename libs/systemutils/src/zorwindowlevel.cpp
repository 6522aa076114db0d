#include "zorwindowlevel.h"

#include "zorwindowfocus.h"
#include "zorhelperchild_p.h"
#include "zorwindowfocus_p.h"
#include "zorwindowlevel_p.h"

#include <QApplication>
#include <QDebug>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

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

// A lifted user window keeps its own level before the lift here.
const char kLiftedProperty[] = "zorLiftedAboveOwnWindows";
// Set on the windows user windows are lifted over (pins, capture windows).
const char kLiftsProperty[] = "zorLiftsUserWindows";
// Set while a window is shown without activation because the program, not
// the user, opened it.
const char kOnItsOwnProperty[] = "zorShownOnItsOwn";
// Set on windows that float over the user's windows on their own (pins):
// to Qt and the window manager they are normal windows.
const char kFloatsProperty[] = "zorFloatsOnItsOwn";
// A question that stepped behind another program keeps its own level here
// until it has the focus again.
const char kSteppedBackProperty[] = "zorQuestionSteppedBack";
// The window that had the keyboard when a question showed (a native id,
// ours or another program's), and when each user window last showed.
const char kAskedFromProperty[] = "zorQuestionAskedFrom";
const char kShownSerialProperty[] = "zorUserWindowShownSerial";
// Set on a question that had the focus as it hid: answered with it.
const char kAnsweredProperty[] = "zorQuestionAnswered";

// A window the window manager manages and that takes the focus when shown:
// no pin or panel (tool windows), menu, tip or capture window, nothing the
// program shows on its own.
bool isUserWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return !(window->windowFlags() & Qt::BypassWindowManagerHint) && !window->property(kFloatsProperty).toBool()
           && !window->testAttribute(Qt::WA_ShowWithoutActivating)
           && !window->testAttribute(Qt::WA_DontShowOnScreen);
}

// A question over the whole program: a modal dialog or window without a
// parent (the question before every pin closes, a pin's own question),
// which opens no window of its own.
bool asksOverTheWholeProgram(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return (type == Qt::Dialog || type == Qt::Window) && !window->parentWidget()
           && window->windowModality() == Qt::ApplicationModal;
}

// A question of ours: a user window that the user answers, modal (a
// message box, a file dialog) or not (a dialog such as the tray's "Clear
// record" window).
bool isQuestion(const QWidget *window)
{
    return isUserWindow(window) && (window->isModal() || qobject_cast<const QDialog *>(window));
}

bool liftsUserWindows(const QWidget *window)
{
    return window->property(kLiftsProperty).toBool() && zorWindowLevel(window->windowHandle()) > 0;
}

// The highest level of the visible windows user windows are lifted over;
// 0 when none is on screen.
int highestLiftingLevel(const QWidget *except)
{
    int highest = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != except && top->isVisible() && top->windowHandle() && liftsUserWindows(top))
            highest = std::max(highest, zorWindowLevel(top->windowHandle()));
    }
    return highest;
}

bool isLifted(const QWidget *window) { return window->property(kLiftedProperty).isValid(); }

bool isSteppedBack(const QWidget *window) { return window->property(kSteppedBackProperty).isValid(); }

// A question with a level of its own steps out of the above layer while
// another program has the focus: its level comes back with the focus.
void stepBack(QWidget *question)
{
    QWindow *window = question->windowHandle();
    const int own = zorWindowLevel(window);
    if (!window || own <= 0 || isSteppedBack(question))
        return;
    question->setProperty(kSteppedBackProperty, own);
    zorApplyWindowLevel(window, 0);
}

void comeBackFromBehind(QWidget *question)
{
    const QVariant own = question->property(kSteppedBackProperty);
    if (!own.isValid())
        return;
    question->setProperty(kSteppedBackProperty, QVariant());
    if (QWindow *window = question->windowHandle())
        zorApplyWindowLevel(window, own.toInt());
}

// The window manager keeps leveled windows in a layer above normal ones: a
// window opened while a pin or a capture floats there joins that layer, at
// the dialog level or higher, until the lift ends.
void liftAboveOwnWindows(QWidget *top)
{
    const int highest = highestLiftingLevel(top);
    if (highest <= 0)
        return;
    const int wanted = std::max(ZorWinLevel(Dialog), highest);
    QWindow *window = nativeWindow(top);
    if (zorWindowLevel(window) >= wanted)
        return;
    if (!isLifted(top))
        top->setProperty(kLiftedProperty, zorWindowLevel(window));
    zorApplyWindowLevel(window, wanted);
}

// Gives a lifted window its own level back: the window manager stacks it
// as any other window from then on.
void endLift(QWidget *top)
{
    const QVariant before = top->property(kLiftedProperty);
    if (!before.isValid())
        return;
    top->setProperty(kLiftedProperty, QVariant());
    if (top->windowHandle())
        zorApplyWindowLevel(top->windowHandle(), before.toInt());
}

void endLiftsWhenNothingLifts(const QWidget *leaving)
{
    if (highestLiftingLevel(leaving) > 0)
        return;
    for (QWidget *top : QApplication::topLevelWidgets())
        endLift(top);
}

void raiseAndActivate(QWidget *top)
{
    top->raise();
    top->activateWindow();
    ActivateWindowInForeground(top);
}

// The keyboard back to a window of ours once a question of it went: asked
// as a pager asks too, which xfwm4 grants after it focused another
// program's window in the question's place.
void giveTheKeyboardTo(QWidget *top)
{
    raiseAndActivate(top);
    zorActivateWindowId(quint64(top->winId()));
}

// Calls `giveBack` once, as soon as the window manager named the window it
// gives the keyboard to after `gone` (a question of ours) went, or after
// `settleMs` when it names none. What the user clicks later is his: a
// give-back that waited a fixed time took the keyboard from the program he
// had clicked meanwhile.
void onceTheWindowManagerPicked(quint64 gone, int settleMs, std::function<void()> giveBack)
{
    auto *watch = new QObject(qApp);
    auto done = std::make_shared<bool>(false);
    const auto once = [watch, done, giveBack = std::move(giveBack)] {
        if (*done)
            return;
        *done = true;
        watch->deleteLater();
        giveBack();
    };
    zorOnActiveWindowChange(watch, [gone, once] {
        const quint64 active = zorActiveWindowId();
        if (active && active != gone)
            once();
    });
    QTimer::singleShot(settleMs, watch, once);
}

// Whether the window floats above other programs by itself (a pin, Qt's
// stays-on-top flag or a level of its own, `level`) rather than being a
// window the user opened.
bool floatsAboveOthers(const QWidget *window, int level)
{
    if (window->property(kFloatsProperty).toBool())
        return true;
    return !isUserWindow(window) && ((window->windowFlags() & Qt::WindowStaysOnTopHint) || level > 0);
}

bool floatsAboveOthers(const QWidget *window)
{
    return floatsAboveOthers(window, zorWindowLevel(window->windowHandle()));
}

// A window of ours the user neither opened nor answers (the session
// watcher's listening window, a tool panel, a notice): in the program's
// group, a dialog transient for the whole group (one without a parent)
// would be kept above it by xfwm4, above the program the user clicks.
bool helpsOnItsOwn(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return !isUserWindow(window) && type != Qt::Dialog && type != Qt::Sheet && type != Qt::Popup
           && type != Qt::ToolTip;
}

// Each window that floats above other programs, and each that helps on its
// own, leads a window group of its own once it shows: a dialog transient
// for the program's whole group then steps behind the program the user
// clicks (see zorLeadOwnWindowGroup).
class FloatingGroupFilter : public QObject
{
public:
    static void install()
    {
        static QPointer<FloatingGroupFilter> filter;
        if (!filter && qApp) {
            filter = new FloatingGroupFilter(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && (floatsAboveOthers(widget) || helpsOnItsOwn(widget)))
            zorLeadOwnWindowGroup(widget->windowHandle(), true);
        return false;
    }

private:
    using QObject::QObject;
};

// A dialog of Qt's that the platform theme draws with another toolkit (the
// GTK file, colour and font dialogs on an XFCE, MATE or GNOME desk): Qt shows
// the dialog widget without a window of its own, and the window the user
// sees is the other toolkit's, on its own X connection, where no Qt event
// tells of its focus.
bool isDrawnByAnotherToolkit(const QWidget *window)
{
    return window && window->isWindow() && window->testAttribute(Qt::WA_DontShowOnScreen)
           && (qobject_cast<const QFileDialog *>(window) || qobject_cast<const QColorDialog *>(window)
               || qobject_cast<const QFontDialog *>(window));
}

// Follows the other toolkit's window of such a dialog while it is open, as
// the lift follows a window of Qt's: above the pins and the capture while it
// has the focus, and out of their layer and behind another program the user
// clicks. The window is found by the dialog's title among the program's
// windows that no Qt window has; the focus is read as the window manager
// tells it (_NET_ACTIVE_WINDOW) as it changes, and a few times a second
// while the dialog is open.
class OtherToolkitDialog : public QObject
{
public:
    static void follow(QWidget *dialog)
    {
        auto *follower = zorHelperChild<OtherToolkitDialog>(dialog);
        if (!follower)
            follower = new OtherToolkitDialog(dialog);
        follower->m_window = 0;
        follower->m_hadFocus = false;
        follower->m_lifted = false;
        follower->m_timer.start();
    }

    // The dialog went: whether its window had the focus at the last look
    // (answered in it). Its window is the toolkit's to unmap.
    static bool stop(QWidget *dialog)
    {
        auto *follower = zorHelperChild<OtherToolkitDialog>(dialog);
        if (!follower)
            return false;
        follower->m_timer.stop();
        // The window manager may not have heard of the answer yet.
        const bool hadFocus =
            follower->m_hadFocus || (follower->m_window && zorActiveWindowId() == follower->m_window);
        follower->m_window = 0;
        follower->m_hadFocus = false;
        follower->m_lifted = false;
        return hadFocus;
    }

private:
    explicit OtherToolkitDialog(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
    {
        m_timer.setInterval(kLookMs);
        connect(&m_timer, &QTimer::timeout, this, &OtherToolkitDialog::look);
        zorOnActiveWindowChange(this, [this] {
            if (m_timer.isActive())
                look();
        });
    }

    static constexpr int kLookMs = 100;

    quint64 findWindow() const
    {
        const QString title = m_dialog->windowTitle();
        for (quint64 window : zorOtherToolkitWindows())
            if (zorWindowTitle(window) == title)
                return window;
        return 0;
    }

    static bool isQtWindowOfOurs(quint64 window)
    {
        for (QWindow *ours : QGuiApplication::allWindows())
            if (ours->handle() && quint64(ours->winId()) == window)
                return true;
        return false;
    }

    void look()
    {
        if (!m_window && !(m_window = findWindow()))
            return;
        const quint64 active = zorActiveWindowId();
        m_hadFocus = active == m_window;
        if (m_hadFocus) {
            if (!m_lifted && highestLiftingLevel(nullptr) > 0) {
                m_lifted = true;
                zorAskAboveState(m_window, true);
                zorRaiseToTop({m_window});
            }
        } else if (m_lifted && active) {
            // As a lift ends: out of the above layer, and when another
            // program has the focus to the back of the normal one, asked
            // over the same connection in that order.
            m_lifted = false;
            zorAskAboveState(m_window, false);
            if (!isQtWindowOfOurs(active))
                zorLowerWindowId(m_window);
        }
    }

    QWidget *m_dialog;
    QTimer m_timer;
    quint64 m_window = 0;
    bool m_hadFocus = false;
    bool m_lifted = false;
};

// Lifts user windows when they show or come back to the focus while a pin or
// a capture is on screen; ends a lift when its window loses the focus or
// hides, and every lift when the last pin or capture window goes.
class UserWindowLifter : public QObject
{
public:
    static UserWindowLifter *instance()
    {
        static QPointer<UserWindowLifter> lifter;
        if (!lifter && qApp) {
            lifter = new UserWindowLifter(qApp);
            qApp->installEventFilter(lifter);
            FloatingGroupFilter::install();
        }
        return lifter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate
            && type != QEvent::WindowDeactivate)
            return false;
        if (!watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (type) {
        case QEvent::Hide:
            if (isDrawnByAnotherToolkit(widget) && OtherToolkitDialog::stop(widget))
                widget->setProperty(kAnsweredProperty, true);
            endLift(widget);
            comeBackFromBehind(widget);
            if (widget->property(kLiftsProperty).toBool())
                endLiftsWhenNothingLifts(widget);
            if (widget->parentWidget())
                giveTheFocusBackToTheOpener(widget);
            else
                giveTheKeyboardBackToTheAsker(widget);
            break;
        case QEvent::WindowDeactivate:
            // The focus leaves a question as it hides (answered), before the
            // window that gets the keyboard back has it: the windows of ours
            // keep their lifts for it (see giveTheKeyboardBackToTheAsker).
            if (widget->isHidden() && isQuestion(widget)) {
                widget->setProperty(kAnsweredProperty, true);
                break;
            }
            endLiftsAwayFromTheFocus();
            break;
        case QEvent::WindowActivate:
            if (isSteppedBack(widget)) {
                comeBackFromBehind(widget);
                widget->raise();
            }
            if (isUserWindow(widget) && !isLifted(widget)) {
                liftAboveOwnWindows(widget);
                if (isLifted(widget))
                    widget->raise();
            }
            break;
        default: // Show
            if (isUserWindow(widget)) {
                rememberTheAsker(widget);
                liftOnShow(widget);
            } else if (isDrawnByAnotherToolkit(widget)) {
                rememberTheAsker(widget);
                OtherToolkitDialog::follow(widget);
            } else if (widget->windowType() == Qt::Sheet) {
                widget->setProperty(kShownSerialProperty, ++s_shownSerial);
            }
            break;
        }
        return false;
    }

private:
    using QObject::QObject;

    // Whether `window` is `owner` or one of the windows it opened (a dialog
    // of a dialog of it).
    static bool isOwnWindow(const QWidget *owner, const QWidget *window)
    {
        for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            if (w == owner)
                return true;
        }
        return false;
    }

    // The lift goes with the focus: a lifted window keeps it while the
    // focus is in it or in a window it opened (its question before a reset
    // is above the pins, and so is the window when the answer comes back).
    // When the focus went to another program (Qt names no active window of
    // ours by then), the window and the windows it opened also step to the
    // back of their layer, a window before its dialogs. Asked right after
    // the level, over the same connection, the window manager handles the
    // two in that order however late it gets to them: xfwm4 puts a window
    // that leaves the above layer on top of the normal ones, and leaves a
    // dialog that was in its window's layer where it was, over the pins and
    // the other program.
    //
    // A question with a level of its own (a message box over the whole
    // program) steps out of the above layer too when the focus went to
    // another program, and to the back of the normal one: the program the
    // user clicked is above it, and a window manager that keeps the focus
    // on a modal dialog above the clicked window (xfwm4) lets it go.
    static void endLiftsAwayFromTheFocus()
    {
        const QWidget *active = QApplication::activeWindow();
        // The window manager already gave the focus to a window of ours that
        // Qt has not heard of yet (its focus-in still queued on a busy
        // machine): the focus is not away. Looked at again once Qt caught up,
        // or the window manager moved on, unless a window showed meanwhile
        // (lifted as it showed, it has the focus to come).
        if (!active && ownWindowTheWindowManagerNamesActive()) {
            const qulonglong shown = s_shownSerial;
            QTimer::singleShot(kSettleMs, qApp, [shown] {
                if (s_shownSerial == shown && !QApplication::activeWindow() && !ownWindowTheWindowManagerNamesActive())
                    endLiftsAwayFromTheFocus();
            });
            return;
        }
        QVector<const QWidget *> ended;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!isLifted(top) || (active && isOwnWindow(top, active)))
                continue;
            endLift(top);
            ended.append(top);
        }
        if (active)
            return;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && isQuestion(top) && top->isModal() && GetWindowLevel(top) > 0) {
                qInfo() << "[UserWindowLifter::endLiftsAwayFromTheFocus] A question steps behind the window with the focus"
                        << top->windowTitle() << "focus:" << zorActiveWindowId();
                stepBack(top);
                if (!ended.contains(top))
                    ended.append(top);
            }
        }
        if (ended.isEmpty())
            return;
        QWidgetList stepping;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            const bool own = std::any_of(ended.cbegin(), ended.cend(),
                                         [top](const QWidget *window) { return isOwnWindow(window, top); });
            if (own && top->isVisible() && top->windowHandle())
                stepping.append(top);
        }
        std::stable_sort(stepping.begin(), stepping.end(),
                         [](const QWidget *a, const QWidget *b) { return openerDepth(a) < openerDepth(b); });
        for (QWidget *window : qAsConst(stepping))
            zorLowerWindow(window->windowHandle());
    }

    static bool ownWindowTheWindowManagerNamesActive()
    {
        const quint64 active = zorActiveWindowId();
        if (!active)
            return false;
        const QWidgetList tops = QApplication::topLevelWidgets();
        return std::any_of(tops.cbegin(), tops.cend(), [active](const QWidget *top) {
            return top->isVisible() && top->internalWinId() && quint64(top->internalWinId()) == active;
        });
    }

    // How many windows opened one another down to `window`.
    static int openerDepth(const QWidget *window)
    {
        int depth = 0;
        for (const QWidget *w = window; w->parentWidget(); w = w->parentWidget()->window())
            ++depth;
        return depth;
    }

    // A dialog answered with the focus goes back to the window it came from
    // (lifted again over the pins), which not every window manager does.
    static void giveTheFocusBackToTheOpener(QWidget *widget)
    {
        const QWidget *active = QApplication::activeWindow();
        widget->setProperty(kAnsweredProperty, QVariant());
        // A sheet (a message box over the window that opened it) is a dialog
        // on X11, never lifted itself: it stands over its opener.
        const bool dialog = isUserWindow(widget) || widget->windowType() == Qt::Sheet;
        if (!dialog || (active && active != widget) || !widget->parentWidget())
            return;
        QPointer<QWidget> opener(widget->parentWidget()->window());
        if (!opener->isVisible() || !isUserWindow(opener))
            return;
        // Once the window manager had its chance to do it: the focus is then
        // nowhere, still on the hidden dialog to Qt, or on a window of ours
        // the window manager picked (marco: the front pin).
        const qulonglong askedAt = widget->property(kShownSerialProperty).toULongLong();
        const qulonglong shownByThen = s_shownSerial;
        onceTheWindowManagerPicked(quint64(widget->internalWinId()), kSettleMs, [opener, askedAt, shownByThen] {
            const QWidget *now = QApplication::activeWindow();
            if (!opener || !opener->isVisible() || now == opener || openedByTheAnswer(now, askedAt)
                || s_shownSerial != shownByThen)
                return;
            qInfo() << "[FloatingGroupFilter::giveTheFocusBackToTheOpener] The keyboard goes back to"
                    << opener->internalWinId() << "from" << zorActiveWindowId();
            giveTheKeyboardTo(opener);
            // xfwm4 may hand the X focus back itself without telling Qt
            // (no focus-in reaches the window): Qt is told what is active.
            QTimer::singleShot(kSettleMs, opener, [opener] {
                if (opener && opener->isVisible() && !hasVisibleActiveWindow())
                    QApplication::setActiveWindow(opener);
            });
        });
    }

    // Each user window notes when it showed; a question also notes the
    // window that had the keyboard as it was asked (not one of its own
    // showing again).
    static void rememberTheAsker(QWidget *widget)
    {
        widget->setProperty(kShownSerialProperty, ++s_shownSerial);
        if (!isQuestion(widget) && !isDrawnByAnotherToolkit(widget))
            return;
        const quint64 asker = zorActiveWindowId();
        widget->setProperty(kAskedFromProperty,
                            asker && asker != quint64(widget->winId()) ? QVariant(qulonglong(asker)) : QVariant());
    }

    // An answered question without an opener gives the keyboard back to the
    // window that had it when it was asked (a pin, another program's
    // window), which no window manager does for a window outside the
    // question's group. Only a question answered with the keyboard in it,
    // and only while no window the answer opened has it meanwhile.
    static void giveTheKeyboardBackToTheAsker(QWidget *question)
    {
        const quint64 asker = question->property(kAskedFromProperty).toULongLong();
        question->setProperty(kAskedFromProperty, QVariant());
        const bool answered =
            QApplication::activeWindow() == question || question->property(kAnsweredProperty).toBool();
        question->setProperty(kAnsweredProperty, QVariant());
        if (!asker || !(isQuestion(question) || isDrawnByAnotherToolkit(question)) || !answered)
            return;
        const qulonglong askedAt = question->property(kShownSerialProperty).toULongLong();
        QPointer<QWidget> ours;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() && top->internalWinId() && quint64(top->internalWinId()) == asker)
                ours = top;
        const bool wasOurs = ours;
        // A window of ours the user opened gets it back from the window
        // manager, within the program's group; a pin floats outside it.
        if (wasOurs && !ours->property(kFloatsProperty).toBool())
            return;
        const qulonglong shownByThen = s_shownSerial;
        onceTheWindowManagerPicked(quint64(question->internalWinId()), kSettleMs,
                                   [asker, askedAt, ours, wasOurs, shownByThen] {
            const QWidget *now = QApplication::activeWindow();
            // Nor after another window of ours showed meanwhile (the next
            // question): the user went on.
            if (openedByTheAnswer(now, askedAt) || s_shownSerial != shownByThen)
                return;
            if (!wasOurs) {
                if (zorActiveWindowId() != asker) {
                    qInfo() << "[FloatingGroupFilter::giveTheKeyboardBackToTheAsker] The keyboard goes back to"
                            << asker << "from" << zorActiveWindowId();
                    zorActivateWindowId(asker);
                }
                // The other program has the keyboard: the lifts of ours end
                // as when the user clicks it, unless a window showed since.
                const qulonglong shown = s_shownSerial;
                QTimer::singleShot(kSettleMs, qApp, [shown] {
                    if (!QApplication::activeWindow() && s_shownSerial == shown)
                        endLiftsAwayFromTheFocus();
                });
                return;
            }
            if (!ours || !ours->isVisible() || now == ours)
                return;
            qInfo() << "[FloatingGroupFilter::giveTheKeyboardBackToTheAsker] The keyboard goes back to"
                    << ours->internalWinId() << "from" << zorActiveWindowId();
            giveTheKeyboardTo(ours.data());
        });
    }

    // Whether `active` is a window shown after the question that showed at
    // `askedAt` (one its answer opened).
    static bool openedByTheAnswer(const QWidget *active, qulonglong askedAt)
    {
        return active && active->isVisible() && active->property(kShownSerialProperty).toULongLong() > askedAt;
    }

    static bool hasVisibleActiveWindow()
    {
        const QWidget *active = QApplication::activeWindow();
        return active && active->isVisible();
    }

    static constexpr int kSettleMs = 200;
    // How many user windows showed so far.
    static inline qulonglong s_shownSerial = 0;

    static void liftOnShow(QWidget *widget)
    {
        const int before = GetWindowLevel(widget);
        liftAboveOwnWindows(widget);
        // Once mapped in its new layer it is brought to the front.
        if (GetWindowLevel(widget) == before)
            return;
        QPointer<QWidget> guarded(widget);
        QTimer::singleShot(0, widget, [guarded] {
            if (guarded && guarded->isVisible())
                raiseAndActivate(guarded);
        });
    }
};

} // namespace

void ShowUserWindow(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = window->window();
    UserWindowLifter::instance();
    if (top->property(kOnItsOwnProperty).toBool()) {
        top->setProperty(kOnItsOwnProperty, QVariant());
        top->setAttribute(Qt::WA_ShowWithoutActivating, false);
        // Qt copies the attribute to the native window and never clears it there.
        if (QWindow *handle = top->windowHandle())
            handle->setProperty("_q_showWithoutActivating", QVariant());
    }
    liftAboveOwnWindows(top);
    top->show();
    raiseAndActivate(top);
}

void ShowWindowOnItsOwn(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = window->window();
    top->setProperty(kOnItsOwnProperty, true);
    top->setAttribute(Qt::WA_ShowWithoutActivating);
    // A window shown before keeps what its native window was told.
    if (QWindow *handle = top->windowHandle())
        handle->setProperty("_q_showWithoutActivating", true);
    const quint64 fullScreen = zorForeignFullScreenWindow();
    if (fullScreen && GetWindowLevel(top) > 0)
        zorApplyWindowLevel(nativeWindow(top), 0);
    top->show();
    // The server maps a window that bypasses the window manager over every
    // other one, where no layer keeps it below the full screen.
    if (fullScreen && (top->windowFlags() & Qt::BypassWindowManagerHint))
        zorStackBelow({quint64(top->winId())}, fullScreen);
}

void SetWindowLiftsUserWindows(QWidget *window, bool lifts)
{
    if (!window)
        return;
    QWidget *top = window->window();
    UserWindowLifter::instance();
    const bool before = top->property(kLiftsProperty).toBool();
    top->setProperty(kLiftsProperty, lifts ? QVariant(true) : QVariant());
    if (before && !lifts)
        endLiftsWhenNothingLifts(top);
}

namespace {

// Marks a floating window before each map: a widget's show event comes
// once its native window exists and before it is mapped, and the window
// manager drops the marks when the window is hidden.
class FloatingMarker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            zorMarkFloatingWindow(static_cast<QWidget *>(watched)->windowHandle());
        return false;
    }
};

} // namespace

void SetWindowFloatsOnItsOwn(QWidget *window)
{
    if (!window || !window->isWindow() || window->property(kFloatsProperty).toBool())
        return;
    window->setProperty(kFloatsProperty, true);
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    window->installEventFilter(new FloatingMarker(window));
}

void KeepWindowOutOfTaskBars(QWidget *window)
{
    if (!window || !window->isWindow() || window->property(kFloatsProperty).toBool())
        return;
    window->setProperty(kFloatsProperty, true);
    window->installEventFilter(new FloatingMarker(window));
}

bool IsWindowLifted(QWidget *window)
{
    return window && isLifted(window->window());
}

void LiftUserWindowsWhenShown()
{
    UserWindowLifter::instance();
    zorKeepWindowStates();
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

namespace {

// The level a dialog asked for before it shows, applied as it shows: its
// show event comes once its native window exists and before it is mapped.
class LevelOnShow : public QObject
{
public:
    static void ask(QDialog *dialog, bool topmost, ZorWindowType type)
    {
        auto *pending = zorHelperChild<LevelOnShow>(dialog);
        if (!pending) {
            pending = new LevelOnShow(dialog);
            dialog->installEventFilter(pending);
        }
        pending->m_topmost = topmost;
        pending->m_type = type;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            setParent(nullptr);
            deleteLater();
            _SetWindowTopmost(static_cast<QWidget *>(watched), m_topmost, m_type);
        }
        return false;
    }

private:
    using QObject::QObject;
    bool m_topmost = false;
    ZorWindowType m_type = Default;
};

} // namespace

void SetWindowTopmost(QWidget *widget, bool topmost, ZorWindowType type)
{
    if (!widget)
        return;
    auto *dialog = qobject_cast<QDialog *>(widget);
    if (dialog && !dialog->isVisible()) {
        LevelOnShow::ask(dialog, topmost, type);
        return;
    }
    _SetWindowTopmost(widget, topmost, type);
}

void _SetWindowTopmost(QWidget *widget, bool topmost, ZorWindowType type)
{
    QWindow *window = nativeWindow(widget);
    if (!window)
        return;
    // A capture window is one that user windows opened meanwhile come above.
    if (type == ScreenShot)
        SetWindowLiftsUserWindows(widget, topmost);
    const int own = topmost ? ZorWinLevel(type) : 0;
    QWidget *top = widget->window();
    // Before the level, so the window manager knows the group when it
    // stacks the window in its new layer. A user's window stays in the
    // program's group, where the dialogs it opens are: a window manager
    // keeps a dialog above the window that opened it only within one group.
    // A question over the whole program opens none, and raised in its layer
    // within the group it would take the group's windows along.
    if (!isUserWindow(top))
        zorLeadOwnWindowGroup(window, floatsAboveOthers(top, own));
    else if (asksOverTheWholeProgram(top))
        zorLeadOwnWindowGroup(window, own > 0);
    if (isSteppedBack(top)) {
        // Asked for while behind another program: it comes with the focus.
        top->setProperty(kSteppedBackProperty, own);
        if (own <= 0)
            top->setProperty(kSteppedBackProperty, QVariant());
    } else if (isLifted(top)) {
        // Asked for while lifted over the pins (a window's own "Pin to top"
        // set as it first shows): the lift keeps its level, and gives this
        // one back when it ends.
        top->setProperty(kLiftedProperty, own);
        if (own > zorWindowLevel(window))
            zorApplyWindowLevel(window, own);
    } else {
        zorApplyWindowLevel(window, own);
    }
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
    auto *existing = zorHelperChild<FocusLevelFilter>(top);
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
