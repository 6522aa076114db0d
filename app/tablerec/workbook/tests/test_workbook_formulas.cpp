// Formulas computed: the evaluator over every operator, function, reference
// form and error it knows and the formulas it leaves alone; and the
// workbook computing the formulas that read a changed cell, by every road a
// cell changes, in the order they read each other, cycles without a value.

#include "zortablerecformulaevaluator.h"
#include "zortablerectestpackage.h"
#include "zortablerecworkbook.h"

#include <QDate>
#include <QStandardItem>
#include <QtTest>

namespace {

// Sheet "Data": A1..A3 10, 20, 30, A4 empty, B1 "text", B2 "3", C1 TRUE,
// C2 FALSE, D1 the date 2026-01-31, E1 a cell whose value is not known;
// sheet "Q1 costs": A1 7.
class Cells : public ZorTableRecFormulaCells
{
public:
    QString sheetNamed(const QString &name) const override
    {
        for (const QString &sheet : {QStringLiteral("Data"), QStringLiteral("Q1 costs")}) {
            if (sheet.compare(name, Qt::CaseInsensitive) == 0)
                return sheet;
        }
        return QString();
    }
    int rowCount(const QString &) const override { return 6; }
    int columnCount(const QString &) const override { return 6; }
    std::optional<QVariant> value(const QString &sheet, int row, int column) const override
    {
        if (sheet == QLatin1String("Q1 costs"))
            return row == 0 && column == 0 ? QVariant(7) : QVariant();
        const QString cell = ZorTableRecWorkbook::columnLetters(column + 1) + QString::number(row + 1);
        if (cell == QLatin1String("E1"))
            return std::nullopt;
        static const QHash<QString, QVariant> values = {
            {"A1", 10}, {"A2", 20.0}, {"A3", qlonglong(30)}, {"B1", "text"}, {"B2", "3"},
            {"C1", true}, {"C2", false}, {"D1", QDate(2026, 1, 31)}};
        return values.value(cell);
    }
};

const QString kNotComputed = QStringLiteral("(not computed)");

QString shown(const std::optional<QVariant> &value)
{
    if (!value)
        return kNotComputed;
    if (value->userType() == QMetaType::Bool)
        return value->toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (value->userType() == QMetaType::Double)
        return QString::number(value->toDouble(), 'g', 15);
    return QLatin1Char('"') + value->toString() + QLatin1Char('"');
}

QStandardItem *cell(ZorTableRecWorkbook &workbook, const QString &reference, const QString &sheet = QString())
{
    int row = 0;
    int column = 0;
    ZorTableRecWorkbook::parseCellReference(reference, &row, &column);
    if (!sheet.isEmpty())
        workbook.setCurrentSheet(sheet);
    return workbook.currentModel()->item(row - 1, column - 1);
}

// Two sheets: Data holds A1 1, B1 =A1*2, C1 =B1+1, D1 =VLOOKUP(A1,A1:B1,2)
// (a function the evaluator leaves alone), E1 =D1+1, F1 =G1+A1 and
// G1 =F1 (a cycle), H1 TRUE, I1 =IF(H1,"paid","open"), J1 =SUM(A1:C1)+K1,
// K1 5; Other holds A1 =Data!A1*10. The cached values are stale on purpose
// where a test reads them back unchanged.
QByteArray formulaBook()
{
    const auto f = [](const char *ref, const char *formula, const char *value, const char *type = nullptr) {
        return QByteArray("<c r=\"") + ref + "\"" + (type ? QByteArray(" t=\"") + type + "\"" : QByteArray()) + "><f>"
            + formula + "</f><v>" + value + "</v></c>";
    };
    const QByteArray data = "<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + f("B1", "A1*2", "2") + f("C1", "B1+1", "3")
        + f("D1", "VLOOKUP(A1,A1:B1,2)", "2") + f("E1", "D1+1", "3") + f("F1", "G1+A1", "0") + f("G1", "F1", "0")
        + "<c r=\"H1\" t=\"b\"><v>1</v></c>" + f("I1", "IF(H1,&quot;paid&quot;,&quot;open&quot;)", "paid", "str")
        + f("J1", "SUM(A1:C1)+K1", "11") + "<c r=\"K1\"><v>5</v></c></row>";
    const QByteArray other = "<row r=\"1\">" + f("A1", "Data!A1*10", "10") + "</row>";
    using namespace ZorTableRecTestPackage;
    return zip({{QStringLiteral("xl/workbook.xml"),
                 workbookPart("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" "
                              "r:id=\"rId2\"/>")},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                   "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>")},
                {QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(data)},
                {QStringLiteral("xl/worksheets/sheet2.xml"), worksheet(other)}});
}

