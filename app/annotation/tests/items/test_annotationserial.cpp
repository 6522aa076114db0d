#include "actionsbar.h"
#include "annotationcanvas.h"
#include "editctrlsizectrl.h"
#include "edititemmeta.h"
#include "edititemserial.h"
#include "edititemtext.h"
#include "embeddedtext.h"
#include "embeddedtextactions.h"
#include "markserialconfig.h"
#include "sceneexport.h"
#include "serialactions.h"
#include "serialwidgets.h"
#include "trigeredititemunredo.h"
#include "zorarrowheadpicker.h"
#include "zorcombobox.h"
#include "zorfontcombobox.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QCursor>
#include <QPainter>
#include <QtTest>

// Numbered badges: placing, renumbering, copies, old maps, the next number and its dialog.
class TestAnnotationSerial : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void clickPlacesTheNextNumber();
    void pointerFollowsTheDrag_data();
    void pointerFollowsTheDrag();
    void deletionRenumbersInOneStep_data();
    void deletionRenumbersInOneStep();
    void undoingACreationRenumbersNothing();
    void loadingKeepsTheRedoSteps();
    void altCopyTakesTheNextFreeNumber();
    void oldMapsLoad_data();
    void oldMapsLoad();
    void globalCounterContinues();
    void zAndXKeys_data();
    void zAndXKeys();
    void dialogConfirms_data();
    void dialogConfirms();
    void textBesideTheBadge();
    void emptyTextRemovedOnFocusOut_data();
    void emptyTextRemovedOnFocusOut();
    void escapeEndsTheCompositionThenTheEdit();
    void optionBar();
    void cursorOutlineFollowsThePicture();
    void embeddedTextFrameAndBackground();
    void renderBadges();

private:
    EditItemSerial *place(AnnotationCanvas &canvas, const QPointF &at);
    QList<int> numbers(AnnotationCanvas &canvas);
    QTemporaryDir mDir;
};

namespace {

QMap<QString, QVariant> badgeMap(int number, const QPointF &pos)
{
    return {{QStringLiteral("EditTypeName"), QStringLiteral("Serial")},
            {QStringLiteral("ItemID"), EditItem::newItemID(QStringLiteral("Serial"))},
            {QStringLiteral("Pos"), pos},
            {QStringLiteral("SerialIndex"), number},
            {QStringLiteral("SerialType"), 0},
            {QStringLiteral("Size"), 16.0},
            {QStringLiteral("Color"), QColor(255, 15, 0)},
            {QStringLiteral("ArrowPos"), QPointF()}};
}

// A loaded badge the user can edit: the tool is current.
EditItemSerial *addEditableBadge(AnnotationCanvas &canvas, QMap<QString, QVariant> map)
{
    auto *badge = dynamic_cast<EditItemSerial *>(canvas.session->addItemByData(map));
    canvas.session->onEditBtnSelected(QStringLiteral("Serial"));
    canvas.session->refreshItemReOperateState();
    return badge;
}

} // namespace

void TestAnnotationSerial::initTestCase()
{
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    TrigerGraphicEditManage::initConfig();
    // The badge's embedded text takes the machine's family, as in the program.
    SettleFontFamilySettings();
    gSet.markUseTheSameColorForAllTools = false;
}

void TestAnnotationSerial::init()
{
    gSet.markSerialGlobalCounting = false;
    gSet.markSerialStartFromZero = false;
    gSet.markSerialAutoUpdateSerialItemWhenDelteSerialItem = true;
    MarkSerialConfigApp.setSerialType(0);
    MarkSerialConfigApp.setSize(16);
    MarkSerialConfigApp.setStyle(0);
    SerialGlobalCounter::Reset();
}

EditItemSerial *TestAnnotationSerial::place(AnnotationCanvas &canvas, const QPointF &at)
{
    canvas.session->onEditBtnSelected(QStringLiteral("Serial"));
    canvas.session->setFocus();
    canvas.scene->setFocusItem(nullptr);
    canvas.drag({at});
    return dynamic_cast<EditItemSerial *>(canvas.session->getFocusEditItem());
}

