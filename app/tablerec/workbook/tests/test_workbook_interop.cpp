// Other spreadsheet programs and ours: openpyxl reads what we write (values,
// merges, widths, borders, alignment), and we read what openpyxl made.

#include "zortablerecnumberformat.h"
#include "zortablerecworkbook.h"
#include "zortablerectestpackage.h"
#include "zortesttime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(ZORBEL_TEST_DATA_DIR "/openpyxl_made.xlsx");

// What openpyxl reads from a file, as the interop script prints it.
QJsonObject openpyxlRead(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral(ZORBEL_OPENPYXL_PYTHON),
                 {QStringLiteral(ZORBEL_WORKBOOK_INTEROP_SCRIPT), QStringLiteral("read"), path});
    if (!python.waitForFinished(zorTestCeiling(60000)) || python.exitCode() != 0) {
        qWarning().noquote() << "openpyxl failed:" << python.readAllStandardError();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonObject cellOf(const QJsonObject &read, const QString &sheet, const QString &reference)
{
    return read.value(QStringLiteral("content")).toObject().value(sheet).toObject().value(QStringLiteral("cells"))
        .toObject().value(reference).toObject();
}

QJsonObject sheetOf(const QJsonObject &read, const QString &sheet)
{
    return read.value(QStringLiteral("content")).toObject().value(sheet).toObject();
}

QString borderOf(const QJsonObject &cell)
{
    QStringList sides;
    for (const QJsonValue &side : cell.value(QStringLiteral("border")).toArray())
        sides << (side.isNull() ? QStringLiteral("-") : side.toArray().at(0).toString() + QLatin1Char(':') + side.toArray().at(1).toString());
    return sides.join(QLatin1Char(' '));
}

// Every sheet of a file as LibreOffice Calc computes it, one CSV text per
// sheet name; empty when LibreOffice could not convert it.
QMap<QString, QString> libreOfficeSheets(const QString &soffice, const QString &path, const QStringList &sheets)
{
    QTemporaryDir dir;
    QProcess office;
    // A profile of its own, so a running LibreOffice of the user is not asked;
    // the last option exports every sheet to a file of its own.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                           QStringLiteral("--outdir"), dir.path(), path});
    office.waitForFinished(zorTestCeiling(120000));
    QMap<QString, QString> texts;
    for (const QString &sheet : sheets) {
        QFile csv(dir.filePath(QFileInfo(path).completeBaseName() + QLatin1Char('-') + sheet + QStringLiteral(".csv")));
        if (!csv.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "LibreOffice wrote no" << sheet << office.readAllStandardError();
            return {};
        }
        texts.insert(sheet, QString::fromUtf8(csv.readAll()));
    }
    return texts;
}

// The value LibreOffice computed for "B6" in a sheet's CSV text.
QString csvCell(const QString &csv, const QString &reference)
{
    int row = 0;
    int column = 0;
    if (!ZorTableRecWorkbook::parseCellReference(reference, &row, &column))
        return QStringLiteral("(bad reference)");
    const QStringList rows = csv.split(QLatin1Char('\n'));
    if (row > rows.size())
        return QString();
    const QStringList cells = rows.at(row - 1).trimmed().split(QLatin1Char(','));
    return column <= cells.size() ? cells.at(column - 1) : QString();
}

const QString kThin = QStringLiteral("thin:FF808080");
const QString kAllThin = QStringList{kThin, kThin, kThin, kThin}.join(QLatin1Char(' '));

} // namespace

class TestWorkbookInterop : public QObject
{
    Q_OBJECT

private slots:
    void openpyxlWorkbookLoads();
    void openpyxlReadsAllBordersCentred();
    void openpyxlReadsOuterBorderLeft();
    void openpyxlReadsRange();
    void formatsAndFormulasRoundTrip();
    void libreOfficeFormatsWithLiteralText_data();
    void libreOfficeFormatsWithLiteralText();
    void rowAndColumnEditsMoveReferences_data();
    void rowAndColumnEditsMoveReferences();

private:
    QTemporaryDir m_folder;
};

