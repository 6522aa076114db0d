// The desk bar's rules and geometry as tables.

#include "deskbarrules.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace DeskBarRules;

class TestDeskBarRules : public QObject
{
    Q_OBJECT
private slots:
    void normalize_data();
    void normalize();
    void processMatch_data();
    void processMatch();
    void idleOpacity_data();
    void idleOpacity();
    void ballDefaultPosition();
    void ballEdge_data();
    void ballEdge();
    void ballDrag_data();
    void ballDrag();
    void menuSize();
    void menuSide();
    void morePanelFiveItems();
    void toolbarDefault();
    void toolbarSnap_data();
    void toolbarSnap();
    void toolbarPlaceAt();
    void closeDialogPicture_data();
    void closeDialogPicture();
    void closeDialogAnchor();
    void dropRowTable_data();
    void dropRowTable();
    void modeChangeMoves();
    void customiseRowsOrder();
    void nextMidnight_data();
    void nextMidnight();
};

void TestDeskBarRules::normalize_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("duplicates, blanks, unknown keys")
        << "screenshot, pin,,screenshot" << "pin,ocr,nothere" << "" << QStringList{"screenshot,pin", "ocr,gif", ""};
    QTest::newRow("shown and hidden: stays shown") << "pin" << "" << "pin,gif"
                                                   << QStringList{"pin", "screenshot,ocr", "gif"};
    QTest::newRow("new key goes to More") << "screenshot,pin,ocr" << "" << "" << QStringList{"screenshot,pin,ocr", "gif", ""};
}

void TestDeskBarRules::normalize()
{
    QFETCH(QString, shown);
    QFETCH(QString, more);
    QFETCH(QString, hidden);
    QFETCH(QStringList, expected);
    normalizeLayouts({"screenshot", "pin", "ocr", "gif"}, &shown, &more, &hidden);
    QCOMPARE(QStringList({shown, more, hidden}), expected);
}

void TestDeskBarRules::processMatch_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("matches");
    QTest::newRow("*slides") << "*slides" << true;
    QTest::newRow("slides ends inside a folder") << "slides" << false;
    QTest::newRow("bin/SLIDES, any case") << "bin/SLIDES" << true;
    QTest::newRow("empty list") << "" << false;
    QTest::newRow("blank entries") << " , ;\n" << false;
    QTest::newRow("comma") << "a.app,*slides" << true;
    QTest::newRow("semicolon") << "a.app;*slides" << true;
    QTest::newRow("full-width comma") << QString("a.app") + QChar(0xFF0C) + "*slides" << true;
    QTest::newRow("line feed") << "a.app\n*slides" << true;
    QTest::newRow("carriage return") << "a.app\r*slides" << true;
    QTest::newRow("backslashes") << "bin\\slides" << true;
    QTest::newRow("question mark") << "bin/slide?" << true;
}

void TestDeskBarRules::processMatch()
{
    QFETCH(QString, list);
    QFETCH(bool, matches);
    QCOMPARE(hideProcessListMatches(list, "/opt/slides/bin/slides"), matches);
    QVERIFY(!hideProcessListMatches(list, QString()));
    // The menu's count of programs.
    QCOMPARE(hideProcessEntries("a.app,,b.app;;\nc.app").size(), 3);
    QCOMPARE(hideProcessEntries(" ,; ,").size(), 0);
}

void TestDeskBarRules::idleOpacity_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("missing key reads 0.6") << 0.6 << 0.5;
    QTest::newRow("0.3") << 0.3 << 0.2;
    QTest::newRow("5") << 5.0 << 1.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.6;
}

void TestDeskBarRules::idleOpacity()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(nearestIdleOpacity(value), expected);
}

void TestDeskBarRules::ballDefaultPosition()
{
    const QRect area(0, 0, 1920, 1080);
    for (double r : {1.0, 2.0}) {
        const BallMetrics b(r);
        const QPoint at = DeskBarRules::ballDefaultPosition(area, r);
        const QRect visual = b.visualRect().translated(at);
        QCOMPARE(area.right() - visual.right(), int(16 * r) + 1);
        QVERIFY(std::abs(visual.center().y() - area.center().y()) <= 1);
    }
}

void TestDeskBarRules::ballEdge_data()
{
    QTest::addColumn<QPoint>("visualTopLeft");
    QTest::addColumn<int>("edge");
    const QRect area(0, 0, 1000, 1000);
    // Visual square 48 px; equal distances break right > left > bottom > top.
    QTest::newRow("corner right/bottom") << QPoint(1000 - 48 - 10, 1000 - 48 - 10) << int(Edge::Right);
    QTest::newRow("left/top") << QPoint(10, 10) << int(Edge::Left);
    QTest::newRow("bottom/top tie") << QPoint(476, 1000 - 48 - 20) << int(Edge::Bottom);
    QTest::newRow("top only") << QPoint(476, 20) << int(Edge::Top);
    QTest::newRow("32 from right: hides") << QPoint(1000 - 48 - 32, 476) << int(Edge::Right);
    QTest::newRow("33 from right: stays") << QPoint(1000 - 48 - 33, 476) << int(Edge::None);
}

