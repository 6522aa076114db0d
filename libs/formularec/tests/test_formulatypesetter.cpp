// The math typesetter behind the tex:: calls: layout checked through a
// recording Graphics2D, the command coverage, and a sheet of renders.
#include "zortex.h"

#include "zorteststacklimit.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QtTest>

#include <memory>

namespace {

// One drawing call with its ink box in device coordinates.
struct Drawn
{
    enum Kind { Glyph, Text, Rect, Line } kind;
    QRectF ink;
    double baseline = 0;
    double size = 0;
    QString family;
    bool italic = false;
};

class RecordingGraphics : public tex::Graphics2D
{
public:
    std::vector<Drawn> items;

    void setColor(quint32 argb) override { m_color = argb; }
    quint32 getColor() const override { return m_color; }
    void setStrokeWidth(float) override {}
    void setFont(const tex::Font_qt *font) override { m_font = font; }
    const tex::Font_qt *getFont() const override { return m_font; }
    void translate(float dx, float dy) override { m_offset += QPointF(dx, dy); }
    void scale(float, float) override {}
    void drawChar(wchar_t c, float x, float y) override { drawText(std::wstring(1, c), x, y); }
    void drawText(const std::wstring &text, float x, float y) override
    {
        const QFontMetricsF metrics(m_font->getQFont());
        const QRectF ink = metrics.tightBoundingRect(QString::fromStdWString(text)).translated(x, y);
        items.push_back(Drawn{Drawn::Text, ink.translated(m_offset), y + m_offset.y(),
                              double(m_font->getQFont().pixelSize()), QFontInfo(m_font->getQFont()).family(),
                              QFontInfo(m_font->getQFont()).italic()});
    }
    void drawGlyph(quint32 glyph, float x, float y) override
    {
        const QRectF ink = m_font->rawFont().boundingRect(glyph).translated(x, y);
        items.push_back(Drawn{Drawn::Glyph, ink.translated(m_offset), y + m_offset.y(), m_font->rawFont().pixelSize(),
                              QString()});
    }
    void drawLine(float x1, float y1, float x2, float y2) override
    {
        items.push_back(Drawn{Drawn::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized().translated(m_offset),
                              0, 0, QString()});
    }
    void drawRect(float x, float y, float w, float h) override
    {
        items.push_back(Drawn{Drawn::Rect, QRectF(x, y, w, h).translated(m_offset), 0, 0, QString()});
    }
    void fillRect(float x, float y, float w, float h) override { drawRect(x, y, w, h); }