void TestWorkbookInterop::openpyxlWorkbookLoads()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromFile(kFixture));
    QCOMPARE(workbook.sheetNames(), (QStringList{QStringLiteral("Table"), QStringLiteral("Notes")}));
    const QStandardItemModel *model = workbook.currentModel();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->columnCount(), 3);
    const QStandardItem *name = model->item(0, 0);
    QCOMPARE(name->text(), QStringLiteral("Name"));
    QVERIFY(name->data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(name->data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    QCOMPARE(name->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(model->item(0, 1)->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignTop));
    QCOMPARE(model->item(2, 0)->text(), QStringLiteral("Fresh pears")); // rich text runs joined
    QCOMPARE(model->item(1, 1)->data(Qt::EditRole), QVariant(qlonglong(3)));
    QCOMPARE(model->item(1, 2)->data(Qt::EditRole), QVariant(0.25));
    QCOMPARE(model->item(2, 2)->data(Qt::EditRole), QVariant(true));
    QCOMPARE(model->item(2, 2)->checkState(), Qt::Checked);
    QCOMPARE(workbook.currentSpans(), (QVector<ZorTableRecCellSpan>{{3, 0, 1, 3}}));
    QCOMPARE(workbook.currentColumnWidths(), (QVector<double>{20, 11.5}));
    workbook.setCurrentSheet(QStringLiteral("Notes"));
    QCOMPARE(workbook.currentModel()->item(0, 0)->text(), QStringLiteral("note"));
}

void TestWorkbookInterop::openpyxlReadsAllBordersCentred()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromFile(kFixture));
    QVERIFY(workbook.insertRows(1, 1));
    workbook.currentModel()->setItem(1, 0, new QStandardItem(QStringLiteral("inserted <&> text")));
    auto *number = new QStandardItem;
    number->setData(-2.5, Qt::EditRole);
    workbook.currentModel()->setItem(1, 1, number);
    QVERIFY(workbook.mergeCells(0, 1, 1, 2));
    const QString path = m_folder.filePath(QStringLiteral("all.xlsx"));
    QVERIFY(workbook.saveToFile(path, AllCellBorders, CenterAlignment));

    const QJsonObject read = openpyxlRead(path);
    QCOMPARE(read.value(QStringLiteral("sheets")).toArray().size(), 2);
    const QString table = QStringLiteral("Table");
    QCOMPARE(cellOf(read, table, "A1").value("value").toString(), QStringLiteral("Name"));
    QCOMPARE(cellOf(read, table, "A2").value("value").toString(), QStringLiteral("inserted <&> text"));
    QCOMPARE(cellOf(read, table, "B2").value("value").toDouble(), -2.5);
    QCOMPARE(cellOf(read, table, "B3").value("type").toString(), QStringLiteral("int"));
    QCOMPARE(cellOf(read, table, "B3").value("value").toInt(), 3);
    QCOMPARE(cellOf(read, table, "C4").value("type").toString(), QStringLiteral("bool"));
    QCOMPARE(cellOf(read, table, "A4").value("value").toString(), QStringLiteral("Fresh pears"));
    const QJsonArray merges = sheetOf(read, table).value("merges").toArray();
    QCOMPARE(merges.toVariantList(), (QVariantList{QStringLiteral("A5:C5"), QStringLiteral("B1:C1")}));
    const QJsonObject widths = sheetOf(read, table).value("widths").toObject();
    QCOMPARE(widths.value("A").toDouble(), 20.0);
    QCOMPARE(widths.value("B").toDouble(), 11.5);
    QCOMPARE(widths.value("C").toDouble(), 8.43);
    for (const char *reference : {"A1", "B1", "C3", "A5"}) {
        const QJsonObject cell = cellOf(read, table, reference);
        QVERIFY2(borderOf(cell) == kAllThin, reference);
        QCOMPARE(cell.value("horizontal").toString(), QStringLiteral("center"));
    }
    // openpyxl gives the covered cells of a merged range the sides of the range's edge.
    QCOMPARE(borderOf(cellOf(read, table, "C5")), "- " + kThin + " " + kThin + " " + kThin);
    QCOMPARE(cellOf(read, QStringLiteral("Notes"), "A1").value("horizontal").toString(), QStringLiteral("center"));
}

