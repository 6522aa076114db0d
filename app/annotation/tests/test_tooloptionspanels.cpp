#include "brokenlineactions.h"
#include "btnactiongroup.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "edititemhighlight.h"
#include "eraseractions.h"
#include "floatpanelhighlightstroke.h"
#include "floatpanelhosts.h"
#include "floatpanelwatermarkstyle.h"
#include "highlightactions.h"
#include "linestylepickers.h"
#include "marklineconfigs.h"
#include "markmosaicconfig.h"
#include "marktextconfig.h"
#include "texteditactions.h"
#include "tooloptionsbar.h"
#include "trigeredititemunredo.h"
#include "watermarkactions.h"
#include "watermarkconfig.h"
#include "watermarkitem.h"
#include "watermarklineedit.h"
#include "zorarrowheadpicker.h"
#include "zorcombobox.h"
#include "zorcursor.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorslider.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Chooses an entry as the user would: the box reports the change.
void choose(QComboBox *box, int value) { box->setCurrentIndex(box->findData(value)); }

bool underMouse(QWidget *widget, bool under)
{
    widget->setAttribute(Qt::WA_UnderMouse, under);
    return under;
}

} // namespace

// The options of the broken line, text, spotlight, mosaic and eraser tools.
class TestToolOptionsPanels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void brokenLineArrows_data();
    void brokenLineArrows();
    void brokenLineArrowClickSignalsPerEnd();
    void brokenLineTabStaysInTheAnnotatingWindow();
    void textSizes_data();
    void textSizes();
    void textOutlineButtonWritesWithoutItsPanel();
    void highLightStartsFromTheMask();
    void highLightOpacityByWheel_data();
    void highLightOpacityByWheel();
    void highLightStrokeControlsInStep();
    void mosaicModes_data();
    void mosaicModes();
    void mosaicRectangleModeCursor();
    void eraserClearAll_data();
    void eraserClearAll();
    void watermarkTextMakesTheItem();
    void watermarkChangesWithoutTextMakeNothing();
    void watermarkOpensOnTheItemsLook();
    void fontFamiliesLeaveOutTheIconFont();

private:
    QTemporaryDir mDir;
};

void TestToolOptionsPanels::initTestCase()
{
    qputenv("HOME", mDir.path().toUtf8());
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    InitConfManage();
    TrigerGraphicEditManage::initConfig();
}

void TestToolOptionsPanels::init() { freshStore(); }

void TestToolOptionsPanels::brokenLineArrows_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("fresh") << QStringList() << QList<int>{0, 0} << QList<int>{0, 0} << false << false;
    QTest::newRow("fresh, check") << QStringList{"check"} << QList<int>{0, 12} << QList<int>{0, 12} << true << true;
    QTest::newRow("both none unchecks")
        << QStringList{"check", "end:0"} << QList<int>{0, 0} << QList<int>{0, 0} << false << true;
    QTest::newRow("check brings back the last pair")
        << QStringList{"check", "end:0", "check"} << QList<int>{0, 12} << QList<int>{0, 12} << true << true;
    QTest::newRow("filling") << QStringList{"check", "start:2", "style:65281"} << QList<int>{0, 0}
                             << QList<int>{0, 0} << false << false;
    QTest::newRow("filling, style, check brings back the end alone")
        << QStringList{"check", "start:2", "style:65281", "style:2", "check"} << QList<int>{0, 12}
        << QList<int>{0, 12} << true << true;
    QTest::newRow("a type while unchecked checks and clears the other end")
        << QStringList{"check", "end:0", "style:65281", "style:1", "start:3"} << QList<int>{3, 0}
        << QList<int>{3, 0} << true << true;
}

