#include "zorcombobox.h"
#include "zortranslucency.h"
#include "zorwidgettest.h"

#include <QAbstractItemView>

class TestZorTranslucency : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ZorSetCompositorOverride(1); }
    void bodyRegionLeavesOutTheRim();
    void maskFollowsCompositor();
    void opacityZeroHidesWithoutCompositor_data();
    void opacityZeroHidesWithoutCompositor();
    void popupListBecomesOpaqueWithoutCompositor_data();
    void popupListBecomesOpaqueWithoutCompositor();
};

void TestZorTranslucency::bodyRegionLeavesOutTheRim()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 10, 100, 60), 12, 12);
    const QRegion region = ZorWidget::OpaqueBodyRegion(body);
    QVERIFY(region.contains(QPoint(60, 40)));
    QVERIFY(region.contains(QPoint(12, 40)));
    // The outermost pixel row, blended by antialiasing, is left out.
    QVERIFY(!region.contains(QPoint(10, 40)));
    QVERIFY(!region.contains(QPoint(60, 10)));
    // So are the rounded corners.
    QVERIFY(!region.contains(QPoint(12, 12)));
    QVERIFY(!region.contains(QPoint(9, 40)));
}

void TestZorTranslucency::maskFollowsCompositor()
{
    QWidget window;
    window.resize(200, 100);
    QPainterPath body;
    body.addRoundedRect(QRectF(20, 20, 160, 60), 8, 8);
    ZorWidget::ApplyBodyMask(&window, body, false);
    QVERIFY(!window.mask().isEmpty());
    QVERIFY(!window.mask().contains(QPoint(5, 5)));
    ZorWidget::ApplyBodyMask(&window, body, true);
    QVERIFY(window.mask().isEmpty());
}

void TestZorTranslucency::opacityZeroHidesWithoutCompositor_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("windowOpacity");
    QTest::newRow("no compositor, 0") << false << 0.0 << false << 1.0;
    QTest::newRow("no compositor, 0.4") << false << 0.4 << true << 1.0;
    QTest::newRow("compositor, 0") << true << 0.0 << true << 0.0;
    QTest::newRow("compositor, 0.4") << true << 0.4 << true << 0.4;
}

void TestZorTranslucency::opacityZeroHidesWithoutCompositor()
{
    QFETCH(bool, composited);
    QFETCH(double, opacity);
    QFETCH(bool, visible);
    QFETCH(double, windowOpacity);
    QWidget window;
    window.show();
    ZorWidget::SetWindowOpacitySafe(&window, opacity, composited);
    QCOMPARE(window.isVisible(), visible);
    QVERIFY(qAbs(window.windowOpacity() - windowOpacity) < 0.01);
}

void TestZorTranslucency::popupListBecomesOpaqueWithoutCompositor_data()
{
    QTest::addColumn<int>("compositor");
    QTest::addColumn<bool>("translucent");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("running") << 1 << true;
}

void TestZorTranslucency::popupListBecomesOpaqueWithoutCompositor()
{
    QFETCH(int, compositor);
    QFETCH(bool, translucent);
    ZorSetCompositorOverride(compositor);
    QWidget window;
    auto *combo = new ZorComboBox(&window);
    combo->addItems({"a", "b"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->window()->testAttribute(Qt::WA_TranslucentBackground), translucent);
    combo->hidePopup();
}

ZOR_WIDGET_TEST_MAIN(TestZorTranslucency)
#include "test_zortranslucency.moc"
