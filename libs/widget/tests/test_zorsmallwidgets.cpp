#include "zorarrowheadpicker.h"
#include "zorbordercorner.h"
#include "zorbrokenlineconfigwidget.h"
#include "zorcountdowndialog.h"
#include "zorloading.h"
#include "zorpopupmenubutton.h"
#include "zorqrcodewidget.h"
#include "zorstyletheme.h"
#include "zorsuffixcombolineedit.h"
#include "zorcombobox.h"
#include "zortogglebutton.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QPushButton>
#include <QGraphicsScene>
#include <QMenu>
#include <QWidgetAction>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <ZXing/ReadBarcode.h>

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
    void countdownZeroSeconds();
    void countdownTextAndTicks();
    void countdownSameKeyReplaces();
    void countdownCloseCrossCancels();
    void qrEncodes_data();
    void qrEncodes();
    void qrCardGeometryAndDecode();
    void qrLogoAndLoading();
    void cornerMarkers_data();
    void cornerMarkers();
    void loadingLabelFitsParent();
    void loadingIndicatorValue_data();
    void loadingIndicatorValue();
    void loadingItemDelayAndSmallRect();
    void suffixSelection();
    void suffixReplaceInLayout();
    void arrowLists_data();
    void arrowLists();
    void arrowSetType();
    void arrowPreviewDirection();
    void brokenLineDefaults();
    void brokenLineSetters();
    void brokenLinePenEmitsOnce();
    void splitButtonSizes_data();
    void splitButtonSizes();
    void splitButtonEntries();
    void splitButtonSelection();
    void splitButtonMenuPlacement();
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

void TestZorSmallWidgets::countdownZeroSeconds()
{
    ZorCountdownDialog::Params params;
    params.text = "Screenshot in %1s";
    QPointer<ZorCountdownDialog> dialog = ZorCountdownDialog::startCountdown(params);
    QSignalSpy timeout(dialog.data(), &ZorCountdownDialog::sigTimeout);
    QSignalSpy canceled(dialog.data(), &ZorCountdownDialog::sigCanceled);
    QVERIFY(dialog->isVisible());
    QElapsedTimer clock;
    clock.start();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(dialog->isHidden(), 50);
    QCOMPARE(timeout.count(), 0);
    QVERIFY(timeout.wait(zorTestCeiling(1000)));
    QVERIFY(clock.elapsed() >= 95);
    QVERIFY(dialog);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!dialog, 3000);
    QVERIFY(clock.elapsed() >= 1900); // coarse timers may run 5 % early
    QCOMPARE(timeout.count(), 1);
    QCOMPARE(canceled.count(), 0);
}

void TestZorSmallWidgets::countdownTextAndTicks()
{
    ZorCountdownDialog::Params params;
    params.seconds = 3;
    params.text = "Starting";
    params.anchorRect = QRect(300, 300, 100, 40);
    QPointer<ZorCountdownDialog> dialog = ZorCountdownDialog::startCountdown(params);
    QCOMPARE(dialog->shownText(), QString("Starting (3)"));
    QCOMPARE(dialog->size(), QSize(250, 50));
    QCOMPARE(dialog->pos(), QPoint(349 - 125, 300 - 50 - 8));
    QCOMPARE(dialog->closeButtonRect(), QRect(250 - 20 - 12, 15, 20, 20));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(dialog->shownText(), QString("Starting (2)"), 1500);
    delete dialog;
}

void TestZorSmallWidgets::countdownSameKeyReplaces()
{
    ZorCountdownDialog::Params params;
    params.seconds = 5;
    params.text = "Recording in %1s";
    params.key = "delayRecord";
    QPointer<ZorCountdownDialog> first = ZorCountdownDialog::startCountdown(params);
    QSignalSpy firstCanceled(first.data(), &ZorCountdownDialog::sigCanceled);
    QPointer<ZorCountdownDialog> second = ZorCountdownDialog::startCountdown(params);
    QCOMPARE(firstCanceled.count(), 1);
    ZOR_TRY_VERIFY(!first);
    // The first one's end leaves the second in the registry: a third start
    // closes the second.
    QSignalSpy secondCanceled(second.data(), &ZorCountdownDialog::sigCanceled);
    QPointer<ZorCountdownDialog> third = ZorCountdownDialog::startCountdown(params);
    QCOMPARE(secondCanceled.count(), 1);
    // An empty key never touches another pill.
    params.key.clear();
    QPointer<ZorCountdownDialog> loose = ZorCountdownDialog::startCountdown(params);
    QVERIFY(third->isVisible());
    delete third;
    delete loose;
}

