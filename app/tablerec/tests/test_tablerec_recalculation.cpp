// Edits in the grid of a purchase list with formulas, dates, percentages,
// currency and booleans, each read back by every reader: the grid's text,
// the text and HTML copies, the saved file as openpyxl reads it and as
// LibreOffice computes it. Every formula reading an edited cell shows its
// new value, and the file asks its readers to compute again.

#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecexcelitemdelegate.h"
#include "zortablerecexceltableview.h"
#include "zortablerecselection.h"
#include "zortablerecundomanager.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zorlocalstorage.h>

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

int serial(const QDate &date)
{
    return int(QDate(1899, 12, 30).daysTo(date));
}

QByteArray number(const QByteArray &ref, double value, int style = 0, const QByteArray &formula = QByteArray())
{
    QByteArray cell = "<c r=\"" + ref + "\"" + (style ? " s=\"" + QByteArray::number(style) + "\"" : QByteArray()) + ">";
    if (!formula.isEmpty())
        cell += "<f>" + formula + "</f>";
    return cell + "<v>" + QByteArray::number(value, 'g', 15) + "</v></c>";
}

QByteArray text(const QByteArray &ref, const QByteArray &value, const QByteArray &formula = QByteArray())
{
    if (formula.isEmpty())
        return ZorTableRecTestPackage::inlineCell(ref, value);
    return "<c r=\"" + ref + "\" t=\"str\"><f>" + formula + "</f><v>" + value + "</v></c>";
}

QByteArray boolean(const QByteArray &ref, bool value)
{
    return "<c r=\"" + ref + "\" t=\"b\"><v>" + (value ? "1" : "0") + "</v></c>";
}

// A 9x9 purchase list: quantities, prices in euros, amounts, discounts,
// net amounts, order and due dates, paid flags, totals and summaries; the
// cached values are the ones a spreadsheet program computed.
QByteArray purchaseList()
{
    struct Item
    {
        const char *name;
        double qty, price, discount;
        bool paid;
    };
    const Item items[] = {{"Bolt", 10, 0.5, 0.1, true},   {"Nut", 20, 0.1, 0, false},
                          {"Washer", 50, 0.05, 0.05, true}, {"Screw", 30, 0.2, 0.1, true},
                          {"Hinge", 4, 12.5, 0.15, true},  {"Bracket", 6, 7.25, 0, true}};
    QByteArray rows = "<row r=\"1\" ht=\"24\" customHeight=\"1\">";
    const char *headings[] = {"Item", "Qty", "Unit price", "Amount", "Discount", "Net", "Ordered", "Due", "Paid"};
    for (int c = 0; c < 9; ++c)
        rows += text(ZorTableRecWorkbook::columnLetters(c + 1).toLatin1() + "1", headings[c]);
    rows += "</row>";
    double amounts = 0, nets = 0, qtys = 0, lastDue = 0, widest = 0;
    for (int i = 0; i < 6; ++i) {
        const Item &item = items[i];
        const QByteArray r = QByteArray::number(i + 2);
        const double amount = item.qty * item.price;
        const double net = std::round(amount * (1 - item.discount) * 100) / 100;
        const int ordered = serial(QDate(2026, 1, 5 + i));
        amounts += amount;
        nets += net;
        qtys += item.qty;
        lastDue = std::max(lastDue, double(ordered + 30));
        widest = std::max(widest, net);
        rows += "<row r=\"" + r + "\">" + text("A" + r, item.name) + number("B" + r, item.qty)
            + number("C" + r, item.price, 1) + number("D" + r, amount, 1, "B" + r + "*C" + r)
            + number("E" + r, item.discount, 2) + number("F" + r, net, 4, "ROUND(D" + r + "*(1-E" + r + "),2)")
            + number("G" + r, ordered, 3) + number("H" + r, ordered + 30, 3, "G" + r + "+30")
            + boolean("I" + r, item.paid) + "</row>";
    }
    rows += "<row r=\"8\">" + text("A8", "Total") + number("B8", qtys, 0, "SUM(B2:B7)")
        + number("D8", amounts, 1, "SUM(D2:D7)") + number("F8", nets, 4, "SUM(F2:F7)")
        + text("G8", "", "IF(B8&gt;500,&quot;big&quot;,&quot;&quot;)")
        + text("I8", "open", "IF(AND(I2:I7),&quot;all paid&quot;,&quot;open&quot;)") + "</row>";
    rows += "<row r=\"9\">" + text("A9", "Summary") + number("D9", amounts / 6, 1, "AVERAGE(D2:D7)")
        + number("E9", 0, 0, "B9*2") + number("F9", widest, 4, "MAX(F2:F7)") + number("H9", lastDue, 3, "MAX(H2:H7)")
        + "</row>";
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00 &quot;€&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"#,##0.00\\ [$€-407]\"/></numFmts>"
        "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"9\" applyNumberFormat=\"1\"/><xf numFmtId=\"165\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"166\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
    const QByteArray main = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const QByteArray types =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + main + "sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + main + "worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + main + "styles+xml\"/></Types>";
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray packageRelationships =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + type + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbookRelationships =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + type + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + type + "styles\" Target=\"styles.xml\"/></Relationships>";
    return ZorTableRecTestPackage::zip(
        {{QStringLiteral("[Content_Types].xml"), types},
         {QStringLiteral("_rels/.rels"), packageRelationships},
         {QStringLiteral("xl/workbook.xml"),
          ZorTableRecTestPackage::workbookPart("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>")},
         {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships},
         {QStringLiteral("xl/worksheets/sheet1.xml"), ZorTableRecTestPackage::worksheet(rows)},
         {QStringLiteral("xl/styles.xml"), styles}});
}

