// The two forms of the table on the clipboard: the HTML table, checked byte
// for byte where it matters, with borders, merged cells cut by the
// selection, alignments and text markers; and the tab-separated text.

#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecexceltableview.h"
#include "zortablerecselection.h"
#include "zortablerecworkbook.h"
#include "zortesttime.h"

#include <zorlocalstorage.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QtTest>

#include <memory>

namespace {

const QString kHead = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>");
const QString kNoBorders = QStringLiteral(
    "table{border-collapse:collapse;}td{border:none;padding:4px 8px;min-width:48px;white-space:nowrap;}");
const QString kBody = QStringLiteral("body{font-family:Arial,Microsoft YaHei,sans-serif;}br{mso-data-placement:same-cell;}"
                                     "</style></head><body><table><colgroup>");

std::unique_ptr<ZorTableRecDialog> windowOn(const QList<QStringList> &rows, const QByteArray &after = QByteArray())
{
    ZorTableRecDialogParam param;
    param.tableData = TableRecTest::workbook(rows, after);
    auto dialog = std::make_unique<ZorTableRecDialog>(param);
    dialog->resize(900, 600);
    return dialog;
}

int tdCount(const QString &html)
{
    return html.count(QStringLiteral("<td"));
}

// LibreOffice's soffice, or empty after skipping the test.
QString sofficeOrSkip()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QTest::qSkip("LibreOffice (soffice) is not installed; scripts/install-deps.sh installs libreoffice-calc-nogui",
                     __FILE__, __LINE__);
    return soffice;
}

// The HTML as LibreOffice Calc reads it through one of its HTML filters,
// written out as CSV (quoted fields are text cells); empty, with the reason,
// when it could not convert.
QString libreOfficeCsv(const QString &soffice, const QString &html, const QString &filter, const QString &csvOptions,
                       QString *error)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("copy.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0) {
        *error = file.errorString();
        return QString();
    }
    file.close();
    QProcess office;
    office.setWorkingDirectory(dir.path());
    // A profile of its own, so a running LibreOffice of the user is not asked.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--infilter=") + filter,
                           QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):") + csvOptions,
                           QStringLiteral("--outdir"), dir.path(), file.fileName()});
    office.waitForFinished(zorTestCeiling(120000));
    QFile csv(dir.filePath(QStringLiteral("copy.csv")));
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = QString::fromLocal8Bit(office.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(csv.readAll()).trimmed();
}

} // namespace

class TestTableRecExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void oneCellHtmlByteForByte();
    void borderRules_data();
    void borderRules();
    void mergedRangeAndItsClip_data();
    void mergedRangeAndItsClip();
    void twoLineCell();
    void textQuoting_data();
    void textQuoting();
    void numberAndCheckCells();
    void rightAlignmentKeepsVerticalBits();
    void zoomChangesWidths();
    void copyPutsBothForms();
    void libreOfficeReadsTheHtmlCopy();
    void libreOfficeReadsTrueValuesFromTheHtmlCopy();
    void multiLineCellsKeepTheirRows_data();
    void multiLineCellsKeepTheirRows();
    void copiesShowNumberFormatsAndFormulas();

private:
    QTemporaryDir m_home;
};

void TestTableRecExport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
}

void TestTableRecExport::init()
{
    LocalStorage.remove(QStringLiteral("TableRec.BorderStyle"));
    LocalStorage.remove(QStringLiteral("TableRec.ContentAlignment"));
}

void TestTableRecExport::oneCellHtmlByteForByte()
{
    auto dialog = windowOn({{QStringLiteral("a")}});
    const int width = dialog->tableView()->columnWidth(0);
    QVERIFY(width >= 48);
    const QString expected = kHead + kNoBorders + kBody + QStringLiteral("<col style=\"width:%1px\">").arg(width)
                             + QStringLiteral("</colgroup><tr><td style=\"mso-number-format:'\\@'\" sdnum=\"1033;0;@\">a</td></tr>"
                                              "</table></body></html>");
    QCOMPARE(dialog->tableHtml(false), expected);
    QCOMPARE(dialog->tableText(false), QStringLiteral("a"));
}

