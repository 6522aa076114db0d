#include "actionsbar.h"
#include "colorbtn.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "floatpanelroundradius.h"
#include "linestylepickers.h"
#include "penwidthctrl.h"
#include "zordialoganswer.h"
#include "zoriconlabel.h"
#include "zorslider.h"
#include "zorstyletheme.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QWheelEvent wheel(const QPoint &angle)
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

// A pause: each wheel step gets its own 50 ms slot of the rate limit.
void waitOutWheelLimit()
{
    zorTestPause(60);
}

QImage grab(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The columns an ink sample covers, from its leftmost to its rightmost.
int inkWidth(const QImage &image)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
}

void addLinkTypes(QComboBox *box)
{
    for (const char *name : {"Line", "Dot Line", "Shape", "Hide"})
        box->addItem(QString::fromLatin1(name), box->count());
}

} // namespace

// The option controls of the tool bars: slider rows, size controls, the pen
// width button, check box, corner radius panel, pickers and colour button.
class TestEditCtrl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sliderLabelText_data();
    void sliderLabelText();
    void sliderRowWithoutLayout();
    void sizeCtrlWheel_data();
    void sizeCtrlWheel();
    void sizeCtrlSecondStepWithinGapIgnored();
    void sizeCtrlSameValueIsSilent();
    void sizeCtrlGlyphOrTitle_data();
    void sizeCtrlGlyphOrTitle();
    void sizeCtrlPanelMovesTheControl();
    void penWidthWheel_data();
    void penWidthWheel();
    void checkBox();
    void roundRadiusWheel_data();
    void roundRadiusWheel();
    void roundRadiusOpensAtCurrentValue();
    void penStylePicker_data();
    void penStylePicker();
    void lineShapeRows();
    void linkTypeKeepsSelection();
    void linkTypePopupSignals();
    void linkTypeSampleWidth_data();
    void linkTypeSampleWidth();
    void delegateRowSize();
    void colorBtnGeometry();
    void colorBtnClicks_data();
    void colorBtnClicks();
    void colorBtnDialog_data();
    void colorBtnDialog();
    void render_data();
    void render();
};

void TestEditCtrl::sliderLabelText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::newRow("half rounds up") << 2.5 << 0 << QString() << "3";
    QTest::newRow("negative decimals") << 7.4 << -1 << QString() << "7";
    QTest::newRow("one decimal with suffix") << 2.0 << 1 << "x" << "2.0x";
    QTest::newRow("two decimals") << 0.125 << 2 << "%" << "0.13%";
}

void TestEditCtrl::sliderLabelText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QLabel label(QStringLiteral("old"));
    setSliderLabelText(&label, value, decimals, suffix);
    QCOMPARE(label.text(), text);
    setSliderLabelText(nullptr, value, decimals, suffix);
}

void TestEditCtrl::sliderRowWithoutLayout()
{
    QWidget parent;
    const FloatPanelSliderWidgets row = setupFloatPanelSlider(&parent, nullptr, QStringLiteral("px"));
    QVERIFY(row.title && row.slider && row.value);
    QCOMPARE(row.title->parent(), &parent);
    QCOMPARE(row.slider->objectName(), QStringLiteral("FloatPanelSlider"));
    row.slider->setRange(0, 10);
    row.slider->setValue(4);
    QCOMPARE(row.value->text(), QStringLiteral("4px"));
    row.slider->setSingleStep(0.5);
    row.slider->setValueFloat(4.5);
    QCOMPARE(row.value->text(), QStringLiteral("4.5px"));
}

void TestEditCtrl::sizeCtrlWheel_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("end");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("emitted");
    QTest::newRow("pen up") << "pen" << 2.0 << 120 << 1 << 3.0 << "3" << 1;
    QTest::newRow("pen floor") << "pen" << 1.0 << -120 << 1 << 1.0 << "1" << 0;
    QTest::newRow("pen zero delta") << "pen" << 4.0 << 0 << 1 << 4.0 << "4" << 0;
    QTest::newRow("magnification shows decimals") << "magnification" << 2.0 << 120 << 1 << 2.1 << "2.1x" << 1;
    QTest::newRow("magnification ceiling") << "magnification" << 7.9 << 120 << 3 << 8.0 << "8.0x" << 1;
    QTest::newRow("rounded down") << "rounded" << 2.0 << -120 << 2 << 0.0 << "0" << 2;
}

