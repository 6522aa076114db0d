#include "zorbrokenline.h"

#include <QtTest>

#include <cmath>

namespace {
GenerateBrokenLinePathParams line(QVector<QPointF> points, double width, int start = 0, int end = 0)
{
    GenerateBrokenLinePathParams p;
    p.points = points;
    p.width = width;
    p.startArrowType = start;
    p.endArrowType = end;
    p.capStyle = Qt::FlatCap;
    return p;
}
bool near(double a, double b, double eps = 1e-3)
{
    return std::abs(a - b) < eps;
}
} // namespace

class TestZorBrokenLine : public QObject
{
    Q_OBJECT
private slots:
    void tooFewPoints();
    void plainLineIsARectangle();
    void endHeadShortensTheLine();
    void shortLineScalesInsets_data();
    void shortLineScalesInsets();
    void filledShape();
    void smoothCurveIsTrimmed();
    void windingKeepsHeadsSeparate();
    void repeatedPointsStayFinite();
};

void TestZorBrokenLine::tooFewPoints()
{
    QVERIFY(GenerateBrokenLinePath(line({}, 2)).isEmpty());
    QVERIFY(GenerateBrokenLinePath(line({{1, 1}}, 2)).isEmpty());
}

void TestZorBrokenLine::plainLineIsARectangle()
{
    const QPainterPath path = GenerateBrokenLinePath(line({{0, 0}, {100, 0}}, 2));
    QCOMPARE(path.boundingRect(), QRectF(0, -1, 100, 2));
}

void TestZorBrokenLine::endHeadShortensTheLine()
{
    GenerateBrokenLinePathParams p = line({{0, 0}, {100, 0}}, 2, 0, 1);
    p.windingFill = true; // keeps the line a separate subpath we can measure
    const QPainterPath path = GenerateBrokenLinePath(p);
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    QVERIFY(near(polygons.first().boundingRect().right(), 95));
    QVERIFY(near(path.boundingRect().right(), 101, 0.01)); // the tip's round cap
    QVERIFY(path.contains(QPointF(99.5, 0)));
}

void TestZorBrokenLine::shortLineScalesInsets_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::newRow("10 long, k = 0.5") << 10.0 << 3.0 << 7.0;
    QTest::newRow("shorter than 2W, not shortened") << 3.0 << 0.0 << 3.0;
}

void TestZorBrokenLine::shortLineScalesInsets()
{
    QFETCH(double, length);
    QFETCH(double, left);
    QFETCH(double, right);
    GenerateBrokenLinePathParams p = line({{0, 0}, {length, 0}}, 2, 2, 2);
    p.windingFill = true;
    const QPolygonF shaft = GenerateBrokenLinePath(p).toSubpathPolygons().first();
    QVERIFY(near(shaft.boundingRect().left(), left));
    QVERIFY(near(shaft.boundingRect().right(), right));
}

void TestZorBrokenLine::filledShape()
{
    GenerateBrokenLinePathParams p = line({{0, 0}, {10, 0}, {0, 10}}, 2, 1, 1);
    p.penStyle = kZorFilledShapePenStyle;
    const QPainterPath path = GenerateBrokenLinePath(p);
    QCOMPARE(path.elementCount(), 4);
    QCOMPARE(path.boundingRect(), QRectF(0, 0, 10, 10));
    QVERIFY(path.contains(QPointF(2, 2)));
}

void TestZorBrokenLine::smoothCurveIsTrimmed()
{
    GenerateBrokenLinePathParams p = line({{0, 0}, {50, 40}, {100, 0}}, 2, 0, 1);
    p.lineShape = 1;
    p.windingFill = true;
    const QPainterPath path = GenerateBrokenLinePath(p);
    // The trimmed centre line is a chain of about 100 short segments.
    QVERIFY(path.toSubpathPolygons().first().size() > 150);
    QVERIFY(path.contains(QPointF(99.5, 0.2)) || path.contains(QPointF(99, 0)));
}

void TestZorBrokenLine::windingKeepsHeadsSeparate()
{
    GenerateBrokenLinePathParams p = line({{0, 0}, {100, 0}}, 2, 4, 4);
    p.windingFill = true;
    const QPainterPath path = GenerateBrokenLinePath(p);
    QCOMPARE(path.fillRule(), Qt::WindingFill);
    QCOMPARE(path.toSubpathPolygons().size(), 3);
    p.windingFill = false;
    QCOMPARE(GenerateBrokenLinePath(p).toSubpathPolygons().size(), 1);
}

void TestZorBrokenLine::repeatedPointsStayFinite()
{
    for (int shape : {0, 1}) {
        GenerateBrokenLinePathParams p = line({{5, 5}, {5, 5}, {5, 5}}, 2, 1, 2);
        p.lineShape = shape;
        const QPainterPath path = GenerateBrokenLinePath(p);
        for (int i = 0; i < path.elementCount(); ++i)
            QVERIFY(qIsFinite(path.elementAt(i).x) && qIsFinite(path.elementAt(i).y));
    }
}

QTEST_MAIN(TestZorBrokenLine)
#include "test_zorbrokenline.moc"
