// The lift of user windows over pins and captures, and the states our
// windows keep over hide and show, on the window manager the test session
// runs (openbox, or xfwm4 with its compositor): the window manager's own
// view is read (_NET_WM_STATE, _NET_WM_DESKTOP, WM_STATE, _NET_ACTIVE_WINDOW,
// _NET_CLIENT_LIST_STACKING), and the other program is a plain X client
// window the test clicks through XTest, as a user would.

#include "zordesktops.h"
#include "zorwindowlevel.h"
#include "zorwindowlevel_p.h"

#include "zorforeignwindows_x11.h"
#include "zorxcb_x11.h"
#include "zorxinput_x11.h"
#include "zorprocesspause.h"
#include "zortesttime.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <QtTest>

#include <memory>

namespace {

// What each kind of window of ours is, for the rows.
enum class Floating { Nothing, DeskBar, Pin, Capture };

std::unique_ptr<QWidget> floatingWindow(Floating kind)
{
    if (kind == Floating::Nothing)
        return nullptr;
    auto w = std::make_unique<QWidget>();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    // As a pin floats.
    if (kind == Floating::Pin)
        SetWindowFloatsOnItsOwn(w.get());
    w->setStyleSheet(QStringLiteral("background: #c03030"));
    w->setGeometry(kind == Floating::Capture ? QRect(0, 0, 1280, 800) : QRect(380, 180, 420, 320));
    w->winId();
    if (kind == Floating::Capture) {
        SetWindowTopmost(w.get(), true, ScreenShot);
    } else {
        SetWindowTopmost(w.get(), true, Default);
        if (kind == Floating::Pin)
            SetWindowLiftsUserWindows(w.get(), true);
    }
    w->show();
    return w;
}

// A small window kept above others by Qt's own flag, as the desk bar's ball.
std::unique_ptr<QWidget> ballWindow()
{
    auto w = std::make_unique<QWidget>();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setStyleSheet(QStringLiteral("background: #3030c0"));
    w->setGeometry(1180, 60, 64, 64);
    w->show();
    return w;
}

// A plain window, or a modal dialog without a parent as the static file
// dialogs open (Qt makes it transient for the whole program).
std::unique_ptr<QWidget> userWindow(const QString &title, bool modal = false)
{
    std::unique_ptr<QWidget> w;
    if (modal) {
        w = std::make_unique<QDialog>();
        w->setWindowModality(Qt::ApplicationModal);
    } else {
        w = std::make_unique<QWidget>();
    }
    w->setWindowTitle(title);
    // Partly beside the pin, so that a click can reach it under the pin.
    w->setGeometry(620, 220, 320, 200);
    return w;
}

void click(const QPoint &at)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestZorWindowLiftX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void userWindowLiftedOnlyOverPinsOrCapture_data();
    void userWindowLiftedOnlyOverPinsOrCapture();
    void liftEndsWhenTheLastPinGoes();
    void dialogOfALiftedWindowComesAbovePins();
    void ownLevelComesBackAfterTheLift_data();
    void ownLevelComesBackAfterTheLift();
    void windowStatesHoldOverHideAndShow_data();
    void windowStatesHoldOverHideAndShow();
    void windowGroupFollowsWhatFloats_data();
    void windowGroupFollowsWhatFloats();
    void dialogStaysAboveItsOwnLeveledWindow_data();
    void dialogStaysAboveItsOwnLeveledWindow();
    void windowShownOnItsOwnTakesNothing_data();
    void windowShownOnItsOwnTakesNothing();
    void dialogDrawnByGtkFollowsTheLift_data();
    void dialogDrawnByGtkFollowsTheLift();
    void focusQtHasNotHeardOfStaysWithTheWindow_data();
    void focusQtHasNotHeardOfStaysWithTheWindow();

private:
    QVector<uint32_t> cardinals(xcb_window_t window, const char *property, xcb_atom_t type)
    {
        return zorGetCardinals(m_conn.get(), window, zorInternAtom(m_conn.get(), property), type);
    }
    bool hasState(QWidget *w, const char *state)
    {
        return cardinals(xcb_window_t(w->winId()), "_NET_WM_STATE", XCB_ATOM_ATOM)
            .contains(zorInternAtom(m_conn.get(), state));
    }
    xcb_window_t active() { return zorActiveWindow(m_conn.get(), m_conn.root()).value_or(0); }
    // Where the window stands in the window manager's stacking, bottom first.
    int stackIndex(xcb_window_t window) { return zorClientStacking(m_conn.get(), m_conn.root()).indexOf(window); }
    // Mapped with all its parents (a managed window's frame among them).
    bool viewable(xcb_window_t window)
    {
        xcb_connection_t *c = m_conn.get();
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // On the screen and, unless it bypasses the window manager, managed by it.
    bool settled(QWidget *w)
    {
        const auto window = xcb_window_t(w->winId());
        xcb_connection_t *c = m_conn.get();
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
        return attributes->override_redirect || stackIndex(window) >= 0;
    }
    // Where the window, or the frame around it, stands among the root's
    // children, bottom first: managed or not.
    int rootPlace(xcb_window_t window)
    {
        xcb_connection_t *c = m_conn.get();
        for (;;) {
            ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree)
                return -1;
            if (tree->parent == m_conn.root())
                break;
            window = tree->parent;
        }
        ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_conn.root()), nullptr));
        if (!tree)
            return -1;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (children[i] == window)
                return i;
        return -1;
    }
    QString describe(QWidget *w, xcb_window_t other)
    {
        return QStringLiteral("%1: window at %2 (%8 among the root's children) above=%3 lifted=%4, other program at %5 "
                              "(%9); active %6 (ours %7)")
            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
            .arg(stackIndex(xcb_window_t(w->winId())))
            .arg(hasState(w, "_NET_WM_STATE_ABOVE"))
            .arg(IsWindowLifted(w))
            .arg(stackIndex(other))
            .arg(active())
            .arg(w->winId())
            .arg(rootPlace(xcb_window_t(w->winId())))
            .arg(rootPlace(other));
    }
    // Another program's window, clicked so that it has the focus.
    std::unique_ptr<ZorForeignWindows> focusedOtherProgram(const QRect &geometry)
    {
        ZorForeignWindowSpec spec;
        spec.title = QStringLiteral("Other program");
        spec.className = "OtherProgram";
        spec.pid = 1;
        spec.geometry = geometry;
        auto other = std::make_unique<ZorForeignWindows>(QVector<ZorForeignWindowSpec>{spec});
        const xcb_window_t window = other->windows().first();
        // Managed: the window manager told the window its frame.
        if (!QTest::qWaitFor([&] { return cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).size() == 4; },
                             zorTestCeiling(5000)))
            return nullptr;
        if (!QTest::qWaitFor([&] { return viewable(window); }, zorTestCeiling(kZorTestWaitMs)))
            return nullptr;
        click(other->frameOf(window).center());
        if (!QTest::qWaitFor([&] { return active() == window; }, zorTestCeiling(5000)))
            return nullptr;
        return other;
    }

    // A pin when asked, then another program's window, clicked so that it has the focus.
    bool pinAndOtherProgramFocused(bool withPin, std::unique_ptr<QWidget> &pin,
                                   std::unique_ptr<ZorForeignWindows> &other)
    {
        pin = withPin ? floatingWindow(Floating::Pin) : nullptr;
        if (pin && !QTest::qWaitForWindowExposed(pin.get()))
            return false;
        other = focusedOtherProgram(QRect(20, 560, 300, 200));
        return bool(other);
    }

    ZorXcbConnection m_conn;
};

