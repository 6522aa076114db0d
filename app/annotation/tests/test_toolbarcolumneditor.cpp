#include "actionsbar.h"
#include "btnedititemgroup.h"
#include "btnedititemgroupconfigwidget.h"
#include "capturewindowsmouselease.h"
#include "confstorage.h"
#include "edititemcolumn.h"
#include "edititemorder.h"
#include "trigergraphiceditmanage.h"
#include "zorbelicon.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpopupbutton.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Stands for the capture's full-screen window: the editor finds those by
// their class name.
class ScreenShotWindow : public QWidget
{
    Q_OBJECT
};

namespace {

QJsonObject order(const QList<QStringList> &columns, const QStringList &recycle = {})
{
    QJsonArray valid;
    for (const QStringList &list : columns)
        valid.append(QJsonObject{{"value", list.first()}, {"list", QJsonArray::fromStringList(list)}});
    return QJsonObject{{"Vaild", valid}, {"Recycle", QJsonArray::fromStringList(recycle)}};
}

QList<QStringList> storedColumns()
{
    QList<QStringList> columns;
    for (const QJsonValue &column : editItemOrder().validOrderList()) {
        QStringList tools;
        for (const QJsonValue &tool : column.toObject().value("list").toArray())
            tools << tool.toString();
        columns << tools;
    }
    return columns;
}

QStringList storedRecycle()
{
    QStringList tools;
    for (const QJsonValue &tool : editItemOrder().recycleList())
        tools << tool.toString();
    return tools;
}

// Delivers a drag event. Outside a real drag Qt hands drag events only to
// event filters (the editor's zones), so a column's own handlers are called
// directly.
void deliver(QWidget *target, QEvent *event)
{
    if (qobject_cast<EditItemColumn *>(target))
        static_cast<QObject *>(target)->event(event);
    else
        QApplication::sendEvent(target, event);
}

// A drop of a tool name, the way another program's drag arrives.
void dropName(QWidget *target, const QByteArray &name, const QPoint &pos = QPoint(4, 4))
{
    QMimeData mime;
    mime.setData(QLatin1String(kEditItemMimeType), name);
    QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    deliver(target, &enter);
    QDropEvent drop(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    deliver(target, &drop);
}

} // namespace

// The tool column editor: where a dragged tool lands, what a drop stores,
// the window's size, the single-column question and the capture windows'
// mouse while it is open.
class TestToolbarColumnEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void slotFromY_data();
    void slotFromY();
    void dropWithoutMarkerGivesMinusOne();
    void dropStoresAtOnce_data();
    void dropStoresAtOnce();
    void foreignDropOfUnknownNameChangesNothing_data();
    void foreignDropOfUnknownNameChangesNothing();
    void dragEndingNowhereRestoresTheIcon();
    void windowWidth_data();
    void windowWidth();
    void restoreDefaultsStoresAndAnnounces();
    void recordingDimsRestrictedTools_data();
    void recordingDimsRestrictedTools();
    void singleColumnQuestion_data();
    void singleColumnQuestion();
    void secondAdjustShowsTheSameEditor();
    void captureWindowsGetTheMouseBackOnHide();
    void render_data();
    void render();

private:
    QTemporaryDir mDir;
};

void TestToolbarColumnEditor::initTestCase()
{
    QVERIFY(mDir.isValid());
    LocalStorage.init(mDir.filePath("local.ini"));
    TrigerGraphicEditManage::initConfig();
    ZorbelIcon::Init();
    // The first read of a run places tools new to the arrangement; done
    // here so that the cases see the arrangements they store.
    editItemOrder().validOrderList();
}

void TestToolbarColumnEditor::init()
{
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, EditItemOrderClass::defaultOrder());
    LocalStorage.remove(QLatin1String(BtnEditItemGroupConfigWidget::kSingleColumnTipKey));
}

void TestToolbarColumnEditor::cleanup()
{
    while (BtnEditItemGroupConfigWidget *open = findBtnEditItemGroupConfigWidget()) {
        LocalStorage.set(QLatin1String(BtnEditItemGroupConfigWidget::kSingleColumnTipKey), true);
        open->close();
        delete open;
    }
}

void TestToolbarColumnEditor::slotFromY_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("slot");
    QTest::newRow("above the icons") << 1.0 << -5 << 0;
    QTest::newRow("first icon") << 1.0 << 0 << 0;
    QTest::newRow("end of the first slot") << 1.0 << 47 << 0;
    QTest::newRow("second slot") << 1.0 << 48 << 1;
    QTest::newRow("after the last of three") << 1.0 << 144 << 3;
    QTest::newRow("far below, limited") << 1.0 << 900 << 3;
    QTest::newRow("ratio 2, second slot") << 2.0 << 96 << 1;
    QTest::newRow("ratio 2, still first") << 2.0 << 95 << 0;
}

