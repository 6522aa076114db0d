// The arrangement of selected pins as pure geometry: alignment targets,
// distribution, and the compact layout's steps and placement.
#include "pinarrange.h"

#include <QtTest>

Q_DECLARE_METATYPE(ArrangeMode)

namespace {

QVector<QRect> rects(std::initializer_list<QRect> list)
{
    return QVector<QRect>(list);
}

QVector<CompactLayoutItem> items(const QVector<QRect> &list)
{
    QVector<CompactLayoutItem> result;
    for (const QRect &r : list)
        result.append({nullptr, r});
    return result;
}

} // namespace

class TestPinArrange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void align_data();
    void align();
    void distribute_data();
    void distribute();
    void widthCandidates_data();
    void widthCandidates();
    void rowsByOverlap_data();
    void rowsByOverlap();
    void localCompaction();
    void placement_data();
    void placement();
    void notEnoughSpace_data();
    void notEnoughSpace();
    void pinlessGeometry();
    void cascade_data();
    void cascade();
};

void TestPinArrange::align_data()
{
    QTest::addColumn<QRect>("reference");
    QTest::addColumn<QRect>("content");
    QTest::addColumn<ArrangeMode>("mode");
    QTest::addColumn<QPoint>("target");
    const QRect ref(100, 0, 50, 11);
    QTest::newRow("centre rounds half up") << ref << QRect(10, 40, 30, 4) << ArrangeMode::AlignCenter << QPoint(10, 4);
    QTest::newRow("top") << ref << QRect(10, 40, 30, 4) << ArrangeMode::AlignTop << QPoint(10, 0);
    QTest::newRow("bottom") << ref << QRect(10, 40, 30, 4) << ArrangeMode::AlignBottom << QPoint(10, 7);
    QTest::newRow("left") << ref << QRect(10, 40, 30, 4) << ArrangeMode::AlignLeft << QPoint(100, 40);
    QTest::newRow("right") << ref << QRect(10, 40, 30, 4) << ArrangeMode::AlignRight << QPoint(120, 40);
    QTest::newRow("empty content stays") << ref << QRect(10, 40, 0, 4) << ArrangeMode::AlignTop << QPoint(10, 40);
    QTest::newRow("no align mode") << ref << QRect(10, 40, 30, 4) << ArrangeMode::DistributeVertical
                                   << QPoint(10, 40);
}

void TestPinArrange::align()
{
    QFETCH(QRect, reference);
    QFETCH(QRect, content);
    QFETCH(ArrangeMode, mode);
    QFETCH(QPoint, target);
    QCOMPARE(alignTargets(reference, {content}, mode), QVector<QPoint>({target}));
}

void TestPinArrange::distribute_data()
{
    QTest::addColumn<QVector<QRect>>("contents");
    QTest::addColumn<ArrangeMode>("mode");
    QTest::addColumn<QVector<QPoint>>("targets");
    QTest::addColumn<double>("gap");
    QTest::addColumn<QVector<int>>("order");

    QTest::newRow("fewer than three: nothing planned")
        << rects({{0, 0, 10, 10}, {50, 0, 10, 10}}) << ArrangeMode::DistributeHorizontal
        << QVector<QPoint>({{0, 0}, {50, 0}}) << 0.0 << QVector<int>();
    QTest::newRow("evenly spaced stay")
        << rects({{0, 0, 10, 10}, {20, 5, 10, 10}, {40, 0, 10, 10}}) << ArrangeMode::DistributeHorizontal
        << QVector<QPoint>({{0, 0}, {20, 5}, {40, 0}}) << 10.0 << QVector<int>({0, 1, 2});
    QTest::newRow("middle moves, span from first left to last right")
        << rects({{100, 0, 10, 10}, {0, 0, 10, 10}, {15, 30, 10, 10}}) << ArrangeMode::DistributeHorizontal
        << QVector<QPoint>({{100, 0}, {0, 0}, {50, 30}}) << 40.0 << QVector<int>({1, 2, 0});
    QTest::newRow("equal left edges ordered by top")
        << rects({{0, 50, 10, 10}, {0, 0, 10, 10}, {0, 20, 10, 10}, {100, 0, 10, 10}})
        << ArrangeMode::DistributeHorizontal << QVector<QPoint>({{67, 50}, {0, 0}, {33, 20}, {100, 0}})
        << (110.0 - 40.0) / 3 << QVector<int>({1, 2, 0, 3});
    QTest::newRow("vertical")
        << rects({{0, 0, 10, 10}, {5, 90, 10, 10}, {9, 12, 10, 30}}) << ArrangeMode::DistributeVertical
        << QVector<QPoint>({{0, 0}, {5, 90}, {9, 35}}) << 25.0 << QVector<int>({0, 2, 1});
    QTest::newRow("negative gap overlaps")
        << rects({{0, 0, 50, 10}, {10, 0, 50, 10}, {60, 0, 50, 10}}) << ArrangeMode::DistributeHorizontal
        << QVector<QPoint>({{0, 0}, {30, 0}, {60, 0}}) << -20.0 << QVector<int>({0, 1, 2});
    QTest::newRow("ties keep the selection order")
        << rects({{0, 0, 10, 10}, {30, 0, 10, 10}, {30, 0, 10, 10}, {90, 0, 10, 10}})
        << ArrangeMode::DistributeHorizontal << QVector<QPoint>({{0, 0}, {30, 0}, {60, 0}, {90, 0}}) << 20.0
        << QVector<int>({0, 1, 2, 3});
}