    std::vector<Drawn> ofKind(Drawn::Kind kind) const
    {
        std::vector<Drawn> out;
        for (const Drawn &d : items) {
            if (d.kind == kind)
                out.push_back(d);
        }
        return out;
    }

private:
    quint32 m_color = 0xff000000;
    const tex::Font_qt *m_font = nullptr;
    QPointF m_offset;
};

std::unique_ptr<tex::TeXRender> parse(const QString &latex, float size = 20)
{
    return std::unique_ptr<tex::TeXRender>(
        tex::LaTeX::parse(latex.toStdWString(), qRound(400 * size / 20), size, size / 6, 0xff000000));
}

RecordingGraphics record(const QString &latex)
{
    RecordingGraphics g;
    const auto render = parse(latex);
    if (render)
        render->draw(g, 0, 0);
    return g;
}

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Command names the converters know, each with arguments where it takes them.
QStringList coveredCommands()
{
    QStringList names;
    const char *symbols =
        "alpha beta gamma delta zeta eta iota kappa lambda mu nu xi pi rho sigma tau upsilon chi psi omega Gamma "
        "Delta Theta Lambda Xi Pi Sigma Phi Psi Omega emptyset aleph bet gimel dalet mod sum forall exists in times "
        "div approx equiv subset supset epsilon varepsilon theta vartheta phi varphi varDelta varTheta varLambda "
        "varXi varPi varSigma varUpsilon varPhi varPsi varOmega exponentialE imaginaryI imaginaryJ infty varnothing "
        "R N Z Q C vert Vert mid lbrack rbrack lbrace rbrace lparen rparen langle rangle lceil rceil lfloor rfloor "
        "differentialD diamond square circ cdot ast star ltimes rtimes sim pm mp colon setminus cup cap subseteq "
        "supseteq subsetneq supsetneq supsetneqq nsubset nsupset nsubseteq nsupseteq notin prod bigcap bigcup int "
        "intop iint iiint oint oiint oiiint ge geq geqslant le leq leqslant ne neq lt gt gets to mapsto implies iff "
        "leftarrow rightarrow longleftarrow longrightarrow uparrow downarrow longmapsto longmapsfrom land lor lnot "
        "ldots cdots ddots vdots quad qquad enskip enspace linebreak "
        "cdotp bowtie parallel perp Rightarrow Leftarrow Leftrightarrow leftrightarrow angle therefore because prime "
        "lim exp sin cos tan cot sec csc arcsin arccos arctan sinh cosh tanh log ln arg max min det gcd sup inf "
        "partial nabla propto ell hbar";
    for (const QString &name : QString::fromLatin1(symbols).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        names << QLatin1Char('\\') + name;
    names << QStringLiteral("a\\,b") << QStringLiteral("a\\:b") << QStringLiteral("a\\>b") << QStringLiteral("a\\;b")
          << QStringLiteral("a\\!b") << QStringLiteral("a\\/b") << QStringLiteral("a\\&b") << QStringLiteral("a\\\\b");
    const char *oneArgument =
        "acute bar bold boldsymbol breve cancel check ddot dot displaystyle grave hat mathcal mathfrak mathit mathop "
        "mathrel mathbin mathscr mathsf mathtt mathbf overarc overbrace overline overparen overrightarrow overleftarrow "
        "pmb textstyle tilde not pmod substack displaylines mathinner underarc underbrace underline underparen vec "
        "widehat widetilde mathbb mathrm operatorname text mbox sqrt";
    for (const QString &name : QString::fromLatin1(oneArgument).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        names << QLatin1Char('\\') + name + QStringLiteral("{x}");
    names << QStringLiteral("\\hspace{1em}") << QStringLiteral("\\operatorname*{x}");
    for (const char *name : {"binom", "dbinom", "overset", "tbinom", "underset", "frac", "dfrac", "tfrac"})
        names << QLatin1Char('\\') + QString::fromLatin1(name) + QStringLiteral("{a}{b}");
    names << QStringLiteral("\\textcolor{red}{x}");
    const char *environments = "aligned align align* alignedat alignedat* gathered gather gather* split multline "
                               "multline* matrix smallmatrix pmatrix pmatrix* bmatrix bmatrix* Bmatrix Bmatrix* vmatrix "
                               "vmatrix* Vmatrix Vmatrix* cases rcases";
    for (const QString &env : QString::fromLatin1(environments).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString argument = env.startsWith(QLatin1String("alignedat")) ? QStringLiteral("{1}") : QString();
        names << QStringLiteral("\\begin{") + env + QLatin1Char('}') + argument + QStringLiteral("a&b\\\\c&d\\end{") + env
                + QLatin1Char('}');
    }
    names << QStringLiteral("\\begin{array}{cc}a&b\\end{array}") << QStringLiteral("\\begin{subarray}{c}a\\\\b\\end{subarray}");
    for (const char *delimiter : {"(", ")", "[", "]", "\\{", "\\}", "<", ">", "|", "\\|", "\\lbrace", "\\rbrace",
                                  "\\langle", "\\rangle", "\\lvert", "\\rvert", "\\vert", "\\lVert", "\\rVert", "\\Vert",
                                  "\\lfloor", "\\rfloor", "\\lceil", "\\rceil", "\\lbrack", "\\rbrack", "\\lparen",
                                  "\\rparen", "\\mid", "\\uparrow", "."})
        names << QStringLiteral("\\left") + QString::fromLatin1(delimiter) + QStringLiteral(" x\\right")
                + QString::fromLatin1(delimiter);
    names << QStringLiteral("\\left\\langle x\\middle| y\\right\\rangle")
          << QStringLiteral("\\left. a\\middle/ b\\middle\\| c\\right.");
    return names;
}

} // namespace

class TestFormulaTypesetter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void superscriptIsSmallerAndRaised();
    void subscriptIsLowered();
    void fractionStacksAroundRule();
    void radicalCoversBody();
    void fencesGrowWithContent();
    void middleDelimiterGrowsWithTheFence();
    void displaySumTakesLimits();
    void matrixColumnsAlign();
    void hfillAlignsArrayCells_data();
    void hfillAlignsArrayCells();
    void textUsesCjkFace();
    void textIsUprightInTheMathFamily_data();
    void textIsUprightInTheMathFamily();
    void commandsParse_data();
    void commandsParse();
    void sameLayoutAsItsLongForm_data();
    void sameLayoutAsItsLongForm();
    void refusedInput_data();
    void refusedInput();
    void scaleDoublesSize();
    void fontSwitchesInARowNestNothing();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
};

void TestFormulaTypesetter::initTestCase()
{
    QVERIFY(tex::LaTeX::init("MicroTex/res"));
}

void TestFormulaTypesetter::superscriptIsSmallerAndRaised()
{
    const RecordingGraphics g = record(QStringLiteral("x^2"));
    const auto glyphs = g.ofKind(Drawn::Glyph);
    QCOMPARE(int(glyphs.size()), 2);
    QVERIFY(glyphs[1].size < glyphs[0].size);
    QVERIFY2(glyphs[1].ink.bottom() < glyphs[0].baseline, "the 2 sits above x's baseline");
    QVERIFY(glyphs[1].ink.left() >= glyphs[0].ink.left());
}

void TestFormulaTypesetter::subscriptIsLowered()
{
    const auto glyphs = record(QStringLiteral("x_i")).ofKind(Drawn::Glyph);
    QCOMPARE(int(glyphs.size()), 2);
    QVERIFY(glyphs[1].size < glyphs[0].size);
    QVERIFY(glyphs[1].baseline > glyphs[0].baseline);
    QVERIFY(glyphs[1].ink.bottom() > glyphs[0].ink.bottom());
}

void TestFormulaTypesetter::fractionStacksAroundRule()
{
    const RecordingGraphics g = record(QStringLiteral("\\frac{a}{bbb}"));
    const auto glyphs = g.ofKind(Drawn::Glyph);
    const auto rules = g.ofKind(Drawn::Rect);
    QCOMPARE(int(glyphs.size()), 4);
    QCOMPARE(int(rules.size()), 1);
    const QRectF rule = rules[0].ink;
    QVERIFY(glyphs[0].ink.bottom() < rule.top());
    for (int i = 1; i < 4; ++i)
        QVERIFY(glyphs[size_t(i)].ink.top() > rule.bottom());
    const QRectF wider = glyphs[1].ink.united(glyphs[3].ink);
    QVERIFY(rule.left() <= wider.left() + 1 && rule.right() >= wider.right() - 1);
    QVERIFY(rule.width() <= wider.width() + 4);
    QVERIFY(qAbs(glyphs[0].ink.center().x() - rule.center().x()) < 1.5);
}

void TestFormulaTypesetter::radicalCoversBody()
{
    const RecordingGraphics g = record(QStringLiteral("\\sqrt{x}"));
    const auto glyphs = g.ofKind(Drawn::Glyph);
    const auto rules = g.ofKind(Drawn::Rect);
    QCOMPARE(int(glyphs.size()), 2);
    QCOMPARE(int(rules.size()), 1);
    const QRectF x = glyphs[1].ink;
    QVERIFY(glyphs[0].ink.left() < x.left());
    QVERIFY(rules[0].ink.left() <= x.left() && rules[0].ink.right() >= x.right());
    QVERIFY(rules[0].ink.bottom() < x.top());
    QVERIFY(glyphs[0].ink.top() <= rules[0].ink.bottom());
}

void TestFormulaTypesetter::fencesGrowWithContent()
{
    const RecordingGraphics g = record(QStringLiteral("\\left(\\frac{a}{b}\\right)"));
    const auto glyphs = g.ofKind(Drawn::Glyph);
    QVERIFY(glyphs.size() >= 4);
    const QRectF a = glyphs[1].ink;
    const QRectF b = glyphs[glyphs.size() - 2].ink;
    const double fractionHeight = b.bottom() - a.top();
    QRectF open;
    QRectF close;
    for (const Drawn &d : glyphs) {
        if (d.ink.right() <= a.left())
            open = open.isNull() ? d.ink : open.united(d.ink);
        if (d.ink.left() >= a.right() && d.ink.left() >= b.right())
            close = close.isNull() ? d.ink : close.united(d.ink);
    }
    QVERIFY2(open.height() >= fractionHeight, qPrintable(QStringLiteral("%1 < %2").arg(open.height()).arg(fractionHeight)));
    QVERIFY(close.height() >= fractionHeight);
}

// A \middle bar between two fractions reaches over both, as its fences do.
void TestFormulaTypesetter::middleDelimiterGrowsWithTheFence()
{
    const RecordingGraphics g = record(QStringLiteral("\\left(\\frac{a}{b}\\middle|\\frac{c}{d}\\right)"));
    const auto glyphs = g.ofKind(Drawn::Glyph);
    QVERIFY(glyphs.size() >= 7);
    QRectF fractions;
    QRectF bar;
    for (const Drawn &d : glyphs) {
        if (d.ink.height() <= 0)
            continue;
        if (d.ink.left() > glyphs.front().ink.right() && d.ink.right() < glyphs.back().ink.left()) {
            fractions = fractions.isNull() ? d.ink : fractions.united(d.ink);
            if (d.ink.height() > bar.height())
                bar = d.ink;
        }
    }
    QVERIFY2(bar.height() >= 0.9 * fractions.height(),
             qPrintable(QStringLiteral("%1 < %2").arg(bar.height()).arg(fractions.height())));
}

void TestFormulaTypesetter::displaySumTakesLimits()
{
    const auto glyphs = record(QStringLiteral("\\sum_{i=1}^n")).ofKind(Drawn::Glyph);
    QCOMPARE(int(glyphs.size()), 5);
    const QRectF sum = glyphs[0].ink;
    QVERIFY(glyphs[1].ink.bottom() < sum.top());
    for (int i = 2; i < 5; ++i)
        QVERIFY(glyphs[size_t(i)].ink.top() > sum.bottom());
    QVERIFY(glyphs[1].ink.left() > sum.left() && glyphs[1].ink.right() < sum.right());
}

void TestFormulaTypesetter::matrixColumnsAlign()
{
    const auto glyphs = record(QStringLiteral("\\begin{pmatrix}a&bb\\\\ccc&d\\end{pmatrix}")).ofKind(Drawn::Glyph);
    // Glyphs: "(", a, b, b, c, c, c, d, ")".
    QCOMPARE(int(glyphs.size()), 9);
    const double aCentre = glyphs[1].ink.center().x();
    const double cCentre = glyphs[4].ink.united(glyphs[6].ink).center().x();
    const double bCentre = glyphs[2].ink.united(glyphs[3].ink).center().x();
    const double dCentre = glyphs[7].ink.center().x();
    QVERIFY(qAbs(aCentre - cCentre) < 1.5);
    QVERIFY(qAbs(bCentre - dCentre) < 1.5);
    QVERIFY(glyphs[4].baseline > glyphs[1].baseline);
}

void TestFormulaTypesetter::hfillAlignsArrayCells_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("alignment");
    QTest::newRow("before: right") << "\\begin{array}{c}\\hfill a\\\\bbb\\end{array}" << "r";
    QTest::newRow("after: left") << "\\begin{array}{r}a\\hfill\\\\bbb\\end{array}" << "l";
    QTest::newRow("both sides: centred") << "\\begin{array}{l}\\hfill a\\hfill\\\\bbb\\end{array}" << "c";
    QTest::newRow("none: the column's") << "\\begin{array}{r}a\\\\bbb\\end{array}" << "r";
}