void TestToolOptionsPanels::brokenLineArrows()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, stored);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    OptionsOnBar options(QStringLiteral("BrokenLine"));
    auto *arrow = options.find<EditCtrl::CheckBox>();
    const QList<ArrowHeadComboBox *> boxes = options.findAll<ArrowHeadComboBox>();
    QCOMPARE(boxes.size(), 2);
    ArrowHeadComboBox *start = boxes.at(0)->arrowDirection() == ArrowHeadComboBox::ArrowDirection::Start ? boxes.at(0)
                                                                                                          : boxes.at(1);
    ArrowHeadComboBox *end = start == boxes.at(0) ? boxes.at(1) : boxes.at(0);
    auto *style = options.find<QPenStyleCombobox>();
    for (const QString &step : steps) {
        const int value = step.section(QLatin1Char(':'), 1).toInt();
        if (step == QLatin1String("check"))
            arrow->click();
        else if (step.startsWith(QLatin1String("start")))
            choose(start, value);
        else if (step.startsWith(QLatin1String("end")))
            choose(end, value);
        else
            choose(style, value);
    }
    QCOMPARE((QList<int>{start->arrowType(), end->arrowType()}), shown);
    QCOMPARE((QList<int>{MarkBrokenLineConfigApp.startArrowType, MarkBrokenLineConfigApp.endArrowType}), stored);
    QCOMPARE(arrow->isChecked(), checked);
    QCOMPARE(start->isEnabled(), enabled);
    QCOMPARE(end->isEnabled(), enabled);
    const bool filling = style->currentData().toInt() == kPenStyleFilling;
    QCOMPARE(MarkBrokenLineConfigApp.fill, filling);
    QCOMPARE(arrow->isEnabled(), !filling);
    if (filling)
        QCOMPARE(MarkBrokenLineConfigApp.penStyle, 1);
}

void TestToolOptionsPanels::brokenLineArrowClickSignalsPerEnd()
{
    OptionsOnBar options(QStringLiteral("BrokenLine"));
    options.find<EditCtrl::CheckBox>()->click();
    QCOMPARE(options.updates->size(), 2);
    QCOMPARE(options.writes, 1);
}

// Tab switches the arrows in the window that annotates, and leaves the Tab
// of a text field in another window alone.
void TestToolOptionsPanels::brokenLineTabStaysInTheAnnotatingWindow()
{
    OptionsOnBar options(QStringLiteral("BrokenLine"));
    options.showBar();
    auto *arrow = options.find<EditCtrl::CheckBox>();
    options.canvas.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&options.canvas.view));
    QTest::keyClick(&options.canvas.view, Qt::Key_Tab);
    QVERIFY(arrow->isChecked());

    QLineEdit field;
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    QTest::keyClick(&field, Qt::Key_Tab);
    QVERIFY(arrow->isChecked());
    QCOMPARE(MarkBrokenLineConfigApp.endArrowType, 12);
}

void TestToolOptionsPanels::textSizes_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("storedAfter");
    QTest::addColumn<int>("updates");
    QTest::newRow("default") << 1.0 << 30.0 << "" << "30" << 30.0 << 0;
    QTest::newRow("above the largest") << 1.0 << 150.0 << "" << "72" << 72.0 << 0;
    QTest::newRow("below the minimum at ratio 2") << 2.0 << 8.0 << "" << "30" << 30.0 << 0;
    QTest::newRow("small at ratio 1") << 1.0 << 8.0 << "" << "8" << 8.0 << 0;
    QTest::newRow("fraction, wheel up") << 1.0 << 17.5 << "up" << "18.50" << 18.5 << 1;
    QTest::newRow("largest, wheel up") << 1.0 << 100.0 << "up" << "100" << 100.0 << 0;
    QTest::newRow("largest, wheel down") << 1.0 << 100.0 << "down" << "99" << 99.0 << 1;
    QTest::newRow("minimum at ratio 2, wheel down") << 2.0 << 10.0 << "down" << "10" << 10.0 << 0;
    QTest::newRow("smallest at ratio 1, wheel down") << 1.0 << 5.0 << "down" << "5" << 5.0 << 0;
    QTest::newRow("a list size at ratio 2") << 2.0 << 30.0 << "7" << "7" << 7.0 << 1;
    QTest::newRow("text that is no number") << 1.0 << 30.0 << "abc" << "abc" << 30.0 << 0;
}

