// Focus, click-through and stacking of our windows on the test display.

#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include "zorprocesspause.h"
#include "zortesttime.h"

#include <xcb/shape.h>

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
    void markedTextIsDiscardedNotCommitted();
    void panelHidesWhileInactiveGetsLevel();

private:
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