QList<int> TestAnnotationSerial::numbers(AnnotationCanvas &canvas)
{
    QList<int> result;
    for (EditItem *item : canvas.session->editItems()) {
        if (auto *badge = dynamic_cast<EditItemSerial *>(item); badge && !badge->isDeleted() && badge->isVisible())
            result.append(badge->serialIndex());
    }
    std::sort(result.begin(), result.end());
    return result;
}

void TestAnnotationSerial::clickPlacesTheNextNumber()
{
    AnnotationCanvas canvas;
    auto *actions = qobject_cast<SerialActions *>(getEditItemMeta(QStringLiteral("Serial"))->createActions(canvas.session));
    QVERIFY(actions);
    QCOMPARE(actions->getCurSerialIndex(), 1);
    const int records = canvas.session->unredo()->count();
    EditItemSerial *first = place(canvas, QPointF(60, 60));
    QVERIFY(first);
    QCOMPARE(first->serialIndex(), 1);
    QCOMPARE(first->state(), int(EditItemSerial::Placed));
    QVERIFY(!first->pointerShown());
    QCOMPARE(canvas.session->unredo()->count(), records + 1);
    QCOMPARE(first->badgeSize(), 16.0);
    EditItemSerial *second = place(canvas, QPointF(160, 60));
    QVERIFY(second && second != first);
    QCOMPARE(second->serialIndex(), 2);
    QCOMPARE(actions->getCurSerialIndex(), 3);
}

void TestAnnotationSerial::pointerFollowsTheDrag_data()
{
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<QPointF>("arrowPos");
    // The circle has the radius 16 x 1.41 = 22.6.
    QTest::newRow("inside the circle") << QPointF(115, 100) << QPointF();
    QTest::newRow("beyond the circle") << QPointF(180, 100) << QPointF(80, 0);
    // The limit is the canvas (0, 0, 400, 300): the pointer stops on its edge.
    QTest::newRow("outside the limit") << QPointF(500, 100) << QPointF(300, 0);
}

void TestAnnotationSerial::pointerFollowsTheDrag()
{
    QFETCH(QPointF, release);
    QFETCH(QPointF, arrowPos);
    gSet.markLimitContentToSelection = true;
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(QRectF(0, 0, 400, 300));
    canvas.session->onEditBtnSelected(QStringLiteral("Serial"));
    canvas.drag({QPointF(100, 100), (QPointF(100, 100) + release) / 2, release});
    auto *badge = dynamic_cast<EditItemSerial *>(canvas.session->getFocusEditItem());
    QVERIFY(badge);
    QCOMPARE(badge->arrowPos(), arrowPos);
    QCOMPARE(badge->pointerShown(), !arrowPos.isNull());
}

void TestAnnotationSerial::deletionRenumbersInOneStep_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("1,2,3,4 minus 2") << QList<int>{1, 2, 3, 4} << QList<int>{1, 2, 3};
    QTest::newRow("1,2,4 minus 2") << QList<int>{1, 2, 4} << QList<int>{1, 4};
}

void TestAnnotationSerial::deletionRenumbersInOneStep()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    AnnotationCanvas canvas;
    EditItemSerial *two = nullptr;
    for (int i = 0; i < before.size(); ++i) {
        QMap<QString, QVariant> map = badgeMap(before.at(i), QPointF(40 + 60 * i, 60));
        auto *badge = dynamic_cast<EditItemSerial *>(canvas.session->addItemByData(map));
        QVERIFY(badge);
        if (before.at(i) == 2)
            two = badge;
    }
    QVERIFY(two);
    const int records = canvas.session->unredo()->count();
    two->deleteThisItem();
    QCOMPARE(numbers(canvas), after);
    // The deleted badge leaves the canvas once its deletion's queued work ran.
    ZOR_TRY_VERIFY(!canvas.session->editItems().contains(two));
    canvas.session->unredo()->undo();
    QCOMPARE(numbers(canvas), before);
    QCOMPARE(canvas.session->unredo()->currentIndex(), records - 1);
    canvas.session->unredo()->redo();
    ZOR_TRY_COMPARE(numbers(canvas), after);
}

