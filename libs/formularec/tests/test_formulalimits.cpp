// Formulas far longer than any real one, and lengths far wider than any
// page: each entry point refuses the text with the length message instead of
// converting it, under an address-space ceiling that a conversion of such
// text would pass, and spaces are held to a sane width.

#include "zorformularender.h"
#include "zorformulatext.h"
#include "zorlatex2mathml.h"
#include "zortestmemoryceiling.h"

#include <QtTest>

namespace {

enum class Entry { MathML, Typst, AsciiMath, RemoveSpaces, Render };

// Whole pieces, then the piece's first character up to the length, so that
// no command is cut.
QString repeatedTo(const QString &piece, int length)
{
    const int pieces = length / piece.size();
    return piece.repeated(pieces) + QString(length - pieces * piece.size(), piece.at(0));
}

QString matrixOf(int length)
{
    const QString begin = QStringLiteral("\\begin{pmatrix}");
    const QString end = QStringLiteral("\\end{pmatrix}");
    return begin + repeatedTo(QStringLiteral("1&2\\\\"), length - begin.size() - end.size() - 1) + QLatin1Char('1')
        + end;
}

// Empty when the entry point refused the text, else what it made of it.
QString enter(Entry entry, const QString &latex)
{
    switch (entry) {
    case Entry::MathML:
        return Latex2MathML(latex, QStringLiteral("block"));
    case Entry::Typst:
        return FormulaLatexToTypst(latex);
    case Entry::AsciiMath:
        return FormulaLatexToAsciiMath(latex);
    case Entry::RemoveSpaces: {
        // Refused text comes back as it was.
        const QString out = FormulaRemoveRedundantLatexSpaces(latex);
        return out == latex ? QString() : out;
    }
    case Entry::Render: {
        ZorFormulaRender render;
        return render.setLatexFormula(latex) ? render.latexFormula() : QString();
    }
    }
    return QString();
}

// What the entry point makes of the text under a 256 MiB address-space
// ceiling, and how far the peak resident memory rose meanwhile.
QString enterUnderCeiling(Entry entry, const QString &latex, qint64 *riseKiB)
{
    zorTestResetPeakResident();
    const qint64 before = zorTestResidentKiB();
    QString out;
    {
        const MemoryCeiling ceiling(256ull << 20);
        out = enter(entry, latex);
    }
    *riseKiB = zorTestPeakResidentKiB() - before;
    qInfo("peak resident memory rose by %lld KiB", *riseKiB);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestFormulaLimits : public QObject
{
    Q_OBJECT

private slots:
    void lengthError_data();
    void lengthError();
    void hugeFormulasAreRefused_data();
    void hugeFormulasAreRefused();
    void formulasAtTheLimitConvert_data();
    void formulasAtTheLimitConvert();
    void spacesAreClamped_data();
    void spacesAreClamped();
};

void TestFormulaLimits::lengthError_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("refused");
    QTest::newRow("one character") << 1 << false;
    QTest::newRow("at the limit") << kFormulaMaxLength << false;
    QTest::newRow("one past the limit") << kFormulaMaxLength + 1 << true;
    QTest::newRow("ten million") << 10000000 << true;
}

void TestFormulaLimits::lengthError()
{
    QFETCH(int, length);
    QFETCH(bool, refused);
    const QString message = FormulaLengthError(repeatedTo(QStringLiteral("x+"), length));
    QCOMPARE(!message.isEmpty(), refused);
    if (refused)
        QVERIFY2(message.contains(QLocale().toString(kFormulaMaxLength)), qPrintable(message));
}

void TestFormulaLimits::hugeFormulasAreRefused_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("latex");
    const QString sum10M = repeatedTo(QStringLiteral("x+"), 10 * 1000 * 1000);
    const QString sum520K = repeatedTo(QStringLiteral("x^{2}+\\frac{a}{b}-"), 520 * 1000);
    QTest::newRow("MathML of 10 MB") << Entry::MathML << sum10M;
    QTest::newRow("Typst of 520 KB") << Entry::Typst << sum520K;
    QTest::newRow("AsciiMath of 520 KB") << Entry::AsciiMath << sum520K;
    QTest::newRow("spaces removed from 10 MB") << Entry::RemoveSpaces << repeatedTo(QStringLiteral("x + "), 10 * 1000 * 1000);
    QTest::newRow("a matrix of 2 MB typeset") << Entry::Render << matrixOf(2 * 1000 * 1000);
    QTest::newRow("a matrix just past the limit typeset") << Entry::Render << matrixOf(kFormulaMaxLength + 1);
}

void TestFormulaLimits::hugeFormulasAreRefused()
{
    QFETCH(Entry, entry);
    QFETCH(QString, latex);
    qint64 rise = 0;
    const QString out = enterUnderCeiling(entry, latex, &rise);
    QVERIFY2(out.isEmpty(), qPrintable(out.left(80)));
    QVERIFY(rise < 64 * 1024);
}

void TestFormulaLimits::formulasAtTheLimitConvert_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("latex");
    const QString sum = repeatedTo(QStringLiteral("x^{2}+\\frac{a}{b}-"), kFormulaMaxLength - 1) + QLatin1Char('y');
    QTest::newRow("MathML") << Entry::MathML << sum;
    QTest::newRow("Typst") << Entry::Typst << sum;
    QTest::newRow("AsciiMath") << Entry::AsciiMath << sum;
    QTest::newRow("spaces removed") << Entry::RemoveSpaces << repeatedTo(QStringLiteral("x + "), kFormulaMaxLength);
    QTest::newRow("a matrix typeset") << Entry::Render << matrixOf(kFormulaMaxLength);
}

// The longest formula taken still converts, and within a bounded budget.
void TestFormulaLimits::formulasAtTheLimitConvert()
{
    QFETCH(Entry, entry);
    QFETCH(QString, latex);
    QCOMPARE(latex.size(), kFormulaMaxLength);
    qint64 rise = 0;
    QVERIFY(!enterUnderCeiling(entry, latex, &rise).isEmpty());
    QVERIFY(rise < 128 * 1024);
}

void TestFormulaLimits::spacesAreClamped_data()
{
    QTest::addColumn<QString>("latex");
    QTest::newRow("\\hspace of a billion points") << QStringLiteral("\\hspace{1e9pt}x");
    QTest::newRow("\\hskip of a billion em") << QStringLiteral("\\hskip{1e9em}x");
    QTest::newRow("\\kern of 1e300 inches") << QStringLiteral("\\kern{1e300in}x");
    QTest::newRow("\\mkern near the largest double") << QStringLiteral("\\mkern{1e308mu}x");
}

void TestFormulaLimits::spacesAreClamped()
{
    QFETCH(QString, latex);
    ZorFormulaRender render;
    QVERIFY(render.setLatexFormula(latex));
    // 100 em at the 20 px text size, and the x.
    QVERIFY2(render.renderSize().width() <= 2100, qPrintable(QString::number(render.renderSize().width())));
    const QString mathml = Latex2MathML(latex, QStringLiteral("inline"));
    QVERIFY2(mathml.contains(QStringLiteral("width=\"100em\"")), qPrintable(mathml));
}

QTEST_MAIN(TestFormulaLimits)
#include "test_formulalimits.moc"