QModelIndex at(QAbstractItemModel *model, const QString &reference)
{
    int row = 0;
    int column = 0;
    ZorTableRecWorkbook::parseCellReference(reference, &row, &column);
    return model->index(row - 1, column - 1);
}

// Types `typed` into the cell's editor and commits it, as Return does.
void typeIntoCell(QTableView *view, const QString &reference, const QString &typed)
{
    const QModelIndex index = at(view->model(), reference);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY2(editor, qPrintable(reference));
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    emit view->itemDelegate()->commitData(editor);
    emit view->itemDelegate()->closeEditor(editor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The text a cell draws in the grid.
class ShownText : public ZorTableRecExcelItemDelegate
{
public:
    using ZorTableRecExcelItemDelegate::ZorTableRecExcelItemDelegate;
    QString of(QTableView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.widget = view;
        initStyleOption(&option, index);
        return option.text;
    }
};

QString tsvCell(const QString &tsv, const QString &reference)
{
    int row = 0;
    int column = 0;
    ZorTableRecWorkbook::parseCellReference(reference, &row, &column);
    return tsv.split(QStringLiteral("\r\n")).value(row - 1).split(QLatin1Char('\t')).value(column - 1);
}

// Cell values openpyxl reads from the file (the cached values), and whether
// the workbook asks for a full computation on loading.
QJsonObject openpyxlRead(const QString &path, const QStringList &cells)
{
    QProcess python;
    python.start(QStringLiteral(ZORBEL_OPENPYXL_PYTHON),
                 QStringList{QStringLiteral("-c"),
                  QStringLiteral("import json,sys,datetime\n"
                                 "from openpyxl import load_workbook\n"
                                 "wb=load_workbook(sys.argv[1],data_only=True)\n"
                                 "ws=wb.worksheets[0]\n"
                                 "out={c:(ws[c].value.isoformat()[:10] if isinstance(ws[c].value,datetime.datetime) "
                                 "else ws[c].value) for c in sys.argv[2:]}\n"
                                 "out['fullCalcOnLoad']=bool(wb.calculation.fullCalcOnLoad)\n"
                                 "out['height1']=ws.row_dimensions[1].height\n"
                                 "print(json.dumps(out))\n"),
                  path}
                     + cells);
    python.waitForFinished(zorTestCeiling(60000));
    if (python.exitCode() != 0)
        qWarning().noquote() << "openpyxl failed:" << python.readAllStandardError();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The sheet as LibreOffice computes it on loading, as CSV.
QString libreOfficeCsv(const QString &path)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QString();
    QTemporaryDir dir;
    QProcess office;
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false"),
                           QStringLiteral("--outdir"), dir.path(), path});
    office.waitForFinished(zorTestCeiling(120000));
    QFile csv(dir.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "LibreOffice wrote no CSV" << office.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(csv.readAll());
}

QString csvCell(const QString &csv, const QString &reference)
{
    int row = 0;
    int column = 0;
    ZorTableRecWorkbook::parseCellReference(reference, &row, &column);
    return csv.split(QLatin1Char('\n')).value(row - 1).trimmed().split(QLatin1Char(',')).value(column - 1);
}

using Expected = QList<QPair<QString, QString>>; // cell, the text the grid shows

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestTableRecRecalculation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyReaderSeesTheEdit_data();
    void everyReaderSeesTheEdit();
    void formatsShowAsInTheFile();

private:
    QTemporaryDir m_home;
};

