// MathML, OMML and Word output: well-formed documents with the expected
// elements, refusals as empty results, and a round trip through pandoc.
#include "mathml/zorlatex2mathml.h"

#include "zorteststacklimit.h"
#include "zortesttime.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Qualified names of all elements, or empty when the text is not well-formed XML.
QStringList elementNames(const QString &xml)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            names << reader.qualifiedName().toString();
    }
    return reader.hasError() ? QStringList() : names;
}

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

class TestFormulaMathML : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wellFormed_data();
    void wellFormed();
    void attributes();
    void failuresAreEmpty();
    void deepInputIsRefused();
    void docxRoundTripsThroughPandoc();
};

void TestFormulaMathML::wellFormed_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QStringList>("mathml");
    QTest::addColumn<QStringList>("omml");
    QTest::newRow("superscript") << "x^2" << QStringList{"msup", "mi", "mn"} << QStringList{"m:sSup", "m:e", "m:sup"};
    QTest::newRow("subscript") << "x_i" << QStringList{"msub"} << QStringList{"m:sSub"};
    QTest::newRow("both scripts") << "x_i^2" << QStringList{"msubsup"} << QStringList{"m:sSubSup"};
    QTest::newRow("fraction") << "\\frac{a}{b}" << QStringList{"mfrac"} << QStringList{"m:f", "m:num", "m:den"};
    QTest::newRow("square root") << "\\sqrt{x}" << QStringList{"msqrt"} << QStringList{"m:rad", "m:degHide"};
    QTest::newRow("cube root") << "\\sqrt[3]{x}" << QStringList{"mroot"} << QStringList{"m:rad", "m:deg"};
    QTest::newRow("pmatrix") << "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}" << QStringList{"mrow", "mo", "mtable", "mtr", "mtd"}
                             << QStringList{"m:d", "m:m", "m:mr"};
    QTest::newRow("cases") << "f=\\begin{cases}1&x>0\\\\0&x\\le0\\end{cases}" << QStringList{"mtable"}
                           << QStringList{"m:d", "m:m"};
    QTest::newRow("fenced fraction") << "\\left(\\frac{a}{b}\\right)" << QStringList{"mo", "mfrac"}
                                     << QStringList{"m:d", "m:begChr", "m:f"};
    QTest::newRow("sum with limits") << "\\sum_{i=1}^n i" << QStringList{"munderover", "mo"} << QStringList{"m:nary", "m:chr"};
    QTest::newRow("integral") << "\\int_0^1 x\\,dx" << QStringList{"msubsup", "mspace"} << QStringList{"m:nary"};
    QTest::newRow("accent") << "\\hat{x}" << QStringList{"mover"} << QStringList{"m:acc"};
    QTest::newRow("overline") << "\\overline{AB}" << QStringList{"mover"} << QStringList{"m:bar"};
    QTest::newRow("limit") << "\\lim_{x\\to0} f(x)" << QStringList{"munder"} << QStringList{"m:limLow", "m:lim"};
    QTest::newRow("overset") << "\\overset{!}{=}" << QStringList{"mover"} << QStringList{"m:limUpp"};
    QTest::newRow("alphabet") << "\\mathbb{R}^n" << QStringList{"mi", "msup"} << QStringList{"m:r", "m:t"};
    QTest::newRow("text") << "\\text{if } x" << QStringList{"mtext"} << QStringList{"m:r", "m:rPr"};
    QTest::newRow("quadratic") << "x=\\frac{-b\\pm\\sqrt{b^2-4ac}}{2a}" << QStringList{"mfrac", "msqrt", "msup"}
                               << QStringList{"m:f", "m:rad", "m:sSup"};
}

void TestFormulaMathML::wellFormed()
{
    QFETCH(QString, latex);
    QFETCH(QStringList, mathml);
    QFETCH(QStringList, omml);
    const QString ml = Latex2MathML(latex, QStringLiteral("block"));
    const QStringList mlNames = elementNames(ml);
    QVERIFY2(!mlNames.isEmpty(), qPrintable(ml));
    QCOMPARE(mlNames.first(), QStringLiteral("math"));
    for (const QString &name : mathml)
        QVERIFY2(mlNames.contains(name), qPrintable(name + QStringLiteral(" missing in ") + ml));
    const QString om = MathML2OMML(ml);
    const QStringList omNames = elementNames(om);
    QVERIFY2(!omNames.isEmpty(), qPrintable(om));
    QCOMPARE(omNames.first(), QStringLiteral("m:oMath"));
    for (const QString &name : omml)
        QVERIFY2(omNames.contains(name), qPrintable(name + QStringLiteral(" missing in ") + om));
}

