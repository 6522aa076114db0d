// Focus, click-through and stacking of our windows on the test display.

#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include "zorprocesspause.h"
#include "zortesttime.h"

#include <xcb/shape.h>

#include <optional>

#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

namespace {

class Target : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestZorWindowFocusX11 : public QObject
{
    Q_OBJECT
private slots:
    void clicksPassThroughIgnoringWindow();
    void restoreOrderStacksListOrder();
    void windowOverBypassingOnesShowsItsFrame();
    void activateTopmostSkipsHidden();
    void activatedWindowIsTheActiveOne_data();
    void activatedWindowIsTheActiveOne();
    void restoreActiveWindowOnce();
    void restoreOutlastsAStalledWindowManager();
    void captureFocusGoesToWhatFollowsTheRelease_data();
    void captureFocusGoesToWhatFollowsTheRelease();
    void markedTextIsDiscardedNotCommitted();
    void panelHidesWhileInactiveGetsLevel();

private:
    xcb_window_t focusNow()
    {
        ZorXcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_conn.get(), xcb_get_input_focus(m_conn.get()), nullptr));
        return focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
    }
    // The process of the window the window manager calls active; 0 for none.
    qint64 activePid()
    {
        const auto active = zorActiveWindow(m_conn.get(), m_conn.root());
        return active ? zorWindowPid(m_conn.get(), *active) : 0;
    }
    // Another program's window is active and remembered; then a window of
    // ours becomes active over it.
    void otherProgramRememberedThenOwnActive(QProcess &other, QWidget &own)
    {
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+700+500"),
                                                 QStringLiteral("focus test")});
        QVERIFY(other.waitForStarted(zorTestCeiling(30000)));
        ZOR_TRY_COMPARE(activePid(), other.processId());
        SaveActiveWindow();
        own.setGeometry(100, 100, 200, 150);
        own.show();
        own.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&own));
    }
    int stackIndex(QWidget *w) { return zorClientStacking(m_conn.get(), m_conn.root()).indexOf(xcb_window_t(w->winId())); }
    void click(QPoint pos)
    {
        zorFakeMotion(m_conn.get(), m_conn.root(), pos);
        zorFakeButton(m_conn.get(), 1, true);
        zorFakeButton(m_conn.get(), 1, false);
        xcb_flush(m_conn.get());
    }
    // The root's child that holds a window: its frame, or itself when unframed.
    xcb_window_t topLevelOf(xcb_window_t window)
    {
        for (xcb_window_t w = window; w != XCB_WINDOW_NONE;) {
            ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_conn.get(), xcb_query_tree(m_conn.get(), w), nullptr));
            if (!tree)
                return XCB_WINDOW_NONE;
            if (tree->parent == tree->root)
                return w;
            w = tree->parent;
        }
        return XCB_WINDOW_NONE;
    }
    QRect geometryOf(xcb_window_t window)
    {
        ZorXcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            m_conn.get(), xcb_translate_coordinates(m_conn.get(), window, m_conn.root(), 0, 0), nullptr));
        ZorXcbReply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(m_conn.get(), xcb_get_geometry(m_conn.get(), window), nullptr));
        return origin && size ? QRect(origin->dst_x, origin->dst_y, size->width, size->height) : QRect();
    }
    // What a drawable holds in `area` (in its own coordinates): for the root
    // what the screen shows, for a window its own picture.
    QImage imageOf(xcb_drawable_t drawable, const QRect &area)
    {
        ZorXcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_conn.get(),
            xcb_get_image(m_conn.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), 0xffffffff),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < area.width() * area.height() * 4)
            return QImage();
        return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), QImage::Format_RGB32).copy();
    }
    // The root's children, bottom first.
    QVector<xcb_window_t> rootChildren()
    {
        QVector<xcb_window_t> children;
        ZorXcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_conn.get(), xcb_query_tree(m_conn.get(), m_conn.root()), nullptr));
        if (tree) {
            const xcb_window_t *ids = xcb_query_tree_children(tree.get());
            children = QVector<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.get()));
        }
        return children;
    }
    // What the window's bounding shape holds, in its own coordinates.
    QRegion shapeOf(xcb_window_t window)
    {
        QRegion region;
        ZorXcbReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
            m_conn.get(), xcb_shape_get_rectangles(m_conn.get(), window, XCB_SHAPE_SK_BOUNDING), nullptr));
        if (!reply)
            return region;
        const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        return region;
    }
    ZorXcbConnection m_conn;
};