void TestTableRecRecalculation::initTestCase()
{
    ZorbelIcon::Init();
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
}

void TestTableRecRecalculation::everyReaderSeesTheEdit_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<Expected>("expected");
    // LibreOffice's unformatted totals: quantities, amounts, net amounts.
    QTest::addColumn<QStringList>("totals");

    QTest::newRow("a typed quantity")
        << "B3" << "30" << false
        << Expected{{"B3", "30"}, {"D3", "3.00 €"}, {"F3", "3.00 €"}, {"B8", "130"}, {"D8", "110.00 €"},
                    {"F8", "101.28 €"}, {"D9", "18.33 €"}, {"F9", "43.50 €"}}
        << QStringList{"130", "110", "101.28"};
    QTest::newRow("a typed percentage")
        << "E2" << "20%" << false
        << Expected{{"E2", "20%"}, {"F2", "4.00 €"}, {"F8", "99.78 €"}, {"F9", "43.50 €"}, {"D8", "109.00 €"}}
        << QStringList{"120", "109", "99.78"};
    QTest::newRow("a typed date")
        << "G2" << "2026-02-01" << false
        << Expected{{"G2", "2026-02-01"}, {"H2", "2026-03-03"}, {"H9", "2026-03-03"}, {"H3", "2026-02-05"}}
        << QStringList{"120", "109", "100.28"};
    QTest::newRow("a word over a boolean")
        << "I3" << "yes" << false << Expected{{"I3", "yes"}, {"I8", "all paid"}}
        << QStringList{"120", "109", "100.28"};
    // A formula whose value is the empty text shows a blank cell.
    QTest::newRow("a formula's empty text")
        << "B3" << "30" << false << Expected{{"G8", ""}, {"B8", "130"}} << QStringList{"130", "110", "101.28"};
    // Dates, amounts and percents typed into a General cell are numbers
    // in the format typing gives them.
    QTest::newRow("an ISO date typed into a General cell")
        << "B9" << "2027-03-01" << false << Expected{{"B9", "2027-03-01"}, {"E9", "92894"}}
        << QStringList{"120", "109", "100.28"};
    QTest::newRow("an amount typed into a General cell")
        << "B9" << "$5" << false << Expected{{"B9", "$5.00"}, {"E9", "10"}} << QStringList{"120", "109", "100.28"};
    QTest::newRow("a percent typed into a General cell")
        << "B9" << "50%" << false << Expected{{"B9", "50%"}, {"E9", "1"}} << QStringList{"120", "109", "100.28"};
    QTest::newRow("an amount below zero typed into a General cell")
        << "B9" << "(5)" << false << Expected{{"B9", "-5"}, {"E9", "-10"}} << QStringList{"120", "109", "100.28"};
    // Undone, the cell has its value and its format back.
    QTest::newRow("a percent typed over a quantity undone")
        << "B3" << "50%" << true << Expected{{"B3", "20"}, {"D3", "2.00 €"}, {"B8", "120"}}
        << QStringList{"120", "109", "100.28"};
    QTest::newRow("a typed quantity undone")
        << "B3" << "30" << true
        << Expected{{"B3", "20"}, {"D3", "2.00 €"}, {"B8", "120"}, {"D8", "109.00 €"}, {"F8", "100.28 €"},
                    {"D9", "18.17 €"}}
        << QStringList{"120", "109", "100.28"};
}