void TestEditCtrl::sizeCtrlWheel()
{
    QFETCH(QString, preset);
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(int, steps);
    QFETCH(double, end);
    QFETCH(QString, label);
    QFETCH(int, emitted);

    std::unique_ptr<EditCtrl::SizeCtrl> ctrl;
    if (preset == QLatin1String("pen"))
        ctrl.reset(new EditCtrl::PenSizeCtrl);
    else if (preset == QLatin1String("rounded"))
        ctrl.reset(new EditCtrl::RoundedSizeCtrl);
    else
        ctrl.reset(new EditCtrl::MagnificationSizeCtrl);
    ctrl->setValue(start);
    ctrl->show();
    QSignalSpy changed(ctrl.get(), &EditCtrl::SizeCtrl::sigValueChanged);
    for (int i = 0; i < steps; ++i) {
        waitOutWheelLimit();
        QWheelEvent event = wheel(QPoint(0, delta));
        QApplication::sendEvent(ctrl.get(), &event);
        QVERIFY(event.isAccepted());
    }
    QVERIFY(qFuzzyCompare(ctrl->value(), end));
    QCOMPARE(ctrl->valueLabel()->text(), label);
    QCOMPARE(changed.size(), emitted);
    auto *panel = qobject_cast<EditCtrl::FloatPanelSizeCtrl *>(ctrl->panel());
    QVERIFY(panel);
    QVERIFY(qFuzzyCompare(panel->sliderWidgets().slider->value(), end));
}

void TestEditCtrl::sizeCtrlSecondStepWithinGapIgnored()
{
    EditCtrl::PenSizeCtrl ctrl;
    ctrl.show();
    waitOutWheelLimit();
    for (int i = 0; i < 2; ++i) {
        QWheelEvent event = wheel(QPoint(0, 120));
        ctrl.applyWheelEvent(&event);
    }
    QCOMPARE(ctrl.value(), 3.0);
    ctrl.hide();
    waitOutWheelLimit();
    QWheelEvent hidden = wheel(QPoint(0, 120));
    ctrl.applyWheelEvent(&hidden);
    QCOMPARE(ctrl.value(), 3.0);
}

void TestEditCtrl::sizeCtrlSameValueIsSilent()
{
    EditCtrl::PenSizeCtrl ctrl;
    QSignalSpy changed(&ctrl, &EditCtrl::SizeCtrl::sigValueChanged);
    ctrl.setValue(5);
    QCOMPARE(changed.size(), 1);
    ctrl.valueLabel()->setText(QStringLiteral("marker"));
    ctrl.setValue(5);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(ctrl.valueLabel()->text(), QStringLiteral("marker"));
}

void TestEditCtrl::sizeCtrlGlyphOrTitle_data()
{
    QTest::addColumn<int>("glyph");
    QTest::addColumn<QString>("mainTitle");
    QTest::addColumn<bool>("showsTitle");
    QTest::newRow("glyph wins") << 0xE631 << "Size" << false;
    QTest::newRow("title without glyph") << 0 << "Size" << true;
    QTest::newRow("neither") << 0 << QString() << false;
}

void TestEditCtrl::sizeCtrlGlyphOrTitle()
{
    QFETCH(int, glyph);
    QFETCH(QString, mainTitle);
    QFETCH(bool, showsTitle);
    EditCtrl::SizeCtrl ctrl;
    EditCtrl::SizeCtrl::Params params;
    params.icon = QChar(glyph);
    params.mainTitle = mainTitle;
    params.hasFloatPanel = false;
    params.showValueLabel = false;
    ctrl.setParams(params);
    QCOMPARE(ctrl.mainTitleLabel() != nullptr, showsTitle);
    QCOMPARE(ctrl.iconLabel() != nullptr, !showsTitle);
    if (ctrl.iconLabel())
        QCOMPARE(ctrl.iconLabel()->iconChar(), QChar(glyph));
    QVERIFY(!ctrl.valueLabel());
    QVERIFY(!ctrl.panel());
}

