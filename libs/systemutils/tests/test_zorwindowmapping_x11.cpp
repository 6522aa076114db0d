// A window the user saw leaves the screen as a whole: once the wait for its
// unmap returns, neither the window nor the window manager's frame around
// it is viewable, so a grab taken then holds what lies below, not the
// frame's black. A window kept in step with the server has Qt's idea of its
// place corrected when Qt was told a place that did not hold.

#include "zorwindowmapping.h"
#include "zorscreenpixels.h"
#include "zortesttime.h"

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

QPoint serverPlace(xcb_window_t window)
{
    xcb_connection_t *c = QX11Info::connection();
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, QX11Info::appRootWindow(), 0, 0),
                                        nullptr),
        &std::free);
    return origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint();
}

// Tells the window it stands at `place`, as a window manager's report
// would, while the server keeps it where it is: what Qt is left with when it
// read the place back before the window manager had placed the frame.
void reportStalePlace(xcb_window_t window, QPoint place, QSize size)
{
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = window;
    event.window = window;
    event.x = int16_t(place.x());
    event.y = int16_t(place.y());
    event.width = uint16_t(size.width());
    event.height = uint16_t(size.height());
    xcb_connection_t *c = QX11Info::connection();
    xcb_send_event(c, false, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

} // namespace

class TestZorWindowMappingX11 : public QObject
{
    Q_OBJECT
private slots:
    void managedWindowLeavesWithItsFrame();
    void stalePlaceIsCorrected_data();
    void stalePlaceIsCorrected();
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
        ZOR_TRY_VERIFY_WITH_TIMEOUT((frame = topLevelOf(xcb_window_t(window.winId()))) != xcb_window_t(window.winId())
                                     && isViewable(frame), 15000);
        QTest::qWait(20);
        window.hide();
        QVERIFY(WaitUntilUnmapped({&window}, 1000));
        QVERIFY2(!isViewable(frame), qPrintable(QStringLiteral("round %1: the frame is still on the screen").arg(round)));
    }
}

void TestZorWindowMappingX11::stalePlaceIsCorrected_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("movedByProgram");
    QTest::addColumn<bool>("helperChild");
    QTest::newRow("kept in step") << true << false << false;
    QTest::newRow("kept, the program moves it meanwhile") << true << true << false;
    QTest::newRow("kept, another helper's object on the window") << true << false << true;
    QTest::newRow("not kept") << false << false << false;
}

void TestZorWindowMappingX11::stalePlaceIsCorrected()
{
    if (!QX11Info::isPlatformX11())
        QSKIP("needs X11");
    QFETCH(bool, kept);
    QFETCH(bool, movedByProgram);
    QFETCH(bool, helperChild);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(301, 151, 104, 104);
    // As a floating window's marker, set up before.
    if (helperChild)
        new QObject(&window);
    if (kept)
        KeepPlaceInStepWithServer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto id = xcb_window_t(window.winId());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(serverPlace(id), zorDeviceFromLogical(QPoint(301, 151)), 15000);
    ZOR_TRY_COMPARE(window.pos(), QPoint(301, 151));

    reportStalePlace(id, QPoint(0, 0), window.size() * window.devicePixelRatioF());
    ZOR_TRY_COMPARE(window.pos(), QPoint(0, 0));
    if (movedByProgram) {
        window.move(201, 101);
        ZOR_TRY_COMPARE_WITH_TIMEOUT(serverPlace(id), zorDeviceFromLogical(QPoint(201, 101)), 15000);
        QTest::qWait(600);
        QCOMPARE(window.pos(), QPoint(201, 101));
        return;
    }
    if (kept) {
        ZOR_TRY_COMPARE_WITH_TIMEOUT(window.pos(), QPoint(301, 151), 3000);
    } else {
        // Without it Qt keeps the stale place for good.
        QTest::qWait(600);
        QCOMPARE(window.pos(), QPoint(0, 0));
    }
    QCOMPARE(serverPlace(id), zorDeviceFromLogical(QPoint(301, 151)));
}

QTEST_MAIN(TestZorWindowMappingX11)
#include "test_zorwindowmapping_x11.moc"