void TestAnnotationSerial::undoingACreationRenumbersNothing()
{
    AnnotationCanvas canvas;
    auto *actions = qobject_cast<SerialActions *>(getEditItemMeta(QStringLiteral("Serial"))->createActions(canvas.session));
    QVERIFY(actions);
    QVERIFY(place(canvas, QPointF(40, 60)));
    actions->setCurSerialIndex(3);
    QVERIFY(place(canvas, QPointF(100, 60)));
    actions->setCurSerialIndex(2);
    QVERIFY(place(canvas, QPointF(160, 60)));
    QCOMPARE(numbers(canvas), (QList<int>{1, 2, 3}));
    canvas.session->unredo()->undo();
    ZOR_TRY_COMPARE(numbers(canvas), (QList<int>{1, 3}));
    canvas.session->unredo()->redo();
    QCOMPARE(numbers(canvas), (QList<int>{1, 2, 3}));
}

void TestAnnotationSerial::loadingKeepsTheRedoSteps()
{
    AnnotationCanvas canvas;
    QMap<QString, QVariant> first = badgeMap(1, QPointF(40, 60));
    EditItem *badge = canvas.session->addItemByData(first);
    canvas.session->unredo()->commitEditNew(badge);
    badge->setPosAndSyncParams(QPointF(80, 60));
    canvas.session->unredo()->commitEditChange(badge);
    canvas.session->unredo()->undo();
    QVERIFY(canvas.session->unredo()->redoEnable());
    const int records = canvas.session->unredo()->count();
    QMap<QString, QVariant> second = badgeMap(2, QPointF(140, 60));
    QVERIFY(canvas.session->addItemByData(second));
    QCOMPARE(canvas.session->unredo()->count(), records);
    QVERIFY(canvas.session->unredo()->redoEnable());
}

void TestAnnotationSerial::altCopyTakesTheNextFreeNumber()
{
    AnnotationCanvas canvas;
    EditItem *three = nullptr;
    for (int number = 1; number <= 5; ++number) {
        QMap<QString, QVariant> map = badgeMap(number, QPointF(40 * number, 60));
        EditItem *badge = canvas.session->addItemByData(map);
        if (number == 3)
            three = badge;
    }
    QMap<QString, QVariant> copyMap = three->dumpSaveParams();
    copyMap.insert(QStringLiteral("ItemID"), EditItem::newItemID(QStringLiteral("Serial")));
    auto *copy = dynamic_cast<EditItemSerial *>(canvas.session->addItemByData(copyMap));
    QVERIFY(copy);
    copy->onItemCopy();
    QCOMPARE(copy->serialIndex(), 6);
}

void TestAnnotationSerial::oldMapsLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("aligned");
    QTest::newRow("text direction 90") << "TextDirectionAngle" << QVariant(90.0) << 16.0 << 90.0 << true;
    QTest::newRow("transform m11 2") << "Transform" << QVariant(QTransform::fromScale(2, 2)) << 8.0 << 0.0 << false;
}

void TestAnnotationSerial::oldMapsLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(double, size);
    QFETCH(double, rotation);
    QFETCH(bool, aligned);
    AnnotationCanvas canvas;
    QMap<QString, QVariant> map = badgeMap(1, QPointF(100, 100));
    map.insert(key, value);
    auto *badge = dynamic_cast<EditItemSerial *>(canvas.session->addItemByData(map));
    QVERIFY(badge);
    QCOMPARE(badge->badgeSize(), size);
    QCOMPARE(badge->getParams(QStringLiteral("ViewDirectionAligned"), false).toBool(), aligned);
    QVERIFY(!badge->hasParams(QStringLiteral("TextDirectionAngle")));
    QTransform expected;
    expected.rotate(rotation);
    QCOMPARE(badge->transform(), expected);
    QCOMPARE(badge->getParams(QStringLiteral("EmbeddedTextSizeFactor")).toDouble(), 0.6);
    QCOMPARE(badge->getParams(QStringLiteral("OutlineColorMode")).toString(), QStringLiteral("auto"));
}