void TestEditCtrl::sizeCtrlPanelMovesTheControl()
{
    EditCtrl::RoundedSizeCtrl ctrl;
    auto *panel = qobject_cast<EditCtrl::FloatPanelSizeCtrl *>(ctrl.panel());
    QVERIFY(panel);
    QCOMPARE(panel->sliderWidgets().title->text(), QStringLiteral("Rounded"));
    QVERIFY(panel->extraTextLabel()->isHidden());
    QSignalSpy changed(&ctrl, &EditCtrl::SizeCtrl::sigValueChanged);
    panel->sliderWidgets().slider->setValue(40);
    QCOMPARE(ctrl.value(), 40.0);
    QCOMPARE(ctrl.valueLabel()->text(), QStringLiteral("40"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toDouble(), 40.0);
}

void TestEditCtrl::penWidthWheel_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("end");
    QTest::newRow("up") << false << false << 4.0 << 120 << 5.0;
    QTest::newRow("floor") << false << false << 1.0 << -120 << 1.0;
    QTest::newRow("unchecked checkable ignores") << true << false << 4.0 << 120 << 4.0;
    QTest::newRow("checked checkable") << true << true << 4.0 << -120 << 3.0;
}

void TestEditCtrl::penWidthWheel()
{
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(double, end);
    PenWidthCtrl ctrl(start);
    ctrl.setCheckable(checkable);
    ctrl.setChecked(checked);
    auto *panel = qobject_cast<FloatPanelPenWidthCtrl *>(ctrl.panel());
    QVERIFY(panel);
    waitOutWheelLimit();
    QWheelEvent event = wheel(QPoint(0, delta));
    ctrl.applyWheelEvent(&event);
    QCOMPARE(ctrl.penWidth(), end);
    QCOMPARE(ctrl.text(), QString::number(int(end)));
    if (end != start)
        QCOMPARE(panel->slider()->value(), end);
}

void TestEditCtrl::checkBox()
{
    EditCtrl::CheckBox box(QStringLiteral("Auto scroll"));
    QSignalSpy changed(&box, &EditCtrl::CheckBox::sigCheckedChanged);
    QSignalSpy clicked(&box, &EditCtrl::CheckBox::sigClicked);
    box.setChecked(false);
    QCOMPARE(changed.size(), 0);
    box.setChecked(true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(box.indicator()->iconChar(), QChar(0xE65E));
    QCOMPARE(box.indicator()->property("checked").toBool(), true);
    QCOMPARE(clicked.size(), 0);

    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(!box.isChecked());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toBool(), false);
    QVERIFY(box.indicator()->iconChar().isNull());
    QTest::mouseClick(&box, Qt::RightButton);
    QVERIFY(!box.isChecked());

    box.setEnabled(false);
    box.click();
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(!box.isChecked());
    QCOMPARE(clicked.size(), 1);

    auto *suffix = new QLabel(QStringLiteral("(s)"));
    box.addSuffixWidget(suffix);
    box.addSuffixWidget(nullptr);
    auto *row = qobject_cast<QHBoxLayout *>(box.layout());
    QCOMPARE(row->indexOf(suffix), 2);
    QVERIFY(row->itemAt(3)->spacerItem());
    box.setText(QStringLiteral("Other"));
    QCOMPARE(box.text(), QStringLiteral("Other"));
}

void TestEditCtrl::roundRadiusWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("emitted");
    QTest::newRow("floor") << 0 << QPoint(0, -120) << 1 << 0 << 0;
    QTest::newRow("fifty up") << 0 << QPoint(0, 120) << 50 << 50 << 50;
    QTest::newRow("ceiling") << 50 << QPoint(0, 120) << 1 << 50 << 0;
    QTest::newRow("sideways lowers") << 10 << QPoint(120, 0) << 1 << 9 << 1;
    QTest::newRow("zero delta lowers") << 10 << QPoint(0, 0) << 1 << 9 << 1;
}

