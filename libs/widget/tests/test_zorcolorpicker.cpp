#include "zorcolorpicker.h"
#include "zorcolorpickercontrols.h"
#include "zorlocalstorage.h"
#include "zorwidgettest.h"

#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QWheelEvent>

class TestZorColorPicker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hsvToRgb_data();
    void hsvToRgb();
    void panelGradientFollowsHue();
    void panelPress_data();
    void panelPress();
    void hueSlider();
    void sliderWheel();
    void opacitySlider();
    void hexEditTyping_data();
    void hexEditTyping();
    void hexEditPaste_data();
    void hexEditPaste();

    void dialogOpacity();
    void dialogChangeReport();
    void dialogColorModel_data();
    void dialogColorModel();
    void dialogHsvScale();
    void dialogConfirmOnce();
    void dialogOptionsAndSize();

private:
    QTemporaryDir m_dir;
};

void TestZorColorPicker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestZorColorPicker::hsvToRgb_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("v");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red") << 0 << 255 << 255 << QColor(255, 0, 0);
    QTest::newRow("dark green") << 120 << 255 << 128 << QColor(0, 128, 0);
    QTest::newRow("no hue") << -1 << 7 << 200 << QColor(200, 200, 200);
    QTest::newRow("no saturation") << 200 << 0 << 90 << QColor(90, 90, 90);
    QTest::newRow("360 is 0") << 360 << 255 << 255 << QColor(255, 0, 0);
    QTest::newRow("magenta side") << 300 << 255 << 255 << QColor(255, 0, 255);
    QTest::newRow("negative wraps") << -120 << 255 << 255 << QColor(0, 0, 255);
    QTest::newRow("negative near -1") << -2 << 255 << 255 << QColor(255, 0, 8);
}

void TestZorColorPicker::hsvToRgb()
{
    QFETCH(int, h);
    QFETCH(int, s);
    QFETCH(int, v);
    QFETCH(QColor, expected);
    unsigned char r = 1, g = 2, b = 3;
    HsvToRgb(h, s, v, &r, &g, &b);
    QCOMPARE(QColor(r, g, b), expected);
    // The same 16-bit arithmetic as QColor for every hue in range.
    if (h >= 0 && h < 360)
        QCOMPARE(QColor(r, g, b), QColor::fromHsv(h, s, v).toRgb());
}

void TestZorColorPicker::panelGradientFollowsHue()
{
    ColorPanel panel;
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.resize(216, 116);
    panel.show();
    panel.setHsvHueF(1.0 / 3);
    QCOMPARE(panel.gradient().size(), QSize(200, 100));
    QImage image = panel.gradient().toImage();
    QCOMPARE(QColor(image.pixel(199, 0)), QColor::fromHsv(120, 254, 255).toRgb());
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(100, 99)).value(), 3);
    // A gray's hue leaves the panel alone; a new size rebuilds the image.
    panel.setHsvHueF(-1);
    QCOMPARE(panel.hue(), 1.0 / 3);
    panel.resize(116, 66);
    QCoreApplication::processEvents();
    QCOMPARE(panel.gradient().size(), QSize(100, 50));
    QCOMPARE(panel.sizeHint(), QSize(210, 210));
}

void TestZorColorPicker::panelPress_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("marker");
    QTest::newRow("left above") << QPoint(2, 1) << 0.0 << 1.0 << QPointF(0, 0);
    QTest::newRow("right below") << QPoint(300, 400) << 1.0 << 0.0 << QPointF(200, 100);
    QTest::newRow("middle") << QPoint(108, 58) << 0.5 << 0.5 << QPointF(100, 50);
}

void TestZorColorPicker::panelPress()
{
    QFETCH(QPoint, pos);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(QPointF, marker);
    ColorPanel panel;
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.resize(216, 116);
    panel.show();
    QSignalSpy changed(&panel, &ColorPanel::sigSVChanged);
    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, pos);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(panel.saturation, saturation);
    QCOMPARE(panel.value, value);
    QCOMPARE(panel.selectPoint(), marker);
    panel.onColorPanelClicked(pos);
    QCOMPARE(changed.count(), 2); // also when nothing moved
}

void TestZorColorPicker::hueSlider()
{
    ColorHueSlider slider;
    slider.resize(200, 13);
    QSignalSpy changed(&slider, &ColorHueSlider::sigHueChanged);
    slider.setHueF(0.5);
    slider.setHueF(-1);
    QCOMPARE(slider.hueF(), 0.5);
    QCOMPARE(slider.indicatorColor(), QColor::fromHsvF(0.5, 1, 1, 1));
    QCOMPARE(changed.count(), 0);
    slider.onBarClicked(QPoint(54, 5)); // track 184 wide from x 8
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDouble(), double(46.0f / 184.0f));
}

