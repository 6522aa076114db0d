// A window the user saw leaves the screen as a whole: once the wait for its
// unmap returns, neither the window nor the window manager's frame around
// it is viewable, so a grab taken then holds what lies below, not the
// frame's black; with a compositor, once the wait for it to leave returns
// the screen no longer shows it. A window kept in step with the server has Qt's idea of its
// place corrected when Qt was told a place that did not hold.

#include "zorcompositor.h"
#include "zorfreshwindowid_x11.h"
#include "zortestcompositor.h"
#include "zorwindowmapping.h"
#include "zorscreenpixels.h"
#include "zortesttime.h"
#include "zorxcb_x11.h"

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

// Pixels of the root's `rect` of the colour `rgb`, read on a connection of
// our own as a grab reads them.
int pixelsOfColour(const QRect &rect, QRgb rgb)
{
    ZorXcbConnection connection;
    if (!connection.isValid())
        return -1;
    xcb_connection_t *c = connection.get();
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(), int16_t(rect.x()),
                                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4)
        return -1;
    const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image.get()));
    int count = 0;
    for (int i = 0; i < rect.width() * rect.height(); ++i)
        count += (pixels[i] & 0xffffff) == (rgb & 0xffffff) ? 1 : 0;
    return count;
}

void paintPlain(QWidget &widget, Qt::GlobalColor colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace

class TestZorWindowMappingX11 : public QObject
{
    Q_OBJECT
private slots:
    void managedWindowLeavesWithItsFrame();
    void leftWindowIsOffTheScreen_data();
    void leftWindowIsOffTheScreen();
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
        // A pause: up a moment only, as a window closed right after it opened.
        zorTestPause(20);
        window.hide();
        QVERIFY(WaitUntilUnmapped({&window}, 1000));
        QVERIFY2(!isViewable(frame), qPrintable(QStringLiteral("round %1: the frame is still on the screen").arg(round)));
    }
}

void TestZorWindowMappingX11::leftWindowIsOffTheScreen_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<bool>("managed");
    for (const bool composited : {false, true}) {
        for (const bool managed : {true, false}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                         .arg(composited ? "xcompmgr" : "no compositor",
                                              managed ? "managed" : "override-redirect")))
                << composited << managed;
        }
    }
}

// Shown, on the screen, watched, hidden, waited for: then a grab of its
// place holds what lies below, round after round.
void TestZorWindowMappingX11::leftWindowIsOffTheScreen()
{
    if (!QX11Info::isPlatformX11())
        QSKIP("needs X11");
    QFETCH(bool, composited);
    QFETCH(bool, managed);
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    // What lies below: a window the server paints green itself when it
    // shows again, no client's repaint waited for.
    ZorXcbConnection desk;
    QVERIFY(desk.isValid());
    const xcb_window_t below = zorFreshWindowId(desk.get());
    const uint32_t values[] = {0x00ff00, 1};
    xcb_create_window(desk.get(), XCB_COPY_FROM_PARENT, below, desk.root(), 150, 150, 220, 220, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, desk.screen()->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(desk.get(), below);
    xcb_flush(desk.get());
    auto destroyBelow = qScopeGuard([&] {
        xcb_destroy_window(desk.get(), below);
        xcb_flush(desk.get());
    });
    QWidget window;
    window.setWindowFlags(managed ? Qt::FramelessWindowHint
                                  : Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    paintPlain(window, Qt::red);
    window.setGeometry(200, 200, 104, 104);
    const QSize size = window.size() * window.devicePixelRatioF();
    const int area = size.width() * size.height();
    QRect place;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        window.show();
        // Below the window manager's frames too.
        const uint32_t lowest = XCB_STACK_MODE_BELOW;
        xcb_configure_window(desk.get(), below, XCB_CONFIG_WINDOW_STACK_MODE, &lowest);
        xcb_flush(desk.get());
        // Where the window manager put it.
        ZOR_TRY_VERIFY_WITH_TIMEOUT(
            pixelsOfColour(place = QRect(serverPlace(xcb_window_t(window.winId())), size), qRgb(255, 0, 0)) == area, 15000);
        ZorLeavingWindows leaving;
        leaving.watch({&window});
        window.hide();
        QVERIFY(leaving.waitUntilOffScreen({&window}, zorTestCeiling(2000)));
        const int left = pixelsOfColour(place, qRgb(255, 0, 0));
        QVERIFY2(left == 0,
                 qPrintable(QStringLiteral("round %1: %2 pixels of the window on the screen").arg(round).arg(left)));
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
        // A pause: no stale place comes back over the program's move.
        zorTestPause(600);
        QCOMPARE(window.pos(), QPoint(201, 101));
        return;
    }
    if (kept) {
        ZOR_TRY_COMPARE_WITH_TIMEOUT(window.pos(), QPoint(301, 151), 3000);
    } else {
        // Without it Qt keeps the stale place for good: a pause in which it stays.
        zorTestPause(600);
        QCOMPARE(window.pos(), QPoint(0, 0));
    }
    QCOMPARE(serverPlace(id), zorDeviceFromLogical(QPoint(301, 151)));
}

QTEST_MAIN(TestZorWindowMappingX11)
#include "test_zorwindowmapping_x11.moc"