void TestZorSmallWidgets::countdownCloseCrossCancels()
{
    ZorCountdownDialog::Params params;
    params.seconds = 5;
    params.text = "Screenshot in %1s";
    QPointer<ZorCountdownDialog> dialog = ZorCountdownDialog::startCountdown(params);
    QSignalSpy canceled(dialog.data(), &ZorCountdownDialog::sigCanceled);
    QTest::mousePress(dialog.data(), Qt::LeftButton, {}, dialog->closeButtonRect().center());
    QCOMPARE(canceled.count(), 1);
    ZOR_TRY_VERIFY(!dialog);
}

void TestZorSmallWidgets::qrEncodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("size");
    QTest::newRow("HELLO") << "HELLO" << int(ZorQrCodeWidget::Medium) << 21;
    QTest::newRow("too long") << QString(5000, QChar('x')) << int(ZorQrCodeWidget::High) << 0;
}

void TestZorSmallWidgets::qrEncodes()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(int, size);
    const QPixmap code = ZorQrCodeWidget::generateQrCodePixmap(text, ZorQrCodeWidget::Ecc(level));
    QCOMPARE(code.isNull(), size == 0);
    if (size)
        QCOMPARE(code.size(), QSize(size, size));
}

void TestZorSmallWidgets::qrCardGeometryAndDecode()
{
    ZorQrCodeWidget widget(QSize(210, 210));
    QCOMPARE(widget.sizeHint(), QSize(210, 210));
    const QString text = "https://zorbel.example/login?code=ÄÖ-42";
    widget.setQrCode(text, ZorQrCodeWidget::Medium);
    widget.setGraphicsEffect(nullptr);
    const QImage card = zorRender(widget);
    // The quiet border is 16 pixels of white, the code fills 16..193.
    QCOMPARE(card.pixelColor(16 - 1, 100), QColor(Qt::white));
    const QImage code = widget.codePixmap().toImage();
    QCOMPARE(card.pixelColor(16, 16), code.pixelColor(0, 0) == Qt::black ? QColor(Qt::black) : QColor(Qt::white));
    const QImage grey = card.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                grey.bytesPerLine());
    const ZXing::Result result = ZXing::ReadBarcode(view);
    QVERIFY(result.isValid());
    QCOMPARE(QString::fromStdWString(result.text()), text);
}

void TestZorSmallWidgets::qrLogoAndLoading()
{
    ZorQrCodeWidget widget(QSize(210, 210));
    widget.setGraphicsEffect(nullptr);
    QPixmap logo(50, 50);
    logo.fill(Qt::red);
    widget.setLogo(logo);
    widget.setQrCode("HELLO", ZorQrCodeWidget::High);
    QVERIFY(!widget.logo().isNull());
    const QImage card = zorRender(widget);
    // A 36 x 36 logo centred in the 178 x 178 code area: 16 + 71 = 87.
    QCOMPARE(card.pixelColor(87 + 18, 87 + 18), QColor(Qt::red));
    QVERIFY(card.pixelColor(87 - 3, 87 + 18) != QColor(Qt::red));
    widget.setLoading();
    QVERIFY(widget.isLoading());
    widget.setQrCodeImage(QPixmap(21, 21));
    QVERIFY(!widget.isLoading());
    QVERIFY(widget.logo().isNull());
}

void TestZorSmallWidgets::cornerMarkers_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("29 wide") << 29.0 << false;
    QTest::newRow("30 wide") << 30.0 << true;
}

