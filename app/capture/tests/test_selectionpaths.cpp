// The geometry of free-hand and polygon selections and of region edits.
#include "regionoperations.h"
#include "selectionpaths.h"

#include <QtTest>

#include <cmath>

using namespace ZorMultiScreenShot;

namespace {

bool near(const QPointF &a, const QPointF &b, double eps = 1e-9)
{
    return std::abs(a.x() - b.x()) <= eps && std::abs(a.y() - b.y()) <= eps;
}

QPointF elementAt(const QPainterPath &path, int i)
{
    return QPointF(path.elementAt(i).x, path.elementAt(i).y);
}

// The points a path passes through, in order: moves, line ends and curve
// ends (quadratic curves are stored as cubic ones: a curve element and two
// data elements, the last being the end point); repeats dropped.
QVector<QPointF> onCurvePoints(const QPainterPath &path)
{
    QVector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        QPointF p;
        if (e.isCurveTo()) {
            p = elementAt(path, i + 2);
            i += 2;
        } else {
            p = QPointF(e.x, e.y);
        }
        if (points.isEmpty() || !near(points.constLast(), p, 1e-6))
            points << p;
    }
    return points;
}

QPainterPath rectPath(const QRectF &r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

} // namespace

Q_DECLARE_METATYPE(QPainterPath)
Q_DECLARE_METATYPE(QVector<QPointF>)
Q_DECLARE_METATYPE(QVector<QVector<QPointF>>)
Q_DECLARE_METATYPE(QVector<QRectF>)
Q_DECLARE_METATYPE(ZorMultiScreenShot::RegionOperation)

class TestSelectionPaths : public QObject
{
    Q_OBJECT
private slots:
    void polygonCorners_data();
    void polygonCorners();
    void roundedCorners_data();
    void roundedCorners();
    void polygonPreview();
    void strokePoints_data();
    void strokePoints();
    void strokeGrowsIncrementally();
    void previewFillLimit();
    void finishedStroke_data();
    void finishedStroke();
    void chordCrossingLoops_data();
    void chordCrossingLoops();
    void regionOperation_data();
    void regionOperation();
    void unionMinusIntersection_data();
    void unionMinusIntersection();
};

void TestSelectionPaths::polygonCorners_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<QVector<QPointF>>("corners");
    QTest::newRow("click 1.5 away refused") << QVector<QPointF>{{10, 10}, {11.5, 10}} << QVector<QPointF>{{10, 10}};
    QTest::newRow("click 2 away taken") << QVector<QPointF>{{10, 10}, {10, 12}} << QVector<QPointF>{{10, 10}, {10, 12}};
    QTest::newRow("near an earlier corner is fine")
        << QVector<QPointF>{{0, 0}, {50, 0}, {1, 1}} << QVector<QPointF>{{0, 0}, {50, 0}, {1, 1}};
}

void TestSelectionPaths::polygonCorners()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(QVector<QPointF>, corners);
    PolygonSelectPathBuilder builder;
    builder.begin(clicks.first());
    for (int i = 1; i < clicks.size(); ++i)
        QCOMPARE(builder.addPoint(clicks.at(i)), corners.contains(clicks.at(i)));
    QCOMPARE(builder.points(), corners);
    QCOMPARE(builder.hasEnoughPoints(), corners.size() >= 3);
    QCOMPARE(builder.finish().isEmpty(), corners.size() < 3);
}

