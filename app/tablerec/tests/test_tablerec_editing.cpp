// Editing the table in its grid: keys and gestures of the grid, header
// selection, the context menu's states, clearing, removing and inserting
// with undo and redo, zoom, the undo history and its budget, cell colours,
// fonts and editors, and the save, print and settings actions.

#include "recognitionwindowframe.h"
#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecexcelitemdelegate.h"
#include "zortablerecexceltableview.h"
#include "zortablerecnumberformat.h"
#include "zortablerecselection.h"
#include "zortablerecundomanager.h"
#include "zordialoganswer.h"
#include "zortestmemoryceiling.h"

#include <zorbelicon.h>
#include <zorflatbutton.h>
#include <zorlocalstorage.h>
#include <zorstyletheme.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <zortoastsmessage.h>

#include <memory>

namespace {

QList<QStringList> grid(int rows, int columns)
{
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r + 1);
        cells << row;
    }
    return cells;
}

std::unique_ptr<ZorTableRecDialog> windowOn(const QList<QStringList> &rows, const QByteArray &after = QByteArray())
{
    ZorTableRecDialogParam param;
    param.tableData = TableRecTest::workbook(rows, after);
    auto dialog = std::make_unique<ZorTableRecDialog>(param);
    dialog->resize(900, 600);
    dialog->show();
    return dialog;
}

QStandardItemModel *modelOf(const std::unique_ptr<ZorTableRecDialog> &dialog)
{
    return static_cast<QStandardItemModel *>(dialog->tableView()->model());
}

QMap<QString, bool> enabledEntries(QMenu *menu)
{
    QMap<QString, bool> states;
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            for (QAction *inner : action->menu()->actions())
                states.insert(inner->text(), inner->isEnabled());
        } else if (!action->isSeparator()) {
            states.insert(action->text(), action->isEnabled());
        }
    }
    return states;
}

} // namespace

class TestTableRecEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void keysBecomeSignals_data();
    void keysBecomeSignals();
    void rightClickKeepsASelection();
    void headerPressAndDragSelectColumns();
    void rectangularSelection();
    void frameBandsStayInTheViewport();
    void undoManagerSequenceAndBusyGuard();
    void undoHistoryKeepsWithinItsBudget();
    void menuStates_data();
    void menuStates();
    void mergeCancelledChangesNothing();
    void removeColumnsUndoRedo();
    void anEditClearsTheHistory();
    void backspaceClearsTheAnchorDeleteTheSelection();
    void insertBelowRowFour();
    void zoomStepsStopAtFive();
    void zoomKeepsScrollProportions();
    void selectedCellColours();
    void cellFontFollowsZoom();
    void editorPerValueType();
    void editorStyleSheetQuotesTheFamily();
    void ratioTwoMinimumSizes();
    void saveFolderFallback();
    void noSheetWritesNothing();
    void printingIntoAPdf();
    void selectionFilesHoldTheRectangle();
    void contentPanePictures_data();
    void contentPanePictures();
    void aLoneFarCellMakesNoEmptyCells();
    void typedTextKeepsItsKind_data();
    void typedTextKeepsItsKind();
    void typedEditsAreUndoSteps();
    void numberEditorKeepsWhatItShows_data();
    void numberEditorKeepsWhatItShows();
    void numbersStandRight_data();
    void numbersStandRight();
    void saveSaysWhereItSaved();
    void typingOnASelectedCellReplacesIt_data();
    void typingOnASelectedCellReplacesIt();
    void styledCellsShareTheGridsFontSize();
    void actionButtonsWholeInANarrowWindow_data();
    void actionButtonsWholeInANarrowWindow();

private:
    QTemporaryDir m_home;
};

// The window over a sheet whose one cell is in row 1,000,000: the empty
// rows above it are shown, not made, and cost next to nothing.
void TestTableRecEditing::aLoneFarCellMakesNoEmptyCells()
{
    const qint64 before = zorTestPeakResidentKiB();
    ZorTableRecDialogParam param;
    param.tableData = ZorTableRecTestPackage::oneSheet(
        ZorTableRecTestPackage::worksheet("<c r=\"A1000000\" t=\"inlineStr\"><is><t>far</t></is></c>"));
    ZorTableRecDialog dialog(param);
    const qint64 rise = zorTestPeakResidentKiB() - before;
    qInfo("peak resident memory rose by %lld KiB", rise);
    QStandardItemModel *model = static_cast<QStandardItemModel *>(dialog.tableView()->model());
    QCOMPARE(model->rowCount(), 1000000);
    QCOMPARE(model->item(999999, 0)->text(), QStringLiteral("far"));
    QVERIFY(!model->item(0, 0));
    QVERIFY(!model->item(500000, 0));
    QCOMPARE(model->headerData(499999, Qt::Vertical).toString(), QStringLiteral("500000"));
    QVERIFY(rise < 96 * 1024);
}

void TestTableRecEditing::initTestCase()
{
    ZorbelIcon::Init();
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
}

void TestTableRecEditing::init()
{
    for (const char *key : {"TableRec.BorderStyle", "TableRec.ContentAlignment", "TableRec.SaveDir"})
        LocalStorage.remove(QString::fromLatin1(key));
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
}

void TestTableRecEditing::keysBecomeSignals_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("signal");
    QTest::newRow("Ctrl+Z undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "undo";
    QTest::newRow("Ctrl+Y redo") << int(Qt::Key_Y) << int(Qt::ControlModifier) << "redo";
    QTest::newRow("Ctrl+Shift+Z redo") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << "redo";
    QTest::newRow("Delete clears the selection") << int(Qt::Key_Delete) << 0 << "clear:false";
    QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << "clear:false";
    QTest::newRow("Backspace clears the anchor") << int(Qt::Key_Backspace) << 0 << "clear:true";
    QTest::newRow("Shift+Delete is no clear") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Minus removes") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << "remove";
    QTest::newRow("plain Minus types") << int(Qt::Key_Minus) << 0 << "";
}

