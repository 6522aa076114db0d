#include "zortesttime.h"

#include <QtTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_image.h>

#include <cstdlib>
#include <memory>

namespace {

struct XcbConnection
{
    xcb_connection_t *c = nullptr;
    XcbConnection() { c = xcb_connect(nullptr, nullptr); }
    ~XcbConnection() { xcb_disconnect(c); }
    bool ok() const { return !xcb_connection_has_error(c); }
};

// Reads a rectangle of the root window as a QImage, on our own connection.
QImage grabRoot(const QRect &rect)
{
    XcbConnection conn;
    if (!conn.ok())
        return QImage();
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn.c)).data;
    xcb_image_t *raw = xcb_image_get(conn.c, screen->root, rect.x(), rect.y(), rect.width(), rect.height(),
                                     ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP);
    if (!raw)
        return QImage();
    std::unique_ptr<xcb_image_t, decltype(&xcb_image_destroy)> image(raw, &xcb_image_destroy);
    if (image->bpp != 32)
        return QImage();
    // Copy the pixels out before the reply is freed.
    return QImage(image->data, rect.width(), rect.height(), image->stride, QImage::Format_RGB32).copy();
}

} // namespace

class TestX11Session : public QObject
{
    Q_OBJECT
private slots:
    void windowReadsBackOverXcb();
};

void TestX11Session::windowReadsBackOverXcb()
{
    QVERIFY2(qgetenv("DISPLAY").size() > 0, "run inside scripts/test-session.sh");
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QImage grabbed;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((grabbed = grabRoot(QRect(100, 100, 200, 100)),
                              !grabbed.isNull() && grabbed.pixel(100, 50) == qRgb(255, 0, 0)), 15000);
    QCOMPARE(grabbed.size(), QSize(200, 100));
    QCOMPARE(grabbed.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(grabbed.pixel(199, 99), qRgb(255, 0, 0));

    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        grabbed.save(artifacts + "/x11session-red-window.png");
}

QTEST_MAIN(TestX11Session)
#include "test_x11session.moc"