void TestZorWindowFocusX11::clicksPassThroughIgnoringWindow()
{
    Target below, above;
    below.setGeometry(300, 300, 200, 200);
    above.setGeometry(300, 300, 200, 200);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    above.show();
    QVERIFY(QTest::qWaitForWindowExposed(&above));
    ZOR_TRY_VERIFY(stackIndex(&above) > stackIndex(&below));
    const QPoint middle = below.geometry().center();

    SetWindowIgnoreMouse(&above, true);
    click(middle);
    ZOR_TRY_COMPARE(below.presses, 1);
    QCOMPARE(above.presses, 0);

    SetWindowIgnoreMouse(&above, false);
    // The click raised the window below; put the other back on top.
    RestoreCandidateWindowZOrder({quint64(above.winId()), quint64(below.winId())});
    ZOR_TRY_VERIFY(stackIndex(&above) > stackIndex(&below));
    click(middle);
    ZOR_TRY_COMPARE(above.presses, 1);
    QCOMPARE(below.presses, 1);
}

void TestZorWindowFocusX11::restoreOrderStacksListOrder()
{
    QWidget a, b, c, hidden;
    int x = 50;
    for (QWidget *w : {&a, &b, &c}) {
        w->setGeometry(x, 50, 150, 150);
        x += 40;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    hidden.winId();
    RestoreCandidateWindowZOrder({quint64(a.winId()), quint64(hidden.winId()), quint64(b.winId()), quint64(c.winId())});
    ZOR_TRY_VERIFY(stackIndex(&a) > stackIndex(&b) && stackIndex(&b) > stackIndex(&c));
    ZOR_TRY_VERIFY(a.isActiveWindow());
    QCOMPARE(GetCandidateWindowZOrder({quint64(c.winId()), quint64(a.winId()), quint64(b.winId())}),
             (QList<quint64>{quint64(a.winId()), quint64(b.winId()), quint64(c.winId())}));
}

void TestZorWindowFocusX11::windowOverBypassingOnesShowsItsFrame()
{
    // A framed window, and a window that bypasses the window manager put
    // over it once the frame is on the screen.
    QWidget framed;
    framed.setGeometry(220, 220, 240, 160);
    framed.setStyleSheet(QStringLiteral("background: #00ff00"));
    framed.show();
    framed.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&framed));
    const xcb_window_t frame = topLevelOf(xcb_window_t(framed.winId()));
    QVERIFY(frame != XCB_WINDOW_NONE && frame != xcb_window_t(framed.winId()));
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    cover.setGeometry(100, 100, 500, 400);
    cover.setStyleSheet(QStringLiteral("background: #ff0000"));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_conn.get(), xcb_window_t(cover.winId()), XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_flush(m_conn.get());
    ZOR_TRY_VERIFY(rootChildren().indexOf(xcb_window_t(cover.winId())) > rootChildren().indexOf(frame));
    // The screen shows the window over the frame.
    const auto coverShown = [&] {
        const QImage screen = imageOf(m_conn.root(), geometryOf(frame));
        if (screen.isNull())
            return false;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                if ((screen.pixel(x, y) & 0xffffff) != 0xff0000)
                    return false;
            }
        }
        return true;
    };
    ZOR_TRY_VERIFY(coverShown());

    StackWindowsBelow({quint64(cover.winId())}, &framed);
    // The whole frame shows over the other window: its title bar and borders
    // as the window manager drew them, nothing left of the window below.
    const QRect frameRect = geometryOf(frame);
    QVERIFY(frameRect.isValid());
    const QRect client = geometryOf(xcb_window_t(framed.winId())).translated(-frameRect.topLeft());
    const QRegion decoration = shapeOf(frame) - client;
    QVERIFY(!decoration.isEmpty());
    int others = 0;
    const auto frameShown = [&] {
        const QImage own = imageOf(frame, QRect(QPoint(), frameRect.size()));
        const QImage screen = imageOf(m_conn.root(), frameRect);
        if (own.isNull() || screen.isNull())
            return false;
        others = 0;
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                if (decoration.contains(QPoint(x, y)) && (own.pixel(x, y) & 0xffffff) != (screen.pixel(x, y) & 0xffffff))
                    ++others;
            }
        }
        return others == 0;
    };
    const bool shown = QTest::qWaitFor(frameShown, zorTestCeiling(3000));
    if (!shown) {
        const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
        QDir().mkpath(artifacts);
        imageOf(m_conn.root(), frameRect.adjusted(-20, -20, 20, 20))
            .save(QDir(artifacts).filePath(QStringLiteral("window_focus_frame_over_bypassing.png")));
    }
    QVERIFY2(shown, qPrintable(QStringLiteral("%1: %2 pixels of the frame (%3x%4) show something else")
                                   .arg(qEnvironmentVariable("ZORBEL_TEST_WM"))
                                   .arg(others)
                                   .arg(frameRect.width())
                                   .arg(frameRect.height())));
}