void TestDeskBarRules::ballEdge()
{
    QFETCH(QPoint, visualTopLeft);
    QFETCH(int, edge);
    QCOMPARE(int(ballNearestEdge(QRect(visualTopLeft, QSize(48, 48)), QRect(0, 0, 1000, 1000), 1.0)), edge);
}

void TestDeskBarRules::ballDrag_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");
    QTest::newRow("5 px: a click") << QPoint(3, 2) << false;
    QTest::newRow("6 px: a drag") << QPoint(3, 3) << true;
    QTest::newRow("6 px back") << QPoint(-6, 0) << true;
}

void TestDeskBarRules::ballDrag()
{
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    QCOMPARE(ballDragStarts(QPoint(100, 100), QPoint(100, 100) + move), drags);
}

void TestDeskBarRules::menuSize()
{
    const MenuMetrics m(1.0, 20, true);
    // Three actions and More: 4 cells of 31 with 3 gaps of 2.
    QCOMPARE(m.size(4), QSize(2 * (20 + 5) + 4 * 31 + 3 * 2, 2 * (20 + 5) + 38));
    QCOMPARE(m.itemRect(1), QRect(20 + 5 + 33, 20 + 5 + (38 - 31) / 2, 31, 31));
}

void TestDeskBarRules::menuSide()
{
    const QRect area(0, 0, 1000, 800);
    QVERIFY(menuOpensRight(100, area));
    QVERIFY(!menuOpensRight(900, area));
    const QSize size(200, 90);
    const QRect ball(100, 400, 48, 48);
    const QPoint right = menuPosition(size, 20, ball.center(), ball, area, true, 1.0);
    QCOMPARE(right.x() + 20 - ball.right() - 1, 10);
    const QRect ballRight(800, 400, 48, 48);
    const QPoint left = menuPosition(size, 20, ballRight.center(), ballRight, area, false, 1.0);
    QCOMPARE(ballRight.left() - (left.x() + size.width() - 20), 10);
    const QRect top(100, 0, 48, 48);
    QVERIFY(menuPosition(size, 20, top.center(), top, area, true, 1.0).y() + 20 >= 0);
}

void TestDeskBarRules::morePanelFiveItems()
{
    const MorePanelMetrics m(1.0, 20, 5, 60);
    QCOMPARE(QSize(m.gridWidth, m.gridHeight), QSize(136, 66));
    QCOMPARE(m.itemRect(4).topLeft(), QPoint(20 + 6, 20 + 6 + 35));
}

void TestDeskBarRules::toolbarDefault()
{
    const ToolbarMetrics t(1.0, 20);
    const QSize window = t.size(4);
    const QRect area(QPoint(0, 25), QPoint(1919, 1079));
    const int contentWidth = t.contentRect(window).width();
    const QPoint at = toolbarDefaultPosition(area, t, contentWidth);
    const QRect content = t.contentRect(window).translated(at);
    QCOMPARE(content.top(), 75);
    QVERIFY(std::abs((content.left() + content.right()) / 2 - 959) <= 1);
}

void TestDeskBarRules::toolbarSnap_data()
{
    QTest::addColumn<int>("contentLeft");
    QTest::addColumn<int>("expectedLeft");
    QTest::newRow("15 px from the left edge: 4 inside") << 15 << 4;
    QTest::newRow("25 px: stays") << 25 << 25;
    QTest::newRow("partly off the left") << -30 << 4;
}

void TestDeskBarRules::toolbarSnap()
{
    QFETCH(int, contentLeft);
    QFETCH(int, expectedLeft);
    const ToolbarMetrics t(1.0, 20);
    const QSize window = t.size(4);
    const QRect area(0, 0, 1920, 1080);
    const QPoint position(contentLeft - t.m, 400);
    const QPoint snapped = toolbarSnappedPosition(position, window, area, t);
    QCOMPARE(t.contentRect(window).translated(snapped).left(), expectedLeft);
    // Off the right edge: pulled back 4 px inside.
    const QPoint offRight(1920 - 50, 400);
    QCOMPARE(t.contentRect(window).translated(toolbarSnappedPosition(offRight, window, area, t)).right(), 1919 - 4);
}

