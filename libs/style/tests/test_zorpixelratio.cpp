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
    void qtScaleNotMultiplied_data();
    void qtScaleNotMultiplied();
    void nullScreen();
    void primaryScreen();
    void pointOutsideEveryScreenUsesPrimary();
    void widgetUsesItsScreen();
    void desktopIsTheScreens();
    void visibleCentre_data();
    void visibleCentre();
    void screenRatioSource();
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

void TestZorPixelRatio::qtScaleNotMultiplied_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("qtRatio");
    QTest::addColumn<bool>("qtScalesAll");
    QTest::addColumn<double>("ratio");
    // QT_SCALE_FACTOR: Qt's scale is all of it, on any desktop.
    QTest::newRow("192 dpi under Qt's 2") << 192.0 << 2.0 << true << 1.0;
    QTest::newRow("144 dpi under Qt's 1.5") << 144.0 << 1.5 << true << 1.0;
    QTest::newRow("96 dpi under Qt's 2") << 96.0 << 2.0 << true << 1.0;
    // QT_SCREEN_SCALE_FACTORS: Qt reports the DPI divided by the screen's
    // factor; what remains is the program's, never below the designed size.
    QTest::newRow("96 dpi, the screen's factor 2") << 48.0 << 2.0 << false << 1.0;
    QTest::newRow("192 dpi, the screen's factor 2") << 96.0 << 2.0 << false << 1.0;
    QTest::newRow("288 dpi, the screen's factor 2") << 144.0 << 2.0 << false << 1.5;
    // Without Qt's scaling the resolution alone decides, as before.
    QTest::newRow("192 dpi alone") << 192.0 << 1.0 << false << 2.0;
    QTest::newRow("72 dpi alone") << 72.0 << 1.0 << false << 0.75;
}

void TestZorPixelRatio::qtScaleNotMultiplied()
{
    QFETCH(double, dpi);
    QFETCH(double, qtRatio);
    QFETCH(bool, qtScalesAll);
    QFETCH(double, ratio);
    QCOMPARE(pixelRatioForDpi(dpi, qtRatio, qtScalesAll), ratio);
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
    QCOMPARE(getPixelRatio(),
             pixelRatioForDpi(screen->logicalDotsPerInch(), screen->devicePixelRatio(), usingQtScaleOnly()));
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

void TestZorPixelRatio::desktopIsTheScreens()
{
    QRect whole;
    for (QScreen *screen : QGuiApplication::screens())
        whole |= screen->geometry();
    QVERIFY(!whole.isEmpty());
    QCOMPARE(virtualDesktopRect(QRect(1, 2, 3, 4)), whole);
}

void TestZorPixelRatio::visibleCentre_data()
{
    const QRect desktop = virtualDesktopRect();
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("centre");
    QTest::newRow("inside") << QRect(10, 20, 101, 51) << QPoint(60, 45);
    // Only the part on the desktop counts: x from 0 to 49.
    QTest::newRow("half off the left") << QRect(-50, 0, 100, 11) << QPoint(24, 5);
    QTest::newRow("half off the bottom right")
        << QRect(desktop.right() - 9, desktop.bottom() - 9, 40, 40) << QPoint(desktop.right() - 5, desktop.bottom() - 5);
    QTest::newRow("off every screen") << QRect(-300, -300, 101, 101) << QPoint(-250, -250);
}

void TestZorPixelRatio::visibleCentre()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, centre);
    QCOMPARE(::visibleCentre(rect), centre);
}

void TestZorPixelRatio::screenRatioSource()
{
    const QPoint point(5, 5);
    QCOMPARE(screenPixelRatioAt(point), getPixelRatio(point));
    setScreenPixelRatioSourceForTests([](const QPoint &p) { return p.x() < 10 ? 1.5 : 3.0; });
    QCOMPARE(screenPixelRatioAt(point), 1.5);
    QCOMPARE(screenPixelRatioAt(QPoint(10, 5)), 3.0);
    // getPixelRatio itself keeps reading the screens.
    QCOMPARE(getPixelRatio(point), getPixelRatio());
    setScreenPixelRatioSourceForTests({});
    QCOMPARE(screenPixelRatioAt(QPoint(10, 5)), getPixelRatio(QPoint(10, 5)));
}

QTEST_MAIN(TestZorPixelRatio)
#include "test_zorpixelratio.moc"