void TestTableRecEditing::keysBecomeSignals()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, signal);
    ZorTableRecExcelTableView view;
    QStandardItemModel model(2, 2);
    view.setModel(&model);
    QStringList seen;
    connect(&view, &ZorTableRecExcelTableView::sigUndoRequested, this, [&seen] { seen << "undo"; });
    connect(&view, &ZorTableRecExcelTableView::sigRedoRequested, this, [&seen] { seen << "redo"; });
    connect(&view, &ZorTableRecExcelTableView::sigClearCellsRequested, this,
            [&seen](bool anchor) { seen << (anchor ? "clear:true" : "clear:false"); });
    connect(&view, &ZorTableRecExcelTableView::sigDeleteSelectedRowsOrColumnsRequested, this, [&seen] { seen << "remove"; });
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, signal.isEmpty() ? QStringList() : QStringList{signal});
}

void TestTableRecEditing::rightClickKeepsASelection()
{
    auto dialog = windowOn(grid(4, 4));
    ZorTableRecExcelTableView *view = dialog->tableView();
    QAbstractItemModel *model = view->model();
    selectTableRange(view, 0, 1, 0, 1);
    const QPoint inside = view->visualRect(model->index(1, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, inside);
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 4);
    QCOMPARE(view->selectionAnchorIndex(), model->index(1, 1));
    const QPoint outside = view->visualRect(model->index(3, 3)).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, outside);
    QCOMPARE(view->selectionModel()->selectedIndexes(), QModelIndexList{model->index(3, 3)});
}

