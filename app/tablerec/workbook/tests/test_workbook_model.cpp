// The workbook's structural edits: rows, columns, merged ranges, widths and
// header labels, on sheets loaded from small packages.

#include "zortablerecformulareferences.h"
#include "zortablerecworkbook.h"
#include "zortablerectestpackage.h"

#include <QStandardItem>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

Q_DECLARE_METATYPE(ZorTableRecCellSpan)

namespace {

using namespace ZorTableRecTestPackage;

QByteArray mergeCells(const QVector<ZorTableRecCellSpan> &spans)
{
    if (spans.isEmpty())
        return QByteArray();
    QByteArray xml = "<mergeCells>";
    for (const ZorTableRecCellSpan &s : spans) {
        xml += "<mergeCell ref=\"" + ZorTableRecWorkbook::columnLetters(s.column + 1).toUtf8()
            + QByteArray::number(s.row + 1) + ":"
            + ZorTableRecWorkbook::columnLetters(s.column + s.columnSpan).toUtf8()
            + QByteArray::number(s.row + s.rowSpan) + "\"/>";
    }
    return xml + "</mergeCells>";
}

// A sheet of rows x columns whose cells hold "r,c", with the given ranges and widths.
void loadGrid(ZorTableRecWorkbook *workbook, int rows, int columns, const QVector<ZorTableRecCellSpan> &spans = {},
              const QVector<double> &widths = {})
{
    QByteArray data;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QByteArray reference = ZorTableRecWorkbook::columnLetters(c + 1).toUtf8() + QByteArray::number(r + 1);
            data += "<c r=\"" + reference + "\" s=\"1\" t=\"inlineStr\"><is><t>" + QByteArray::number(r) + ","
                + QByteArray::number(c) + "</t></is></c>";
        }
    }
    QByteArray cols;
    for (int i = 0; i < widths.size(); ++i) {
        cols += "<col min=\"" + QByteArray::number(i + 1) + "\" max=\"" + QByteArray::number(i + 1) + "\" width=\""
            + QByteArray::number(widths.at(i)) + "\"/>";
    }
    const QByteArray before = cols.isEmpty() ? QByteArray() : "<cols>" + cols + "</cols>";
    QVERIFY(workbook->restoreState(oneSheet(worksheet(data, mergeCells(spans), before))));
}

QString cellText(const ZorTableRecWorkbook &workbook, int row, int column)
{
    const QStandardItem *item = workbook.currentModel()->item(row, column);
    return item ? item->data(Qt::EditRole).toString() : QString();
}

} // namespace

class TestWorkbookModel : public QObject
{
    Q_OBJECT

private slots:
    void formulaReferencesFollowBandEdits_data();
    void formulaReferencesFollowBandEdits();
    void aDeletionComputesTheValuesThatDependOnIt();
    void rowHeightsFollowRowEdits_data();
    void rowHeightsFollowRowEdits();
    void insertRows_data();
    void insertRows();
    void removeRows_data();
    void removeRows();
    void insertColumnsMovesRangesAndStyles();
    void removeColumnsTrims();
    void mergeCells_data();
    void mergeCells();
    void mergeClearsCoveredCells();
    void unmergeCells();
    void widthsFollowColumnEdits_data();
    void widthsFollowColumnEdits();
    void widthsToView_data();
    void widthsToView();
    void spansToView();
    void columnLetters_data();
    void columnLetters();
    void headerLabelsAfterEdits();
    void currentSheet();
    void editsWithoutSheet();
};

void TestWorkbookModel::insertRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<ZorTableRecCellSpan>("span");
    // A 4 x 3 sheet with a range over rows 1 and 2.
    QTest::newRow("at the row count appends") << 4 << 2 << true << ZorTableRecCellSpan{1, 0, 2, 2};
    QTest::newRow("right after the range") << 3 << 1 << true << ZorTableRecCellSpan{1, 0, 2, 2};
    QTest::newRow("at the range's first row moves it") << 1 << 1 << true << ZorTableRecCellSpan{2, 0, 2, 2};
    QTest::newRow("inside the range grows it") << 2 << 3 << true << ZorTableRecCellSpan{1, 0, 5, 2};
    QTest::newRow("above the range moves it") << 0 << 1 << true << ZorTableRecCellSpan{2, 0, 2, 2};
    QTest::newRow("negative row") << -1 << 1 << false << ZorTableRecCellSpan{1, 0, 2, 2};
    QTest::newRow("past the row count") << 5 << 1 << false << ZorTableRecCellSpan{1, 0, 2, 2};
    QTest::newRow("no rows") << 1 << 0 << false << ZorTableRecCellSpan{1, 0, 2, 2};
    QTest::newRow("past the row limit") << 0 << ZorTableRecWorkbook::kMaxRows - 3 << false
                                        << ZorTableRecCellSpan{1, 0, 2, 2};
}