void TestToolbarColumnEditor::slotFromY()
{
    QFETCH(double, ratio);
    QFETCH(int, y);
    QFETCH(int, slot);
    EditItemColumn column(nullptr, ratio);
    for (const QString &name : {QStringLiteral("Pencil"), QStringLiteral("Marker"), QStringLiteral("Arrow")}) {
        auto *icon = new EditItemIconLabel;
        icon->setEditItemName(name);
        column.addEditItemIcon(icon);
    }
    column.setFixedWidth(int(64 * ratio));
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    const int top = column.iconsContainer()->y() + int(8 * ratio);
    QCOMPARE(column.calculateInsertIndex(QPoint(10, top + y)), slot);
}

void TestToolbarColumnEditor::dropWithoutMarkerGivesMinusOne()
{
    EditItemColumn column(nullptr, 1);
    QSignalSpy dropped(&column, &EditItemColumn::sigEditItemDropped);
    QMimeData mime;
    mime.setData(QLatin1String(kEditItemMimeType), QByteArray("Pencil\0junk", 11));
    QDropEvent drop(QPoint(5, 40), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    deliver(&column, &drop);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(1).toString(), QStringLiteral("Pencil"));
    QCOMPARE(dropped.at(0).at(2).toInt(), -1);
    // A drag of another kind is left alone.
    QMimeData text;
    text.setText(QStringLiteral("Pencil"));
    QDropEvent other(QPoint(5, 40), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    deliver(&column, &other);
    QCOMPARE(dropped.size(), 1);
}

void TestToolbarColumnEditor::dropStoresAtOnce_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QStringList>("recycle");
    QTest::newRow("onto the second column, emptied column removed")
        << "column 1" << "Serial" << QList<QStringList>{{"Pencil", "Marker"}, {"Arrow", "Serial"}}
        << QStringList{"Eraser"};
    QTest::newRow("onto the new-column zone")
        << "new column" << "Marker" << QList<QStringList>{{"Pencil"}, {"Arrow"}, {"Serial"}, {"Marker"}}
        << QStringList{"Eraser"};
    QTest::newRow("into the recycle area")
        << "recycle" << "Arrow" << QList<QStringList>{{"Pencil", "Marker"}, {"Serial"}}
        << QStringList{"Eraser", "Arrow"};
    QTest::newRow("hidden tool back onto a column")
        << "column 0" << "Eraser" << QList<QStringList>{{"Pencil", "Marker", "Eraser"}, {"Arrow"}, {"Serial"}}
        << QStringList();
}

void TestToolbarColumnEditor::dropStoresAtOnce()
{
    QFETCH(QString, target);
    QFETCH(QString, tool);
    QFETCH(QList<QStringList>, columns);
    QFETCH(QStringList, recycle);
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey,
                                              order({{"Pencil", "Marker"}, {"Arrow"}, {"Serial"}}, {"Eraser"}));
    BtnEditItemGroupConfigWidget editor(nullptr, false, 1);
    QSignalSpy changed(&editor, &BtnEditItemGroupConfigWidget::sigConfigChanged);
    QWidget *where = target == "recycle" ? editor.recycleArea()
                   : target == "new column" ? editor.newColumnZone()
                                            : editor.columns().at(target.rightRef(1).toInt());
    dropName(where, tool.toUtf8());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(storedColumns(), columns);
    QCOMPARE(storedRecycle(), recycle);
    // Every stored column shows its first tool.
    for (const QJsonValue &column : editItemOrder().validOrderList()) {
        const QJsonObject object = column.toObject();
        QCOMPARE(object.value("value").toString(), object.value("list").toArray().first().toString());
    }
}

void TestToolbarColumnEditor::foreignDropOfUnknownNameChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("unknown onto a column") << "column" << QByteArray("NoSuchTool");
    QTest::newRow("unknown onto the new-column zone") << "new column" << QByteArray("NoSuchTool");
    QTest::newRow("unknown into the recycle area") << "recycle" << QByteArray("NoSuchTool");
    QTest::newRow("empty onto the new-column zone") << "new column" << QByteArray();
    QTest::newRow("empty onto a column") << "column" << QByteArray("\0Pencil", 7);
}