void TestToolOptionsPanels::textSizes()
{
    QFETCH(double, ratio);
    QFETCH(double, stored);
    QFETCH(QString, step);
    QFETCH(QString, shown);
    QFETCH(double, storedAfter);
    QFETCH(int, updates);
    MarkTextConfigApp.setSize(stored);
    OptionsOnBar options(QStringLiteral("Text"), 1,
                         [ratio](QObject *parent) { return new TextEditActions(parent, ratio); });
    auto *actions = static_cast<TextEditActions *>(options.actions);
    QCOMPARE(actions->minimumFontSize(), 5 * ratio);
    options.resetCounts();
    QTest::qWait(60);
    if (step == QLatin1String("up") || step == QLatin1String("down")) {
        QWheelEvent event = wheel(step == QLatin1String("up") ? 120 : -120);
        Q_EMIT options.bar.sigWheelEvent(&event);
    } else if (!step.isEmpty()) {
        actions->sizeBox()->setEditText(step);
    }
    QCOMPARE(actions->sizeBox()->currentText(), shown);
    QCOMPARE(MarkTextConfigApp.size, storedAfter);
    QCOMPARE(options.updates->size(), updates);
}

void TestToolOptionsPanels::textOutlineButtonWritesWithoutItsPanel()
{
    OptionsOnBar options(QStringLiteral("Text"));
    IconButtonWithFloatPanel *outline = nullptr;
    for (auto *button : options.findAll<IconButtonWithFloatPanel>()) {
        if (button->iconChar() == QChar(0xE619))
            outline = button;
    }
    QVERIFY(outline);
    QVERIFY(!outline->panel()->isVisible());
    QVERIFY(MarkTextConfigApp.outline);
    outline->click();
    QVERIFY(!MarkTextConfigApp.outline);
    QCOMPARE(options.writes, 1);
    QCOMPARE(options.updates->size(), 1);
    QVERIFY(!outline->panel()->isVisible());
}

// Opening the tool shows what the mask shows, because the mask's look is
// copied into the settings first.
void TestToolOptionsPanels::highLightStartsFromTheMask()
{
    OptionsOnBar first(QStringLiteral("HighLight"));
    auto *mask = new HighLightMaskItem(first.canvas.session);
    mask->typeParams()->setOpacity(40);
    mask->typeParams()->setStroke(true);
    mask->typeParams()->setStrokeWidth(9);
    auto *actions = qobject_cast<HighLightActions *>(getEditItemMeta(QStringLiteral("HighLight"))->createActions(first.canvas.session));
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    actions->setActionsBar(&bar, bar.addLayer());
    actions->loadConfig();
    QCOMPARE(MarkHighLightConfigApp.opacity, 40.0);
    QVERIFY(MarkHighLightConfigApp.stroke);
    QCOMPARE(bar.findChild<ZorSlider *>()->value(), 40.0);
    auto *width = bar.findChild<EditCtrl::SizeCtrl *>();
    QCOMPARE(width->value(), 9.0);
    QVERIFY(width->isEnabled());
    // The slider changes the mask at once.
    bar.findChild<ZorSlider *>()->setValueFloat(55);
    QCOMPARE(mask->typeParams()->opacity(), 55.0);
    delete actions;
}

void TestToolOptionsPanels::highLightOpacityByWheel_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("once");
    QTest::addColumn<double>("twice");
    QTest::newRow("up to the top") << 98.0 << 120 << 100.0 << 100.0;
    QTest::newRow("down to the bottom") << 3.0 << -120 << 1.0 << 1.0;
    QTest::newRow("fraction keeps the label whole") << 70.9 << 120 << 75.9 << 80.9;
}

