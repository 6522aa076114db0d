#include "zorcombobox.h"
#include "zorelidedlabel.h"
#include "zorbelicon.h"
#include "zorflatbutton.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zorwheellimit_p.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QWheelEvent wheelAt(const QPoint &angle, const QPointF &global = QPointF(5, 5))
{
    return QWheelEvent(QPointF(5, 5), global, QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
}

// The drop-down look of the program's common sheet.
QString dropDownSheet()
{
    return QStringLiteral("QComboBox { border: 1px solid #d4d4d8; padding: 2px 8px; }"
                          "QComboBox::drop-down { border: none; width: 20px; }");
}

// The width the box's label has for its text at the box's size.
int textField(QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    // The label keeps a pixel from each side of the field.
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
}

QComboBox *comboWithItems(int n, QWidget *parent = nullptr)
{
    auto *combo = new QComboBox(parent);
    for (int i = 0; i < n; ++i)
        combo->addItem(QString("item %1").arg(i));
    return combo;
}

} // namespace

class TestZorControls : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void comboFixedSizesFromSheet();
    void comboWheelOption();
    void comboNarrowerThanItsTextShortensIt();
    void styledPopupFitsItems();
    void multiSelectText();
    void multiSelectSetAndReset();
    void multiSelectSizeHintStays();
    void multiSelectClickThatClosedDoesNotReopen();
    void wheelSwitcherGap_data();
    void wheelSwitcherGap();
    void wheelSwitcherEndsAndDirections();
    void wheelSwitcherInstallsOnce();
    void globalWheelWalksUp();

    void flatButtonMetrics_data();
    void flatButtonMetrics();
    void flatButtonGlyphOnlyWidth();
    void flatButtonRatioAndStroke();
    void flatButtonGlyphOutsideTableIsText();
    void flatButtonColourByState();
    void flatButtonPopupLook();
    void iconTable();
    void elidedLabelGetsItsTextBack();

    void sheetTokensResolve_data();
    void sheetTokensResolve();

private:
    qint64 m_now = 1000;
};

void TestZorControls::init()
{
    m_now = 1000;
    ZorWidget::SetWheelLimitClock([this] { return m_now; });
    ZorWidget::ResetWheelLimit();
}

void TestZorControls::cleanup()
{
    ZorWidget::SetWheelLimitClock(nullptr);
}

void TestZorControls::comboFixedSizesFromSheet()
{
    ZorComboBox combo;
    QCOMPARE(combo.fixedWidth(), -1);
    QCOMPARE(combo.fixedHeight(), -1);
    QCOMPARE(combo.style()->objectName().toLower(), QString("windows"));
    combo.setStyleSheet("ZorComboBox { qproperty-fixedWidth: 120; qproperty-fixedHeight: 30; }");
    combo.ensurePolished();
    QCOMPARE(combo.fixedWidth(), 120);
    QCOMPARE(combo.width(), 120);
    QCOMPARE(combo.maximumHeight(), 30);
    QVERIFY(combo.view()->window()->windowFlags() & Qt::FramelessWindowHint);
}

void TestZorControls::comboWheelOption()
{
    QScrollArea area;
    auto *passOn = new ZorComboBox(&area, 1);
    passOn->addItems({"a", "b", "c"});
    QWheelEvent down = wheelAt(QPoint(0, -120));
    QApplication::sendEvent(passOn, &down);
    QVERIFY(!down.isAccepted());
    QCOMPARE(passOn->currentIndex(), 0);
    ZorComboBox own(nullptr, 0);
    own.addItems({"a", "b", "c"});
    QWheelEvent again = wheelAt(QPoint(0, -120));
    QApplication::sendEvent(&own, &again);
    QCOMPARE(own.currentIndex(), 1);
}