void TestWorkbookModel::insertRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(ZorTableRecCellSpan, span);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 4, 3, {{1, 0, 2, 2}});
    QCOMPARE(workbook.insertRows(row, count), accepted);
    QCOMPARE(workbook.currentModel()->rowCount(), accepted ? 4 + count : 4);
    QCOMPARE(workbook.currentSpans(), QVector<ZorTableRecCellSpan>{span});
    // Style ids travel with their cells.
    const int lastRow = accepted && row <= 3 ? 3 + count : 3;
    QCOMPARE(workbook.cellStyleIds(workbook.currentSheetName()).value(qMakePair(lastRow, 2)), QStringLiteral("1"));
    QCOMPARE(cellText(workbook, lastRow, 2), QStringLiteral("3,2"));
}

void TestWorkbookModel::removeRows_data()
{
    QTest::addColumn<ZorTableRecCellSpan>("span");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVector<ZorTableRecCellSpan>>("spans");
    using Spans = QVector<ZorTableRecCellSpan>;
    // A 6 x 3 sheet.
    QTest::newRow("every row") << ZorTableRecCellSpan{1, 0, 2, 2} << 0 << 6 << false << Spans{{1, 0, 2, 2}};
    QTest::newRow("all but one row") << ZorTableRecCellSpan{4, 0, 2, 2} << 0 << 5 << true << Spans{{0, 0, 1, 2}};
    QTest::newRow("past the end") << ZorTableRecCellSpan{1, 0, 2, 2} << 4 << 3 << false << Spans{{1, 0, 2, 2}};
    QTest::newRow("2x1 loses a row") << ZorTableRecCellSpan{1, 0, 2, 1} << 2 << 1 << true << Spans{};
    QTest::newRow("2x1 loses its first row") << ZorTableRecCellSpan{1, 0, 2, 1} << 1 << 1 << true << Spans{};
    QTest::newRow("3x2 begun above the band keeps its row")
        << ZorTableRecCellSpan{1, 0, 3, 2} << 2 << 1 << true << Spans{{1, 0, 2, 2}};
    QTest::newRow("3x2 begun inside the band moves to it")
        << ZorTableRecCellSpan{2, 0, 3, 2} << 1 << 2 << true << Spans{{1, 0, 2, 2}};
    QTest::newRow("band holds the whole range") << ZorTableRecCellSpan{1, 0, 2, 2} << 0 << 4 << true << Spans{};
    QTest::newRow("band above the range") << ZorTableRecCellSpan{3, 0, 2, 2} << 0 << 2 << true
                                          << Spans{{1, 0, 2, 2}};
    QTest::newRow("band below the range") << ZorTableRecCellSpan{0, 0, 2, 2} << 3 << 2 << true
                                          << Spans{{0, 0, 2, 2}};
}

void TestWorkbookModel::removeRows()
{
    QFETCH(ZorTableRecCellSpan, span);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(QVector<ZorTableRecCellSpan>, spans);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 6, 3, {span});
    QCOMPARE(workbook.removeRows(row, count), accepted);
    QCOMPARE(workbook.currentModel()->rowCount(), accepted ? 6 - count : 6);
    QCOMPARE(workbook.currentSpans(), spans);
    const ZorTableRecCellStyleIds ids = workbook.cellStyleIds(workbook.currentSheetName());
    QCOMPARE(ids.size(), (accepted ? 6 - count : 6) * 3);
    QCOMPARE(cellText(workbook, workbook.currentModel()->rowCount() - 1, 0), QStringLiteral("5,0"));
}

void TestWorkbookModel::insertColumnsMovesRangesAndStyles()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 3, 4, {{0, 1, 2, 2}});
    QVERIFY(workbook.insertColumns(2, 1));
    QCOMPARE(workbook.currentSpans(), (QVector<ZorTableRecCellSpan>{{0, 1, 2, 3}}));
    QVERIFY(workbook.insertColumns(1, 2));
    QCOMPARE(workbook.currentSpans(), (QVector<ZorTableRecCellSpan>{{0, 3, 2, 3}}));
    QCOMPARE(cellText(workbook, 2, 6), QStringLiteral("2,3"));
    QVERIFY(workbook.cellStyleIds(workbook.currentSheetName()).contains(qMakePair(2, 6)));
    QVERIFY(!workbook.cellStyleIds(workbook.currentSheetName()).contains(qMakePair(2, 1)));
    QVERIFY(!workbook.insertColumns(0, ZorTableRecWorkbook::kMaxColumns));
    QVERIFY(!workbook.insertColumns(8, 1));
}