void TestAnnotationSerial::globalCounterContinues()
{
    gSet.markSerialGlobalCounting = true;
    SerialGlobalCounter::Save(12);
    AnnotationCanvas canvas;
    auto *actions = qobject_cast<SerialActions *>(getEditItemMeta(QStringLiteral("Serial"))->createActions(canvas.session));
    QVERIFY(actions);
    actions->refreshSerialIndex();
    QCOMPARE(actions->getCurSerialIndex(), 12);
    EditItemSerial *badge = place(canvas, QPointF(60, 60));
    QVERIFY(badge);
    QCOMPARE(badge->serialIndex(), 12);
    QCOMPARE(actions->getCurSerialIndex(), 13);
    // Written by the store's own thread, soon.
    ZOR_TRY_COMPARE(QSettings(mDir.filePath(QStringLiteral("local.ini")), QSettings::IniFormat)
                     .value(SerialGlobalCounter::kKey)
                     .toInt(),
                 13);
    // Switching global numbering off forgets the counter.
    SerialGlobalCounter::Reset();
    QCOMPARE(SerialGlobalCounter::Load(1), 1);
}

void TestAnnotationSerial::zAndXKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("editingText");
    QTest::addColumn<int>("next");
    QTest::newRow("Z raises") << int(Qt::Key_Z) << false << 6;
    QTest::newRow("X lowers") << int(Qt::Key_X) << false << 4;
    QTest::newRow("Z types into a text") << int(Qt::Key_Z) << true << 5;
}

void TestAnnotationSerial::zAndXKeys()
{
    QFETCH(int, key);
    QFETCH(bool, editingText);
    QFETCH(int, next);
    AnnotationCanvas canvas;
    auto *actions = qobject_cast<SerialActions *>(getEditItemMeta(QStringLiteral("Serial"))->createActions(canvas.session));
    QVERIFY(actions);
    actions->setCurSerialIndex(5);
    EditItemText *text = nullptr;
    if (editingText) {
        canvas.session->onEditBtnSelected(QStringLiteral("Text"));
        text = dynamic_cast<EditItemText *>(canvas.session->createNewEditItem(QPointF(100, 100)));
        QVERIFY(text);
        text->setFocus();
    }
    QTest::keyClick(&canvas.view, Qt::Key(key), Qt::NoModifier);
    QCOMPARE(actions->getCurSerialIndex(), next);
    if (text)
        QVERIFY(text->toPlainText().contains(QLatin1Char('z')));
}

void TestAnnotationSerial::dialogConfirms_data()
{
    QTest::addColumn<bool>("startFromZero");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("value");
    QTest::newRow("0 from zero") << true << "0" << true << 0;
    QTest::newRow("0 from one") << false << "0" << false << 1;
    QTest::newRow("7") << false << "7" << true << 7;
    QTest::newRow("empty") << false << "" << false << 1;
}

void TestAnnotationSerial::dialogConfirms()
{
    QFETCH(bool, startFromZero);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(int, value);
    gSet.markSerialStartFromZero = startFromZero;
    SerialIndexDialog dialog;
    dialog.setMinimumValue(SerialActions::minimumSerialIndex());
    dialog.setCurrentValue(3);
    QVERIFY(dialog.confirmButton()->isEnabled());
    dialog.input()->setText(typed);
    QCOMPARE(dialog.confirmButton()->isEnabled(), enabled);
    QCOMPARE(dialog.currentValue(), value);
    QTest::keyClick(dialog.input(), Qt::Key_Return);
    QCOMPARE(dialog.result() == QDialog::Accepted, enabled);
}