void TestWorkbookInterop::openpyxlReadsOuterBorderLeft()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromFile(kFixture));
    const QString path = m_folder.filePath(QStringLiteral("outer.xlsx"));
    QVERIFY(workbook.saveToFile(path, OuterBorder, LeftAlignment));
    const QJsonObject read = openpyxlRead(path);
    const QString table = QStringLiteral("Table");
    QCOMPARE(borderOf(cellOf(read, table, "A1")), kThin + " - " + kThin + " -");
    QCOMPARE(borderOf(cellOf(read, table, "B1")), "- - " + kThin + " -");
    QCOMPARE(borderOf(cellOf(read, table, "C4")), "- " + kThin + " - " + kThin);
    QCOMPARE(borderOf(cellOf(read, table, "B2")), QStringLiteral("- - - -"));
    QCOMPARE(cellOf(read, table, "B2").value("horizontal").toString(), QStringLiteral("left"));
    QCOMPARE(cellOf(read, table, "B2").value("value").toInt(), 3);
}

void TestWorkbookInterop::openpyxlReadsRange()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromFile(kFixture));
    const QString path = m_folder.filePath(QStringLiteral("range.xlsx"));
    QVERIFY(workbook.saveCurrentRangeToFile(path, 1, 2, 1, 2, AllCellBorders, RightAlignment));
    const QJsonObject read = openpyxlRead(path);
    const QString table = QStringLiteral("Table");
    QCOMPARE(sheetOf(read, table).value("cells").toObject().keys(), (QStringList{"A1", "A2", "B1", "B2"}));
    QCOMPARE(cellOf(read, table, "A1").value("value").toInt(), 3);
    QCOMPARE(cellOf(read, table, "B1").value("value").toDouble(), 0.25);
    QCOMPARE(cellOf(read, table, "A2").value("value").toInt(), 12);
    QCOMPARE(cellOf(read, table, "B2").value("value").toBool(), true);
    QCOMPARE(cellOf(read, table, "B2").value("horizontal").toString(), QStringLiteral("right"));
    QCOMPARE(borderOf(cellOf(read, table, "A2")), kAllThin);
    QVERIFY(sheetOf(read, table).value("merges").toArray().isEmpty());
}