void TestTableRecRecalculation::everyReaderSeesTheEdit()
{
    QFETCH(QString, cell);
    QFETCH(QString, typed);
    QFETCH(bool, undo);
    QFETCH(Expected, expected);
    QFETCH(QStringList, totals);

    ZorTableRecDialogParam param;
    param.tableData = purchaseList();
    ZorTableRecDialog dialog(param);
    dialog.resize(1000, 600);
    dialog.show();
    QTableView *view = dialog.tableView();
    typeIntoCell(view, cell, typed);
    if (undo)
        dialog.undoLastTableEdit();

    TableRecTest::saveArtifact(&dialog, QStringLiteral("recalculation_%1.png")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    ShownText shown;
    const QString tsv = dialog.tableText(false);
    const QString html = dialog.tableHtml(false);
    for (const auto &entry : expected) {
        const QModelIndex index = at(view->model(), entry.first);
        const QString grid = index.data(Qt::CheckStateRole).isValid() ? tableCellText(view->model(), index.row(), index.column())
                                                                       : shown.of(view, index);
        QVERIFY2(grid == entry.second, qPrintable(entry.first + ": the grid shows " + grid + ", not " + entry.second));
        QVERIFY2(tsvCell(tsv, entry.first) == entry.second,
                 qPrintable(entry.first + ": the text copy has " + tsvCell(tsv, entry.first)));
        QVERIFY2(html.contains(QLatin1Char('>') + entry.second.toHtmlEscaped() + QStringLiteral("</td>")),
                 qPrintable(entry.first + ": the HTML copy lacks " + entry.second));
    }
    // Undone, the formula is back in its cell.
    QCOMPARE(at(view->model(), "D3").data(ZorTableRecFormulaRole).toString(), QStringLiteral("B3*C3"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QVERIFY(dialog.workbook()->saveToFile(path, NoBorders, AutoAlignment));
    QStringList cells;
    for (const auto &entry : expected)
        cells << entry.first;
    const QJsonObject read = openpyxlRead(path, cells);
    QVERIFY2(read.value(QStringLiteral("fullCalcOnLoad")).toBool(), "the file does not ask to compute again");
    QCOMPARE(read.value(QStringLiteral("height1")).toDouble(), 24.0);
    for (const auto &entry : expected) {
        // The file holds the new value or none; the value as the grid shows it.
        const QJsonValue value = read.value(entry.first);
        if (value.isNull())
            continue;
        const QModelIndex index = at(view->model(), entry.first);
        QVariant model = index.data(Qt::EditRole);
        if (model.userType() == QMetaType::Bool)
            model = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QString written = value.isString() ? value.toString()
            : value.isBool()                       ? (value.toBool() ? "true" : "false")
                                                   : QString::number(value.toDouble(), 'g', 15);
        const QString held = model.userType() == QMetaType::Bool ? (model.toBool() ? "true" : "false")
            : index.data(ZorTableRecNumberFormatRole).toString() == QLatin1String("yyyy-mm-dd")
            ? QDate(1899, 12, 30).addDays(model.toLongLong()).toString(Qt::ISODate)
            : model.canConvert<double>() && model.userType() != QMetaType::QString
            ? QString::number(model.toDouble(), 'g', 15)
            : model.toString();
        QVERIFY2(written == held, qPrintable(entry.first + ": the file holds " + written + ", the grid " + held));
    }
    const QString csv = libreOfficeCsv(path);
    if (csv.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/install-deps.sh installs libreoffice-calc-nogui");
    QCOMPARE((QStringList{csvCell(csv, "B8"), csvCell(csv, "D8"), csvCell(csv, "F8")}), totals);
    for (const auto &entry : expected) {
        if (entry.first == QLatin1String("I3") || entry.first == QLatin1String("I8"))
            QCOMPARE(csvCell(csv, entry.first).remove(QLatin1Char('"')), entry.second);
    }
}

// The currency symbols of number formats and a row's own height reach the grid.
void TestTableRecRecalculation::formatsShowAsInTheFile()
{
    ZorTableRecDialogParam param;
    param.tableData = purchaseList();
    ZorTableRecDialog dialog(param);
    dialog.resize(1000, 600);
    dialog.show();
    QTableView *view = dialog.tableView();
    ShownText shown;
    QCOMPARE(shown.of(view, at(view->model(), "C2")), QStringLiteral("0.50 €"));
    QCOMPARE(shown.of(view, at(view->model(), "F2")), QStringLiteral("4.50 €"));
    QCOMPARE(shown.of(view, at(view->model(), "E4")), QStringLiteral("5%"));
    QVERIFY2(view->rowHeight(0) >= 30, qPrintable(QString::number(view->rowHeight(0))));
}

QTEST_MAIN(TestTableRecRecalculation)
#include "test_tablerec_recalculation.moc"