void TestZorWindowFocusX11::activateTopmostSkipsHidden()
{
    QVERIFY(!ActivateTopmostCandidateWindow({}));
    QWidget first, second, third;
    for (QWidget *w : {&third, &second, &first}) {
        w->setGeometry(400, 100, 150, 150);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    ZOR_TRY_VERIFY(stackIndex(&first) > stackIndex(&second) && stackIndex(&second) > stackIndex(&third));
    first.hide();
    ZOR_TRY_VERIFY(first.isActiveWindow() == false && stackIndex(&first) < 0);
    QVERIFY(ActivateTopmostCandidateWindow({quint64(first.winId()), quint64(third.winId()), quint64(second.winId())}));
    ZOR_TRY_VERIFY(second.isActiveWindow());
    QVERIFY(!ActivateWindowInForeground(&first));
}

// A window that bypasses the window manager, as the capture's: activated
// the first time, and hidden and shown again at once (the next capture right
// after one closed), while Qt still counts it focused from before.
void TestZorWindowFocusX11::activatedWindowIsTheActiveOne_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<bool>("shownAgain");
    const char *roads[] = {"ActivateWindowInForeground", "ActivateTopmostCandidateWindow",
                           "RestoreCandidateWindowZOrder"};
    for (int road = 0; road < 3; ++road) {
        QTest::addRow("%s, first shown", roads[road]) << road << false;
        QTest::addRow("%s, hidden and shown again at once", roads[road]) << road << true;
    }
}

void TestZorWindowFocusX11::activatedWindowIsTheActiveOne()
{
    QFETCH(int, road);
    QFETCH(bool, shownAgain);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    window.setGeometry(300, 200, 300, 200);
    const auto activate = [&] {
        const quint64 id = quint64(window.winId());
        if (road == 0)
            QVERIFY(ActivateWindowInForeground(&window));
        else if (road == 1)
            QVERIFY(ActivateTopmostCandidateWindow({id}));
        else
            RestoreCandidateWindowZOrder({id});
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    activate();
    ZOR_TRY_VERIFY(window.isActiveWindow());
    if (shownAgain) {
        window.hide();
        QVERIFY(!window.isActiveWindow());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        activate();
        ZOR_TRY_VERIFY2(window.isActiveWindow(),
                        QStringLiteral("active window %1, Qt's focus window %2")
                            .arg(QApplication::activeWindow() ? QStringLiteral("another") : QStringLiteral("none"),
                                 QGuiApplication::focusWindow() == window.windowHandle() ? QStringLiteral("this one")
                                                                                        : QStringLiteral("another")));
    }
}

void TestZorWindowFocusX11::restoreActiveWindowOnce()
{
    QProcess other;
    QWidget own;
    otherProgramRememberedThenOwnActive(other, own);
    if (QTest::currentTestFailed())
        return;
    RestoreActiveWindow();
    ZOR_TRY_COMPARE(activePid(), other.processId());

    // The user goes back to our window: a click, at the server's time of
    // now. (Qt's own request would carry the last time Qt has seen, which
    // on a busy machine can be older than the restore; X refuses it then.)
    click(own.geometry().center());
    ZOR_TRY_COMPARE(activePid(), QCoreApplication::applicationPid());
    RestoreActiveWindow(); // nothing remembered any more
    QCoreApplication::processEvents();
    QCOMPARE(activePid(), QCoreApplication::applicationPid());
    other.kill();
    other.waitForFinished(zorTestCeiling(30000));
}

void TestZorWindowFocusX11::restoreOutlastsAStalledWindowManager()
{
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");
    QProcess other;
    QWidget own;
    otherProgramRememberedThenOwnActive(other, own);
    if (QTest::currentTestFailed())
        return;
    ZOR_TRY_COMPARE(activePid(), QCoreApplication::applicationPid());
    {
        // The window manager is too busy to follow: the keyboard is given
        // to our window again meanwhile, later than anything the window
        // manager has seen, and the restore waits in its queue.
        ProcessPause pause(windowManager, m_conn.get());
        QVERIFY(pause.stopped());
        xcb_set_input_focus(m_conn.get(), XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(own.winId()), XCB_CURRENT_TIME);
        xcb_flush(m_conn.get());
        ZorXcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_conn.get(), xcb_get_input_focus(m_conn.get()), nullptr));
        QVERIFY(focus && focus->focus == xcb_window_t(own.winId()));
        RestoreActiveWindow();
    }
    const auto focusPid = [this] {
        ZorXcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_conn.get(), xcb_get_input_focus(m_conn.get()), nullptr));
        return focus ? zorWindowPid(m_conn.get(), focus->focus) : 0;
    };
    ZOR_TRY_COMPARE_WITH_TIMEOUT(focusPid(), other.processId(), 10000);
    ZOR_TRY_COMPARE(activePid(), other.processId());
    other.kill();
    other.waitForFinished(zorTestCeiling(30000));
}

