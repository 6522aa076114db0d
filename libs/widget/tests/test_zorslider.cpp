#include "zorslider.h"
#include "zorwheellimit_p.h"
#include "zorstyletheme.h"
#include "zorwidgettest.h"

#include <QLabel>
#include <QPushButton>
#include <QWheelEvent>

namespace {

QWheelEvent wheel(const QPoint &angle)
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
}

void pressAt(QWidget *w, int x)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, w->height() / 2));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, w->height() / 2));
}

} // namespace

class TestZorSlider : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void floors_data();
    void floors();
    void reversedRangeCollapses();
    void pointerSnapsToStep_data();
    void pointerSnapsToStep();
    void narrowSliderMapsToMinimum();
    void pressSignalOrder();
    void wheelSteps();
    void horizontalWheelPropagates();
    void decimalModeFollowsStep();
    void tooltipSizeAndPlace();
    void labelledSliderThrottlesNeighbourWheel();
    void controlButtonsStepByOne();
};

void TestZorSlider::defaults()
{
    ZorSlider slider;
    QCOMPARE(slider.minimum(), 0.0);
    QCOMPARE(slider.maximum(), 100.0);
    QCOMPARE(slider.value(), 0.0);
    QCOMPARE(slider.singleStep(), 1.0);
    QCOMPARE(slider.tickPosition(), ZorSlider::NoTicks);
    QVERIFY(slider.ticksVisible());
    QCOMPARE(slider.sizeHint(), QSize(200, 32));
    QVERIFY(!slider.valueTooltip()->isVisible());
    QVERIFY(!slider.valueTooltip()->parent());
}

void TestZorSlider::floors_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("track height even") << "trackHeight" << QVariant(15) << QVariant(16);
    QTest::newRow("handle height even") << "handleHeight" << QVariant(9) << QVariant(10);
    QTest::newRow("ticks size") << "ticksSize" << QVariant(0) << QVariant(1);
    QTest::newRow("tooltip font") << "valueTooltipFontSize" << QVariant(5) << QVariant(8);
    QTest::newRow("tooltip radius") << "valueTooltipBorderRadius" << QVariant(-2) << QVariant(0);
    QTest::newRow("tooltip spacing") << "valueTooltipSpacing" << QVariant(-1) << QVariant(0);
}

void TestZorSlider::floors()
{
    QFETCH(QString, property);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);
    ZorSlider slider;
    slider.setProperty(qPrintable(property), input);
    QCOMPARE(slider.property(qPrintable(property)), stored);
    slider.setSingleStep(0);
    QCOMPARE(slider.singleStep(), 0.01);
    slider.setTickInterval(-3);
    QCOMPARE(slider.tickInterval(), 0.0);
}

void TestZorSlider::reversedRangeCollapses()
{
    ZorSlider slider;
    QSignalSpy spy(&slider, &ZorSlider::valueChanged);
    slider.setRange(10, 5);
    QCOMPARE(slider.minimum(), 10.0);
    QCOMPARE(slider.maximum(), 10.0);
    QCOMPARE(slider.value(), 10.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 10.0);
}

void TestZorSlider::pointerSnapsToStep_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("expected");
    QTest::newRow("left end") << 0.0 << 2.0;
    QTest::newRow("beyond the left") << -1.0 << 2.0;
    QTest::newRow("a quarter") << 0.25 << 4.0;
    QTest::newRow("middle") << 0.5 << 6.0;
    QTest::newRow("right end clamps 10") << 1.0 << 9.0;
    QTest::newRow("beyond the right") << 2.0 << 9.0;
}

void TestZorSlider::pointerSnapsToStep()
{
    QFETCH(double, fraction);
    QFETCH(double, expected);
    ZorSlider slider;
    slider.resize(227, 32);
    slider.setRange(1, 9);
    slider.setSingleStep(2);
    // k = 27/2 + (28-20)/2 = 17: the travel runs from 17 to 226-17.
    const int left = 17;
    const int right = 226 - 17;
    pressAt(&slider, int(left + fraction * (right - left)));
    QCOMPARE(slider.value(), expected);
}

void TestZorSlider::narrowSliderMapsToMinimum()
{
    ZorSlider slider;
    slider.setRange(5, 50);
    slider.setValue(30);
    slider.resize(20, 32);
    pressAt(&slider, 15);
    QCOMPARE(slider.value(), 5.0);
}

