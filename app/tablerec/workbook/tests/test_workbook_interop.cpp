// Other spreadsheet programs and ours: openpyxl reads what we write (values,
// merges, widths, borders, alignment), and we read what openpyxl made.

#include "zortablerecnumberformat.h"
#include "zortablerecworkbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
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
    QVERIFY(python.waitForFinished(60000));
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

QTEST_MAIN(TestWorkbookInterop)
#include "test_workbook_interop.moc"
