// The LaTeX text functions: delimiter stripping, the space remover, the
// expression tree and the Typst and AsciiMath writers.
#include "latexcleanup_p.h"
#include "latextree_p.h"
#include "zorformulatext.h"

#include "zorteststacklimit.h"

#include <QtTest>

namespace {

QString dump(const LatexNode &node);

QString dumpList(const QVector<LatexNode> &nodes)
{
    QStringList parts;
    for (const LatexNode &n : nodes)
        parts.append(dump(n));
    return parts.join(QLatin1Char(','));
}

// A compact picture of a tree: kind, text and parts, children in brackets.
QString dump(const LatexNode &node)
{
    QString text = node.text;
    text.replace(kLatexDelimiterSeparator, QStringLiteral("|US|"));
    switch (node.kind) {
    case LatexNodeKind::Sequence:
        return QStringLiteral("Seq[") + dumpList(node.children) + QLatin1Char(']');
    case LatexNodeKind::Group:
        return QStringLiteral("Group[") + dumpList(node.children) + QLatin1Char(']');
    case LatexNodeKind::Literal:
        return QStringLiteral("Lit'") + text + QLatin1Char('\'');
    case LatexNodeKind::Text:
        return QStringLiteral("Text'") + text + QLatin1Char('\'');
    case LatexNodeKind::Command:
        return QStringLiteral("Cmd'") + text + QLatin1Char('\'');
    case LatexNodeKind::Fraction:
        return QStringLiteral("Frac:") + text + QLatin1Char('(') + dumpList(node.args) + QLatin1Char(')');
    case LatexNodeKind::Sqrt:
        return QStringLiteral("Sqrt(") + dumpList(node.args) + QLatin1Char(')');
    case LatexNodeKind::CommandWithArgs:
        return QStringLiteral("Cwa:") + text + QLatin1Char('(') + dumpList(node.args) + QLatin1Char(')');
    case LatexNodeKind::Scripts: {
        QString out = QStringLiteral("Scripts(") + dumpList(node.children);
        if (node.hasSub)
            out += QStringLiteral(";_") + dump(*node.sub);
        if (node.hasSup)
            out += QStringLiteral(";^") + dump(*node.sup);
        return out + QLatin1Char(')');
    }
    case LatexNodeKind::LeftRight:
        return QStringLiteral("LR'") + text + QStringLiteral("'[") + dumpList(node.children) + QLatin1Char(']');
    case LatexNodeKind::Environment: {
        QStringList rows;
        for (const auto &row : node.rows)
            rows.append(dumpList(row).replace(QStringLiteral("],Seq["), QStringLiteral("]&Seq[")));
        return QStringLiteral("Env:") + text + QLatin1Char('{') + rows.join(QStringLiteral(" || ")) + QLatin1Char('}');
    }
    }
    return {};
}

QString parsedTree(const QString &latex)
{
    LatexCursor cursor = FormulaPrepareLatex(latex);
    return dump(parseLatexTree(cursor));
}

QString repeated(const QString &piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const QStringList &rejoinCorpus()
{
    static const QStringList corpus = {
        QStringLiteral("\\frac {a} {b} + \\sqrt [ 3 ] {x}"),
        QStringLiteral("x % note\r\n + y\r z\n"),
        QStringLiteral("\\verb*|a b| and \\verb+c\nd"),
        QStringLiteral("\\text{é ü} \\alpha\u00A0\u2003x\t\\\\"),
        QStringLiteral("{a } b } \\"),
        QStringLiteral("\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}"),
        QStringLiteral("\\verb"),
        QString(QChar(0xD835)) + QStringLiteral("x"),
    };
    return corpus;
}

} // namespace

class TestFormulaText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stripDelimiters_data();
    void stripDelimiters();
    void removeSpaces_data();
    void removeSpaces();
    void tokensRejoinInput_data();
    void tokensRejoinInput();
    void tokenKinds();
    void tree_data();
    void tree();
    void prepare_data();
    void prepare();
    void tidyLines();
    void typst_data();
    void typst();
    void asciiMath_data();
    void asciiMath();
    void deepNesting_data();
    void deepNesting();
    void nestingBelowLimitConverts();
};