void TestWorkbookModel::removeColumnsTrims()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 3, 5, {{0, 1, 1, 2}, {1, 2, 2, 3}});
    QVERIFY(!workbook.removeColumns(0, 5));
    QVERIFY(workbook.removeColumns(1, 1));
    QCOMPARE(workbook.currentSpans(), (QVector<ZorTableRecCellSpan>{{1, 1, 2, 3}}));
    QCOMPARE(cellText(workbook, 0, 1), QStringLiteral("0,2"));
    QCOMPARE(workbook.cellStyleIds(workbook.currentSheetName()).size(), 12);
}

void TestWorkbookModel::mergeCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("columnSpan");
    QTest::addColumn<bool>("accepted");
    // A 4 x 4 sheet with a range at B2:C3.
    QTest::newRow("two cells") << 0 << 0 << 1 << 2 << true;
    QTest::newRow("one cell") << 0 << 0 << 1 << 1 << false;
    QTest::newRow("overlaps the range") << 2 << 2 << 2 << 2 << false;
    QTest::newRow("touches the range's corner") << 0 << 0 << 2 << 2 << false;
    QTest::newRow("past the last row") << 3 << 0 << 2 << 1 << false;
    QTest::newRow("past the last column") << 0 << 3 << 1 << 2 << false;
    QTest::newRow("negative row") << -1 << 0 << 2 << 1 << false;
    QTest::newRow("zero span") << 0 << 0 << 0 << 2 << false;
    QTest::newRow("below the range") << 3 << 0 << 1 << 4 << true;
}

void TestWorkbookModel::mergeCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowSpan);
    QFETCH(int, columnSpan);
    QFETCH(bool, accepted);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 4, 4, {{1, 1, 2, 2}});
    QCOMPARE(workbook.mergeCells(row, column, rowSpan, columnSpan), accepted);
    QCOMPARE(workbook.currentSpans().size(), accepted ? 2 : 1);
}

void TestWorkbookModel::mergeClearsCoveredCells()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.restoreState(oneSheet(worksheet(
        inlineCell("A1", "keep") + "<c r=\"B1\" t=\"b\"><v>1</v></c>" + inlineCell("A2", "gone")))));
    QStandardItemModel *model = workbook.currentModel();
    model->item(1, 0)->setData(QFont(QStringLiteral("Serif")), Qt::FontRole);
    QVERIFY(workbook.mergeCells(0, 0, 2, 2));
    QCOMPARE(cellText(workbook, 0, 0), QStringLiteral("keep"));
    QVERIFY(!model->item(0, 1)->data(Qt::EditRole).isValid());
    QVERIFY(!model->item(0, 1)->data(Qt::CheckStateRole).isValid());
    QVERIFY(!model->item(0, 1)->isCheckable());
    QVERIFY(!model->item(1, 0)->data(Qt::EditRole).isValid());
    QCOMPARE(model->item(1, 0)->data(Qt::FontRole).value<QFont>().family(), QStringLiteral("Serif"));
}

void TestWorkbookModel::unmergeCells()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 6, 6, {{0, 0, 2, 2}, {3, 3, 2, 2}, {0, 4, 1, 2}});
    QVERIFY(!workbook.hasMergedCells(2, 2, 0, 2));
    QVERIFY(!workbook.unmergeCells(2, 2, 0, 2));
    QVERIFY(!workbook.hasMergedCells(3, 2, 0, 5)); // reversed rows
    QVERIFY(workbook.hasMergedCells(1, 3, 1, 3));
    QVERIFY(workbook.unmergeCells(1, 3, 1, 3));
    QCOMPARE(workbook.currentSpans(), (QVector<ZorTableRecCellSpan>{{0, 4, 1, 2}}));
}