void TestEditCtrl::roundRadiusWheel()
{
    QFETCH(int, start);
    QFETCH(QPoint, angle);
    QFETCH(int, steps);
    QFETCH(int, end);
    QFETCH(int, emitted);
    FloatPanelRoundRadius panel(nullptr, 0, 50);
    panel.setRoundRadius(start);
    QSignalSpy changed(&panel, &FloatPanelRoundRadius::sigRoundRadiusChanged);
    for (int i = 0; i < steps; ++i) {
        QWheelEvent event = wheel(angle);
        QApplication::sendEvent(&panel, &event);
        QVERIFY(event.isAccepted());
    }
    QCOMPARE(panel.roundRadius(), end);
    QCOMPARE(panel.sliderWidgets().value->text(), QString::number(end));
    QCOMPARE(changed.size(), emitted);
}

void TestEditCtrl::roundRadiusOpensAtCurrentValue()
{
    FloatPanelRoundRadius panel(nullptr, 0, 50);
    QCOMPARE(panel.sliderWidgets().title->text(), QStringLiteral("Corner radius"));
    QSignalSpy changed(&panel, &FloatPanelRoundRadius::sigRoundRadiusChanged);
    panel.beforeVisible(true);
    QCOMPARE(panel.roundRadius(), 0);
    panel.setGetCurrentValueCallback([] { return 17.9; });
    panel.beforeVisible(false);
    QCOMPARE(panel.roundRadius(), 0);
    panel.beforeVisible(true);
    QCOMPARE(panel.roundRadius(), 17);
    QCOMPARE(panel.sliderWidgets().value->text(), QStringLiteral("17"));
    QCOMPARE(changed.size(), 0);
    panel.setRoundRadius(30);
    QCOMPARE(changed.size(), 1);
}

void TestEditCtrl::penStylePicker_data()
{
    QTest::addColumn<bool>("filling");
    QTest::addColumn<int>("count");
    QTest::newRow("lines only") << false << 5;
    QTest::newRow("with filling") << true << 6;
}

void TestEditCtrl::penStylePicker()
{
    QFETCH(bool, filling);
    QFETCH(int, count);
    QPenStyleCombobox box(nullptr, filling);
    QCOMPARE(box.count(), count);
    QSignalSpy changed(&box, &QPenStyleCombobox::sigPenStyleChanged);
    box.setPenStyle(Qt::DotLine);
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toInt(), int(Qt::DotLine));
    box.setPenStyle(kPenStyleFilling);
    QCOMPARE(box.currentIndex(), filling ? 5 : -1);
    QCOMPARE(changed.size(), filling ? 2 : 1);
    if (filling) {
        QCOMPARE(box.itemText(5), QStringLiteral("Filling"));
        QCOMPARE(changed.last().at(0).toInt(), 65281);
    }
}

void TestEditCtrl::lineShapeRows()
{
    QLineShapeComboBox box;
    const QList<int> values{1, 2, 9, 10, 3, 4, 5, 6, 7, 8};
    QCOMPARE(box.count(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(box.itemData(i).toInt(), values.at(i));
    box.setLineShape(1);
    QSignalSpy changed(&box, &QLineShapeComboBox::sigLineShapeChanged);
    box.setCurrentIndex(2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 9);
    QCOMPARE(box.lineShape(), 9);
    box.setLineShape(42);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.lineShape(), 42);
}

void TestEditCtrl::linkTypeKeepsSelection()
{
    QLinkTypeComboBox box;
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.linkType(), 0);
    addLinkTypes(&box);
    box.setLinkType(2);
    QCOMPARE(box.currentIndex(), 2);
    box.setLinkType(7);
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.linkType(), 7);
}

void TestEditCtrl::linkTypePopupSignals()
{
    QLinkTypeComboBox box;
    addLinkTypes(&box);
    box.show();
    QStringList order;
    connect(&box, &QLinkTypeComboBox::sigPopupOpened, this,
            [&] { order << (box.view()->isVisible() ? "opened after" : "opened before"); });
    connect(&box, &QLinkTypeComboBox::sigPopupClosed, this,
            [&] { order << (box.view()->isVisible() ? "closed before" : "closed after"); });
    box.showPopup();
    box.hidePopup();
    QCOMPARE(order, (QStringList{"opened before", "closed after"}));
}