void TestFormulaText::stripDelimiters_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("$$") << "$$x^2$$" << "x^2";
    QTest::newRow("\\[") << "\\[x^2\\]" << "x^2";
    QTest::newRow("\\(") << "\\(x^2\\)" << "x^2";
    QTest::newRow("$") << "$x^2$" << "x^2";
    QTest::newRow("equation") << "\\begin{equation} x^2 \\end{equation}" << "x^2";
    QTest::newRow("equation*") << "\\begin{equation*}x^2\\end{equation*}" << "x^2";
    QTest::newRow("outer and inner blanks") << "  $$ x^2 $$ \n" << "x^2";
    QTest::newRow("$$ alone") << "$$" << "";
    QTest::newRow("three dollars") << "$$$" << "$";
    QTest::newRow("one dollar") << "$" << "$";
    QTest::newRow("one layer only") << "$$\\[x\\]$$" << "\\[x\\]";
    QTest::newRow("equation* by its own rule") << "\\begin{equation*}x\\end{equation*}" << "x";
    QTest::newRow("no delimiters") << " a+b " << "a+b";
}

void TestFormulaText::stripDelimiters()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(FormulaStripLatexDelimiters(input), expected);
}

void TestFormulaText::removeSpaces_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("operators") << "a + b = c" << "a+b=c";
    QTest::newRow("outer blanks") << "  x  " << "x";
    QTest::newRow("word then letter") << "\\alpha x" << "\\alpha x";
    QTest::newRow("run collapses") << "\\alpha   x" << "\\alpha x";
    QTest::newRow("word then operator") << "\\alpha + x" << "\\alpha+x";
    QTest::newRow("word then digit") << "\\alpha 2" << "\\alpha2";
    QTest::newRow("frac groups") << "\\frac {a} {b}" << "\\frac{a}{b}";
    QTest::newRow("frac tokens") << "\\frac a b" << "\\frac ab";
    QTest::newRow("frac digits") << "\\frac12" << "\\frac12";
    QTest::newRow("text keeps") << "\\text{a  b}" << "\\text{a  b}";
    QTest::newRow("mbox keeps") << "\\mbox{a b}" << "\\mbox{a b}";
    QTest::newRow("operatorname star") << "\\operatorname* {arg max}" << "\\operatorname*{arg max}";
    QTest::newRow("sqrt index raw") << "\\sqrt [ 3 ] {x}" << "\\sqrt[ 3 ]{x}";
    QTest::newRow("left right") << "\\left ( x \\right )" << "\\left(x\\right)";
    QTest::newRow("environment") << "\\begin {pmatrix} a & b \\\\ c & d \\end {pmatrix}"
                                 << "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}";
    QTest::newRow("unknown command group raw") << "\\color{dark red} x" << "\\color{dark red}x";
    QTest::newRow("control space") << "a\\ b" << "a\\ b";
    QTest::newRow("thin space") << "a \\, b" << "a\\,b";
    QTest::newRow("comment and line break") << "x % note\n + y" << "x% note\n+y";
    QTest::newRow("verb") << "\\verb|a b|" << "\\verb|a b|";
    QTest::newRow("verb star") << "\\verb*|a b|" << "\\verb*|a b|";
    QTest::newRow("unclosed group") << "{a b" << "{ab";
    QTest::newRow("stray close") << "a } b" << "a}b";
    QTest::newRow("non-ASCII letter") << "\\alpha é" << "\\alpha é";
    QTest::newRow("word then comma") << "\\alpha ," << "\\alpha,";
}

void TestFormulaText::removeSpaces()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(FormulaRemoveRedundantLatexSpaces(input), expected);
}

void TestFormulaText::tokensRejoinInput_data()
{
    QTest::addColumn<QString>("input");
    int i = 0;
    for (const QString &text : rejoinCorpus())
        QTest::addRow("corpus %d", i++) << text;
}

void TestFormulaText::tokensRejoinInput()
{
    QFETCH(QString, input);
    QString joined;
    for (const LatexToken &token : LatexLexer::tokenize(input))
        joined += token.text;
    QCOMPARE(joined, input);
}