// \hfill in an array cell moves its content against the other side of
// the column, as LaTeX's array does; the column's alignment holds elsewhere.
void TestFormulaTypesetter::hfillAlignsArrayCells()
{
    QFETCH(QString, latex);
    QFETCH(QString, alignment);
    const auto glyphs = record(latex).ofKind(Drawn::Glyph);
    // Glyphs: a, b, b, b.
    QCOMPARE(int(glyphs.size()), 4);
    const QRectF a = glyphs[0].ink;
    const QRectF b = glyphs[1].ink.united(glyphs[3].ink);
    // Ink differs from the advance by a pixel or two; the column is three letters wide.
    const double tolerance = 2.5;
    if (alignment == QLatin1String("r"))
        QVERIFY2(qAbs(a.right() - b.right()) < tolerance, qPrintable(QStringLiteral("%1 %2").arg(a.right()).arg(b.right())));
    else if (alignment == QLatin1String("l"))
        QVERIFY2(qAbs(a.left() - b.left()) < tolerance, qPrintable(QStringLiteral("%1 %2").arg(a.left()).arg(b.left())));
    else
        QVERIFY2(qAbs(a.center().x() - b.center().x()) < tolerance,
                 qPrintable(QStringLiteral("%1 %2").arg(a.center().x()).arg(b.center().x())));
}