void TestEditCtrl::linkTypeSampleWidth_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("span");
    // Pen 2 with flat caps over a segment of 100.
    QTest::newRow("line") << 0 << 40;
    QTest::newRow("dot") << 1 << 48;
    QTest::newRow("shape") << 2 << 49;
    QTest::newRow("cross") << 3 << 49;
    QTest::newRow("unknown is the whole line") << 9 << 100;
}

void TestEditCtrl::linkTypeSampleWidth()
{
    QFETCH(int, type);
    QFETCH(int, span);
    QImage image(140, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMagnifierLinkType(&painter, QPointF(20, 20), QPointF(120, 20), type,
                          QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    painter.end();
    QVERIFY2(qAbs(inkWidth(image) - span) <= 1, qPrintable(QString::number(inkWidth(image))));
}

void TestEditCtrl::delegateRowSize()
{
    QStyleOptionViewItem option;
    const QModelIndex none;
    QCOMPARE(QPenStyleDelegate().sizeHint(option, none), QSize(100, 30));
    QCOMPARE(QLineShapeDelegate().sizeHint(option, none), QSize(100, 30));
    QCOMPARE(QLinkTypeDelegate().sizeHint(option, none), QSize(100, 30));
}

void TestEditCtrl::colorBtnGeometry()
{
    ColorBtn button(QStringLiteral("T"));
    const int h = QPushButton().sizeHint().height();
    QCOMPARE(button.sizeHint(), QSize(2 * h - 1, h));
    QCOMPARE(button.labelRect(), QRect(0, 0, h, h));
    const int d = qRound(0.2 * h);
    QCOMPARE(button.swatchRect(), QRect(QPoint(h + d, d), QPoint(2 * h - 1 - d, h - 2 - d)));
    QCOMPARE(button.color(), QColor(Qt::white));
}

void TestEditCtrl::colorBtnClicks_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("onSwatch");
    QTest::addColumn<bool>("checkedAfter");
    QTest::newRow("unchecked label") << false << false << true;
    QTest::newRow("unchecked swatch") << false << true << true;
    QTest::newRow("checked label") << true << false << false;
}

// No dialog may open in these rows: a modal one would stall the test.
void TestEditCtrl::colorBtnClicks()
{
    QFETCH(bool, checked);
    QFETCH(bool, onSwatch);
    QFETCH(bool, checkedAfter);
    ColorBtn button(QStringLiteral("B"));
    button.setCheckable(true);
    button.setChecked(checked);
    button.resize(button.sizeHint());
    const QPoint at = onSwatch ? button.swatchRect().center() : button.labelRect().center();
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(button.isChecked(), checkedAfter);
}

void TestEditCtrl::colorBtnDialog_data()
{
    QTest::addColumn<QColor>("live");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("end");
    QTest::addColumn<int>("emitted");
    QTest::newRow("live then accepted") << QColor(10, 20, 30) << true << QColor(10, 20, 30) << 1;
    QTest::newRow("own colour") << QColor(Qt::white) << true << QColor(Qt::white) << 0;
    // Cancel hands back the colour the dialog opened with.
    QTest::newRow("live then cancelled") << QColor(200, 0, 0) << false << QColor(Qt::white) << 2;
}

void TestEditCtrl::colorBtnDialog()
{
    QFETCH(QColor, live);
    QFETCH(bool, accept);
    QFETCH(QColor, end);
    QFETCH(int, emitted);
    ColorBtn button(QStringLiteral("T"));
    button.setCheckable(true);
    button.setChecked(true);
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy changed(&button, &ColorBtn::sigColorChanged);
    bool answered = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        answered = true;
        auto *colors = qobject_cast<QColorDialog *>(dialog);
        QVERIFY(colors);
        QCOMPARE(colors->windowTitle(), QStringLiteral("Select Color"));
        QVERIFY(colors->testOption(QColorDialog::ShowAlphaChannel));
        colors->setCurrentColor(live);
        if (accept)
            colors->accept();
        else
            colors->reject();
    });
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.swatchRect().center());
    QVERIFY(answered);
    QVERIFY(button.isChecked());
    QCOMPARE(button.color(), end);
    QCOMPARE(changed.size(), emitted);
}

void TestEditCtrl::render_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