void TestZorWindowFocusX11::captureFocusGoesToWhatFollowsTheRelease_data()
{
    // What follows the capture's focus release: the window manager
    // activating the window the user's act made (a pin) instead of the one
    // in front before the capture, or, with no window made, that one given
    // back. Where in the
    // capture's windows the focus is when they let it go, whether it came
    // there again after the user's last act (from another connection, at the
    // server's time: later than any event this process has seen), and
    // whether the window manager is stopped until the capture is gone.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("focusedSinceTheAct");
    QTest::addColumn<bool>("behind");
    // The made window on the screen, not active, before the act: the window
    // manager's focus on it is asked at once, not once it is mapped.
    QTest::addColumn<bool>("madeShown");
    for (bool behind : {false, true}) {
        QTest::newRow(qPrintable(QStringLiteral("activation: capture window, made window on the screen")
                                 + (behind ? QStringLiteral(", window manager behind") : QString())))
            << "activation" << "capture" << false << behind << true;
    }
    for (const char *road : {"activation", "restore"}) {
        for (bool behind : {false, true}) {
            const QString when = behind ? QStringLiteral(", window manager behind") : QString();
            QTest::newRow(qPrintable(road + QStringLiteral(": capture window") + when)) << road << "capture" << false
                                                                                       << behind << false;
            QTest::newRow(qPrintable(road + QStringLiteral(": a native child of the capture window") + when))
                << road << "child" << false << behind << false;
        }
        // In step, the window manager would have moved the focus on first.
        QTest::newRow(qPrintable(road + QStringLiteral(": capture window, focused again since the act, behind")))
            << road << "capture" << true << true << false;
        QTest::newRow(qPrintable(road + QStringLiteral(": a native child, focused again since the act, behind")))
            << road << "child" << true << true << false;
        QTest::newRow(qPrintable(road + QStringLiteral(": another window, moved there since the act, behind")))
            << road << "other" << true << true << false;
    }
}