void TestTableRecExport::borderRules_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("rules");
    QTest::newRow("0 none") << 0 << kNoBorders;
    QTest::newRow("1 outer") << 1
                             << QStringLiteral("table{border-collapse:collapse;border:1px solid #888;}td{border:none;"
                                               "padding:4px 8px;min-width:48px;white-space:nowrap;}");
    QTest::newRow("2 all cells") << 2
                                 << QStringLiteral("table{border-collapse:collapse;}td{border:1px solid #888;"
                                                   "padding:4px 8px;min-width:48px;white-space:nowrap;}");
    QTest::newRow("5 reads as none") << 5 << kNoBorders;
    QTest::newRow("7 reads as none") << 7 << kNoBorders;
}

void TestTableRecExport::borderRules()
{
    QFETCH(int, stored);
    QFETCH(QString, rules);
    LocalStorage.set(QStringLiteral("TableRec.BorderStyle"), stored);
    auto dialog = windowOn({{QStringLiteral("a"), QStringLiteral("b")}});
    QVERIFY(dialog->tableHtml(false).startsWith(kHead + rules + kBody));
    if (stored > 2) {
        const QList<QAction *> entries = dialog->settingsMenu()->actions().first()->menu()->actions();
        QVERIFY(entries.first()->isChecked());
    }
}

void TestTableRecExport::mergedRangeAndItsClip_data()
{
    QTest::addColumn<QRect>("selection"); // columns x, rows y
    QTest::addColumn<QString>("anchorCell");
    QTest::addColumn<int>("cells");
    QTest::newRow("whole 2x3 merge") << QRect() << QStringLiteral("<td rowspan=\"2\" colspan=\"3\"") << 12 - 5;
    QTest::newRow("cut after the second column") << QRect(0, 0, 2, 3) << QStringLiteral("<td rowspan=\"2\" colspan=\"2\"")
                                                  << 6 - 3;
    QTest::newRow("merge starting outside") << QRect(1, 0, 2, 3) << QString() << 6;
}