void TestZorColorPicker::sliderWheel()
{
    ColorHueSlider slider;
    slider.resize(200, 13);
    slider.setHueF(1.0);
    QSignalSpy changed(&slider, &ColorHueSlider::sigHueChanged);
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &up);
    QVERIFY(up.isAccepted());
    QCOMPARE(changed.count(), 0);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &down);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(slider.value(), 0.99); // one step whatever the delta
    QWheelEvent sideways(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &sideways);
    QVERIFY(!sideways.isAccepted());
}

void TestZorColorPicker::opacitySlider()
{
    ColorOpacitySlider slider;
    slider.resize(200, 13);
    slider.setPixelRatio(1);
    slider.baseColor = QColor(255, 0, 0);
    slider.setOpacity(40);
    QSignalSpy changed(&slider, &ColorOpacitySlider::sigOpacityChanged);
    slider.setOpacity(40);
    QCOMPARE(changed.count(), 0);
    slider.setOpacity(41);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 41);
    QCOMPARE(slider.value(), 0.41);
    QCOMPARE(slider.indicatorColor(), QColor(255, 150, 150));
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    QCOMPARE(slider.value(), 0.5);
    QCOMPARE(slider.opacity(), 50);
    QCOMPARE(changed.last().at(0).toInt(), 50);
}

void TestZorColorPicker::hexEditTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QColor>("emitted");
    QTest::newRow("hex") << "#FF8800" << QColor(255, 136, 0);
    QTest::newRow("short") << "#FF88" << QColor();
    QTest::newRow("name") << "magenta" << QColor(Qt::magenta);
    QTest::newRow("not hex") << "#FF88ZZ" << QColor();
}

void TestZorColorPicker::hexEditTyping()
{
    QFETCH(QString, typed);
    QFETCH(QColor, emitted);
    ColorHexEdit edit;
    edit.setMaxLength(7);
    QSignalSpy changed(&edit, &ColorHexEdit::sigColorChanged);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(changed.count(), emitted.isValid() ? 1 : 0);
    if (emitted.isValid())
        QCOMPARE(changed.at(0).at(0).value<QColor>(), emitted);
    edit.setColor(QColor(255, 136, 0));
    QCOMPARE(edit.text(), QStringLiteral("#ff8800"));
    QCOMPARE(edit.color(), QColor(255, 136, 0));
}

void TestZorColorPicker::hexEditPaste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("emits");
    QTest::newRow("bare hex") << "00ff00" << "#00ff00" << 2;
    QTest::newRow("with hash") << "#0000FF" << "#0000ff" << 2;
    QTest::newRow("no colour") << "hello" << "" << 0;
}

void TestZorColorPicker::hexEditPaste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
    QFETCH(int, emits);
    ColorHexEdit edit;
    edit.setMaxLength(7);
    QApplication::clipboard()->setText(clipboard);
    QSignalSpy changed(&edit, &ColorHexEdit::sigColorChanged);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&edit, &paste);
    QVERIFY(paste.isAccepted());
    QCOMPARE(edit.text(), shown);
    QCOMPARE(changed.count(), emits);
}

void TestZorColorPicker::dialogOpacity()
{
    ZorColorPicker picker(QColor(255, 0, 0, 128));
    auto *opacity = picker.findChild<QSpinBox *>("edtColorOpacity");
    QCOMPARE(opacity->value(), 50);
    QCOMPARE(picker.getColor().alpha(), 128);
    // A colour's own alpha does not move the opacity.
    picker.setColor(QColor(0, 0, 255, 255));
    QCOMPARE(opacity->value(), 50);
    QCOMPARE(picker.getColor().rgba(), QColor(0, 0, 255, 128).rgba());
    // The field drives the slider and the colour.
    opacity->setValue(80);
    QCOMPARE(picker.findChild<ColorOpacitySlider *>("slidOpacity")->opacity(), 80);
    QCOMPARE(picker.getColor().alpha(), 204);
}

void TestZorColorPicker::dialogChangeReport()
{
    ZorColorPicker picker(QColor(255, 0, 0));
    picker.findChild<QComboBox *>("cmbColorType")->setCurrentIndex(1);
    QSignalSpy changed(&picker, &ZorColorPicker::currentColorChanged);
    auto *hue = picker.findChild<ColorHueSlider *>("slidHue");
    hue->resize(200, 13);
    hue->onBarClicked(QPoint(8 + 92, 5)); // half way: cyan
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QColor>().toRgb(), QColor(0, 255, 255));
    QCOMPARE(picker.findChild<QSpinBox *>("edtColorVal1")->value(), 0);
    QCOMPARE(picker.findChild<QSpinBox *>("edtColorVal3")->value(), 255);
    hue->onBarClicked(QPoint(8 + 92, 5));
    QCOMPARE(changed.count(), 1);
    picker.setColor(QColor(10, 20, 30));
    picker.setColor(QColor(10, 20, 30));
    QCOMPARE(changed.count(), 2);
}