// Dates and percentages show in their number format; formulas keep their
// text and last value through a load and a save, and one without a value
// shows its text; typed numbers are saved as numbers, digits typed as text
// stay text. openpyxl reads the saved file back.
void TestWorkbookInterop::formatsAndFormulasRoundTrip()
{
    const QString made = m_folder.filePath(QStringLiteral("formats.xlsx"));
    QProcess python;
    python.start(QStringLiteral(ZORBEL_OPENPYXL_PYTHON),
                 {QStringLiteral(ZORBEL_WORKBOOK_INTEROP_SCRIPT), QStringLiteral("make-formats"), made});
    QVERIFY(python.waitForFinished(zorTestCeiling(60000)));
    QCOMPARE(python.exitCode(), 0);

    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromFile(made));
    QStandardItemModel *model = workbook.currentModel();
    const auto shown = [model](int row, int column) {
        const QModelIndex index = model->index(row, column);
        return zorTableRecCellText(index.data(Qt::EditRole), index.data(ZorTableRecFormulaRole).toString(),
                                   index.data(ZorTableRecNumberFormatRole).toString(), QLocale::c());
    };
    QCOMPARE(shown(0, 0), QStringLiteral("2024-05-06"));
    QCOMPARE(shown(1, 0), QStringLiteral("12%"));
    QCOMPARE(shown(2, 0), QStringLiteral("=SUM(B1:B2)"));
    QCOMPARE(shown(0, 2), QStringLiteral("6"));
    QCOMPARE(shown(1, 2), QStringLiteral("007"));

    model->setItem(0, 3, new QStandardItem);
    model->item(0, 3)->setData(ZorTableRecWorkbook::valueFromTypedText(QStringLiteral("15"), QLocale::c()), Qt::EditRole);
    model->setItem(1, 3, new QStandardItem);
    model->item(1, 3)->setData(ZorTableRecWorkbook::valueFromTypedText(QStringLiteral("007"), QLocale::c()), Qt::EditRole);
    const QString saved = m_folder.filePath(QStringLiteral("formats-saved.xlsx"));
    QVERIFY(workbook.saveToFile(saved, NoBorders, AutoAlignment));

    const QJsonObject read = openpyxlRead(saved);
    const auto cell = [&read](const char *reference) { return cellOf(read, QStringLiteral("Formats"), QLatin1String(reference)); };
    QCOMPARE(cell("A1").value(QStringLiteral("value")).toString(), QStringLiteral("2024-05-06T00:00:00"));
    QCOMPARE(cell("A1").value(QStringLiteral("format")).toString(), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(cell("A2").value(QStringLiteral("value")).toDouble(), 0.12);
    QCOMPARE(cell("A2").value(QStringLiteral("format")).toString(), QStringLiteral("0%"));
    QCOMPARE(cell("A3").value(QStringLiteral("value")).toString(), QStringLiteral("=SUM(B1:B2)"));
    QVERIFY(cell("A3").value(QStringLiteral("cached")).isNull());
    QCOMPARE(cell("C1").value(QStringLiteral("value")).toString(), QStringLiteral("=B1*2"));
    QCOMPARE(cell("C1").value(QStringLiteral("cached")).toInt(), 6);
    QCOMPARE(cell("C2").value(QStringLiteral("value")).toString(), QStringLiteral("007"));
    QCOMPARE(cell("D1").value(QStringLiteral("type")).toString(), QStringLiteral("int"));
    QCOMPARE(cell("D1").value(QStringLiteral("value")).toInt(), 15);
    QCOMPARE(cell("D2").value(QStringLiteral("type")).toString(), QStringLiteral("str"));
    QCOMPARE(cell("D2").value(QStringLiteral("value")).toString(), QStringLiteral("007"));

    // And once more through our own reader, as a reopened file is read.
    ZorTableRecWorkbook reopened;
    QVERIFY(reopened.loadFromFile(saved));
    model = reopened.currentModel();
    QCOMPARE(shown(0, 0), QStringLiteral("2024-05-06"));
    QCOMPARE(shown(2, 0), QStringLiteral("=SUM(B1:B2)"));
    QCOMPARE(model->index(0, 2).data(ZorTableRecFormulaRole).toString(), QStringLiteral("B1*2"));
    QCOMPARE(model->index(0, 2).data(Qt::EditRole), QVariant(qlonglong(6)));
}

// Formats LibreOffice writes with escaped and quoted text between the
// placeholders (made by LibreOffice from libreoffice_formats.fods).
void TestWorkbookInterop::libreOfficeFormatsWithLiteralText_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("escaped dashes") << 0 << QStringLiteral("yyyy\\-mm\\-dd") << QStringLiteral("2024-05-06");
    QTest::newRow("escaped blank before a time") << 1 << QStringLiteral("yyyy\\-mm\\-dd\\ hh:mm")
                                                 << QStringLiteral("2024-12-31 13:45");
    QTest::newRow("escaped points") << 2 << QStringLiteral("dd\\.mm\\.yyyy") << QStringLiteral("31.12.1999");
    QTest::newRow("quoted unit after") << 3 << QStringLiteral("0.00\" kg\"") << QStringLiteral("12.50 kg");
    QTest::newRow("quoted currency after grouping") << 4 << QStringLiteral("#,##0.00\" €\"")
                                                    << QStringLiteral("1,234.50 €");
    QTest::newRow("quoted text before") << 5 << QStringLiteral("\"No. \"0") << QStringLiteral("No. 7");
}

