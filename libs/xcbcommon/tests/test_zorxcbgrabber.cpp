#include "zorxcbgrabber_x11.h"

#include <QtTest>

class TestZorXcbGrabber : public QObject
{
    Q_OBJECT
private slots:
    void methodsAgree();
    void outsideRootIsNull();
};

// Paints a known pattern on the root window and reads it back both ways.
void TestZorXcbGrabber::methodsAgree()
{
    ZorXcbScreenGrabber shared(ZorXcbScreenGrabber::Method::Auto);
    ZorXcbScreenGrabber plain(ZorXcbScreenGrabber::Method::GetImage);
    QVERIFY(shared.isValid() && plain.isValid());
    QVERIFY(!plain.usesSharedMemory());
    QVERIFY2(shared.usesSharedMemory(), "the test X server offers MIT-SHM");

    xcb_connection_t *c = plain.connection().get();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0x123456, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, plain.connection().root(), 50, 60, 30, 20, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, window);
    xcb_flush(c);

    const QRect rect(40, 50, 50, 40);
    QImage a;
    QTRY_VERIFY((a = shared.grab(rect), !a.isNull() && a.pixel(20, 20) == qRgb(0x12, 0x34, 0x56)));
    const QImage b = plain.grab(rect);
    QCOMPARE(a.size(), rect.size());
    QCOMPARE(a, b);
    QCOMPARE(qAlpha(a.pixel(0, 0)), 255);
    QCOMPARE(a.pixel(10, 10), qRgb(0x12, 0x34, 0x56));
    QVERIFY(a.pixel(9, 9) != qRgb(0x12, 0x34, 0x56));
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

void TestZorXcbGrabber::outsideRootIsNull()
{
    ZorXcbScreenGrabber grabber;
    QVERIFY(grabber.grab(QRect(5000, 5000, 10, 10)).isNull());
    QVERIFY(grabber.grab(QRect()).isNull());
}

QTEST_GUILESS_MAIN(TestZorXcbGrabber)
#include "test_zorxcbgrabber.moc"
