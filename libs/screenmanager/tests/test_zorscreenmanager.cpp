#include "screencaptureprotection.h"
#include "zorcursorpixmap.h"
#include "zorscreenmanager.h"
#include "zorscreenstreamer.h"
#include "zortestwindow.h"
#include "zortesttime.h"

#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

void saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name);
}

// The guard blocks all access for a while after a failed grab; tests that
// provoke one wait it out on the real clock, without sleeping.
void waitUntilGuardAvailable()
{
    ZOR_TRY_VERIFY_WITH_TIMEOUT(ScreenCaptureProtection::instance()->isAvailable(), 8000);
}

} // namespace

class TestZorScreenManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenListFromRandr();
    void grabsRedWindowExactly();
    void invalidRectGrabsWholeDesktop();
    void rectOutsideDesktopIsNull();
    void screenAtEdges_data();
    void screenAtEdges();
    void secondInitKeepsConfig();
    void screensSurviveRefresh();
    void qtFallbackEnumerates();
    void cursorFromXFixes();
    void grabWithCursorDrawsIt();
    void streamerFollowsArea();
    void streamerOnItsOwnThread();
    void streamerReportsLostFrames();

private:
    int m_first = 7;
    int m_second = 9;
};

void TestZorScreenManager::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run inside scripts/test-session.sh");
    ZorScreenManager::init(ZorScreenManager::ScreenshotConfig(&m_first, &m_second));
}

void TestZorScreenManager::cleanupTestCase()
{
    ZorScreenManager::release();
    QVERIFY(!ZorScreenManager::isInited());
}

void TestZorScreenManager::screenListFromRandr()
{
    ZorScreenManager *manager = ZorScreenManager::instance();
    QCOMPARE(manager->size(), 1);
    QCOMPARE(manager->wholeRect(), QRect(0, 0, 1280, 800));
    QVERIFY(manager->primaryScreen().isPrimary());
    QCOMPARE(manager->primaryScreen().adapterName(), QString());
    QVERIFY(manager->toString().endsWith("\nAll Rect: (0, 0, 1280, 800)"));
    QVERIFY(manager->toString().startsWith("Screen Count: 1\n"));
}

void TestZorScreenManager::grabsRedWindowExactly()
{
    auto window = zorShowTestWindow(QString(), QRect(100, 100, 200, 100), Qt::red,
                                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect target(100, 100, 200, 100);
    QImage image;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((image = ZorScreenManager::instance()->grabScreen(target, false).toImage(),
                              !image.isNull() && image.pixel(100, 50) == qRgb(255, 0, 0)), 15000);
    saveArtifact(image, "screenmanager-red-window.png");
    QCOMPARE(image.size(), QSize(200, 100));
    QCOMPARE(image.devicePixelRatio(), 1.0);
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(199, 99), qRgb(255, 0, 0));
    // One pixel more on each side is no longer the window.
    const QImage wider = ZorScreenManager::instance()->grabScreen(target.adjusted(-1, -1, 1, 1), false).toImage();
    QCOMPARE(wider.size(), QSize(202, 102));
    QVERIFY(wider.pixel(0, 0) != qRgb(255, 0, 0));
    QCOMPARE(wider.pixel(1, 1), qRgb(255, 0, 0));
}

void TestZorScreenManager::invalidRectGrabsWholeDesktop()
{
    const QPixmap whole = ZorScreenManager::instance()->grabScreen(QRect(), false);
    QCOMPARE(whole.size(), QSize(1280, 800));
}

void TestZorScreenManager::rectOutsideDesktopIsNull()
{
    QVERIFY(ZorScreenManager::instance()->grabScreen(QRect(2000, 2000, 50, 50), false).isNull());
}

void TestZorScreenManager::screenAtEdges_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("findNearest");
    QTest::addColumn<bool>("nullIfNotFound");
    QTest::addColumn<bool>("found");
    QTest::newRow("inside") << QPoint(10, 10) << false << true << true;
    QTest::newRow("bottom-right pixel") << QPoint(1279, 799) << false << true << true;
    QTest::newRow("outside, null") << QPoint(1280, 10) << false << true << false;
    QTest::newRow("outside, primary") << QPoint(1280, 10) << false << false << true;
    QTest::newRow("outside, nearest") << QPoint(-50, -50) << true << true << true;
}

