// The real X11 event tap on the test display, fed by XTest input from a
// second connection.

#include "recordinghook.h"
#include "xtestdesktop.h"
#include "zoreventtap_p.h"
#include "zortesttime.h"

// The XKB header names a field `explicit`, a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <QtTest>

namespace {

// What another client can do without knowing us: send an event to every
// input-only window at the top of the tree.
void sendToInputOnlyTopWindows(XTestDesktop &desktop, const void *event)
{
    xcb_connection_t *c = desktop.connection();
    ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, desktop.root()), nullptr));
    QVERIFY(tree);
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    int sent = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        xcb_send_event(c, 0, children[i], XCB_EVENT_MASK_NO_EVENT, static_cast<const char *>(event));
        ++sent;
    }
    xcb_flush(c);
    QVERIFY(sent > 0);
}

} // namespace

class TestZorEventTapX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void strayMessageLeavesPointerFree_data();
    void strayMessageLeavesPointerFree();
    void typingReachesOnlyHooksThatAsk_data();
    void typingReachesOnlyHooksThatAsk();
    void sentEventsAreNoInput();
    void wheelButtons_data();
    void wheelButtons();

private:
    std::unique_ptr<XTestDesktop> m_desktop;
};

void TestZorEventTapX11::initTestCase()
{
    m_desktop = std::make_unique<XTestDesktop>();
    QVERIFY(m_desktop->isValid());
}

void TestZorEventTapX11::cleanup()
{
    m_desktop->button(false);
    m_desktop->key(XK_Shift_L, false);
    m_desktop->pointer(); // a round trip: the server has taken the input above
}

void TestZorEventTapX11::strayMessageLeavesPointerFree_data()
{
    QTest::addColumn<QByteArray>("messageType");
    QTest::newRow("unknown type") << QByteArray("_ZORBEL_TEST_STRAY");
    QTest::newRow("the tap's own stop type") << QByteArray("_ZORBEL_EVENT_TAP_STOP");
}

// A message from another client must not end the reader: its button grabs
// would stay with nobody answering, and the next press would freeze the
// desktop's pointer.
void TestZorEventTapX11::strayMessageLeavesPointerFree()
{
    QFETCH(QByteArray, messageType);
    RecordingHook hook(ZorHookMouseButton);
    QVERIFY(zorEventTapCurrentMask() != 0);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.type = zorInternAtom(m_desktop->connection(), messageType.constData());
    sendToInputOnlyTopWindows(*m_desktop, &message);

    const QPoint start(300, 300), target(420, 360);
    m_desktop->move(start);
    ZOR_TRY_COMPARE(m_desktop->pointer(), start);
    m_desktop->button(true);
    m_desktop->move(target);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_desktop->pointer(), target, 2000);
    m_desktop->button(false);
    // The reader is alive: the press reached the hook.
    ZOR_TRY_VERIFY(std::any_of(hook.mice.cbegin(), hook.mice.cend(), [](const ZorMouseEvent &e) { return e.type == 1; }));
}

void TestZorEventTapX11::typingReachesOnlyHooksThatAsk_data()
{
    QTest::addColumn<int>("hookType");
    QTest::addColumn<QVector<int>>("keys"); // in order received
    QTest::newRow("modifier keys only") << int(ZorHookModifierKeys)
                                        << QVector<int>{Qt::Key_Shift, Qt::Key_Shift};
    QTest::newRow("every key") << int(ZorHookKeyboard)
                               << QVector<int>{Qt::Key_A, Qt::Key_A, Qt::Key_Shift, Qt::Key_Shift};
}

void TestZorEventTapX11::typingReachesOnlyHooksThatAsk()
{
    QFETCH(int, hookType);
    QFETCH(QVector<int>, keys);
    RecordingHook hook(hookType);
    // Typing first, then a modifier: once the modifier's release is here,
    // any typing that was delivered is here too.
    m_desktop->key(XK_a, true);
    m_desktop->key(XK_a, false);
    m_desktop->key(XK_Shift_L, true);
    m_desktop->key(XK_Shift_L, false);
    ZOR_TRY_VERIFY(!hook.keys.isEmpty() && hook.keys.last().key == Qt::Key_Shift && hook.keys.last().type == 2);
    QVector<int> received;
    for (const ZorKeyboardEvent &e : qAsConst(hook.keys))
        received << e.key;
    QCOMPARE(received, keys);
}

void TestZorEventTapX11::wheelButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("up") << 4 << 1 << false;
    QTest::newRow("down") << 5 << -1 << false;
    QTest::newRow("tilt left") << 6 << 1 << true;
    QTest::newRow("tilt right") << 7 << -1 << true;
}

void TestZorEventTapX11::wheelButtons()
{
    QFETCH(int, button);
    QFETCH(int, delta);
    QFETCH(bool, horizontal);
    RecordingHook hook(ZorHookWheel | ZorHookModifierKeys);
    m_desktop->button(true, button);
    m_desktop->button(false, button);
    // The modifier's release comes after the wheel step.
    m_desktop->key(XK_Shift_L, true);
    m_desktop->key(XK_Shift_L, false);
    ZOR_TRY_VERIFY(!hook.keys.isEmpty() && hook.keys.last().type == 2);
    QCOMPARE(hook.wheels.size(), 1);
    QCOMPARE(hook.wheels[0].delta, delta);
    QCOMPARE(hook.wheels[0].horizontal, horizontal);
}

// A modifier state made up by another client must not arm anything.
void TestZorEventTapX11::sentEventsAreNoInput()
{
    RecordingHook hook(ZorHookModifierKeys);
    xcb_connection_t *c = m_desktop->connection();
    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    QVERIFY(xkb && xkb->present);
    xcb_xkb_state_notify_event_t forged = {};
    forged.response_type = xkb->first_event;
    forged.xkbType = XCB_XKB_STATE_NOTIFY;
    forged.deviceID = 3;
    forged.mods = XCB_MOD_MASK_CONTROL;
    forged.changed = XCB_XKB_STATE_PART_MODIFIER_STATE;
    forged.keycode = 37; // Control_L on the usual layouts
    forged.eventType = XCB_KEY_PRESS;
    sendToInputOnlyTopWindows(*m_desktop, &forged);

    m_desktop->key(XK_Shift_L, true);
    m_desktop->key(XK_Shift_L, false);
    ZOR_TRY_VERIFY(!hook.keys.isEmpty() && hook.keys.last().key == Qt::Key_Shift && hook.keys.last().type == 2);
    QCOMPARE(hook.keys.size(), 2);
    QCOMPARE(hook.keys.first().key, int(Qt::Key_Shift));
}

QTEST_GUILESS_MAIN(TestZorEventTapX11)
#include "test_zoreventtap_x11.moc"