void TestFormulaTypesetter::textUsesCjkFace()
{
    const auto texts = record(QStringLiteral("\\text{中文}")).ofKind(Drawn::Text);
    QCOMPARE(int(texts.size()), 1);
    QVERIFY2(texts[0].family.contains(QLatin1String("CJK")), qPrintable(texts[0].family));
}

void TestFormulaTypesetter::textIsUprightInTheMathFamily_data()
{
    QTest::addColumn<QString>("latex");
    QTest::newRow("text") << "\\text{for all } x";
    QTest::newRow("mbox") << "\\mbox{if}";
    QTest::newRow("textrm") << "\\textrm{where}";
    QTest::newRow("operatorname") << "\\operatorname{rank} A";
    QTest::newRow("starred operatorname") << "\\operatorname*{arg max}_x f";
}

// TeX sets running text and operator names upright in the roman face that
// belongs to the math font, not in the desktop's sans.
void TestFormulaTypesetter::textIsUprightInTheMathFamily()
{
    QFETCH(QString, latex);
    const auto texts = record(latex).ofKind(Drawn::Text);
    QVERIFY(!texts.empty());
    for (const Drawn &text : texts) {
        QCOMPARE(text.family, QStringLiteral("Latin Modern Roman"));
        QVERIFY(!text.italic);
    }
}