void TestTableRecEditing::headerPressAndDragSelectColumns()
{
    auto dialog = windowOn(grid(3, 4));
    ZorTableRecExcelTableView *view = dialog->tableView();
    QHeaderView *header = view->horizontalHeader();
    auto centre = [header](int section) {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    };
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre(2));
    QCOMPARE(tableSelectionBounds(view, true).firstColumn, 2);
    QCOMPARE(view->selectionAnchorIndex(), view->model()->index(0, 2));
    QCOMPARE(view->currentIndex(), view->model()->index(0, 2));
    QMouseEvent move(QEvent::MouseMove, centre(0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
    const ZorTableRecSelectionState b = tableSelectionBounds(view, true);
    QCOMPARE(b.firstColumn, 0);
    QCOMPARE(b.lastColumn, 2);
    QCOMPARE(b.firstRow, 0);
    QCOMPARE(b.lastRow, 2);
    QCOMPARE(header->sectionSize(2), view->columnWidth(2));
}

void TestTableRecEditing::rectangularSelection()
{
    ZorTableRecExcelTableView view;
    QStandardItemModel model(5, 5);
    view.setModel(&model);
    QItemSelection two(model.index(0, 0), model.index(1, 1));
    two.select(model.index(2, 0), model.index(2, 1));
    view.selectionModel()->select(two, QItemSelectionModel::ClearAndSelect);
    QVERIFY(view.rectangularSelectionRange().isValid());
    QCOMPARE(view.rectangularSelectionRange().bottom(), 2);
    QItemSelection shape(model.index(0, 0), model.index(1, 1));
    shape.select(model.index(2, 0), model.index(2, 0));
    view.selectionModel()->select(shape, QItemSelectionModel::ClearAndSelect);
    QVERIFY(!view.rectangularSelectionRange().isValid());
    // Bounds of two separate cells.
    view.selectionModel()->select(QItemSelection(model.index(1, 1), model.index(1, 1)), QItemSelectionModel::ClearAndSelect);
    view.selectionModel()->select(QItemSelection(model.index(3, 4), model.index(3, 4)), QItemSelectionModel::Select);
    const ZorTableRecSelectionState b = tableSelectionBounds(&view, true);
    QCOMPARE(QList<int>({b.firstRow, b.lastRow, b.firstColumn, b.lastColumn}), QList<int>({1, 3, 1, 4}));
    QStandardItemModel empty;
    view.setModel(&empty);
    QVERIFY(!tableSelectionBounds(&view, true).isValid());
}

void TestTableRecEditing::frameBandsStayInTheViewport()
{
    const QRect viewport(0, 0, 200, 100);
    const QList<QRect> thin = ZorTableRecExcelTableView::selectionFrameBands(QRect(10, 10, 1, 30), viewport);
    for (const QRect &band : thin)
        QVERIFY(band.width() == 1 || band.height() == 1);
    const QList<QRect> scrolled = ZorTableRecExcelTableView::selectionFrameBands(QRect(10, -50, 50, 100), viewport);
    QCOMPARE(scrolled.first(), QRect(9, 0, 52, 2)); // top band held at the viewport's top
}

void TestTableRecEditing::undoManagerSequenceAndBusyGuard()
{
    ZorTableRecUndoManager manager;
    QStringList log;
    auto op = [&log](const QString &name) {
        ZorTableRecUndoOperation operation;
        operation.undo = [&log, name] { log << "undo " + name; return true; };
        operation.redo = [&log, name] { log << "redo " + name; return true; };
        return operation;
    };
    manager.addOperation(ZorTableRecUndoOperation());
    QCOMPARE(manager.size(), 0);
    for (const char *name : {"a", "b", "c"})
        manager.addOperation(op(QString::fromLatin1(name)));
    QVERIFY(manager.undo());
    QVERIFY(manager.undo());
    manager.addOperation(op(QStringLiteral("d")));
    QCOMPARE(manager.size(), 2);
    QCOMPARE(manager.currentIndex(), 1);
    QVERIFY(!manager.canRedo());
    QCOMPARE(log, QStringList({"undo c", "undo b"}));

    ZorTableRecUndoOperation reentrant;
    bool nestedUndo = true;
    reentrant.undo = [&manager, &nestedUndo, &op] {
        nestedUndo = manager.undo();
        manager.clear();
        manager.addOperation(op(QStringLiteral("inner")));
        return true;
    };
    reentrant.redo = [] { return true; };
    manager.addOperation(reentrant);
    QVERIFY(manager.undo());
    QVERIFY(!nestedUndo);
    QCOMPARE(manager.size(), 3);
    QCOMPARE(manager.currentIndex(), 1);
    ZorTableRecUndoOperation failing;
    failing.undo = [] { return false; };
    failing.redo = [] { return true; };
    manager.addOperation(failing);
    QVERIFY(!manager.undo());
    QCOMPARE(manager.currentIndex(), 2);
}

void TestTableRecEditing::undoHistoryKeepsWithinItsBudget()
{
    ZorTableRecUndoManager manager(1000);
    for (int i = 0; i < 10; ++i) {
        ZorTableRecUndoOperation operation;
        operation.undo = [] { return true; };
        operation.redo = [] { return true; };
        operation.snapshotBytes = 300;
        manager.addOperation(operation);
    }
    QCOMPARE(manager.size(), 3);
    QCOMPARE(manager.currentIndex(), 2);
    int undone = 0;
    while (manager.undo())
        ++undone;
    QCOMPARE(undone, 3);
    QCOMPARE(ZorTableRecUndoManager::kDefaultSnapshotBudget, qint64(64) * 1024 * 1024);
}

void TestTableRecEditing::menuStates_data()
{
    QTest::addColumn<QList<QRect>>("ranges"); // x columns, y rows
    QTest::addColumn<bool>("merge");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("deleteRows");
    QTest::addColumn<bool>("deleteColumns");
    QTest::newRow("one cell") << QList<QRect>{QRect(0, 0, 1, 1)} << false << false << true << true;
    QTest::newRow("2x2 block") << QList<QRect>{QRect(1, 1, 2, 2)} << true << false << true << true;
    QTest::newRow("L shape") << QList<QRect>{QRect(0, 0, 2, 1), QRect(0, 1, 1, 1)} << false << false << true << true;
    QTest::newRow("all rows") << QList<QRect>{QRect(0, 0, 1, 4)} << true << false << false << true;
    QTest::newRow("inside the merge") << QList<QRect>{QRect(3, 2, 1, 1)} << false << true << true << true;
}

void TestTableRecEditing::menuStates()
{
    QFETCH(QList<QRect>, ranges);
    QFETCH(bool, merge);
    QFETCH(bool, split);
    QFETCH(bool, deleteRows);
    QFETCH(bool, deleteColumns);
    QList<QStringList> cells = grid(4, 5);
    cells[1][1].clear();
    auto dialog = windowOn(cells, TableRecTest::merged("D3:E4"));
    QAbstractItemModel *model = dialog->tableView()->model();
    QItemSelection selection;
    for (const QRect &r : ranges)
        selection.select(model->index(r.top(), r.left()), model->index(r.bottom(), r.right()));
    dialog->tableView()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    std::unique_ptr<QMenu> menu(dialog->buildTableContextMenu());
    QVERIFY(menu);
    const QMap<QString, bool> states = enabledEntries(menu.get());
    QCOMPARE(states.value(QStringLiteral("Merge Cells")), merge);
    QCOMPARE(states.value(QStringLiteral("Split Cells")), split);
    QCOMPARE(states.value(QStringLiteral("Delete Selected Rows")), deleteRows);
    QCOMPARE(states.value(QStringLiteral("Delete Selected Columns")), deleteColumns);
    QVERIFY(states.value(QStringLiteral("Clear Contents")));
    QVERIFY(states.value(QStringLiteral("Insert Row Below")));
}

void TestTableRecEditing::mergeCancelledChangesNothing()
{
    auto dialog = windowOn(grid(2, 2));
    selectTableRange(dialog->tableView(), 0, 1, 0, 1);
    zorAnswerNextDialog([](QDialog *box) { QTest::keyClick(box, Qt::Key_Escape); });
    dialog->mergeSelectedCells();
    QVERIFY(dialog->workbook()->currentSpans().isEmpty());
    QCOMPARE(tableCellText(dialog->tableView()->model(), 1, 1), QStringLiteral("b2"));
}

void TestTableRecEditing::removeColumnsUndoRedo()
{
    auto dialog = windowOn(grid(3, 4));
    ZorTableRecExcelTableView *view = dialog->tableView();
    view->horizontalHeader()->setFocus();
    static_cast<ZorTableRecExcelHeaderView *>(view->horizontalHeader())->selectSectionRange(1, 2);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->model()->columnCount(), 2);
    QCOMPARE(tableCellText(view->model(), 0, 1), QStringLiteral("d1"));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->model()->columnCount(), 4);
    QCOMPARE(tableCellText(view->model(), 2, 2), QStringLiteral("c3"));
    const ZorTableRecSelectionState b = tableSelectionBounds(view, true);
    QCOMPARE(QList<int>({b.firstColumn, b.lastColumn}), QList<int>({1, 2}));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view->model()->columnCount(), 2);
    QVERIFY(dialog->undoManager()->canUndo());
}

void TestTableRecEditing::anEditClearsTheHistory()
{
    auto dialog = windowOn(grid(2, 2));
    selectTableRange(dialog->tableView(), 0, 0, 0, 0);
    dialog->clearCells(false);
    QVERIFY(dialog->undoManager()->canUndo());
    modelOf(dialog)->item(1, 1)->setText(QStringLiteral("typed"));
    QVERIFY(!dialog->undoManager()->canUndo());
}