void TestAnnotationSerial::textBesideTheBadge()
{
    AnnotationCanvas canvas;
    QMap<QString, QVariant> map = badgeMap(1, QPointF(100, 100));
    map.insert(QStringLiteral("EmbeddedText"), QStringLiteral("Step one"));
    auto *badge = addEditableBadge(canvas, map);
    QVERIFY(badge);
    EmbeddedText *text = badge->embeddedText();
    QVERIFY(text);
    QCOMPARE(text->getText(), QStringLiteral("Step one"));
    // Right of the badge at 1.2 times its radius, its pixel size Size x 3 x 0.6.
    QCOMPARE(text->getBasePos(), QPointF(1.2 * 16 * std::sqrt(2.0), 0));
    QCOMPARE(text->getTextFont().pixelSize(), 28);
    QVERIFY(text->mapToParent(text->boundingRect().topLeft()).x() >= text->getBasePos().x() - 0.01);
    QVERIFY(badge->guideLine());
    QVERIFY(!badge->guideLine()->path().isEmpty());

    // Typing is one recorded change of "EmbeddedText".
    canvas.session->unredo()->setClock([time = qint64(0)]() mutable { return time += 5000; });
    canvas.session->unredo()->commitEditNew(badge);
    text->setFocus();
    QTest::keyClick(&canvas.view, Qt::Key_End);
    QTest::keyClicks(&canvas.view, QStringLiteral("!"));
    QCOMPARE(badge->getParams(QStringLiteral("EmbeddedText")).toString(), QStringLiteral("Step one!"));
    canvas.session->unredo()->undo();
    QCOMPARE(badge->embeddedText()->getText(), QStringLiteral("Step one"));
}

void TestAnnotationSerial::emptyTextRemovedOnFocusOut_data()
{
    QTest::addColumn<bool>("composing");
    QTest::newRow("empty") << false;
    QTest::newRow("empty while composing") << true;
}

void TestAnnotationSerial::emptyTextRemovedOnFocusOut()
{
    QFETCH(bool, composing);
    AnnotationCanvas canvas;
    QMap<QString, QVariant> map = badgeMap(1, QPointF(100, 100));
    auto *badge = addEditableBadge(canvas, map);
    QVERIFY(badge);
    badge->setFocus();
    // The A key opens the text beside a focused badge.
    QTest::keyClick(&canvas.view, Qt::Key_A);
    QPointer<EmbeddedText> text = badge->embeddedText();
    QVERIFY(text);
    QVERIFY(text->hasFocus());
    if (composing) {
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QApplication::sendEvent(canvas.scene, &preedit);
        QVERIFY(text->isInputMethodPreediting());
    }
    text->clearFocus();
    if (composing) {
        // A pause: the text being composed stays.
        zorTestPause(1);
    } else {
        ZOR_TRY_VERIFY(text.isNull());
    }
    QCOMPARE(text.isNull(), !composing);
    QCOMPARE(badge->embeddedText() == nullptr, !composing);
    if (composing) {
        QVERIFY(!text->isInputMethodPreediting());
        QCOMPARE(text->getText(), QString());
    }
}

void TestAnnotationSerial::escapeEndsTheCompositionThenTheEdit()
{
    AnnotationCanvas canvas;
    QMap<QString, QVariant> map = badgeMap(1, QPointF(100, 100));
    map.insert(QStringLiteral("EmbeddedText"), QStringLiteral("Note"));
    auto *badge = addEditableBadge(canvas, map);
    QVERIFY(badge);
    EmbeddedText *text = badge->embeddedText();
    text->setFocus();
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QApplication::sendEvent(canvas.scene, &preedit);
    QVERIFY(text->isInputMethodPreediting());
    QTest::keyClick(&canvas.view, Qt::Key_Escape);
    QVERIFY(!text->isInputMethodPreediting());
    QVERIFY(text->hasFocus());
    QCOMPARE(text->getText(), QStringLiteral("Note"));
    QTest::keyClick(&canvas.view, Qt::Key_Escape);
    QVERIFY(!text->hasFocus());
    // A pause: the text left with Escape stays.
    zorTestPause(1);
    QCOMPARE(badge->embeddedText(), text);
}