void TestFormulaText::tokenKinds()
{
    const QVector<LatexToken> tokens = LatexLexer::tokenize(QStringLiteral("\\verb*|a b|\\ \r\n%c"));
    QVector<LatexTokenKind> kinds;
    for (const LatexToken &token : tokens)
        kinds.append(token.kind);
    const QVector<LatexTokenKind> expected = {LatexTokenKind::ControlWord, LatexTokenKind::Character,
                                              LatexTokenKind::VerbatimText, LatexTokenKind::ControlSymbol,
                                              LatexTokenKind::LineBreak, LatexTokenKind::Comment};
    QCOMPARE(kinds, expected);
    QCOMPARE(tokens.at(4).text, QStringLiteral("\r\n"));
}

void TestFormulaText::tree_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "Seq[]";
    QTest::newRow("sup then sub") << "x^{2}_{i}" << "Seq[Scripts(Lit'x';_Group[Lit'i'];^Group[Lit'2'])]";
    QTest::newRow("sub and sup of one base") << "x_i^2" << "Seq[Scripts(Lit'x';_Lit'i';^Lit'2')]";
    QTest::newRow("second sup scripts the first") << "x^a^b" << "Seq[Scripts(Scripts(Lit'x';^Lit'a');^Lit'b')]";
    QTest::newRow("leading blank in group") << "{ a}" << "Seq[Group[Lit' ',Lit'a']]";
    QTest::newRow("frac digits") << "\\frac12" << "Seq[Frac:frac(Lit'1',Lit'2')]";
    QTest::newRow("sqrt index") << "\\sqrt[3]{x}" << "Seq[Sqrt(Group[Lit'3'],Group[Lit'x'])]";
    QTest::newRow("sqrt") << "\\sqrt{x}" << "Seq[Sqrt(Group[Lit'x'])]";
    QTest::newRow("left right") << "\\left( x \\right)" << "Seq[LR'(|US|)'[Lit' ',Lit'x']]";
    QTest::newRow("left alone") << "\\left( x" << "Seq[LR'('[Lit' ',Lit'x']]";
    QTest::newRow("rightarrow inside") << "\\left( a \\rightarrow b \\right)"
                                       << "Seq[LR'(|US|)'[Lit' ',Lit'a',Cmd'rightarrow',Lit'b']]";
    QTest::newRow("named delimiters") << "\\left\\langle x \\right\\|" << "Seq[LR'<|US|||'[Lit' ',Lit'x']]";
    QTest::newRow("matrix") << "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}"
                            << "Seq[Env:pmatrix{Seq[Lit'1']&Seq[Lit'2'] || Seq[Lit'3']&Seq[Lit'4']}]";
    QTest::newRow("trailing row break") << "\\begin{pmatrix} a \\\\ \\end{pmatrix}"
                                        << "Seq[Env:pmatrix{Seq[Lit'a']}]";
    QTest::newRow("array column layout is not content") << "\\begin{array}{cc} 1 & 2 \\end{array}"
                                                << "Seq[Env:array{Seq[Lit'1']&Seq[Lit'2']}]";
    QTest::newRow("text without braces") << "\\text x" << "Seq[Text'',Lit'x']";
    QTest::newRow("mathbb set") << "\\mathbb{R}" << "Seq[Cmd'R']";
    QTest::newRow("mathbb other") << "\\mathbb{E}" << "Seq[Cwa:mathbb(Group[Lit'E'])]";
}

void TestFormulaText::tree()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(parsedTree(input), expected);
}

void TestFormulaText::prepare_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sin x") << "sin x" << "\\sin x";
    QTest::newRow("sin(x)") << "sin(x)" << "\\sin(x)";
    QTest::newRow("sin^2 x") << "sin^2 x" << "sin^2 x";
    QTest::newRow("sin 2x") << "sin 2x" << "sin 2x";
    QTest::newRow("2sin x") << "2sin x" << "2sin x";
    QTest::newRow("lim_") << "lim_{n}" << "\\lim_{n}";
    QTest::newRow("lim x") << "lim x" << "lim x";
    QTest::newRow("after command") << "\\alpha\\sin x" << "\\alpha\\sin x";
    QTest::newRow("inside text") << "\\text{sin x}" << "\\text{\\sin x}";
    QTest::newRow("delimiters") << "$x$" << "x";
}

