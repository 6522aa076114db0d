#include "zorpixelratio.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using ZorStyle::Detail::pixelRatioForDpi;

class TestZorPixelRatio : public QObject
{
    Q_OBJECT
private slots:
    void dpiToRatio_data();
    void dpiToRatio();
    void nullScreen();
    void primaryScreen();
    void pointOutsideEveryScreenUsesPrimary();
    void widgetUsesItsScreen();
};

void TestZorPixelRatio::dpiToRatio_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("ratio");
    QTest::newRow("designed size") << 96.0 << 1.0;
    QTest::newRow("double") << 192.0 << 2.0;
    QTest::newRow("one and a half") << 144.0 << 1.5;
    QTest::newRow("a quarter more") << 120.0 << 1.25;
}

void TestZorPixelRatio::dpiToRatio()
{
    QFETCH(double, dpi);
    QFETCH(double, ratio);
    QCOMPARE(pixelRatioForDpi(dpi), ratio);
}

void TestZorPixelRatio::nullScreen()
{
    QCOMPARE(getPixelRatio(static_cast<const QScreen *>(nullptr)), 1.0);
    QCOMPARE(getDevicePixelRatio(static_cast<const QScreen *>(nullptr)), 1.0);
}

void TestZorPixelRatio::primaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(getPixelRatio(), screen->logicalDotsPerInch() / 96.0);
    QCOMPARE(getDevicePixelRatio(), screen->devicePixelRatio());
}

void TestZorPixelRatio::pointOutsideEveryScreenUsesPrimary()
{
    const QRect first = QGuiApplication::screens().first()->geometry();
    const QPoint outside(first.left() - 1, first.top());
    QCOMPARE(getPixelRatio(outside), getPixelRatio());
    // QRect(-11, 0, 10, 10) is looked up at its centre (-6, 4).
    QCOMPARE(QRect(-11, 0, 10, 10).center(), QPoint(-6, 4));
    QCOMPARE(getPixelRatio(QRect(-11, 0, 10, 10)), getPixelRatio(QPoint(-6, 4)));
    QCOMPARE(getDevicePixelRatio(outside), getDevicePixelRatio());
}

void TestZorPixelRatio::widgetUsesItsScreen()
{
    QWidget widget;
    QCOMPARE(getPixelRatio(&widget), getPixelRatio(widget.screen()));
    QCOMPARE(getDevicePixelRatio(&widget), widget.screen()->devicePixelRatio());
}

QTEST_MAIN(TestZorPixelRatio)
#include "test_zorpixelratio.moc"