void TestToolbarColumnEditor::foreignDropOfUnknownNameChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, name);
    const QJsonObject before = order({{"Pencil", "Marker"}, {"Arrow"}}, {"Eraser"});
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, before);
    BtnEditItemGroupConfigWidget editor(nullptr, false, 1);
    QSignalSpy changed(&editor, &BtnEditItemGroupConfigWidget::sigConfigChanged);
    QWidget *where = target == "recycle" ? editor.recycleArea()
                   : target == "new column" ? editor.newColumnZone()
                                            : editor.columns().at(1);
    dropName(where, name);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(ConfStorage::instance()->get<QJsonObject>(EditItemOrderClass::kConfKey), before);
    QCOMPARE(editor.columns().size(), 2);
    QCOMPARE(editor.recycle_editItemIcons().size(), 1);
}

void TestToolbarColumnEditor::dragEndingNowhereRestoresTheIcon()
{
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey,
                                              order({{"Pencil", "Marker"}, {"Arrow"}}, {"Eraser", "Serial"}));
    BtnEditItemGroupConfigWidget editor(nullptr, false, 1);
    QSignalSpy changed(&editor, &BtnEditItemGroupConfigWidget::sigConfigChanged);
    // A column's icon and a hidden one, each taken out by its drag start and
    // ending on no target, go back where they came from.
    EditItemIconLabel *pencil = editor.columns().at(0)->editItemIcons().at(0);
    Q_EMIT pencil->sigDragStarted(pencil);
    QCOMPARE(editor.columns().at(0)->editItemIcons().size(), 1);
    Q_EMIT pencil->sigDragFinished(pencil);
    QCOMPARE(editor.columns().at(0)->editItemIcons().at(0), pencil);
    EditItemIconLabel *eraser = editor.recycle_editItemIcons().at(0);
    Q_EMIT eraser->sigDragStarted(eraser);
    QCOMPARE(editor.recycle_editItemIcons().size(), 1);
    Q_EMIT eraser->sigDragFinished(eraser);
    QCOMPARE(editor.recycle_editItemIcons().last(), eraser);
    QCOMPARE(changed.size(), 0);
}

void TestToolbarColumnEditor::windowWidth_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("width");
    QTest::newRow("three columns") << 1.0 << 3 << 0 << 312;
    QTest::newRow("five columns") << 1.0 << 5 << 0 << 456;
    QTest::newRow("one column, six hidden tools") << 1.0 << 1 << 6 << 340;
    QTest::newRow("three columns at ratio 2") << 2.0 << 3 << 0 << 624;
}

void TestToolbarColumnEditor::windowWidth()
{
    QFETCH(double, ratio);
    QFETCH(int, columns);
    QFETCH(int, hidden);
    QFETCH(int, width);
    const QStringList tools{"Geometry", "Pencil", "Arrow", "Text", "Serial", "Mosaic", "Eraser"};
    QList<QStringList> shown;
    for (int i = 0; i < columns; ++i)
        shown << QStringList{tools.at(i)};
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey,
                                              order(shown, tools.mid(columns, hidden)));
    BtnEditItemGroupConfigWidget editor(nullptr, false, ratio);
    QCOMPARE(editor.width(), width);
    QCOMPARE(editor.minimumSize(), editor.maximumSize());
}

void TestToolbarColumnEditor::restoreDefaultsStoresAndAnnounces()
{
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, order({{"Pencil"}}, {"Arrow"}));
    BtnEditItemGroupConfigWidget editor(nullptr, false, 1);
    QSignalSpy changed(&editor, &BtnEditItemGroupConfigWidget::sigConfigChanged);
    editor.restoreButton()->click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(editItemOrder().validOrderList(), EditItemOrderClass::defaultOrder().value("Vaild").toArray());
    QCOMPARE(editor.columns().size(), 7);
    QCOMPARE(editor.recycle_editItemIcons().size(), 0);
}

void TestToolbarColumnEditor::recordingDimsRestrictedTools_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QStringList>("dimmed");
    QTest::newRow("from the recording toolbar")
        << true << QStringList{"Marker", "Magnifier", "Mosaic", "AutoMosaic"};
    QTest::newRow("from elsewhere") << false << QStringList();
}

void TestToolbarColumnEditor::recordingDimsRestrictedTools()
{
    QFETCH(bool, recording);
    QFETCH(QStringList, dimmed);
    BtnEditItemGroupConfigWidget editor(nullptr, recording, 1);
    QStringList found;
    for (EditItemColumn *column : editor.columns()) {
        for (EditItemIconLabel *icon : column->editItemIcons()) {
            if (icon->graphicsEffect())
                found << icon->editItemName();
        }
    }
    found.sort();
    dimmed.sort();
    QCOMPARE(found, dimmed);
}