void TestTableRecEditing::backspaceClearsTheAnchorDeleteTheSelection()
{
    for (int key : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        auto dialog = windowOn(grid(2, 2));
        ZorTableRecExcelTableView *view = dialog->tableView();
        selectTableRange(view, 0, 1, 0, 1);
        view->setSelectionAnchorIndex(view->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key(key));
        const QString texts = dialog->tableText(false);
        QCOMPARE(texts, key == Qt::Key_Backspace ? QStringLiteral("a1\tb1\r\n\tb2") : QStringLiteral("\t\r\n\t"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dialog->tableText(false), QStringLiteral("a1\tb1\r\na2\tb2"));
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(dialog->tableText(false), texts);
    }
}

void TestTableRecEditing::insertBelowRowFour()
{
    auto dialog = windowOn(grid(5, 2));
    selectTableRange(dialog->tableView(), 3, 3, 0, 0);
    dialog->insertSelectedRows(true);
    QAbstractItemModel *model = dialog->tableView()->model();
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(tableCellText(model, 4, 0), QString());
    QCOMPARE(tableCellText(model, 5, 0), QStringLiteral("a5"));
    const ZorTableRecSelectionState b = tableSelectionBounds(dialog->tableView(), true);
    QCOMPARE(QList<int>({b.firstRow, b.lastRow, b.firstColumn, b.lastColumn}), QList<int>({4, 4, 0, 1}));
    QVERIFY(!dialog->undoManager()->canUndo());
}

void TestTableRecEditing::zoomStepsStopAtFive()
{
    auto dialog = windowOn(grid(2, 2));
    int changed = 0;
    for (int i = 0; i < 12; ++i)
        changed += dialog->zoomTableView(1.15, QPoint()) ? 1 : 0;
    QCOMPARE(changed, 12);
    QCOMPARE(dialog->zoomFactor(), 5.0);
    QVERIFY(!dialog->zoomTableView(1.15, QPoint()));
    QVERIFY(!dialog->zoomTableView(0, QPoint()));
}

void TestTableRecEditing::zoomKeepsScrollProportions()
{
    auto dialog = windowOn(grid(80, 30));
    ZorTableRecExcelTableView *view = dialog->tableView();
    view->verticalScrollBar()->setValue(100);
    QSignalSpy zoom(view, &ZorTableRecExcelTableView::sigZoomRequested);
    QWheelEvent wheel(QPointF(20, 20), QPointF(view->viewport()->mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.first().first().toDouble(), 1.15);
    QCOMPARE(view->verticalScrollBar()->value(), 115);
    QWheelEvent still(QPointF(20, 20), QPointF(view->viewport()->mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &still);
    QCOMPARE(zoom.count(), 1);
}

void TestTableRecEditing::selectedCellColours()
{
    auto dialog = windowOn(grid(2, 2));
    ZorTableRecExcelTableView *view = dialog->tableView();
    selectTableRange(view, 0, 1, 0, 1);
    auto colourAt = [view](int row, int column) {
        const QImage shot = view->viewport()->grab().toImage();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        return QColor(shot.pixel(cell.left() + 6, cell.top() + 6)).name();
    };
    QCOMPARE(colourAt(0, 0), QStringLiteral("#ffffff"));
    QCOMPARE(colourAt(1, 1), QStringLiteral("#e7e7e7"));
    selectTableRange(view, 1, 1, 1, 1);
    QCOMPARE(colourAt(1, 1), QStringLiteral("#ffffff"));
}

// Every cell, with a font of its own in points or pixels or without one,
// draws at the grid's size at the zoom, in its own face.
void TestTableRecEditing::cellFontFollowsZoom()
{
    ZorTableRecExcelTableView view;
    QStandardItemModel model(1, 3);
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(11);
    model.setData(model.index(0, 0), points, Qt::FontRole);
    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(1);
    model.setData(model.index(0, 1), pixels, Qt::FontRole);
    view.setModel(&model);
    QStyleOptionViewItem option;
    option.widget = &view;
    struct Probe : ZorTableRecExcelItemDelegate {
        using ZorTableRecExcelItemDelegate::ZorTableRecExcelItemDelegate;
        using ZorTableRecExcelItemDelegate::initStyleOption;
    } probe(&view);
    probe.setPixelRatio(1.5);
    for (const double zoom : {2.0, 0.2}) {
        probe.setZoomFactor(zoom);
        const int expected = std::max(1, ZorStyleTheme::ptToPx(14 * zoom, 1.5));
        for (int column : {0, 1, 2}) {
            QStyleOptionViewItem a = option;
            probe.initStyleOption(&a, model.index(0, column));
            QCOMPARE(a.font.pixelSize(), expected);
            if (column < 2)
                QCOMPARE(a.font.family(), QStringLiteral("DejaVu Sans"));
        }
    }
}

void TestTableRecEditing::editorPerValueType()
{
    QStandardItemModel model(1, 5);
    model.setData(model.index(0, 0), 3.5, Qt::EditRole);
    model.setData(model.index(0, 1), QDate(2024, 5, 6), Qt::EditRole);
    model.setData(model.index(0, 2), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), Qt::EditRole);
    model.setData(model.index(0, 3), true, Qt::EditRole);
    model.setData(model.index(0, 4), QStringLiteral("12"), Qt::EditRole);
    ZorTableRecExcelTableView view;
    view.setModel(&model);
    ZorTableRecExcelItemDelegate delegate(&view);
    QStyleOptionViewItem option;
    option.widget = &view;
    std::unique_ptr<QWidget> number(delegate.createEditor(&view, option, model.index(0, 0)));
    auto *numberEdit = qobject_cast<QLineEdit *>(number.get());
    QVERIFY(numberEdit);
    delegate.setEditorData(numberEdit, model.index(0, 0));
    QCOMPARE(numberEdit->text(), QStringLiteral("3.5"));
    std::unique_ptr<QWidget> date(delegate.createEditor(&view, option, model.index(0, 1)));
    QVERIFY(qobject_cast<QDateEdit *>(date.get()));
    QCOMPARE(qobject_cast<QDateEdit *>(date.get())->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    std::unique_ptr<QWidget> dateTime(delegate.createEditor(&view, option, model.index(0, 2)));
    QCOMPARE(qobject_cast<QDateTimeEdit *>(dateTime.get())->displayFormat(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    std::unique_ptr<QWidget> flag(delegate.createEditor(&view, option, model.index(0, 3)));
    auto *edit = qobject_cast<QLineEdit *>(flag.get());
    QVERIFY(edit);
    delegate.setEditorData(edit, model.index(0, 3));
    edit->setText(QStringLiteral("yes"));
    delegate.setModelData(edit, &model, model.index(0, 3));
    QCOMPARE(model.index(0, 3).data(Qt::EditRole).userType(), int(QMetaType::QString));
    // "TRUE" and "FALSE" are typed booleans, as in spreadsheets.
    edit->setText(QStringLiteral("false"));
    delegate.setModelData(edit, &model, model.index(0, 3));
    QCOMPARE(model.index(0, 3).data(Qt::EditRole), QVariant(false));
    std::unique_ptr<QWidget> text(delegate.createEditor(&view, option, model.index(0, 4)));
    QVERIFY(qobject_cast<QLineEdit *>(text.get()));
}

void TestTableRecEditing::editorStyleSheetQuotesTheFamily()
{
    QStyleOptionViewItem option;
    option.palette.setColor(QPalette::Base, QColor("#ffffff"));
    option.palette.setColor(QPalette::Text, QColor("#202124"));
    QFont font;
    font.setFamily(QStringLiteral("My \"Odd\" Font"));
    font.setPixelSize(13);
    font.setBold(true);
    QCOMPARE(ZorTableRecExcelItemDelegate::cellEditorStyleSheet(option, font),
             QStringLiteral("padding: 0px; border: none; border-radius: 0px; background-color: #ffffff; color: #202124; "
                            "margin: 0px; font-family: \"My \\\"Odd\\\" Font\"; font-size: 13px; font-style: normal; "
                            "font-weight: bold; "));
}

void TestTableRecEditing::ratioTwoMinimumSizes()
{
    auto dialog = windowOn({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}});
    dialog->frame()->restyle(2.0);
    ZorTableRecExcelTableView *view = dialog->tableView();
    for (int c = 0; c < 2; ++c)
        QVERIFY(view->columnWidth(c) >= 144);
    for (int r = 0; r < 2; ++r)
        QVERIFY(view->rowHeight(r) >= 40);
}

void TestTableRecEditing::saveFolderFallback()
{
    auto dialog = windowOn(grid(1, 1));
    LocalStorage.set(QStringLiteral("TableRec.SaveDir"), m_home.filePath(QStringLiteral("gone")));
    QCOMPARE(dialog->defaultSavePath(), QDir(QDir::homePath()).filePath(QStringLiteral("ZorbelTable.xlsx")));
    LocalStorage.set(QStringLiteral("TableRec.SaveDir"), QString());
    QCOMPARE(dialog->defaultSavePath(), QDir(QDir::homePath()).filePath(QStringLiteral("ZorbelTable.xlsx")));
    LocalStorage.set(QStringLiteral("TableRec.SaveDir"), m_home.path());
    QCOMPARE(dialog->defaultSavePath(), QDir(m_home.path()).filePath(QStringLiteral("ZorbelTable.xlsx")));
}

void TestTableRecEditing::noSheetWritesNothing()
{
    ZorTableRecDialogParam param;
    param.tableFilePath = m_home.filePath(QStringLiteral("none.xlsx"));
    ZorTableRecDialog dialog(param);
    dialog.onTableBorderStyleChanged(2);
    dialog.onContentAlignmentChanged(1);
    QVERIFY(!QFile::exists(param.tableFilePath));
    QCOMPARE(LocalStorage.get(QStringLiteral("TableRec.BorderStyle")).toInt(), 2);
    QVERIFY(!dialog.ensureCurrentTableFile());
    QVERIFY(!dialog.saveToFile(param.tableFilePath));
}

void TestTableRecEditing::printingIntoAPdf()
{
    auto dialog = windowOn(grid(3, 3));
    const QString path = m_home.filePath(QStringLiteral("table.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QVERIFY(dialog->printTableOn(&printer, false));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));
}

// The selection's save and open write only the selected rectangle, moved to
// A1; the whole-table form writes everything.
void TestTableRecEditing::selectionFilesHoldTheRectangle()
{
    auto dialog = windowOn(grid(3, 4));
    selectTableRange(dialog->tableView(), 1, 2, 1, 2);
    const auto cellsOf = [](const QString &path) {
        ZorTableRecWorkbook read;
        QList<QStringList> rows;
        if (!read.loadFromFile(path))
            return rows;
        const QStandardItemModel *model = read.currentModel();
        for (int r = 0; model && r < model->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model->columnCount(); ++c)
                row << model->index(r, c).data().toString();
            rows << row;
        }
        return rows;
    };
    const QList<QStringList> selected{{"b2", "c2"}, {"b3", "c3"}};

    const QString saved = m_home.filePath(QStringLiteral("selection.xlsx"));
    QVERIFY(dialog->saveTableRangeToFile(saved, true));
    QCOMPARE(cellsOf(saved), selected);
    const QString whole = m_home.filePath(QStringLiteral("whole.xlsx"));
    QVERIFY(dialog->saveTableRangeToFile(whole, false));
    QCOMPARE(cellsOf(whole), grid(3, 4));
    QVERIFY(!dialog->saveTableRangeToFile(QString(), true));

    const QString prepared = dialog->prepareSelectedTableFile();
    QVERIFY(!prepared.isEmpty());
    QVERIFY(QFileInfo(prepared).fileName().startsWith(QLatin1String("zorbel_table_rec_")));
    QCOMPARE(cellsOf(prepared), selected);
    QVERIFY(QFile::remove(prepared));

    std::unique_ptr<QMenu> menu(dialog->buildTableContextMenu());
    const QMap<QString, bool> states = enabledEntries(menu.get());
    QVERIFY(states.value(QStringLiteral("Save Current Selection")));
    QVERIFY(states.value(ZorTableRecDialog::openSelectionInApplicationText()));
}

void TestTableRecEditing::contentPanePictures_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<int>("alignment");
    QTest::newRow("light ratio 1 image beside") << false << 1.0 << QSize(500, 300) << 2;
    QTest::newRow("dark ratio 1 image above") << true << 1.0 << QSize(900, 160) << 2;
    QTest::newRow("light ratio 2 image beside") << false << 2.0 << QSize(500, 300) << 2;
    // Automatic alignment: numbers stand right, text left.
    QTest::newRow("light automatic alignment") << false << 1.0 << QSize(500, 300) << 0;
    QTest::newRow("dark automatic alignment") << true << 1.0 << QSize(500, 300) << 0;
}

void TestTableRecEditing::contentPanePictures()
{
    QFETCH(bool, dark);
    QFETCH(double, ratio);
    QFETCH(QSize, imageSize);
    QFETCH(int, alignment);
    ZorStyleTheme::instance()->setThemeMode(dark ? ZorStyleTheme::Dark : ZorStyleTheme::Light);
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(QColor("#dde6f0"));
    ZorTableRecDialogParam param;
    param.image = image;
    param.tableData = TableRecTest::workbook(
        {{QStringLiteral("Quarter"), QStringLiteral("Sales"), QString(), QStringLiteral("Notes")},
         {QStringLiteral("Q1"), QStringLiteral("120"), QStringLiteral("340"), QStringLiteral("first line\nsecond")},
         {QStringLiteral("Q2"), QStringLiteral("98.5"), QStringLiteral("77"), QStringLiteral("表格")}},
        TableRecTest::merged("B1:C1"));
    ZorTableRecDialog dialog(param);
    dialog.onContentAlignmentChanged(alignment);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (ratio != 1.0) {
        dialog.frame()->refreshLayoutForRatio(ratio);
        const QSize wanted = dialog.size() * ratio;
        dialog.resize(wanted);
        ZOR_TRY_COMPARE(dialog.size(), wanted);
    }
    selectTableRange(dialog.tableView(), 1, 2, 1, 2);
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("tablerec_content_%1_ratio%2_%3%4.png")
                             .arg(dark ? "dark" : "light")
                             .arg(int(ratio))
                             .arg(imageSize.width() > 2 * imageSize.height() ? "above" : "beside")
                             .arg(alignment == 0 ? "_automatic" : "");
    TableRecTest::saveArtifact(&dialog, name);
    QCOMPARE(dialog.tableView()->columnSpan(0, 1), 2);
    dialog.onContentAlignmentChanged(0);
}

namespace {

// Types `text` into the cell's editor and commits it with Return.
void typeIntoCell(ZorTableRecDialog *dialog, int row, int column, const QString &text)
{
    QTableView *view = dialog->tableView();
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QAbstractItemDelegate *delegate = view->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
    // The closed editor goes at once, so the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class StyleOptionProbe : public ZorTableRecExcelItemDelegate
{
public:
    using ZorTableRecExcelItemDelegate::ZorTableRecExcelItemDelegate;
    Qt::Alignment alignmentOf(QTableView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.widget = view;
        initStyleOption(&option, index);
        return option.displayAlignment;
    }
    QFont fontOf(QTableView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.widget = view;
        option.font = view->font();
        initStyleOption(&option, index);
        return option.font;
    }
};

} // namespace

void TestTableRecEditing::typedTextKeepsItsKind_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("whole number") << "12" << QVariant(qlonglong(12));
    QTest::newRow("negative fraction") << "-3.5" << QVariant(-3.5);
    QTest::newRow("exponent") << "1e3" << QVariant(1000.0);
    QTest::newRow("blanks around") << " 42 " << QVariant(qlonglong(42));
    QTest::newRow("leading zeros stay text") << "007" << QVariant(QStringLiteral("007"));
    QTest::newRow("apostrophe makes text") << "'12" << QVariant(QStringLiteral("12"));
    QTest::newRow("words") << "12 apples" << QVariant(QStringLiteral("12 apples"));
    QTest::newRow("zero") << "0" << QVariant(qlonglong(0));
}

// A number typed into a cell is saved as a number, so sums over it work in
// any spreadsheet; text that only looks like one stays text.
void TestTableRecEditing::typedTextKeepsItsKind()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    auto dialog = windowOn(grid(2, 2));
    typeIntoCell(dialog.get(), 1, 1, typed);
    const QVariant value = modelOf(dialog)->item(1, 1)->data(Qt::EditRole);
    QCOMPARE(value.userType(), stored.userType());
    QCOMPARE(value, stored);
}

void TestTableRecEditing::numberEditorKeepsWhatItShows_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<QString>("shown");
    const QString none;
    QTest::newRow("small number, no change") << QVariant(1e-07) << none << none << "1e-07" << QVariant(1e-07) << "1e-07";
    QTest::newRow("large number, no change") << QVariant(123456789012.0) << none << none << "123456789012"
                                             << QVariant(123456789012.0) << "123456789012";
    QTest::newRow("large number typed") << QVariant(5.0) << none << "123456789012" << "5"
                                        << QVariant(qlonglong(123456789012)) << "123456789012";
    QTest::newRow("fraction typed") << QVariant(1.0) << "0.00" << "2.5" << "1" << QVariant(2.5) << "2.50";
    QTest::newRow("percent typed with its sign") << QVariant(0.12) << "0.0%" << "30%" << "12%" << QVariant(0.3) << "30.0%";
    QTest::newRow("percent typed without") << QVariant(0.12) << "0.0%" << "45" << "12%" << QVariant(0.45) << "45.0%";
    QTest::newRow("percent, no change") << QVariant(0.1234) << "0%" << none << "12.34%" << QVariant(0.1234) << "12%";
    QTest::newRow("date, no change") << QVariant(45418.0) << "yyyy-mm-dd" << none << "2024-05-06" << QVariant(45418.0)
                                     << "2024-05-06";
    QTest::newRow("date typed") << QVariant(45418.0) << "yyyy-mm-dd" << "2024-12-31" << "2024-05-06"
                                << QVariant(45657.0) << "2024-12-31";
    QTest::newRow("date and time typed") << QVariant(45418.5) << "yyyy-mm-dd hh:mm" << "2024-05-06 18:00"
                                         << "2024-05-06 12:00" << QVariant(45418.75) << "2024-05-06 18:00";
    // Text that no number of the cell's kind holds is kept, as text.
    QTest::newRow("words kept as text") << QVariant(3.5) << none << "abc" << "3.5" << QVariant(QStringLiteral("abc"))
                                        << "abc";
    QTest::newRow("overflow kept as text") << QVariant(3.5) << none << "1e400" << "3.5"
                                           << QVariant(QStringLiteral("1e400")) << "1e400";
    QTest::newRow("impossible date kept as text") << QVariant(45418.0) << "yyyy-mm-dd" << "2024-13-45" << "2024-05-06"
                                                  << QVariant(QStringLiteral("2024-13-45")) << "2024-13-45";
    QTest::newRow("date of another form kept as text") << QVariant(37256.0) << "dd.mm.yyyy" << "31/12/2001"
                                                       << "2001-12-31" << QVariant(QStringLiteral("31/12/2001"))
                                                       << "31/12/2001";
}

// The grid's editor on a number cell: Return on an untouched editor keeps
// the value, typed text is read as the cell's format shows it, and text no
// number of that kind can hold is kept as the text typed, never dropped.
void TestTableRecEditing::numberEditorKeepsWhatItShows()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(QString, editorText);
    QFETCH(QVariant, after);
    QFETCH(QString, shown);
    auto dialog = windowOn(grid(2, 2));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QStandardItem *item = modelOf(dialog)->item(1, 1);
    item->setData(stored, Qt::EditRole);
    if (!code.isEmpty())
        item->setData(code, ZorTableRecNumberFormatRole);
    QTableView *view = dialog->tableView();
    view->setCurrentIndex(item->index());
    view->edit(item->index());
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), editorText);
    if (!typed.isEmpty()) {
        editor->selectAll();
        QTest::keyClicks(editor, typed);
    }
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
        view->viewport()->grab().save(artifacts + QStringLiteral("/tablerec-number-editor-") + tag + QStringLiteral(".png"));
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits through a queued call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QVariant value = item->data(Qt::EditRole);
    QCOMPARE(value.userType(), after.userType());
    if (after.userType() == QMetaType::Double)
        QVERIFY2(qFuzzyCompare(value.toDouble(), after.toDouble()), qPrintable(QString::number(value.toDouble(), 'g', 17)));
    else
        QCOMPARE(value, after);
    QCOMPARE(zorTableRecCellText(value, QString(), code, QLocale()), shown);
}