using Expected = QList<QPair<QString, QString>>; // "C1" or "Other!A1", value as `shown` writes it

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestWorkbookFormulas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void evaluates_data();
    void evaluates();
    void changesComputeTheirReaders_data();
    void changesComputeTheirReaders();
    void loadingKeepsTheFilesValues();
};

void TestWorkbookFormulas::evaluates_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expected");
    const int due = int(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 2)));
    const QList<QPair<const char *, QString>> rows = {
        {"1+2*3", "7"}, {"(1+2)*3", "9"}, {"-2^2", "4"}, {"2^3^2", "64"}, {"10%", "0.1"}, {"50%*A1", "5"},
        {"7-2-1", "4"}, {"8/2/2", "2"}, {"+A1", "10"}, {"0.1*3", "0.3"}, {"1E3+.5", "1000.5"},
        {"\"a\"&\"b\"\"c\"", "\"ab\"c\""}, {"A1&\"x\"&C1", "\"10xTRUE\""}, {"A1&0.5", "\"100.5\""},
        {"A1=10", "TRUE"}, {"A1<>10", "FALSE"}, {"\"abc\"=\"ABC\"", "TRUE"}, {"1<\"a\"", "TRUE"},
        {"\"a\"<TRUE", "TRUE"}, {"A4=0", "TRUE"}, {"A4=\"\"", "TRUE"}, {"A1>=A2", "FALSE"}, {"A1<=10", "TRUE"},
        {"1+2=3", "TRUE"}, {"1&2=12", "FALSE"},
        {"$A$1+A$2+$A3", "60"}, {"'Q1 costs'!A1*2", "14"}, {"'q1 COSTS'!$A$1", "7"}, {"Data!A1", "10"},
        {"Missing!A1", "\"#REF!\""}, {"#REF!+1", "\"#REF!\""}, {"A99", "0"}, {"A4", "0"},
        {"1/0", "\"#DIV/0!\""}, {"\"x\"+1", "\"#VALUE!\""}, {"B2+1", "4"}, {"B1*2", "\"#VALUE!\""},
        {"C1+1", "2"}, {"D1+30", QString::number(due)}, {"(1/0)&\"x\"", "\"#DIV/0!\""}, {"-\"x\"", "\"#VALUE!\""},
        {"0^-1", "\"#DIV/0!\""},
        {"SUM(A1:A3)", "60"}, {"SUM(A3:A1)", "60"}, {"SUM(A:A)", "60"}, {"SUM(2:2)", "20"}, {"SUM(1:1)", kNotComputed}, {"SUM(A1:C2)", "30"},
        {"SUM(B1,A1)", "10"}, {"SUM(\"3\",1,TRUE)", "\"#VALUE!\""}, {"SUM(\"x\")", "\"#VALUE!\""}, {"sum(a1,a2)", "30"},
        {"AVERAGE(A1:A4)", "20"}, {"AVERAGE(B1:B2)", "\"#DIV/0!\""}, {"MIN(A1:A3,5)", "5"}, {"MAX(A1:A3)", "30"},
        {"MAX(B1:B2)", "0"}, {"PRODUCT(A1:A2,2)", "400"}, {"PRODUCT(B1)", "0"},
        {"COUNT(A1:D1)", "2"}, {"COUNT(1,\"2\",\"x\",TRUE)", "3"}, {"COUNTA(A1:C2)", "6"}, {"COUNTA(1,\"\")", "2"},
        {"IF(A1>5,\"big\",\"small\")", "\"big\""}, {"IF(A1>50,\"big\")", "FALSE"}, {"IF(A4=0,1/A4,A1)", "\"#DIV/0!\""},
        {"IF(A4<>0,1/A4,A1)", "10"}, {"IF(C1,,1)", "0"}, {"IF(\"x\",1,2)", "\"#VALUE!\""},
        {"AND(TRUE,1)", "TRUE"}, {"AND(C1:C2)", "FALSE"}, {"OR(C1:C2)", "TRUE"}, {"OR(FALSE,0)", "FALSE"},
        {"AND(B1)", "\"#VALUE!\""}, {"NOT(A4)", "TRUE"}, {"NOT(\"TRUE\")", "FALSE"},
        {"ROUND(2.675,2)", "2.68"}, {"ROUND(-2.5,0)", "-3"}, {"ROUND(1234,-2)", "1200"}, {"ROUND(1/3,4)", "0.3333"},
        {"ROUNDUP(1.21,1)", "1.3"}, {"ROUNDUP(-1.21,1)", "-1.3"}, {"ROUNDDOWN(-1.29,1)", "-1.2"},
        {"ROUNDDOWN(1.99,0)", "1"}, {"ABS(-3)", "3"}, {"ABS(B1)", "\"#VALUE!\""},
        {"ROUND(A1*(1-10%),2)", "9"},
        // Left alone: unknown functions and names, arrays, broken syntax, unknown cells.
        {"VLOOKUP(1,A1:B2,2)", kNotComputed}, {"_xlfn.XLOOKUP(1,A1:A2,B1:B2)", kNotComputed},
        {"total*2", kNotComputed}, {"A1:A3", kNotComputed}, {"SUM(A1:A3", kNotComputed}, {"1+", kNotComputed},
        {"\"open", kNotComputed}, {"E1+1", kNotComputed}, {"SUM(A1:E1)", kNotComputed}, {"ROUND(1)", kNotComputed},
        {"A1 A2", kNotComputed}, {"{1,2}", kNotComputed}, {"", kNotComputed}, {"IF(E1,1,2)", kNotComputed},
        {"IF(FALSE,E1,2)", "2"}};
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromUtf8(row.first) << row.second;
}