void TestSelectionPaths::roundedCorners_data()
{
    QTest::addColumn<QVector<QPointF>>("vertices");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QVector<double>>("cuts"); // tangent length at each corner, 0 sharp
    QTest::newRow("radius 10 on a 12-long edge cuts 6 per side")
        << QVector<QPointF>{{0, 0}, {12, 0}, {12, 30}, {0, 30}} << 10.0 << QVector<double>{6, 6, 6, 6};
    QTest::newRow("right angles take the radius")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}} << 4.0 << QVector<double>{4, 4, 4, 4};
    QTest::newRow("60 degrees take radius over tan 30")
        << QVector<QPointF>{{0, 0}, {100, 0}, {50, 100 * std::sqrt(3.0) / 2}} << 10.0
        << QVector<double>(3, 10 * std::sqrt(3.0));
    QTest::newRow("180-degree fold stays sharp")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 60}, {100, 30}, {0, 30}} << 5.0 << QVector<double>{5, 5, 0, 5, 5};
    QTest::newRow("negative radius is no radius")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}} << -3.0 << QVector<double>{};
}

void TestSelectionPaths::roundedCorners()
{
    QFETCH(QVector<QPointF>, vertices);
    QFETCH(double, radius);
    QFETCH(QVector<double>, cuts);
    PolygonSelectPathBuilder builder;
    builder.setCornerRadius(radius);
    QCOMPARE(builder.cornerRadius(), std::max(radius, 0.0));
    builder.begin(vertices.first());
    for (int i = 1; i < vertices.size(); ++i)
        QVERIFY(builder.addPoint(vertices.at(i)));
    const QPainterPath path = builder.finish();
    QCOMPARE(path.fillRule(), Qt::WindingFill);
    if (cuts.isEmpty()) {
        // Straight edges only: a move, a line per further corner, the closing line.
        QCOMPARE(path.elementCount(), vertices.size() + 1);
        QCOMPARE(onCurvePoints(path).size(), vertices.size() + 1);
        return;
    }
    // Each corner starts on the edge from the previous vertex and ends on
    // the edge to the next, `cut` away from its vertex; a sharp one is the
    // vertex itself. The path closes at the first corner's start.
    QVector<QPointF> expected;
    const int n = vertices.size();
    for (int i = 0; i < n; ++i) {
        const QPointF v = vertices.at(i);
        const QLineF toPrevious(v, vertices.at((i + n - 1) % n));
        const QLineF toNext(v, vertices.at((i + 1) % n));
        for (const QPointF &p : {toPrevious.pointAt(cuts.at(i) / toPrevious.length()),
                                 toNext.pointAt(cuts.at(i) / toNext.length())}) {
            if (expected.isEmpty() || !near(expected.constLast(), p, 1e-6))
                expected << p;
        }
    }
    expected << expected.first();
    const QVector<QPointF> actual = onCurvePoints(path);
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(near(actual.at(i), expected.at(i), 1e-6), qPrintable(QStringLiteral("point %1").arg(i)));
    // Corners are curves with their vertex as control: one per rounded corner.
    const int curves = int(std::count_if(cuts.begin(), cuts.end(), [](double c) { return c > 0; }));
    int curveElements = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        curveElements += path.elementAt(i).isCurveTo() ? 1 : 0;
    QCOMPARE(curveElements, curves);
}

void TestSelectionPaths::polygonPreview()
{
    PolygonSelectPathBuilder builder;
    builder.setCornerRadius(8);
    builder.begin(QPointF(0, 0));
    builder.addPoint(QPointF(50, 0));
    builder.setPreviewPoint(QPointF(50, 40));
    // The preview runs straight through the cursor and is closed.
    const QPainterPath preview = builder.previewPath();
    QCOMPARE(preview.elementCount(), 4);
    QCOMPARE(elementAt(preview, 2), QPointF(50, 40));
    QVERIFY(builder.finish().isEmpty());
    // A cursor on the last corner adds nothing.
    builder.setPreviewPoint(QPointF(50, 0));
    QCOMPARE(builder.previewPath().elementCount(), 3);
    builder.clear();
    QVERIFY(builder.isEmpty());
    QVERIFY(builder.previewPath().isEmpty());
    QCOMPARE(builder.cornerRadius(), 8.0);
}

