#include "zorscreenutils.h"

#include <QDialog>
#include <QScreen>
#include <QtTest>

class TestZorScreenUtils : public QObject
{
    Q_OBJECT
private slots:
    void nearestRect_data();
    void nearestRect();
    void centredTopLeft_data();
    void centredTopLeft();
    void screenAtKnowsTheScreen();
    void dialogFollowsPointer();
};

void TestZorScreenUtils::nearestRect_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("index");
    // Two screens side by side with a gap of 99 pixels between them.
    QTest::newRow("nearer the left one") << QPoint(1130, 300) << 0;
    QTest::newRow("nearer the right one") << QPoint(1170, 300) << 1;
    QTest::newRow("equally far: first listed") << QPoint(1150, 300) << 0;
    QTest::newRow("diagonal distance counts") << QPoint(1140, 1100) << 0;
    QTest::newRow("inside the right one") << QPoint(1300, 10) << 1;
}

void TestZorScreenUtils::nearestRect()
{
    QFETCH(QPoint, point);
    QFETCH(int, index);
    const QList<QRect> screens{QRect(0, 0, 1101, 1000), QRect(1200, 0, 800, 600)};
    QCOMPARE(zorNearestRectIndex(screens, point), index);
    QCOMPARE(zorNearestRectIndex({}, point), -1);
}

void TestZorScreenUtils::centredTopLeft_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("centred") << QSize(200, 100) << QPoint(400, 300) << QPoint(300, 250);
    QTest::newRow("pointer at the right edge") << QSize(200, 100) << QPoint(799, 300) << QPoint(600, 250);
    QTest::newRow("pointer at the top") << QSize(200, 100) << QPoint(400, 0) << QPoint(300, 30);
    QTest::newRow("as large as the area") << QSize(800, 570) << QPoint(700, 500) << QPoint(0, 30);
}

void TestZorScreenUtils::centredTopLeft()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, topLeft);
    QCOMPARE(zorCenteredTopLeft(size, pointer, QRect(0, 30, 800, 570)), topLeft);
}

void TestZorScreenUtils::screenAtKnowsTheScreen()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    QVERIFY(primary);
    QCOMPARE(ZorScreenAt(primary->geometry().center()), primary);
    QCOMPARE(ZorScreenAt(QPoint(-5000, -5000)), primary);
}

void TestZorScreenUtils::dialogFollowsPointer()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.setMinimumSize(area.width() + 300, 50); // larger than the screen
    dialog.setMaximumSize(area.width() + 300, 50);
    QCursor::setPos(area.center());
    adjustDialogToCursorCenter(&dialog);
    QCOMPARE(dialog.pos().x(), area.left());
    adjustDialogToCursorCenter(nullptr); // ignored
}

QTEST_MAIN(TestZorScreenUtils)
#include "test_zorscreenutils.moc"