void TestZorScreenManager::screenAtEdges()
{
    QFETCH(QPoint, point);
    QFETCH(bool, findNearest);
    QFETCH(bool, nullIfNotFound);
    QFETCH(bool, found);
    const ZorScreen screen = ZorScreenManager::instance()->screenAt(point, findNearest, nullIfNotFound);
    QCOMPARE(!screen.isNull(), found);
    if (found)
        QCOMPARE(screen, ZorScreenManager::instance()->primaryScreen());
}

void TestZorScreenManager::secondInitKeepsConfig()
{
    int other = 1;
    QTest::ignoreMessage(QtCriticalMsg, "ZorScreenManager::init() called more than once!");
    ZorScreenManager::init(ZorScreenManager::ScreenshotConfig(&other, &other));
    QCOMPARE(ZorScreenManager::instance()->screenshotConfig().first, &m_first);
    QCOMPARE(ZorScreenManager::instance()->screenshotConfig().second, &m_second);
}

void TestZorScreenManager::screensSurviveRefresh()
{
    const ZorScreen kept = ZorScreenManager::instance()->primaryScreen();
    ZorScreenManager::instance()->refresh();
    // The old value still describes and grabs its display.
    QCOMPARE(kept.geometry(), QRect(0, 0, 1280, 800));
    QCOMPARE(kept.grabWindow(0, 0, 10, 10).size(), QSize(10, 10));
    QVERIFY(kept != ZorScreenManager::instance()->primaryScreen());
}

void TestZorScreenManager::qtFallbackEnumerates()
{
    qputenv("ZORBEL_SCREEN_BACKEND", "qt");
    ZorScreenManager::instance()->refresh();
    qunsetenv("ZORBEL_SCREEN_BACKEND");
    const ZorScreen screen = ZorScreenManager::instance()->primaryScreen();
    QCOMPARE(screen.adapterName(), QString("Zorbel Default Adapter"));
    QCOMPARE(ZorScreenManager::instance()->wholeRect(), QRect(0, 0, 1280, 800));
    QCOMPARE(ZorScreenManager::instance()->grabScreen(QRect(5, 5, 20, 10), false).size(), QSize(20, 10));
    ZorScreenManager::instance()->refresh();
    QCOMPARE(ZorScreenManager::instance()->primaryScreen().adapterName(), QString());
}

void TestZorScreenManager::cursorFromXFixes()
{
    QCursor::setPos(400, 300);
    ZOR_TRY_COMPARE(QCursor::pos(), QPoint(400, 300));
    QSharedPointer<ZorCursorPixmap> first = ZorCursorPixmap::GetCursor(QRect());
    QSharedPointer<ZorCursorPixmap> second = ZorCursorPixmap::GetCursor(QRect());
    QCOMPARE(first->pos, QPoint(400, 300));
    QVERIFY(first->rect.isValid());
    QCOMPARE(first->rect.topLeft(), first->pos - first->hotSpot);
    QCOMPARE(first->rect.size(), first->pixmap.size());
    QCOMPARE(first->cursorHash().size(), 64);
    QCOMPARE(first->cursorHash(), second->cursorHash());
    QCOMPARE(first->cursorName(), QString::fromUtf8("未知"));
    // The byte form keeps the shape.
    const QSharedPointer<ZorCursorPixmap> loaded = ZorCursorPixmap::load(first->dump());
    QCOMPARE(loaded->rect, first->rect);
    QCOMPARE(loaded->pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             first->pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestZorScreenManager::grabWithCursorDrawsIt()
{
    auto window = zorShowTestWindow(QString(), QRect(300, 200, 200, 200), Qt::green,
                                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCursor::setPos(400, 300);
    const QRect area(300, 200, 200, 200);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(ZorScreenManager::instance()->grabScreen(area, false).toImage().pixel(100, 100) ==
                                 qRgb(0, 255, 0), 15000);
    const QSharedPointer<ZorCursorPixmap> cursor = ZorCursorPixmap::GetCursor(QRect());
    const QImage plain = ZorScreenManager::instance()->grabScreen(area, false).toImage();
    const QImage withCursor = ZorScreenManager::instance()->grabScreen(area, true).toImage();
    saveArtifact(withCursor, "screenmanager-with-cursor.png");
    QCOMPARE(withCursor.size(), plain.size());
    // Only the cursor's area differs.
    const QRect cursorArea = cursor->rect.translated(-area.topLeft());
    int changedInside = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == withCursor.pixel(x, y))
                continue;
            QVERIFY2(cursorArea.contains(x, y), "pixel changed outside the cursor");
            ++changedInside;
        }
    }
    QVERIFY(changedInside > 0);
}

