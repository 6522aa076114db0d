// The worksheet part: dimension, fitted widths, cells with values and
// formats, border masks and merged ranges, whole or for a rectangle.

#include "zortablerecsheetxml.h"
#include "zortablerecstyles.h"
#include "zortablerecworkbook.h"
#include "zortablerectestpackage.h"

#include <QDomDocument>
#include <QStandardItem>
#include <QtTest>

namespace {

using namespace ZorTableRecTestPackage;

struct Cell
{
    QString s;
    QString t;
    QString value;
};

// What a worksheet part says, read back.
struct Sheet
{
    QString dimension;
    QStringList widths;
    QStringList rows;
    QMap<QString, Cell> cells;
    QStringList merges;
    bool hasCols = false;
    bool hasMergeCells = false;

    explicit Sheet(const QByteArray &bytes)
    {
        QDomDocument document;
        if (!document.setContent(bytes, false))
            return;
        const QDomElement root = document.documentElement();
        dimension = root.firstChildElement(QStringLiteral("dimension")).attribute(QStringLiteral("ref"));
        hasCols = !root.firstChildElement(QStringLiteral("cols")).isNull();
        for (QDomElement col = root.firstChildElement(QStringLiteral("cols")).firstChildElement(); !col.isNull();
             col = col.nextSiblingElement())
            widths << col.attribute(QStringLiteral("min")) + QLatin1Char('=') + col.attribute(QStringLiteral("width"));
        for (QDomElement row = root.firstChildElement(QStringLiteral("sheetData")).firstChildElement(); !row.isNull();
             row = row.nextSiblingElement()) {
            rows << row.attribute(QStringLiteral("r"));
            for (QDomElement c = row.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const QDomElement v = c.firstChildElement(QStringLiteral("v"));
                const QString text = v.isNull() ? c.firstChildElement(QStringLiteral("is")).text() : v.text();
                cells.insert(c.attribute(QStringLiteral("r")),
                             {c.attribute(QStringLiteral("s")), c.attribute(QStringLiteral("t")), text});
            }
        }
        const QDomElement mergeCells = root.firstChildElement(QStringLiteral("mergeCells"));
        hasMergeCells = !mergeCells.isNull();
        for (QDomElement m = mergeCells.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
            merges << m.attribute(QStringLiteral("ref"));
    }
};

// A sheet of rows x columns whose cells hold "r,c" (or are left empty), the
// cells of row 0 formatted "3".
void loadGrid(ZorTableRecWorkbook *workbook, int rows, int columns, bool filled = true,
              const QByteArray &after = QByteArray(), const QByteArray &before = QByteArray())
{
    QByteArray data;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QByteArray reference = cellReference(r + 1, c + 1).toUtf8();
            const QByteArray style = r == 0 ? " s=\"3\"" : "";
            if (filled)
                data += "<c r=\"" + reference + "\"" + style + " t=\"inlineStr\"><is><t>" + QByteArray::number(r) + ","
                    + QByteArray::number(c) + "</t></is></c>";
            else if (r == rows - 1 && c == columns - 1)
                data += "<c r=\"" + reference + "\"/>";
        }
    }
    QVERIFY(workbook->restoreState(oneSheet(worksheet(data, after, before))));
}

ZorTableRecBorderStyleIds newStyleIds(ZorTableRecContentAlignment alignment = AutoAlignment)
{
    ZorTableRecBorderStyleIds ids;
    createDefaultStyleSheet(&ids, alignment);
    return ids;
}

QByteArray whole(const ZorTableRecWorkbook &workbook, ZorTableRecBorderStyle border = NoBorders,
                 const ZorTableRecBorderStyleIds &ids = {}, bool keep = false)
{
    return workbook.generateSheetData(workbook.currentSheetName(), 0, -1, 0, -1, border, ids, AutoAlignment, keep);
}

} // namespace

class TestWorkbookSheet : public QObject
{
    Q_OBJECT

private slots:
    void wholeSheet();
    void rectangleMovedToA1();
    void bounds_data();
    void bounds();
    void oneEmptyCell();
    void outerBorder_data();
    void outerBorder();
    void allBorders();
    void alignmentFormats();
    void mergesClipped();
    void valueTypes();
    void widths_data();
    void widths();
    void styledEmptyCells();
    void forbiddenCharacters_data();
    void forbiddenCharacters();
    void cellReferences_data();
    void cellReferences();
};