void TestToolOptionsPanels::highLightOpacityByWheel()
{
    QFETCH(double, opacity);
    QFETCH(int, delta);
    QFETCH(double, once);
    QFETCH(double, twice);
    MarkHighLightConfigApp.setOpacity(opacity);
    MarkHighLightConfigApp.setStroke(true);
    OptionsOnBar options(QStringLiteral("HighLight"));
    auto *label = options.find<QLabel>(QStringLiteral("OpacityPercentLabel"));
    QCOMPARE(label->text(), QString::number(int(opacity)) + QLatin1Char('%'));
    for (double expected : {once, twice}) {
        QWheelEvent event = wheel(delta);
        Q_EMIT options.bar.sigWheelEvent(&event);
        QCOMPARE(MarkHighLightConfigApp.opacity, expected);
    }
    QCOMPARE(label->text(), QString::number(int(twice)) + QLatin1Char('%'));
    // Over the stroke width the wheel steps the width instead.
    auto *width = options.find<EditCtrl::SizeCtrl>();
    options.showBar();
    QVERIFY(underMouse(width, true));
    QWheelEvent event = wheel(120);
    Q_EMIT options.bar.sigWheelEvent(&event);
    QCOMPARE(MarkHighLightConfigApp.opacity, twice);
    QCOMPARE(MarkHighLightConfigApp.strokeWidth, 7.0);
}

void TestToolOptionsPanels::highLightStrokeControlsInStep()
{
    OptionsOnBar options(QStringLiteral("HighLight"));
    auto *width = options.find<EditCtrl::SizeCtrl>();
    auto *stroke = options.find<EditCtrl::CheckBox>();
    QVERIFY(!width->isEnabled());
    stroke->click();
    QVERIFY(width->isEnabled());
    QVERIFY(MarkHighLightConfigApp.stroke);
    auto *panel = qobject_cast<FloatPanelHighLightStroke *>(width->panel());
    QVERIFY(panel);
    options.resetCounts();
    panel->widthSlider()->setValueFloat(20);
    QCOMPARE(width->value(), 20.0);
    QCOMPARE(MarkHighLightConfigApp.strokeWidth, 20.0);
    QCOMPARE(options.writes, 1);
    options.showBar();
    QWheelEvent event = wheel(-120);
    width->applyWheelEvent(&event);
    QCOMPARE(panel->widthSlider()->value(), 19.0);
    QCOMPARE(MarkHighLightConfigApp.strokeWidth, 19.0);
    QCOMPARE(options.writes, 2);
}

void TestToolOptionsPanels::mosaicModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sliderShown");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::newRow("Mosaic") << 0 << true << 2.0 << 28.0 << 5.0;
    QTest::newRow("Blur") << 1 << true << 3.0 << 50.0 << 10.0;
    QTest::newRow("Smart Erase") << 2 << false << 0.0 << 0.0 << 0.0;
}

// The strength follows the mode; in rectangle mode the wheel steps it
// within the mode's range, and "Smart Erase" has none.
void TestToolOptionsPanels::mosaicModes()
{
    QFETCH(int, mode);
    QFETCH(bool, sliderShown);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    MarkMosaicConfigApp.setPathMode(2);
    OptionsOnBar options(QStringLiteral("Mosaic"));
    options.showBar();
    auto *box = options.find<ZorComboBox>(QStringLiteral("MosaicModeComboBox"));
    auto *slider = options.find<ZorSlider>();
    choose(box, mode);
    QCOMPARE(MarkMosaicConfigApp.mosaicMode, mode);
    QCOMPARE(slider->isVisible(), sliderShown);
    options.resetCounts();
    QWheelEvent up = wheel(120);
    Q_EMIT options.bar.sigWheelEvent(&up);
    if (!sliderShown) {
        QCOMPARE(options.writes, 0);
        return;
    }
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->value(), value + 1);
    QCOMPARE(mode == 0 ? MarkMosaicConfigApp.mosaicStrength : MarkMosaicConfigApp.blurStrength, value + 1);
    // At the top a step changes nothing.
    slider->setValueFloat(maximum);
    options.resetCounts();
    Q_EMIT options.bar.sigWheelEvent(&up);
    QCOMPARE(slider->value(), maximum);
    QCOMPARE(options.writes, 0);
    QCOMPARE(options.updates->size(), 0);
}