// A capture window, past the window manager, holds the focus. With a window
// the user's act made meanwhile, not active yet, the capture's focus goes to
// the pointer's root wherever in the capture window it is and whenever it
// came there, and a focus that moved to another window stays; with none it
// is left. What follows (the made window's activation, the window in front
// before given back) is not refused for a time older than the release's.
void TestZorWindowFocusX11::captureFocusGoesToWhatFollowsTheRelease()
{
    QFETCH(QString, road);
    QFETCH(QString, holder);
    QFETCH(bool, focusedSinceTheAct);
    QFETCH(bool, behind);
    QFETCH(bool, madeShown);
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (behind && windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");
    const bool restore = road == QLatin1String("restore");
    // The window in front before the capture: the one xfwm4 gives the focus
    // to when the capture's falls back to the root.
    QProcess before;
    before.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+700+500"),
                                              QStringLiteral("in front before")});
    QVERIFY(before.waitForStarted(zorTestCeiling(30000)));
    ZOR_TRY_COMPARE(activePid(), before.processId());
    ZOR_TRY_COMPARE(zorWindowPid(m_conn.get(), focusNow()), before.processId());
    auto stopBefore = qScopeGuard([&before] {
        if (before.state() != QProcess::NotRunning) {
            before.kill();
            before.waitForFinished(zorTestCeiling(30000));
        }
    });
    QWidget capture(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    capture.setGeometry(50, 50, 300, 200);
    auto *child = new QWidget(&capture);
    child->setGeometry(10, 10, 100, 100);
    child->setAttribute(Qt::WA_NativeWindow);
    capture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&capture));
    QWidget other(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    other.setGeometry(400, 50, 100, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QWidget made;
    made.setGeometry(600, 300, 200, 150);
    if (madeShown) {
        made.setAttribute(Qt::WA_ShowWithoutActivating);
        made.show();
        QVERIFY(QTest::qWaitForWindowExposed(&made));
        ZOR_TRY_VERIFY(zorClientStacking(m_conn.get(), m_conn.root()).contains(xcb_window_t(made.winId())));
        QCOMPARE(activePid(), before.processId());
    }
    if (restore)
        SaveActiveWindow();
    const xcb_window_t holding = xcb_window_t(holder == QLatin1String("capture") ? capture.winId()
                                              : holder == QLatin1String("child")  ? child->winId()
                                                                                  : other.winId());
    const xcb_window_t first = holder == QLatin1String("other") ? xcb_window_t(capture.winId()) : holding;
    xcb_set_input_focus(m_conn.get(), XCB_INPUT_FOCUS_PARENT, first, XCB_CURRENT_TIME);
    xcb_flush(m_conn.get());
    ZOR_TRY_COMPARE(focusNow(), first);
    // The user's act, in the capture window: a click this process takes in.
    const unsigned long actBefore = QX11Info::appUserTime();
    click(capture.geometry().bottomRight() - QPoint(20, 20));
    ZOR_TRY_VERIFY(QX11Info::appUserTime() != actBefore);
    QCOMPARE(focusNow(), first);

    xcb_window_t released = XCB_WINDOW_NONE;
    {
        std::optional<ProcessPause> pause;
        if (behind) {
            pause.emplace(windowManager);
            QVERIFY(pause->stopped());
        }
        if (!restore) {
            made.show();
            ActivateWindowMadeByUser(&made);
        }
        if (focusedSinceTheAct) {
            xcb_set_input_focus(m_conn.get(), XCB_INPUT_FOCUS_PARENT, holding, XCB_CURRENT_TIME);
            xcb_flush(m_conn.get());
            QCOMPARE(focusNow(), holding);
        }
        ReleaseInputFocus({&capture});
        released = focusNow();
        // The capture closes as ScreenShotWindow::exitShot closes it.
        capture.hide();
        if (restore)
            RestoreActiveWindow();
    }
    if (restore || (behind && holder == QLatin1String("other")))
        QCOMPARE(released, holding);
    else if (behind)
        QVERIFY2(released == xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT),
                 qPrintable(QStringLiteral("focus on 0x%1 after the release").arg(released, 0, 16)));
    other.hide();
    const qint64 expectedPid = restore ? before.processId() : QCoreApplication::applicationPid();
    const auto describe = [&] {
        const xcb_window_t focus = focusNow();
        return QStringLiteral("focus on 0x%1 (pid %2) after the release gave 0x%3; made window 0x%4")
            .arg(focus, 0, 16)
            .arg(zorWindowPid(m_conn.get(), focus))
            .arg(released, 0, 16)
            .arg(made.winId(), 0, 16);
    };
    if (restore)
        ZOR_TRY_VERIFY2(zorWindowPid(m_conn.get(), focusNow()) == expectedPid, describe());
    else
        ZOR_TRY_VERIFY2(focusNow() == xcb_window_t(made.winId()), describe());
    ZOR_TRY_COMPARE(activePid(), expectedPid);
}

void TestZorWindowFocusX11::markedTextIsDiscardedNotCommitted()
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    edit.setText(QStringLiteral("ab"));
    QVERIFY(!HasMacInputMethodMarkedText(nullptr));
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(&edit, &compose);
    QVERIFY(HasMacInputMethodMarkedText(nullptr));
    QVERIFY(HasMacInputMethodMarkedText(&edit));
    DiscardMacInputMethodSession(nullptr);
    QVERIFY(!HasMacInputMethodMarkedText(nullptr));
    QCOMPARE(edit.text(), QStringLiteral("ab"));
}

void TestZorWindowFocusX11::panelHidesWhileInactiveGetsLevel()
{
    QWidget plain;
    plain.show();
    SetPanelHidesOnDeactivate(&plain, true);
    QCOMPARE(GetWindowLevel(&plain), 25);
    QWidget panel(nullptr, Qt::Tool);
    // A widget of the panel is not taken for the helper that hides it.
    QPointer<QLabel> label = new QLabel(QStringLiteral("Panel"), &panel);
    panel.show();
    SetPanelHidesOnDeactivate(&panel, false);
    QCOMPARE(GetWindowLevel(&panel), 3);
    QVERIFY(label);
}

QTEST_MAIN(TestZorWindowFocusX11)
#include "test_zorwindowfocus_x11.moc"
