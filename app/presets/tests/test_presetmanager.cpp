// The preset manager: its list (model, drag payload, selection kept across
// new lists), its edit form (dirty and valid), the window that stores every
// change at once, and its pictures.

#include "custompresetdialog.h"
#include "presetlistpanel.h"
#include "presettesthelpers.h"
#include "screenshotparameters.h"
#include "screenshotpresetform.h"
#include "zw2numberinput.h"
#include "zw2pushbutton.h"
#include "zw2singlerowinput.h"
#include "zw2switchtoggle.h"
#include "zortesttime.h"

#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>

namespace {

QList<PresetShotRect> fivePresets()
{
    QList<PresetShotRect> list;
    for (int i = 0; i < 5; ++i)
        list << PresetTest::preset(QStringLiteral("P%1").arg(i), QSize(100 + i, 100));
    return list;
}

QString names(const QList<PresetShotRect> &list)
{
    QStringList parts;
    for (const PresetShotRect &p : list)
        parts << p.name;
    return parts.join(QLatin1Char(','));
}

QMimeData *rowData(const QByteArray &payload)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(PresetListModel::kRowMimeType), payload);
    return data;
}

void typeInto(ZorWidget2::SingleRowInput *input, const QString &text)
{
    input->setText(text);
}

} // namespace

class TestPresetManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void dropMovesOneRow_data();
    void dropMovesOneRow();
    void dragPayload();
    void rowHeights();
    void newListKeepsTheSelection_data();
    void newListKeepsTheSelection();

    void formValidity_data();
    void formValidity();
    void typingAndUndoing();
    void editingABuiltInClearsTheFlag();
    void plainTextTitles();

    void dirtyFormPinsTheSelection();
    void deleting_data();
    void deleting();
    void copyTakesUnsavedEdits();
    void savingStoresAtOnce();
    void restoringDefaults_data();
    void restoringDefaults();
    void escapeClosesWithoutAsking();
    void render_data();
    void render();

private:
    QTemporaryDir m_home;
};

void TestPresetManager::initTestCase()
{
    QVERIFY(m_home.isValid());
    PresetTest::setUp(m_home);
}

void TestPresetManager::init()
{
    PresetShotRects().restoreDefaults();
    CustomPresetDialog::setRestoreQuestion({});
}

void TestPresetManager::dropMovesOneRow_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("order");
    const QByteArray two = PresetListModel::rowPayload(2);
    QTest::newRow("row 2 to target 4") << two << int(Qt::MoveAction) << 4 << true << QStringLiteral("P0,P1,P3,P2,P4");
    QTest::newRow("target 2 no move") << two << int(Qt::MoveAction) << 2 << false << QStringLiteral("P0,P1,P2,P3,P4");
    QTest::newRow("target 3 no move") << two << int(Qt::MoveAction) << 3 << false << QStringLiteral("P0,P1,P2,P3,P4");
    QTest::newRow("empty area to the end") << two << int(Qt::MoveAction) << -1 << true << QStringLiteral("P0,P1,P3,P4,P2");
    QTest::newRow("upwards") << PresetListModel::rowPayload(4) << int(Qt::MoveAction) << 0 << true
                             << QStringLiteral("P4,P0,P1,P2,P3");
    QTest::newRow("row outside the list") << PresetListModel::rowPayload(5) << int(Qt::MoveAction) << 0 << false
                                          << QStringLiteral("P0,P1,P2,P3,P4");
    QTest::newRow("short payload") << QByteArray("\0\0", 2) << int(Qt::MoveAction) << 0 << false
                                   << QStringLiteral("P0,P1,P2,P3,P4");
    QTest::newRow("copy refused") << two << int(Qt::CopyAction) << 0 << false << QStringLiteral("P0,P1,P2,P3,P4");
}

