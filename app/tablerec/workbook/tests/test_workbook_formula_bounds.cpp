// Formulas of every size a workbook can hold, recomputed as the user's edit
// of a cell they read makes them: nesting, unary signs and terms 1 to
// 100,000 deep or long, chains of formulas reading the row below or above,
// many whole-column sums over many rows. Each edit is measured on a thread
// of its own: its stack stays far inside the GUI thread's, its processor
// time under a second, and every formula ends computed with its value or
// not computed, never a wrong value.

#include "zortablerecformulaevaluator.h"
#include "zortablerectestpackage.h"
#include "zortablerecworkbook.h"
#include "zorteststackuse.h"

#include <QStandardItem>
#include <QtTest>

#include <memory>

namespace {

using namespace ZorTableRecTestPackage;

// Room for the edit on the test's thread: four times the bound it must
// stay under, so a deeper edit is measured, and a far deeper one ends the
// test as it would end the program.
constexpr size_t kThreadStack = 16u << 20;
constexpr size_t kEditStackBound = 1u << 20;
constexpr double kEditSeconds = 1.0;

QByteArray valueCell(const QByteArray &reference, double value)
{
    return "<c r=\"" + reference + "\"><v>" + QByteArray::number(value) + "</v></c>";
}

QByteArray formulaCell(const QByteArray &reference, const QByteArray &formula)
{
    return "<c r=\"" + reference + "\"><f>" + formula + "</f><v>0</v></c>";
}

QByteArray row(int number, const QByteArray &cells)
{
    return "<row r=\"" + QByteArray::number(number) + "\">" + cells + "</row>";
}

QByteArray ref(const char *column, int row)
{
    return QByteArray(column) + QByteArray::number(row);
}

// A sheet, the cell the edit types 2 into, and the formula cells with the
// value each has after it (by 1-based row, column B or A).
struct Shape
{
    QByteArray sheetData;
    QPoint edited; // 0-based column, row
    QVector<QPair<QPoint, double>> expected;
};

Shape oneFormula(const QByteArray &formula, double expected)
{
    return {row(1, valueCell("A1", 1) + formulaCell("B1", formula)), QPoint(0, 0), {{QPoint(1, 0), expected}}};
}

Shape shapeOf(const QString &kind, int size)
{
    if (kind == QLatin1String("parentheses"))
        return oneFormula(QByteArray(size, '(') + "A1" + QByteArray(size, ')'), 2);
    if (kind == QLatin1String("functions"))
        return oneFormula(QByteArray("ABS(").repeated(size) + "A1" + QByteArray(size, ')'), 2);
    if (kind == QLatin1String("unary minus"))
        return oneFormula(QByteArray(size, '-') + "A1", size % 2 ? -2 : 2);
    if (kind == QLatin1String("terms"))
        return oneFormula("A1" + QByteArray("+A1").repeated(size - 1), 2.0 * size);
    if (kind == QLatin1String("percent signs"))
        return oneFormula("A1" + QByteArray(size, '%'), size <= 150 ? 2 * std::pow(0.01, size) : 0);
    Shape shape;
    QByteArray data;
    if (kind == QLatin1String("chain reading the row below")) {
        for (int r = 1; r < size; ++r)
            data += row(r, formulaCell(ref("A", r), ref("A", r + 1) + "+1"));
        data += row(size, valueCell(ref("A", size), 1));
        shape.edited = QPoint(0, size - 1);
        shape.expected = {{QPoint(0, 0), double(size + 1)}};
    } else if (kind == QLatin1String("chain reading the row above")) {
        data += row(1, valueCell("A1", 1));
        for (int r = 2; r <= size; ++r)
            data += row(r, formulaCell(ref("A", r), ref("A", r - 1) + "+1"));
        shape.edited = QPoint(0, 0);
        shape.expected = {{QPoint(0, size - 1), double(size + 1)}};
    } else {
        // `size` sums of column A (or of the whole sheet's first columns)
        // beside `size` values.
        const QByteArray sum = kind == QLatin1String("whole-sheet sums") ? "SUM($A$1:$A$1048576)+SUM(C1:XFD1048576)"
            : kind == QLatin1String("sums reading each other")      ? "SUM($A$1:$XFD$1048576)*0+SUM(A:A)"
                                                                    : "SUM(A:A)";
        for (int r = 1; r <= size; ++r)
            data += row(r, valueCell(ref("A", r), 1) + formulaCell(ref("B", r), sum));
        shape.edited = QPoint(0, 0);
        shape.expected = {{QPoint(1, 0), double(size + 1)}, {QPoint(1, size - 1), double(size + 1)}};
    }
    shape.sheetData = data;
    return shape;
}

} // namespace

class TestWorkbookFormulaBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editsStayBounded_data();
    void editsStayBounded();
};

void TestWorkbookFormulaBounds::editsStayBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    // Sizes up to which every formula must be computed: Excel nests
    // functions 64 deep and writes formulas of 8,192 characters.
    QTest::addColumn<int>("computedUpTo");
    const QList<QPair<QString, int>> kinds = {{"parentheses", 64},
                                              {"functions", 64},
                                              {"unary minus", 1000},
                                              {"percent signs", 1000},
                                              {"terms", 1000},
                                              {"chain reading the row below", 100000},
                                              {"chain reading the row above", 100000}};
    for (const auto &kind : kinds) {
        for (const int size : {1, 10, 64, 100, 1000, 10000, 100000})
            QTest::addRow("%s %d", qPrintable(kind.first), size) << kind.first << size << kind.second;
    }
    for (const int size : {10, 1000, 10000})
        QTest::addRow("whole-column sums %d", size) << "whole-column sums" << size << 1000;
    for (const int size : {10, 1000, 10000})
        QTest::addRow("whole-sheet sums %d", size) << "whole-sheet sums" << size << 100;
    // Each reads the whole sheet, the others and itself with it: a cycle,
    // so none has a value, whatever their number.
    for (const int size : {10, 1000, 10000})
        QTest::addRow("sums reading each other %d", size) << "sums reading each other" << size << 0;
}

void TestWorkbookFormulaBounds::editsStayBounded()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(int, computedUpTo);
    const Shape shape = shapeOf(kind, size);
    const QByteArray package = oneSheet(worksheet(shape.sheetData));
    std::unique_ptr<ZorTableRecWorkbook> workbook;
    QStandardItem *edited = nullptr;
    bool loaded = false;
    // The workbook lives on the measuring thread, so that the edit's
    // signals reach it directly, as they do on the GUI thread.
    QVector<QVariant> values;
    const ZorTestStackUse::Use use = ZorTestStackUse::measure(
        kThreadStack,
        [&] {
            workbook = std::make_unique<ZorTableRecWorkbook>();
            loaded = workbook->loadFromData(package);
            if (loaded)
                edited = workbook->currentModel()->item(shape.edited.y(), shape.edited.x());
        },
        [&] {
            if (!edited)
                return;
            // As the cell editor writes: the value, then no formula.
            edited->setData(2.0, Qt::EditRole);
            edited->setData(QVariant(), ZorTableRecFormulaRole);
            for (const auto &cell : shape.expected) {
                const QStandardItem *item = workbook->currentModel()->item(cell.first.y(), cell.first.x());
                values << (item ? ZorTableRecWorkbook::cellValue(item) : QVariant());
            }
        });
    workbook.reset();
    qInfo("the edit: %zu KiB of stack, %.3f s", use.stackBytes >> 10, use.cpuSeconds);
    QVERIFY(use.ran);
    QVERIFY(loaded);
    QVERIFY(edited);
    QVERIFY2(use.stackBytes < kEditStackBound, qPrintable(QStringLiteral("the edit took %1 KiB of stack").arg(use.stackBytes >> 10)));
    QVERIFY2(use.cpuSeconds < kEditSeconds, qPrintable(QStringLiteral("the edit took %1 s").arg(use.cpuSeconds)));
    QCOMPARE(values.size(), shape.expected.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const double expected = shape.expected.at(i).second;
        if (!value.isValid()) {
            QVERIFY2(size > computedUpTo, "not computed");
            continue;
        }
        QVERIFY2(value.canConvert<double>() && qFuzzyCompare(1 + value.toDouble(), 1 + expected),
                 qPrintable(value.toString() + QStringLiteral(" is not ") + QString::number(expected)));
    }
}

QTEST_MAIN(TestWorkbookFormulaBounds)
#include "test_workbook_formula_bounds.moc"