void TestToolbarColumnEditor::singleColumnQuestion_data()
{
    QTest::addColumn<bool>("dontAskStored");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("dontAskAfter");
    QTest::newRow("OK closes") << false << "OK" << false << true << false;
    QTest::newRow("Cancel keeps it open") << false << "Cancel" << false << false << false;
    QTest::newRow("Cancel with don't prompt stores it") << false << "Cancel" << true << false << true;
    QTest::newRow("already answered: no question") << true << "" << false << true << true;
}

void TestToolbarColumnEditor::singleColumnQuestion()
{
    QFETCH(bool, dontAskStored);
    QFETCH(QString, answer);
    QFETCH(bool, tick);
    QFETCH(bool, closed);
    QFETCH(bool, dontAskAfter);
    const QString key = QLatin1String(BtnEditItemGroupConfigWidget::kSingleColumnTipKey);
    if (dontAskStored)
        LocalStorage.set(key, true);
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, order({{"Pencil"}, {"Arrow"}}));
    auto *editor = new BtnEditItemGroupConfigWidget(nullptr, false, 1);
    QPointer<BtnEditItemGroupConfigWidget> guard(editor);
    editor->show();
    bool asked = false;
    zorAnswerNextDialog(
        [&](QDialog *dialog) {
            asked = true;
            auto *box = qobject_cast<ZorMsgBox *>(dialog);
            QVERIFY(box);
            if (tick)
                box->setNotAskAgainChecked(true);
            box->button(answer == "OK" ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
        },
        dontAskStored ? 300 : 5000);
    editor->close();
    ZOR_TRY_VERIFY(!guard || guard->isVisible() != closed);
    QCOMPARE(asked, !dontAskStored);
    QCOMPARE(guard.isNull() || !guard->isVisible(), closed);
    QCOMPARE(LocalStorage.get(key, false).toBool(), dontAskAfter);
}

void TestToolbarColumnEditor::secondAdjustShowsTheSameEditor()
{
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, false, true);
    QVERIFY(!findBtnEditItemGroupConfigWidget());
    Q_EMIT group.buttons().at(0)->sigAdjustClicked();
    BtnEditItemGroupConfigWidget *first = findBtnEditItemGroupConfigWidget();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    first->hide();
    Q_EMIT group.buttons().at(2)->sigAdjustClicked();
    QCOMPARE(findBtnEditItemGroupConfigWidget(), first);
    QVERIFY(first->isVisible());
    int editors = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        editors += qobject_cast<BtnEditItemGroupConfigWidget *>(widget) ? 1 : 0;
    QCOMPARE(editors, 1);
}

void TestToolbarColumnEditor::captureWindowsGetTheMouseBackOnHide()
{
    ScreenShotWindow capture;
    capture.show();
    ActionsBar bar(1, ActionsBar::ActionsBarModeIndenpWindow);
    BtnEditItemGroup group(&bar, false, true);
    group.openConfigDialog();
    BtnEditItemGroupConfigWidget *editor = findBtnEditItemGroupConfigWidget();
    QVERIFY(editor);
    auto *lease = editor->findChild<CaptureWindowsMouseLease *>();
    QVERIFY(lease);
    QCOMPARE(lease->leasedWindows(), QList<QWidget *>{&capture});
    editor->hide();
    QVERIFY(lease->leasedWindows().isEmpty());
    group.openConfigDialog();
    QCOMPARE(lease->leasedWindows(), QList<QWidget *>{&capture});
}

void TestToolbarColumnEditor::render_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("ratio");
    QTest::newRow("light-r1") << int(ZorStyleTheme::Light) << 1.0;
    QTest::newRow("dark-r1") << int(ZorStyleTheme::Dark) << 1.0;
    QTest::newRow("light-r2") << int(ZorStyleTheme::Light) << 2.0;
    QTest::newRow("dark-r2") << int(ZorStyleTheme::Dark) << 2.0;
}

// The default columns with two tools put away.
void TestToolbarColumnEditor::render()
{
    QFETCH(int, mode);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    QJsonObject arrangement = EditItemOrderClass::defaultOrder();
    QJsonArray valid = arrangement.value("Vaild").toArray();
    valid.removeAt(6);
    valid.removeAt(4);
    arrangement.insert("Vaild", valid);
    arrangement.insert("Recycle", QJsonArray{"Serial", "Eraser"});
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, arrangement);
    BtnEditItemGroupConfigWidget editor(nullptr, false, ratio);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    const QImage image = editor.grab().toImage();
    QCOMPARE(image.size() / image.devicePixelRatio(), editor.size());
    QCOMPARE(editor.columns().size(), 5);
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-toolbar-column-editor-%1.png")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()))));
    }
}

QTEST_MAIN(TestToolbarColumnEditor)
#include "test_toolbarcolumneditor.moc"
