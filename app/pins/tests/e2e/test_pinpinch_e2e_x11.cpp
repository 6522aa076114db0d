// Touchpad pinches reach a running Zorbel's pins: the program asks the X
// server for XI 2.4 pinch gestures on its pin window. A server lets one
// client at a time select gestures on a window, so a second client's
// selection on the pin is refused while the program holds it. (Xvfb has no
// touchpad to pinch with; the translation of the events is tested apart.)
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"

#include <xcb/xinput.h>

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(220, 160), QPoint(459, 339));

// The error code of selecting pinch gestures on the window; 0 when taken.
int selectPinches(xcb_connection_t *c, xcb_window_t window)
{
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
              (1u << XCB_INPUT_GESTURE_PINCH_BEGIN) | (1u << XCB_INPUT_GESTURE_PINCH_UPDATE)
                  | (1u << XCB_INPUT_GESTURE_PINCH_END)};
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, window, 1, &mask.head));
    const int code = error ? error->error_code : 0;
    free(error);
    return code;
}

} // namespace

class TestPinPinchE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinWindowTakesPinches();
};

void TestPinPinchE2eX11::pinWindowTakesPinches()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    xcb_connection_t *c = pattern.connection();
    xcb_input_xi_query_version_reply_t *version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 4), nullptr);
    const bool gestures = version && (version->major_version > 2 || version->minor_version >= 4);
    free(version);
    if (!gestures)
        QSKIP("the X server has no XI 2.4 gestures");
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    // BadAccess: the program has the pin's pinches.
    QCOMPARE(selectPinches(c, xcb_window_t(pin.toUInt())), int(XCB_ACCESS));
    // The pattern window is not the program's: free to take.
    QCOMPARE(selectPinches(c, pattern.window()), 0);
}

QTEST_MAIN(TestPinPinchE2eX11)
#include "test_pinpinch_e2e_x11.moc"