void TestFormulaTypesetter::commandsParse_data()
{
    QTest::addColumn<QString>("latex");
    for (const QString &latex : coveredCommands())
        QTest::newRow(qPrintable(latex)) << latex;
}

void TestFormulaTypesetter::commandsParse()
{
    QFETCH(QString, latex);
    const auto render = parse(latex);
    QVERIFY(render);
    QVERIFY(render->getWidth() >= 1 && render->getHeight() >= 1);
}

// Plain TeX's infix fractions and amsmath's shorthands lay out exactly as
// the formulas they stand for.
void TestFormulaTypesetter::sameLayoutAsItsLongForm_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("longForm");
    QTest::newRow("over") << "{a+b \\over c}" << "\\frac{a+b}{c}";
    QTest::newRow("over, the whole formula") << "x^2 \\over 2" << "\\frac{x^2}{2}";
    QTest::newRow("over inside fences") << "\\left( a \\over b \\right)" << "\\left( \\frac{a}{b} \\right)";
    QTest::newRow("over in a matrix cell") << "\\begin{matrix} 1 \\over 2 & x \\end{matrix}"
                                           << "\\begin{matrix} \\frac{1}{2} & x \\end{matrix}";
    QTest::newRow("choose") << "{n \\choose k}" << "\\binom{n}{k}";
    // Two rows with no rule: as tall as the fraction, which has no more than a rule between them.
    QTest::newRow("atop") << "{a \\atop b}" << "\\frac{a}{b}";
    QTest::newRow("varliminf") << "\\varliminf_{n\\to\\infty} x_n"
                               << "\\mathop{\\underline{\\operatorname{lim}}}_{n\\to\\infty} x_n";
    QTest::newRow("varlimsup") << "\\varlimsup_{n} x_n" << "\\mathop{\\overline{\\operatorname{lim}}}_{n} x_n";
    QTest::newRow("varinjlim") << "\\varinjlim_{i} A_i" << "\\mathop{\\underrightarrow{\\operatorname{lim}}}_{i} A_i";
    QTest::newRow("varprojlim") << "\\varprojlim_{i} A_i" << "\\mathop{\\underleftarrow{\\operatorname{lim}}}_{i} A_i";
    QTest::newRow("injlim") << "\\injlim_{i} A_i" << "\\operatorname*{inj\\,lim}_{i} A_i";
    QTest::newRow("projlim") << "\\projlim_{i} A_i" << "\\operatorname*{proj\\,lim}_{i} A_i";
    QTest::newRow("mathstrut") << "\\sqrt{\\mathstrut a}" << "\\sqrt{\\vphantom{(} a}";
    // Plain TeX's font switches set the rest of their group as amsmath's alphabets do.
    QTest::newRow("rm") << "{\\rm sin}(x)" << "\\mathrm{sin}(x)";
    QTest::newRow("bf and cal") << "x{\\bf v}+{\\cal X}" << "x\\mathbf{v}+\\mathcal{X}";
    QTest::newRow("a switch ends the one before") << "{\\sf ab \\rm cd}" << "\\mathsf{ab}\\mathrm{cd}";
    QTest::newRow("switch in a matrix cell") << "\\begin{matrix}\\rm d & x\\end{matrix}" << "\\begin{matrix}\\mathrm{d} & x\\end{matrix}";
    QTest::newRow("genfrac, all defaults") << "\\genfrac{}{}{}{}{a}{b}" << "\\frac{a}{b}";
    QTest::newRow("genfrac as binom") << "\\genfrac{(}{)}{0pt}{}{n}{k}" << "\\binom{n}{k}";
    QTest::newRow("genfrac in display style") << "\\genfrac{}{}{}{0}{a}{b}" << "\\dfrac{a}{b}";
    QTest::newRow("genfrac in text style") << "\\genfrac{}{}{}{1}{a}{b}" << "\\tfrac{a}{b}";
    QTest::newRow("genfrac without a rule") << "\\genfrac{}{}{0}{}{a}{b}" << "{a \\atop b}";
    QTest::newRow("hfill around a cell") << "\\begin{array}{c}\\hfill a\\hfill\\\\b\\end{array}"
                                         << "\\begin{array}{c}a\\\\b\\end{array}";
}

