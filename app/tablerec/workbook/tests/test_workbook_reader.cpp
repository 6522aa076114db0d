// Reading xlsx packages: sheet list and paths, cell values, styles, merged
// ranges, widths and the heading grid of recognised tables.

#include "zortablerecworkbook.h"
#include "zortablerectestpackage.h"

#include <zorlogcapture.h>

#include <QBuffer>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ZorTableRecCellSpan)

namespace {

using namespace ZorTableRecTestPackage;

const QString kWorkbook = QStringLiteral("xl/workbook.xml");
const QString kRels = QStringLiteral("xl/_rels/workbook.xml.rels");

QByteArray sharedStrings(const QByteArray &items)
{
    return "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items + "</sst>";
}

QByteArray fiveStrings()
{
    return sharedStrings("<si><t>zero</t></si><si><t>one</t></si><si><r><t>t</t></r><r><rPr><b/></rPr><t>wo</t></r></si>"
                         "<si><t>three</t><rPh><t>ph</t></rPh></si><si><t>four</t></si>");
}

QByteArray styles()
{
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"3\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
           "<font><b val=\"0\"/><i/><sz val=\"14\"/><color rgb=\"FFFF0000\"/><name val=\"Arial\"/></font>"
           "<font><color theme=\"1\"/></font></fonts>"
           "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"
           "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\"/><bgColor rgb=\"FFFF0000\"/></patternFill></fill>"
           "</fills>"
           "<cellXfs count=\"5\"><xf fontId=\"0\" fillId=\"0\"/>"
           "<xf fontId=\"1\" fillId=\"1\"/>"
           "<xf fontId=\"0\" fillId=\"2\"><alignment horizontal=\"center\" vertical=\"top\"/></xf>"
           "<xf fontId=\"2\" fillId=\"0\"><alignment horizontal=\"justify\" vertical=\"bottom\"/></xf>"
           "<xf fontId=\"9\" fillId=\"9\"/></cellXfs></styleSheet>";
}

QStandardItem *itemAt(const ZorTableRecWorkbook &workbook, int row, int column)
{
    return workbook.currentModel() ? workbook.currentModel()->item(row, column) : nullptr;
}

// A first row "", A, B, C and first column "", 1, 2 around the table.
QByteArray headingSheet(const QByteArray &corner = QByteArray(), const QByteArray &letters = "ABC",
                        const QByteArray &numbers = "12")
{
    QByteArray data = "<row r=\"1\">";
    if (!corner.isEmpty())
        data += inlineCell("A1", corner);
    for (int i = 0; i < letters.size(); ++i)
        data += inlineCell(QByteArray(1, char('B' + i)) + "1", QByteArray(1, letters.at(i)));
    data += "</row>";
    for (int i = 0; i < numbers.size(); ++i) {
        const QByteArray row = QByteArray::number(i + 2);
        data += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + QByteArray(1, numbers.at(i)) + "</v></c>"
            + "<c r=\"B" + row + "\" s=\"2\" t=\"inlineStr\"><is><t>x" + row + "</t></is></c>"
            + inlineCell("D" + row, "y" + row) + "</row>";
    }
    return worksheet(data, "<mergeCells><mergeCell ref=\"B2:C3\"/><mergeCell ref=\"A2:A3\"/></mergeCells>",
                     "<cols><col min=\"1\" max=\"1\" width=\"4\"/><col min=\"2\" max=\"4\" width=\"15\"/></cols>");
}

} // namespace

class TestWorkbookReader : public QObject
{
    Q_OBJECT

private slots:
    void firstSheetWithoutPart();
    void sheetFallbacks();
    void relationshipTargets_data();
    void relationshipTargets();
    void values_data();
    void values();
    void droppedReferences();
    void merges_data();
    void merges();
    void columnWidths();
    void outsizedWidthsAndFontsClamped_data();
    void outsizedWidthsAndFontsClamped();
    void cellStyles();
    void parseHexColor_data();
    void parseHexColor();
    void headingDetection_data();
    void headingDetection();
    void headingsStripMovesRangesStylesWidths();
    void failures();
};

void TestWorkbookReader::firstSheetWithoutPart()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(zip({{kWorkbook, workbookPart("<sheet name=\"Lost\" r:id=\"rId1\"/>"
                                                                "<sheet name=\"Kept\" r:id=\"rId2\"/>")},
                                       {kRels, relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                                                 "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>")},
                                       {QStringLiteral("xl/worksheets/sheet2.xml"), worksheet(inlineCell("A1", "k"))}})));
    QCOMPARE(workbook.sheetNames(), (QStringList{QStringLiteral("Lost"), QStringLiteral("Kept")}));
    QVERIFY(workbook.currentSheetName().isEmpty());
    QVERIFY(!workbook.currentModel());
    workbook.setCurrentSheet(QStringLiteral("Kept"));
    QCOMPARE(itemAt(workbook, 0, 0)->text(), QStringLiteral("k"));
}

