// The frozen desktop of a capture and the rectangle animation.
#include "rectanimationtimer.h"
#include "screenshotbglayer.h"
#include "zorscreenmanager.h"
#include "zortestscreens.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

class TestScreenShotBgLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ZorTestScreens::uninstall(); }

    void layerPlacesDesktopAtSceneOrigin()
    {
        ZorTestScreens::install({QRect(-1440, 0, 1440, 900), QRect(0, 0, 300, 200)});
        QGraphicsScene scene;
        auto *layer = new ScreenShotBgLayer;
        scene.addItem(layer);
        layer->syncScreens(true);
        QCOMPARE(layer->pos(), QPointF(1440, 0));
        QCOMPARE(layer->screenItems().size(), 2);
        QCOMPARE(layer->screenItems().at(0)->mapToScene(QPointF(-1440, 0)), QPointF(0, 0));
        QCOMPARE(layer->screenItems().at(1)->sceneBoundingRect(), QRectF(1440, 0, 300, 200));
    }

    void sceneShowsFrozenScreens()
    {
        ZorTestScreens::installStandard();
        QGraphicsScene scene;
        auto *layer = new ScreenShotBgLayer;
        scene.addItem(layer);
        layer->syncScreens(true);
        const QRect sceneRect(150, 10, 120, 80); // across both screens
        QImage image(sceneRect.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), QRectF(sceneRect));
        painter.end();
        QCOMPARE(image, ZorTestScreens::expectedSceneImage(sceneRect));
    }

    // A screen that goes away keeps its item, but its old picture is dropped.
    void removedScreenLeavesNoPicture()
    {
        ZorTestScreens::installStandard();
        QGraphicsScene scene;
        auto *layer = new ScreenShotBgLayer;
        scene.addItem(layer);
        layer->syncScreens(true);
        ScreenPixmapItem *second = layer->screenItems().at(1);
        QVERIFY(!second->pixmap().isNull());

        ZorTestScreens::install({ZorTestScreens::leftScreen()});
        layer->syncScreens(true);
        QCOMPARE(layer->screenItems().size(), 2);
        QCOMPARE(layer->screenItems().at(1), second);
        QVERIFY(second->pixmap().isNull());
        QVERIFY(!second->isVisible());
        QCOMPARE(layer->pos(), QPointF(200, 0));

        ZorTestScreens::installStandard();
        layer->syncScreens(true);
        QVERIFY(second->isVisible());
        QVERIFY(!second->pixmap().isNull());
    }

    void failedGrabLeavesNullPicture()
    {
        ZorTestScreens::installStandard();
        ScreenPixmapItem item;
        item.setScreenRect(QRect(0, 0, 10, 10));
        item.syncPixmap(ZorScreen());
        QVERIFY(item.pixmap().isNull());
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        item.paint(&painter, nullptr, nullptr);
        painter.end();
        QCOMPARE(image.pixel(5, 5), qRgb(0, 0, 0));
    }
};

class TestRectAnimationTimer : public QObject
{
    Q_OBJECT
private:
    qint64 m_now = 0;

    void makeTimer(RectAnimationTimer &timer)
    {
        m_now = 1000;
        timer.setClock([this] { return m_now; });
    }

private Q_SLOTS:
    void movesWithEaseOut()
    {
        RectAnimationTimer timer;
        makeTimer(timer);
        QSignalSpy spy(&timer, &RectAnimationTimer::rectChanged);
        timer.animateTo(QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 17);
        QCOMPARE(spy.count(), 0);
        m_now += 60;
        timer.tick();
        // Half the time, three quarters of the way.
        QCOMPARE(spy.last().first().toRectF(), QRectF(75, 0, 100, 100));
        m_now += 60;
        timer.tick();
        QCOMPARE(spy.last().first().toRectF(), QRectF(100, 0, 100, 100));
        QVERIFY(!timer.isActive());
    }

    // A new target 60 ms in turns from where the rectangle is and arrives
    // when the first 120 ms are over.
    void retargetEndsAtFirstDeadline()
    {
        RectAnimationTimer timer;
        makeTimer(timer);
        QSignalSpy spy(&timer, &RectAnimationTimer::rectChanged);
        timer.animateTo(QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100));
        m_now += 60;
        timer.tick();
        const QRectF now = spy.last().first().toRectF();
        timer.animateTo(now, QRectF(0, 100, 100, 100));
        QVERIFY(timer.isActive());
        m_now += 1;
        timer.tick();
        const QRectF justAfter = spy.last().first().toRectF();
        QVERIFY(qAbs(justAfter.x() - now.x()) < 5 && qAbs(justAfter.y() - now.y()) < 5);
        m_now += 30;
        timer.tick();
        QVERIFY(timer.isActive());
        QVERIFY(spy.last().first().toRectF() != QRectF(0, 100, 100, 100));
        m_now = 1120;
        timer.tick();
        QCOMPARE(spy.last().first().toRectF(), QRectF(0, 100, 100, 100));
        QVERIFY(!timer.isActive());
    }

    void sameTargetWhileMovingChangesNothing()
    {
        RectAnimationTimer timer;
        makeTimer(timer);
        QSignalSpy spy(&timer, &RectAnimationTimer::rectChanged);
        timer.animateTo(QRectF(0, 0, 10, 10), QRectF(50, 50, 10, 10));
        m_now += 50;
        timer.animateTo(QRectF(20, 20, 10, 10), QRectF(50, 50, 10, 10));
        QCOMPARE(spy.count(), 0);
        m_now = 1120;
        timer.tick();
        QCOMPARE(spy.last().first().toRectF(), QRectF(50, 50, 10, 10));
        QVERIFY(!timer.isActive());
    }

    void jumpsFromEmptyRect()
    {
        RectAnimationTimer timer;
        makeTimer(timer);
        QSignalSpy spy(&timer, &RectAnimationTimer::rectChanged);
        timer.animateTo(QRectF(), QRectF(5, 5, 20, 20));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toRectF(), QRectF(5, 5, 20, 20));
        QVERIFY(!timer.isActive());
    }

    void snapToEmptyTargetEmitsNothing()
    {
        RectAnimationTimer timer;
        makeTimer(timer);
        QSignalSpy spy(&timer, &RectAnimationTimer::rectChanged);
        timer.animateTo(QRectF(0, 0, 10, 10), QRectF(0, 0, 0, 0));
        QVERIFY(timer.isActive());
        timer.snapToTarget();
        QVERIFY(!timer.isActive());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(timer.progress(), 1.0);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestScreenShotBgLayer layer;
        status |= QTest::qExec(&layer, argc, argv);
    }
    {
        TestRectAnimationTimer timer;
        status |= QTest::qExec(&timer, argc, argv);
    }
    return status;
}
#include "test_screenshotbglayer.moc"