void TestDeskBarRules::toolbarPlaceAt()
{
    const ToolbarMetrics t(1.0, 20);
    const QSize window = t.size(4);
    const QRect area(0, 0, 1920, 1080);
    const QRect leftHalf = t.contentRect(window).translated(toolbarPositionAt(QPoint(300, 500), window, area, t));
    QCOMPARE(leftHalf.left(), 300);
    QCOMPARE(leftHalf.center().y(), 500 - 1);
    const QRect rightHalf = t.contentRect(window).translated(toolbarPositionAt(QPoint(1500, 500), window, area, t));
    QCOMPARE(rightHalf.right(), 1499);
}

void TestDeskBarRules::closeDialogPicture_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("1.09") << 1.09 << "x1.webp";
    QTest::newRow("1.5") << 1.5 << "x1.5.webp";
    QTest::newRow("1.6") << 1.6 << "x2.webp";
}

void TestDeskBarRules::closeDialogPicture()
{
    QFETCH(double, scale);
    QFETCH(QString, suffix);
    QVERIFY(DeskBarRules::closeDialogPicture(scale).endsWith(suffix));
}

void TestDeskBarRules::closeDialogAnchor()
{
    const QRect area(0, 0, 1000, 800);
    const QSize size(300, 200);
    const QRect low(400, 600, 48, 48);
    QCOMPARE(closeDialogPosition(size, low, {}, area, 1.0).y(), 600 - 8 - 200);
    const QRect high(400, 10, 48, 48);
    QCOMPARE(closeDialogPosition(size, high, {}, area, 1.0).y(), high.bottom() + 8);
    QCOMPARE(closeDialogPosition(size, QRect(), {}, area, 1.0), QPoint(area.center().x() - 150, area.center().y() - 100));
}

void TestDeskBarRules::dropRowTable_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("placeholder");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    // Rows: show, show, more, more, hide.
    QTest::newRow("more row to the top") << 2 << 0 << 0 << int(AlwaysShow);
    QTest::newRow("show row to the end keeps its mode") << 0 << 4 << 4 << int(AlwaysShow);
    QTest::newRow("hide row between show and more") << 4 << 2 << 2 << int(AlwaysShow);
    QTest::newRow("more row between show and more keeps") << 3 << 2 << 2 << int(MoreTools);
    QTest::newRow("show row between more and hide takes the upper") << 0 << 3 << 3 << int(MoreTools);
    QTest::newRow("hide row inside the more group") << 4 << 3 << 3 << int(MoreTools);
    QTest::newRow("row back in place") << 1 << 1 << 1 << int(AlwaysShow);
}

void TestDeskBarRules::dropRowTable()
{
    QFETCH(int, start);
    QFETCH(int, placeholder);
    QFETCH(int, index);
    QFETCH(int, mode);
    const QList<VisibilityMode> modes{AlwaysShow, AlwaysShow, MoreTools, MoreTools, AlwaysHide};
    const RowDrop drop = dropRow(modes, start, placeholder);
    QCOMPARE(drop.index, index);
    QCOMPARE(int(drop.mode), mode);
}

void TestDeskBarRules::modeChangeMoves()
{
    // AlwaysHide on the first row: behind the last row.
    QCOMPARE(rowIndexAfterModeChange({AlwaysHide, AlwaysShow, MoreTools, MoreTools}, 0), 3);
    // AlwaysShow when no row is shown: to the top.
    QCOMPARE(rowIndexAfterModeChange({MoreTools, MoreTools, AlwaysShow}, 2), 0);
}

void TestDeskBarRules::customiseRowsOrder()
{
    const QList<Row> rows = customiseRows({"a", "b", "c", "d"}, " a , ,c", "b,c", "b");
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).key, QString("a"));
    QCOMPARE(rows.at(1).key, QString("c"));
    QCOMPARE(int(rows.at(1).mode), int(AlwaysShow));
    QCOMPARE(rows.at(2).key, QString("b"));
    QCOMPARE(int(rows.at(2).mode), int(AlwaysHide));
    QCOMPARE(int(rows.at(3).mode), int(MoreTools));
}

void TestDeskBarRules::nextMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("23:59") << QByteArray("Europe/Berlin") << "2024-03-10T23:59:00" << "2024-03-11T00:00:00";
    QTest::newRow("00:01") << QByteArray("Europe/Berlin") << "2024-03-11T00:01:00" << "2024-03-12T00:00:00";
    QTest::newRow("no midnight") << QByteArray("America/Sao_Paulo") << "2018-11-03T23:59:00"
                                 << "2018-11-04T01:00:00";
}

void TestDeskBarRules::nextMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const qint64 start = QDateTime::fromString(now, Qt::ISODate).toMSecsSinceEpoch();
    const QDateTime result = QDateTime::fromMSecsSinceEpoch(nextLocalMidnightMs(start));
    const QString text = result.toString(Qt::ISODate);
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestDeskBarRules)
#include "test_deskbarrules.moc"
