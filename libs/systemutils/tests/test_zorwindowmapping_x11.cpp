// A window the user saw leaves the screen as a whole: once the wait for its
// unmap returns, neither the window nor the window manager's frame around
// it is viewable, so a grab taken then holds what lies below, not the
// frame's black.

#include "zorwindowmapping.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The child of the root that holds the window: its frame once managed.
xcb_window_t topLevelOf(xcb_window_t window)
{
    xcb_connection_t *c = QX11Info::connection();
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

bool isViewable(xcb_window_t window)
{
    xcb_connection_t *c = QX11Info::connection();
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

class TestZorWindowMappingX11 : public QObject
{
    Q_OBJECT
private slots:
    void managedWindowLeavesWithItsFrame();
};

void TestZorWindowMappingX11::managedWindowLeavesWithItsFrame()
{
    if (!QX11Info::isPlatformX11())
        QSKIP("needs X11");
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(200, 200, 104, 104);
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        window.show();
        xcb_window_t frame = 0;
        QTRY_VERIFY_WITH_TIMEOUT((frame = topLevelOf(xcb_window_t(window.winId()))) != xcb_window_t(window.winId())
                                     && isViewable(frame),
                                 5000);
        QTest::qWait(20);
        window.hide();
        QVERIFY(WaitUntilUnmapped({&window}, 1000));
        QVERIFY2(!isViewable(frame), qPrintable(QStringLiteral("round %1: the frame is still on the screen").arg(round)));
    }
}

QTEST_MAIN(TestZorWindowMappingX11)
#include "test_zorwindowmapping_x11.moc"
