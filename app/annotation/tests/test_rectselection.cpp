#include "rectselection.h"

#include <QtTest>

namespace {
constexpr int T = RectSelection::HandleTop;
constexpr int B = RectSelection::HandleBottom;
constexpr int L = RectSelection::HandleLeft;
constexpr int R = RectSelection::HandleRight;
constexpr int In = RectSelection::HandleInside;
constexpr int Out = RectSelection::HandleOutside;
} // namespace

class TestRectSelection : public QObject
{
    Q_OBJECT

private slots:
    void hitTest_data();
    void hitTest();
    void dragStart_data();
    void dragStart();
    void dragMove_data();
    void dragMove();
    void cursor_data();
    void cursor();
    void clearRunsCallback();
};

void TestRectSelection::hitTest_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("expected");

    const QRectF r(100, 100, 200, 100);
    QTest::newRow("top-left corner") << r << 0 << QPointF(100, 100) << (T | L);
    QTest::newRow("top edge") << r << 0 << QPointF(200, 100) << T;
    QTest::newRow("bottom edge") << r << 0 << QPointF(200, 200) << B;
    QTest::newRow("left edge") << r << 0 << QPointF(100, 150) << L;
    QTest::newRow("right edge") << r << 0 << QPointF(300, 150) << R;
    QTest::newRow("bottom-right corner") << r << 0 << QPointF(300, 200) << (B | R);
    QTest::newRow("top-right corner outside") << r << 0 << QPointF(305, 95) << (T | R);
    QTest::newRow("band reaches 8 outside") << r << 0 << QPointF(92, 150) << L;
    QTest::newRow("beyond the band") << r << 0 << QPointF(91, 150) << Out;
    QTest::newRow("band reaches 8 inside") << r << 0 << QPointF(108, 150) << L;
    QTest::newRow("inside") << r << 0 << QPointF(200, 150) << In;
    QTest::newRow("outside") << r << 0 << QPointF(50, 50) << Out;
    QTest::newRow("disabled edge inside") << r << L << QPointF(102, 150) << In;
    QTest::newRow("disabled edge outside") << r << L << QPointF(95, 150) << Out;
    QTest::newRow("disabled edge keeps the other of a corner") << r << L << QPointF(100, 100) << T;
    QTest::newRow("disabled inside still reported") << r << In << QPointF(200, 150) << In;
    QTest::newRow("empty rectangle") << QRectF() << 0 << QPointF(0, 0) << Out;
    QTest::newRow("thin rectangle takes the nearer edge") << QRectF(0, 0, 100, 4) << 0 << QPointF(50, 3) << B;
}

void TestRectSelection::hitTest()
{
    QFETCH(QRectF, rect);
    QFETCH(int, disabled);
    QFETCH(QPointF, point);
    QFETCH(int, expected);
    RectSelection s;
    s.setRect(rect);
    s.disabledHandles = disabled;
    QCOMPARE(s.hitTest(point), expected);
}

void TestRectSelection::dragStart_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("active");
    QTest::addColumn<QRectF>("after");

    const QRectF r(100, 100, 200, 100);
    QTest::newRow("empty becomes 1x1 dragged by its top-left")
        << QRectF() << 0 << 0 << QPointF(10, 20) << (T | L) << QRectF(10, 20, 1, 1);
    QTest::newRow("edge under the point") << r << 0 << 0 << QPointF(300, 150) << R << r;
    QTest::newRow("inside moves") << r << 0 << 0 << QPointF(200, 150) << In << r;
    QTest::newRow("given handle wins") << r << 0 << (B | R) << QPointF(200, 150) << (B | R) << r;
    QTest::newRow("outside above-left grows to the point")
        << r << 0 << 0 << QPointF(50, 40) << (T | L) << QRectF(50, 40, 250, 160);
    QTest::newRow("outside right grows one edge")
        << r << 0 << 0 << QPointF(400, 150) << R << QRectF(100, 100, 300, 100);
    QTest::newRow("outside below grows one edge")
        << r << 0 << 0 << QPointF(200, 260) << B << QRectF(100, 100, 200, 160);
    QTest::newRow("disabled inside does not drag") << r << In << 0 << QPointF(200, 150) << 0 << r;
    // A pin's content rectangle: a press beside it never grows it.
    QTest::newRow("pin: outside disabled does not grow") << r << Out << 0 << QPointF(50, 40) << 0 << r;
    QTest::newRow("pin: its edges still drag") << r << Out << 0 << QPointF(300, 150) << R << r;
}

void TestRectSelection::dragStart()
{
    QFETCH(QRectF, rect);
    QFETCH(int, disabled);
    QFETCH(int, handle);
    QFETCH(QPointF, point);
    QFETCH(int, active);
    QFETCH(QRectF, after);
    RectSelection s;
    s.setRect(rect);
    s.disabledHandles = disabled;
    QCOMPARE(s.dragStart(handle, point), active);
    QCOMPARE(s.activeHandle, active);
    QCOMPARE(s.rect(), after);
}

