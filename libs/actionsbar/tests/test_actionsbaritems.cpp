// The bar's items, its placement rule and the time-stamped file names.

#include "actionsbaritems.h"
#include "actionsbarplacement.h"
#include "zorgeneratefilename.h"
#include "zorlogcapture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

void sendMouse(QWidget *target, QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
{
    const QPointF local = target->mapFromGlobal(global.toPoint());
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One layer 400 x 50 at (0, 6), shadow 4, bar 400 x 62, full-HD limit.
ActionsBarPlacementInput standardBar()
{
    ActionsBarPlacementInput in;
    in.limit = QRect(QPoint(0, 0), QPoint(1919, 1079));
    in.layersUnion = QRect(0, 6, 400, 50);
    in.shadowSize = 4;
    in.barSize = QSize(400, 62);
    return in;
}

} // namespace

class TestActionsBarItems : public QObject
{
    Q_OBJECT
private slots:
    void advancedLabelWidth();
    void gapLineGeometry();
    void gapLineEqualValueDoesNothing();
    void moveControlRoundsAndConstrains_data();
    void moveControlRoundsAndConstrains();
    void moveControlWithoutBoundWidget();
    void moveControlGlyphs();
    void placement_data();
    void placement();
    void effectivePrimaryOutsideLimit_data();
    void effectivePrimaryOutsideLimit();
    void manualPlacementMovesNothing();
    void fileNames();
};

void TestActionsBarItems::advancedLabelWidth()
{
    AdvancedLabel atOneAndHalf(nullptr, 1.5);
    QCOMPARE(atOneAndHalf.width(), 22);
    AdvancedLabel atTwo(nullptr, 2);
    QCOMPARE(atTwo.width(), 30);
    QSignalSpy clicked(&atTwo, &AdvancedLabel::sigAdvancedLabelClicked);
    QTest::mousePress(&atTwo, Qt::MiddleButton);
    QCOMPARE(clicked.count(), 1);
}

void TestActionsBarItems::gapLineGeometry()
{
    ActionsGapLine line;
    QCOMPARE(line.sizeHint(), QSize(9, 16));
    line.resize(13, 30);
    QCOMPARE(line.lineGeometry(), QLine(6, 7, 6, 23));
    line.setLineHeight(40);
    QCOMPARE(line.lineGeometry().p1().y(), -5);
}

void TestActionsBarItems::gapLineEqualValueDoesNothing()
{
    ActionsGapLine line;
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    QCoreApplication::processEvents();
    int requests = 0;
    struct Counter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::LayoutRequest)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &requests;
    line.installEventFilter(&counter);
    line.setLineWidth(1);
    QCoreApplication::processEvents();
    QCOMPARE(requests, 0);
    line.setLineWidth(2);
    QCoreApplication::processEvents();
    QVERIFY(requests > 0);
}

void TestActionsBarItems::moveControlRoundsAndConstrains_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("free, rounded half up") << 0 << QPointF(100.5, 20.5) << QPointF(111, 31) << QPoint(10, 10);
    QTest::newRow("free, negative half") << 0 << QPointF(-0.5, 3) << QPointF(10, 3) << QPoint(10, 0);
    QTest::newRow("vertical") << 2 << QPointF(50, 50) << QPointF(90, 60) << QPoint(0, 10);
    QTest::newRow("horizontal") << 1 << QPointF(50, 50) << QPointF(90, 60) << QPoint(40, 0);
}

void TestActionsBarItems::moveControlRoundsAndConstrains()
{
    QFETCH(int, mode);
    QFETCH(QPointF, press);
    QFETCH(QPointF, move);
    QFETCH(QPoint, offset);
    QWidget bound;
    bound.move(300, 200);
    MoveControl handle(&bound);
    handle.setMoveMode(MoveControl::MoveMode(mode));
    QSignalSpy started(&handle, &MoveControl::sigMoveStart);
    QSignalSpy moved(&handle, &MoveControl::sigMove);
    QSignalSpy ended(&handle, &MoveControl::sigMoveEnd);
    sendMouse(&handle, QEvent::MouseButtonPress, press, Qt::LeftButton);
    QCOMPARE(started.count(), 1);
    sendMouse(&handle, QEvent::MouseMove, move, Qt::LeftButton);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().first().toPoint(), bound.mapToGlobal(QPoint(0, 0)) + offset);
    sendMouse(&handle, QEvent::MouseButtonRelease, move, Qt::NoButton);
    QCOMPARE(ended.count(), 1);
    sendMouse(&handle, QEvent::MouseMove, move + QPointF(5, 5), Qt::NoButton);
    QCOMPARE(moved.count(), 1);
}

void TestActionsBarItems::moveControlWithoutBoundWidget()
{
    MoveControl handle(nullptr);
    QSignalSpy started(&handle, &MoveControl::sigMoveStart);
    QSignalSpy moved(&handle, &MoveControl::sigMove);
    QSignalSpy ended(&handle, &MoveControl::sigMoveEnd);
    ZorLogCapture log;
    sendMouse(&handle, QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton);
    sendMouse(&handle, QEvent::MouseMove, QPointF(9, 9), Qt::LeftButton);
    sendMouse(&handle, QEvent::MouseButtonRelease, QPointF(9, 9), Qt::NoButton);
    QCOMPARE(log.count("[MoveControl::mousePressEvent] Bind widget is null"), 1);
    QCOMPARE(started.count(), 0);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(ended.count(), 1);
}