void TestWorkbookReader::sheetFallbacks()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(zip({{kWorkbook, workbookPart("<sheet name=\"One\" r:id=\"rId1\"/>"
                                                                "<sheet name=\"Two\" r:id=\"rId2\"/><sheet/>")},
                                       {kRels, relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/a.xml\"/>")},
                                       {QStringLiteral("xl/worksheets/a.xml"), worksheet(inlineCell("A1", "a"))},
                                       {QStringLiteral("xl/worksheets/sheet3.xml"), worksheet(inlineCell("B2", "three"))}})));
    QCOMPARE(workbook.sheetNames(),
             (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Sheet3")}));
    QCOMPARE(workbook.sheetPath(QStringLiteral("Two")), QStringLiteral("xl/worksheets/sheet2.xml"));
    QCOMPARE(workbook.sheetPath(QStringLiteral("Sheet3")), QStringLiteral("xl/worksheets/sheet3.xml"));
    workbook.setCurrentSheet(QStringLiteral("Sheet3"));
    QCOMPARE(itemAt(workbook, 1, 1)->text(), QStringLiteral("three"));

    // Without a workbook part the first worksheet part still loads.
    QVERIFY(workbook.loadFromData(zip({{QStringLiteral("/xl\\worksheets/sheet1.xml"), worksheet(inlineCell("A1", "only"))}})));
    QCOMPARE(workbook.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    QCOMPARE(itemAt(workbook, 0, 0)->text(), QStringLiteral("only"));
}

void TestWorkbookReader::relationshipTargets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("relative") << QByteArray("worksheets/sheet2.xml");
    QTest::newRow("absolute") << QByteArray("/xl/worksheets/sheet2.xml");
    QTest::newRow("backslash") << QByteArray("worksheets\\sheet2.xml");
    QTest::newRow("package relative") << QByteArray("xl/worksheets/sheet2.xml");
}

void TestWorkbookReader::relationshipTargets()
{
    QFETCH(QByteArray, target);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(zip({{kWorkbook, workbookPart("<sheet name=\"S\" r:id=\"rId7\"/>")},
                                       {kRels, relationshipsPart("<Relationship Id=\"rId7\" Target=\"" + target + "\"/>")},
                                       {QStringLiteral("xl/worksheets/sheet2.xml"), worksheet(inlineCell("A1", "two"))}})));
    QCOMPARE(workbook.sheetPath(QStringLiteral("S")), QStringLiteral("xl/worksheets/sheet2.xml"));
    QCOMPARE(itemAt(workbook, 0, 0)->text(), QStringLiteral("two"));
}

void TestWorkbookReader::values_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("checkState");
    const QVariant none;
    QTest::newRow("shared string") << QByteArray("<c r=\"A1\" t=\"s\"><v>1</v></c>") << QVariant("one") << none;
    QTest::newRow("rich shared string") << QByteArray("<c r=\"A1\" t=\"s\"><v>2</v></c>") << QVariant("two") << none;
    QTest::newRow("phonetic run joins") << QByteArray("<c r=\"A1\" t=\"s\"><v>3</v></c>") << QVariant("threeph") << none;
    QTest::newRow("shared index 7 of 5") << QByteArray("<c r=\"A1\" t=\"s\"><v>7</v></c>") << QVariant("7") << none;
    QTest::newRow("3") << QByteArray("<c r=\"A1\"><v>3</v></c>") << QVariant(qlonglong(3)) << none;
    QTest::newRow("-3") << QByteArray("<c r=\"A1\" t=\"n\"><v>-3</v></c>") << QVariant(qlonglong(-3)) << none;
    QTest::newRow("2.5") << QByteArray("<c r=\"A1\"><v>2.5</v></c>") << QVariant(2.5) << none;
    QTest::newRow("3.0000000000001") << QByteArray("<c r=\"A1\"><v>3.0000000000001</v></c>")
                                     << QVariant(qlonglong(3)) << none;
    QTest::newRow("1e300 stays a double") << QByteArray("<c r=\"A1\"><v>1e300</v></c>") << QVariant(1e300) << none;
    QTest::newRow("#N/A") << QByteArray("<c r=\"A1\" t=\"e\"><v>#N/A</v></c>") << QVariant("#N/A") << none;
    QTest::newRow("empty v") << QByteArray("<c r=\"A1\"><v></v></c>") << none << none;
    QTest::newRow("no v") << QByteArray("<c r=\"A1\" s=\"0\"/>") << none << none;
    QTest::newRow("b TRUE") << QByteArray("<c r=\"A1\" t=\"b\"><v>TRUE</v></c>") << QVariant(true)
                            << QVariant(int(Qt::Checked));
    QTest::newRow("b 0") << QByteArray("<c r=\"A1\" t=\"b\"><v>0</v></c>") << QVariant(false)
                         << QVariant(int(Qt::Unchecked));
    QTest::newRow("formula text") << QByteArray("<c r=\"A1\" t=\"str\"><f>A2</f><v>12</v></c>") << QVariant("12") << none;
    QTest::newRow("inline runs") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t xml:space=\"preserve\"> b</t></r></is></c>")
                                 << QVariant("a b") << none;
}