void TestSelectionPaths::strokePoints_data()
{
    QTest::addColumn<QVector<QPointF>>("moves");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("second point taken whole")
        << QVector<QPointF>{{10, 0}} << QVector<QPointF>{{0, 0}, {10, 0}};
    QTest::newRow("(0,0), (10,0), then (20,0) stores (16.5,0)")
        << QVector<QPointF>{{10, 0}, {20, 0}} << QVector<QPointF>{{0, 0}, {10, 0}, {16.5, 0}};
    QTest::newRow("move under 3 px adds no point") << QVector<QPointF>{{2, 2}} << QVector<QPointF>{{0, 0}};
    QTest::newRow("next move 3 px away does")
        << QVector<QPointF>{{2, 2}, {3, 0}} << QVector<QPointF>{{0, 0}, {3, 0}};
    QTest::newRow("damped moves measure from the stored point")
        << QVector<QPointF>{{10, 0}, {20, 0}, {18.5, 0}, {26.5, 0}}
        << QVector<QPointF>{{0, 0}, {10, 0}, {16.5, 0}, {23, 0}};
}

void TestSelectionPaths::strokePoints()
{
    QFETCH(QVector<QPointF>, moves);
    QFETCH(QVector<QPointF>, points);
    FreeSelectPathBuilder builder;
    builder.begin(QPointF(0, 0));
    for (const QPointF &p : moves)
        builder.moveTo(p);
    QCOMPARE(builder.points(), points);
    // The tail always reaches the cursor.
    QCOMPARE(builder.previewPoint(), moves.constLast());
    const QPainterPath tail = builder.tailStrokePath();
    QCOMPARE(elementAt(tail, tail.elementCount() - 1), moves.constLast());
}

void TestSelectionPaths::strokeGrowsIncrementally()
{
    FreeSelectPathBuilder builder;
    builder.begin(QPointF(100, 100));
    QCOMPARE(builder.beginPoint(), QPointF(100, 100));
    QPainterPath before = builder.committedStrokePath();
    for (int i = 1; i <= 40; ++i) {
        const QPointF p(100 + 6 * i, 100 + 20 * std::sin(i / 3.0));
        const QRectF area = builder.moveTo(p);
        const QPainterPath committed = builder.committedStrokePath();
        // The committed stroke is the smooth open path of the points without
        // the last one's closing line, grown by whole segments only.
        const QPainterPath smooth = FreeSelectPathBuilder::smoothPathFromPoints(builder.points(), false);
        const int expected = builder.pointCount() >= 3 ? 1 + 3 * (builder.pointCount() - 2) : 1;
        QCOMPARE(committed.elementCount(), expected);
        for (int e = 0; e < before.elementCount(); ++e)
            QCOMPARE(elementAt(committed, e), elementAt(before, e));
        for (int e = 0; e < committed.elementCount(); ++e)
            QVERIFY(near(elementAt(committed, e), elementAt(smooth, e)));
        // The area to repaint holds the new segments, the tail and the cursor.
        if (committed.elementCount() > before.elementCount()) {
            QPainterPath added(elementAt(committed, before.elementCount() - 1));
            added.cubicTo(elementAt(committed, committed.elementCount() - 3),
                          elementAt(committed, committed.elementCount() - 2),
                          elementAt(committed, committed.elementCount() - 1));
            QVERIFY(area.contains(added.boundingRect()));
        }
        QVERIFY(area.contains(builder.tailStrokePath().boundingRect()));
        QVERIFY(area.contains(p));
        before = committed;
    }
    // The tail holds at most 5 points: the last 4 stored and the cursor.
    QVERIFY(builder.tailStrokePath().elementCount() <= 1 + 3 * 3 + 1);
}

