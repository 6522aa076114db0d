#include "zorxcb_x11.h"

#include "zortesttime.h"

#include <QtTest>

class TestZorXcb : public QObject
{
    Q_OBJECT
private slots:
    void badDisplayIsInvalidNotNull();
    void atomsAndProperties();
    void vanishedWindowGivesNothing();
    void serverClockIsNeverBehind_data();
    void serverClockIsNeverBehind();
    void serverClockWithoutServerIsInvalid();
};

void TestZorXcb::badDisplayIsInvalidNotNull()
{
    ZorXcbConnection conn(":4321");
    QVERIFY(!conn.isValid());
    QCOMPARE(conn.root(), xcb_window_t(XCB_WINDOW_NONE));
}

void TestZorXcb::atomsAndProperties()
{
    ZorXcbConnection conn;
    QVERIFY(conn.isValid());
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(conn.get(), {"_ZOR_TEST_NAME", "UTF8_STRING", "_ZOR_TEST_CARDS"});
    QCOMPARE(atoms.size(), size_t(3));
    QVERIFY(atoms[0] != XCB_ATOM_NONE && atoms[1] != XCB_ATOM_NONE);
    QCOMPARE(zorInternAtom(conn.get(), "_ZOR_NEVER_INTERNED_ATOM", true), xcb_atom_t(XCB_ATOM_NONE));

    const QByteArray name = QString::fromUtf8("Zorbel – test").toUtf8();
    QVERIFY(zorXcbCheck(conn.get(), xcb_change_property_checked(conn.get(), XCB_PROP_MODE_REPLACE, conn.root(), atoms[0],
                                                               atoms[1], 8, name.size(), name.constData())));
    QCOMPARE(zorGetUtf8String(conn.get(), conn.root(), atoms[0]), QString::fromUtf8("Zorbel – test"));

    const uint32_t cards[3] = {1, 2, 0xffffffff};
    xcb_change_property(conn.get(), XCB_PROP_MODE_REPLACE, conn.root(), atoms[2], XCB_ATOM_CARDINAL, 32, 3, cards);
    QCOMPARE(zorGetCardinals(conn.get(), conn.root(), atoms[2]), (QVector<uint32_t>{1, 2, 0xffffffff}));
    xcb_delete_property(conn.get(), conn.root(), atoms[0]);
    xcb_delete_property(conn.get(), conn.root(), atoms[2]);
    QVERIFY(!zorGetProperty(conn.get(), conn.root(), atoms[2]));
}

void TestZorXcb::vanishedWindowGivesNothing()
{
    ZorXcbConnection conn;
    QVERIFY(conn.isValid());
    const xcb_window_t window = xcb_generate_id(conn.get());
    xcb_create_window(conn.get(), XCB_COPY_FROM_PARENT, window, conn.root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    QVERIFY(zorXcbCheck(conn.get(), xcb_destroy_window_checked(conn.get(), window)));
    QVERIFY(!zorGetProperty(conn.get(), window, XCB_ATOM_WM_NAME));
    QVERIFY(!zorXcbCheck(conn.get(), xcb_map_window_checked(conn.get(), window)));
}

void TestZorXcb::serverClockIsNeverBehind_data()
{
    // How many property notices of another client's, and of the clock's own
    // earlier reads, went before: none may stand in for the time of now.
    QTest::addColumn<int>("noticesBefore");
    QTest::addColumn<int>("readsBefore");
    QTest::newRow("first read") << 0 << 0;
    QTest::newRow("after another client's notices") << 20 << 0;
    QTest::newRow("after reads of its own") << 0 << 20;
    QTest::newRow("after both") << 20 << 20;
}

// A time the server stamped before the read began is never later than the
// read's; a read after the server's clock moved on is later.
void TestZorXcb::serverClockIsNeverBehind()
{
    QFETCH(int, noticesBefore);
    QFETCH(int, readsBefore);
    ZorXcbServerClock clock;
    QVERIFY(clock.isValid());
    for (int i = 0; i < readsBefore; ++i)
        QVERIFY(clock.now() != XCB_CURRENT_TIME);
    ZorXcbConnection other;
    QVERIFY(other.isValid());
    const xcb_window_t window = xcb_generate_id(other.get());
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(other.get(), 0, window, other.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t atom = zorInternAtom(other.get(), "_ZOR_TEST_STAMP");
    for (int i = 0; i <= noticesBefore; ++i)
        xcb_change_property(other.get(), XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(other.get());
    xcb_timestamp_t stamped = XCB_CURRENT_TIME;
    for (int seen = 0; seen <= noticesBefore;) {
        ZorXcbReply<xcb_generic_event_t> event(xcb_wait_for_event(other.get()));
        QVERIFY(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            stamped = reinterpret_cast<xcb_property_notify_event_t *>(event.get())->time;
            ++seen;
        }
    }
    const xcb_timestamp_t now = clock.now();
    QVERIFY2(now >= stamped, qPrintable(QStringLiteral("%1 before %2").arg(now).arg(stamped)));
    ZOR_TRY_VERIFY(clock.now() > now);
    xcb_destroy_window(other.get(), window);
    xcb_flush(other.get());
}

void TestZorXcb::serverClockWithoutServerIsInvalid()
{
    ZorXcbServerClock clock(":4321");
    QVERIFY(!clock.isValid());
    QCOMPARE(clock.now(), xcb_timestamp_t(XCB_CURRENT_TIME));
}

QTEST_GUILESS_MAIN(TestZorXcb)
#include "test_zorxcb.moc"