void TestWorkbookSheet::wholeSheet()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 3, 2);
    const QByteArray bytes = whole(workbook);
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<dimension ref=\"A1:B3\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                             "<sheetFormatPr defaultRowHeight=\"15\"/><cols>"));
    const Sheet sheet(bytes);
    QCOMPARE(sheet.rows, (QStringList{"1", "2", "3"}));
    QCOMPARE(sheet.cells.keys(), (QStringList{"A1", "A2", "A3", "B1", "B2", "B3"}));
    QCOMPARE(sheet.cells.value("B3").value, QStringLiteral("2,1"));
    QCOMPARE(sheet.cells.value("B1").s, QStringLiteral("3"));
    QVERIFY(sheet.cells.value("B2").s.isEmpty());
    QVERIFY(workbook.generateSheetData(QStringLiteral("Missing"), 0, -1, 0, -1, NoBorders, {}, AutoAlignment, false)
                .isEmpty());
}

void TestWorkbookSheet::rectangleMovedToA1()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 5, 3);
    const Sheet sheet(workbook.generateSheetData(workbook.currentSheetName(), 2, 4, 1, 2, NoBorders, {},
                                                 AutoAlignment, false));
    QCOMPARE(sheet.dimension, QStringLiteral("A1:B3"));
    QCOMPARE(sheet.rows, (QStringList{"1", "2", "3"}));
    QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("2,1"));
    QCOMPARE(sheet.cells.value("B3").value, QStringLiteral("4,2"));
    QCOMPARE(sheet.cells.size(), 6);
    QCOMPARE(sheet.widths, (QStringList{"1=8.43", "2=8.43"}));
}

void TestWorkbookSheet::bounds_data()
{
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<QString>("firstCell");
    // A 4 x 3 sheet.
    QTest::newRow("last row past the model") << 1 << 99 << 0 << 2 << "A1:C3" << "1,0";
    QTest::newRow("last row below the first") << 2 << 0 << 0 << 2 << "A1:C2" << "2,0";
    QTest::newRow("negative first row") << -5 << 1 << 1 << 1 << "A1:A2" << "0,1";
    QTest::newRow("first row past the model") << 10 << -1 << 0 << -1 << "A1:C1" << "3,0";
    QTest::newRow("negative first column") << 0 << 0 << -1 << 0 << "A1:A1" << "0,0";
}

void TestWorkbookSheet::bounds()
{
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    QFETCH(QString, dimension);
    QFETCH(QString, firstCell);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 4, 3);
    const Sheet sheet(workbook.generateSheetData(workbook.currentSheetName(), firstRow, lastRow, firstColumn,
                                                 lastColumn, NoBorders, {}, AutoAlignment, false));
    QCOMPARE(sheet.dimension, dimension);
    QCOMPARE(sheet.cells.value("A1").value, firstCell);
}

void TestWorkbookSheet::oneEmptyCell()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.restoreState(oneSheet(worksheet(QByteArray()))));
    const QByteArray bytes = whole(workbook);
    QVERIFY(bytes.contains("<dimension ref=\"A1:A1\"/>"));
    QVERIFY(bytes.contains("<cols><col min=\"1\" max=\"1\" width=\"8.43\" customWidth=\"1\"/></cols><sheetData/></worksheet>"));
    QVERIFY(!bytes.contains("mergeCells"));
}

void TestWorkbookSheet::outerBorder_data()
{
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QMap<QString, QString>>("masks");
    using Masks = QMap<QString, QString>;
    // An empty 4 x 3 sheet: the border cells are written all the same.
    QTest::newRow("one cell") << 0 << 0 << QStringList{"1"} << Masks{{"A1", "15"}};
    QTest::newRow("one row") << 0 << 2 << QStringList{"1"} << Masks{{"A1", "13"}, {"B1", "12"}, {"C1", "14"}};
    QTest::newRow("one column") << 2 << 0 << QStringList{"1", "2", "3"} << Masks{{"A1", "7"}, {"A2", "3"}, {"A3", "11"}};
    QTest::newRow("taller range") << 3 << 2 << QStringList{"1", "2", "3", "4"}
                                  << Masks{{"A1", "5"}, {"B1", "4"}, {"C1", "6"}, {"A2", "1"}, {"C2", "2"},
                                           {"A3", "1"}, {"C3", "2"}, {"A4", "9"}, {"B4", "8"}, {"C4", "10"}};
}

void TestWorkbookSheet::outerBorder()
{
    QFETCH(int, lastRow);
    QFETCH(int, lastColumn);
    QFETCH(QStringList, rows);
    using Masks = QMap<QString, QString>;
    QFETCH(Masks, masks);
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 4, 3, false);
    const Sheet sheet(workbook.generateSheetData(workbook.currentSheetName(), 0, lastRow, 0, lastColumn, OuterBorder,
                                                 newStyleIds(), AutoAlignment, false));
    QCOMPARE(sheet.rows, rows);
    Masks written;
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        written.insert(it.key(), it.value().s);
    QCOMPARE(written, masks);
}