void TestZorWindowLiftX11::initTestCase()
{
    QVERIFY(m_conn.isValid());
    LiftUserWindowsWhenShown();
}

void TestZorWindowLiftX11::userWindowLiftedOnlyOverPinsOrCapture_data()
{
    QTest::addColumn<int>("floating");
    QTest::addColumn<bool>("lifted");
    QTest::addColumn<bool>("viaShow");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("ball");
    QTest::newRow("nothing floats") << int(Floating::Nothing) << false << false << false << false;
    QTest::newRow("desk bar only") << int(Floating::DeskBar) << false << false << false << false;
    QTest::newRow("desk bar only, plain show") << int(Floating::DeskBar) << false << true << false << false;
    QTest::newRow("a pin") << int(Floating::Pin) << true << false << false << false;
    QTest::newRow("a pin, plain show") << int(Floating::Pin) << true << true << false << false;
    QTest::newRow("a pin, a modal dialog") << int(Floating::Pin) << true << true << true << false;
    QTest::newRow("a pin and a ball, a modal dialog") << int(Floating::Pin) << true << true << true << true;
    QTest::newRow("desk bar only, a modal dialog") << int(Floating::DeskBar) << false << true << true << false;
    QTest::newRow("a capture") << int(Floating::Capture) << true << false << false << false;
}