void TestFormulaText::prepare()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const LatexCursor cursor = FormulaPrepareLatex(input);
    QCOMPARE(cursor.text, expected);
    QCOMPARE(cursor.position, 0);
}

void TestFormulaText::tidyLines()
{
    QCOMPARE(FormulaTidyLines(QStringLiteral("  a   b \n\n c ")), QStringLiteral("a b\n\nc"));
}

void TestFormulaText::typst_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("frac") << "\\frac{a}{b}" << "(a)/(b)";
    QTest::newRow("frac digits") << "\\frac{1}{2}" << "(1)/(2)";
    QTest::newRow("frac number") << "\\frac{12}{3}" << "(12)/(3)";
    QTest::newRow("sub before sup") << "x^{2}_{i}" << "x_i^2";
    QTest::newRow("long sup") << "x^{10}" << "x^(10)";
    QTest::newRow("sub and sup") << "x_i^2" << "x_i^2";
    QTest::newRow("missing sup") << "x^" << "x^()";
    QTest::newRow("e^{i pi}") << "e^{i\\pi}" << "e^(i pi)";
    QTest::newRow("root") << "\\sqrt[3]{x}" << "root(3, x)";
    QTest::newRow("sqrt") << "\\sqrt{x}" << "sqrt(x)";
    QTest::newRow("lr parens") << "\\left( x \\right)" << "lr(( x))";
    QTest::newRow("lr angles") << "\\left\\langle x \\right\\rangle" << "lr( angle.l x angle.r )";
    QTest::newRow("lr floor") << "\\left\\lfloor x \\right\\rfloor" << "lr( floor.l x floor.r )";
    QTest::newRow("lr dot bar") << "\\left. x \\right|" << "lr( x | )";
    QTest::newRow("lr brace dot") << "\\left\\{ x \\right." << "lr(\\{ x)";
    QTest::newRow("lr unclosed") << "\\left( x" << "lr( x)";
    QTest::newRow("cases") << "\\begin{cases} x & x>0 \\\\ -x & x\\le 0 \\end{cases}"
                           << "cases(reverse: #false, x & quad x>0, -x & quad x<=0)";
    QTest::newRow("rcases") << "\\begin{rcases} x & x>0 \\\\ -x & x\\le 0 \\end{rcases}"
                            << "cases(reverse: #true, x & quad x>0, -x & quad x<=0)";
    QTest::newRow("pmatrix") << "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}" << "mat(delim: \"(\", 1, 2 ; 3, 4)";
    QTest::newRow("Vmatrix") << "\\begin{Vmatrix} a \\end{Vmatrix}" << "mat(delim: \"‖\", a)";
    QTest::newRow("array") << "\\begin{array}{cc} 1 & 2 \\end{array}" << "mat(delim: #none, 1, 2)";
    QTest::newRow("aligned") << "\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}" << "a & =b \\ c & =d";
    QTest::newRow("align") << "\\begin{align} a &= b \\\\ c &= d \\end{align}" << "a & =b \\ c & =d";
    QTest::newRow("unknown environment") << "\\begin{foo}a & b \\\\ c\\end{foo}" << "a, b c";
    QTest::newRow("functions and greek") << "sin x + \\alpha\\beta" << "sin x+alpha beta";
    QTest::newRow("lim") << "\\lim_{n\\to\\infty} a_n" << "lim_(n->infinity)a_n";
    QTest::newRow("sum") << "\\sum_{i=1}^{n} i^2" << "sum _(i=1)^n i^2";
    QTest::newRow("cdot") << "x \\cdot y" << "x dot.op y";
    QTest::newRow("text") << "\\text{if } x" << "\"if \" x";
    QTest::newRow("quote in text") << "\\text{a\"b}" << "\"a\\\"b\"";
    QTest::newRow("mathbb R") << "\\mathbb{R}" << "RR";
    QTest::newRow("mathbb E") << "\\mathbb{E}" << "bb(E)";
    QTest::newRow("mathrm") << "\\mathrm{d}x" << "d x";
    QTest::newRow("operatorname") << "\\operatorname{Tr} A" << "op(\"Tr\")A";
    QTest::newRow("mathop") << "\\mathop{max}" << "m a x";
    QTest::newRow("hat") << "\\hat{x}" << "hat(x)";
    QTest::newRow("bar") << "\\bar{x}+1" << "macron(x) +1";
    QTest::newRow("vec") << "\\vec{v}" << "arrow(v)";
    QTest::newRow("overleftarrow") << "\\overleftarrow{AB}" << "accent(A B, arrow.l)";
    QTest::newRow("widetilde") << "\\widetilde{x}" << "accent(x, \"\\u{303}\")";
    QTest::newRow("overset") << "\\overset{!}{=}" << "limits(=)^(!)";
    QTest::newRow("underset") << "\\underset{x}{\\max}" << "limits(max)_(x)";
    QTest::newRow("binom") << "\\binom{n}{k}" << "binom(n, k)";
    QTest::newRow("textcolor") << "\\textcolor{red}{x}" << "x";
    QTest::newRow("pmod") << "\\pmod{7}" << "(mod 7)";
    QTest::newRow("hspace") << "\\hspace{1cm}" << "#h(1cm)";
    QTest::newRow("not equal") << "\\not=" << "≠";
    QTest::newRow("not in") << "\\not\\in" << "∉";
    QTest::newRow("displaystyle") << "\\displaystyle \\sum_i x" << "display( sum _i)x";
    QTest::newRow("quad") << "a \\quad b" << "a space.quad b";
    QTest::newRow("thin") << "a\\,b" << "a thin b";
    QTest::newRow("line break") << "a \\\\ b" << "a\\b";
    QTest::newRow("braces") << "\\{ a \\}" << "\\{ a \\}";
    QTest::newRow("unknown command") << "\\foo{x}" << "\"\\\\foo\" x";
    QTest::newRow("vdots") << "\\vdots" << "dots.v";
    QTest::newRow("empty") << "" << "";
}