void TestWorkbookSheet::allBorders()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 3, 3, false);
    const Sheet sheet(whole(workbook, AllCellBorders, newStyleIds()));
    QCOMPARE(sheet.cells.size(), 9);
    for (const Cell &cell : sheet.cells)
        QCOMPARE(cell.s, QStringLiteral("15"));
    // Without border formats the style asks for nothing.
    QCOMPARE(Sheet(whole(workbook, AllCellBorders, {})).cells.size(), 0);
}

void TestWorkbookSheet::alignmentFormats()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 2, 2);
    ZorTableRecBorderStyleIds ids = newStyleIds(CenterAlignment);
    ids.alignmentXfByStyle.insert(QStringLiteral("3"), QStringLiteral("40"));
    const Sheet sheet(workbook.generateSheetData(workbook.currentSheetName(), 0, -1, 0, -1, NoBorders, ids,
                                                 CenterAlignment, false));
    QCOMPARE(sheet.cells.value("A1").s, QStringLiteral("40"));
    QCOMPARE(sheet.cells.value("A2").s, QStringLiteral("16"));
    // Border variants win over alignment copies; a cell without one takes the plain format.
    ids.styleBorderXfs.insert(QStringLiteral("3"), {{15, QStringLiteral("50")}});
    const Sheet bordered(workbook.generateSheetData(workbook.currentSheetName(), 0, -1, 0, -1, AllCellBorders, ids,
                                                    CenterAlignment, false));
    QCOMPARE(bordered.cells.value("A1").s, QStringLiteral("50"));
    QCOMPARE(bordered.cells.value("A2").s, QStringLiteral("15"));
}

void TestWorkbookSheet::mergesClipped()
{
    ZorTableRecWorkbook workbook;
    loadGrid(&workbook, 6, 6, true,
             "<mergeCells><mergeCell ref=\"A1:C3\"/><mergeCell ref=\"E5:F6\"/><mergeCell ref=\"A5:B6\"/>"
             "<mergeCell ref=\"D2:D3\"/></mergeCells>");
    // Rows 1 to 4 and columns 1 to 4 (0-based): A1:C3 is clipped to B2:C3, E5:F6 and A5:B6
    // shrink to one cell and are dropped, D2:D3 moves along.
    const Sheet sheet(workbook.generateSheetData(workbook.currentSheetName(), 1, 4, 1, 4, NoBorders, {},
                                                 AutoAlignment, false));
    QCOMPARE(sheet.merges, (QStringList{"A1:B2", "C1:C2"}));
    const Sheet full(whole(workbook));
    QCOMPARE(full.merges, (QStringList{"A1:C3", "E5:F6", "A5:B6", "D2:D3"}));
}

void TestWorkbookSheet::valueTypes()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.restoreState(oneSheet(worksheet(QByteArray()))));
    QStandardItemModel *model = workbook.currentModel();
    model->setColumnCount(7);
    model->setItem(0, 0, new QStandardItem(QStringLiteral("12")));
    auto *number = new QStandardItem;
    number->setData(12, Qt::EditRole);
    model->setItem(0, 1, number);
    auto *checked = new QStandardItem(QStringLiteral("12"));
    checked->setCheckable(true);
    checked->setCheckState(Qt::Checked);
    model->setItem(0, 2, checked);
    auto *fraction = new QStandardItem;
    fraction->setData(0.1, Qt::EditRole);
    model->setItem(0, 3, fraction);
    auto *big = new QStandardItem;
    big->setData(qlonglong(1) << 40, Qt::EditRole);
    model->setItem(0, 4, big);
    auto *unchecked = new QStandardItem;
    unchecked->setCheckable(true);
    unchecked->setCheckState(Qt::Unchecked);
    model->setItem(0, 5, unchecked);
    model->setItem(0, 6, new QStandardItem(QStringLiteral("<b>&amp;")));
    const QByteArray bytes = whole(workbook);
    QVERIFY(bytes.contains("<c r=\"A1\" t=\"inlineStr\"><is><t>12</t></is></c>"));
    QVERIFY(bytes.contains("<c r=\"B1\"><v>12</v></c>"));
    QVERIFY(bytes.contains("<c r=\"C1\" t=\"b\"><v>1</v></c>"));
    QVERIFY(bytes.contains("<c r=\"D1\"><v>0.1</v></c>"));
    QVERIFY(bytes.contains("<c r=\"E1\"><v>1099511627776</v></c>"));
    QVERIFY(bytes.contains("<c r=\"F1\" t=\"b\"><v>0</v></c>"));
    QVERIFY(bytes.contains("<t>&lt;b&gt;&amp;amp;</t>"));
}

