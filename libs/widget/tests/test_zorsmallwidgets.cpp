#include "zorstyletheme.h"
#include "zortogglebutton.h"
#include "zorwidgettest.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>

class TestZorSmallWidgets : public QObject
{
    Q_OBJECT
private slots:
    void toggleOptionsSelectFirst_data();
    void toggleOptionsSelectFirst();
    void toggleClicksAndRange();
    void toggleEqualWidth();
    void toggleRatioMetrics();
    void sliderSwitch();
};

void TestZorSmallWidgets::toggleOptionsSelectFirst_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("emitted");
    QTest::newRow("two") << QStringList{"Image", "Text"} << 0 << 1;
    QTest::newRow("none") << QStringList{} << -1 << 0;
}

void TestZorSmallWidgets::toggleOptionsSelectFirst()
{
    QFETCH(QStringList, options);
    QFETCH(int, index);
    QFETCH(int, emitted);
    ZorToggleButton toggle;
    QStringList order;
    connect(&toggle, &ZorToggleButton::sigCurrentIndexChanged, [&](int i) { order << QString::number(i); });
    connect(&toggle, &ZorToggleButton::sigCurrentTextChanged, [&](const QString &t) { order << t; });
    toggle.setOptions(options);
    QCOMPARE(toggle.count(), options.size());
    QCOMPARE(toggle.currentIndex(), index);
    QCOMPARE(order.size(), 2 * emitted);
    if (emitted) {
        QCOMPARE(order, (QStringList{"0", options.first()}));
        QVERIFY(toggle.buttonAt(0)->isChecked());
        QVERIFY(!toggle.buttonAt(1)->isChecked());
        toggle.setOptions(options); // rebuilt, signals again
        QCOMPARE(order.size(), 4);
    }
    QCOMPARE(toggle.currentText(), options.value(0));
}

void TestZorSmallWidgets::toggleClicksAndRange()
{
    ZorToggleButton toggle({"A", "B", "C"});
    QSignalSpy spy(&toggle, &ZorToggleButton::sigCurrentIndexChanged);
    toggle.buttonAt(0)->click();
    QVERIFY(toggle.buttonAt(0)->isChecked());
    QCOMPARE(spy.count(), 0);
    toggle.setCurrentIndex(-1);
    toggle.setCurrentIndex(3);
    toggle.setCurrentIndex(0);
    QCOMPARE(spy.count(), 0);
    toggle.buttonAt(2)->click();
    QCOMPARE(toggle.currentIndex(), 2);
    QCOMPARE(toggle.currentText(), QString("C"));
    QVERIFY(!toggle.buttonAt(0)->isChecked());
    QCOMPARE(toggle.buttonAt(3), nullptr);
}

void TestZorSmallWidgets::toggleEqualWidth()
{
    ZorToggleButton toggle({"A", "Longer option"});
    toggle.buttonAt(0)->setFixedWidth(33);
    toggle.setEqualWidth(false); // never applied: widths stay
    QCOMPARE(toggle.buttonAt(0)->width(), 33);
    toggle.buttonAt(0)->setMinimumWidth(0);
    toggle.buttonAt(0)->setMaximumWidth(QWIDGETSIZE_MAX);
    toggle.buttonAt(0)->setProperty("extraWidth", 28);
    const int widest = std::max(toggle.buttonAt(0)->sizeHint().width() + 28, toggle.buttonAt(1)->sizeHint().width());
    toggle.setEqualWidth(true);
    QCOMPARE(toggle.buttonAt(0)->minimumWidth(), widest);
    QCOMPARE(toggle.buttonAt(1)->maximumWidth(), widest);
    toggle.setEqualWidth(false);
    QCOMPARE(toggle.buttonAt(1)->minimumWidth(), 0);
    QCOMPARE(toggle.buttonAt(1)->maximumWidth(), QWIDGETSIZE_MAX);
}

void TestZorSmallWidgets::toggleRatioMetrics()
{
    ZorToggleButton toggle({"A"});
    QCOMPARE(toggle.layout()->spacing(), 2);
    toggle.setPixelRatio(1.5);
    QCOMPARE(toggle.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    toggle.setPixelRatio(2);
    QCOMPARE(toggle.layout()->spacing(), 4);
    toggle.setPixelRatio(0);
    QCOMPARE(toggle.layout()->spacing(), 2);
    QCOMPARE(toggle.pixelRatio(), 1.0);
}

void TestZorSmallWidgets::sliderSwitch()
{
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
    ZorSliderSwitch sw;
    QCOMPARE(sw.size(), QSize(40, 20));
    QVERIFY(!sw.isChecked());
    QImage off = zorRender(sw);
    QCOMPARE(off.pixelColor(10, 10), QColor(Qt::white)); // knob at 3..23
    QCOMPARE(off.pixelColor(32, 10), ZorStyleTheme::instance()->color("surface/surface-quaternary"));
    sw.click();
    QVERIFY(sw.isChecked());
    QImage on = zorRender(sw);
    QCOMPARE(on.pixelColor(30, 10), QColor(Qt::white)); // knob at 17..37
    QCOMPARE(on.pixelColor(8, 10), ZorStyleTheme::instance()->color("ColorMainHover"));
}

ZOR_WIDGET_TEST_MAIN(TestZorSmallWidgets)
#include "test_zorsmallwidgets.moc"