void TestWorkbookModel::widthsFollowColumnEdits_data()
{
    QTest::addColumn<QVector<double>>("widths");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<double>>("expected");
    const double d = ZorTableRecWorkbook::kDefaultColumnWidth;
    // A sheet of 5 columns.
    QTest::newRow("insert 2 at 1 into 3 widths") << QVector<double>{10, 11, 12} << true << 1 << 2
                                                 << QVector<double>{10, d, d, 11, 12, d, d};
    QTest::newRow("insert into no widths") << QVector<double>{} << true << 0 << 1 << QVector<double>{};
    QTest::newRow("remove 3 at 2 from 3 widths") << QVector<double>{10, 11, 12} << false << 2 << 3
                                                 << QVector<double>{10, 11};
    QTest::newRow("remove past the widths") << QVector<double>{10, 11} << false << 3 << 2
                                            << QVector<double>{10, 11};
}

void TestWorkbookModel::widthsFollowColumnEdits()
{
    QFETCH(QVector<double>, widths);
    QFETCH(bool, insert);
    QFETCH(int, column);
    QFETCH(int, count);
    QFETCH(QVector<double>, expected);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 2, 5, {}, widths);
    QVERIFY(insert ? workbook.insertColumns(column, count) : workbook.removeColumns(column, count));
    QCOMPARE(workbook.currentColumnWidths(), expected);
}

void TestWorkbookModel::widthsToView_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pixels");
    QTest::newRow("scale 1") << 1.0 << 63;
    QTest::newRow("scale 2") << 2.0 << 126;
    QTest::newRow("scale 0 reads 0.01") << 0.0 << 1;
    QTest::newRow("negative scale reads 0.01") << -3.0 << 1;
}

void TestWorkbookModel::widthsToView()
{
    QFETCH(double, scale);
    QFETCH(int, pixels);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 2, 3, {}, {8.43, 0, 20});
    QTableView view;
    view.horizontalHeader()->setMinimumSectionSize(0);
    view.setModel(workbook.currentModel());
    view.setColumnWidth(1, 77);
    workbook.applyCurrentColumnWidthsToView(&view, scale);
    QCOMPARE(view.columnWidth(0), pixels);
    QCOMPARE(view.columnWidth(1), 77);
    QCOMPARE(view.columnWidth(2), int(std::floor(20 * 7.5 * std::max(scale, 0.01) + 0.5)));

    // A view on another model is left alone.
    QStandardItemModel other(2, 3);
    QTableView stranger;
    stranger.setModel(&other);
    stranger.setColumnWidth(0, 40);
    workbook.applyCurrentColumnWidthsToView(&stranger, scale);
    QCOMPARE(stranger.columnWidth(0), 40);
}

void TestWorkbookModel::spansToView()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 4, 4, {{0, 0, 2, 2}});
    QTableView view;
    view.setModel(workbook.currentModel());
    view.setSpan(3, 0, 1, 3);
    workbook.applyCurrentSpansToView(&view);
    QCOMPARE(view.rowSpan(0, 0), 2);
    QCOMPARE(view.columnSpan(0, 0), 2);
    QCOMPARE(view.columnSpan(3, 0), 1);
    workbook.applyCurrentSpansToView<QTableView>(nullptr);
}

void TestWorkbookModel::columnLetters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
    QTest::newRow("16384") << 16384 << "XFD";
}

void TestWorkbookModel::columnLetters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(ZorTableRecWorkbook::columnLetters(column), letters);
    int row = 0;
    int parsed = 0;
    QVERIFY(ZorTableRecWorkbook::parseCellReference(letters + QStringLiteral("7"), &row, &parsed));
    QCOMPARE(parsed, column);
}

void TestWorkbookModel::headerLabelsAfterEdits()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 2, 2);
    QVERIFY(workbook.insertColumns(0, 1));
    QVERIFY(workbook.insertRows(0, 1));
    const QStandardItemModel *model = workbook.currentModel();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("C"));
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    QVERIFY(workbook.removeRows(0, 2));
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
}

void TestWorkbookModel::currentSheet()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.isEmpty());
    QVERIFY(!workbook.currentModel());
    loadGrid(&workbook, 2, 2);
    QCOMPARE(workbook.currentSheetName(), QStringLiteral("Data"));
    workbook.setCurrentSheet(QStringLiteral("Nowhere"));
    QCOMPARE(workbook.currentSheetName(), QStringLiteral("Data"));
    workbook.clear();
    QVERIFY(workbook.isEmpty());
    QVERIFY(workbook.currentSheetName().isEmpty());
    QVERIFY(workbook.sheetNames().isEmpty());
}