void TestTableRecEditing::typedEditsAreUndoSteps()
{
    auto dialog = windowOn(grid(2, 2));
    typeIntoCell(dialog.get(), 0, 0, QStringLiteral("5"));
    typeIntoCell(dialog.get(), 1, 1, QStringLiteral("text"));
    QCOMPARE(modelOf(dialog)->item(0, 0)->data(Qt::EditRole), QVariant(qlonglong(5)));
    QVERIFY(dialog->undoManager()->canUndo());
    dialog->undoLastTableEdit();
    QCOMPARE(modelOf(dialog)->item(1, 1)->text(), QStringLiteral("b2"));
    QCOMPARE(modelOf(dialog)->item(0, 0)->data(Qt::EditRole), QVariant(qlonglong(5)));
    dialog->undoLastTableEdit();
    QCOMPARE(modelOf(dialog)->item(0, 0)->text(), QStringLiteral("a1"));
    QVERIFY(!dialog->undoManager()->canUndo());
    dialog->redoLastTableEdit();
    QCOMPARE(modelOf(dialog)->item(0, 0)->data(Qt::EditRole), QVariant(qlonglong(5)));
}

void TestTableRecEditing::numbersStandRight_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << QVariant(qlonglong(12)) << 0 << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("fraction") << QVariant(2.5) << 0 << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("date") << QVariant(QDate(2024, 5, 6)) << 0 << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("number aligned top") << QVariant(qlonglong(1)) << int(Qt::AlignTop) << int(Qt::AlignRight | Qt::AlignTop);
    QTest::newRow("number aligned centre") << QVariant(qlonglong(1)) << int(Qt::AlignHCenter | Qt::AlignVCenter)
                                           << int(Qt::AlignHCenter | Qt::AlignVCenter);
    QTest::newRow("text") << QVariant(QStringLiteral("12")) << 0 << int(Qt::AlignLeft);
}