void TestWorkbookFormulas::evaluates()
{
    QFETCH(QString, formula);
    QFETCH(QString, expected);
    QCOMPARE(shown(zorTableRecEvaluateFormula(formula, QStringLiteral("Data"), Cells())), expected);
}

void TestWorkbookFormulas::changesComputeTheirReaders_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<Expected>("expected");
    QTest::newRow("a value") << "A1=4"
                             << Expected{{"B1", "8"}, {"C1", "9"}, {"J1", "26"}, {"Other!A1", "40"},
                                         {"D1", kNotComputed}, {"E1", kNotComputed}, {"F1", kNotComputed},
                                         {"G1", kNotComputed}, {"I1", "\"paid\""}};
    QTest::newRow("a value read by another sheet")
        << "A1=text" << Expected{{"B1", "\"#VALUE!\""}, {"C1", "\"#VALUE!\""}, {"Other!A1", "\"#VALUE!\""}};
    QTest::newRow("a value nobody reads") << "L1=7" << Expected{{"B1", "2"}, {"D1", "2"}, {"F1", "0"}};
    QTest::newRow("a formula's own value") << "B1=5" << Expected{{"C1", "6"}, {"J1", "17"}, {"D1", kNotComputed}, {"F1", "0"}};
    QTest::newRow("a formula given") << "K1==A1*100" << Expected{{"K1", "100"}, {"J1", "106"}};
    QTest::newRow("a formula taken away") << "B1=" << Expected{{"C1", "1"}, {"J1", "7"}};
    QTest::newRow("a check box") << "H1 unchecked" << Expected{{"H1", "FALSE"}, {"I1", "\"open\""}};
    QTest::newRow("a word over a boolean") << "H1=yes" << Expected{{"H1", "\"yes\""}, {"I1", "\"#VALUE!\""}};
    QTest::newRow("a boolean over a number") << "A1=TRUE" << Expected{{"A1", "TRUE"}, {"B1", "2"}};
    QTest::newRow("a merge covering a read cell") << "merge J1:K1" << Expected{{"J1", "6"}};
    QTest::newRow("a row removed no formula reads") << "remove row 2" << Expected{{"B1", "2"}, {"J1", "11"}};
    QTest::newRow("a column removed")
        << "remove column A"
        << Expected{{"A1", "\"#REF!\""}, {"B1", "\"#REF!\""}, {"I1", "\"#REF!\""}, {"Other!A1", "\"#REF!\""}};
}