void TestRectSelection::dragMove_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QString>("modifiers"); // a: axis lock, s: square, t: translate, m: symmetric
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<int>("activeAfter");

    const QRectF r(100, 100, 200, 100);
    const QRectF none;
    QTest::newRow("right edge out") << r << QPointF(300, 150) << QPointF(350, 170) << "" << -1.0 << none
                                    << QRectF(100, 100, 250, 100) << R;
    QTest::newRow("bottom-right corner") << r << QPointF(300, 200) << QPointF(320, 260) << "" << -1.0 << none
                                         << QRectF(100, 100, 220, 160) << (B | R);
    QTest::newRow("left edge crosses the right: the last column stays")
        << r << QPointF(100, 150) << QPointF(350, 150) << "" << -1.0 << none << QRectF(299, 100, 51, 100) << R;
    QTest::newRow("1x1 dragged right and down keeps the pressed pixel")
        << QRectF() << QPointF(10, 10) << QPointF(111, 61) << "" << -1.0 << none << QRectF(10, 10, 101, 51)
        << (B | R);
    QTest::newRow("1x1 dragged left and up keeps the pressed pixel")
        << QRectF() << QPointF(50, 50) << QPointF(20, 30) << "" << -1.0 << none << QRectF(20, 30, 31, 21) << (T | L);
    QTest::newRow("move") << r << QPointF(200, 150) << QPointF(230, 140) << "" << -1.0 << none
                          << QRectF(130, 90, 200, 100) << In;
    QTest::newRow("move keeps to the dominant axis") << r << QPointF(200, 150) << QPointF(230, 140) << "a" << -1.0
                                                     << none << QRectF(130, 100, 200, 100) << In;
    QTest::newRow("move stays inside the bounds") << r << QPointF(200, 150) << QPointF(0, 500) << "" << -1.0
                                                  << QRectF(0, 0, 400, 300) << QRectF(0, 200, 200, 100) << In;
    QTest::newRow("resize stops at the bounds") << r << QPointF(300, 150) << QPointF(900, 150) << "" << -1.0
                                                << QRectF(0, 0, 400, 300) << QRectF(100, 100, 300, 100) << R;
    QTest::newRow("square corner") << r << QPointF(300, 200) << QPointF(400, 210) << "s" << -1.0 << none
                                   << QRectF(100, 100, 300, 300) << (B | R);
    QTest::newRow("aspect on a vertical edge") << r << QPointF(200, 200) << QPointF(200, 250) << "" << 2.0 << none
                                               << QRectF(100, 100, 300, 150) << B;
    QTest::newRow("translate during a resize") << r << QPointF(300, 150) << QPointF(310, 160) << "t" << -1.0 << none
                                               << QRectF(110, 110, 200, 100) << R;
    QTest::newRow("symmetric about the centre") << r << QPointF(300, 150) << QPointF(320, 150) << "m" << -1.0 << none
                                                << QRectF(80, 100, 240, 100) << R;
}

void TestRectSelection::dragMove()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, start);
    QFETCH(QPointF, to);
    QFETCH(QString, modifiers);
    QFETCH(double, aspect);
    QFETCH(QRectF, bounds);
    QFETCH(QRectF, expected);
    QFETCH(int, activeAfter);
    RectSelection s;
    s.setRect(rect);
    s.aspectRatio = aspect;
    QVERIFY(s.dragStart(0, start) != 0);
    s.dragMove(modifiers.contains('a'), modifiers.contains('s'), modifiers.contains('t'), modifiers.contains('m'), to,
               bounds);
    QCOMPARE(s.rect(), expected);
    QCOMPARE(s.activeHandle, activeAfter);
    s.dragEnd(to);
    QCOMPARE(s.activeHandle, 0);
}

void TestRectSelection::cursor_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("disabled");
    QTest::addColumn<int>("shape");
    QTest::newRow("top") << T << 0 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << B << 0 << int(Qt::SizeVerCursor);
    QTest::newRow("left") << L << 0 << int(Qt::SizeHorCursor);
    QTest::newRow("right") << R << 0 << int(Qt::SizeHorCursor);
    QTest::newRow("top-left") << (T | L) << 0 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << (B | R) << 0 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-left") << (B | L) << 0 << int(Qt::SizeBDiagCursor);
    QTest::newRow("top-right") << (T | R) << 0 << int(Qt::SizeBDiagCursor);
    QTest::newRow("inside") << In << 0 << int(Qt::SizeAllCursor);
    QTest::newRow("outside") << Out << 0 << int(Qt::BitmapCursor);
    QTest::newRow("nothing") << 0 << 0 << int(Qt::ArrowCursor);
    QTest::newRow("disabled inside") << In << In << int(Qt::ForbiddenCursor);
}

void TestRectSelection::cursor()
{
    QFETCH(int, flags);
    QFETCH(int, disabled);
    QFETCH(int, shape);
    RectSelection s;
    s.disabledHandles = disabled;
    QCOMPARE(int(s.cursorFor(flags).shape()), shape);
}

void TestRectSelection::clearRunsCallback()
{
    RectSelection s;
    int calls = 0;
    s.changed = [&calls] { ++calls; };
    s.setRect(QRectF(1, 2, 3, 4));
    s.dragStart(0, QPointF(2, 3));
    QCOMPARE(calls, 0);
    s.clear();
    QCOMPARE(calls, 1);
    QCOMPARE(s.rect(), QRectF());
    QCOMPARE(s.activeHandle, 0);
}

QTEST_MAIN(TestRectSelection)
#include "test_rectselection.moc"