void TestTableRecEditing::numbersStandRight()
{
    QFETCH(QVariant, value);
    QFETCH(int, alignment);
    QFETCH(int, expected);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), value, Qt::EditRole);
    if (alignment)
        model.setData(model.index(0, 0), alignment, Qt::TextAlignmentRole);
    ZorTableRecExcelTableView view;
    view.setModel(&model);
    StyleOptionProbe delegate(&view);
    QCOMPARE(int(delegate.alignmentOf(&view, model.index(0, 0))), expected);
}

// The window stays open after a save, for more edits and saves; a toast
// says where the file went.
void TestTableRecEditing::saveSaysWhereItSaved()
{
    // Qt's own file dialog, which the test can answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto dialog = windowOn(grid(2, 2));
    LocalStorage.set(QStringLiteral("TableRec.SaveDir"), m_home.path());
    const QString path = dialog->defaultSavePath();
    QFile::remove(path);
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&answer] {
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            answer.stop();
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        }
    });
    answer.start(50);
    dialog->onBtnSaveClick();
    QVERIFY2(QFile::exists(path), qPrintable(QDir(m_home.path()).entryList().join(QLatin1Char(' '))));
    QStringList toasts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<ZorToastsMessage *>(widget))
            toasts << toast->messageLabel()->text();
    }
    QVERIFY2(toasts.contains(QStringLiteral("Saved to ") + path), qPrintable(toasts.join(QLatin1Char('|'))));
    QVERIFY2(dialog->isVisible(), "the window closed after the save");
    QCOMPARE(dialog->tableFilePath(), path);
}