void TestPresetManager::dropMovesOneRow()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, action);
    QFETCH(int, row);
    QFETCH(bool, moved);
    QFETCH(QString, order);
    PresetListPanel panel;
    panel.setPresets(fivePresets());
    QSignalSpy reordered(&panel, &PresetListPanel::sigPresetsReordered);
    QScopedPointer<QMimeData> data(rowData(payload));
    QCOMPARE(panel.model()->dropMimeData(data.data(), Qt::DropAction(action), row, 0, QModelIndex()), moved);
    QCOMPARE(names(panel.presets()), order);
    QCOMPARE(reordered.count(), int(moved));
    if (moved)
        QCOMPARE(names(reordered.first().first().value<QList<PresetShotRect>>()), order);
}

void TestPresetManager::dragPayload()
{
    PresetListModel model;
    model.setPresets(fivePresets());
    QScopedPointer<QMimeData> data(model.mimeData({model.index(3), model.index(1)}));
    QCOMPARE(data->data(QString::fromLatin1(PresetListModel::kRowMimeType)), QByteArray("\0\0\0\3", 4));
    QCOMPARE(model.supportedDropActions(), Qt::MoveAction);
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsDropEnabled));
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    QScopedPointer<QMimeData> none(model.mimeData({}));
    QVERIFY(!none->hasFormat(QString::fromLatin1(PresetListModel::kRowMimeType)));
}

void TestPresetManager::rowHeights()
{
    PresetListModel model;
    model.setPresets(fivePresets());
    PresetListDelegate delegate;
    QListView view;
    view.setProperty(PresetListDelegate::PIXEL_RATIO_PROPERTY, 2.0);
    QStyleOptionViewItem option;
    option.widget = &view;
    QCOMPARE(delegate.sizeHint(option, model.index(0)).height(), 112);
    QCOMPARE(delegate.sizeHint(option, model.index(4)).height(), 104);
    view.setProperty(PresetListDelegate::PIXEL_RATIO_PROPERTY, -1.0);
    QCOMPARE(delegate.sizeHint(option, model.index(4)).height(), 52);
    QCOMPARE(delegate.sizeHint(option, QModelIndex()).height(), 56);
}

void TestPresetManager::newListKeepsTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("newOrder");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("emittedRows");
    QTest::newRow("same place") << 1 << QStringLiteral("P0,P1,P2") << 1 << QList<int>{};
    QTest::newRow("moved to row 3") << 1 << QStringLiteral("P0,P2,P3,P1") << 3 << QList<int>{3};
    QTest::newRow("gone, old row past the end") << 4 << QStringLiteral("P0,P1") << 1 << QList<int>{1};
    QTest::newRow("gone, list empty") << 2 << QString() << -1 << QList<int>{-1};
    QTest::newRow("nothing selected") << -1 << QStringLiteral("P3,P2") << -1 << QList<int>{};
}

void TestPresetManager::newListKeepsTheSelection()
{
    QFETCH(int, selected);
    QFETCH(QString, newOrder);
    QFETCH(int, row);
    QFETCH(QList<int>, emittedRows);
    PresetListPanel panel;
    const QList<PresetShotRect> all = fivePresets();
    panel.setPresets(all);
    panel.setCurrentIndex(selected);
    QSignalSpy changed(&panel, &PresetListPanel::sigCurrentIndexChanged);
    QList<PresetShotRect> next;
    for (const QString &name : newOrder.split(QLatin1Char(','), Qt::SkipEmptyParts))
        next << all.at(name.mid(1).toInt());
    panel.setPresets(next);
    QCOMPARE(panel.currentIndex(), row);
    QList<int> emitted;
    for (const QList<QVariant> &args : changed)
        emitted << args.first().toInt();
    QCOMPARE(emitted, emittedRows);
}

void TestPresetManager::formValidity_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("size");
    QTest::addColumn<bool>("position");
    QTest::addColumn<bool>("valid");
    QTest::newRow("title and size") << QStringLiteral("A") << true << false << true;
    QTest::newRow("blank title") << QStringLiteral("   ") << true << false << false;
    QTest::newRow("position only") << QStringLiteral("A") << false << true << true;
    QTest::newRow("neither") << QStringLiteral("A") << false << false << false;
}