void TestFormulaText::typst()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(FormulaLatexToTypst(input), expected);
}

void TestFormulaText::asciiMath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("frac") << "\\frac{a}{b}" << "(a)/(b)";
    QTest::newRow("sqrt") << "\\sqrt{x}" << "sqrt(x)";
    QTest::newRow("root") << "\\sqrt[3]{x}" << "root(3)(x)";
    QTest::newRow("sup") << "x^{2}" << "x^2";
    QTest::newRow("sub sup") << "x_{i}^{2}" << "x_i^2";
    QTest::newRow("sup sub") << "x^{2}_{i}" << "x_i^2";
    QTest::newRow("e^{i pi}") << "e^{i\\pi}" << "e^(i pi)";
    QTest::newRow("delimiters stripped") << "$x^2$" << "x^2";
    QTest::newRow("greek sum") << "\\alpha + \\beta" << "alpha+beta";
    QTest::newRow("greek pair") << "\\alpha\\beta" << "alpha beta";
    QTest::newRow("times") << "a \\times b" << "a xx b";
    QTest::newRow("le") << "a \\le b" << "a<=b";
    QTest::newRow("infty") << "\\infty" << "oo";
    QTest::newRow("emptyset") << "\\emptyset" << "O/";
    QTest::newRow("sum") << "\\sum_{i=1}^{n} a_i" << "sum _(i=1)^n a_i";
    QTest::newRow("lim") << "\\lim_{x \\to 0} f(x)" << "lim_(x->0)f(x)";
    QTest::newRow("exp group") << "\\exp{x}" << "e^(x)";
    QTest::newRow("exp left right") << "\\exp\\left(x\\right)" << "e^(x)";
    QTest::newRow("exp parens") << "\\exp(x)" << "exp(x)";
    QTest::newRow("abs") << "\\left|x\\right|" << "abs(x)";
    QTest::newRow("angles") << "\\left<x\\right>" << "(:x:)";
    QTest::newRow("brace dot") << "\\left\\{x\\right." << "{x:}";
    QTest::newRow("left alone") << "\\left(x" << "{:x:}";
    QTest::newRow("pmatrix") << "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}" << "((a,b),(c,d))";
    QTest::newRow("bmatrix") << "\\begin{bmatrix}a&b\\\\c&d\\end{bmatrix}" << "[[a,b],[c,d]]";
    QTest::newRow("cases") << "\\begin{cases}x&x\\ge 0\\\\-x&x<0\\end{cases}" << "{(x,x>=0),(-x,x<0):}";
    QTest::newRow("aligned") << "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}" << "{:(a,=b),(c,=d):}";
    QTest::newRow("empty cells") << "\\begin{pmatrix}a&\\\\&d\\end{pmatrix}" << "((a,\"\"),(\"\",d))";
    QTest::newRow("text") << "\\text{if }x>0" << "\"if \"x>0";
    QTest::newRow("binom") << "\\binom{n}{k}" << "((n),(k))";
    QTest::newRow("overset") << "\\overset{a}{b}" << "overset(a)(b)";
    QTest::newRow("underset") << "\\underset{a}{b}" << "underset(a)(b)";
    QTest::newRow("vec") << "\\vec{v}" << "vec v";
    QTest::newRow("mathbf") << "\\mathbf{x}" << "bb(x)";
    QTest::newRow("mathbb R") << "\\mathbb{R}" << "RR";
    QTest::newRow("mathbb A") << "\\mathbb{A}" << "bbb(A)";
    QTest::newRow("overline") << "\\overline{x}" << "overline(x)";
    QTest::newRow("textcolor") << "\\textcolor{red}{x}" << "x";
    QTest::newRow("cancel") << "\\cancel{x}" << "cancel(x)";
    QTest::newRow("widehat") << "\\widehat{x}" << "hat x";
    QTest::newRow("pmod") << "\\pmod{p}" << "(mod p)";
    QTest::newRow("hspace") << "a\\hspace{1em}b" << "a b";
    QTest::newRow("line break") << "a\\\\b" << "{:(a),(b):}";
    QTest::newRow("thin space") << "a\\,b" << "a b";
    QTest::newRow("unknown") << "\\foo" << "\"\\foo\"";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
}