void TestSelectionPaths::previewFillLimit()
{
    FreeSelectPathBuilder builder;
    builder.begin(QPointF(0, 0));
    builder.moveTo(QPointF(10, 0));
    QVERIFY(builder.refreshPreviewFillPath().isEmpty() || builder.previewFillPath().isEmpty());
    for (int i = 2; i <= 12; ++i)
        builder.moveTo(QPointF(10 * i, (i % 2) * 30));
    const QRectF area = builder.refreshPreviewFillPath();
    QCOMPARE(builder.previewFillPath().fillRule(), Qt::WindingFill);
    QVERIFY(area.contains(builder.previewFillPath().boundingRect()));
    const int full = builder.previewElementCount();
    builder.setPreviewPointLimit(4);
    const QRectF limitedArea = builder.refreshPreviewFillPath();
    // Closed smooth path of 4 points: a move, 2 inner curves, the closing curve.
    QCOMPARE(builder.previewElementCount(), 1 + 3 * 3);
    QVERIFY(builder.previewElementCount() < full);
    QVERIFY(limitedArea.contains(area)); // the old fill is repainted too
    builder.setPreviewPointLimit(builder.pointCount());
    builder.refreshPreviewFillPath();
    QCOMPARE(builder.previewElementCount(), full);
}

void TestSelectionPaths::finishedStroke_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<int>("elements");
    QTest::newRow("2 points give nothing") << QVector<QPointF>{{0, 0}, {10, 0}} << 0;
    QTest::newRow("3 points give a closed curve") << QVector<QPointF>{{0, 0}, {10, 0}, {5, 8}} << 7;
    QTest::newRow("a loop that never meets its chord")
        << QVector<QPointF>{{0, 0}, {20, -20}, {40, -20}, {60, 0}} << 10;
}

void TestSelectionPaths::finishedStroke()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(int, elements);
    const QPainterPath path = FreeSelectPathBuilder::finalClosedPathFromPoints(points);
    QCOMPARE(path.elementCount(), elements);
    if (elements == 0)
        return;
    QCOMPARE(path, FreeSelectPathBuilder::smoothPathFromPoints(points, true));
    QCOMPARE(elementAt(path, 0), points.first());
    QCOMPARE(elementAt(path, path.elementCount() - 1), points.first());

    // Drawn by the mouse: the release point is the last, taken from 1.5 away.
    FreeSelectPathBuilder builder;
    builder.begin(points.first());
    for (int i = 1; i < points.size() - 1; ++i)
        QVERIFY(builder.appendPoint(points.at(i), 0.0));
    QVERIFY(!builder.finish(points.at(points.size() - 2) + QPointF(1.4, 0)).isEmpty() || points.size() < 4);
}

void TestSelectionPaths::chordCrossingLoops_data()
{
    QTest::addColumn<QVector<QPointF>>("stroke");
    QTest::addColumn<QVector<QVector<QPointF>>>("loops");
    QTest::addColumn<int>("elements");
    QTest::addColumn<QVector<QPointF>>("onlyInLoops");
    // Whether all the plain curve selects stays selected: Qt's path clipper
    // drops thin lobes of a curve that crosses itself several times.
    QTest::addColumn<bool>("keepsCurve");
    // Up, down across the chord, up across it again: the crossings lie at
    // x 35 (segment 2) and x 65 (segment 4); along the chord, which runs
    // from the last point back to the first, x 65 comes first.
    QTest::newRow("crossing the chord twice")
        << QVector<QPointF>{{0, 0}, {10, -40}, {30, -40}, {40, 40}, {60, 40}, {70, -40}, {90, -40}, {100, 0}}
        << QVector<QVector<QPointF>>{
               {{35, 0}, {40, 40}, {60, 40}, {65, 0}},
               {{65, 0}, {70, -40}, {90, -40}, {100, 0}, {0, 0}, {10, -40}, {30, -40}, {35, 0}}}
        << 278 << QVector<QPointF>{{67, -2}} << true;
    // Crossings at x 30, 70 and 75 (segments 1, 2, 3) pair up along the
    // chord: 75 with 70, then 70 with 30.
    QTest::newRow("crossing three times pairs neighbours along the chord")
        << QVector<QPointF>{{0, 0}, {10, -30}, {50, 30}, {90, -30}, {60, 30}, {100, 0}}
        << QVector<QVector<QPointF>>{
               {{70, 0}, {90, -30}, {75, 0}},
               {{75, 0}, {60, 30}, {100, 0}, {0, 0}, {10, -30}, {50, 30}, {70, 0}},
               {{30, 0}, {50, 30}, {70, 0}},
               {{70, 0}, {90, -30}, {60, 30}, {100, 0}, {0, 0}, {10, -30}, {30, 0}}}
        << 227 << QVector<QPointF>{} << false;
    QTest::newRow("crossing once is left alone")
        << QVector<QPointF>{{0, 0}, {10, -40}, {30, -40}, {40, 40}, {60, 40}, {100, 0}} << QVector<QVector<QPointF>>{}
        << 16 << QVector<QPointF>{} << true;
    QTest::newRow("segments touching the chord's ends do not count")
        << QVector<QPointF>{{0, 0}, {20, 30}, {50, 30}, {80, 30}, {100, 0}} << QVector<QVector<QPointF>>{} << 13
        << QVector<QPointF>{} << true;
}