void TestZorScreenManager::streamerFollowsArea()
{
    std::unique_ptr<ZorScreenStreamer> streamer(
        ZorScreenManager::instance()->createScreenStreamer(QRect(0, 0, 64, 48), false));
    QImage frame;
    streamer->captureTo(frame);
    QCOMPARE(frame.size(), QSize(64, 48));
    streamer->updateArea(QRect(10, 10, 32, 16));
    streamer->captureTo(frame);
    QCOMPARE(frame.size(), QSize(32, 16));
    QVERIFY(streamer->hasFrameChanged());
}

// A capture thread reads its frames on its own connection, cursor included
// on request, while the program's own grabs go on.
void TestZorScreenManager::streamerOnItsOwnThread()
{
    auto window = zorShowTestWindow(QString(), QRect(300, 200, 200, 200), Qt::blue,
                                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCursor::setPos(400, 300);
    const QRect area(300, 200, 200, 200);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(ZorScreenManager::instance()->grabScreenImage(area, false).pixel(10, 10) == qRgb(0, 0, 255), 15000);
    std::unique_ptr<ZorScreenStreamer> streamer(ZorScreenManager::instance()->createScreenStreamer(area, false));
    QImage plain, withCursor;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (int i = 0; i < 20; ++i)
            streamer->captureTo(plain);
        streamer->setWithCursor(true);
        streamer->captureTo(withCursor);
    }));
    thread->start();
    for (int i = 0; i < 20 && !thread->isFinished(); ++i)
        ZorScreenManager::instance()->grabScreenImage(QRect(0, 0, 50, 50), false);
    QVERIFY(thread->wait(10000));
    saveArtifact(withCursor, "screenmanager-streamer-with-cursor.png");
    QCOMPARE(plain.size(), QSize(200, 200));
    QCOMPARE(plain.pixel(100, 100), qRgb(0, 0, 255));
    QCOMPARE(withCursor.size(), plain.size());
    const QSharedPointer<ZorCursorPixmap> cursor = ZorCursorPixmap::GetCursor(QRect());
    const QRect cursorArea = cursor->rect.translated(-area.topLeft());
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == withCursor.pixel(x, y))
                continue;
            QVERIFY2(cursorArea.contains(x, y), "pixel changed outside the cursor");
            ++changed;
        }
    }
    QVERIFY(changed > 0);
}

void TestZorScreenManager::streamerReportsLostFrames()
{
    QSignalSpy interrupted(ScreenCaptureProtection::instance(), &ScreenCaptureProtection::sigCaptureInterrupted);
    std::unique_ptr<ZorScreenStreamer> streamer(
        ZorScreenManager::instance()->createScreenStreamer(QRect(5000, 5000, 10, 10), false));
    QImage frame;
    streamer->captureTo(frame);
    QVERIFY(frame.isNull());
    QCOMPARE(interrupted.count(), 1);
    QVERIFY(!ScreenCaptureProtection::instance()->isAvailable());
    // During the block the report is refused: no second interruption.
    streamer->captureTo(frame);
    QCOMPARE(interrupted.count(), 1);
    waitUntilGuardAvailable();
    streamer->captureTo(frame);
    QCOMPARE(interrupted.count(), 2);
    waitUntilGuardAvailable();
}

QTEST_MAIN(TestZorScreenManager)
#include "test_zorscreenmanager.moc"