void TestPresetManager::formValidity()
{
    QFETCH(QString, title);
    QFETCH(bool, size);
    QFETCH(bool, position);
    QFETCH(bool, valid);
    ScreenshotPresetForm form;
    form.setMode(ScreenshotPresetForm::New);
    form.setPreset(ScreenshotPresetForm::defaultNewPreset());
    QSignalSpy saved(&form, &ScreenshotPresetForm::sigSaveRequested);
    typeInto(form.titleInput(), title);
    form.parameters()->findChild<ZorWidget2::SwitchToggle *>(QStringLiteral("positionSwitch"))->setChecked(position);
    form.parameters()->findChild<ZorWidget2::SwitchToggle *>(QStringLiteral("sizeSwitch"))->setChecked(size);
    QCOMPARE(form.isValid(), valid);
    QCOMPARE(form.actionButton()->isEnabled(), valid);
    form.actionButton()->click();
    QCOMPARE(saved.count(), int(valid));
}

void TestPresetManager::typingAndUndoing()
{
    ScreenshotPresetForm form;
    form.setPreset(PresetTest::preset(QStringLiteral("Wide"), QSize(1600, 400)));
    QSignalSpy dirty(&form, &ScreenshotPresetForm::sigDirtyChanged);
    typeInto(form.titleInput(), QStringLiteral("Wider"));
    typeInto(form.titleInput(), QStringLiteral("Wide"));
    QCOMPARE(dirty.count(), 2);
    QCOMPARE(dirty.at(0).first().toBool(), true);
    QCOMPARE(dirty.at(1).first().toBool(), false);
    QCOMPARE(form.headerTitle(), QStringLiteral("Edit Wide"));
    typeInto(form.titleInput(), QString());
    QCOMPARE(form.headerTitle(), QStringLiteral("Edit preset"));
    QVERIFY(!form.copyButton()->isEnabled());
}

void TestPresetManager::editingABuiltInClearsTheFlag()
{
    const PresetShotRect builtIn = BuiltInPresetShotRects(QStringLiteral("intl")).first();
    ScreenshotPresetForm form;
    form.setPreset(builtIn);
    QVERIFY(form.preset().isBuiltIn);
    QVERIFY(!form.isDirty());
    auto *width = form.parameters()->findChild<ZorWidget2::NumberInput *>(QStringLiteral("widthInput"));
    width->setValue(1000);
    QVERIFY(!form.preset().isBuiltIn);
    QVERIFY(form.isDirty());
    width->setValue(1080);
    QVERIFY(form.preset().isBuiltIn);
    QVERIFY(!form.isDirty());
    // In New mode a built-in is loaded clean and saved as the user's own.
    form.setMode(ScreenshotPresetForm::New);
    form.setPreset(builtIn);
    QVERIFY(!form.isDirty());
    QVERIFY(!form.preset().isBuiltIn);
    QCOMPARE(form.headerTitle(), QStringLiteral("New preset"));
}