void TestZorSlider::pressSignalOrder()
{
    ZorSlider slider;
    slider.resize(227, 32);
    QStringList order;
    connect(&slider, &ZorSlider::valueChanged, [&order] { order << "valueChanged"; });
    connect(&slider, &ZorSlider::sliderPressed, [&order] { order << "sliderPressed"; });
    connect(&slider, &ZorSlider::sliderMoved, [&order] { order << "sliderMoved"; });
    connect(&slider, &ZorSlider::sliderReleased, [&order] { order << "sliderReleased"; });
    // A press on the handle's own position still reports the value.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(17, 16));
    QCOMPARE(order, QStringList({"valueChanged", "sliderPressed", "sliderMoved"}));
    QVERIFY(slider.valueTooltip()->isVisible());
    order.clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 16), QPointF(slider.mapToGlobal(QPoint(100, 16))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    QCOMPARE(order, QStringList({"valueChanged", "sliderMoved", "valueChanged"}));
    order.clear();
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(500, 16));
    QCOMPARE(order, QStringList({"sliderReleased"}));
    QVERIFY(!slider.valueTooltip()->isVisible());
}

void TestZorSlider::wheelSteps()
{
    ZorSlider slider;
    slider.setRange(0, 10);
    QWheelEvent up = wheel(QPoint(0, 480));
    QApplication::sendEvent(&slider, &up);
    QVERIFY(up.isAccepted());
    QCOMPARE(slider.value(), 1.0);
    QVERIFY(slider.valueTooltip()->isVisible());
    QWheelEvent down = wheel(QPoint(0, -1));
    QApplication::sendEvent(&slider, &down);
    QCOMPARE(slider.value(), 0.0);
    QApplication::sendEvent(&slider, &down);
    QCOMPARE(slider.value(), 0.0);
    QVERIFY(down.isAccepted());
}

void TestZorSlider::horizontalWheelPropagates()
{
    ZorSlider slider;
    QWheelEvent sideways = wheel(QPoint(120, 0));
    QApplication::sendEvent(&slider, &sideways);
    // Not accepted: a spontaneous event travels on to the parent.
    QVERIFY(!sideways.isAccepted());
    QCOMPARE(slider.value(), 0.0);
}

void TestZorSlider::decimalModeFollowsStep()
{
    ZorSlider slider;
    slider.setRangeFloat(0, 1);
    QCOMPARE(slider.singleStep(), 0.1);
    QWheelEvent up = wheel(QPoint(0, 120));
    QApplication::sendEvent(&slider, &up);
    QCOMPARE(slider.value(), 0.1);
    QCOMPARE(slider.valueTooltip()->text(), QString("0.1"));
    slider.setSingleStep(1);
    slider.updateTooltipValue();
    QCOMPARE(slider.valueTooltip()->text(), QString("0"));
}

void TestZorSlider::tooltipSizeAndPlace()
{
    QWidget window;
    auto *slider = new ZorSlider(&window);
    slider->setGeometry(20, 100, 227, 32);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    slider->setValue(50);
    slider->updateTooltipValue();
    ValueTooltip *tip = slider->valueTooltip();
    QFont font = tip->font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    QCOMPARE(tip->calculateSize(), QSize(metrics.horizontalAdvance("50") + 42, metrics.height() + 38));
    slider->updateTooltipPosition();
    const QPoint handleCentre = slider->mapToGlobal(slider->handleRect().center().toPoint());
    QVERIFY(qAbs(tip->geometry().center().x() - handleCentre.x()) <= 1);
}

void TestZorSlider::labelledSliderThrottlesNeighbourWheel()
{
    qint64 now = 1000;
    ZorWidget::SetWheelLimitClock([&now] { return now; });
    ZorWidget::ResetWheelLimit();
    SliderWithLabel slider;
    slider.setRange(0, 100);
    QLabel label;
    slider.bindLabelValue(&label);
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPointSize(14);
    const QRect bounds = QFontMetrics(font).boundingRect("100");
    QCOMPARE(label.width(), int(bounds.width() + bounds.height() * 0.5));
    QWheelEvent up = wheel(QPoint(0, 120));
    QApplication::sendEvent(&label, &up);
    QCOMPARE(slider.value(), 1.0);
    QCOMPARE(label.text(), QString("1"));
    now += 30;
    QApplication::sendEvent(&label, &up);
    QCOMPARE(slider.value(), 1.0);
    now += 30;
    QApplication::sendEvent(&label, &up);
    QCOMPARE(slider.value(), 2.0);
    ZorWidget::SetWheelLimitClock(nullptr);
}

void TestZorSlider::controlButtonsStepByOne()
{
    SliderWithLabel slider;
    slider.setRange(0, 10);
    slider.setValue(5);
    QPushButton plus;
    QPushButton minus;
    slider.bindCtrlButton(&plus, &minus);
    plus.click();
    QCOMPARE(slider.value(), 6.0);
    minus.click();
    minus.click();
    QCOMPARE(slider.value(), 4.0);
}

ZOR_WIDGET_TEST_MAIN(TestZorSlider)
#include "test_zorslider.moc"