void TestFormulaMathML::attributes()
{
    const QString block = Latex2MathML(QStringLiteral("\\mathbb{R}"), QStringLiteral("block"));
    QVERIFY(block.contains(QStringLiteral("display=\"block\"")));
    QVERIFY(block.contains(QStringLiteral("mathvariant=\"double-struck\">R<")));
    const QString inlineMl = Latex2MathML(QStringLiteral("\\mathbf{v}+\\mathrm{d}"), QStringLiteral("inline"));
    QVERIFY(inlineMl.contains(QStringLiteral("display=\"inline\"")));
    QVERIFY(inlineMl.contains(QStringLiteral("mathvariant=\"bold\">v<")));
    QVERIFY(inlineMl.contains(QStringLiteral("mathvariant=\"normal\">d<")));
    QVERIFY(MathML2OMML(Latex2MathML(QStringLiteral("\\sqrt[3]{x}"), QStringLiteral("block")))
                .contains(QStringLiteral("<m:deg><m:r><m:t>3</m:t></m:r></m:deg>")));
}

void TestFormulaMathML::failuresAreEmpty()
{
    QCOMPARE(Latex2MathML(QString(), QStringLiteral("block")), QString());
    QCOMPARE(Latex2MathML(QStringLiteral("\\foo"), QStringLiteral("block")), QString());
    QCOMPARE(MathML2OMML(QString()), QString());
    QCOMPARE(MathML2OMML(QStringLiteral("<math><mi>x</math>")), QString());
    QCOMPARE(MathML2OMML(QStringLiteral("<svg/>")), QString());
    QTemporaryDir dir;
    QVERIFY(!OMML2Docx({}, dir.filePath(QStringLiteral("a.docx"))));
    QVERIFY(!OMML2Docx({QStringLiteral("<m:oMath")}, dir.filePath(QStringLiteral("b.docx"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.docx"))));
    const QString omml = MathML2OMML(Latex2MathML(QStringLiteral("x"), QStringLiteral("block")));
    QVERIFY(!OMML2Docx({omml}, dir.filePath(QStringLiteral("missing/c.docx"))));
}

void TestFormulaMathML::deepInputIsRefused()
{
    const ZorTestStackLimit limit(1024 * 1024);
    QCOMPARE(Latex2MathML(repeated(QStringLiteral("{"), 100000), QStringLiteral("block")), QString());
    QCOMPARE(Latex2MathML(repeated(QStringLiteral("x^"), 100000) + QLatin1Char('x'), QStringLiteral("block")), QString());
    const QString deep = QStringLiteral("<math>") + repeated(QStringLiteral("<mrow>"), 100000) + QStringLiteral("<mi>x</mi>")
        + repeated(QStringLiteral("</mrow>"), 100000) + QStringLiteral("</math>");
    QCOMPARE(MathML2OMML(deep), QString());
}

void TestFormulaMathML::docxRoundTripsThroughPandoc()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.docx"));
    QStringList omml;
    for (const QString &latex : {QStringLiteral("x^2"), QStringLiteral("\\frac{a}{b}"), QStringLiteral("\\sqrt{x}")})
        omml << MathML2OMML(Latex2MathML(latex, QStringLiteral("block")));
    QVERIFY(OMML2Docx(omml, path));
    QProcess pandoc;
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                            QStringLiteral("latex"), path});
    QVERIFY2(pandoc.waitForStarted(zorTestCeiling(30000)), "pandoc is needed (scripts/install-deps.sh installs it)");
    QVERIFY(pandoc.waitForFinished(zorTestCeiling(60000)));
    QCOMPARE(pandoc.exitCode(), 0);
    const QString latex = QString::fromUtf8(pandoc.readAllStandardOutput());
    QVERIFY2(latex.contains(QStringLiteral("x^{2}")), qPrintable(latex));
    QVERIFY2(latex.contains(QStringLiteral("\\frac{a}{b}")), qPrintable(latex));
    QVERIFY2(latex.contains(QStringLiteral("\\sqrt{x}")), qPrintable(latex));
    QVERIFY(latex.indexOf(QStringLiteral("x^{2}")) < latex.indexOf(QStringLiteral("\\frac{a}{b}")));
}

QTEST_GUILESS_MAIN(TestFormulaMathML)
#include "test_formulamathml.moc"