void TestAnnotationSerial::optionBar()
{
    AnnotationCanvas canvas;
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    auto *actions = qobject_cast<SerialActions *>(getEditItemMeta(QStringLiteral("Serial"))->createActions(canvas.session));
    QVERIFY(actions);
    actions->setActionsBar(&bar, 0);
    actions->loadConfig();
    QCOMPARE(actions->sizeCtrl()->value(), 16.0);
    QCOMPARE(actions->serialTypeComboBox()->count(), 5);
    QCOMPARE(actions->serialTypeComboBox()->currentData().toInt(), 0);
    QCOMPARE(actions->arrowTypeComboBox()->arrowType(), 12);
    QVERIFY(actions->guideLineButton()->isChecked());
    QCOMPARE(actions->embeddedTextActions()->sizeCombo()->currentText(), QStringLiteral("Medium"));
    QVERIFY(actions->embeddedTextActions()->outlineButton()->isChecked());
    actions->embeddedTextActions()->setEmbeddedTextSizeFactor(0.5);
    QCOMPARE(actions->embeddedTextActions()->sizeCombo()->currentIndex(), -1);

    QSignalSpy updated(actions, &EditActions::sigConfigUpdated);
    actions->embeddedTextActions()->sizeCombo()->setCurrentIndex(4);
    QCOMPARE(MarkSerialConfigApp.embeddedTextSizeFactor, 1.0);
    actions->guideLineButton()->click();
    QCOMPARE(MarkSerialConfigApp.embeddedTextIndicate, 0);
    actions->embeddedTextActions()->outlineButton()->click();
    QVERIFY(!MarkSerialConfigApp.embeddedTextOutline);
    QCOMPARE(updated.count(), 3);
    // A new format starts its own numbering and leaves the focused badge alone.
    actions->serialTypeComboBox()->setCurrentIndex(1);
    QCOMPARE(MarkSerialConfigApp.serialType, 1);
    QCOMPARE(updated.count(), 3);
    // One button per offered style, the current one checked; a click chooses its style.
    QCOMPARE(actions->styleButtons().size(), 5);
    QVERIFY(actions->styleButtons().first()->isChecked());
    actions->styleButtons().at(2)->click();
    QCOMPARE(MarkSerialConfigApp.style, 2);
    QVERIFY(actions->styleButtons().at(2)->isChecked());
    QVERIFY(!actions->styleButtons().first()->isChecked());
    QCOMPARE(updated.count(), 4);
    // The buttons raise and lower the next number.
    const int next = actions->getCurSerialIndex();
    actions->adjustWidget()->increaseButton()->click();
    QCOMPARE(actions->getCurSerialIndex(), next + 1);
    QCOMPARE(actions->styleButtons().first()->property("SerialStyle").toInt(), 0);
    bar.resize(900, 60);
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(bar.grab().save(dir + QStringLiteral("/annotation-badge-bar.png")));
    }
    MarkSerialConfigApp.setEmbeddedTextSizeFactor(0.6);
    MarkSerialConfigApp.setEmbeddedTextIndicate(1);
    MarkSerialConfigApp.setEmbeddedTextOutline(true);
}

// For style 1 the tool cursor outlines its number in a colour sampled from
// the picture under the pointer; other styles and a chosen colour keep the
// setting.
void TestAnnotationSerial::cursorOutlineFollowsThePicture()
{
    AnnotationCanvas canvas;
    QPixmap picture(400, 300);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 200, 300, Qt::black);
    }
    canvas.scene->setProperty("SceneRect", QRectF(0, 0, 400, 300));
    canvas.scene->setSourcePixmap(picture);
    MarkSerialConfigApp.setStyle(1);
    gSet.markSerialOutlineColorMode = QStringLiteral("auto");
    auto *actions = qobject_cast<SerialActions *>(getEditItemMeta(QStringLiteral("Serial"))->createActions(canvas.session));
    auto pointAt = [&](const QPoint &viewPoint) { QCursor::setPos(canvas.view.viewport()->mapToGlobal(viewPoint)); };

    pointAt(QPoint(50, 150));
    QVERIFY(actions->refreshPreEditForegroundColor());
    const QColor overBlack = actions->autoForegroundColor();
    QVERIFY(overBlack.isValid());
    QVERIFY(!actions->refreshPreEditForegroundColor()); // same place, nothing new
    pointAt(QPoint(350, 150));
    QVERIFY(actions->refreshPreEditForegroundColor());
    QVERIFY(actions->autoForegroundColor() != overBlack);
    QVERIFY(actions->getPreEditCursor()->pixmap().toImage().pixelColor(QPoint(0, 0)).alpha() == 0);
    pointAt(QPoint(500, 500)); // off the picture
    QVERIFY(actions->refreshPreEditForegroundColor());
    QVERIFY(!actions->autoForegroundColor().isValid());
    QVERIFY(!actions->refreshPreEditForegroundColor());

    pointAt(QPoint(50, 150));
    gSet.markSerialOutlineColorMode = QStringLiteral("color");
    QVERIFY(!actions->refreshPreEditForegroundColor());
    gSet.markSerialOutlineColorMode = QStringLiteral("auto");
    MarkSerialConfigApp.setStyle(0);
    QVERIFY(!actions->refreshPreEditForegroundColor());
    delete actions;
}