void TestZorSmallWidgets::cornerMarkers()
{
    QFETCH(double, width);
    QFETCH(bool, drawn);
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF rect(10, 10, width, width);
    ZorBorderCorner::drawRectCornerMarkers(&painter, rect, 5, Qt::blue, Qt::white);
    painter.end();
    const QPoint corners[] = {{10, 10}, {int(10 + width), 10}, {int(10 + width), int(10 + width)},
                              {10, int(10 + width)}};
    for (const QPoint &c : corners) {
        QCOMPARE(image.pixelColor(c) == QColor(Qt::blue), drawn);
        // The ring is 5 / 3 = 1.67 wide around the 5-unit dot.
        if (drawn)
            QVERIFY(image.pixelColor(c + QPoint(0, 5)).red() > 200);
    }
    // Edge markers need only 2r.
    QImage edges(60, 60, QImage::Format_ARGB32);
    edges.fill(Qt::transparent);
    QPainter edgePainter(&edges);
    ZorBorderCorner::drawRectEdgeMarkers(&edgePainter, QRectF(10, 10, 10, 40), 5, Qt::blue, Qt::white);
    edgePainter.end();
    QCOMPARE(edges.pixelColor(15, 11), QColor(Qt::blue));
    QCOMPARE(edges.pixelColor(20, 30), QColor(Qt::blue));
}

void TestZorSmallWidgets::loadingLabelFitsParent()
{
    LoadingLabel loose("Loading image");
    QCOMPARE(loose.scale(), 1.0);
    const QSize full = loose.size();
    QWidget parent;
    parent.resize(full);
    auto *label = new LoadingLabel("Loading image", &parent);
    parent.show();
    QCOMPARE(label->size(), full);
    QVERIFY(label->isActive());
    parent.resize(full.width() - 1, full.height());
    QCOMPARE(label->scale(), 0.5);
    QVERIFY(label->width() <= parent.width());
    QCOMPARE(label->pos(), QPoint((parent.width() - label->width()) / 2, (parent.height() - label->height()) / 2));
    parent.resize(10, 10);
    QVERIFY(!label->isActive());
    QVERIFY(label->isHidden());
    parent.resize(full);
    QVERIFY(label->isActive());
    QVERIFY(label->isVisible());
}

void TestZorSmallWidgets::loadingIndicatorValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("bottomDrawn"); // the arc passes six o'clock
    QTest::newRow("150") << 150 << 100 << true;
    QTest::newRow("-5") << -5 << 0 << false;
}

void TestZorSmallWidgets::loadingIndicatorValue()
{
    QFETCH(int, value);
    QFETCH(int, kept);
    QFETCH(bool, bottomDrawn);
    LoadingIndicator indicator;
    indicator.setColor(Qt::red);
    indicator.setValue(value);
    QCOMPARE(indicator.value(), kept);
    const QImage image = zorRender(indicator);
    QCOMPARE(image.pixelColor(10, 17).alpha() > 128, bottomDrawn);
}

void TestZorSmallWidgets::loadingItemDelayAndSmallRect()
{
    QGraphicsScene scene;
    LoadingIndicatorItem::Params params;
    params.rect = QRectF(0, 0, 200, 200);
    params.delayMs = 500;
    auto *delayed = new LoadingIndicatorItem(params);
    scene.addItem(delayed);
    QVERIFY(!delayed->isShown());
    QVERIFY(!delayed->isAnimating());
    delete delayed; // within the delay: never shown, no timer left behind
    // A pause: no timer of the deleted item fires.
    zorTestPause(10);

    params.delayMs = 0;
    params.rect = QRectF(0, 0, 12, 12); // smaller than twice the inset
    params.overlayColor = QColor(0, 0, 0, 255);
    LoadingIndicatorItem small(params);
    QVERIFY(small.isShown());
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    small.paint(&painter, nullptr);
    painter.end();
    for (int x = 0; x < 12; ++x)
        QCOMPARE(image.pixelColor(x, 6), QColor(Qt::black));
}

void TestZorSmallWidgets::suffixSelection()
{
    ZorSuffixComboLineEdit edit;
    QSignalSpy spy(&edit, &ZorSuffixComboLineEdit::sigSuffixSelected);
    edit.setSuffixes({".png", ".jpg", ".webp"});
    QCOMPARE(edit.suffixSelector()->currentIndex(), -1);
    edit.setCurrentSuffix(".JPG");
    QCOMPARE(edit.suffixSelector()->currentIndex(), -1);
    edit.setCurrentSuffix(".jpg");
    QCOMPARE(edit.suffixSelector()->currentIndex(), 1);
    QCOMPARE(spy.count(), 0);
    edit.suffixSelector()->setCurrentIndex(2); // as a pick in the list does
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString(".webp"));
    // Ratio 1: a 76-pixel selector, text kept 82 pixels off the right end.
    QCOMPARE(edit.suffixSelector()->width(), 76);
    QCOMPARE(edit.textMargins().right(), 82);
    edit.resize(300, 30);
    edit.show();
    QCOMPARE(edit.suffixSelector()->geometry().right(),
             300 - edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 2);
}

