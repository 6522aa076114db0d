#include "brokenlineactions.h"
#include "btnactiongroup.h"
#include "editctrlcheckbox.h"
#include "editctrlsizectrl.h"
#include "edititemhighlight.h"
#include "eraseractions.h"
#include "floatpanelhighlightstroke.h"
#include "floatpanelhosts.h"
#include "floatpanelwatermarkparams.h"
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
#include "watermarkinputdialog.h"
#include "watermarklineedit.h"
#include "zorarrowheadpicker.h"
#include "zorcombobox.h"
#include "zorcursor.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorslider.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include "zorpasteroads.h"
#include <QSignalSpy>
#include <QToolButton>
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
    void watermarkDialogCancelRestores_data();
    void watermarkDialogCancelRestores();
    void watermarkTimeFormats_data();
    void watermarkTimeFormats();
    void watermarkFieldAndSpacingRow();
    void renderWatermarkDialog();
    void watermarkChangesWithoutTextMakeNothing();
    void watermarkOpensOnTheItemsLook();
    void watermarkPastedMarksStayFew_data();
    void watermarkPastedMarksStayFew();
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
    // A pause: the wheel throttle lets the first step through only after its gap.
    zorTestPause(60);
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
    // Past the answerer's limit on its scale when no box is to come.
    zorTestPause(boxShown ? 0 : 400);
    QCOMPARE(shown, boxShown);
    QCOMPARE(session->editItems().isEmpty(), cleared || !marks);
    QCOMPARE(LocalStorage.get(key), flagAfter);
}

void TestToolOptionsPanels::watermarkPastedMarksStayFew_data()
{
    zorAddPastedMarkRows();
}

// What another program's text gives the watermark's text box, by every
// road, is shown within the layout's time, few marks on each character.
void TestToolOptionsPanels::watermarkPastedMarksStayFew()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    WatermarkInputDialog dialog(QString(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const ZorPastedMarks pasted = zorPasteMarks(dialog.textEdit(), road, text, QStringLiteral("the watermark's text"));
    if (!pasted.missing.isEmpty())
        QSKIP(qPrintable(pasted.missing));
    QVERIFY2(pasted.fault.isEmpty(), qPrintable(pasted.fault));
}

// A text typed in the dialog makes the session's one watermark while it is
// typed; the clear button deletes the item as a step that undo takes back.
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

    WatermarkLineEdit *field = actions->textField();
    QVERIFY(field->isReadOnly());
    QTest::keyClicks(field, QStringLiteral("Typed"));
    QVERIFY(WatermarkConfigApp.text.isEmpty());
    QTest::mouseClick(field, Qt::LeftButton);
    QPointer<WatermarkInputDialog> dialog = field->inputDialog();
    QVERIFY(dialog);
    QTest::mouseClick(field, Qt::LeftButton); // a second click raises the same one
    QCOMPARE(field->inputDialog(), dialog.data());
    QTest::keyClicks(dialog->textEdit(), QStringLiteral("Draft"));
    QCOMPARE(WatermarkConfigApp.text, QStringLiteral("Draft"));
    WatermarkItem *item = WatermarkItem::getRelateItem(session, false);
    QVERIFY(item);
    dialog->findChild<QPushButton *>(QStringLiteral("btnApply"))->click();
    ZOR_TRY_VERIFY(!dialog);
    QCOMPARE(WatermarkConfigApp.text, QStringLiteral("Draft"));
    QCOMPARE(field->text(), QStringLiteral("Draft"));
    position->setCurrentIndex(3);
    QCOMPARE(WatermarkConfigApp.position, 3);
    QCOMPARE(WatermarkItem::getRelateItem(session, false), item);

    field->clearAction()->trigger();
    QVERIFY(WatermarkConfigApp.text.isEmpty());
    QVERIFY(field->text().isEmpty());
    QCOMPARE(field->placeholderText(), QStringLiteral("Input watermark"));
    ZOR_TRY_VERIFY(!WatermarkItem::getRelateItem(session, false));
    session->unredo()->undo();
    ZOR_TRY_VERIFY(WatermarkItem::getRelateItem(session, false));
    QVERIFY(WatermarkItem::getRelateItem(session, false)->graphicsItem()->isVisible());
}