// The text's frame is drawn in its colour inside the padded bounds; the
// background is a white translucent box; both are off at first.
void TestAnnotationSerial::embeddedTextFrameAndBackground()
{
    QGraphicsScene scene(0, 0, 200, 100);
    auto *text = new EmbeddedText(nullptr);
    scene.addItem(text);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    text->setFont(font);
    text->setDefaultTextColor(QColor(200, 0, 0));
    text->setPlainText(QStringLiteral("Mm"));
    text->setPos(40, 30);
    QVERIFY(!text->getDrawBounding() && !text->getDrawBackground());
    auto render = [&] {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 200, 100), QRectF(0, 0, 200, 100));
        return image;
    };
    const QRectF box = text->mapRectToScene(text->boundingRect());
    const QPoint inside(qRound(box.left() + 4), qRound(box.top() + 4));
    // The reddest pixel across the left edge, at mid height.
    auto leftEdgeRed = [&](const QImage &image) {
        int red = 0;
        for (int x = int(box.left()) - 1; x <= int(box.left()) + 3; ++x)
            red = std::max(red, image.pixelColor(x, int(box.center().y())).red());
        return red;
    };
    QCOMPARE(leftEdgeRed(render()), 0);
    text->setDrawBounding(true);
    const QImage framed = render();
    QVERIFY(leftEdgeRed(framed) > 60); // a one-pixel line, antialiased
    QCOMPARE(framed.pixelColor(inside), QColor(Qt::black));
    text->setDrawBounding(false);
    text->setDrawBackground(true);
    const QColor background = render().pixelColor(inside);
    QVERIFY(qAbs(background.red() - 200) <= 2 && background.red() == background.blue());
}

void TestAnnotationSerial::renderBadges()
{
    AnnotationCanvas canvas;
    canvas.view.resize(480, 300);
    canvas.scene->setSceneRect(0, 0, 480, 300);
    canvas.session->setBoundRect(QRectF(0, 0, 480, 300));
    canvas.session->setEditLimitRect(QRectF(0, 0, 480, 300));
    canvas.scene->setBackgroundBrush(QColor(246, 247, 249));
    const int styles[] = {0, 1, 2, 3, 4, 5};
    for (int format = 0; format <= 4; ++format) {
        for (int style : styles) {
            QMap<QString, QVariant> map = badgeMap(format == 4 ? 20 : 28, QPointF(40 + style * 60, 30 + format * 50));
            map.insert(QStringLiteral("SerialType"), format);
            map.insert(QStringLiteral("SytleType"), style);
            if (style == 0 && format == 0)
                map.insert(QStringLiteral("ArrowPos"), QPointF(0, 40));
            if (style == 5 && format < 2)
                map.insert(QStringLiteral("EmbeddedText"), format == 0 ? QStringLiteral("Open") : QStringLiteral("Save"));
            QVERIFY(canvas.session->addItemByData(map));
        }
    }
    QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        canvas.scene->setPaintFlags(QPainterFlag::NoItemBoard);
        canvas.scene->render(&painter, QRectF(0, 0, 480, 300), QRectF(0, 0, 480, 300));
        canvas.scene->setPaintFlags(0);
    }
    // A filled badge: its colour around the number.
    QCOMPARE(image.pixelColor(40 - 12, 30), QColor(255, 15, 0));
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-badges.png")));
    }
}

QTEST_MAIN(TestAnnotationSerial)
#include "test_annotationserial.moc"
