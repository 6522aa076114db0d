#include "zorgesturewarp.h"

#include <QGestureEvent>
#include <QPinchGesture>
#include <QTouchDevice>
#include <QTouchEvent>
#include <QWidget>
#include <QtTest>

namespace {

class Host : public QWidget, public ZorGestureWarp
{
public:
    Host()
    {
        setClock([this] { return now; });
    }
    bool ZorGestureWarpPinchTriggered(QPinchGesture *) override
    {
        ++pinches;
        return true;
    }
    bool ZorGestureWarpTwoPointDoubleTapTriggered(QPointF midpoint) override
    {
        taps.append(midpoint);
        return true;
    }

    qint64 now = 1000000;
    int pinches = 0;
    QVector<QPointF> taps;
};

QTouchEvent release(const QList<QPointF> &positions)
{
    QList<QTouchEvent::TouchPoint> points;
    int id = 0;
    for (const QPointF &pos : positions) {
        QTouchEvent::TouchPoint point(id++);
        point.setPos(pos);
        point.setState(Qt::TouchPointReleased);
        points.append(point);
    }
    return QTouchEvent(QEvent::TouchEnd, nullptr, Qt::NoModifier, Qt::TouchPointReleased, points);
}

} // namespace

class TestZorGestureWarp : public QObject
{
    Q_OBJECT
private slots:
    void doubleTap_data();
    void doubleTap();
    void otherFingerCountsAreConsumedOnly_data();
    void otherFingerCountsAreConsumedOnly();
    void pinchRightAfterTapIsSwallowed_data();
    void pinchRightAfterTapIsSwallowed();
    void initOnlyForWidgets();
};

void TestZorGestureWarp::doubleTap_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("taps");
    QTest::newRow("150 ms") << 150 << 1;
    QTest::newRow("250 ms") << 250 << 0;
}

void TestZorGestureWarp::doubleTap()
{
    QFETCH(int, gap);
    QFETCH(int, taps);
    Host host;
    QTouchEvent first = release({{0, 0}, {10, 10}});
    QVERIFY(host.ZorGestureWarpObjectEvent(&first));
    QCOMPARE(host.taps.size(), 0); // the first release never triggers
    host.now += gap;
    QTouchEvent second = release({{20, 20}, {40, 60}});
    QVERIFY(host.ZorGestureWarpObjectEvent(&second));
    QCOMPARE(host.taps.size(), taps);
    if (taps)
        QCOMPARE(host.taps.first(), QPointF(30, 40));
}

void TestZorGestureWarp::otherFingerCountsAreConsumedOnly_data()
{
    QTest::addColumn<int>("fingers");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

void TestZorGestureWarp::otherFingerCountsAreConsumedOnly()
{
    QFETCH(int, fingers);
    Host host;
    QList<QPointF> points;
    for (int i = 0; i < fingers; ++i)
        points.append(QPointF(i, i));
    for (int round = 0; round < 2; ++round) {
        QTouchEvent event = release(points);
        QVERIFY(host.ZorGestureWarpObjectEvent(&event));
        host.now += 50;
    }
    QVERIFY(host.taps.isEmpty());
}

void TestZorGestureWarp::pinchRightAfterTapIsSwallowed_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("pinches");
    QTest::newRow("50 ms") << 50 << 0;
    QTest::newRow("120 ms") << 120 << 1;
}

void TestZorGestureWarp::pinchRightAfterTapIsSwallowed()
{
    QFETCH(int, gap);
    QFETCH(int, pinches);
    Host host;
    QTouchEvent tap = release({{0, 0}, {10, 10}});
    host.ZorGestureWarpObjectEvent(&tap);
    host.now += gap;
    QPinchGesture pinch;
    QGestureEvent event(QList<QGesture *>{&pinch});
    QVERIFY(host.ZorGestureWarpObjectEvent(&event));
    QCOMPARE(host.pinches, pinches);
    QGestureEvent empty(QList<QGesture *>{});
    QVERIFY(!host.ZorGestureWarpObjectEvent(&empty));
}

void TestZorGestureWarp::initOnlyForWidgets()
{
    Host host;
    host.ZorGestureWarpInit(&host);
    QVERIFY(host.testAttribute(Qt::WA_AcceptTouchEvents));
    QObject plain;
    host.ZorGestureWarpInit(&plain);
    host.ZorGestureWarpInit(nullptr);
    QEvent other(QEvent::MouseMove);
    QVERIFY(!host.ZorGestureWarpObjectEvent(&other));
}

QTEST_MAIN(TestZorGestureWarp)
#include "test_zorgesturewarp.moc"