void TestWorkbookFormulas::changesComputeTheirReaders()
{
    QFETCH(QString, edit);
    QFETCH(Expected, expected);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(formulaBook()));
    workbook.setCurrentSheet(QStringLiteral("Data"));
    QStandardItemModel *model = workbook.currentModel();
    if (edit == QLatin1String("H1 unchecked")) {
        cell(workbook, "H1")->setCheckState(Qt::Unchecked);
    } else if (edit == QLatin1String("merge J1:K1")) {
        QVERIFY(workbook.mergeCells(0, 9, 1, 2));
    } else if (edit == QLatin1String("remove row 2")) {
        model->setRowCount(3);
        QVERIFY(workbook.removeRows(1, 1));
    } else if (edit == QLatin1String("remove column A")) {
        QVERIFY(workbook.removeColumns(0, 1));
    } else {
        const QString reference = edit.section(QLatin1Char('='), 0, 0);
        const QString typed = edit.section(QLatin1Char('='), 1);
        model->setColumnCount(std::max(model->columnCount(), 12));
        QStandardItem *item = cell(workbook, reference);
        if (!item) {
            item = new QStandardItem;
            model->setItem(0, 11, item);
        }
        if (typed.startsWith(QLatin1Char('='))) {
            item->setData(typed.mid(1), ZorTableRecFormulaRole);
        } else {
            // As the cell editor writes: the value, then no formula.
            item->setData(typed.isEmpty() ? QVariant() : ZorTableRecWorkbook::valueFromTypedText(typed, QLocale::c()),
                          Qt::EditRole);
            item->setData(QVariant(), ZorTableRecFormulaRole);
        }
    }
    for (const auto &entry : expected) {
        const QString sheet = entry.first.contains(QLatin1Char('!')) ? entry.first.section(QLatin1Char('!'), 0, 0)
                                                                     : QStringLiteral("Data");
        QStandardItem *item = cell(workbook, entry.first.section(QLatin1Char('!'), -1), sheet);
        QVERIFY2(item, qPrintable(entry.first));
        const QVariant value = ZorTableRecWorkbook::cellValue(item);
        const QString got = value.isValid() ? shown(value.userType() == QMetaType::LongLong || value.userType() == QMetaType::Int
                                                        ? std::optional<QVariant>(value.toDouble())
                                                        : std::optional<QVariant>(value))
                                            : kNotComputed;
        QVERIFY2(got == entry.second, qPrintable(entry.first + " is " + got + ", not " + entry.second));
        // A cell has a check box exactly when its value is a boolean.
        QCOMPARE(item->data(Qt::CheckStateRole).isValid(), item->data(Qt::EditRole).userType() == QMetaType::Bool);
    }
}

// The values a file gives stay as they are until something they read changes.
void TestWorkbookFormulas::loadingKeepsTheFilesValues()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(formulaBook()));
    QCOMPARE(cell(workbook, "D1", QStringLiteral("Data"))->data(Qt::EditRole), QVariant(qlonglong(2)));
    QCOMPARE(cell(workbook, "F1")->data(Qt::EditRole), QVariant(qlonglong(0)));
    QVERIFY(workbook.restoreState(workbook.saveState()));
    QCOMPARE(cell(workbook, "D1", QStringLiteral("Data"))->data(Qt::EditRole), QVariant(qlonglong(2)));
}

QTEST_MAIN(TestWorkbookFormulas)
#include "test_workbook_formulas.moc"
