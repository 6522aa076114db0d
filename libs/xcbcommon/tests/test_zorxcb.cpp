#include "zorxcb_x11.h"

#include <QtTest>

class TestZorXcb : public QObject
{
    Q_OBJECT
private slots:
    void badDisplayIsInvalidNotNull();
    void atomsAndProperties();
    void vanishedWindowGivesNothing();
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

QTEST_GUILESS_MAIN(TestZorXcb)
#include "test_zorxcb.moc"