// Given less room than its text needs, the box shows the text shortened
// with an ellipsis, as the same box holding that shorter text shows it.
void TestZorControls::comboNarrowerThanItsTextShortensIt()
{
    QWidget window;
    auto *narrow = new ZorComboBox(&window);
    narrow->setStyleSheet(dropDownSheet());
    const QString text = QStringLiteral("Displayed when the mouse is hovered over the pin");
    narrow->addItem(text);
    narrow->setFixedWidth(120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString shortened = narrow->fontMetrics().elidedText(text, Qt::ElideRight, textField(narrow));
    QVERIFY(shortened != text && shortened.endsWith(QChar(0x2026)));
    auto *shortBox = new ZorComboBox(&window);
    shortBox->setStyleSheet(dropDownSheet());
    shortBox->addItem(shortened);
    shortBox->setFixedWidth(120);
    shortBox->move(0, 40);
    shortBox->show();
    const QImage shown = narrow->grab().toImage();
    QVERIFY(shown.save(zorArtifactPath(QStringLiteral("combo-narrower-than-its-text.png"))));
    QCOMPARE(shown, shortBox->grab().toImage());
}

void TestZorControls::styledPopupFitsItems()
{
    QWidget window;
    auto *combo = new ZorStyledComboBox(&window);
    auto *model = new QStandardItemModel(combo);
    for (const char *text : {"one", "two", "three"}) {
        auto *item = new QStandardItem(QString::fromLatin1(text));
        item->setSizeHint(QSize(60, 24));
        model->appendRow(item);
    }
    combo->setModel(model);
    combo->resize(100, 28);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QCOMPARE(combo->view()->height(), 92);
    QCOMPARE(combo->view()->minimumWidth(), std::max(100, QFontMetrics(combo->view()->font()).horizontalAdvance("three") + 32));
    combo->hidePopup();
}

void TestZorControls::multiSelectText()
{
    MultiSelectComboBox box;
    QCOMPARE(box.property("class").toString(), QString("MultiSelectComboBox"));
    box.addItems({"Alpha", "Beta", "Gamma", "Delta"});
    QSignalSpy changed(&box, &MultiSelectComboBox::selectionChanged);
    box.setItemChecked(0, true);
    box.setItemChecked(1, true);
    box.setItemChecked(2, true);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(box.displayText(), QString("Alpha;Beta;Gamma"));
    box.setItemChecked(3, true);
    QCOMPARE(box.displayText(), QString("Alpha;Beta;Gamma") + "...");
    QCOMPARE(box.textEdit()->toolTip(), QString("Alpha;Beta;Gamma;Delta"));
    // What a settings page stores: the real names, never the cut text.
    QCOMPARE(box.currentText(), QStringList({"Alpha", "Beta", "Gamma", "Delta"}));
    box.ResetSelection();
    QCOMPARE(box.displayText(), QString());
    QCOMPARE(box.textEdit()->toolTip(), QString());
    QCOMPARE(box.currentText(), QStringList());
}

void TestZorControls::multiSelectSetAndReset()
{
    MultiSelectComboBox box;
    box.addItem("One", 1);
    box.addItem("Two", 2);
    box.addItem("Three", 3);
    box.setItemChecked(2, true);
    box.setCurrentText(QStringList{"One", "two"});
    QCOMPARE(box.currentText(), QStringList({"One", "Three"}));
    QCOMPARE(box.findItemByUserData(2), 1);
    QCOMPARE(box.findItemByUserData(9), -1);
    bool checked = false;
    QVariant data;
    QVERIFY(box.getItemData(0, checked, data));
    QCOMPARE(data.toInt(), 1);
    box.itemClicked(0);
    QCOMPARE(box.currentText(), QStringList({"Three"}));
    box.setCurrentText(QString("Two"));
    QCOMPARE(box.currentText(), QStringList({"Three"}));
    QCOMPARE(box.count(), 3);
    box.clear();
    QCOMPARE(box.count(), 0);
}

void TestZorControls::multiSelectSizeHintStays()
{
    MultiSelectComboBox box;
    const QSize empty = box.sizeHint();
    QVERIFY(empty.width() >= 7 * QFontMetrics(box.font()).horizontalAdvance('x'));
    box.addItems({"A rather long item text", "another one"});
    QCOMPARE(box.sizeHint(), empty);
}

void TestZorControls::multiSelectClickThatClosedDoesNotReopen()
{
    QWidget window;
    auto *box = new MultiSelectComboBox(&window);
    box->addItems({"a", "b"});
    box->setGeometry(10, 10, 120, 28);
    window.resize(300, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    qint64 now = 5000;
    box->setClock([&now] { return now; });
    QCursor::setPos(window.mapToGlobal(QPoint(280, 280)));
    box->showPopup();
    ZOR_TRY_VERIFY(box->view()->isVisible());
    box->hidePopup();
    QVERIFY(!box->view()->isVisible());
    now += 100;
    QTest::mouseRelease(box->textEdit(), Qt::LeftButton);
    QVERIFY(!box->view()->isVisible());
    now += 600;
    QTest::mouseRelease(box->textEdit(), Qt::LeftButton);
    ZOR_TRY_VERIFY(box->view()->isVisible());
    box->hidePopup();
}

void TestZorControls::wheelSwitcherGap_data()
{
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("expected");
    QTest::newRow("50 ms apart") << 50 << 1;
    QTest::newRow("150 ms apart") << 150 << 2;
}

void TestZorControls::wheelSwitcherGap()
{
    QFETCH(int, spacing);
    QFETCH(int, expected);
    std::unique_ptr<QComboBox> combo(comboWithItems(5));
    ComboBoxWheelSwitcher::Install(combo.get(), 100);
    QWheelEvent down = wheelAt(QPoint(0, -120));
    QApplication::sendEvent(combo.get(), &down);
    m_now += spacing;
    QWheelEvent again = wheelAt(QPoint(0, -120));
    QApplication::sendEvent(combo.get(), &again);
    QCOMPARE(combo->currentIndex(), expected);
    QVERIFY(again.isAccepted());
}

void TestZorControls::wheelSwitcherEndsAndDirections()
{
    std::unique_ptr<QComboBox> combo(comboWithItems(3));
    QWheelEvent up = wheelAt(QPoint(0, 120));
    QVERIFY(ComboBoxWheelSwitcher::ApplyWheelStep(combo.get(), 0, &up));
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(up.isAccepted());
    QWheelEvent left = wheelAt(QPoint(-120, 0));
    m_now += 10;
    ComboBoxWheelSwitcher::ApplyWheelStep(combo.get(), 0, &left);
    QCOMPARE(combo->currentIndex(), 1);
    QWheelEvent right = wheelAt(QPoint(120, 0));
    m_now += 10;
    ComboBoxWheelSwitcher::ApplyWheelStep(combo.get(), 0, &right);
    QCOMPARE(combo->currentIndex(), 0);
    combo->setCurrentIndex(2);
    QWheelEvent down = wheelAt(QPoint(0, -120));
    m_now += 10;
    QVERIFY(ComboBoxWheelSwitcher::ApplyWheelStep(combo.get(), 0, &down));
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(!ComboBoxWheelSwitcher::ApplyWheelStep(nullptr, 0, &down));
}

void TestZorControls::wheelSwitcherInstallsOnce()
{
    std::unique_ptr<QComboBox> combo(comboWithItems(3));
    ComboBoxWheelSwitcher::Install(combo.get(), 80);
    ComboBoxWheelSwitcher::Install(combo.get(), 300);
    QCOMPARE(combo->property("ComboBoxWheelSwitcherLimitGap").toInt(), 80);
    QCOMPARE(combo->property("ComboBoxWheelSwitcherInstalled").toBool(), true);
    QCOMPARE(combo->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size() > 0, true);
}

void TestZorControls::globalWheelWalksUp()
{
    QWidget root;
    root.resize(300, 100);
    auto *layout = new QHBoxLayout(&root);
    QComboBox *switched = comboWithItems(3, &root);
    switched->setEditable(true);
    QComboBox *sibling = comboWithItems(3, &root);
    layout->addWidget(switched);
    layout->addWidget(sibling);
    ComboBoxWheelSwitcher::Install(switched, 0);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QLineEdit *edit = switched->lineEdit();
    QWheelEvent overEdit = wheelAt(QPoint(0, -120), edit->mapToGlobal(edit->rect().center()));
    QVERIFY(ComboBoxWheelSwitcher::HandleGlobalWheelEvent(&overEdit, &root));
    QCOMPARE(switched->currentIndex(), 1);
    QWheelEvent overSibling = wheelAt(QPoint(0, -120), sibling->mapToGlobal(sibling->rect().center()));
    QVERIFY(!ComboBoxWheelSwitcher::HandleGlobalWheelEvent(&overSibling, &root));
    QCOMPARE(sibling->currentIndex(), 0);
    QVERIFY(!ComboBoxWheelSwitcher::HandleGlobalWheelEvent(nullptr, &root));
}

void TestZorControls::flatButtonMetrics_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("fontPixels");
    QTest::newRow("1") << 1.0 << 16 << 2 << 8 << 13;
    QTest::newRow("1.5") << 1.5 << 24 << 3 << 12 << 20;
    QTest::newRow("2") << 2.0 << 32 << 4 << 16 << 26;
}

void TestZorControls::flatButtonMetrics()
{
    QFETCH(double, ratio);
    QFETCH(int, icon);
    QFETCH(int, gap);
    QFETCH(int, padding);
    QFETCH(int, fontPixels);
    ZorFlatButton button(QChar(0xE607), "Copy");
    button.setPixelRatio(ratio);
    QCOMPARE(button.iconSize(), icon);
    QCOMPARE(button.gap(), gap);
    QCOMPARE(button.horizontalPadding(), padding);
    QCOMPARE(button.verticalPadding(), padding);
    QCOMPARE(button.font().pixelSize(), fontPixels);
    const int h = QFontMetrics(button.font()).height();
    QCOMPARE(button.height(), std::max(h, icon) + 2 * padding);
    QCOMPARE(button.sizeHint().width(),
             icon + gap + QFontMetrics(button.font()).horizontalAdvance("Copy") + 2 * padding);
}

void TestZorControls::flatButtonGlyphOnlyWidth()
{
    ZorFlatButton button(QChar(0xE607), QString());
    button.setPixelRatio(1.0);
    QCOMPARE(button.sizeHint().width(), 32);
    ZorFlatButton titleOnly(QChar(), "Text");
    titleOnly.setPixelRatio(1.0);
    QCOMPARE(titleOnly.sizeHint().width(), QFontMetrics(titleOnly.font()).horizontalAdvance("Text") + 16);
}

void TestZorControls::flatButtonRatioAndStroke()
{
    ZorFlatButton button;
    button.setPixelRatio(1.0);
    QCOMPARE(button.resolvedPixelRatio(), 1.0);
    button.setPixelRatio(1.0005);
    QCOMPARE(button.resolvedPixelRatio(), 1.0);
    button.setPixelRatio(-3);
    QCOMPARE(button.resolvedPixelRatio(), getPixelRatio(static_cast<const QWidget *>(&button)));
    button.setIconStrokeWidth(-2);
    QCOMPARE(button.iconStrokeWidth(), 0.0);
}

void TestZorControls::flatButtonGlyphOutsideTableIsText()
{
    ZorFlatButton letter(QChar('A'), "Title");
    letter.resize(120, 40);
    zorRender(letter);
    QVERIFY(letter.cachedOutline().isEmpty());
    ZorFlatButton glyph(QChar(0xE607), "Title");
    glyph.resize(120, 40);
    zorRender(glyph);
    QVERIFY(!glyph.cachedOutline().isEmpty());
}

void TestZorControls::flatButtonColourByState()
{
    ZorFlatButton button(QChar(0xE607), "Copy");
    QStyleOption option;
    option.initFrom(&button);
    button.setIconColor(Qt::red);
    button.setHoverIconColor(Qt::green);
    button.setPressedIconColor(Qt::blue);
    QCOMPARE(button.currentIconColor(option), QColor(Qt::red));
    button.setAttribute(Qt::WA_UnderMouse);
    QCOMPARE(button.currentIconColor(option), QColor(Qt::green));
    button.setDown(true);
    QCOMPARE(button.currentIconColor(option), QColor(Qt::blue));
    button.setEnabled(false);
    QCOMPARE(button.currentIconColor(option), option.palette.color(QPalette::Disabled, QPalette::ButtonText));
}

void TestZorControls::flatButtonPopupLook()
{
    QWidget window;
    auto *button = new ZorFlatButton(QChar(0xE607), "More", &window);
    auto *menu = new QMenu(button);
    menu->addAction("one");
    auto *sub = new QMenu(menu);
    sub->addAction("two");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The menus are watched on the next turn of the event loop.
    QCoreApplication::processEvents();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ZOR_TRY_VERIFY(button->property("popupActive").toBool());
    sub->popup(QPoint(300, 300));
    ZOR_TRY_VERIFY(sub->isVisible());
    sub->hide();
    // A pause: closing the submenu leaves the button's menu open.
    zorTestPause(20);
    QVERIFY(button->property("popupActive").toBool());
    menu->hide();
    ZOR_TRY_VERIFY(!button->property("popupActive").toBool());
    QVERIFY(!button->isDown());
    QVERIFY(!button->testAttribute(Qt::WA_UnderMouse));
}

void TestZorControls::iconTable()
{
    const QMap<QChar, QString> map = iconNameMap();
    QCOMPARE(map.size(), 278);
    QCOMPARE(map.lastKey(), QChar(0xF408));
    QCOMPARE(map.firstKey(), QChar(0xE600));
    QVERIFY(!map.contains(QChar()));
    QVERIFY(!map.contains(QChar('A')));
    QVERIFY(map.contains(QChar(0xE6F8)));
    QVERIFY(map.contains(QChar(0xE70D)));
    for (ushort c = 0xE6F9; c < 0xE70D; ++c)
        QVERIFY(!map.contains(QChar(c)));
    for (ushort c = 0xF309; c < 0xF408; ++c)
        QVERIFY(!map.contains(QChar(c)));
    QCOMPARE(map.value(QChar(0xE62C)), QString("Blod"));
    QCOMPARE(map.value(QChar(0xE6B6)), QString("IconPremissionMircophone"));
    QStringList missing;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (getZorbelIconFontPath(it.key(), 16).isEmpty())
            missing << it.value();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(',')));
}