void TestToolOptionsPanels::watermarkDialogCancelRestores_data()
{
    QTest::addColumn<QString>("close");
    QTest::newRow("Cancel") << QStringLiteral("btnCancel");
    QTest::newRow("Escape") << QStringLiteral("Escape");
}

// The watermark follows the typing; leaving without Apply brings back the
// text the dialog started with.
void TestToolOptionsPanels::watermarkDialogCancelRestores()
{
    QFETCH(QString, close);
    WatermarkConfigApp.setText(QStringLiteral("Old"));
    OptionsOnBar options(QStringLiteral("Watermark"));
    options.canvas.session->onEditBtnSelected(QStringLiteral("Watermark"));
    auto *actions = qobject_cast<WatermarkActions *>(options.actions);
    actions->loadConfig();
    WatermarkLineEdit *field = actions->textField();
    QTest::mouseClick(field, Qt::LeftButton);
    QPointer<WatermarkInputDialog> dialog = field->inputDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->text(), QStringLiteral("Old"));
    QTest::keyClicks(dialog->textEdit(), QStringLiteral(" new"));
    QTest::keyClick(dialog->textEdit(), Qt::Key_Return);
    QTest::keyClicks(dialog->textEdit(), QStringLiteral("second"));
    QCOMPARE(WatermarkConfigApp.text, QStringLiteral("Old new\nsecond"));
    QCOMPARE(field->text(), QStringLiteral("Old new..."));
    if (close == QLatin1String("Escape"))
        QTest::keyClick(dialog->textEdit(), Qt::Key_Escape);
    else
        dialog->findChild<QPushButton *>(close)->click();
    ZOR_TRY_VERIFY(!dialog);
    QCOMPARE(WatermarkConfigApp.text, QStringLiteral("Old"));
    QCOMPARE(field->text(), QStringLiteral("Old"));
    QVERIFY(!field->inputDialog());
}

void TestToolOptionsPanels::watermarkTimeFormats_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("button");
    QTest::newRow("nothing stored") << QVariant() << QStringLiteral("$yyyy-MM-dd HH:mm:ss$") << QStringLiteral("ISO 24h");
    QTest::newRow("older milliseconds") << QVariant(QStringLiteral("$yyyy-MM-dd HH:mm:ss.SSS$"))
                                        << QStringLiteral("$yyyy-MM-dd HH:mm:ss.zzz$") << QStringLiteral("Millis");
    QTest::newRow("unknown") << QVariant(QStringLiteral("$yy$")) << QStringLiteral("$yyyy-MM-dd HH:mm:ss$")
                             << QStringLiteral("ISO 24h");
    QTest::newRow("compact") << QVariant(QStringLiteral("$yyyyMMddHHmmss$")) << QStringLiteral("$yyyyMMddHHmmss$")
                             << QStringLiteral("Compact");
}