void TestWorkbookReader::values()
{
    QFETCH(QByteArray, cell);
    QFETCH(QVariant, value);
    QFETCH(QVariant, checkState);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(worksheet("<row r=\"1\">" + cell + "</row>"),
                                           {{QStringLiteral("xl/sharedStrings.xml"), fiveStrings()}})));
    QStandardItem *item = itemAt(workbook, 0, 0);
    QVERIFY(item);
    const QVariant read = item->data(Qt::EditRole);
    QCOMPARE(read.isValid(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(read.type(), value.type());
        QCOMPARE(read, value);
    }
    QCOMPARE(item->data(Qt::CheckStateRole).toInt(), checkState.toInt());
    QCOMPARE(item->isCheckable(), checkState.isValid());
    QVERIFY(item->isEditable());
}

void TestWorkbookReader::droppedReferences()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(worksheet(inlineCell("A0", "zero") + inlineCell("1A", "swap")
                                                     + "<c t=\"inlineStr\"><is><t>none</t></is></c>"
                                                     + inlineCell("b2", "lower")))));
    const QStandardItemModel *model = workbook.currentModel();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 2);
    QVERIFY(!model->item(0, 0));
    QCOMPARE(model->item(1, 1)->text(), QStringLiteral("lower"));
}

void TestWorkbookReader::merges_data()
{
    QTest::addColumn<QByteArray>("ref");
    QTest::addColumn<QVector<ZorTableRecCellSpan>>("spans");
    using Spans = QVector<ZorTableRecCellSpan>;
    QTest::newRow("B2:D3") << QByteArray("B2:D3") << Spans{{1, 1, 2, 3}};
    QTest::newRow("reversed D3:B2") << QByteArray("D3:B2") << Spans{{1, 1, 2, 3}};
    QTest::newRow("crossed B3:D2") << QByteArray("B3:D2") << Spans{{1, 1, 2, 3}};
    QTest::newRow("single B2") << QByteArray("B2") << Spans{};
    QTest::newRow("three parts") << QByteArray("B2:C3:D4") << Spans{};
    QTest::newRow("bad end") << QByteArray("B2:3C") << Spans{};
}

void TestWorkbookReader::merges()
{
    QFETCH(QByteArray, ref);
    QFETCH(QVector<ZorTableRecCellSpan>, spans);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(
        worksheet(inlineCell("A1", "a"), "<mergeCells count=\"1\"><mergeCell ref=\"" + ref + "\"/></mergeCells>"))));
    QCOMPARE(workbook.currentSpans(), spans);
    // Ranges do not widen the sheet.
    QCOMPARE(workbook.currentModel()->rowCount(), 1);
    QCOMPARE(workbook.currentModel()->columnCount(), 1);
    if (!spans.isEmpty())
        QVERIFY(!workbook.mergeCells(2, 1, 1, 2));
}

void TestWorkbookReader::columnWidths()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(worksheet(
        inlineCell("A1", "a"), QByteArray(),
        "<cols><col min=\"2\" max=\"3\" width=\"12\"/><col min=\"0\" max=\"5\" width=\"9\"/>"
        "<col min=\"4\" max=\"3\" width=\"9\"/><col min=\"5\" max=\"5\" width=\"0\"/></cols>"))));
    QCOMPARE(workbook.currentColumnWidths(), (QVector<double>{0, 12, 12}));
    QCOMPARE(workbook.currentModel()->columnCount(), 3);
}