void TestWorkbookModel::editsWithoutSheet()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(!workbook.insertRows(0, 1));
    QVERIFY(!workbook.removeRows(0, 1));
    QVERIFY(!workbook.insertColumns(0, 1));
    QVERIFY(!workbook.removeColumns(0, 1));
    QVERIFY(!workbook.mergeCells(0, 0, 2, 2));
    QVERIFY(!workbook.unmergeCells(0, 5, 0, 5));
}

void TestWorkbookModel::formulaReferencesFollowBandEdits_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<bool>("reshaped");
    // Row 3 (index 2) deleted, on sheet "Data".
    QTest::newRow("range shrinks") << "SUM(B2:B5)" << true << 2 << -1 << "SUM(B2:B4)" << true;
    QTest::newRow("absolute moves too") << "B2/$B$6" << true << 2 << -1 << "B2/$B$5" << false;
    QTest::newRow("mixed") << "B$6+$C7" << true << 2 << -1 << "B$5+$C6" << false;
    QTest::newRow("deleted cell") << "B3*2" << true << 2 << -1 << "#REF!*2" << true;
    QTest::newRow("range starting in the band") << "SUM(B3:B5)" << true << 2 << -1 << "SUM(B3:B4)" << true;
    QTest::newRow("range ending in the band") << "SUM(B1:B3)" << true << 2 << -1 << "SUM(B1:B2)" << true;
    QTest::newRow("range all in the band") << "SUM(B3:C3)+1" << true << 2 << -1 << "SUM(#REF!)+1" << true;
    QTest::newRow("above stays") << "A1+B2" << true << 2 << -1 << "A1+B2" << false;
    QTest::newRow("whole rows") << "SUM(4:6)" << true << 2 << -1 << "SUM(3:5)" << false;
    QTest::newRow("whole columns stay for rows") << "SUM(B:B)" << true << 2 << -1 << "SUM(B:B)" << false;
    QTest::newRow("reversed range") << "SUM(B5:B2)" << true << 2 << -1 << "SUM(B2:B4)" << true;
    QTest::newRow("own sheet named") << "Data!B4+'Data'!C5" << true << 2 << -1 << "Data!B3+'Data'!C4" << false;
    QTest::newRow("other sheet stays") << "Other!B4+'Q1 costs'!B4" << true << 2 << -1 << "Other!B4+'Q1 costs'!B4"
                                       << false;
    QTest::newRow("deleted on a named sheet") << "Data!B3" << true << 2 << -1 << "#REF!" << true;
    QTest::newRow("text stays") << "\"B4\"&B4" << true << 2 << -1 << "\"B4\"&B3" << false;
    QTest::newRow("names and functions stay") << "LOG10(B4)+A1_total+B4.x" << true << 2 << -1
                                              << "LOG10(B3)+A1_total+B4.x" << false;
    QTest::newRow("lower case") << "sum(b2:b5)" << true << 2 << -1 << "sum(B2:B4)" << true;
    // Inserts: cells at and after the point move; ranges across it grow.
    QTest::newRow("insert grows a range") << "SUM(B2:B5)" << true << 2 << 2 << "SUM(B2:B7)" << false;
    QTest::newRow("insert above a range moves it") << "SUM(B3:B5)" << true << 2 << 1 << "SUM(B4:B6)" << false;
    QTest::newRow("insert below a range") << "SUM(B1:B2)" << true << 2 << 1 << "SUM(B1:B2)" << false;
    QTest::newRow("insert past the last row") << "B1048576" << true << 2 << 1 << "#REF!" << true;
    QTest::newRow("column A deleted") << "SUM(B2:C5)*$D$1" << false << 0 << -1 << "SUM(A2:B5)*$C$1" << false;
    QTest::newRow("column B deleted") << "SUM(A2:C2)+B2" << false << 1 << -1 << "SUM(A2:B2)+#REF!" << true;
    QTest::newRow("column inserted") << "Z1+AZ$3+SUM(C:E)" << false << 2 << 1 << "AA1+BA$3+SUM(D:F)" << false;
    QTest::newRow("past the last column stays a name") << "XFE1+XFD1" << false << 0 << -1 << "XFE1+XFC1" << false;
}

// A formula's references as spreadsheet programs move them when rows or
// columns of its sheet ("Data") come or go.
void TestWorkbookModel::formulaReferencesFollowBandEdits()
{
    QFETCH(QString, formula);
    QFETCH(bool, rows);
    QFETCH(int, at);
    QFETCH(int, count);
    QFETCH(QString, moved);
    QFETCH(bool, reshaped);
    ZorTableRecBandEdit edit;
    edit.axis = rows ? Qt::Vertical : Qt::Horizontal;
    edit.at = at;
    edit.count = count;
    edit.editedSheet = QStringLiteral("Data");
    edit.formulaSheet = QStringLiteral("data");
    const ZorTableRecShiftedFormula shifted = zorTableRecShiftFormula(formula, edit);
    QCOMPARE(shifted.formula, moved);
    QCOMPARE(shifted.reshaped, reshaped);
}