void TestFormulaTypesetter::sameLayoutAsItsLongForm()
{
    QFETCH(QString, latex);
    QFETCH(QString, longForm);
    const auto render = parse(latex);
    QVERIFY2(render, qPrintable(latex));
    const auto expected = parse(longForm);
    QVERIFY2(expected, qPrintable(longForm));
    QCOMPARE(render->getHeight(), expected->getHeight());
    QCOMPARE(render->getWidth(), expected->getWidth());
}

void TestFormulaTypesetter::refusedInput_data()
{
    QTest::addColumn<QString>("latex");
    QTest::newRow("unknown command") << "\\foo";
    QTest::newRow("unknown in group") << "a+{\\foo}";
    QTest::newRow("unknown environment") << "\\begin{foo}a\\end{foo}";
    QTest::newRow("mismatched end") << "\\begin{matrix}a\\end{pmatrix}";
    QTest::newRow("left without right") << "\\left(x";
    QTest::newRow("missing argument") << "\\frac{a}";
    QTest::newRow("double superscript") << "x^a^b";
    QTest::newRow("stray close") << "a}";
    QTest::newRow("bad colour") << "\\color{nocolour}x";
    QTest::newRow("font switch as a script") << "x^\\rm";
    QTest::newRow("genfrac with an unknown style") << "\\genfrac{}{}{}{5}{a}{b}";
    QTest::newRow("genfrac with an unknown delimiter") << "\\genfrac{x}{}{}{}{a}{b}";
}

void TestFormulaTypesetter::refusedInput()
{
    QFETCH(QString, latex);
    QVERIFY(!parse(latex));
}

void TestFormulaTypesetter::scaleDoublesSize()
{
    for (const QString &latex : {QStringLiteral("x^2+\\frac{a}{b}"), QStringLiteral("\\sum_{i=1}^n i^2"),
                                 QStringLiteral("\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}")}) {
        const auto single = parse(latex, 20);
        const auto twice = parse(latex, 40);
        QVERIFY(single && twice);
        QVERIFY2(qAbs(twice->getWidth() - 2 * single->getWidth()) <= 1, qPrintable(latex));
        QVERIFY2(qAbs(twice->getHeight() - 2 * single->getHeight()) <= 1, qPrintable(latex));
    }
}

void TestFormulaTypesetter::deepNestingIsRefused_data()
{
    QTest::addColumn<QString>("latex");
    QTest::newRow("open braces") << repeated(QStringLiteral("{"), 100000);
    QTest::newRow("superscript chain") << repeated(QStringLiteral("x^"), 100000) + QLatin1Char('x');
    QTest::newRow("nested fractions") << repeated(QStringLiteral("\\frac1"), 100000) + QLatin1Char('2');
    QTest::newRow("nested left") << repeated(QStringLiteral("\\left("), 100000);
}

// Font switches one after another set letters, each up to the next, and
// nest nothing however many there are.
void TestFormulaTypesetter::fontSwitchesInARowNestNothing()
{
    const ZorTestStackLimit limit(1024 * 1024);
    const QString many = repeated(QStringLiteral("\\rm x\\bf y"), 1000);
    const auto render = parse(many);
    QVERIFY(render);
    const auto expected = parse(repeated(QStringLiteral("\\mathrm{x}\\mathbf{y}"), 1000));
    QVERIFY(expected);
    QCOMPARE(render->getWidth(), expected->getWidth());
}

void TestFormulaTypesetter::deepNestingIsRefused()
{
    QFETCH(QString, latex);
    const ZorTestStackLimit limit(1024 * 1024);
    QVERIFY(!parse(latex));
}

QTEST_MAIN(TestFormulaTypesetter)
#include "test_formulatypesetter.moc"
