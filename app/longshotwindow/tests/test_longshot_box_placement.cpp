// Where the long screenshot puts its message boxes: on the screen and clear
// of the preview strip first, of the capture rectangle and bar after.

#include "longshotboxplacement.h"

#include <QtTest>

class TestLongShotBoxPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
};

void TestLongShotBoxPlacement::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("strip");
    QTest::addColumn<QRect>("shot");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("centre clear") << screen << QRect(60, 100, 90, 600) << QRect(160, 100, 250, 600) << QRect()
                                  << QPoint(440, 300);
    // Strip at 780 … 869 and rectangle 470 … 769: the centre 440 … 839
    // covers both; right of them and the bar, moved onto the screen.
    QTest::newRow("centre over strip and rectangle")
        << screen << QRect(780, 150, 90, 500) << QRect(470, 150, 300, 500) << QRect(470, 660, 300, 40)
        << QPoint(880, 325);
    // No room beside the union: left of the rectangle is clear of all.
    QTest::newRow("strip at the right edge")
        << screen << QRect(1180, 100, 90, 600) << QRect(500, 100, 670, 600) << QRect() << QPoint(88, 300);
    // Everything covered but a band below: the box goes there, on screen.
    QTest::newRow("only below")
        << screen << QRect(1200, 0, 80, 560) << QRect(0, 0, 1190, 560) << QRect() << QPoint(440, 572);
    // The box cannot clear the rectangle; it still clears the strip.
    QTest::newRow("full screen rectangle")
        << screen << QRect(1190, 10, 80, 780) << QRect(0, 0, 1180, 800) << QRect() << QPoint(440, 300);
    QTest::newRow("second screen") << QRect(1280, 0, 1920, 1080) << QRect(1600, 200, 90, 600)
                                   << QRect(1700, 200, 500, 600) << QRect() << QPoint(2212, 400);
}

void TestLongShotBoxPlacement::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, strip);
    QFETCH(QRect, shot);
    QFETCH(QRect, bar);
    QFETCH(QPoint, expected);
    const QSize box(400, 200);
    const QPoint position = longShotBoxPosition(box, screen, {strip, shot, bar});
    const QRect placed(position, box);
    QVERIFY(screen.contains(placed));
    QVERIFY(!placed.intersects(strip));
    QCOMPARE(position, expected);
}

QTEST_APPLESS_MAIN(TestLongShotBoxPlacement)
#include "test_longshot_box_placement.moc"