// A window the user opens comes above a pin or a capture, active; with
// nothing to come above it is a window as any other. Once the user clicks
// another program, that program is in front and our window holds no
// above state.
void TestZorWindowLiftX11::userWindowLiftedOnlyOverPinsOrCapture()
{
    QFETCH(int, floating);
    QFETCH(bool, lifted);
    QFETCH(bool, viaShow);
    QFETCH(bool, modal);
    QFETCH(bool, ball);
    const Floating kind = Floating(floating);
    // The other program is clicked where no window of ours covers it.
    auto other = focusedOtherProgram(QRect(20, 560, 300, 200));
    QVERIFY(other);
    const xcb_window_t otherWindow = other->windows().first();
    std::unique_ptr<QWidget> floater = floatingWindow(kind);
    if (floater)
        QVERIFY(QTest::qWaitForWindowExposed(floater.get()));
    const std::unique_ptr<QWidget> ballOnScreen = ball ? ballWindow() : nullptr;
    if (floater)
        ZOR_TRY_VERIFY(settled(floater.get()));
    if (ballOnScreen)
        ZOR_TRY_VERIFY(settled(ballOnScreen.get()));

    std::unique_ptr<QWidget> w = userWindow(QStringLiteral("Opened by the user"), modal);
    if (viaShow) {
        w->show();
        w->activateWindow();
    } else {
        ShowUserWindow(w.get());
    }
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const xcb_window_t id = xcb_window_t(w->winId());
    QVERIFY2(QTest::qWaitFor([&] { return active() == id; }, zorTestCeiling(5000)), qPrintable(describe(w.get(), otherWindow)));
    if (lifted && kind == Floating::Pin) {
        const bool abovePin =
            QTest::qWaitFor([&] { return stackIndex(id) > stackIndex(xcb_window_t(floater->winId())); }, zorTestCeiling(3000));
        QVERIFY2(abovePin, qPrintable(describe(w.get(), otherWindow)));
    }
    if (lifted)
        static_cast<void>(QTest::qWaitFor([&] { return hasState(w.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(3000)));
    else
        zorTestPause(300); // a pause: no lift follows
    QCOMPARE(IsWindowLifted(w.get()), lifted);
    QVERIFY2(hasState(w.get(), "_NET_WM_STATE_ABOVE") == lifted, qPrintable(describe(w.get(), otherWindow)));

    if (kind == Floating::Capture)
        return; // the capture covers the other program
    click(other->frameOf(otherWindow).center());
    QVERIFY2(QTest::qWaitFor([&] { return active() == otherWindow; }, zorTestCeiling(5000)), qPrintable(describe(w.get(), otherWindow)));
    QVERIFY2(QTest::qWaitFor([&] { return !hasState(w.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(3000)),
             qPrintable(describe(w.get(), otherWindow)));
    QVERIFY2(QTest::qWaitFor([&] { return stackIndex(otherWindow) > stackIndex(id); }, zorTestCeiling(3000)),
             qPrintable(describe(w.get(), otherWindow)));
    QVERIFY(!IsWindowLifted(w.get()));

    // Back to our window while the pin floats: above it again.
    if (kind == Floating::Pin) {
        click(w->frameGeometry().bottomRight() - QPoint(20, 20));
        QVERIFY2(QTest::qWaitFor([&] { return active() == id && hasState(w.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(5000)),
                 qPrintable(describe(w.get(), otherWindow)));
        QVERIFY2(QTest::qWaitFor([&] { return stackIndex(id) > stackIndex(xcb_window_t(floater->winId())); }, zorTestCeiling(3000)),
                 qPrintable(describe(w.get(), otherWindow)));
    }
}

// The lift is for the pins: when the last one goes, the window that stayed
// open is stacked as any other window again.
void TestZorWindowLiftX11::liftEndsWhenTheLastPinGoes()
{
    std::unique_ptr<QWidget> first = floatingWindow(Floating::Pin);
    std::unique_ptr<QWidget> second = floatingWindow(Floating::Pin);
    std::unique_ptr<QWidget> deskBar = floatingWindow(Floating::DeskBar);
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    std::unique_ptr<QWidget> w = userWindow(QStringLiteral("Stays open"));
    ShowUserWindow(w.get());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(QTest::qWaitFor([&] { return hasState(w.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(3000)));
    first->hide();
    // A pause: hiding one pin of two keeps the lift.
    zorTestPause(300);
    QVERIFY2(hasState(w.get(), "_NET_WM_STATE_ABOVE"), "one pin is still on screen");
    second->close();
    QVERIFY2(QTest::qWaitFor([&] { return !hasState(w.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(3000)),
             "the last pin closed, the desk bar alone lifts nothing");
    QVERIFY(!IsWindowLifted(w.get()));
    QCOMPARE(GetWindowLevel(w.get()), 0);
}

// A dialog the user opens from a lifted window (a question before a reset)
// comes above the pins and takes the keys; the window it came from stays
// lifted while its own dialog has the focus, and has it back after.
void TestZorWindowLiftX11::dialogOfALiftedWindowComesAbovePins()
{
    std::unique_ptr<QWidget> pin = floatingWindow(Floating::Pin);
    QVERIFY(QTest::qWaitForWindowExposed(pin.get()));
    const xcb_window_t pinWindow = xcb_window_t(pin->winId());
    std::unique_ptr<QWidget> w = userWindow(QStringLiteral("Settings"));
    ShowUserWindow(w.get());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const xcb_window_t id = xcb_window_t(w->winId());
    QVERIFY(QTest::qWaitFor([&] { return active() == id && hasState(w.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(5000)));

    auto *question = new QDialog(w.get());
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowTitle(QStringLiteral("Confirm"));
    question->setWindowModality(Qt::WindowModal);
    question->setGeometry(440, 260, 240, 120);
    question->show();
    QVERIFY(QTest::qWaitForWindowExposed(question));
    const xcb_window_t questionWindow = xcb_window_t(question->winId());
    QVERIFY2(QTest::qWaitFor([&] { return active() == questionWindow; }, zorTestCeiling(5000)), qPrintable(describe(question, pinWindow)));
    QVERIFY2(QTest::qWaitFor([&] { return stackIndex(questionWindow) > stackIndex(pinWindow); }, zorTestCeiling(3000)),
             qPrintable(describe(question, pinWindow)));
    QVERIFY2(IsWindowLifted(w.get()), "the window lost its lift to its own dialog");
    QVERIFY2(hasState(w.get(), "_NET_WM_STATE_ABOVE"), qPrintable(describe(w.get(), pinWindow)));

    // Answered: the focus is back in the window, above the pins still.
    question->done(QDialog::Accepted);
    QVERIFY2(QTest::qWaitFor([&] { return active() == id; }, zorTestCeiling(5000)), qPrintable(describe(w.get(), pinWindow)));
    QVERIFY2(QTest::qWaitFor([&] { return IsWindowLifted(w.get()); }, zorTestCeiling(3000)), qPrintable(describe(w.get(), pinWindow)));
    QVERIFY2(QTest::qWaitFor([&] { return stackIndex(id) > stackIndex(pinWindow); }, zorTestCeiling(3000)),
             qPrintable(describe(w.get(), pinWindow)));
}

void TestZorWindowLiftX11::ownLevelComesBackAfterTheLift_data()
{
    QTest::addColumn<bool>("closePins");
    QTest::newRow("another program clicked") << false;
    QTest::newRow("the last pin closed") << true;
}

// A window that asked to stay on top by itself (a recognition window's
// "Pin to top", set as it first shows) keeps that once its lift over the
// pins ends, whichever way it ends.
void TestZorWindowLiftX11::ownLevelComesBackAfterTheLift()
{
    QFETCH(bool, closePins);
    auto other = focusedOtherProgram(QRect(20, 560, 300, 200));
    QVERIFY(other);
    const xcb_window_t otherWindow = other->windows().first();
    std::unique_ptr<QWidget> pin = floatingWindow(Floating::Pin);
    QVERIFY(QTest::qWaitForWindowExposed(pin.get()));
    auto window = std::make_unique<QDialog>();
    window->setWindowTitle(QStringLiteral("Text recognition"));
    window->setGeometry(620, 220, 320, 200);
    SetWindowTopmost(window.get(), true, Dialog);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QTest::qWaitFor([&] { return IsWindowLifted(window.get()) && GetWindowLevel(window.get()) > 0; }, zorTestCeiling(5000)));
    if (closePins)
        pin->close();
    else
        click(other->frameOf(otherWindow).center());
    QVERIFY2(QTest::qWaitFor([&] { return !IsWindowLifted(window.get()); }, zorTestCeiling(5000)), qPrintable(describe(window.get(), otherWindow)));
    QCOMPARE(GetWindowLevel(window.get()), ZorWinLevel(Dialog));
    QVERIFY2(QTest::qWaitFor([&] { return hasState(window.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(3000)),
             qPrintable(describe(window.get(), otherWindow)));
}

void TestZorWindowLiftX11::windowShownOnItsOwnTakesNothing_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("withPin");
    QTest::addColumn<bool>("leveled");
    QTest::addColumn<bool>("bypassing");
    QTest::newRow("beside a window") << false << false << false << false;
    QTest::newRow("beside a window, pins on screen") << false << true << false << false;
    QTest::newRow("over a full-screen window") << true << false << false << false;
    QTest::newRow("leveled, over a full-screen window, pins on screen") << true << true << true << false;
    // As the corner notice: the window manager does not stack it.
    QTest::newRow("bypassing the window manager, over a full-screen window") << true << false << true << true;
}

// What the program shows on its own never takes the keyboard from the
// program the user works in, and never covers a full-screen window.
void TestZorWindowLiftX11::windowShownOnItsOwnTakesNothing()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, withPin);
    QFETCH(bool, leveled);
    QFETCH(bool, bypassing);
    std::unique_ptr<QWidget> pin;
    std::unique_ptr<ZorForeignWindows> other;
    QVERIFY(pinAndOtherProgramFocused(withPin, pin, other));
    const xcb_window_t otherWindow = other->windows().first();
    if (fullScreen) {
        zorSendRootMessage(m_conn.get(), m_conn.root(), otherWindow, zorInternAtom(m_conn.get(), "_NET_WM_STATE"),
                           {1, zorInternAtom(m_conn.get(), "_NET_WM_STATE_FULLSCREEN"), 0, 1, 0});
        xcb_flush(m_conn.get());
        QVERIFY(QTest::qWaitFor([&] { return other->frameOf(otherWindow).width() == 1280; }, zorTestCeiling(5000)));
        QVERIFY(QTest::qWaitFor([&] { return active() == otherWindow; }, zorTestCeiling(3000)));
    }

    std::unique_ptr<QWidget> w = userWindow(QStringLiteral("Shown on its own"));
    if (bypassing)
        w->setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    if (leveled)
        SetWindowTopmost(w.get(), true, Notification);
    ShowWindowOnItsOwn(w.get());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A pause, looked at on the way: the other program keeps the focus.
    for (int i = 0; i < 10; ++i) {
        zorTestPause(150);
        QVERIFY2(active() == otherWindow, qPrintable(describe(w.get(), otherWindow)));
    }
    // The user time is on the window Qt names for it, when it names one.
    const QVector<uint32_t> timeWindow = cardinals(xcb_window_t(w->winId()), "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
    const xcb_window_t timed = timeWindow.isEmpty() ? xcb_window_t(w->winId()) : timeWindow.first();
    QCOMPARE(cardinals(timed, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL), QVector<uint32_t>{0});
    QVERIFY(!IsWindowLifted(w.get()));
    if (fullScreen) {
        QVERIFY2(!hasState(w.get(), "_NET_WM_STATE_ABOVE"), qPrintable(describe(w.get(), otherWindow)));
        QVERIFY2(rootPlace(otherWindow) > rootPlace(xcb_window_t(w->winId())),
                 qPrintable(describe(w.get(), otherWindow)));
    }
}

// What a window of ours keeps asking the window manager for, for the rows
// on hiding and showing it again.
enum class Keeping { Pin, PinOnAllDesktops, LeveledTool, LeveledDialog, StaysOnTopFlag, Ball };
// How it is hidden and shown again: once the window manager let it go, at
// once, or while the window manager is stopped (a machine too busy to run
// it), so that it withdraws the window only after it was shown again.
enum class Reshow { AfterItWentAway, AtOnce, WindowManagerBehind };
const QString kOnAllDesktops = QStringLiteral("on all desktops");
Q_DECLARE_METATYPE(Keeping)
Q_DECLARE_METATYPE(Reshow)

void TestZorWindowLiftX11::windowStatesHoldOverHideAndShow_data()
{
    QTest::addColumn<Keeping>("keeping");
    QTest::addColumn<Reshow>("reshow");
    // The states, and kOnAllDesktops for _NET_WM_DESKTOP.
    QTest::addColumn<QStringList>("states");
    const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");
    const QStringList outOfTaskBars{QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")};
    const struct {
        Keeping keeping;
        const char *name;
        QStringList states;
    } kinds[] = {
        {Keeping::Pin, "pin", outOfTaskBars + QStringList{above}},
        {Keeping::PinOnAllDesktops, "pin on all desktops", outOfTaskBars + QStringList{above, kOnAllDesktops}},
        {Keeping::LeveledTool, "tool window with a level", {above}},
        {Keeping::LeveledDialog, "dialog with a level", {above}},
        {Keeping::StaysOnTopFlag, "stays-on-top window", {above}},
        {Keeping::Ball, "stays-on-top window floating on its own", outOfTaskBars + QStringList{above}},
    };
    const struct {
        Reshow reshow;
        const char *name;
    } reshows[] = {
        {Reshow::AfterItWentAway, "shown once it went away"},
        {Reshow::AtOnce, "shown at once"},
        {Reshow::WindowManagerBehind, "window manager behind"},
    };
    for (const auto &kind : kinds)
        for (const auto &how : reshows)
            QTest::addRow("%s, %s", kind.name, how.name) << kind.keeping << how.reshow << kind.states;
}

// A window of ours keeps the states it asked for (a pin: no task-bar or
// pager entry, above other windows) once hidden and shown again, however
// late the window manager withdraws it: it drops a window's states when it
// does.
void TestZorWindowLiftX11::windowStatesHoldOverHideAndShow()
{
    QFETCH(Keeping, keeping);
    QFETCH(Reshow, reshow);
    QFETCH(QStringList, states);
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (reshow == Reshow::WindowManagerBehind && windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");
    std::unique_ptr<QWidget> w;
    switch (keeping) {
    case Keeping::Pin:
    case Keeping::PinOnAllDesktops:
        w = floatingWindow(Floating::Pin);
        QCOMPARE(w->windowType(), Qt::Window);
        if (keeping == Keeping::PinOnAllDesktops)
            SetWindowOnAllDesktops(w.get(), true);
        break;
    case Keeping::LeveledTool:
        w = floatingWindow(Floating::DeskBar);
        break;
    case Keeping::LeveledDialog:
        w = std::make_unique<QDialog>();
        w->setWindowTitle(QStringLiteral("Text recognition"));
        w->setGeometry(620, 220, 320, 200);
        SetWindowTopmost(w.get(), true, Dialog);
        w->show();
        break;
    case Keeping::StaysOnTopFlag:
        w = ballWindow();
        break;
    case Keeping::Ball:
        w = std::make_unique<QWidget>();
        w->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        SetWindowFloatsOnItsOwn(w.get());
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setGeometry(1180, 60, 64, 64);
        w->show();
        break;
    }
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const auto id = xcb_window_t(w->winId());
    const auto missing = [&] {
        QStringList lacking;
        for (const QString &state : qAsConst(states)) {
            const bool held = state == kOnAllDesktops
                                  ? cardinals(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL) == QVector<uint32_t>{0xFFFFFFFF}
                                  : hasState(w.get(), state.toLatin1().constData());
            if (!held)
                lacking.append(state);
        }
        return lacking;
    };
    // Managed: mapped by the window manager, which told it so (WM_STATE
    // NormalState); xfwm4 need not publish a stacking list.
    const auto managed = [&] {
        const xcb_atom_t wmState = zorInternAtom(m_conn.get(), "WM_STATE");
        return viewable(id) && zorGetCardinals(m_conn.get(), id, wmState, wmState).value(0) == 1;
    };
    const auto held = [&] { return managed() && missing().isEmpty(); };
    const auto what = [&] {
        return QStringLiteral("%1: managed %2, lacking %3")
            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
            .arg(managed())
            .arg(missing().join(QLatin1Char(' ')));
    };
    QVERIFY2(QTest::qWaitFor(held, zorTestCeiling(kZorTestWaitMs)), qPrintable(what()));
    for (int round = 0; round < 2; ++round) {
        if (reshow == Reshow::WindowManagerBehind) {
            ProcessPause pause(windowManager, m_conn.get());
            QVERIFY(pause.stopped());
            w->hide();
            w->show();
            // The server has both before the window manager runs again.
            xcb_connection_t *c = QX11Info::connection();
            xcb_flush(c);
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        } else {
            w->hide();
            if (reshow == Reshow::AfterItWentAway)
                ZOR_TRY_VERIFY(!managed());
            w->show();
        }
        QVERIFY2(QTest::qWaitFor(held, zorTestCeiling(kZorTestWaitMs)), qPrintable(what()));
    }
}

// How a window of ours is made for the rows on window groups.
enum class Made { Pin, OnTopTool, LeveledTool, ToolLeveledOnceShown, Question, LeveledQuestion, QuestionLevelTakenBack, LeveledWindow,
                  LeveledPlainWindow, DialogOfLeveledWindow };
Q_DECLARE_METATYPE(Made)

void TestZorWindowLiftX11::windowGroupFollowsWhatFloats_data()
{
    QTest::addColumn<Made>("made");
    QTest::addColumn<bool>("ownGroup");
    QTest::newRow("pin") << Made::Pin << true;
    QTest::newRow("stays-on-top tool window") << Made::OnTopTool << true;
    QTest::newRow("tool window with a level") << Made::LeveledTool << true;
    QTest::newRow("tool window given a level once shown") << Made::ToolLeveledOnceShown << true;
    QTest::newRow("question over the program") << Made::Question << false;
    QTest::newRow("question over the program with a level") << Made::LeveledQuestion << true;
    QTest::newRow("question over the program, its level taken back") << Made::QuestionLevelTakenBack << false;
    QTest::newRow("dialog window with a level") << Made::LeveledWindow << false;
    QTest::newRow("plain window with a level") << Made::LeveledPlainWindow << false;
    QTest::newRow("dialog of a window with a level") << Made::DialogOfLeveledWindow << false;
}

// Who leads the window group a window of ours is in (WM_HINTS): windows
// that float above other programs by themselves and questions over the
// whole program with a level of their own lead their own; a user's window,
// with a level or not, and the dialogs it opens stay in the program's.
void TestZorWindowLiftX11::windowGroupFollowsWhatFloats()
{
    QFETCH(Made, made);
    QFETCH(bool, ownGroup);
    std::unique_ptr<QWidget> opener;
    std::unique_ptr<QWidget> window;
    switch (made) {
    case Made::Pin:
        window = floatingWindow(Floating::Pin);
        break;
    case Made::OnTopTool:
        window = ballWindow();
        break;
    case Made::LeveledTool:
        window = floatingWindow(Floating::DeskBar);
        break;
    case Made::ToolLeveledOnceShown:
        window = std::make_unique<QWidget>();
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setGeometry(1180, 60, 64, 64);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        SetWindowTopmost(window.get(), true, ToolBar);
        break;
    case Made::Question:
    case Made::LeveledQuestion:
    case Made::QuestionLevelTakenBack:
        window = userWindow(QStringLiteral("Close Confirmation"), true);
        window->show();
        // Its level comes once it shows, as a message box asks for it.
        if (made != Made::Question)
            SetWindowTopmost(window.get(), true, Notification);
        if (made == Made::QuestionLevelTakenBack)
            SetWindowTopmost(window.get(), false, Notification);
        break;
    case Made::LeveledWindow:
    case Made::LeveledPlainWindow:
        window = made == Made::LeveledWindow ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Table recognition"));
        window->setGeometry(620, 220, 320, 200);
        SetWindowTopmost(window.get(), true, Default);
        window->show();
        break;
    case Made::DialogOfLeveledWindow: {
        opener = std::make_unique<QDialog>();
        opener->setGeometry(620, 220, 320, 200);
        SetWindowTopmost(opener.get(), true, Default);
        opener->show();
        auto *dialog = new QDialog(opener.get());
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setWindowTitle(QStringLiteral("Save Excel File"));
        dialog->show();
        window.reset(dialog);
        break;
    }
    }
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto id = xcb_window_t(window->winId());
    const QVector<uint32_t> leader = cardinals(id, "WM_CLIENT_LEADER", XCB_ATOM_WINDOW);
    QCOMPARE(leader.size(), 1);
    // The group's leader, 0 while the hints name none.
    const auto groupLeader = [&] {
        constexpr uint32_t kWindowGroupHint = 1u << 6;
        const QVector<uint32_t> hints = cardinals(id, "WM_HINTS", XCB_ATOM_WM_HINTS);
        return hints.size() >= 9 && (hints.at(0) & kWindowGroupHint) ? hints.at(8) : 0u;
    };
    const uint32_t expected = ownGroup ? id : leader.first();
    QVERIFY2(QTest::qWaitFor([&] { return groupLeader() == expected; }, zorTestCeiling(3000)),
             qPrintable(QStringLiteral("group led by %1; the window is %2, the program's leader %3")
                            .arg(groupLeader())
                            .arg(id)
                            .arg(leader.first())));
}

void TestZorWindowLiftX11::dialogStaysAboveItsOwnLeveledWindow_data()
{
    QTest::addColumn<bool>("dialogWindow");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("dialog window, its dialog later") << true << false;
    QTest::newRow("dialog window, its dialog at once") << true << true;
    QTest::newRow("plain window, its dialog later") << false << false;
    QTest::newRow("plain window, its dialog at once") << false << true;
}

// A window that stays on top by its own "Pin to top" (a parentless dialog
// as the table window, or a plain window) keeps the dialog it opens (its
// save dialog) above it, whether the dialog comes once the window is on top
// or while its level is still on the way.
void TestZorWindowLiftX11::dialogStaysAboveItsOwnLeveledWindow()
{
    QFETCH(bool, dialogWindow);
    QFETCH(bool, atOnce);
    std::unique_ptr<QWidget> window = dialogWindow ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Table recognition"));
    window->setGeometry(300, 200, 480, 320);
    SetWindowTopmost(window.get(), true, Default);
    window->show();
    if (!atOnce)
        QVERIFY(QTest::qWaitFor([&] { return hasState(window.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(5000)));
    auto *dialog = new QDialog(window.get());
    dialog->setWindowTitle(QStringLiteral("Save Excel File"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setGeometry(360, 260, 240, 120);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const auto windowId = xcb_window_t(window->winId());
    const auto dialogId = xcb_window_t(dialog->winId());
    const auto dialogAbove = [&] { return stackIndex(dialogId) > stackIndex(windowId) && stackIndex(windowId) >= 0; };
    QVERIFY2(QTest::qWaitFor(dialogAbove, zorTestCeiling(5000)), qPrintable(describe(dialog, windowId)));
    // And it stays there once the window manager handled the level.
    QVERIFY(QTest::qWaitFor([&] { return hasState(window.get(), "_NET_WM_STATE_ABOVE"); }, zorTestCeiling(5000)));
    zorTestPause(500);
    QVERIFY2(dialogAbove(), qPrintable(describe(dialog, windowId)));
}

void TestZorWindowLiftX11::dialogDrawnByGtkFollowsTheLift_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("pin");
    for (const char *kind : {"folder", "save", "colour", "font"})
        for (bool pin : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1 dialog%2").arg(QLatin1String(kind),
                                                                       pin ? QStringLiteral(", a pin") : QString())))
                << QString::fromLatin1(kind) << pin;
}

// Qt's file, colour and font dialogs as Qt's GTK platform theme draws them
// (the entries that set QT_QPA_PLATFORMTHEME=gtk3): GTK's window, on GTK's
// own X connection, comes above a pin and active as Qt's own dialog would;
// a click on another program puts that program in front of it and takes
// its above state; back in it, it is above the pin again; and Escape in it
// gives the keyboard back to the program that had it as it was asked.
void TestZorWindowLiftX11::dialogDrawnByGtkFollowsTheLift()
{
    QFETCH(QString, kind);
    QFETCH(bool, pin);
    // Where GTK's dialogs, centred and as large as a file chooser, leave
    // the screen free.
    auto other = focusedOtherProgram(QRect(2, 480, 60, 200));
    QVERIFY(other);
    const xcb_window_t otherWindow = other->windows().first();
    std::unique_ptr<QWidget> floater = floatingWindow(pin ? Floating::Pin : Floating::Nothing);
    if (floater) {
        // In the lower right, under GTK's dialogs but off their title bars.
        floater->setGeometry(850, 470, 420, 320);
        ZOR_TRY_VERIFY(settled(floater.get()));
    }

    const QString title = QStringLiteral("Asked by the user (%1)").arg(kind);
    std::unique_ptr<QDialog> dialog;
    if (kind == QLatin1String("folder") || kind == QLatin1String("save")) {
        auto files = std::make_unique<QFileDialog>(nullptr, title, QDir::tempPath());
        files->setFileMode(kind == QLatin1String("folder") ? QFileDialog::Directory : QFileDialog::AnyFile);
        files->setAcceptMode(kind == QLatin1String("save") ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog = std::move(files);
    } else if (kind == QLatin1String("colour")) {
        dialog = std::make_unique<QColorDialog>();
    } else {
        dialog = std::make_unique<QFontDialog>();
    }
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    if (!dialog->testAttribute(Qt::WA_DontShowOnScreen))
        QSKIP("Qt draws its own dialogs here: no GTK platform theme (qt5-gtk-platformtheme with "
              "QT_QPA_PLATFORMTHEME=gtk3)");
    xcb_window_t gtk = XCB_WINDOW_NONE;
    // The window manager's window of this program with the dialog's title:
    // Qt's own dialog window is never mapped.
    const auto found = [&] {
        for (uint32_t window : cardinals(m_conn.root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const QVector<uint32_t> pid = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!pid.isEmpty() && pid.first() == uint32_t(QCoreApplication::applicationPid())
                && zorGetUtf8String(m_conn.get(), window, zorInternAtom(m_conn.get(), "_NET_WM_NAME")) == title)
                gtk = window;
        }
        return gtk != XCB_WINDOW_NONE;
    };
    QVERIFY2(QTest::qWaitFor(found, zorTestCeiling(10000)), "GTK's dialog window never came");
    const auto describeGtk = [&] {
        return QStringLiteral("%1: GTK's dialog %2 at %3 above=%4, pin at %5, other program at %6; active %7")
            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
            .arg(gtk)
            .arg(stackIndex(gtk))
            .arg(cardinals(gtk, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(zorInternAtom(m_conn.get(), "_NET_WM_STATE_ABOVE")))
            .arg(floater ? stackIndex(xcb_window_t(floater->winId())) : -1)
            .arg(stackIndex(otherWindow))
            .arg(active());
    };
    const auto gtkAbove = [&] {
        return cardinals(gtk, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(zorInternAtom(m_conn.get(), "_NET_WM_STATE_ABOVE"));
    };
    const auto inFrontOfThePin = [&] {
        return active() == gtk && (!floater || stackIndex(gtk) > stackIndex(xcb_window_t(floater->winId())));
    };
    QVERIFY2(QTest::qWaitFor(inFrontOfThePin, zorTestCeiling(5000)), qPrintable(describeGtk()));
    if (!pin) {
        zorTestPause(300); // a pause: no lift follows
        QVERIFY2(!gtkAbove(), qPrintable(describeGtk()));
    }

    click(other->frameOf(otherWindow).center());
    const auto behindTheOther = [&] {
        return active() == otherWindow && stackIndex(otherWindow) > stackIndex(gtk) && !gtkAbove();
    };
    QVERIFY2(QTest::qWaitFor(behindTheOther, zorTestCeiling(3000)), qPrintable(describeGtk()));

    // Back in it by its title bar, past the window menu's button at its left.
    const QVector<uint32_t> extents = cardinals(gtk, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    ZorXcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        m_conn.get(), xcb_translate_coordinates(m_conn.get(), gtk, m_conn.root(), 0, 0), nullptr));
    QVERIFY(at && extents.size() == 4);
    click(QPoint(at->dst_x + 60, at->dst_y - int(extents.at(2)) / 2));
    QVERIFY2(QTest::qWaitFor(inFrontOfThePin, zorTestCeiling(5000)), qPrintable(describeGtk()));

    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(QTest::qWaitFor([&] { return dialog->isHidden(); }, zorTestCeiling(5000)), qPrintable(describeGtk()));
    QVERIFY2(QTest::qWaitFor([&] { return active() == otherWindow; }, zorTestCeiling(5000)), qPrintable(describeGtk()));
}

void TestZorWindowLiftX11::focusQtHasNotHeardOfStaysWithTheWindow_data()
{
    QTest::addColumn<bool>("withPin");
    QTest::addColumn<bool>("question");
    QTest::newRow("a question with a level of its own") << false << true;
    QTest::newRow("a question with a level of its own, a pin") << true << true;
    QTest::newRow("a window lifted over a pin") << true << false;
}

// The window manager gives a window of ours the focus a moment before Qt
// hears of it (its focus-in still queued on a busy machine); for that moment
// Qt names no active window. A window of ours that deactivates then does not
// take the focus for gone to another program: the window with the focus
// keeps its place above the other program, its level and its lift.
void TestZorWindowLiftX11::focusQtHasNotHeardOfStaysWithTheWindow()
{
    QFETCH(bool, withPin);
    QFETCH(bool, question);
    std::unique_ptr<QWidget> pin;
    std::unique_ptr<ZorForeignWindows> other;
    QVERIFY(pinAndOtherProgramFocused(withPin, pin, other));
    const xcb_window_t otherWindow = other->windows().first();
    std::unique_ptr<QWidget> w = userWindow(QStringLiteral("Close Confirmation"), question);
    if (question)
        SetWindowTopmost(w.get(), true, Notification);
    ShowUserWindow(w.get());
    const auto window = xcb_window_t(w->winId());
    const auto inFront = [&] {
        return active() == window && rootPlace(window) > rootPlace(otherWindow)
               && (!question || hasState(w.get(), "_NET_WM_STATE_ABOVE")) && IsWindowLifted(w.get()) == withPin;
    };
    QVERIFY2(QTest::qWaitFor([&] { return inFront() && QApplication::activeWindow() == w.get(); },
                             zorTestCeiling(5000)),
             qPrintable(describe(w.get(), otherWindow)));
    // What Qt knows in that moment: the window deactivated, none active.
    QApplication::setActiveWindow(nullptr);
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(100);
        QVERIFY2(inFront(), qPrintable(QStringLiteral("after %1 ms: ").arg(100 * (i + 1))
                                       + describe(w.get(), otherWindow)));
    }
}

QTEST_MAIN(TestZorWindowLiftX11)
#include "test_zorwindowlift_x11.moc"