// A column of running totals (C2 = B2, Cn = Cn-1 + Bn) and a cell that
// only reads amounts above the deletion: deleting row 2 computes every
// total below it again, in one pass (a total reading the deleted row says
// "#REF!", as do the totals built on it); the others keep theirs.
void TestWorkbookModel::aDeletionComputesTheValuesThatDependOnIt()
{
    constexpr int kRows = 3000;
    QByteArray rows;
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray n = QByteArray::number(r);
        const QByteArray formula = r == 1 ? "B1" : "C" + QByteArray::number(r - 1) + "+B" + n;
        rows += "<row r=\"" + n + "\"><c r=\"B" + n + "\"><v>1</v></c><c r=\"C" + n + "\"><f>" + formula
            + "</f><v>" + n + "</v></c>" + (r == 1 ? QByteArray("<c r=\"D1\"><f>B1*2</f><v>2</v></c>") : QByteArray())
            + "</row>";
    }
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(ZorTableRecTestPackage::oneSheet(ZorTableRecTestPackage::worksheet(rows))));
    QElapsedTimer took;
    took.start();
    QVERIFY(workbook.removeRows(1, 1));
    qInfo() << "removing a row under" << kRows << "running totals took" << took.elapsed() << "ms";
    const QStandardItemModel *model = workbook.currentModel();
    QCOMPARE(model->item(1, 2)->data(ZorTableRecFormulaRole).toString(), QStringLiteral("#REF!+B2"));
    QCOMPARE(model->item(2, 2)->data(ZorTableRecFormulaRole).toString(), QStringLiteral("C2+B3"));
    QCOMPARE(model->item(0, 2)->data(Qt::EditRole), QVariant(qlonglong(1)));
    QCOMPARE(model->item(0, 3)->data(Qt::EditRole), QVariant(qlonglong(2)));
    for (int r = 1; r < kRows - 1; ++r)
        QVERIFY2(model->item(r, 2)->data(Qt::EditRole) == QStringLiteral("#REF!"), qPrintable(QString::number(r)));
}

void TestWorkbookModel::rowHeightsFollowRowEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<int>>("rows"); // the rows that are 24 pt high, 0-based
    QTest::newRow("none") << "" << QList<int>{1};
    QTest::newRow("a row inserted above") << "insert 0" << QList<int>{2};
    QTest::newRow("a row inserted below") << "insert 2" << QList<int>{1};
    QTest::newRow("the row removed") << "remove 1" << QList<int>{};
    QTest::newRow("a row above removed") << "remove 0" << QList<int>{0};
}

// Row 2 is 24 points high, in the file, the saved file and after row edits.
void TestWorkbookModel::rowHeightsFollowRowEdits()
{
    QFETCH(QString, edit);
    QFETCH(QList<int>, rows);
    const QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                             "<row r=\"2\" ht=\"24\" customHeight=\"1\"><c r=\"A2\"><v>2</v></c></row>"
                             "<row r=\"3\" ht=\"30\"><c r=\"A3\"><v>3</v></c></row>";
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(ZorTableRecTestPackage::oneSheet(ZorTableRecTestPackage::worksheet(sheet))));
    const int at = edit.section(QLatin1Char(' '), 1).toInt();
    if (edit.startsWith(QLatin1String("insert")))
        QVERIFY(workbook.insertRows(at, 1));
    else if (edit.startsWith(QLatin1String("remove")))
        QVERIFY(workbook.removeRows(at, 1));
    QMap<int, double> expected;
    for (const int row : rows)
        expected.insert(row, 24);
    // A height without customHeight is the program's own fit, not the file's.
    QCOMPARE(workbook.currentRowHeights(), expected);
    ZorTableRecWorkbook reopened;
    QVERIFY(reopened.loadFromData(workbook.saveToData(NoBorders, AutoAlignment)));
    QCOMPARE(reopened.currentRowHeights(), expected);
    QVERIFY(reopened.restoreState(workbook.saveState()));
    QCOMPARE(reopened.currentRowHeights(), expected);
}

QTEST_MAIN(TestWorkbookModel)
#include "test_workbook_model.moc"