void TestWorkbookInterop::libreOfficeFormatsWithLiteralText()
{
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromFile(QStringLiteral(ZORBEL_TEST_DATA_DIR "/libreoffice_formats.xlsx")));
    const QModelIndex index = workbook.currentModel()->index(row, 0);
    QCOMPARE(index.data(ZorTableRecNumberFormatRole).toString(), code);
    QCOMPARE(zorTableRecCellText(index.data(Qt::EditRole), QString(), code, QLocale::c()), shown);
}

void TestWorkbookInterop::rowAndColumnEditsMoveReferences_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count"); // below 0: deleted
    // "Sheet!cell=formula" as openpyxl reads it, "=value" as LibreOffice computes it.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("row 3 deleted") << true << 2 << -1 << QStringList{
        "Costs!B5=SUM(B2:B4)=80", "Costs!C2=B2/$B$5=0.125", "Costs!B6=#REF!*2=#REF!",
        "Summary!A1=Costs!B5=80", "Summary!A2=SUM('Costs'!$B$2:$B4)=80", "Summary!A3=\"B3\"&\"!\"=B3!"};
    QTest::newRow("rows 2 to 5 deleted") << true << 1 << -4 << QStringList{
        "Costs!B2=SUM(#REF!)=#REF!", "Costs!B3=#REF!*2=#REF!", "Summary!A1=Costs!B2=#REF!",
        "Summary!A2=SUM(#REF!)=#REF!"};
    QTest::newRow("row inserted above row 3") << true << 2 << 1 << QStringList{
        "Costs!B7=SUM(B2:B6)=100", "Costs!C2=B2/$B$7=0.1", "Costs!B8=B4*2=40",
        "Summary!A1=Costs!B7=100", "Summary!A2=SUM('Costs'!$B$2:$B6)=100"};
    QTest::newRow("row inserted below the total") << true << 6 << 1 << QStringList{
        "Costs!B6=SUM(B2:B5)=100", "Costs!B8=B3*2=40", "Summary!A1=Costs!B6=100"};
    QTest::newRow("column A deleted") << false << 0 << -1 << QStringList{
        "Costs!A6=SUM(A2:A5)=100", "Costs!B2=A2/$A$6=0.1", "Costs!A7=A3*2=40",
        "Summary!A1=Costs!A6=100", "Summary!A2=SUM('Costs'!$A$2:$A5)=100"};
    QTest::newRow("column B deleted") << false << 1 << -1 << QStringList{
        "Costs!B2=#REF!/#REF!=#REF!", "Summary!A1=#REF!=#REF!", "Summary!A2=SUM(#REF!)=#REF!"};
    QTest::newRow("column inserted before B") << false << 1 << 2 << QStringList{
        "Costs!D6=SUM(D2:D5)=100", "Costs!E2=D2/$D$6=0.1", "Costs!D7=D3*2=40",
        "Summary!A1=Costs!D6=100", "Summary!A2=SUM('Costs'!$D$2:$D5)=100"};
}

