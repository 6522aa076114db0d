// A desktop of two screens side by side with a gap below the smaller one, on
// a private Xvfb. Xvfb's Xinerama stacks all its screens at the origin, so the
// two screens are RandR monitors on one 1440x600 root.
#include "screencaptureprotection.h"
#include "zormonitortestdisplay.h"
#include "zorscreenmanager.h"
#include "zortesttime.h"

#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two plain windows that paint the screens red and blue.
void paintScreens()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const struct { int x, y, w, h; uint32_t pixel; } areas[] = {{0, 0, 640, 480, 0xff0000}, {640, 0, 800, 600, 0x0000ff}};
    for (const auto &a : areas) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {a.pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(a.x), int16_t(a.y), uint16_t(a.w),
                          uint16_t(a.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, w);
    }
    xcb_flush(c);
    // Kept open on purpose: the windows live as long as the test.
}

} // namespace

class TestZorScreenManagerTwoScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsBothScreens();
    void spanningGrabHasTransparentGap();
    void singleScreenGrab();
    void gapOnlyGrabIsTransparent();
    void refusedPartMakesWholeGrabNull();
    void screenAtNearest_data();
    void screenAtNearest();
};

void TestZorScreenManagerTwoScreens::initTestCase()
{
    ZorScreenManager::init(ZorScreenManager::ScreenshotConfig(nullptr, nullptr));
}

void TestZorScreenManagerTwoScreens::cleanupTestCase()
{
    ZorScreenManager::release();
}

void TestZorScreenManagerTwoScreens::listsBothScreens()
{
    ZorScreenManager *manager = ZorScreenManager::instance();
    QCOMPARE(manager->size(), 2);
    QCOMPARE(manager->screenList().at(0).geometry(), QRect(0, 0, 640, 480));
    QCOMPARE(manager->screenList().at(1).geometry(), QRect(640, 0, 800, 600));
    QCOMPARE(manager->primaryScreen(), manager->screenList().at(0));
    QCOMPARE(manager->wholeRect(), QRect(0, 0, 1440, 600));
    QVERIFY(manager->toString().endsWith("\nAll Rect: (0, 0, 1440, 600)"));
}

void TestZorScreenManagerTwoScreens::spanningGrabHasTransparentGap()
{
    const QRect span(600, 400, 100, 150);
    QImage image;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((image = ZorScreenManager::instance()->grabScreen(span, false).toImage(),
                              !image.isNull() && image.pixel(60, 10) == qRgb(0, 0, 255)), 15000);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + "/screenmanager-two-screens-span.png");
    QCOMPARE(image.size(), QSize(100, 150));
    QCOMPARE(image.devicePixelRatio(), 1.0);
    QCOMPARE(image.pixel(10, 10), qRgb(255, 0, 0));   // left screen
    QCOMPARE(image.pixel(39, 79), qRgb(255, 0, 0));   // its bottom-right corner
    QCOMPARE(qAlpha(image.pixel(10, 120)), 0);        // below the left screen: no screen
    QCOMPARE(qAlpha(image.pixel(39, 80)), 0);
    QCOMPARE(image.pixel(40, 140), qRgb(0, 0, 255));  // right screen
}

void TestZorScreenManagerTwoScreens::singleScreenGrab()
{
    const QImage image = ZorScreenManager::instance()->grabScreen(QRect(700, 500, 30, 20), false).toImage();
    QCOMPARE(image.size(), QSize(30, 20));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 255));
}

void TestZorScreenManagerTwoScreens::gapOnlyGrabIsTransparent()
{
    const QImage image = ZorScreenManager::instance()->grabScreen(QRect(100, 500, 20, 20), false).toImage();
    QCOMPARE(image.size(), QSize(20, 20));
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
}

void TestZorScreenManagerTwoScreens::refusedPartMakesWholeGrabNull()
{
    ScreenCaptureProtection *guard = ScreenCaptureProtection::instance();
    guard->setSuspended(ScreenCaptureProtection::ScreenLocked, true);
    QVERIFY(ZorScreenManager::instance()->grabScreen(QRect(600, 400, 100, 150), false).isNull());
    guard->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(guard->isAvailable(), 15000);
    QVERIFY(!ZorScreenManager::instance()->grabScreen(QRect(600, 400, 100, 150), false).isNull());
}

void TestZorScreenManagerTwoScreens::screenAtNearest_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("screen");
    QTest::newRow("gap, nearer right") << QPoint(620, 560) << 1;
    QTest::newRow("gap, nearer left") << QPoint(100, 485) << 0;
    QTest::newRow("tie goes to the first") << QPoint(630, 489) << 0;
    QTest::newRow("right edge pixel") << QPoint(1439, 599) << 1;
}

void TestZorScreenManagerTwoScreens::screenAtNearest()
{
    QFETCH(QPoint, point);
    QFETCH(int, screen);
    ZorScreenManager *manager = ZorScreenManager::instance();
    QCOMPARE(manager->screenAt(point, true, true), manager->screenList().at(screen));
}

int main(int argc, char **argv)
{
    if (!xvfb().start("1440x600x24")) {
        qWarning("could not start a private Xvfb");
        return 1;
    }
    qputenv("DISPLAY", xvfb().display);
    if (!xrandr({"--setmonitor", "LEFT", "640/169x480/127+0+0", "none"})
        || !xrandr({"--setmonitor", "RIGHT", "800/211x600/159+640+0", "none"})) {
        qWarning("xrandr failed");
        return 1;
    }
    // Switching the output off drops its own monitor; the root keeps its size
    // (xrandr's attempt to shrink it fails, which is fine).
    xrandr({"--output", "screen", "--off"});
    paintScreens();
    QApplication app(argc, argv);
    TestZorScreenManagerTwoScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorscreenmanager_twoscreens.moc"