// The add-time button starts on the last format used; a menu entry becomes
// the one format checked, is remembered and goes in at the cursor.
void TestToolOptionsPanels::watermarkTimeFormats()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, selected);
    QFETCH(QString, button);
    const QString key = QLatin1String(WatermarkInputDialog::kLastTimeFormatKey);
    if (stored.isValid())
        LocalStorage.set(key, stored);
    else
        LocalStorage.remove(key);
    WatermarkInputDialog dialog(QStringLiteral("AB"));
    QCOMPARE(dialog.selectedTimeFormat(), selected);
    QCOMPARE(LocalStorage.get(key).toString(), selected);
    QCOMPARE(dialog.addTimeButton()->text(), button);
    QCOMPARE(dialog.addTimeButton()->toolTip(), selected);
    QMenu *menu = dialog.addTimeButton()->menu();
    QCOMPARE(menu->actions().size(), 11);
    for (QAction *action : menu->actions())
        QCOMPARE(action->isChecked(), action->data().toString() == selected);
    QCOMPARE(menu->actions().at(10)->toolTip(),
             QStringLiteral("$yyyy-MM-dd hh:mm:ss a$\nUnited States and Canada 12-hour AM/PM"));

    QSignalSpy texts(&dialog, &WatermarkInputDialog::sigTextChange);
    QTextCursor cursor = dialog.textEdit()->textCursor();
    cursor.setPosition(1);
    dialog.textEdit()->setTextCursor(cursor);
    menu->actions().at(6)->trigger(); // "Time 12h"
    QCOMPARE(dialog.text(), QStringLiteral("A$hh:mm:ss a$B"));
    QCOMPARE(dialog.textEdit()->textCursor().position(), 13);
    QCOMPARE(texts.last().first().toString(), dialog.text());
    QCOMPARE(dialog.addTimeButton()->text(), QStringLiteral("Time 12h"));
    QCOMPARE(LocalStorage.get(key).toString(), QStringLiteral("$hh:mm:ss a$"));
    int checked = 0;
    for (QAction *action : menu->actions())
        checked += action->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(menu->actions().at(6)->isChecked());
    dialog.addTime(); // the button's main part inserts the selected one again
    QCOMPARE(dialog.text(), QStringLiteral("A$hh:mm:ss a$$hh:mm:ss a$B"));
}

void TestToolOptionsPanels::renderWatermarkDialog()
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    for (auto mode : {ZorStyleTheme::Light, ZorStyleTheme::Dark}) {
        ZorStyleTheme::instance()->setThemeMode(mode);
        WatermarkInputDialog dialog(QStringLiteral("Confidential\n$yyyy-MM-dd$"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage image = dialog.grab().toImage();
        QVERIFY(!image.isNull());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(dir + (mode == ZorStyleTheme::Dark ? QStringLiteral("/annotation-watermark-dialog-dark.png")
                                                                  : QStringLiteral("/annotation-watermark-dialog-light.png"))));
        }
    }
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
}

// Spacing is a tiled watermark's only; the field shows one line, elided.
void TestToolOptionsPanels::watermarkFieldAndSpacingRow()
{
    OptionsOnBar options(QStringLiteral("Watermark"));
    auto *actions = qobject_cast<WatermarkActions *>(options.actions);
    WatermarkLineEdit *field = actions->textField();
    field->resize(200, field->height());
    field->setText(QStringLiteral("first\n\nthird"));
    QCOMPARE(field->text(), QStringLiteral("first..."));
    field->setText(QString(200, QLatin1Char('w')));
    QVERIFY(field->text().endsWith(QChar(0x2026)));
    QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) <= 160);

    FloatPanelWatermarkStyle *panel = actions->stylePanel();
    for (int position : {0, 3, 0}) {
        WatermarkConfigApp.setPosition(position);
        panel->forceVisible = true;
        panel->refreshVisible();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->gapSlider()->isVisibleTo(panel), position == 0);
        panel->forceVisible = false;
        panel->refreshVisible();
    }

    // The plainer panel of the same three numbers follows the same rule
    // and shows a value without announcing it.
    WatermarkConfigApp.setFontSize(24);
    QWidget host;
    FloatPanelWatermarkParams params(&host);
    params.setAttachParentWidget(&host);
    QCOMPARE(params.sizeSlider()->value(), 24.0);
    QSignalSpy sizes(&params, &FloatPanelWatermarkParams::sigSizeChanged);
    params.setSize(30);
    QCOMPARE(params.sizeSlider()->value(), 30.0);
    QCOMPARE(sizes.count(), 0);
    params.sizeSlider()->setValueFloat(40);
    QCOMPARE(sizes.count(), 1);
    for (int position : {2, 0}) {
        WatermarkConfigApp.setPosition(position);
        params.forceVisible = true;
        params.refreshVisible();
        QCOMPARE(params.gapSlider()->isVisibleTo(&params), position == 0);
        params.forceVisible = false;
        params.refreshVisible();
    }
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