void TestZorColorPicker::dialogColorModel_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hexShown");
    QTest::addColumn<int>("max1");
    QTest::addColumn<int>("max2");
    QTest::newRow("Hex") << 0 << true << -1 << -1;
    QTest::newRow("RGB") << 1 << false << 255 << 255;
    QTest::newRow("HSV") << 2 << false << 360 << 100;
}

void TestZorColorPicker::dialogColorModel()
{
    QFETCH(int, index);
    QFETCH(bool, hexShown);
    QFETCH(int, max1);
    QFETCH(int, max2);
    {
        ZorColorPicker picker(QColor(255, 136, 0));
        picker.findChild<QComboBox *>("cmbColorType")->setCurrentIndex(index);
        QCOMPARE(LocalStorage.get("ZorColorPicker.ColorType").toInt(), index);
    }
    // A new dialog opens in the stored model.
    ZorColorPicker picker(QColor(255, 136, 0));
    picker.show();
    QCOMPARE(picker.findChild<QComboBox *>("cmbColorType")->currentIndex(), index);
    QCOMPARE(picker.findChild<ColorHexEdit *>("edtHex")->isVisible(), hexShown);
    auto *first = picker.findChild<QSpinBox *>("edtColorVal1");
    QCOMPARE(first->isVisible(), !hexShown);
    if (hexShown) {
        QCOMPARE(picker.findChild<ColorHexEdit *>("edtHex")->text(), QStringLiteral("#ff8800"));
        return;
    }
    QCOMPARE(first->maximum(), max1);
    QCOMPARE(picker.findChild<QSpinBox *>("edtColorVal2")->maximum(), max2);
    if (index == 1)
        QCOMPARE(first->value(), 255);
}

void TestZorColorPicker::dialogHsvScale()
{
    LocalStorage.set("ZorColorPicker.ColorType", 2);
    ZorColorPicker picker(QColor::fromHsv(200, 128, 255));
    auto *s = picker.findChild<QSpinBox *>("edtColorVal2");
    auto *v = picker.findChild<QSpinBox *>("edtColorVal3");
    QCOMPARE(picker.findChild<QSpinBox *>("edtColorVal1")->value(), 200);
    QCOMPARE(s->value(), 50);
    QCOMPARE(v->value(), 100);
    // Read back on the same scale: 25 % saturation, 40 % value.
    s->setValue(25);
    v->setValue(40);
    const QColor color = picker.getColor();
    QCOMPARE(qRound(color.hsvSaturationF() * 100), 25);
    QCOMPARE(qRound(color.valueF() * 100), 40);
    QCOMPARE(s->value(), 25);
    QCOMPARE(v->value(), 40);
    // A stored model that matches nothing falls back to Hex and is written back.
    LocalStorage.set("ZorColorPicker.ColorType", 9);
    ZorColorPicker fallback(Qt::red);
    QCOMPARE(LocalStorage.get("ZorColorPicker.ColorType").toInt(), 0);
}

void TestZorColorPicker::dialogConfirmOnce()
{
    ZorColorPicker picker(Qt::green);
    QSignalSpy accepted(&picker, &QDialog::accepted);
    QSignalSpy finished(&picker, &QDialog::finished);
    picker.show();
    picker.findChild<QPushButton *>("btnConfirm")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QVERIFY(!picker.findChild<QPushButton *>("btnCancel")->autoDefault());
}

void TestZorColorPicker::dialogOptionsAndSize()
{
    ZorColorPicker picker(QColor(0, 0, 255, 51));
    picker.show();
    QCOMPARE(picker.size(), QSize(260, 370));
    QCOMPARE(picker.windowTitle(), QStringLiteral("Color Picker"));
    QVERIFY(picker.findChild<ColorOpacitySlider *>("slidOpacity")->isVisible());
    picker.setOptions(QColorDialog::ColorDialogOptions());
    QVERIFY(!picker.findChild<ColorOpacitySlider *>("slidOpacity")->isVisible());
    QVERIFY(!picker.findChild<QSpinBox *>("edtColorOpacity")->isVisible());
    QCOMPARE(picker.getColor().alpha(), 51);
}

ZOR_WIDGET_TEST_MAIN(TestZorColorPicker)
#include "test_zorcolorpicker.moc"