void TestWorkbookReader::outsizedWidthsAndFontsClamped_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<double>("points");
    // Spreadsheet programs stop at 255 characters and 409 points.
    QTest::newRow("a billion") << QByteArray("1e9") << 1913 << QByteArray("1e9") << 409.0;
    QTest::newRow("near the largest double") << QByteArray("1e308") << 1913 << QByteArray("1e308") << 409.0;
    QTest::newRow("just past the bounds") << QByteArray("255.5") << 1913 << QByteArray("409.5") << 409.0;
    QTest::newRow("tiny") << QByteArray("1e-9") << 0 << QByteArray("1e-9") << 1.0;
    QTest::newRow("ordinary") << QByteArray("20") << 150 << QByteArray("14") << 14.0;
}

void TestWorkbookReader::outsizedWidthsAndFontsClamped()
{
    QFETCH(QByteArray, width);
    QFETCH(int, pixels);
    QFETCH(QByteArray, size);
    QFETCH(double, points);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(
        worksheet("<c r=\"A1\" s=\"0\"><v>1</v></c>", QByteArray(),
                  "<cols><col min=\"1\" max=\"1\" width=\"" + width + "\"/></cols>"),
        {{QStringLiteral("xl/styles.xml"),
          "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts><font><sz val=\""
              + size + "\"/></font></fonts><cellXfs><xf fontId=\"0\"/></cellXfs></styleSheet>"}})));
    QCOMPARE(workbook.currentColumnPixelWidth(0, 1.0), pixels);
    QCOMPARE(itemAt(workbook, 0, 0)->data(Qt::FontRole).value<QFont>().pointSizeF(), points);
}

void TestWorkbookReader::cellStyles()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(
        worksheet("<c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>2</v></c><c r=\"C1\" s=\"3\"><v>3</v></c>"
                  "<c r=\"D1\" s=\"4\"><v>4</v></c><c r=\"E1\" s=\"01\"><v>5</v></c>"),
        {{QStringLiteral("xl/styles.xml"), styles()}})));
    QStandardItem *bold = itemAt(workbook, 0, 0);
    const QFont font = bold->data(Qt::FontRole).value<QFont>();
    QVERIFY(font.bold());
    QVERIFY(font.italic());
    QCOMPARE(font.pointSizeF(), 14.0);
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(bold->data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!bold->data(Qt::BackgroundRole).isValid()); // fill 1 never paints
    QVERIFY(!bold->data(Qt::TextAlignmentRole).isValid());

    QStandardItem *filled = itemAt(workbook, 0, 1);
    QCOMPARE(filled->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(filled->data(Qt::BackgroundRole).value<QBrush>().style(), Qt::SolidPattern);
    QCOMPARE(filled->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignTop));
    QVERIFY(!filled->data(Qt::ForegroundRole).isValid());

    QStandardItem *themed = itemAt(workbook, 0, 2);
    QVERIFY(themed->data(Qt::FontRole).isValid());
    QVERIFY(!themed->data(Qt::ForegroundRole).isValid()); // theme colours are not read
    QCOMPARE(themed->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignBottom));

    QVERIFY(!itemAt(workbook, 0, 3)->data(Qt::FontRole).isValid());
    QVERIFY(!itemAt(workbook, 0, 4)->data(Qt::FontRole).isValid());
    QCOMPARE(workbook.cellStyleIds(workbook.currentSheetName()).value(qMakePair(0, 4)), QStringLiteral("01"));
}

void TestWorkbookReader::parseHexColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("ARGB blue") << "FF0000FF" << QColor(Qt::blue);
    QTest::newRow("RGB green, spaced") << " 00FF00 " << QColor(Qt::green);
    QTest::newRow("seven characters") << "#ABCDEF" << QColor();
    QTest::newRow("five characters") << "12345" << QColor();
    QTest::newRow("not hex") << "GGGGGG" << QColor();
}

void TestWorkbookReader::parseHexColor()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QCOMPARE(ZorTableRecWorkbook::parseHexColor(text), color);
}

void TestWorkbookReader::headingDetection_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("how"); // 0 bytes, 1 file, 2 state bytes, 3 our own package as bytes
    QTest::addColumn<bool>("stripped");
    QTest::newRow("from bytes") << headingSheet() << 0 << true;
    QTest::newRow("from a file") << headingSheet() << 1 << true;
    QTest::newRow("lower-case letters") << headingSheet(QByteArray(), "ab") << 0 << true;
    QTest::newRow("state bytes") << headingSheet() << 2 << false;
    QTest::newRow("our own package") << headingSheet() << 3 << false;
    QTest::newRow("rows 1, 3") << headingSheet(QByteArray(), "ABC", "13") << 0 << false;
    QTest::newRow("one letter") << headingSheet(QByteArray(), "A", "12") << 0 << false;
    QTest::newRow("letters skip one") << headingSheet(QByteArray(), "ABD") << 0 << false;
    QTest::newRow("text in the corner") << headingSheet("Item") << 0 << false;
}

