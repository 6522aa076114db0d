#include "zorarrow.h"

#include <QtTest>

#include <cmath>

using namespace ZorArrowDetail;

namespace {
bool near(const QPointF &a, const QPointF &b, double eps = 1e-6)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps;
}
} // namespace

class TestZorArrow : public QObject
{
    Q_OBJECT
private slots:
    void headBounds_data();
    void headBounds();
    void notchedArrowPoints();
    void triangleCorners();
    void emptyHeads_data();
    void emptyHeads();
    void insets_data();
    void insets();
    void shaft_data();
    void shaft();
    void curveThroughRepeatedPoints();
    void curveAngleOutputs();
    void pullOutTriangle_data();
    void pullOutTriangle();
    void helpers();
    void stepping_data();
    void stepping();
};

void TestZorArrow::headBounds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QRectF>("bounds");
    QTest::newRow("dot") << 4 << 0.0 << QRectF(7, 7, 6, 6);
    // A vertical bar through (10, 10), 1.5 * sqrt(2) * W long each way, W wide with round caps.
    QTest::newRow("cross bar") << 8 << 0.0 << QRectF(9, 10 - 1.5 * std::sqrt(2.0) * 2 - 1, 2, 2 * (1.5 * std::sqrt(2.0) * 2 + 1));
    QTest::newRow("diamond") << 6 << 0.0 << QRectF(0, 6.5, 10, 7);
    QTest::newRow("diamond pointing down") << 6 << 90.0 << QRectF(6.5, 0, 7, 10);
}

void TestZorArrow::headBounds()
{
    QFETCH(int, type);
    QFETCH(double, angle);
    QFETCH(QRectF, bounds);
    const QRectF actual = GenArrowHeadContour({type, QPointF(10, 10), 2, angle}).boundingRect();
    QVERIFY2(near(actual.topLeft(), bounds.topLeft(), 1e-3) && near(actual.bottomRight(), bounds.bottomRight(), 1e-3),
             qPrintable(QString("%1 %2 %3 %4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
}

void TestZorArrow::notchedArrowPoints()
{
    const QPainterPath path = GenArrowHeadContour({12, QPointF(0, 0), 1, 0});
    const QVector<QPointF> expected{{0, 0}, {-3.3, 1.65}, {-2.2, 0}, {-3.3, -1.65}, {0, 0}};
    QCOMPARE(path.elementCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(near(QPointF(path.elementAt(i).x, path.elementAt(i).y), expected.at(i)));
}

void TestZorArrow::triangleCorners()
{
    // The rounding stroke grows the triangle (0,0), (-6,-3), (-6,3) by 0.5 W / 2.
    const QPainterPath path = GenArrowHeadContour({2, QPointF(0, 0), 2, 0});
    QVERIFY(path.contains(QPointF(-5.9, 2.9)));
    QVERIFY(path.contains(QPointF(-0.1, 0)));
    QVERIFY(!path.contains(QPointF(-3, 2.5)));
    const QRectF bounds = path.boundingRect();
    QVERIFY(std::abs(bounds.left() + 6.5) < 1e-3);
}

void TestZorArrow::emptyHeads_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("none") << 0;
    QTest::newRow("13") << 13;
    QTest::newRow("-1") << -1;
}

void TestZorArrow::emptyHeads()
{
    QFETCH(int, type);
    QVERIFY(GenArrowHeadContour({type, QPointF(3, 3), 2, 0}).isEmpty());
}

void TestZorArrow::insets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("inset");
    const QList<double> table{0, 2.5, 3, 3, 0, 1.5, 2.5, 3.5, 0, 4, 2.5, 3.5, 2.2};
    for (int type = 0; type < table.size(); ++type)
        QTest::newRow(qPrintable(QString("type %1").arg(type))) << type << table.at(type) * 2;
}

void TestZorArrow::insets()
{
    QFETCH(int, type);
    QFETCH(double, inset);
    QCOMPARE(arrowHeadInset(type, 2), inset);
}

void TestZorArrow::shaft_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<int>("lineShape");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("curved");
    const QVector<QPointF> three{{0, 0}, {50, 40}, {100, 0}};
    QTest::newRow("one point") << QVector<QPointF>{{1, 1}} << 1 << true << false;
    QTest::newRow("three curved") << three << 1 << false << true;
    QTest::newRow("three straight") << three << 0 << false << false;
}

void TestZorArrow::shaft()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(int, lineShape);
    QFETCH(bool, empty);
    QFETCH(bool, curved);
    const QPainterPath path = GenArrowShaftContour({points, 1, 2, lineShape});
    QCOMPARE(path.isEmpty(), empty);
    if (empty)
        return;
    // Halfway to the middle point the curve runs at y = 30, the straight segment at y = 20.
    QCOMPARE(path.contains(QPointF(25, 30)), curved);
}

