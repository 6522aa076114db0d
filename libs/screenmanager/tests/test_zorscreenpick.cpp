// A rectangle belongs to the screen holding most of it: a selection, pin or
// recording frame that spans two monitors keeps its bars and boxes on the
// monitor where most of it is, even when its centre lies on the other.

#include "zorscreenpick.h"

#include <QtTest>

class TestZorScreenPick : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void areaHoldingMost_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("expected");
        // A narrow monitor beside a wide one, tops aligned.
        const QList<QRect> two{ QRect(0, 0, 640, 480), QRect(640, 0, 800, 600) };
        QTest::newRow("inside the narrow one") << two << QRect(100, 100, 200, 100) << 0;
        QTest::newRow("inside the wide one") << two << QRect(900, 100, 200, 100) << 1;
        // 540 px on the left, 200 px on the right; the centre (470) is on the
        // left too.
        QTest::newRow("mostly left") << two << QRect(100, 100, 740, 100) << 0;
        // 440 px left, 700 px right; the centre (710) is right.
        QTest::newRow("mostly right") << two << QRect(200, 100, 1140, 100) << 1;
        // Taller than the left monitor: most of it is on the right although
        // its centre lies left.
        QTest::newRow("centre left, most right") << two << QRect(560, 0, 160, 600) << 1;
        QTest::newRow("equal shares go to the first") << two << QRect(540, 0, 200, 100) << 0;
        QTest::newRow("below the narrow one, on none") << two << QRect(100, 500, 50, 50) << 0;
        QTest::newRow("right of everything") << two << QRect(2000, 100, 10, 10) << 1;
        QTest::newRow("no screens") << QList<QRect>() << QRect(0, 0, 10, 10) << -1;
    }

    void areaHoldingMost()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, rect);
        QFETCH(int, expected);
        QCOMPARE(ZorAreaHoldingMost(areas, rect), expected);
    }
};

QTEST_APPLESS_MAIN(TestZorScreenPick)
#include "test_zorscreenpick.moc"