void TestWorkbookReader::headingDetection()
{
    QFETCH(QByteArray, sheet);
    QFETCH(int, how);
    QFETCH(bool, stripped);
    const QByteArray package = oneSheet(sheet, {}, how == 3 ? ZorTableRecWorkbook::packageMarker() : QByteArray());
    ZorTableRecWorkbook workbook;
    if (how == 1) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("table.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(package);
        file.close();
        QVERIFY(workbook.loadFromFile(path));
    } else if (how == 2) {
        QVERIFY(workbook.restoreState(package));
    } else {
        QVERIFY(workbook.loadFromData(package));
    }
    QCOMPARE(workbook.currentModel()->rowCount(), stripped ? 2 : 3);
    QCOMPARE(itemAt(workbook, stripped ? 0 : 1, stripped ? 0 : 1)->text(), QStringLiteral("x2"));
}

void TestWorkbookReader::headingsStripMovesRangesStylesWidths()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(headingSheet())));
    QCOMPARE(workbook.currentModel()->rowCount(), 2);
    QCOMPARE(workbook.currentModel()->columnCount(), 3);
    QCOMPARE(workbook.currentSpans(), (QVector<ZorTableRecCellSpan>{{0, 0, 2, 2}}));
    QCOMPARE(workbook.cellStyleIds(workbook.currentSheetName()).value(qMakePair(0, 0)), QStringLiteral("2"));
    QCOMPARE(workbook.currentColumnWidths(), (QVector<double>{15, 15, 15}));
    QCOMPARE(workbook.currentModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));

    // A package this workbook wrote keeps a first row and column that look like headings.
    const QByteArray saved = workbook.saveToData(NoBorders, AutoAlignment);
    QVERIFY(workbook.restoreState(oneSheet(headingSheet())));
    QVERIFY(workbook.loadFromData(workbook.saveToData(NoBorders, AutoAlignment)));
    QCOMPARE(workbook.currentModel()->rowCount(), 3);
    QCOMPARE(workbook.currentModel()->columnCount(), 4);
    QVERIFY(workbook.loadFromData(saved));
    QCOMPARE(workbook.currentModel()->rowCount(), 2);
}

void TestWorkbookReader::failures()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(oneSheet(worksheet(inlineCell("A1", "kept")))));
    QVERIFY(!workbook.loadFromDevice(nullptr, true));
    QVERIFY(!workbook.isEmpty());
    {
        ZorLogCapture log;
        QVERIFY(!workbook.loadFromFile(QStringLiteral("/nonexistent/secret-name.xlsx")));
        QVERIFY(!workbook.isEmpty());
        QCOMPARE(log.count(QStringLiteral("[ZorTableRecWorkbook::loadFromFile] Failed to open xlsx file")), 1);
        QCOMPARE(log.count(QStringLiteral("secret-name")), 0);
    }
    {
        ZorLogCapture log;
        QVERIFY(!workbook.loadFromData(QByteArrayLiteral("this is no zip archive")));
        QVERIFY(workbook.isEmpty());
        QCOMPARE(log.count(QStringLiteral("[ZorTableRecWorkbook::loadFromDevice] Invalid xlsx zip package")), 1);
    }
    // An archive without a worksheet keeps its parts but loads no sheet.
    QVERIFY(!workbook.loadFromData(zip({{QStringLiteral("docProps/app.xml"), QByteArrayLiteral("<Properties/>")}})));
    QVERIFY(workbook.isEmpty());
    QCOMPARE(workbook.parts().keys(), QStringList{QStringLiteral("docProps/app.xml")});
    // Malformed XML: what came before the fault is used.
    QVERIFY(workbook.loadFromData(oneSheet(worksheet(inlineCell("A1", "before") + "<c r=\"B1\"><v>1</v></x>"
                                                     + inlineCell("C1", "after")))));
    QCOMPARE(itemAt(workbook, 0, 0)->text(), QStringLiteral("before"));
    QCOMPARE(workbook.currentModel()->columnCount(), 2);
}

QTEST_MAIN(TestWorkbookReader)
#include "test_workbook_reader.moc"