void TestFormulaText::asciiMath()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(FormulaLatexToAsciiMath(input), expected);
}

void TestFormulaText::deepNesting_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("open braces") << repeated(QStringLiteral("{"), 100000);
    QTest::newRow("superscript chain") << repeated(QStringLiteral("x^"), 100000);
    QTest::newRow("accent chain") << repeated(QStringLiteral("\\hat"), 100000);
    QTest::newRow("sqrt index brackets") << repeated(QStringLiteral("\\sqrt["), 100000);
}

// A reader that recursed once per level would run out of this stack long
// before the end; refused input gives the answers the callers expect.
void TestFormulaText::deepNesting()
{
    QFETCH(QString, input);
    const ZorTestStackLimit limit(1024 * 1024);
    const QString spaced = FormulaRemoveRedundantLatexSpaces(input);
    QCOMPARE(spaced, input);
    QCOMPARE(FormulaLatexToTypst(input), QString());
    QCOMPARE(FormulaLatexToAsciiMath(input), QString());
    QCOMPARE(FormulaStripLatexDelimiters(input), input);
}

void TestFormulaText::nestingBelowLimitConverts()
{
    const ZorTestStackLimit limit(1024 * 1024);
    const QString lefts = repeated(QStringLiteral("\\left("), 190) + QStringLiteral("x");
    QCOMPARE(FormulaLatexToTypst(lefts), repeated(QStringLiteral("lr("), 190) + QLatin1Char('x') + repeated(QStringLiteral(")"), 190));
    const QString nested = repeated(QStringLiteral("{"), 150) + QStringLiteral("x ") + repeated(QStringLiteral("}"), 150);
    QCOMPARE(FormulaLatexToTypst(nested), QStringLiteral("x"));
    QCOMPARE(FormulaLatexToAsciiMath(nested), QStringLiteral("x"));
    QCOMPARE(FormulaRemoveRedundantLatexSpaces(nested), QString(nested).remove(QLatin1Char(' ')));
    // Font switches one after another in one group nest nothing.
    const QString switches = repeated(QStringLiteral("\\rm x\\bf y"), 3000);
    QCOMPARE(FormulaLatexToTypst(switches).count(QStringLiteral("upright(bold(y))")), 3000);
    QCOMPARE(FormulaLatexToAsciiMath(switches).count(QStringLiteral("bb(y)")), 3000);
}

QTEST_GUILESS_MAIN(TestFormulaText)
#include "test_formulatext.moc"