// The controls of an option bar, the open picker lists and a panel.
void TestEditCtrl::render()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    const QColor background = mode == ZorStyleTheme::Light ? QColor(245, 245, 245) : QColor(40, 40, 44);
    const QColor text = mode == ZorStyleTheme::Light ? QColor(30, 30, 30) : QColor(230, 230, 230);

    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, background.lighter(mode == ZorStyleTheme::Light ? 105 : 130));
    palette.setColor(QPalette::Button, background.lighter(mode == ZorStyleTheme::Light ? 100 : 150));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    // The window's common sheet, as the option panels have it; the first row
    // sits on a real bar layer, which brings the bar's sheet.
    AppleStyleParams windowSheet;
    windowSheet.pixelRatio = 1;
    ZorStyleTheme::instance()->appleStyleTo(&host, windowSheet);
    auto *bar = new ActionsBar(1, ActionsBar::ActionsBarModeSubWidget, &host);
    auto *pen = new EditCtrl::PenSizeCtrl;
    pen->setValue(12);
    bar->addWidget(pen, 0);
    bar->addWidget(new EditCtrl::MagnificationSizeCtrl, 0);
    auto *penWidth = new PenWidthCtrl(6);
    bar->addButton(penWidth, QStringLiteral("Pen size"), 0);
    auto *style = new QPenStyleCombobox(nullptr, true);
    style->setPenStyle(Qt::DashLine);
    bar->addWidget(style, 0);
    auto *shape = new QLineShapeComboBox;
    shape->setLineShape(4);
    bar->addWidget(shape, 0);
    auto *link = new QLinkTypeComboBox;
    addLinkTypes(link);
    link->setLinkType(1);
    bar->addWidget(link, 0);
    auto *checkBox = new EditCtrl::CheckBox(QStringLiteral("Auto scroll"));
    checkBox->setChecked(true);
    bar->addWidget(checkBox, 0);
    auto *textColor = new ColorBtn(QStringLiteral("T"));
    textColor->setCheckable(true);
    textColor->setChecked(true);
    textColor->setColor(QColor(216, 74, 47, 128));
    auto *backgroundColor = new ColorBtn(QStringLiteral("B"));
    backgroundColor->setCheckable(true);


    // The picker lists as their popups draw them, second row selected.
    auto *below = new QWidget(&host);
    auto *column = new QVBoxLayout(below);
    auto *lists = new QHBoxLayout();
    column->addLayout(lists);
    for (QComboBox *box : {static_cast<QComboBox *>(style), static_cast<QComboBox *>(shape),
                           static_cast<QComboBox *>(link)}) {
        auto *view = new QListView(below);
        view->setModel(box->model());
        view->setItemDelegate(box->itemDelegate());
        view->setCurrentIndex(box->model()->index(1, 0));
        view->setFixedSize(130, 30 * box->count() + 4);
        lists->addWidget(view, 0, Qt::AlignTop);
    }
    // The colour buttons as a panel holds them.
    auto *colorRow = new QHBoxLayout();
    column->addLayout(colorRow);
    for (ColorBtn *button : {textColor, backgroundColor}) {
        button->setProperty("IconFontButton", QStringLiteral("1"));
        button->setParent(below);
        colorRow->addWidget(button);
    }
    colorRow->addStretch();
    FloatPanelRoundRadius radius(nullptr, 0, 50);
    radius.setRoundRadius(18);
    auto *radiusRow = radius.takeCentralWidget();
    radiusRow->setParent(below);
    column->addWidget(radiusRow);

    host.resize(960, 480);
    host.show();
    bar->show();
    QCoreApplication::processEvents();
    bar->readjustSize(true);
    bar->move(0, 0);
    below->setGeometry(0, bar->height() + 8, host.width(), host.height() - bar->height() - 8);
    QCoreApplication::processEvents();
    const QImage image = grab(&host);
    QVERIFY(!image.isNull());
    // The pen width button keeps room for its dot and number.
    QCOMPARE(penWidth->width(), penWidth->sizeHint().width());
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QVERIFY(image.save(dir + QStringLiteral("/annotation-toolbar-controls-%1.png").arg(name)));
    }
}

QTEST_MAIN(TestEditCtrl)
#include "test_editctrl.moc"
