// The fixed-screen desktop that capture tests run on: the manager lists the
// screens, and grabs, within one screen or across both, return the pattern.
#include "zorscreenmanager.h"
#include "zorscreenstreamer.h"
#include "zortestscreens.h"

#include <QGuiApplication>
#include <QThread>
#include <QtTest>

class TestZorFixedScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZorTestScreens::installStandard(); }
    void cleanupTestCase() { ZorTestScreens::uninstall(); }

    void listsScreens()
    {
        ZorScreenManager *manager = ZorScreenManager::instance();
        QCOMPARE(manager->size(), 2);
        QCOMPARE(manager->wholeRect(), QRect(-200, 0, 500, 200));
        QCOMPARE(manager->primaryScreen().geometry(), ZorTestScreens::leftScreen());
        QCOMPARE(manager->screenAt(QPoint(10, 150), false, true).geometry(), ZorTestScreens::rightScreen());
        QVERIFY(manager->screenAt(QPoint(-10, 150), false, true).isNull());
    }

    void grabs_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::newRow("left screen") << QRect(-190, 5, 50, 40);
        QTest::newRow("right screen") << QRect(250, 150, 50, 50);
        QTest::newRow("across both") << QRect(-60, 20, 120, 70);
    }
    void grabs()
    {
        QFETCH(QRect, rect);
        const QImage grab = ZorScreenManager::instance()->grabScreen(rect, false).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab, ZorTestScreens::expectedImage(rect));
    }

    // The recorder captures on a thread of its own: frames are plain images
    // of the area, also across both screens.
    void streamerOnAnotherThread_data() { grabs_data(); }
    void streamerOnAnotherThread()
    {
        QFETCH(QRect, rect);
        std::unique_ptr<ZorScreenStreamer> streamer(ZorScreenManager::instance()->createScreenStreamer(rect, false));
        QImage frame;
        std::unique_ptr<QThread> thread(QThread::create([&] { streamer->captureTo(frame); }));
        thread->start();
        QVERIFY(thread->wait(5000));
        QCOMPARE(frame.convertToFormat(QImage::Format_RGB32), ZorTestScreens::expectedImage(rect));
    }

    void screensDiffer()
    {
        QVERIFY(ZorTestScreens::pixelAt(QPoint(-1, 0)) != ZorTestScreens::pixelAt(QPoint(0, 0)));
        QVERIFY(ZorTestScreens::pixelAt(QPoint(5, 5)) != ZorTestScreens::pixelAt(QPoint(6, 5)));
        QCOMPARE(ZorTestScreens::expectedSceneImage(QRect(200, 0, 10, 10)), ZorTestScreens::expectedImage(QRect(0, 0, 10, 10)));
    }
};

QTEST_MAIN(TestZorFixedScreens)
#include "test_zorfixedscreens.moc"
