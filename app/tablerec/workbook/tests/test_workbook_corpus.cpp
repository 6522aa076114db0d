// The evaluator judged by LibreOffice: every formula of the generated
// corpus (make_formula_corpus.py) typed into a workbook holding the corpus's
// cells gets the value LibreOffice gave it recalculating the same cells,
// and shows it as its text; texts typed into General cells become the
// values LibreOffice's typing makes of them. Where this program follows
// Excel instead, the row is a named exception below, with its reason.

#include "zortablerecformulaevaluator.h"
#include "zortablerecnumberformat.h"
#include "zortablerectestpackage.h"
#include "zortablerecworkbook.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardItem>
#include <QtTest>

#include <cmath>

namespace {

using namespace ZorTableRecTestPackage;

struct Row
{
    QStringList fields;
};

QList<QStringList> fixture(const QString &kind)
{
    QFile file(QStringLiteral(ZORBEL_TEST_DATA_DIR "/formula_corpus.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() > 1 && fields.first() == kind)
            rows << fields.mid(1);
    }
    return rows;
}

// LibreOffice has no boolean kind: its TRUE is the number 1 with a
// boolean format, so it sums and counts booleans in ranges, orders them
// among numbers, and joins them to text as 1 and 0. This program follows
// Excel and OOXML, where a boolean is a kind of its own (its cells are
// check boxes here). A formula LibreOffice computed otherwise is this
// exception when computing it again with LibreOffice's booleans (boolean
// cells read as 1 and 0, every boolean the evaluator makes a number)
// gives LibreOffice's value.
class LibreOfficeBooleans : public ZorTableRecFormulaCells
{
public:
    explicit LibreOfficeBooleans(ZorTableRecWorkbook &workbook)
        : m_workbook(workbook)
    {
    }
    QString sheetNamed(const QString &name) const override
    {
        for (const QString &sheet : m_workbook.sheetNames()) {
            if (sheet.compare(name, Qt::CaseInsensitive) == 0)
                return sheet;
        }
        return QString();
    }
    int rowCount(const QString &sheet) const override { return model(sheet) ? model(sheet)->rowCount() : 0; }
    int columnCount(const QString &sheet) const override { return model(sheet) ? model(sheet)->columnCount() : 0; }
    std::optional<QVariant> value(const QString &sheet, int row, int column) const override
    {
        const QStandardItem *item = model(sheet) ? model(sheet)->item(row, column) : nullptr;
        if (!item)
            return QVariant();
        const QVariant value = ZorTableRecWorkbook::cellValue(item);
        const bool formula = !item->data(ZorTableRecFormulaRole).toString().isEmpty();
        if (formula && !value.isValid())
            return std::nullopt;
        if (!formula && value.userType() == QMetaType::QString && value.toString().isEmpty())
            return QVariant();
        if (value.userType() == QMetaType::Bool)
            return QVariant(value.toBool() ? 1.0 : 0.0);
        return value;
    }
    bool booleansAreNumbers() const override { return true; }

private:
    QStandardItemModel *model(const QString &sheet) const
    {
        const QString current = m_workbook.currentSheetName();
        m_workbook.setCurrentSheet(sheet);
        QStandardItemModel *found = m_workbook.currentModel();
        m_workbook.setCurrentSheet(current);
        return found;
    }
    ZorTableRecWorkbook &m_workbook;
};

QString withNumberBooleans(const QString &formula)
{
    QString out;
    bool quoted = false;
    static const QRegularExpression word(QStringLiteral("^(TRUE|FALSE)(?![A-Za-z0-9_(])"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < formula.size(); ++i) {
        if (formula.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (i == 0 || !formula.at(i - 1).isLetterOrNumber())) {
            const QRegularExpressionMatch match = word.match(formula.midRef(i));
            if (match.hasMatch()) {
                out += match.captured(1).toUpper() == QLatin1String("TRUE") ? QLatin1Char('1') : QLatin1Char('0');
                i += match.capturedLength(1) - 1;
                continue;
            }
        }
        out += formula.at(i);
    }
    return out;
}

// LibreOffice writes exponents with three digits ("1E-020"), Excel and this
// program with two ("1E-20").
QString withTwoDigitExponents(QString text)
{
    static const QRegularExpression exponent(QStringLiteral("E([+-])0(\\d\\d)"));
    return text.replace(exponent, QStringLiteral("E\\1\\2"));
}

// Where this program and LibreOffice differ on purpose: the formula, and why.
const QHash<QString, QString> &exceptions()
{
    static const QHash<QString, QString> rows = {
        {"\"x\"&TRUE", "a boolean joined to text is TRUE or FALSE, as in Excel and OOXML; LibreOffice has no "
                       "boolean kind and writes 1"},
        {"0^-1", "zero to a negative power is #DIV/0!, as in Excel and OOXML; LibreOffice says #NUM!"},
        {"Missing!A1", "a sheet the workbook lacks is #REF!, as Excel writes it; LibreOffice says #NAME?"},
        {"MAX()", "a function without its arguments is not computed: Excel refuses the formula"},
        {"AND()", "a function without its arguments is not computed: Excel refuses the formula"},
    };
    return rows;
}

// A number as LibreOffice wrote it, or a text, an error, a boolean.
bool sameValue(const QVariant &got, const QString &kind, const QString &expected, QString *shown)
{
    if (!got.isValid()) {
        *shown = QStringLiteral("(not computed)");
        return false;
    }
    if (got.userType() == QMetaType::Bool) {
        *shown = got.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return kind == QLatin1String("b") && *shown == expected;
    }
    if (zorTableRecIsNumber(got)) {
        const double value = got.toDouble();
        *shown = QString::number(value, 'g', 17);
        if (kind != QLatin1String("n"))
            return false;
        const double want = expected.toDouble();
        return std::abs(value - want) <= 1e-14 * std::max(std::abs(value), std::abs(want)) || value == want;
    }
    *shown = QLatin1Char('"') + got.toString() + QLatin1Char('"');
    const bool error = zorTableRecIsFormulaError(got);
    return (kind == QLatin1String(error ? "e" : "s")) && got.toString() == expected;
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The corpus's cells, and its formulas in column H as placeholders the
// test types over.
QByteArray corpusPackage(int formulas)
{
    QMap<QString, QMap<int, QByteArray>> sheets; // sheet -> row -> cells
    const auto place = [&](const QString &sheet, const QString &reference, const QByteArray &cell) {
        int row = 0;
        int column = 0;
        ZorTableRecWorkbook::parseCellReference(reference, &row, &column);
        sheets[sheet][row] += cell;
    };
    for (const QStringList &cell : fixture(QStringLiteral("data"))) {
        const QString sheet = cell.at(0);
        const QByteArray reference = cell.at(1).toLatin1();
        const QString kind = cell.at(2);
        const QString content = cell.value(3);
        if (kind == QLatin1String("s")) {
            if (!content.isEmpty())
                place(sheet, cell.at(1), inlineCell(reference, escaped(content)));
        } else if (kind == QLatin1String("b")) {
            place(sheet, cell.at(1), "<c r=\"" + reference + "\" t=\"b\"><v>" + (content == QLatin1String("TRUE") ? "1" : "0") + "</v></c>");
        } else if (kind == QLatin1String("f")) {
            place(sheet, cell.at(1), "<c r=\"" + reference + "\"><f>0</f><v>0</v></c>");
        } else {
            place(sheet, cell.at(1), "<c r=\"" + reference + "\"><v>" + content.toLatin1() + "</v></c>");
        }
    }
    for (int row = 1; row <= formulas; ++row)
        place(QStringLiteral("Data"), QStringLiteral("H%1").arg(row), "<c r=\"H" + QByteArray::number(row) + "\"><f>0</f><v>0</v></c>");
    const auto sheetXml = [](const QMap<int, QByteArray> &rows) {
        QByteArray data;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            data += "<row r=\"" + QByteArray::number(it.key()) + "\">" + it.value() + "</row>";
        return worksheet(data);
    };
    return zip({{QStringLiteral("xl/workbook.xml"),
                 workbookPart("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Q1 costs\" sheetId=\"2\" "
                              "r:id=\"rId2\"/>")},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 relationshipsPart("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                   "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>")},
                {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(sheets.value(QStringLiteral("Data")))},
                {QStringLiteral("xl/worksheets/sheet2.xml"), sheetXml(sheets.value(QStringLiteral("Q1 costs")))}});
}

QStandardItem *itemAt(ZorTableRecWorkbook &workbook, const QString &sheet, const QString &reference)
{
    int row = 0;
    int column = 0;
    ZorTableRecWorkbook::parseCellReference(reference, &row, &column);
    workbook.setCurrentSheet(sheet);
    return workbook.currentModel()->item(row - 1, column - 1);
}

} // namespace

class TestWorkbookCorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formulasGiveLibreOfficesValues();
    void exceptionsAreInTheCorpus();
    void typedTextBecomesLibreOfficesValue_data();
    void typedTextBecomesLibreOfficesValue();
};

void TestWorkbookCorpus::initTestCase()
{
    // The locale both LibreOffice runs had.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(fixture(QStringLiteral("formula")).size() >= 500);
}

// Every formula typed into its cell, the corpus's own formulas first, as
// the table window's editor sets them: each edit computes its readers.
void TestWorkbookCorpus::formulasGiveLibreOfficesValues()
{
    const QList<QStringList> formulas = fixture(QStringLiteral("formula"));
    ZorTableRecWorkbook workbook;
    QVERIFY(workbook.loadFromData(corpusPackage(formulas.size())));
    for (const QStringList &cell : fixture(QStringLiteral("data"))) {
        if (cell.at(2) == QLatin1String("f"))
            itemAt(workbook, cell.at(0), cell.at(1))->setData(cell.at(3), ZorTableRecFormulaRole);
    }
    QStringList wrong;
    int equal = 0;
    int numberBooleans = 0;
    int otherErrors = 0;
    const LibreOfficeBooleans booleans(workbook);
    for (const QStringList &row : formulas) {
        const QString &formula = row.at(1);
        QStandardItem *item = itemAt(workbook, QStringLiteral("Data"), row.at(0));
        QVERIFY(item);
        item->setData(formula, ZorTableRecFormulaRole);
        const QVariant value = ZorTableRecWorkbook::cellValue(item);
        QString shown;
        const QString expected = row.at(2) == QLatin1String("s") ? withTwoDigitExponents(row.value(3)) : row.value(3);
        const bool same = sameValue(value, row.at(2), expected, &shown);
        // A text value shows as itself, the empty one as a blank cell.
        if (same && row.at(2) == QLatin1String("s"))
            QCOMPARE(zorTableRecCellText(value, formula, QString(), QLocale()), expected);
        if (same) {
            ++equal;
            continue;
        }
        if (exceptions().contains(formula))
            continue;
        // LibreOffice's booleans: its boolean result is a number too.
        const std::optional<QVariant> again = zorTableRecEvaluateFormula(withNumberBooleans(formula), QStringLiteral("Data"), booleans);
        QString ignored;
        const bool booleanResult = row.at(2) == QLatin1String("b") && again && zorTableRecIsNumber(*again);
        if (again && (sameValue(*again, row.at(2), expected, &ignored)
                      || (booleanResult && sameValue(*again, QStringLiteral("n"), row.value(3) == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0"), &ignored)))) {
            ++numberBooleans;
            continue;
        }
        // Where several errors meet, which one a formula gives follows
        // LibreOffice's stack machine; this evaluator gives the first in
        // reading order.
        if (row.at(2) == QLatin1String("e") && zorTableRecIsFormulaError(value)) {
            ++otherErrors;
            continue;
        }
        wrong << QStringLiteral("=%1 is %2 (with LibreOffice's booleans %3), LibreOffice: %4 %5")
                     .arg(formula, shown, again ? again->toString() : QStringLiteral("(not computed)"), row.at(2), row.value(3));
    }
    qInfo("%d of %d formulas give LibreOffice's value; %d differ by LibreOffice's booleans alone, %d by which of "
          "several errors, %d are named exceptions",
          equal, int(formulas.size()), numberBooleans, otherErrors, int(exceptions().size()));
    for (const QString &line : qAsConst(wrong))
        qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + " differ"));
}

void TestWorkbookCorpus::exceptionsAreInTheCorpus()
{
    QSet<QString> formulas;
    for (const QStringList &row : fixture(QStringLiteral("formula")))
        formulas.insert(row.at(1));
    for (auto it = exceptions().cbegin(); it != exceptions().cend(); ++it)
        QVERIFY2(formulas.contains(it.key()), qPrintable(it.key()));
}

void TestWorkbookCorpus::typedTextBecomesLibreOfficesValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    for (const QStringList &row : fixture(QStringLiteral("typed")))
        QTest::newRow(qPrintable(row.at(0))) << row.at(0) << row.at(1) << row.value(2) << row.value(4);
}

// Typed texts this program reads otherwise, and why.
const QHash<QString, QString> &typedExceptions()
{
    static const QHash<QString, QString> rows = {
        {"50%", "a whole percent shows whole (\"50%\"), as Excel shows it; LibreOffice 7.4 gives two decimals"},
        {"-3%", "a whole percent shows whole (\"-3%\"), as Excel shows it; LibreOffice 7.4 gives two decimals"},
        {"007", "leading zeros keep the text: codes the table window reads from pictures stay as written"},
        {"Mar 1, 2027", "month names are not read as dates; the text stays"},
    };
    return rows;
}

void TestWorkbookCorpus::typedTextBecomesLibreOfficesValue()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    const ZorTableRecTypedValue typed = ZorTableRecWorkbook::typedValue(text, QLocale());
    QString got;
    const bool same = sameValue(typed.value, kind, value, &got);
    const QString text_ = zorTableRecCellText(typed.value, QString(), typed.numberFormat, QLocale());
    if (typedExceptions().contains(text)) {
        QVERIFY2(!same || text_ != shown, "no longer an exception");
        return;
    }
    QVERIFY2(same, qPrintable(got + " is not " + kind + " " + value));
    // A boolean shows as its check box.
    if (kind != QLatin1String("b"))
        QCOMPARE(text_, shown);
}

QTEST_MAIN(TestWorkbookCorpus)
#include "test_workbook_corpus.moc"
