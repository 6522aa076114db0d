// The window placement helpers on a known screen list (the fixed test
// screens: a left one of 200x100 at -200,0, primary, and a right one of
// 300x200 at 0,0): the monitor at a point, under the most of a rectangle, by
// name, and a window centred on a monitor's available area.
#include "zoravailablearea_p.h"
#include "zormonitors.h"
#include "zortestscreens.h"

#include <QWidget>
#include <QtTest>

class TestZorMonitors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZorTestScreens::installStandard(); }
    void cleanupTestCase() { ZorTestScreens::uninstall(); }

    // Generated rows: areas of common screens, whole and less a panel, beside
    // another monitor, at ratios Qt is set to. A window Qt places on the
    // area (its corner and its size each rounded to device pixels) stays
    // inside the device area, and the area loses less than a logical pixel
    // on each side.
    void availableInsideDevicePixels_data()
    {
        QTest::addColumn<QRect>("native");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<double>("ratio");
        const QList<QPair<QRect, QPoint>> areas{
            {QRect(0, 0, 1920, 1200), QPoint(0, 0)},      {QRect(0, 0, 1920, 1080), QPoint(0, 0)},
            {QRect(0, 27, 1920, 1173), QPoint(0, 0)},     {QRect(1920, 0, 1080, 1920), QPoint(1920, 0)},
            {QRect(1920, 0, 1080, 1873), QPoint(1920, 0)}, {QRect(0, 0, 1366, 768), QPoint(0, 0)},
            {QRect(2561, 33, 1277, 1007), QPoint(2560, 0)}};
        for (const auto &area : areas) {
            for (double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
                const QRect &r = area.first;
                QTest::addRow("%dx%d+%d+%d at %g", r.width(), r.height(), r.x(), r.y(), ratio)
                    << r << area.second << ratio;
            }
        }
    }
    void availableInsideDevicePixels()
    {
        QFETCH(QRect, native);
        QFETCH(QPoint, origin);
        QFETCH(double, ratio);
        const QRect inside = zorLogicalInside(native, origin, origin, ratio);
        QVERIFY(!inside.isEmpty());
        const QPoint corner(origin.x() + qRound((inside.x() - origin.x()) * ratio),
                            origin.y() + qRound((inside.y() - origin.y()) * ratio));
        const QRect placed(corner, QSize(qRound(inside.width() * ratio), qRound(inside.height() * ratio)));
        QVERIFY2(native.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x()).arg(placed.y())
                                                         .arg(placed.width()).arg(placed.height())));
        const QRectF exact(origin.x() + (native.x() - origin.x()) / ratio, origin.y() + (native.y() - origin.y()) / ratio,
                           native.width() / ratio, native.height() / ratio);
        QVERIFY(inside.x() - exact.x() < 1.0 && inside.y() - exact.y() < 1.0);
        // Two logical pixels: one each of rounding inwards and of the size
        // given up to the corner's rounding.
        QVERIFY(exact.right() - (inside.x() + inside.width()) < 2.0);
        QVERIFY(exact.bottom() - (inside.y() + inside.height()) < 2.0);
        if (ratio == 1.0)
            QCOMPARE(inside, native);
    }

    void primaryFirst()
    {
        const QList<ZorMonitor> monitors = ZorMonitors::all();
        QCOMPARE(monitors.size(), 2);
        QCOMPARE(monitors.first().geometry, ZorTestScreens::leftScreen());
        QCOMPARE(ZorMonitors::primary().geometry, ZorTestScreens::leftScreen());
        QCOMPARE(ZorMonitors::named(monitors.last().name).geometry, ZorTestScreens::rightScreen());
        QVERIFY(ZorMonitors::named(QStringLiteral("no such monitor")).isNull());
    }

    void atPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("monitor");
        QTest::newRow("on the left") << QPoint(-10, 50) << ZorTestScreens::leftScreen();
        QTest::newRow("on the right") << QPoint(10, 150) << ZorTestScreens::rightScreen();
        QTest::newRow("below the right, nearest") << QPoint(250, 900) << ZorTestScreens::rightScreen();
        QTest::newRow("left of the left, nearest") << QPoint(-900, 10) << ZorTestScreens::leftScreen();
    }
    void atPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, monitor);
        QCOMPARE(ZorMonitors::at(point).geometry, monitor);
    }

    void holdingMost_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("monitor");
        // Its centre on the left, most of it on the right.
        QTest::newRow("across the seam") << QRect(-50, 0, 90, 200) << ZorTestScreens::rightScreen();
        QTest::newRow("all on the left") << QRect(-150, 20, 60, 50) << ZorTestScreens::leftScreen();
        QTest::newRow("on none") << QRect(-600, 20, 60, 50) << ZorTestScreens::leftScreen();
    }
    void holdingMost()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, monitor);
        QCOMPARE(ZorMonitors::holdingMost(rect).geometry, monitor);
    }

    void centredTopLeft_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("fits") << QSize(100, 50) << QRect(0, 0, 300, 200) << QPoint(100, 75);
        QTest::newRow("odd room") << QSize(99, 49) << QRect(-200, 0, 200, 200) << QPoint(-150, 75);
        QTest::newRow("larger than the area") << QSize(400, 300) << QRect(0, 0, 300, 200) << QPoint(0, 0);
    }
    void centredTopLeft()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, topLeft);
        QCOMPARE(ZorMonitors::centredTopLeft(size, area), topLeft);
    }

    void placeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("monitor");
        QTest::addColumn<QPointF>("share");
        QTest::newRow("plain") << "DUMMY1;0.5000;0.2500" << "DUMMY1" << QPointF(0.5, 0.25);
        QTest::newRow("a separator in the name") << "A;B;1;0" << "A;B" << QPointF(1, 0);
        QTest::newRow("a share past the edge") << "DUMMY1;1.5;0" << QString() << QPointF();
        QTest::newRow("not a number") << "DUMMY1;x;0" << QString() << QPointF();
        QTest::newRow("no name") << ";0;0" << QString() << QPointF();
        QTest::newRow("empty") << "" << QString() << QPointF();
    }
    void placeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, monitor);
        QFETCH(QPointF, share);
        const ZorMonitorPlace place = ZorMonitorPlace::fromText(text);
        QCOMPARE(place.monitor, monitor);
        QCOMPARE(place.share, share);
        if (!place.isNull())
            QCOMPARE(ZorMonitorPlace::fromText(place.toText()).share, place.share);
    }

    // A window's place on its monitor brings it back at the same share of
    // the room that monitor leaves it, at another size too; on a monitor
    // that is gone there is no place to go.
    void placeOnMonitor_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QSize>("later");
        QTest::addColumn<QPoint>("topLeft");
        const QRect right = ZorTestScreens::rightScreen();
        QTest::newRow("middle, same size") << QRect(100, 50, 100, 100) << QSize(100, 100) << QPoint(100, 50);
        // Half the room across, half down: the same at half the size.
        QTest::newRow("middle, half the size") << QRect(100, 50, 100, 100) << QSize(50, 50) << QPoint(125, 75);
        QTest::newRow("half off the bottom: kept on") << QRect(100, 150, 100, 100) << QSize(100, 100)
                                                       << QPoint(100, 100);
        QTest::newRow("wider than the monitor") << QRect(0, 0, 400, 50) << QSize(400, 50) << QPoint(right.left(), 0);
    }
    void placeOnMonitor()
    {
        QFETCH(QRect, window);
        QFETCH(QSize, later);
        QFETCH(QPoint, topLeft);
        const ZorMonitorPlace place = ZorMonitors::placeOf(window);
        QCOMPARE(place.monitor, ZorMonitors::holdingMost(window).name);
        QPoint at;
        QVERIFY(ZorMonitors::topLeftAt(place, later, &at));
        QCOMPARE(at, topLeft);
        QVERIFY(!ZorMonitors::topLeftAt({QStringLiteral("gone"), place.share}, later, &at));
    }

    void keptOnMonitor_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("kept");
        QTest::newRow("on a monitor") << QPoint(10, 10) << QPoint(10, 10);
        QTest::newRow("half off the right monitor's bottom") << QPoint(100, 180) << QPoint(100, 150);
        QTest::newRow("below every monitor, nearest the right one") << QPoint(250, 900) << QPoint(250, 150);
        QTest::newRow("left of every monitor") << QPoint(-900, 10) << QPoint(-200, 10);
    }
    void keptOnMonitor()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, kept);
        QCOMPARE(ZorMonitors::keptOnMonitor(stored, QSize(50, 50)), kept);
    }

    // Before it shows, a window has no frame: its own size is centred.
    void centresOnPointerMonitor()
    {
        QCursor::setPos(QPoint(250, 20));
        if (QCursor::pos() != QPoint(250, 20))
            QSKIP("the platform does not move the pointer");
        QWidget window;
        window.resize(500, 100);
        ZorMonitors::centreOnPointerMonitor(&window);
        const QRect area = ZorMonitors::at(QPoint(250, 20)).available;
        QCOMPARE(window.size(), QSize(area.width(), 100));
        QCOMPARE(window.pos(), QPoint(area.left(), area.top() + (area.height() - 100) / 2));
    }
};

QTEST_MAIN(TestZorMonitors)
#include "test_zormonitors.moc"