void TestPresetManager::plainTextTitles()
{
    PresetShotRect tagged = PresetTest::preset(QStringLiteral("<b>x</b>"), QSize(10, 10));
    tagged.description = QStringLiteral("<i>y</i>");
    ScreenshotPresetForm form;
    form.resize(600, 420);
    form.setPreset(tagged);
    QCOMPARE(form.headerLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(form.headerLabel()->text(), QStringLiteral("Edit <b>x</b>"));
    PresetListModel model;
    model.setPresets({tagged});
    QTextDocument tip;
    tip.setHtml(model.data(model.index(0), Qt::ToolTipRole).toString());
    QCOMPARE(tip.toPlainText(), QStringLiteral("<i>y</i>"));
    QCOMPARE(model.data(model.index(0), PresetListModel::TitleRole).toString(), QStringLiteral("<b>x</b>"));
}

void TestPresetManager::dirtyFormPinsTheSelection()
{
    PresetShotRects().setRects(fivePresets());
    CustomPresetDialog dialog;
    QCOMPARE(dialog.listPanel()->currentIndex(), 0);
    typeInto(dialog.form()->titleInput(), QStringLiteral("Edited"));
    dialog.listPanel()->setCurrentIndex(2);
    QCOMPARE(dialog.listPanel()->currentIndex(), 0);
    QCOMPARE(dialog.currentIndex(), 0);
    QCOMPARE(dialog.form()->mode(), ScreenshotPresetForm::Edit);
    dialog.listPanel()->findChild<ZorWidget2::PushButton *>()->click();
    QCOMPARE(dialog.form()->mode(), ScreenshotPresetForm::Edit);
    typeInto(dialog.form()->titleInput(), QStringLiteral("P0"));
    dialog.listPanel()->setCurrentIndex(2);
    QCOMPARE(dialog.currentIndex(), 2);
    QCOMPARE(dialog.form()->titleInput()->text(), QStringLiteral("P2"));
}

void TestPresetManager::deleting_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("selected");
    QTest::newRow("the only one") << 1 << 0 << -1;
    QTest::newRow("last of four") << 4 << 3 << 2;
    QTest::newRow("first of four") << 4 << 0 << 0;
}

void TestPresetManager::deleting()
{
    QFETCH(int, count);
    QFETCH(int, deleted);
    QFETCH(int, selected);
    PresetShotRects().setRects(fivePresets().mid(0, count));
    CustomPresetDialog dialog;
    QSignalSpy changed(&dialog, &CustomPresetDialog::sigPresetsChanged);
    dialog.listPanel()->setCurrentIndex(deleted);
    dialog.form()->deleteButton()->click();
    QCOMPARE(changed.count(), 1);
    QVERIFY(dialog.hasChanges());
    QCOMPARE(PresetShotRects().getRects().size(), count - 1);
    QCOMPARE(dialog.currentIndex(), selected);
    QCOMPARE(dialog.listPanel()->currentIndex(), selected);
    if (selected < 0) {
        QCOMPARE(dialog.form()->mode(), ScreenshotPresetForm::New);
        QCOMPARE(dialog.form()->preset().size, QSize(500, 500));
    }
}

void TestPresetManager::copyTakesUnsavedEdits()
{
    PresetShotRects().setRects(fivePresets().mid(0, 2));
    CustomPresetDialog dialog;
    dialog.listPanel()->setCurrentIndex(1);
    typeInto(dialog.form()->titleInput(), QStringLiteral("Wide"));
    dialog.form()->copyButton()->click();
    QCOMPARE(names(PresetShotRects().getRects()), QStringLiteral("P0,P1,Wide Copy"));
    QCOMPARE(dialog.currentIndex(), 2);
    QVERIFY(!dialog.form()->isDirty());
}

void TestPresetManager::savingStoresAtOnce()
{
    PresetShotRects().restoreDefaults();
    CustomPresetDialog dialog;
    // Saving an edited built-in stores it as the user's own.
    dialog.form()->parameters()->findChild<ZorWidget2::NumberInput *>(QStringLiteral("widthInput"))->setValue(1000);
    dialog.form()->actionButton()->click();
    const PresetShotRect first = PresetShotRects().getRects().first();
    QVERIFY(!first.isBuiltIn);
    QCOMPARE(first.size, QSize(1000, 1000));
    QVERIFY(!dialog.form()->isDirty());
    // A new preset is appended and selected.
    PresetShotRect draft = PresetTest::preset(QString(), QSize(320, 200));
    dialog.startCreating(draft);
    QCOMPARE(dialog.form()->mode(), ScreenshotPresetForm::New);
    typeInto(dialog.form()->titleInput(), QStringLiteral("Mine"));
    dialog.form()->actionButton()->click();
    QCOMPARE(PresetShotRects().getRects().last().name, QStringLiteral("Mine"));
    QCOMPARE(dialog.currentIndex(), 5);
    QCOMPARE(dialog.form()->mode(), ScreenshotPresetForm::Edit);
}