void TestPinArrange::distribute()
{
    QFETCH(QVector<QRect>, contents);
    QFETCH(ArrangeMode, mode);
    QFETCH(QVector<QPoint>, targets);
    QFETCH(double, gap);
    QFETCH(QVector<int>, order);
    const DistributionPlan plan = planDistribution(contents, mode);
    QCOMPARE(plan.order, order);
    QCOMPARE(plan.targets, targets);
    QCOMPARE(plan.gap, gap);
}

void TestPinArrange::widthCandidates_data()
{
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QVector<int>>("candidates");
    QTest::newRow("100..200") << 100 << 200
                              << QVector<int>({100, 106, 113, 119, 125, 131, 138, 144, 150, 156, 163, 169, 175, 181,
                                               188, 194, 200});
    QTest::newRow("100..104") << 100 << 104 << QVector<int>({100, 101, 102, 103, 104});
    QTest::newRow("one width") << 80 << 80 << QVector<int>({80});
    QTest::newRow("max below min") << 80 << 79 << QVector<int>();
    QTest::newRow("zero") << 0 << 10 << QVector<int>();
}

void TestPinArrange::widthCandidates()
{
    QFETCH(int, minWidth);
    QFETCH(int, maxWidth);
    QFETCH(QVector<int>, candidates);
    QCOMPARE(buildCompactLayoutWidthCandidates(minWidth, maxWidth), candidates);
}

void TestPinArrange::rowsByOverlap_data()
{
    QTest::addColumn<int>("secondTop");
    QTest::addColumn<int>("rows");
    QTest::newRow("40 shared rows: ratio 0.4, one row") << 60 << 1;
    QTest::newRow("39 shared rows: two rows") << 61 << 2;
}

void TestPinArrange::rowsByOverlap()
{
    QFETCH(int, secondTop);
    QFETCH(int, rows);
    const QVector<QRect> list = rects({{0, 0, 100, 100}, {150, secondTop, 100, 100}});
    const QVector<CompactLayoutInitialRow> found = buildCompactLayoutInitialRows(list);
    QCOMPARE(int(found.size()), rows);
    if (rows == 1)
        QCOMPARE(found.first().indexes, QVector<int>({0, 1}));
}

void TestPinArrange::localCompaction()
{
    const QVector<QRect> list = rects({{0, 0, 100, 300}, {100, 0, 100, 100}, {100, 301, 100, 100}});
    const CompactLayoutResult compacted =
        compactLayoutResultLocally(buildCompactLayoutResultFromRects(items(list), list));
    QVERIFY(compacted.valid);
    QCOMPARE(compacted.items[0].rect.topLeft(), QPoint(0, 0));
    QCOMPARE(compacted.items[1].rect.topLeft(), QPoint(100, 0));
    QCOMPARE(compacted.items[2].rect.topLeft(), QPoint(0, 300));
    QCOMPARE(compacted.bounds, QRect(0, 0, 200, 400));
    QCOMPARE(compacted.area, 80000.0);
}

void TestPinArrange::placement_data()
{
    QTest::addColumn<QVector<QRect>>("occupied");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QVector<QRect>>("targets");
    const QRect screen(0, 25, 1440, 850);
    QTest::newRow("single pin by the integer centre")
        << rects({{100, 100, 200, 150}}) << screen << rects({{99, 99, 200, 150}});
    QTest::newRow("single odd pin stays") << rects({{100, 100, 201, 151}}) << screen << rects({{100, 100, 201, 151}});
    QTest::newRow("side by side become a column pushed below the top")
        << rects({{100, 100, 200, 150}, {320, 100, 200, 150}}) << screen
        << rects({{209, 25, 200, 150}, {209, 175, 200, 150}});
    QTest::newRow("three become a column")
        << rects({{0, 300, 100, 100}, {110, 300, 100, 100}, {220, 300, 100, 100}}) << screen
        << rects({{109, 199, 100, 100}, {109, 299, 100, 100}, {109, 399, 100, 100}});
    QTest::newRow("too low for a column: a row")
        << rects({{0, 0, 100, 100}, {150, 0, 100, 100}}) << QRect(0, 0, 1000, 150)
        << rects({{24, 0, 100, 100}, {124, 0, 100, 100}});
}

