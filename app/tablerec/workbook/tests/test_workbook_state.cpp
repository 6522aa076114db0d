// Undo state: what saveState keeps comes back whole, edits made after it do
// not leak into it, and our own worksheet parts read the same whether the
// short road or the general XML reader takes them.

#include "zortablerecworkbook.h"
#include "zortablerectestpackage.h"

#include <QBuffer>
#include <QStandardItem>
#include <QtTest>

namespace {

using namespace ZorTableRecTestPackage;

const QByteArray kStyles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><b/><color rgb=\"FFFF0000\"/></font>"
                           "</fonts><fills count=\"3\"><fill/><fill/><fill><patternFill><fgColor rgb=\"FF00FF00\"/>"
                           "</patternFill></fill></fills><cellXfs count=\"3\"><xf fontId=\"0\"/>"
                           "<xf fontId=\"1\" fillId=\"2\"/><xf fontId=\"0\"><alignment horizontal=\"center\"/></xf>"
                           "</cellXfs></styleSheet>";

// Everything a reader leaves in a workbook, one line per fact, so that a
// difference names its sheet and cell.
QStringList describe(ZorTableRecWorkbook *workbook)
{
    QStringList lines;
    const QString current = workbook->currentSheetName();
    lines << QStringLiteral("current ") + current;
    for (const QString &sheet : workbook->sheetNames()) {
        workbook->setCurrentSheet(sheet);
        const QStandardItemModel *model = workbook->currentModel();
        if (!model) {
            lines << sheet + QStringLiteral(" no model");
            continue;
        }
        lines << QStringLiteral("%1 %2x%3").arg(sheet).arg(model->rowCount()).arg(model->columnCount());
        for (const ZorTableRecCellSpan &span : workbook->currentSpans())
            lines << QStringLiteral("%1 span %2,%3 %4x%5")
                         .arg(sheet)
                         .arg(span.row)
                         .arg(span.column)
                         .arg(span.rowSpan)
                         .arg(span.columnSpan);
        for (const double width : workbook->currentColumnWidths())
            lines << QStringLiteral("%1 width %2").arg(sheet).arg(width, 0, 'g', 17);
        const ZorTableRecCellStyleIds ids = workbook->cellStyleIds(sheet);
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            lines << QStringLiteral("%1 style %2,%3 %4").arg(sheet).arg(it.key().first).arg(it.key().second).arg(*it);
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QStandardItem *item = model->item(r, c);
                if (!item)
                    continue;
                const QMap<int, QVariant> roles = model->itemData(model->index(r, c));
                for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
                    QString shown;
                    QDebug(&shown) << role.value();
                    lines << QStringLiteral("%1 %2,%3 role %4 %5").arg(sheet).arg(r).arg(c).arg(role.key()).arg(shown);
                }
                lines << QStringLiteral("%1 %2,%3 checkable %4").arg(sheet).arg(r).arg(c).arg(item->isCheckable());
            }
        }
    }
    workbook->setCurrentSheet(current);
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

// The package again without the writer's mark, which the general reader then reads.
QByteArray unmarked(const QByteArray &package)
{
    const QMap<QString, QByteArray> parts = unzip(package);
    Parts list;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        list << qMakePair(it.key(), it.value());
    return zip(list);
}

QStringList restoredThroughGeneralReader(const QByteArray &state)
{
    ZorTableRecWorkbook workbook;
    QBuffer buffer;
    buffer.setData(unmarked(state));
    buffer.open(QIODevice::ReadOnly);
    if (!workbook.loadFromDevice(&buffer, false))
        return {QStringLiteral("not loaded")};
    return describe(&workbook);
}

// What our writer puts before the sheet data, with the given dimension.
QByteArray ownSheetOpening(const QByteArray &dimension)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\""
        + dimension + "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                      "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"2\" width=\"9.5\" "
                      "customWidth=\"1\"/></cols>";
}

QByteArray styledSheet()
{
    return oneSheet(worksheet(inlineCell("A1", "head") + "<c r=\"B1\" s=\"1\"><v>7</v></c><c r=\"C3\" s=\"2\"/>",
                              "<mergeCells><mergeCell ref=\"A2:B3\"/></mergeCells>",
                              "<cols><col min=\"2\" max=\"3\" width=\"12.5\"/></cols>"),
                    {{QStringLiteral("xl/styles.xml"), kStyles}});
}

} // namespace

