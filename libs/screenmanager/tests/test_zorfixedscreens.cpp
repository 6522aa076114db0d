// The fixed-screen desktop that capture tests run on: the manager lists the
// screens, and grabs, within one screen or across both, return the pattern.
#include "zorscreenmanager.h"
#include "zorscreenstreamer.h"
#include "zortestscreens.h"

#include <QGuiApplication>
#include <QThread>

#include <memory>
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
        // At pixel ratio 1 device pixels are the points.
        const QImage device = ZorScreenManager::instance()->grabScreenDeviceImage(rect, false);
        QCOMPARE(device.convertToFormat(QImage::Format_RGB32), ZorTestScreens::expectedImage(rect));
    }

    // On a scaled screen a rectangle of device pixels no logical rectangle
    // holds (odd edges at ratio 2) is grabbed and streamed pixel for pixel.
    void deviceGrabsOnScaledScreens_data()
    {
        QTest::addColumn<QSize>("points");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("device");
        QTest::newRow("ratio 1.5") << QSize(534, 400) << 1.5 << QRect(161, 121, 603, 441);
        QTest::newRow("ratio 2") << QSize(400, 300) << 2.0 << QRect(161, 121, 603, 441);
        QTest::newRow("ratio 2, at the far corner") << QSize(400, 300) << 2.0 << QRect(797, 599, 3, 1);
    }
    void deviceGrabsOnScaledScreens()
    {
        QFETCH(QSize, points);
        QFETCH(double, ratio);
        QFETCH(QRect, device);
        ZorTestScreens::installScaled(points, ratio);
        ZorScreenManager *manager = ZorScreenManager::instance();
        const QImage whole = manager->grabScreenDeviceImage(QRect(), false);
        const QImage grab = manager->grabScreenDeviceImage(device, false);
        std::unique_ptr<ZorScreenStreamer> streamer(manager->createScreenStreamer(device, false));
        QImage frame;
        streamer->captureTo(frame);
        ZorTestScreens::installStandard();
        QCOMPARE(whole.size(), points * ratio);
        QCOMPARE(grab.size(), device.size());
        QCOMPARE(grab.devicePixelRatio(), ratio);
        QCOMPARE(grab, whole.copy(device));
        QCOMPARE(frame, whole.copy(device));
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