void TestActionsBarItems::moveControlGlyphs()
{
    MoveControl handle(nullptr);
    QCOMPARE(handle.iconChar(), QChar('M'));
    handle.setMoveMode(MoveControl::MoveModeHorizontal);
    QCOMPARE(handle.iconChar(), QChar('H'));
    handle.setIconfont(QChar(0xE001), QChar(0xE002), QChar(0xE003));
    QCOMPARE(handle.iconChar(), QChar(0xE003));
    handle.setMoveMode(MoveControl::MoveMode(5));
    QCOMPARE(handle.iconChar(), QChar(0xE003));
    QCOMPARE(int(handle.moveMode()), 5);
}

void TestActionsBarItems::placement_data()
{
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("secondary");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<int>("arrange");
    const QRect none;
    QTest::newRow("below") << QRect(QPoint(100, 100), QPoint(899, 599)) << none << QPoint(504, 599) << 0;
    QTest::newRow("above") << QRect(QPoint(100, 700), QPoint(899, 1049)) << none << QPoint(504, 638) << 1;
    QTest::newRow("inside at the bottom") << QRect(QPoint(100, 20), QPoint(899, 1060)) << none << QPoint(504, 999)
                                          << 1;
    QTest::newRow("clear of the secondary") << QRect(QPoint(100, 100), QPoint(899, 599))
                                            << QRect(QPoint(500, 590), QPoint(700, 640)) << QPoint(504, 640) << 0;
    QTest::newRow("left edge clamp") << QRect(QPoint(0, 100), QPoint(199, 300)) << none << QPoint(0, 300) << 0;
    // Moving below the secondary would leave the limit: the bar stays inside.
    QTest::newRow("clamped back into the limit") << QRect(QPoint(100, 900), QPoint(899, 1000))
                                                 << QRect(QPoint(500, 990), QPoint(700, 1070)) << QPoint(504, 1018)
                                                 << 0;
    QTest::newRow("right edge clamp") << QRect(QPoint(1500, 100), QPoint(1919, 300)) << none << QPoint(1520, 300)
                                      << 0;
}

void TestActionsBarItems::placement()
{
    QFETCH(QRect, primary);
    QFETCH(QRect, secondary);
    QFETCH(QPoint, topLeft);
    QFETCH(int, arrange);
    ActionsBarPlacementInput in = standardBar();
    in.primary = primary;
    in.secondary = secondary;
    const ActionsBarPlacement out = computeActionsBarPlacement(in);
    QVERIFY(out.place);
    QCOMPARE(out.topLeft, topLeft);
    QCOMPARE(out.arrangeType, arrange);
}

void TestActionsBarItems::effectivePrimaryOutsideLimit_data()
{
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("right of the limit") << QRect(QPoint(2000, 100), QPoint(2199, 300))
                                        << QRect(QPoint(1918, 100), QPoint(1918, 300));
    QTest::newRow("below the limit") << QRect(QPoint(100, 1200), QPoint(299, 1300))
                                     << QRect(QPoint(100, 1078), QPoint(299, 1078));
    QTest::newRow("above the limit") << QRect(QPoint(100, -300), QPoint(299, -100))
                                     << QRect(QPoint(100, 0), QPoint(299, 0));
    QTest::newRow("inside") << QRect(QPoint(10, 10), QPoint(20, 20)) << QRect(QPoint(10, 10), QPoint(20, 20));
}

void TestActionsBarItems::effectivePrimaryOutsideLimit()
{
    QFETCH(QRect, primary);
    QFETCH(QRect, expected);
    QCOMPARE(actionsBarEffectivePrimary(primary, QRect(QPoint(0, 0), QPoint(1919, 1079))), expected);
}

void TestActionsBarItems::manualPlacementMovesNothing()
{
    ActionsBarPlacementInput in = standardBar();
    in.primary = QRect(100, 100, 800, 500);
    in.manual = true;
    QVERIFY(!computeActionsBarPlacement(in).place);
}

void TestActionsBarItems::fileNames()
{
    ZorActionsBar::SetFilenameClock([] {
        return QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 42));
    });
    const QString first = GenerateFilename("shot_", QString(), ".png");
    const QRegularExpression shape("^shot_20250307_090503_042_(\\d+)\\.png$");
    const QRegularExpressionMatch match = shape.match(first);
    QVERIFY2(match.hasMatch(), qPrintable(first));
    const int n = match.captured(1).toInt();
    QCOMPARE(GenerateFilename("shot_", QString(), ".png"), QString("shot_20250307_090503_042_%1.png").arg(n + 1));
    QCOMPARE(GenerateFilename(QString(), QString(), QString()), QString("20250307_090503_042_%1").arg(n + 2));
    QCOMPARE(GenerateFilename("a", "_mid", ".jpg"), QString("a20250307_090503_042_%1_mid.jpg").arg(n + 3));
    ZorActionsBar::SetFilenameClock(nullptr);
    QVERIFY(GenerateFilename(QString(), QString(), QString())
                .startsWith(QDate::currentDate().toString("yyyyMMdd")));
}

QTEST_MAIN(TestActionsBarItems)
#include "test_actionsbaritems.moc"