class TestWorkbookState : public QObject
{
    Q_OBJECT

private slots:
    void cellRoundTrip_data();
    void cellRoundTrip();
    void editsAfterSavingStayOut();
    void ownPackageInOtherShapes_data();
    void ownPackageInOtherShapes();
    void oversizedOwnSheetFails();
};

void TestWorkbookState::cellRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    const QString text = QStringLiteral("text");
    QTest::newRow("plain text") << QVariant(text) << QVariant(text);
    const QString markup = QStringLiteral("a & b < c > d \"q\" 'e'");
    QTest::newRow("markup characters") << QVariant(markup) << QVariant(markup);
    const QString lines = QStringLiteral("one\r\ntwo\nthree\tfour\r");
    QTest::newRow("line breaks and tab") << QVariant(lines) << QVariant(lines);
    const QString wide = QStringLiteral("中文 €") + QString::fromUcs4(U"\U0001F600");
    QTest::newRow("wide characters and an emoji") << QVariant(wide) << QVariant(wide);
    QTest::newRow("control character dropped")
        << QVariant(QStringLiteral("a\x01" "b")) << QVariant(QStringLiteral("ab"));
    QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << QVariant(QString());
    QTest::newRow("digits as text stay text") << QVariant(QStringLiteral("12")) << QVariant(QStringLiteral("12"));
    QTest::newRow("zero") << QVariant(qlonglong(0)) << QVariant(qlonglong(0));
    QTest::newRow("negative") << QVariant(-3) << QVariant(qlonglong(-3));
    QTest::newRow("fifteen digits") << QVariant(qlonglong(999999999999999)) << QVariant(qlonglong(999999999999999));
    QTest::newRow("nineteen digits round as a double does")
        << QVariant(qlonglong(1234567890123456789)) << QVariant(qlonglong(1234567890123456768));
    QTest::newRow("decimal") << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("small decimal") << QVariant(1e-7) << QVariant(1e-7);
    QTest::newRow("integral double") << QVariant(3.0) << QVariant(qlonglong(3));
    QTest::newRow("true") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
}

void TestWorkbookState::cellRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(styledSheet()));
    auto *item = new QStandardItem;
    item->setData(value, Qt::EditRole);
    if (value.type() == QVariant::Bool) {
        item->setCheckable(true);
        item->setData(value.toBool() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    workbook.currentModel()->setItem(1, 2, item);

    const QByteArray state = workbook.saveState();
    ZorTableRecWorkbook restored;
    QVERIFY(restored.restoreState(state));
    const QStandardItem *back = restored.currentModel()->item(1, 2);
    QVERIFY(back);
    QCOMPARE(back->data(Qt::EditRole), expected);
    QCOMPARE(back->data(Qt::EditRole).type(), expected.type());
    // Both readers agree on every sheet, cell, role, range, width and format.
    QCOMPARE(describe(&restored), restoredThroughGeneralReader(state));
    QCOMPARE(describe(&restored).filter(QStringLiteral(" style ")).size(), 2);
}

void TestWorkbookState::editsAfterSavingStayOut()
{
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(styledSheet()));
    const QByteArray state = workbook.saveState();
    QVERIFY(workbook.restoreState(state));
    const QStringList before = describe(&workbook);

    workbook.currentModel()->item(0, 0)->setData(QStringLiteral("changed"), Qt::EditRole);
    workbook.currentModel()->setItem(3, 0, new QStandardItem(QStringLiteral("added")));
    QVERIFY(workbook.removeRows(1, 1));
    QVERIFY(workbook.insertColumns(0, 2));
    QVERIFY(workbook.mergeCells(0, 0, 1, 2));
    QVERIFY(describe(&workbook) != before);

    QVERIFY(workbook.restoreState(state));
    QCOMPARE(describe(&workbook), before);
    // The same state restores as often as undo asks.
    QVERIFY(workbook.removeColumns(0, 1));
    QVERIFY(workbook.restoreState(state));
    QCOMPARE(describe(&workbook), before);
}

