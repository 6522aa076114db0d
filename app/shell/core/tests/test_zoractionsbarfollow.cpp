#include "zoractionsbarfollow.h"

#include "actionsbar.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"

#include <QtTest>

class TestZorActionsBarFollow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheRectangle_data();
    void followsTheRectangle();
};

void TestZorActionsBarFollow::initTestCase()
{
    ZorScreenManager::init({nullptr, nullptr});
}

void TestZorActionsBarFollow::cleanupTestCase()
{
    ZorScreenManager::release();
}

void TestZorActionsBarFollow::followsTheRectangle_data()
{
    QTest::addColumn<QRect>("follow");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("available");
    QTest::newRow("on screen, whole screen") << QRect(100, 100, 200, 150) << QPoint(0, 0) << false;
    QTest::newRow("moved by the offset, available area") << QRect(10, 10, 50, 40) << QPoint(300, 200) << true;
    QTest::newRow("off every screen: the nearest") << QRect(5000, 5000, 20, 20) << QPoint(0, 0) << false;
}

void TestZorActionsBarFollow::followsTheRectangle()
{
    QFETCH(QRect, follow);
    QFETCH(QPoint, offset);
    QFETCH(bool, available);
    ActionsBar bar(1.0, ActionsBar::ActionsBarModeIndenpWindow);
    AdjustActionBarByFllowRect(&bar, follow, offset, available);
    const ZorScreen screen = ZorScreenManager::instance()->screenList().first();
    QCOMPARE(bar.limitRefRect(), available ? screen.availableGeometry() : screen.geometry());
    QCOMPARE(bar.primaryRefRect(), follow.translated(offset));
    QCOMPARE(double(bar.pixelRatio()), double(float(getPixelRatio(follow.translated(offset).center()))));
    AdjustActionBarByFllowRect(nullptr, follow, offset, available); // nothing to place
}

QTEST_MAIN(TestZorActionsBarFollow)
#include "test_zoractionsbarfollow.moc"