void TestTableRecEditing::typingOnASelectedCellReplacesIt_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("after");
    QTest::newRow("text cell") << QVariant(QStringLiteral("b2")) << "xy" << QVariant(QStringLiteral("xy"));
    QTest::newRow("number cell") << QVariant(3.5) << "7" << QVariant(qlonglong(7));
    QTest::newRow("text typed on a number") << QVariant(qlonglong(12)) << "n/a" << QVariant(QStringLiteral("n/a"));
}

// As in a spreadsheet: keys typed on a selected cell open its editor with
// what they type in place of the value; Return stores it.
void TestTableRecEditing::typingOnASelectedCellReplacesIt()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, after);
    auto dialog = windowOn(grid(2, 2));
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QStandardItem *item = modelOf(dialog)->item(1, 1);
    item->setData(stored, Qt::EditRole);
    QTableView *view = dialog->tableView();
    selectTableRange(view, 1, 1, 1, 1);
    view->setCurrentIndex(item->index());
    view->setFocus();
    // Each key goes where the focus is, as a user's: the first opens the
    // editor, the others go into it.
    for (const QChar key : typed)
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : view, QString(key));
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY2(editor, "typing opened no editor");
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(item->data(Qt::EditRole).userType(), after.userType());
    QCOMPARE(item->data(Qt::EditRole), after);
    QVERIFY(dialog->undoManager()->canUndo());
}