void TestWorkbookState::ownPackageInOtherShapes_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Parts>("extras");

    const Parts none;
    const QByteArray merges = "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>";
    QTest::newRow("the writer's own shape")
        << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>-12</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>a &amp; b &#13;&#10;</t></is></c></row><row r=\"2\"/>"
                      "<row r=\"3\"><c r=\"A3\" s=\"2\"/><c r=\"b3\"><v>2.5e-3</v></c></row>")
        << merges << Parts{{QStringLiteral("xl/styles.xml"), kStyles}};
    QTest::newRow("shared strings") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>") << merges
                                    << Parts{{QStringLiteral("xl/sharedStrings.xml"),
                                              "<sst><si><t>zero</t></si><si><t>one</t></si></sst>"}};
    QTest::newRow("line break between rows")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>\n<row r=\"2\"><c r=\"A2\"><v>6</v></c></row>")
        << merges << none;
    QTest::newRow("comment") << QByteArray("<row r=\"1\"><!-- x --><c r=\"A1\"><v>5</v></c></row>") << merges << none;
    QTest::newRow("character reference") << QByteArray("<row r=\"1\">" + inlineCell("A1", "&#65;&#x42;") + "</row>")
                                          << merges << none;
    QTest::newRow("character data section")
        << QByteArray("<row r=\"1\">" + inlineCell("A1", "<![CDATA[a<b]]>") + "</row>") << merges << none;
    QTest::newRow("raw carriage return") << QByteArray("<row r=\"1\">" + inlineCell("A1", "a\r\nb\rc") + "</row>")
                                         << merges << none;
    QTest::newRow("formula text") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>1+1</f><v>2</v></c></row>")
                                  << merges << none;
    QTest::newRow("number among spaces") << QByteArray("<row r=\"1\"><c r=\"A1\"><v> 5 </v></c></row>") << merges
                                         << none;
    QTest::newRow("reference past the sheet")
        << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>5</v></c><c r=\"A2\"><v>6</v></c></row>") << merges << none;
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("<row r=\"1\">" + inlineCell("A1", "a\xff\xfe" "b") + "</row>") << merges << none;
    QTest::newRow("a character XML does not allow")
        << QByteArray("<row r=\"1\">" + inlineCell("A1", "a\xef\xbf\xbf" "b") + "</row>") << merges << none;
    QTest::newRow("merges in another shape") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>")
                                             << QByteArray("<mergeCells>\n<mergeCell ref=\"B2:A1\"/></mergeCells>")
                                             << none;
    QTest::newRow("truncated") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row><row r=\"2\"><c r=\"A2\"><v>6")
                               << QByteArray("\x01") << none;
}

// Packages we marked whose sheets open as ours but were shaped by another
// program or by hand read exactly as the same packages unmarked.
void TestWorkbookState::ownPackageInOtherShapes()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, after);
    QFETCH(Parts, extras);
    QByteArray sheet = ownSheetOpening("A1:C3") + "<sheetData>" + sheetData;
    sheet += after == "\x01" ? QByteArray() : "</sheetData>" + after + "</worksheet>";
    ZorTableRecWorkbook marked;
    ZorTableRecWorkbook plain;
    const bool markedLoaded = marked.restoreState(oneSheet(sheet, extras, ZorTableRecWorkbook::packageMarker()));
    QCOMPARE(markedLoaded, plain.restoreState(oneSheet(sheet, extras)));
    QVERIFY(markedLoaded);
    QCOMPARE(describe(&marked), describe(&plain));
}

void TestWorkbookState::oversizedOwnSheetFails()
{
    // Our own shape with a used range of 1 x 1,000,001: over the limit like any other package.
    const QByteArray sheet = ownSheetOpening("A1:A1000001")
        + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1000001\"><c r=\"A1000001\"><v>2</v>"
          "</c></row></sheetData></worksheet>";
    ZorTableRecWorkbook workbook;
    QVERIFY(!workbook.restoreState(oneSheet(sheet, Parts(), ZorTableRecWorkbook::packageMarker())));
    QVERIFY(workbook.isEmpty());
}

QTEST_MAIN(TestWorkbookState)
#include "test_workbook_state.moc"