void TestSelectionPaths::chordCrossingLoops()
{
    QFETCH(QVector<QPointF>, stroke);
    QFETCH(QVector<QVector<QPointF>>, loops);
    QFETCH(int, elements);
    QFETCH(QVector<QPointF>, onlyInLoops);
    QFETCH(bool, keepsCurve);
    QCOMPARE(FreeSelectPathBuilder::chordCrossingLoops(stroke), loops);
    const QPainterPath result = FreeSelectPathBuilder::finalClosedPathFromPoints(stroke);
    QCOMPARE(result.elementCount(), elements);
    QCOMPARE(result.fillRule(), Qt::WindingFill);
    const QPainterPath smooth = FreeSelectPathBuilder::smoothPathFromPoints(stroke, true);
    // Whatever the plain curve selects stays selected; the loops add to it.
    for (int x = 0; x <= 100 && keepsCurve; x += 5) {
        for (int y = -40; y <= 40; y += 5) {
            if (smooth.contains(QPointF(x, y)))
                QVERIFY2(result.contains(QPointF(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    for (const QPointF &p : onlyInLoops) {
        QVERIFY(!smooth.contains(p));
        QVERIFY(result.contains(p));
    }
}

void TestSelectionPaths::regionOperation_data()
{
    QTest::addColumn<QPainterPath>("base");
    QTest::addColumn<QPainterPath>("shape");
    QTest::addColumn<RegionOperation>("operation");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QVector<QPointF>>("inside");
    QTest::addColumn<QVector<QPointF>>("outside");
    QTest::addColumn<Qt::FillRule>("fillRule"); // of a base that winds
    const QPainterPath square = rectPath(QRectF(0, 0, 100, 100));
    QTest::newRow("disjoint add spans both parts")
        << square << rectPath(QRectF(200, 50, 50, 100)) << RegionUnite << QRectF(0, 0, 250, 150)
        << QVector<QPointF>{{50, 50}, {225, 125}} << QVector<QPointF>{{150, 75}, {50, 125}} << Qt::OddEvenFill;
    QTest::newRow("overlapping add")
        << square << rectPath(QRectF(50, 50, 100, 100)) << RegionUnite << QRectF(0, 0, 150, 150)
        << QVector<QPointF>{{75, 75}, {125, 125}} << QVector<QPointF>{{125, 25}} << Qt::OddEvenFill;
    QTest::newRow("cut a hole")
        << square << rectPath(QRectF(25, 25, 50, 50)) << RegionSubtract << QRectF(0, 0, 100, 100)
        << QVector<QPointF>{{10, 10}, {90, 50}} << QVector<QPointF>{{50, 50}} << Qt::OddEvenFill;
    QTest::newRow("cutting everything leaves nothing")
        << square << rectPath(QRectF(-10, -10, 200, 200)) << RegionSubtract << QRectF()
        << QVector<QPointF>{} << QVector<QPointF>{{50, 50}} << Qt::OddEvenFill;
    QTest::newRow("an empty shape keeps the base and its fill rule")
        << square << QPainterPath() << RegionSubtract << QRectF(0, 0, 100, 100)
        << QVector<QPointF>{{50, 50}} << QVector<QPointF>{} << Qt::WindingFill;
    QTest::newRow("no operation keeps the base")
        << square << rectPath(QRectF(200, 0, 10, 10)) << RegionNone << QRectF(0, 0, 100, 100)
        << QVector<QPointF>{{50, 50}} << QVector<QPointF>{{205, 5}} << Qt::WindingFill;
}

void TestSelectionPaths::regionOperation()
{
    QFETCH(QPainterPath, base);
    QFETCH(QPainterPath, shape);
    QFETCH(RegionOperation, operation);
    QFETCH(QRectF, bounds);
    QFETCH(QVector<QPointF>, inside);
    QFETCH(QVector<QPointF>, outside);
    QFETCH(Qt::FillRule, fillRule);
    QPainterPath windingBase = base;
    windingBase.setFillRule(Qt::WindingFill);
    const QPainterPath result = ApplyRegionOperation(windingBase, shape, operation);
    QCOMPARE(result.boundingRect(), bounds);
    QCOMPARE(result.isEmpty(), bounds.isNull());
    for (const QPointF &p : inside)
        QVERIFY(result.contains(p));
    for (const QPointF &p : outside)
        QVERIFY(!result.contains(p));
    // A combined region reads odd-even; an untouched base keeps its rule.
    QCOMPARE(result.fillRule(), fillRule);
}

void TestSelectionPaths::unionMinusIntersection_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<QVector<QRectF>>("strips");
    QTest::newRow("equal") << QRectF(10, 10, 50, 40) << QRectF(10, 10, 50, 40) << QVector<QRectF>{};
    QTest::newRow("disjoint") << QRectF(0, 0, 10, 10) << QRectF(20, 0, 10, 10)
                              << QVector<QRectF>{QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10)};
    QTest::newRow("touching edges do not intersect") << QRectF(0, 0, 10, 10) << QRectF(10, 0, 10, 10)
                                                     << QVector<QRectF>{QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10)};
    QTest::newRow("moved down right") << QRectF(0, 0, 10, 10) << QRectF(5, 5, 10, 10)
                                      << QVector<QRectF>{QRectF(0, 0, 10, 5), QRectF(0, 5, 5, 5),
                                                         QRectF(5, 10, 10, 5), QRectF(10, 5, 5, 5)};
    QTest::newRow("grown on every side") << QRectF(10, 10, 10, 10) << QRectF(0, 0, 30, 30)
                                         << QVector<QRectF>{QRectF(0, 0, 30, 10), QRectF(0, 20, 30, 10),
                                                            QRectF(0, 10, 10, 10), QRectF(20, 10, 10, 10)};
}

void TestSelectionPaths::unionMinusIntersection()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(QVector<QRectF>, strips);
    const QVector<QRectF> result = ::unionMinusIntersection(a, b);
    QCOMPARE(result, strips);
    // What lies in exactly one of the two is covered, to the last pixel row.
    for (double y = -0.5; y < 31; y += 0.5) {
        for (double x = -0.5; x < 31; x += 0.5) {
            const QPointF p(x, y);
            const bool inA = a.contains(p) && p.x() < a.right() && p.y() < a.bottom();
            const bool inB = b.contains(p) && p.x() < b.right() && p.y() < b.bottom();
            if (inA == inB)
                continue;
            QVERIFY2(std::any_of(result.begin(), result.end(), [&](const QRectF &r) { return r.contains(p); }),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestSelectionPaths)
#include "test_selectionpaths.moc"