// Cells with a font of their own (a bold heading, a file's 11 pt) draw at
// the grid's size, as every other cell, at every zoom.
void TestTableRecEditing::styledCellsShareTheGridsFontSize()
{
    auto dialog = windowOn(grid(3, 2));
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPointSize(11);
    heading.setBold(true);
    modelOf(dialog)->item(0, 0)->setData(heading, Qt::FontRole);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    small.setItalic(true);
    modelOf(dialog)->item(0, 1)->setData(small, Qt::FontRole);
    ZorTableRecExcelTableView *view = dialog->tableView();
    StyleOptionProbe probe(view);
    auto *delegate = static_cast<ZorTableRecExcelItemDelegate *>(view->itemDelegate());
    int before = 0;
    for (const double zoom : {1.0, 2.0}) {
        QVERIFY(zoom == 1.0 || dialog->zoomTableView(zoom, QPoint()));
        probe.setZoomFactor(delegate->zoomFactor());
        probe.setPixelRatio(delegate->pixelRatio());
        const int grid = probe.fontOf(view, view->model()->index(2, 0)).pixelSize();
        QVERIFY(grid > 0);
        const QFont bold = probe.fontOf(view, view->model()->index(0, 0));
        const QFont italic = probe.fontOf(view, view->model()->index(0, 1));
        QCOMPARE(bold.pixelSize(), grid);
        QCOMPARE(italic.pixelSize(), grid);
        QVERIFY(bold.bold());
        QVERIFY(italic.italic());
        QVERIFY2(grid > before, qPrintable(QStringLiteral("%1 px at zoom %2, %3 before").arg(grid).arg(dialog->zoomFactor()).arg(before)));
        before = grid;
    }
    dialog->zoomTableView(0.5, QPoint());
    TableRecTest::saveArtifact(dialog.get(), QStringLiteral("tablerec_styled_cells.png"));
}

void TestTableRecEditing::actionButtonsWholeInANarrowWindow_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("withImage");
    QTest::newRow("ratio 1, no image") << 1.0 << false;
    QTest::newRow("ratio 1, image beside") << 1.0 << true;
    QTest::newRow("ratio 1.5, image beside") << 1.5 << true;
    QTest::newRow("ratio 2, no image") << 2.0 << false;
}

// At the narrowest the window goes, every button of the action row shows
// its whole text, and the row ends inside the window; so does it wide.
void TestTableRecEditing::actionButtonsWholeInANarrowWindow()
{
    QFETCH(double, ratio);
    QFETCH(bool, withImage);
    ZorTableRecDialogParam param;
    if (withImage) {
        QImage image(500, 300, QImage::Format_RGB32);
        image.fill(QColor("#dde6f0"));
        param.image = image;
    }
    param.tableData = TableRecTest::workbook(grid(3, 3));
    ZorTableRecDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (ratio != 1.0)
        dialog.frame()->refreshLayoutForRatio(ratio);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9]+"), "-");
    for (const bool narrow : {true, false}) {
        dialog.resize(narrow ? QSize(1, 600 * ratio) : QSize(1400 * ratio, 700 * ratio));
        QVERIFY(dialog.findChildren<ZorFlatButton *>().size() >= 5);
        // What does not fit once the window has laid out its new size; the
        // bar lays out its buttons in a pass of its own.
        const auto misfits = [&dialog] {
            QString found;
            for (ZorFlatButton *button : dialog.findChildren<ZorFlatButton *>()) {
                if (!button->isVisibleTo(&dialog))
                    continue;
                const QRect inWindow(button->mapTo(&dialog, QPoint(0, 0)), button->size());
                if (button->width() < button->sizeHint().width() || !dialog.rect().contains(inWindow))
                    found += QStringLiteral("%1 at %2 wide, %3 of %4 wanted; window %5 wide\n")
                                 .arg(button->text()).arg(inWindow.x()).arg(button->width())
                                 .arg(button->sizeHint().width()).arg(dialog.width());
            }
            auto *showOriginal = dialog.frame()->showOriginalCheckBox();
            if (showOriginal->isVisibleTo(&dialog)) {
                const QRect box(showOriginal->mapTo(&dialog, QPoint(0, 0)), showOriginal->size());
                if (!dialog.rect().contains(box) || showOriginal->width() < showOriginal->sizeHint().width())
                    found += QStringLiteral("the check box at %1, %2 wide").arg(box.x()).arg(box.width());
            }
            return found;
        };
        ZOR_TRY_VERIFY2(misfits().isEmpty(), misfits());
        TableRecTest::saveArtifact(&dialog, QStringLiteral("tablerec_buttons_%1_%2.png").arg(narrow ? "narrow" : "wide", tag));
    }
}

QTEST_MAIN(TestTableRecEditing)
#include "test_tablerec_editing.moc"