void TestToolOptionsPanels::mosaicRectangleModeCursor()
{
    OptionsOnBar options(QStringLiteral("Mosaic"));
    auto *size = options.find<EditCtrl::PenSizeCtrl>();
    auto *group = options.find<BtnRadioGroup>();
    const QImage brush = options.actions->getPreEditCursor()->pixmap().toImage();
    QVERIFY(!brush.isNull());
    group->buttons().at(0)->click();
    QVERIFY(!size->isEnabled());
    QCOMPARE(options.actions->getPreEditCursor()->pixmap().toImage(),
             ZorCursor::getZorCursor(ZorCursor::Cross, 0).pixmap().toImage());
    group->buttons().at(1)->click();
    QVERIFY(size->isEnabled());
    QCOMPARE(options.actions->getPreEditCursor()->pixmap().toImage(), brush);
}

void TestToolOptionsPanels::eraserClearAll_data()
{
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QVariant>("askFlag");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QVariant>("flagAfter");
    QTest::newRow("empty canvas") << false << QVariant() << "" << false << false << QVariant();
    QTest::newRow("confirmed") << true << QVariant() << "clear" << true << true << QVariant();
    QTest::newRow("confirmed, don't ask again") << true << QVariant() << "clear once" << true << true
                                                << QVariant(false);
    QTest::newRow("cancelled, don't ask again") << true << QVariant() << "cancel once" << true << false
                                                << QVariant();
    QTest::newRow("not asking") << true << QVariant(false) << "" << false << true << QVariant(false);
}