void TestWorkbookSheet::widths_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<double>("recorded");
    QTest::addColumn<QString>("width");
    QTest::newRow("empty column") << QStringList{} << 0.0 << "8.43";
    QTest::newRow("3 ASCII") << QStringList{"abc"} << 0.0 << "8.43";
    QTest::newRow("7 ASCII") << QStringList{"abcdefg"} << 0.0 << "9";
    QTest::newRow("2 CJK count 4") << QStringList{QString::fromUtf8("表格")} << 0.0 << "8.43";
    QTest::newRow("5 CJK count 10") << QStringList{QString::fromUtf8("表格识别结")} << 0.0 << "12";
    QTest::newRow("two lines, the longer counts") << QStringList{"abcdefghij\nab", "abc\r\nabcdefghijk"} << 0.0 << "13";
    QTest::newRow("100 characters") << QStringList{QString(100, QLatin1Char('x'))} << 0.0 << "80";
    QTest::newRow("recorded 5") << QStringList{"abcdefg"} << 5.0 << "9";
    QTest::newRow("recorded 120") << QStringList{"abc"} << 120.0 << "80";
    QTest::newRow("recorded 20") << QStringList{"abc"} << 20.0 << "20";
    QTest::newRow("recorded 12.5") << QStringList{} << 12.5 << "12.5";
}

void TestWorkbookSheet::widths()
{
    QFETCH(QStringList, texts);
    QFETCH(double, recorded);
    QFETCH(QString, width);
    QByteArray data;
    for (int i = 0; i < texts.size(); ++i)
        data += inlineCell("A" + QByteArray::number(i + 1), texts.at(i).toUtf8());
    const QByteArray cols = recorded > 0
        ? "<cols><col min=\"1\" max=\"1\" width=\"" + QByteArray::number(recorded) + "\"/></cols>"
        : QByteArray();
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.restoreState(oneSheet(worksheet(data, QByteArray(), cols))));
    QCOMPARE(Sheet(whole(workbook)).widths, QStringList{QStringLiteral("1=") + width});
}

void TestWorkbookSheet::styledEmptyCells()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.restoreState(oneSheet(worksheet("<c r=\"A1\" s=\"4\"/>" + inlineCell("B2", "x")))));
    const Sheet dropped(whole(workbook, NoBorders, {}, false));
    QCOMPARE(dropped.cells.keys(), QStringList{"B2"});
    QCOMPARE(dropped.rows, QStringList{"2"});
    const Sheet kept(whole(workbook, NoBorders, {}, true));
    QCOMPARE(kept.cells.keys(), (QStringList{"A1", "B2"}));
    QCOMPARE(kept.cells.value("A1").s, QStringLiteral("4"));
}

void TestWorkbookSheet::forbiddenCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("controls") << QStringLiteral("a\x01" "b\x1f" "c") << QStringLiteral("abc");
    QTest::newRow("tab, line feed, return kept") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    QTest::newRow("U+FFFE and U+FFFF") << QString::fromUtf16(u"x\uFFFEy\uFFFFz") << QStringLiteral("xyz");
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + QStringLiteral("end") << QStringLiteral("end");
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDE00) << QStringLiteral("a");
    QTest::newRow("pair kept") << QString::fromUtf8("smile \xF0\x9F\x98\x80") << QString::fromUtf8("smile \xF0\x9F\x98\x80");
}

void TestWorkbookSheet::forbiddenCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(zorTableRecXmlText(text), written);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.restoreState(oneSheet(worksheet(QByteArray()))));
    workbook.currentModel()->setItem(0, 0, new QStandardItem(text));
    const QByteArray bytes = whole(workbook);
    QXmlStreamReader check(bytes);
    while (!check.atEnd())
        check.readNext();
    QVERIFY2(!check.hasError(), qPrintable(check.errorString()));
    // The text reads back as written, a carriage return included.
    QVERIFY(workbook.restoreState(oneSheet(bytes)));
    QCOMPARE(workbook.currentModel()->item(0, 0)->text(), written);
}

void TestWorkbookSheet::cellReferences_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("reference");
    QTest::newRow("B3") << 3 << 2 << "B3";
    QTest::newRow("AA1") << 1 << 27 << "AA1";
    QTest::newRow("column 0") << 4 << 0 << "A4";
    QTest::newRow("negative column") << 4 << -2 << "A4";
}

void TestWorkbookSheet::cellReferences()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, reference);
    QCOMPARE(cellReference(row, column), reference);
}

QTEST_MAIN(TestWorkbookSheet)
#include "test_workbook_sheet.moc"