// A sheet of amounts with a total, shares of it and a cell that doubles
// one amount, and a second sheet that reads them: rows and columns
// inserted and deleted move every reference as spreadsheet programs do.
// openpyxl reads the formulas of the saved file, LibreOffice computes them.
void TestWorkbookInterop::rowAndColumnEditsMoveReferences()
{
    QFETCH(bool, rows);
    QFETCH(int, at);
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    using namespace ZorTableRecTestPackage;
    const QByteArray costs = worksheet(
        "<row r=\"1\">" + inlineCell("A1", "Item") + inlineCell("B1", "Amount") + inlineCell("C1", "Share") + "</row>"
        "<row r=\"2\">" + inlineCell("A2", "a") + "<c r=\"B2\"><v>10</v></c><c r=\"C2\"><f>B2/$B$6</f><v>0.1</v></c></row>"
        "<row r=\"3\">" + inlineCell("A3", "b") + "<c r=\"B3\"><v>20</v></c><c r=\"C3\"><f>B3/$B$6</f><v>0.2</v></c></row>"
        "<row r=\"4\">" + inlineCell("A4", "c") + "<c r=\"B4\"><v>30</v></c></row>"
        "<row r=\"5\">" + inlineCell("A5", "d") + "<c r=\"B5\"><v>40</v></c></row>"
        "<row r=\"6\">" + inlineCell("A6", "Total") + "<c r=\"B6\"><f>SUM(B2:B5)</f><v>100</v></c></row>"
        "<row r=\"7\">" + inlineCell("A7", "Twice b") + "<c r=\"B7\"><f>B3*2</f><v>40</v></c></row>");
    const QByteArray summary = worksheet(
        "<row r=\"1\"><c r=\"A1\"><f>Costs!B6</f><v>100</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f>SUM('Costs'!$B$2:$B5)</f><v>100</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"B3\"&amp;\"!\"</f><v>B3!</v></c></row>");
    const QByteArray kWorksheetRelationship =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    const QByteArray worksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    const QByteArray package = zip(
        {{QStringLiteral("[Content_Types].xml"),
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + worksheetType + "\"/>"
          "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + worksheetType + "\"/></Types>"},
         {QStringLiteral("_rels/.rels"),
          relationshipsPart("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>")},
         {QStringLiteral("xl/workbook.xml"), workbookPart("<sheet name=\"Costs\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                          "<sheet name=\"Summary\" sheetId=\"2\" r:id=\"rId2\"/>")},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          relationshipsPart("<Relationship Id=\"rId1\" Type=\"" + kWorksheetRelationship + "\" "
                            "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                            + kWorksheetRelationship + "\" Target=\"worksheets/sheet2.xml\"/>")},
         {QStringLiteral("xl/worksheets/sheet1.xml"), costs},
         {QStringLiteral("xl/worksheets/sheet2.xml"), summary}});
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(package));
    QCOMPARE(workbook.currentSheetName(), QStringLiteral("Costs"));
    if (count > 0)
        QVERIFY(rows ? workbook.insertRows(at, count) : workbook.insertColumns(at, count));
    else
        QVERIFY(rows ? workbook.removeRows(at, -count) : workbook.removeColumns(at, -count));
    const QString path = m_folder.filePath(QStringLiteral("edited-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(workbook.saveToFile(path, NoBorders, AutoAlignment));

    const QJsonObject read = openpyxlRead(path);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QMap<QString, QString> computed;
    if (!soffice.isEmpty()) {
        computed = libreOfficeSheets(soffice, path, {QStringLiteral("Costs"), QStringLiteral("Summary")});
        QVERIFY(!computed.isEmpty());
        for (auto it = computed.cbegin(); it != computed.cend(); ++it)
            QVERIFY2(!it.value().contains(QLatin1String("Err:")), qPrintable(it.key() + QLatin1Char('\n') + it.value()));
    }
    for (const QString &line : qAsConst(expected)) {
        const int bang = line.indexOf(QLatin1Char('!'));
        const int first = line.indexOf(QLatin1Char('='));
        const int last = line.lastIndexOf(QLatin1Char('='));
        const QString sheet = line.left(bang);
        const QString reference = line.mid(bang + 1, first - bang - 1);
        const QString formula = line.mid(first, last - first);
        QCOMPARE(sheet + QLatin1Char('!') + reference + cellOf(read, sheet, reference).value("value").toString(),
                 sheet + QLatin1Char('!') + reference + formula);
        if (!computed.isEmpty())
            QCOMPARE(sheet + QLatin1Char('!') + reference + QLatin1Char('=') + csvCell(computed.value(sheet), reference),
                     sheet + QLatin1Char('!') + reference + line.mid(last));
    }
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; openpyxl alone checked the formulas");
}

QTEST_MAIN(TestWorkbookInterop)
#include "test_workbook_interop.moc"