void TestTableRecExport::mergedRangeAndItsClip()
{
    QFETCH(QRect, selection);
    QFETCH(QString, anchorCell);
    QFETCH(int, cells);
    auto dialog = windowOn({{QStringLiteral("m"), QString(), QString(), QStringLiteral("d")},
                            {QString(), QString(), QString(), QStringLiteral("h")},
                            {QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k"), QStringLiteral("l")}},
                           TableRecTest::merged("A1:C2"));
    const bool part = selection.isValid();
    if (part)
        selectTableRange(dialog->tableView(), selection.top(), selection.bottom(), selection.left(), selection.right());
    const QString html = dialog->tableHtml(part);
    QCOMPARE(tdCount(html), cells);
    if (anchorCell.isEmpty())
        QVERIFY(!html.contains(QStringLiteral("span=")));
    else
        QVERIFY2(html.contains(anchorCell + QStringLiteral(" style=")), qPrintable(html));
    // The text form writes every cell.
    QCOMPARE(dialog->tableText(part).count(QLatin1Char('\t')), part ? 3 * (selection.width() - 1) : 9);
}

void TestTableRecExport::twoLineCell()
{
    auto dialog = windowOn({{QStringLiteral("first\nsecond"), QStringLiteral("<&>")}});
    const QString html = dialog->tableHtml(false);
    // A kept line feed, not a <br>, which LibreOffice's web page reader
    // turns into a row of its own.
    QVERIFY2(html.contains(QStringLiteral("white-space:pre\" sdnum=\"1033;0;@\">first&#10;second</td>")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("<br")));
    QVERIFY(html.contains(QStringLiteral(">&lt;&amp;&gt;</td>")));
    QCOMPARE(dialog->tableText(false), QStringLiteral("\"first\nsecond\"\t<&>"));
}

void TestTableRecExport::textQuoting_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "plain words" << "plain words";
    QTest::newRow("tab") << "a\tb" << "\"a\tb\"";
    QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\nb\"";
}

void TestTableRecExport::textQuoting()
{
    QFETCH(QString, cell);
    QFETCH(QString, text);
    auto dialog = windowOn({{QStringLiteral("x")}, {QStringLiteral("y")}});
    auto *model = static_cast<QStandardItemModel *>(dialog->tableView()->model());
    model->item(1, 0)->setData(cell, Qt::EditRole);
    QCOMPARE(dialog->tableText(false), QStringLiteral("x\r\n") + text);
    selectTableRange(dialog->tableView(), 1, 1, 0, 0);
    QCOMPARE(dialog->tableText(true), text);
}

void TestTableRecExport::numberAndCheckCells()
{
    auto dialog = windowOn({{QStringLiteral("42"), QStringLiteral("x")}});
    auto *model = static_cast<QStandardItemModel *>(dialog->tableView()->model());
    model->item(0, 1)->setCheckable(true);
    model->item(0, 1)->setCheckState(Qt::Checked);
    const QString html = dialog->tableHtml(false);
    QVERIFY(!html.contains(QStringLiteral("mso-number-format")));
    QVERIFY(html.contains(QStringLiteral(">42</td>")));
    QVERIFY(html.contains(QStringLiteral(">true</td>")));
    QCOMPARE(dialog->tableText(false), QStringLiteral("42\ttrue"));
}

void TestTableRecExport::rightAlignmentKeepsVerticalBits()
{
    // "a" comes left and top aligned from the workbook, "b" without alignment.
    const QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
                              "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                              "<cellXfs count=\"2\"><xf fontId=\"0\" fillId=\"0\"/><xf fontId=\"0\" fillId=\"0\">"
                              "<alignment horizontal=\"left\" vertical=\"top\"/></xf></cellXfs></styleSheet>";
    ZorTableRecDialogParam param;
    param.tableData = ZorTableRecTestPackage::oneSheet(
        ZorTableRecTestPackage::worksheet("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                                          "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"),
        {{QStringLiteral("xl/styles.xml"), styles}});
    auto dialog = std::make_unique<ZorTableRecDialog>(param);
    QVERIFY(dialog->tableHtml(false).contains(QStringLiteral("text-align:left;vertical-align:top\" sdnum=\"1033;0;@\">a<")));
    dialog->onContentAlignmentChanged(3);
    QString html = dialog->tableHtml(false);
    QVERIFY2(html.contains(QStringLiteral("mso-number-format:'\\@';text-align:right;vertical-align:top\" sdnum=\"1033;0;@\">a<")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("text-align:right;vertical-align:middle\" sdnum=\"1033;0;@\">b<")));
    dialog->onContentAlignmentChanged(0);
    html = dialog->tableHtml(false);
    QVERIFY(html.contains(QStringLiteral("text-align:left;vertical-align:top\" sdnum=\"1033;0;@\">a<")));
    QVERIFY(html.contains(QStringLiteral("'\\@'\" sdnum=\"1033;0;@\">b<")));
}

void TestTableRecExport::zoomChangesWidths()
{
    auto dialog = windowOn({{QStringLiteral("a"), QStringLiteral("b")}});
    auto widths = [&dialog] {
        QList<int> found;
        const QRegularExpression col(QStringLiteral("<col style=\"width:(\\d+)px\">"));
        auto it = col.globalMatch(dialog->tableHtml(false));
        while (it.hasNext())
            found << it.next().captured(1).toInt();
        return found;
    };
    const QList<int> before = widths();
    QVERIFY(dialog->zoomTableView(2.0, QPoint()));
    const QList<int> after = widths();
    QCOMPARE(after.size(), 2);
    QVERIFY(after.at(0) > before.at(0));
    QCOMPARE(after.at(0), dialog->tableView()->columnWidth(0));
}

void TestTableRecExport::copyPutsBothForms()
{
    auto dialog = windowOn({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1"), QStringLiteral("2")}});
    selectTableRange(dialog->tableView(), 1, 1, 1, 1);
    QVERIFY(dialog->copyTableToClipboard(true));
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QCOMPARE(mime->text(), QStringLiteral("2"));
    QCOMPARE(mime->html(), dialog->tableHtml(true));
    QVERIFY(dialog->copyTableToClipboard(false));
    QCOMPARE(QApplication::clipboard()->mimeData()->text(), QStringLiteral("a\tb\r\n1\t2"));
}

// LibreOffice Calc reads the HTML copy as a user pasting it would get it:
// text that looks like a number stays text, a two-line cell stays one cell.
void TestTableRecExport::libreOfficeReadsTheHtmlCopy()
{
    const QString soffice = sofficeOrSkip();
    if (soffice.isEmpty())
        return;
    auto dialog = windowOn({{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("12")},
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
    auto *model = static_cast<QStandardItemModel *>(dialog->tableView()->model());
    model->item(0, 0)->setData(QStringLiteral("007"), Qt::EditRole);
    model->item(0, 1)->setData(QStringLiteral("two\nlines"), Qt::EditRole);
    QString error;
    const QString csv = libreOfficeCsv(soffice, dialog->tableHtml(false), QStringLiteral("HTML (StarCalc)"),
                                       QStringLiteral("44,34,76,1,,0,true,true"), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    // Quoted fields are text cells; 12 is a number.
    QCOMPARE(csv, QStringLiteral("\"007\",\"two\nlines\",12\n\"a\",\"b\",\"c\""));
}

// Numbers, percentages and dates carry their stored value beside the text
// they show, so LibreOffice reads them as numbers with every digit; a cell of
// two lines stays one cell.
void TestTableRecExport::libreOfficeReadsTrueValuesFromTheHtmlCopy()
{
    const QString soffice = sofficeOrSkip();
    if (soffice.isEmpty())
        return;
    auto dialog = windowOn({{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")},
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}});
    auto *model = static_cast<QStandardItemModel *>(dialog->tableView()->model());
    model->item(0, 0)->setData(QStringLiteral("two\nlines"), Qt::EditRole);
    model->item(0, 1)->setData(0.12, Qt::EditRole);
    model->item(0, 1)->setData(QStringLiteral("0%"), ZorTableRecNumberFormatRole);
    model->item(0, 2)->setData(45418.0, Qt::EditRole);
    model->item(0, 2)->setData(QStringLiteral("yyyy\\-mm\\-dd"), ZorTableRecNumberFormatRole);
    model->item(0, 3)->setData(1234.5678, Qt::EditRole);
    model->item(0, 3)->setData(QStringLiteral("0.00"), ZorTableRecNumberFormatRole);
    const QString html = dialog->tableHtml(false);
    QVERIFY2(html.contains(QStringLiteral(">12%</td>")) && html.contains(QStringLiteral(">1234.57</td>")), qPrintable(html));
    QString error;
    const QString csv = libreOfficeCsv(soffice, html, QStringLiteral("HTML (StarCalc)"),
                                       QStringLiteral("44,34,76,1,,0,true,true,false"), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    // Quoted fields are text; the others are numbers in their format, the
    // decimal one with all its digits (CSV written not "as shown").
    QCOMPARE(csv, QStringLiteral("\"two\nlines\",12%,2024-05-06,1234.5678\n\"a\",\"b\",\"c\",\"d\""));
}

void TestTableRecExport::multiLineCellsKeepTheirRows_data()
{
    // LibreOffice's two HTML readers: the one of its HTML filter and the
    // one that opens a web page or an .html file as a sheet.
    QTest::addColumn<QString>("filter");
    QTest::newRow("HTML filter") << QStringLiteral("HTML (StarCalc)");
    QTest::newRow("web page reader") << QStringLiteral("calc_HTML_WebQuery");
}

// Cells of two and three lines, in the first and a later column, stay one
// cell each: LibreOffice and a Qt rich-text paste read as many rows as the
// table has, and every later row where it was.
void TestTableRecExport::multiLineCellsKeepTheirRows()
{
    QFETCH(QString, filter);
    const QString soffice = sofficeOrSkip();
    if (soffice.isEmpty())
        return;
    auto dialog = windowOn({{QStringLiteral("Item"), QStringLiteral("Finish"), QStringLiteral("Qty")},
                            {QStringLiteral("bolt"), QStringLiteral("x"), QStringLiteral("3")},
                            {QStringLiteral("x"), QStringLiteral("black"), QStringLiteral("4")},
                            {QStringLiteral("nut"), QStringLiteral("bare"), QStringLiteral("5")}});
    auto *model = static_cast<QStandardItemModel *>(dialog->tableView()->model());
    model->item(1, 1)->setData(QStringLiteral("zinc\nplated"), Qt::EditRole);
    model->item(2, 0)->setData(QStringLiteral("washer\r\nM8\nsteel"), Qt::EditRole);
    const QString html = dialog->tableHtml(false);
    QString error;
    const QString csv = libreOfficeCsv(soffice, html, filter, QStringLiteral("44,34,76,1,,0,true,true"), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QCOMPARE(csv, QStringLiteral("\"Item\",\"Finish\",\"Qty\"\n\"bolt\",\"zinc\nplated\",3\n"
                                 "\"washer\nM8\nsteel\",\"black\",4\n\"nut\",\"bare\",5"));

    // A rich-text paste into a Qt text field: one table of four rows, the
    // lines of a cell kept apart inside it.
    QTextDocument pasted;
    QTextCursor(&pasted).insertFragment(QTextDocumentFragment::fromHtml(html));
    QTextTable *table = nullptr;
    for (QTextBlock block = pasted.begin(); block.isValid() && !table; block = block.next())
        table = QTextCursor(block).currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->columns(), 3);
    const auto cellText = [table](int row, int column) {
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::LineSeparator, QLatin1Char('\n'))
            .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    };
    QCOMPARE(cellText(1, 1), QStringLiteral("zinc\nplated"));
    QCOMPARE(cellText(2, 0), QStringLiteral("washer\nM8\nsteel"));
    QCOMPARE(cellText(3, 0), QStringLiteral("nut"));
}

// A copy holds what the grid shows: dates and percentages in their format,
// a formula without a value as its text.
void TestTableRecExport::copiesShowNumberFormatsAndFormulas()
{
    const QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                              "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
                              "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                              "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\"/>"
                              "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\"/><xf numFmtId=\"9\" fontId=\"0\" fillId=\"0\"/>"
                              "</cellXfs></styleSheet>";
    ZorTableRecDialogParam param;
    param.tableData = ZorTableRecTestPackage::oneSheet(
        ZorTableRecTestPackage::worksheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45418</v></c>"
                                          "<c r=\"B1\" s=\"2\"><v>0.12</v></c><c r=\"C1\"><f>A1+1</f></c></row>"),
        {{QStringLiteral("xl/styles.xml"), styles}});
    auto dialog = std::make_unique<ZorTableRecDialog>(param);
    QCOMPARE(dialog->tableText(false), QStringLiteral("2024-05-06\t12%\t=A1+1"));
    QVERIFY(dialog->tableHtml(false).contains(QStringLiteral(">2024-05-06</td>")));
}

QTEST_MAIN(TestTableRecExport)
#include "test_tablerec_export.moc"