void TestPinArrange::placement()
{
    QFETCH(QVector<QRect>, occupied);
    QFETCH(QRect, available);
    QFETCH(QVector<QRect>, targets);
    QVector<QRect> planned;
    QVERIFY(planCompactLayout(items(occupied), available, &planned));
    QCOMPARE(planned, targets);
}

void TestPinArrange::notEnoughSpace_data()
{
    QTest::addColumn<QVector<QRect>>("occupied");
    QTest::addColumn<QRect>("available");
    QTest::newRow("wider than the screen") << rects({{0, 0, 1500, 100}}) << QRect(0, 25, 1440, 850);
    QTest::newRow("taller than the screen") << rects({{0, 0, 100, 900}}) << QRect(0, 25, 1440, 850);
    QTest::newRow("no arrangement fits")
        << rects({{0, 0, 600, 600}, {700, 0, 600, 600}}) << QRect(0, 0, 1000, 700);
}

void TestPinArrange::notEnoughSpace()
{
    QFETCH(QVector<QRect>, occupied);
    QFETCH(QRect, available);
    QVector<QRect> planned;
    QVERIFY(!planCompactLayout(items(occupied), available, &planned));
    QVERIFY(planned.isEmpty());
}

void TestPinArrange::pinlessGeometry()
{
    QCOMPARE(getContentRect(nullptr), QRect());
    QCOMPARE(getCompactOccupiedRect(nullptr), QRect());
    QCOMPARE(getWindowScreenDetectPoint(nullptr), QPoint());
    QCOMPARE(getBoundingRect(QVector<QRect>()), QRect());
    QCOMPARE(getCompactLayoutVerticalOverlap(QRect(0, 0, 10, 10), QRect(0, 10, 10, 10)), 0);
    QCOMPARE(getCompactedLeft(QRect(50, 0, 10, 10), 0, rects({{50, 0, 10, 10}, {0, 5, 20, 20}})), 20);
    QCOMPARE(getCompactedTop(QRect(0, 50, 10, 10), 0, rects({{0, 50, 10, 10}, {5, 0, 20, 20}})), 20);
    QCOMPARE(rectCenter64(QRect(QPoint(INT_MAX - 10, 0), QPoint(INT_MAX - 1, 1))), QPoint(INT_MAX - 6, 0));
}

void TestPinArrange::cascade_data()
{
    QTest::addColumn<QPoint>("last");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("restartsBefore");
    QTest::addColumn<QPoint>("next");
    QTest::addColumn<int>("restartsAfter");
    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("a step on") << QPoint(100, 100) << QSize(320, 220) << screen << 32 << 0 << QPoint(132, 132) << 0;
    QTest::newRow("the foot reached: again at the top")
        << QPoint(400, 560) << QSize(320, 220) << screen << 32 << 0 << QPoint(32, 32) << 1;
    QTest::newRow("the right edge reached")
        << QPoint(940, 100) << QSize(320, 220) << screen << 32 << 0 << QPoint(32, 32) << 1;
    QTest::newRow("again, a step further in")
        << QPoint(400, 560) << QSize(320, 220) << screen << 32 << 1 << QPoint(64, 64) << 2;
    QTest::newRow("past the middle: from the corner")
        << QPoint(900, 560) << QSize(320, 220) << screen << 32 << 12 << QPoint(0, 0) << 0;
    QTest::newRow("a tall picture moves up")
        << QPoint(32, 32) << QSize(480, 760) << screen << 32 << 1 << QPoint(64, 40) << 2;
    QTest::newRow("larger than the monitor")
        << QPoint(100, 100) << QSize(1400, 900) << screen << 32 << 0 << QPoint(0, 0) << 1;
    QTest::newRow("second monitor, with a panel")
        << QPoint(2300, 500) << QSize(320, 220) << QRect(1280, 30, 1280, 770) << 32 << 0 << QPoint(1312, 62) << 1;
    QTest::newRow("ratio 2 (logical sizes)")
        << QPoint(500, 150) << QSize(160, 110) << QRect(0, 0, 640, 400) << 16 << 0 << QPoint(16, 16) << 1;
    QTest::newRow("no monitor known")
        << QPoint(100, 100) << QSize(320, 220) << QRect() << 32 << 0 << QPoint(132, 132) << 0;
}

// Pins made together cascade a step apart and never leave the monitor.
void TestPinArrange::cascade()
{
    QFETCH(QPoint, last);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(int, step);
    QFETCH(int, restartsBefore);
    QFETCH(QPoint, next);
    QFETCH(int, restartsAfter);
    int restarts = restartsBefore;
    QCOMPARE(nextCascadeTopLeft(last, size, available, step, &restarts), next);
    QCOMPARE(restarts, restartsAfter);
    if (!available.isEmpty() && size.width() <= available.width() && size.height() <= available.height())
        QVERIFY(available.contains(QRect(next, size)));
}

QTEST_APPLESS_MAIN(TestPinArrange)
#include "test_pinarrange.moc"