void TestZorArrow::curveThroughRepeatedPoints()
{
    double start = 0, end = 0;
    const QPainterPath path = GenerateCurvePath({{0, 0}, {0, 0}, {0, 0}, {10, 0}}, 0.5, &start, &end);
    for (int i = 0; i < path.elementCount(); ++i)
        QVERIFY(qIsFinite(path.elementAt(i).x) && qIsFinite(path.elementAt(i).y));
    QVERIFY(qIsFinite(start) && qIsFinite(end));
    QCOMPARE(path.currentPosition(), QPointF(10, 0));
}

void TestZorArrow::curveAngleOutputs()
{
    // Either output alone is written; two points give no angles at all.
    double end = 7;
    const QPainterPath three = GenerateCurvePath({{0, 0}, {10, 10}, {20, 0}}, 0.5, nullptr, &end);
    QCOMPARE(three.elementCount(), 7); // moveTo and two quadratic segments, held as cubics
    QVERIFY(qAbs(end + 63.43494882292201) < 1e-9);
    double start = 7;
    GenerateCurvePath({{0, 0}, {10, 10}, {20, 0}}, 0.5, &start, nullptr);
    QVERIFY(qAbs(start - (63.43494882292201 - 180)) < 1e-9);
    start = 7;
    end = 7;
    const QPainterPath two = GenerateCurvePath({{0, 0}, {10, 0}}, 0.5, &start, &end);
    QCOMPARE(two.elementCount(), 2);
    QCOMPARE(start, 7.0);
    QCOMPARE(end, 7.0);
}

void TestZorArrow::pullOutTriangle_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("empty");
    QTest::newRow("0.1 apart") << 0.1 << true;
    QTest::newRow("0.11 apart") << 0.11 << false;
}

void TestZorArrow::pullOutTriangle()
{
    QFETCH(double, distance);
    QFETCH(bool, empty);
    const QPainterPath path = GeneratePullOutTrianglePath(QPointF(0, 0), QPointF(distance, 0), 3);
    QCOMPARE(path.isEmpty(), empty);
    if (!empty)
        QVERIFY(near(QPointF(path.elementAt(0).x, path.elementAt(0).y), QPointF(0, 3)));
}

void TestZorArrow::helpers()
{
    QCOMPARE(PointToString(QPoint(-5, 7)), QString("(  -5 ,    7)"));
    QCOMPARE(calculateDistance(QPointF(0, 0), QPointF(3, 4)), 5.0);
    QCOMPARE(clamp(5, 10, 0), 10.0);
    QCOMPARE(clamp(5, 0, 3), 3.0);
    const QPointF snapped = adjustPointToNearestAngle(QPointF(0, 0), QPointF(10, 1), 45);
    QVERIFY(near(snapped, QPointF(std::hypot(10.0, 1.0), 0)));
    QCOMPARE(adjustPointToNearestAngle(QPointF(0, 0), QPointF(10, 1), 0), QPointF(10, 1));
    QTransform rotated;
    rotated.rotate(30);
    QVERIFY(std::abs(calcTransformAngle(rotated) - 30) < 1e-9);
}

void TestZorArrow::stepping_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("expected");
    QTest::newRow("down") << 1.0 << -0.1 << 0.9;
    QTest::newRow("up from between") << 1.04 << 0.1 << 1.1;
    QTest::newRow("clamped high") << 4.95 << 0.1 << 5.0;
    QTest::newRow("clamped low") << 0.1 << -0.1 << 0.1;
    QTest::newRow("zero step only clamps") << 7.0 << 0.0 << 5.0;
}

void TestZorArrow::stepping()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(double, expected);
    QVERIFY(std::abs(adjustParamsFByStep(value, step, 0.1, 5.0) - expected) < 1e-9);
}

QTEST_MAIN(TestZorArrow)
#include "test_zorarrow.moc"