void TestPresetManager::restoringDefaults_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Restore") << true;
}

void TestPresetManager::restoringDefaults()
{
    QFETCH(bool, restore);
    PresetShotRects().setRects(fivePresets().mid(0, 2));
    int asked = 0;
    CustomPresetDialog::setRestoreQuestion([&](QWidget *) {
        ++asked;
        return restore;
    });
    CustomPresetDialog dialog;
    dialog.listPanel()->setCurrentIndex(1);
    QSignalSpy changed(&dialog, &CustomPresetDialog::sigPresetsChanged);
    // Not while the form holds edits.
    typeInto(dialog.form()->titleInput(), QStringLiteral("Edited"));
    Q_EMIT dialog.listPanel()->sigRestoreDefaultsRequested();
    QCOMPARE(asked, 0);
    typeInto(dialog.form()->titleInput(), QStringLiteral("P1"));
    Q_EMIT dialog.listPanel()->sigRestoreDefaultsRequested();
    QCOMPARE(asked, 1);
    QCOMPARE(changed.count(), int(restore));
    const QString expected = restore ? names(BuiltInPresetShotRects(ZorMetaDataClass::instance()->region))
                                     : QStringLiteral("P0,P1");
    QCOMPARE(names(PresetShotRects().getRects()), expected);
    QCOMPARE(dialog.currentIndex(), restore ? 0 : 1);
}

void TestPresetManager::escapeClosesWithoutAsking()
{
    QPointer<CustomPresetDialog> dialog = new CustomPresetDialog;
    dialog->show();
    typeInto(dialog->form()->titleInput(), QStringLiteral("Unsaved"));
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    ZOR_TRY_VERIFY(!dialog);
    QCOMPARE(PresetShotRects().getRects().first().name, BuiltInPresetShotRects(ZorMetaDataClass::instance()->region).first().name);
}

void TestPresetManager::render_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("preset-manager-light.png") << false;
    QTest::newRow("preset-manager-dark.png") << true;
}

void TestPresetManager::render()
{
    QFETCH(bool, dark);
    ZorWidget2::ThemeControl::instance()->setThemeMode(dark ? ZorWidget2::ThemeControl::Dark
                                                            : ZorWidget2::ThemeControl::Light);
    QList<PresetShotRect> list = BuiltInPresetShotRects(QStringLiteral("intl"));
    PresetShotRect tagged = PresetTest::preset(QStringLiteral("<b>Tagged</b> title"), QSize(640, 480));
    tagged.description = QStringLiteral("   ");
    list.insert(2, tagged);
    PresetShotRects().setRects(list);
    CustomPresetDialog dialog;
    dialog.show();
    dialog.listPanel()->setCurrentIndex(1);
    typeInto(dialog.form()->titleInput(), QStringLiteral("Social Post - Portrait (edited)"));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(kZorTestWaitMs)));
    QCoreApplication::processEvents();
    // A drag hovering between rows 3 and 4 shows the drop indicator. The
    // list takes only its own drags; this one comes from the test.
    QListView *view = dialog.listPanel()->listView();
    view->setDragDropMode(QAbstractItemView::DragDrop);
    const QRect row4 = view->visualRect(view->model()->index(4, 0));
    QMimeData data;
    data.setData(QString::fromLatin1(PresetListModel::kRowMimeType), PresetListModel::rowPayload(0));
    QDragEnterEvent enter(row4.topLeft() + QPoint(20, 1), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(row4.topLeft() + QPoint(20, 1), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QCoreApplication::processEvents();
    PresetTest::saveArtifact(dialog.grab().toImage(), QString::fromLatin1(QTest::currentDataTag()));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view->viewport(), &leave);
    view->setDragDropMode(QAbstractItemView::InternalMove);
    ZorWidget2::ThemeControl::instance()->setThemeMode(ZorWidget2::ThemeControl::Light);
}

QTEST_MAIN(TestPresetManager)
#include "test_presetmanager.moc"