void TestZorSmallWidgets::suffixReplaceInLayout()
{
    QCOMPARE(ZorSuffixComboLineEdit::replaceLineEdit(nullptr), nullptr);
    QWidget form;
    auto *outer = new QVBoxLayout(&form);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    row->addWidget(new QLabel("Name"));
    auto *plain = new QLineEdit("capture");
    plain->setObjectName("fileNameEdit");
    plain->setPlaceholderText("File name");
    plain->setToolTip("Without the suffix");
    row->addWidget(plain);
    ZorSuffixComboLineEdit *edit = ZorSuffixComboLineEdit::replaceLineEdit(plain);
    QCOMPARE(row->indexOf(edit), 1);
    QCOMPARE(row->indexOf(plain), -1);
    QCOMPARE(edit->text(), QString("capture"));
    QCOMPARE(edit->objectName(), QString("fileNameEdit"));
    QCOMPARE(edit->placeholderText(), QString("File name"));
    QCOMPARE(edit->toolTip(), QString("Without the suffix"));
    QVERIFY(plain->isHidden());
    QCOMPARE(ZorSuffixComboLineEdit::replaceLineEdit(edit), edit);
}

void TestZorSmallWidgets::arrowLists_data()
{
    QTest::addColumn<int>("usage");
    QTest::addColumn<QList<int>>("types");
    QTest::newRow("standard") << 0 << QList<int>{0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("with pull-out") << 1 << QList<int>{0, 12, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestZorSmallWidgets::arrowLists()
{
    QFETCH(int, usage);
    QFETCH(QList<int>, types);
    ArrowHeadComboBox picker(ArrowHeadComboBox::ArrowDirection::End, nullptr, ArrowHeadComboBox::ArrowTypeUsage(usage));
    QList<int> listed;
    for (int i = 0; i < picker.count(); ++i)
        listed << picker.itemData(i).toInt();
    QCOMPARE(listed, types);
    QCOMPARE(picker.currentIndex(), 0);
    QCOMPARE(picker.arrowType(), 0);
}

void TestZorSmallWidgets::arrowSetType()
{
    ArrowHeadComboBox picker(ArrowHeadComboBox::ArrowDirection::Start);
    QSignalSpy spy(&picker, &ArrowHeadComboBox::arrowTypeChanged);
    picker.setArrowType(10);
    QCOMPARE(picker.arrowType(), 10);
    QCOMPARE(picker.currentIndex(), 0);
    QCOMPARE(spy.count(), 0);
    picker.setArrowType(2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(picker.currentIndex(), 3);
    picker.setArrowType(2);
    QCOMPARE(spy.count(), 1);
}

void TestZorSmallWidgets::arrowPreviewDirection()
{
    using D = ArrowHeadDelegate;
    const QPointF start(40, 20), end(60, 20);
    // A solid arrow's head is the tall part: on the right half for the end
    // picker, on the left half for the start picker.
    const QPainterPath endHead = D::createPreviewPath(2, D::End, start, end, 2.6);
    const QPainterPath startHead = D::createPreviewPath(2, D::Start, start, end, 2.6);
    QPainterPath left, right;
    left.addRect(0, 0, 50, 40);
    right.addRect(50, 0, 50, 40);
    QVERIFY(endHead.intersected(right).boundingRect().height() > 2 * endHead.intersected(left).boundingRect().height());
    QVERIFY(startHead.intersected(left).boundingRect().height() >
            2 * startHead.intersected(right).boundingRect().height());
    // The pull-out pointer: the dot on the far end, the triangle reaching the chosen end.
    const QPainterPath pull = D::createPreviewPath(13, D::End, start, end, 2.6);
    QVERIFY(pull.contains(start));
    QVERIFY(pull.contains(QPointF(59.5, 20)));
    const QPainterPath dotOnly = D::createPreviewPath(13, D::End, start, start + QPointF(0.05, 0), 2.6);
    QCOMPARE(dotOnly.boundingRect().width(), 2 * 1.8 * 2.6);
}

void TestZorSmallWidgets::brokenLineDefaults()
{
    ZorBrokenLineConfigWidget form;
    QCOMPARE(form.widthSpinBox()->value(), 2);
    QCOMPARE(form.widthSpinBox()->suffix(), QString(" px"));
    QCOMPARE(form.styleComboBox()->currentText(), QString("Solid Line"));
    QCOMPARE(form.startArrowComboBox()->currentText(), QString("None"));
    QCOMPARE(form.endArrowComboBox()->count(), 12);
    QCOMPARE(form.curveComboBox()->currentText(), QString("Straight"));
    QVERIFY(form.colorButton()->styleSheet().contains("#000000"));
    QCOMPARE(form.pen(), QPen(Qt::black, 2, Qt::SolidLine));
}

void TestZorSmallWidgets::brokenLineSetters()
{
    ZorBrokenLineConfigWidget form;
    QSignalSpy config(&form, &ZorBrokenLineConfigWidget::configChanged);
    QSignalSpy start(&form, &ZorBrokenLineConfigWidget::startArrowTypeChanged);
    form.setLineWidth(0);
    form.setLineWidth(21);
    form.setLineWidth(2);
    form.setLineColor(QColor());
    QCOMPARE(config.count(), 0);
    form.setStartArrowType(12); // no item: stored, the box keeps its entry
    QCOMPARE(form.startArrowType(), 12);
    QCOMPARE(form.startArrowComboBox()->currentIndex(), 0);
    QCOMPARE(start.count(), 1);
    QCOMPARE(config.count(), 1);
    form.setCurveMode(CurveLineMode);
    QCOMPARE(form.curveComboBox()->currentText(), QString("Curve"));
    QCOMPARE(config.count(), 2); // once, though the box moved too
    form.endArrowComboBox()->setCurrentIndex(2); // as the user picks
    QCOMPARE(form.endArrowType(), 2);
    QCOMPARE(config.count(), 3);
}

void TestZorSmallWidgets::brokenLinePenEmitsOnce()
{
    ZorBrokenLineConfigWidget form;
    QSignalSpy config(&form, &ZorBrokenLineConfigWidget::configChanged);
    QSignalSpy width(&form, &ZorBrokenLineConfigWidget::lineWidthChanged);
    QSignalSpy style(&form, &ZorBrokenLineConfigWidget::lineStyleChanged);
    form.setPen(QPen(Qt::black, 5, Qt::DashLine));
    QCOMPARE(config.count(), 1);
    QCOMPARE(width.count(), 0);
    QCOMPARE(style.count(), 0);
    QCOMPARE(form.widthSpinBox()->value(), 5);
    QCOMPARE(form.styleComboBox()->currentText(), QString("Dash Line"));
    form.setPen(form.pen());
    QCOMPARE(config.count(), 1);
}

namespace {

QList<ZorMenuItem> splitEntries()
{
    return {{1, QChar(0xE607), "Rectangle", "R"}, {2, QChar(), "Ellipse", ""}, {3, QChar(0xE65C), "Arrow", "A"}};
}

} // namespace

void TestZorSmallWidgets::splitButtonSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("dropdown");
    QTest::addColumn<QSize>("control");
    QTest::newRow("28") << 28 << QSize(16, 28) << QSize(44, 28);
    QTest::newRow("40") << 40 << QSize(20, 40) << QSize(60, 40);
    QTest::newRow("20") << 20 << QSize(16, 20) << QSize(36, 20);
}

void TestZorSmallWidgets::splitButtonSizes()
{
    QFETCH(int, size);
    QFETCH(QSize, dropdown);
    QFETCH(QSize, control);
    ZorPopupMenuButton button;
    QVERIFY(button.mainButton()->styleSheet().isEmpty());
    button.setButtonSize(size);
    QCOMPARE(button.dropdownButton()->minimumSize(), dropdown);
    QCOMPARE(button.minimumSize(), control);
    QCOMPARE(button.mainButton()->minimumSize(), QSize(size, size));
}

void TestZorSmallWidgets::splitButtonEntries()
{
    ZorPopupMenuButton button;
    button.onDropdownButtonClicked(); // no entries: nothing opens
    QVERIFY(!button.menu());
    button.setMenuItems(splitEntries());
    QCOMPARE(button.getCurrentValue(), QVariant(1));
    QVERIFY(!button.mainButton()->icon().isNull());
    QVERIFY(button.mainButton()->text().isEmpty());
    QCOMPARE(button.mainButton()->toolTip(), QString("Rectangle"));
    button.setCurrentId(2);
    QCOMPARE(button.mainButton()->text(), QString("Ellipse"));
    QVERIFY(button.mainButton()->icon().isNull());
    // A current id set before the entries stays.
    ZorPopupMenuButton other;
    other.setCurrentId(99);
    other.setMenuItems(splitEntries());
    QCOMPARE(other.getCurrentValue(), QVariant(99));
    // Rows: at least 180 wide, no shortcut label without shortcut text.
    const QList<QAction *> actions = button.menu()->actions();
    QCOMPARE(actions.size(), 3);
    auto *row = static_cast<QWidgetAction *>(actions[1])->defaultWidget();
    QCOMPARE(row->minimumWidth(), 180);
    QCOMPARE(row->findChildren<QLabel *>().size(), 1);
    // An invalid glyph colour falls back to the theme's.
    button.setCurrentId(1);
    button.setIconColor(QColor());
    button.setMainButtonChecked(false);
    const QImage glyph = button.mainButton()->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage();
    bool themed = false;
    const QColor fg0 = ZorStyleTheme::instance()->color("ColorFg0");
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            themed = themed || (glyph.pixelColor(x, y).alpha() == 255 && glyph.pixelColor(x, y).rgb() == fg0.rgb());
    QVERIFY(themed);
}

void TestZorSmallWidgets::splitButtonSelection()
{
    ZorPopupMenuButton button;
    button.setMenuItems(splitEntries());
    QStringList events;
    connect(&button, &ZorPopupMenuButton::sigItemSelected, [&](const QVariant &v) { events << "+" + v.toString(); });
    connect(&button, &ZorPopupMenuButton::sigItemUnselected, [&](const QVariant &v) { events << "-" + v.toString(); });
    QSignalSpy main(&button, &ZorPopupMenuButton::sigMainButtonClicked);
    const QList<QAction *> actions = button.menu()->actions();
    actions[0]->trigger();
    actions[2]->trigger();
    QCOMPARE(events, (QStringList{"+1", "-1", "+3"}));
    int checked = 0;
    for (QAction *a : actions)
        checked += a->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(actions[2]->isChecked());
    button.clearSelected();
    actions[2]->trigger();
    QCOMPARE(events, (QStringList{"+1", "-1", "+3", "-3", "+3"}));
    button.mainButton()->click();
    QCOMPARE(main.count(), 1);
    QCOMPARE(main.at(0).at(0), QVariant(3));
    ZorPopupMenuButton empty;
    QSignalSpy none(&empty, &ZorPopupMenuButton::sigMainButtonClicked);
    empty.mainButton()->click();
    QCOMPARE(none.count(), 0);
    QVERIFY(!empty.isMainButtonChecked());
}

void TestZorSmallWidgets::splitButtonMenuPlacement()
{
    QWidget host;
    host.setGeometry(0, 0, 800, 600);
    ZorPopupMenuButton button(&host);
    button.move(700, 560);
    host.show();
    const QRect area(0, 0, 800, 600);
    const QPoint p = button.menuPosition(QSize(200, 120), area);
    const QPoint origin = button.mapToGlobal(QPoint(0, 0));
    QCOMPARE(p.y(), origin.y() - 120); // no room below: above
    QCOMPARE(p.x(), area.right() - 200); // moved left to fit
    QCOMPARE(button.menuPosition(QSize(900, 20), QRect(0, 0, 800, 2000)).x(), 0); // never past the left edge
}

ZOR_WIDGET_TEST_MAIN(TestZorSmallWidgets)
#include "test_zorsmallwidgets.moc"