void TestZorControls::sheetTokensResolve_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("dialog") << ":/ZorWidget/ZorDialogQss";
    QTest::newRow("float panel") << ":/ZorWidget/FloatPanelQss";
    QTest::newRow("info bar") << ":/ZorWidget/FloatPanelForInfoBarQss";
    QTest::newRow("flat button") << ":/ZorWidget/ZorFlatButtonQss";
}

void TestZorControls::sheetTokensResolve()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(file.readAll());
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    QStringList unknown;
    QRegularExpressionMatchIterator it = QRegularExpression("var\\(([^)]+)\\)").globalMatch(sheet);
    int count = 0;
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        ++count;
        if (theme->lightVarMap.value(name).isEmpty() || theme->darkVarMap.value(name).isEmpty())
            unknown << name;
    }
    QVERIFY(count > 0);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(',')));
    QVERIFY(!theme->handleQss(sheet, 1.0).contains("var("));
}

// Cut to fit a narrow row, the label still asks for its whole text, so a
// wider row shows it again.
void TestZorControls::elidedLabelGetsItsTextBack()
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    const QString text = QStringLiteral("Please rate this translation:");
    auto *label = new ZorElidedLabel(text, &row);
    layout->addWidget(label);
    const int whole = label->fontMetrics().horizontalAdvance(text);

    row.resize(whole / 3, 30);
    row.show();
    ZOR_TRY_VERIFY(label->text() != text);
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QVERIFY(label->sizeHint().width() >= whole);

    row.resize(whole * 3, 30);
    ZOR_TRY_COMPARE(label->text(), text);
    QCOMPARE(label->fullText(), text);
}

ZOR_WIDGET_TEST_MAIN(TestZorControls)
#include "test_zorcontrols.moc"