void TestToolOptionsPanels::eraserClearAll()
{
    QFETCH(bool, marks);
    QFETCH(QVariant, askFlag);
    QFETCH(QString, answer);
    QFETCH(bool, boxShown);
    QFETCH(bool, cleared);
    QFETCH(QVariant, flagAfter);
    const QString key = QString::fromLatin1(EraserActions::kConfirmClearAllKey);
    LocalStorage.remove(key);
    if (askFlag.isValid())
        LocalStorage.set(key, askFlag);
    OptionsOnBar options(QStringLiteral("Eraser"));
    TrigerGraphicEditManage *session = options.canvas.session;
    if (marks) {
        session->onEditBtnSelected(QStringLiteral("Pencil"));
        options.canvas.drag({QPointF(20, 20), QPointF(80, 40), QPointF(120, 90)});
        session->onEditBtnUnSelected(QStringLiteral("Pencil"), QString());
        QCOMPARE(session->editItems().size(), 1);
    }
    QObject::connect(qobject_cast<EraserActions *>(options.actions), &EraserActions::sigClearAllMark, session,
                     &TrigerGraphicEditManage::clearAllEditItem);
    bool shown = false;
    zorAnswerNextDialog(
        [&](QDialog *dialog) {
            shown = true;
            auto *box = qobject_cast<ZorMsgBox *>(dialog);
            QVERIFY(box);
            box->setNotAskAgainChecked(answer.endsWith(QLatin1String("once")));
            box->button(answer.startsWith(QLatin1String("clear")) ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
        },
        boxShown ? 5000 : 300);
    qobject_cast<EraserActions *>(options.actions)->clearAllButton()->click();
    QTest::qWait(boxShown ? 0 : 400);
    QCOMPARE(shown, boxShown);
    QCOMPARE(session->editItems().isEmpty(), cleared || !marks);
    QCOMPARE(LocalStorage.get(key), flagAfter);
}

// A text makes the session's one watermark; clearing it deletes the item as
// a step that undo takes back.
void TestToolOptionsPanels::watermarkTextMakesTheItem()
{
    OptionsOnBar options(QStringLiteral("Watermark"));
    TrigerGraphicEditManage *session = options.canvas.session;
    session->onEditBtnSelected(QStringLiteral("Watermark"));
    auto *actions = qobject_cast<WatermarkActions *>(options.actions);
    auto *position = options.find<ZorComboBox>();
    QCOMPARE(position->count(), 8);
    QCOMPARE(position->itemText(0), QStringLiteral("Tile"));
    QCOMPARE(position->itemText(7), QStringLiteral("Center"));
    QVERIFY(!WatermarkItem::getRelateItem(session, false));

    QTest::keyClicks(actions->textField(), QStringLiteral("Draft"));
    QCOMPARE(WatermarkConfigApp.text, QStringLiteral("Draft"));
    WatermarkItem *item = WatermarkItem::getRelateItem(session, false);
    QVERIFY(item);
    position->setCurrentIndex(3);
    QCOMPARE(WatermarkConfigApp.position, 3);
    QCOMPARE(WatermarkItem::getRelateItem(session, false), item);

    actions->textField()->selectAll();
    QTest::keyClick(actions->textField(), Qt::Key_Delete);
    QVERIFY(WatermarkConfigApp.text.isEmpty());
    QTRY_VERIFY(!WatermarkItem::getRelateItem(session, false));
    session->unredo()->undo();
    QTRY_VERIFY(WatermarkItem::getRelateItem(session, false));
    QVERIFY(WatermarkItem::getRelateItem(session, false)->graphicsItem()->isVisible());
}

void TestToolOptionsPanels::watermarkChangesWithoutTextMakeNothing()
{
    OptionsOnBar options(QStringLiteral("Watermark"));
    TrigerGraphicEditManage *session = options.canvas.session;
    session->onEditBtnSelected(QStringLiteral("Watermark"));
    auto *actions = qobject_cast<WatermarkActions *>(options.actions);
    options.find<ZorComboBox>()->setCurrentIndex(5);
    actions->stylePanel()->opacitySlider()->setValueFloat(60);
    actions->stylePanel()->gapSlider()->setValueFloat(40);
    QVERIFY(actions->applyPickedColor(QColor(0, 128, 0)));
    QCOMPARE(WatermarkConfigApp.position, 5);
    QCOMPARE(WatermarkConfigApp.opacity, 60.0);
    QCOMPARE(WatermarkConfigApp.gap, 40.0);
    QCOMPARE(WatermarkConfigApp.colorInEffect().rgb(), QColor(0, 128, 0).rgb());
    QVERIFY(!WatermarkItem::getRelateItem(session, false));
    QCOMPARE(options.updates->size(), 0);
}

// Opening the tool on a session whose watermark differs from the settings
// shows the watermark as it is.
void TestToolOptionsPanels::watermarkOpensOnTheItemsLook()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    WatermarkConfigApp.setText(QStringLiteral("Confidential"));
    WatermarkConfigApp.setPosition(7);
    QVERIFY(WatermarkItem::getRelateItem(canvas.session, true));
    WatermarkConfigApp.setText(QStringLiteral("Elsewhere"));
    WatermarkConfigApp.setPosition(2);
    auto *actions = qobject_cast<WatermarkActions *>(
        getEditItemMeta(QStringLiteral("Watermark"))->createActions(canvas.session));
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    actions->setActionsBar(&bar, bar.addLayer());
    actions->loadConfig();
    QCOMPARE(WatermarkConfigApp.text, QStringLiteral("Confidential"));
    QCOMPARE(WatermarkConfigApp.position, 7);
    QCOMPARE(actions->textField()->text(), QStringLiteral("Confidential"));
    QCOMPARE(bar.findChild<ZorComboBox *>()->currentIndex(), 7);
    delete actions;
}

void TestToolOptionsPanels::fontFamiliesLeaveOutTheIconFont()
{
    OptionsOnBar options(QStringLiteral("Text"));
    auto *families = options.find<QComboBox>(QStringLiteral("FontFamilyCombox"));
    QVERIFY(families);
    QVERIFY(families->count() > 0);
    QCOMPARE(families->findText(QStringLiteral("ZorbelIconfont")), -1);
}

QTEST_MAIN(TestToolOptionsPanels)
#include "test_tooloptionspanels.moc"
