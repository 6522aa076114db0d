// One table of formulas written as Typst, AsciiMath and Word math (OMML),
// each output then read back by the program a user pastes it into: a Typst
// compiler and asciimath2tex (from third_party/npm), pandoc and LibreOffice
// Writer for .docx.
#include "mathml/zorlatex2mathml.h"
#include "zorformulatext.h"
#include "zortesttime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct FormulaRow
{
    const char *name;
    const char *latex;
    const char *typst;
    // What the Typst compiler's repr of the equation must contain.
    const char *typstStructure;
    const char *asciiMath;
    // asciimath2tex's LaTeX for the AsciiMath text, blanks removed.
    const char *asciiMathTex;
    // pandoc's LaTeX for the formula in a Word document, blanks removed.
    const char *wordTex;
};

// clang-format off
const FormulaRow kRows[] = {
    {"fraction", "\\frac{a}{b}", "(a)/(b)", "frac(num: [a], denom: [b])",
     "(a)/(b)", "\\frac{a}{b}", "\\frac{a}{b}"},
    {"root with index", "\\sqrt[3]{x}", "root(3, x)", "root(index: [3], radicand: [x])",
     "root(3)(x)", "\\sqrt[3]{x}", "\\sqrt[3]{x}"},
    {"sum with both limits", "\\sum_{i=1}^{n} i^2", "sum _(i=1)^n i^2", "attach(base: [∑], t: [n], b: sequence([i], [=], [1]))",
     "sum _(i=1)^n i^2", "\\sum_{i=1}^{n}i^{2}", "\\sum_{i=1}^{n}i^{2}"},
    {"integral with both limits", "\\int_0^\\infty f", "integral _0^(infinity)f", "attach(base: [∫], t: [∞], b: [0])",
     "int _0^(oo)f", "\\int_{0}^{\\infty}f", "\\int_{0}^{\\infty}f"},
    {"sub and sup of one letter", "x_i^2", "x_i^2", "attach(base: [x], t: [2], b: [i])",
     "x_i^2", "x_{i}^{2}", "x_{i}^{2}"},
    {"pmatrix", "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}", "mat(delim: \"(\", a, b ; c, d)", "mat(delim: (\"(\", \")\")",
     "((a,b),(c,d))", "\\left(\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right)", "\\begin{pmatrix}a&b\\\\c&d\\\\\\end{pmatrix}"},
    {"bmatrix", "\\begin{bmatrix}a&b\\\\c&d\\end{bmatrix}", "mat(delim: \"[\", a, b ; c, d)", "mat(delim: (\"[\", \"]\")",
     "[[a,b],[c,d]]", "\\left[\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right]", "\\begin{bmatrix}a&b\\\\c&d\\\\\\end{bmatrix}"},
    {"Bmatrix", "\\begin{Bmatrix}a&b\\\\c&d\\end{Bmatrix}", "mat(delim: \"{\", a, b ; c, d)", "mat(delim: (\"{\", \"}\")",
     "{(a,b),(c,d)}", "\\left\\lbrace\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right\\rbrace", "\\begin{Bmatrix}a&b\\\\c&d\\\\\\end{Bmatrix}"},
    {"vmatrix", "\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}", "mat(delim: \"|\", a, b ; c, d)", "mat(delim: (\"|\", \"|\")",
     "|(a,b),(c,d)|", "\\left\\lvert\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right\\rvert", "\\left|\\begin{matrix}a&b\\\\c&d\\\\\\end{matrix}\\right|"},
    {"Vmatrix", "\\begin{Vmatrix}a&b\\\\c&d\\end{Vmatrix}", "mat(delim: \"‖\", a, b ; c, d)", "mat(delim: (\"‖\", \"‖\")",
     "||(a,b),(c,d)||", "\\left\\lvert\\left\\lvert\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right\\rvert\\right\\rvert",
     "\\left\\|\\begin{matrix}a&b\\\\c&d\\\\\\end{matrix}\\right\\|"},
    {"cases", "\\begin{cases}x&x\\ge 0\\\\-x&x<0\\end{cases}", "cases(reverse: #false, x & quad x>=0, -x & quad x<0)",
     "sequence([−], [x], [ ], align-point(), [ ], h(amount: 1em), [ ], [x], [<], [0])",
     "{(x,x>=0),(-x,x<0):}", "\\left\\lbrace\\begin{matrix}x&x\\ge0\\\\-x&x<0\\end{matrix}\\right.",
     "\\left\\{\\begin{matrix}x&x\\geq0\\\\-x&x<0\\\\\\end{matrix}\\right.\\"},
    {"aligned", "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}", "a & =b \\ c & =d", "linebreak()",
     "{:(a,=b),(c,=d):}", "\\left.\\begin{matrix}a&=b\\\\c&=d\\end{matrix}\\right.", "\\begin{matrix}a&=b\\\\c&=d\\\\\\end{matrix}"},
    {"align", "\\begin{align}a&=b\\\\c&=d\\end{align}", "a & =b \\ c & =d", "linebreak()",
     "{:(a,=b),(c,=d):}", "\\left.\\begin{matrix}a&=b\\\\c&=d\\end{matrix}\\right.",
     "\\begin{matrix}a&=b\\\\c&=d\\\\\\end{matrix}"},
    {"left right", "\\left(\\frac{a}{b}\\right)", "lr(((a)/(b)))", "sequence([(], frac(num: [a], denom: [b]), [)])",
     "((a)/(b))", "\\left(\\frac{a}{b}\\right)", "\\left(\\frac{a}{b}\\right)"},
    {"blackboard bold", "x\\in\\mathbb{R}", "x in RR", "[ℝ]",
     "x in RR", "x\\in\\mathbb{R}", "x\\in\\mathbb{R}"},
    {"bold", "\\mathbf{v}", "upright(bold(v))", "styled(child: [v]",
     "bb(v)", "\\mathbf{v}", "\\mathbf{v}"},
    {"calligraphic", "\\mathcal{F}", "cal(F)", "styled(child: [F]",
     "cc(F)", "\\mathcal{F}", "\\mathcal{F}"},
    {"fraktur", "\\mathfrak{g}", "frak(g)", "styled(child: [g]",
     "fr(g)", "\\mathfrak{g}", "\\mathfrak{g}"},
    {"accent", "\\hat{x}+\\vec{a+b}", "hat(x) +arrow(a+b)", "accent(base: [x], accent: \"\\u{302}\")",
     "hat x +vec (a+b)", "\\hat{x}+\\vec{a+b}", "\\hat{x}+\\overset{\\rightarrow}{a+b}"},
    {"overbrace", "\\overbrace{a+b}", "overbrace(a+b)", "overbrace(body: sequence([a], [+], [b]))",
     "overbrace(a+b)", "\\overbrace{a+b}", "\\overbrace{a+b}"},
    {"underbrace", "\\underbrace{a+b}", "underbrace(a+b)", "underbrace(body: sequence([a], [+], [b]))",
     // pandoc 2.17 reads Word's brace under a formula (m:groupChr at the
     // bottom) with the formula over the brace; bracesAreWordGroupCharacters
     // holds the form Word and LibreOffice read.
     "underbrace(a+b)", "\\underbrace{a+b}", "\\overset{a+b}{\\underbrace{}}"},
    {"overline with power", "\\overline{a+b}^n", "overline(a+b)^n", "attach(base: overline(body: sequence([a], [+], [b])), t: [n])",
     "overline(a+b)^n", "\\overline{a+b}^{n}", "{\\overline{a+b}}^{n}"},
    {"text with inner blank", "\\text{für alle } x", "\"für alle \" x", "[für alle ]",
     "\"für alle \"x", "\\text{für alle }x", "\\text{für\\ alle\\ }x"},
    {"ampersand", "a \\& b", "a\\&b", "[a], [&], [b]",
     "a&b", "a&b", "a\\&b"},
    {"operator name", "\\operatorname{rank} A", "op(\"rank\")A", "op(text: [rank])",
     "\"rank\"\\ A", "\\text{rank}\\,A", "rankA"},
    {"brace around a bare matrix", "\\left\\{\\begin{matrix}x&y\\\\z&w\\end{matrix}\\right.",
     "lr(\\{mat(delim: #none, x, y ; z, w))", "lr(body: sequence([{], mat(delim: (none, none), rows: (([x], [y]), ([z], [w])))))",
     "{(x,y),(z,w):}", "\\left\\lbrace\\begin{matrix}x&y\\\\z&w\\end{matrix}\\right.",
     "\\left\\{\\begin{matrix}x&y\\\\z&w\\\\\\end{matrix}\\right.\\"},
    {"escaped characters between quads", "a \\& b \\quad 50\\% \\quad \\$5 \\quad \\#1",
     "a\\&b space.quad 50% space.quad \\$5 space.quad \\#1",
     "sequence([a], [&], [b], [ ], [\u2003], [ ], [50], [%], [ ], [\u2003], [ ], [$], [5], [ ], [\u2003], [ ], [#], [1])",
     "a&b quad 50% quad $5 quad #1", "a&b\\quad50\\%\\quad$5\\quad#1", "a\\&b\\quad50\\%\\quad\\$5\\quad\\#1"},
    {"interword space", "a\\ b", "a space b", "sequence([a], [ ], [ ], [ ], [b])",
     "a \\ b", "a\\,b", "a\\mspace{6mu}b"},
    {"norm with subscript", "\\lVert v\\rVert_{2}", "bar.v.double v bar.v.double _2",
     "sequence([‖], [ ], [v], [ ], attach(base: [‖], b: [2]))",
     "||v||_2", "\\left\\lvert\\left\\lvert v\\right\\rvert\\right\\rvert_{2}", "\\|v\\|_{2}"},
    {"function with subscripted name", "f_X(x)", "f_X (x)", "sequence(attach(base: [f], b: [X]), [ ], lr(body: sequence([(], [x], [)])))",
     "f_X(x)", "f_{X}{\\left(x\\right)}", "f_{X}(x)"},
    {"surface integral of a curl", "\\iint_{S}(\\nabla\\times\\mathbf{F})",
     "integral.double _S (nabla times upright(bold(F)))",
     "sequence(attach(base: [∬], b: [S]), [ ], lr(body: sequence([(], [∇], [ ], [×], [ ], styled(child: [F], ..), [)])))",
     "∬ _S(nabla xx bb(F))", "∬_{S}\\left(\\nabla\\times\\mathbf{F}\\right)",
     "\\iint_{S}^{}{(\\nabla\\times\\mathbf{F})}"},
    {"theta and vartheta", "\\theta+\\vartheta", "theta+theta.alt", "sequence([θ], [+], [ϑ])",
     "theta+vartheta", "\\theta+\\vartheta", "\\theta+\\vartheta"},
    {"overbrace with label", "\\overbrace{a+\\cdots+a}^{k\\text{ times}}",
     "overbrace(a+ dots.c +a, k \" times\" )",
     "overbrace(body: sequence([a], [+], [ ], [⋯], [ ], [+], [a]), annotation: sequence([k], [ ], [ times]))",
     "overbrace(a+ cdots +a)^(k\" times\")", "\\overbrace{a+\\cdots+a}^{k\\text{ times}}",
     "\\overset{k\\text{\\ times}}{\\overbrace{a+\\cdots+a}}"},
    {"underbrace with label", "\\underbrace{1+2+\\cdots+n}_{n}", "underbrace(1+2+ dots.c +n, n)",
     "underbrace(body: sequence([1], [+], [2], [+], [ ], [⋯], [ ], [+], [n]), annotation: [n])",
     "underbrace(1+2+ cdots +n)_n", "\\underbrace{1+2+\\cdots+n}_{n}",
     "\\underset{n}{\\overset{1+2+\\cdots+n}{\\underbrace{}}}"},
    {"binomial", "\\binom{n}{k}", "binom(n, k)", "binom(upper: [n], lower: ([k],))",
     "((n),(k))", "\\left(\\begin{matrix}n\\\\k\\end{matrix}\\right)", "\\left(\\frac{n}{k}\\right)"},
    {"cases with commas", "\\begin{cases}x, & x>0\\\\0, & \\text{else}\\end{cases}",
     "cases(reverse: #false, x\\, & quad x>0, 0\\, & quad \"else\" )", "[x], [,]",
     "{(x\",\",x>0),(0\",\",\"else\"):}", "\\left\\lbrace\\begin{matrix}x\\text{,}&x>0\\\\0\\text{,}&\\text{else}\\end{matrix}\\right.",
     "\\left\\{\\begin{matrix}x,&x>0\\\\0,&\\text{else}\\\\\\end{matrix}\\right.\\"},
    {"sign in a script before a bracket", "u^-(x)", "u^(-) (x)", "attach(base: [u], t: [−])",
     "u^(-)(x)", "u^{-}\\left(x\\right)", "u^{-}(x)"},
    {"math inside text", "x\\text{ if $i$ odd}", "x \" if \" i \" odd\"", "[ if ], [ ], [i], [ ], [ odd]",
     "x\" if \"i\" odd\"", "x\\text{ if }i\\text{ odd}", "x\\text{\\ if\\ }i\\text{\\ odd}"},
    {"struck relations", "a\\not=b\\not\\in C", "a ≠ b ∉ C", "[≠]",
     "a ≠ b ∉ C", "a≠b∉C", "a \\neq b \\notin C"},
    {"limits on a double integral", "\\iint\\limits_A f", "limits( integral.double )_A f", "attach(base: limits(body: [∬]), b: [A])",
     "∬ _A f", "∬_{A}f", "\\iint_{A}^{}f"},
    {"sized brackets", "\\biggl( x \\biggr)", "lr(\\(, size: #240%)x lr(\\), size: #240%)", "lr(size: 240% + 0pt, body: [(])",
     "(x)", "\\left(x\\right)", "(x)"},
    {"scripts on an empty group", "{}_{2}F_{3}", "\"\"_2F_3", "attach(base: [], b: [2]), attach(base: [F], b: [3])",
     "\"\"_2F_3", "\\text{}_{2}F_{3}", "_{2}^{\\ }F_{3}"},
    {"both scripts on an empty group", "{}^{14}_{6}C", "\"\"_6^(14)C", "attach(base: [], t: [14], b: [6]), [C]",
     "\"\"_6^(14)C", "\\text{}_{6}^{14}C", "_{6}^{14}C"},
    {"script at the start", "^{123}x", "\"\"^(123)x", "attach(base: [], t: [123]), [x]",
     "\"\"^(123)x", "\\text{}^{123}x", "_{\\ }^{123}x"},
    {"at sign", "x@y", "x@y", "[x], [@], [y]", "x\"@\"y", "x\\text{@}y", "x@y"},
    {"mark over an arrow", "x \\overset{f}{\\rightarrow} y", "x limits( arrow.r )^(f)y", "attach(base: limits(body: [→]), t: [f])",
     "x overset(f)(->)y", "x\\overset{f}{\\to}y", "x\\overset{f}{\\rightarrow}y"},
    {"mark under letters", "\\underset{xx}{ff}", "limits(f f)_(x x)", "attach(base: limits(body: sequence([f], [ ], [f])), b: sequence([x], [ ], [x]))",
     "underset(x x)(f f)", "\\underset{xx}{f{f}}", "\\underset{xx}{ff}"},
    {"upright word by the old switch", "{\\rm sin}(x)", "upright(\"sin\")(x)", "styled(child: [sin]",
     "sin(x)", "\\sin{x}", "sin(x)"},
    {"old font switches", "x \\sf x \\bf x {\\cal X} \\rm x", "x sans(x)upright(bold(x cal(X)))upright(x)",
     "styled(child: [X]", "x sf(x)bb(x cc(X))x", "x\\mathsf{x}\\mathbf{x\\mathcal{X}}x", "x\\mathsf{x}\\mathbf{x}\\mathcal{X}x"},
    {"fraction without a rule", "\\genfrac{}{}{0pt}{}{a}{b}", "mat(delim: #none, a ; b)", "mat(delim: (none, none), rows: (([a],), ([b],)))",
     // pandoc 2.17 reads Word's fraction without a bar as one with it;
     // wordAndMathMLKeepWhatReadersDrop holds the bar's absence.
     "{:(a),(b):}", "\\left.\\begin{matrix}a\\\\b\\end{matrix}\\right.", "\\frac{a}{b}"},
    {"binomial by genfrac", "\\genfrac{(}{)}{0pt}{}{n}{k}", "binom(n, k)", "binom(upper: [n], lower: ([k],))",
     "((n),(k))", "\\left(\\begin{matrix}n\\\\k\\end{matrix}\\right)", "\\left(\\frac{n}{k}\\right)"},
    {"array cells aligned by hfill", "\\begin{array}{cc}\\hfill 1/3\\hfill & \\text{if }x<1\\hfill \\\\ \\hfill 2/3 & \\hfill x\\end{array}",
     "mat(delim: #none, 1\\/3, \"if \" x<1 ; 2\\/3, x)", "(sequence([2], [/], [3]), [x])",
     "{:(1//3,\"if \"x<1),(2//3,x):}", "\\left.\\begin{matrix}1/3&\\text{if }x<1\\\\2/3&x\\end{matrix}\\right.",
     "\\begin{matrix}1/3&\\text{if\\ }x<1\\\\2/3&x\\\\\\end{matrix}"},
    {"three determinants under a root",
     "\\sqrt{\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}\\begin{vmatrix}e&f\\\\g&h\\end{vmatrix}\\begin{vmatrix}i&j\\\\k&l\\end{vmatrix}}",
     "sqrt(mat(delim: \"|\", a, b ; c, d)mat(delim: \"|\", e, f ; g, h)mat(delim: \"|\", i, j ; k, l))",
     "mat(delim: (\"|\", \"|\"), rows: (([i], [j]), ([k], [l])))",
     "sqrt(|(a,b),(c,d)||(e,f),(g,h)||(i,j),(k,l)|)",
     "\\sqrt{\\left\\lvert\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right\\rvert\\left\\lvert\\begin{matrix}e&f\\\\g&h\\end{matrix}\\right\\rvert"
     "\\left\\lvert\\begin{matrix}i&j\\\\k&l\\end{matrix}\\right\\rvert}",
     "\\sqrt{\\left|\\begin{matrix}a&b\\\\c&d\\\\\\end{matrix}\\right|\\left|\\begin{matrix}e&f\\\\g&h\\\\\\end{matrix}\\right|"
     "\\left|\\begin{matrix}i&j\\\\k&l\\\\\\end{matrix}\\right|}"},
    {"determinants in a determinant under a root",
     "\\sqrt{\\begin{vmatrix}\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}&\\begin{vmatrix}e&f\\\\g&h\\end{vmatrix}\\\\0&\\begin{vmatrix}i&j\\\\k&l\\end{vmatrix}\\end{vmatrix}}",
     "sqrt(mat(delim: \"|\", mat(delim: \"|\", a, b ; c, d), mat(delim: \"|\", e, f ; g, h) ; 0, mat(delim: \"|\", i, j ; k, l)))",
     "([0], mat(delim: (\"|\", \"|\"), rows: (([i], [j]), ([k], [l]))))",
     "sqrt(|(abs({:(a,b),(c,d):}),abs({:(e,f),(g,h):})),(0,abs({:(i,j),(k,l):}))|)",
     "\\sqrt{\\left\\lvert\\begin{matrix}\\left|\\left.\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right.\\right|&\\left|\\left.\\begin{matrix}e&f\\\\g&h\\end{matrix}\\right.\\right|\\\\0&\\left|\\left.\\begin{matrix}i&j\\\\k&l\\end{matrix}\\right.\\right|\\end{matrix}\\right\\rvert}",
     "\\sqrt{\\left|\\begin{matrix}\\left|\\begin{matrix}a&b\\\\c&d\\\\\\end{matrix}\\right|&\\left|\\begin{matrix}e&f\\\\g&h\\\\\\end{matrix}\\right|\\\\0&\\left|\\begin{matrix}i&j\\\\k&l\\\\\\end{matrix}\\right|\\\\\\end{matrix}\\right|}"},
    {"arrays in an array's cells",
     "\\left(\\begin{array}{cc}\\left(\\begin{array}{cc}a&b\\\\c&d\\end{array}\\right)&\\left(\\begin{array}{cc}e&f\\\\g&h\\end{array}\\right)\\\\0&\\left(\\begin{array}{cc}i&j\\\\k&l\\end{array}\\right)\\end{array}\\right)",
     "lr((mat(delim: #none, lr((mat(delim: #none, a, b ; c, d))), lr((mat(delim: #none, e, f ; g, h))) ; 0, lr((mat(delim: #none, i, j ; k, l))))))",
     "mat(delim: (none, none), rows: (([i], [j]), ([k], [l])))",
     "((((a,b),(c,d)),((e,f),(g,h))),(0,((i,j),(k,l))))",
     "\\left(\\begin{matrix}\\left(\\begin{matrix}a&b\\\\c&d\\end{matrix}\\right)&\\left(\\begin{matrix}e&f\\\\g&h\\end{matrix}\\right)\\\\0&\\left(\\begin{matrix}i&j\\\\k&l\\end{matrix}\\right)\\end{matrix}\\right)",
     "\\begin{pmatrix}\\begin{pmatrix}a&b\\\\c&d\\\\\\end{pmatrix}&\\begin{pmatrix}e&f\\\\g&h\\\\\\end{pmatrix}\\\\0&\\begin{pmatrix}i&j\\\\k&l\\\\\\end{pmatrix}\\\\\\end{pmatrix}"},
    {"integral in a group with limits", "{\\int}_{1}^{x}\\frac{dt}{t}", "integral _1^x (d t)/(t)", "attach(base: [∫], t: [x], b: [1])",
     "int _1^x(d t)/(t)", "\\int_{1}^{x}\\frac{dt}{t}", "\\int_{1}^{x}\\frac{dt}{t}"},
    {"integral of a grouped integral", "\\int{\\int}_{D}dx\\,dy", "integral integral _D d x thin d y", "[∫], [ ], attach(base: [∫], b: [D])",
     "int int _D d x d y", "\\int\\int_{D}dxdy", "\\int_{}^{}{\\int_{D}^{}{dx\\, dy}}"},
    {"middle bar", "\\left\\langle x\\middle| y\\right\\rangle", "lr( angle.l x mid( | )y angle.r )",
     "mid(body: [|])",
     "(: x|y:)", "\\left\\langle x\\mid y\\right\\rangle", "\\left\\langlex|y\\right\\rangle"},
};
// clang-format on

// Blanks removed, except those inside \text{...}, which are part of the text.
QString normalised(QString tex)
{
    const QRegularExpression text(QStringLiteral("\\\\text\\{[^}]*\\}"));
    QString out;
    int from = 0;
    for (auto it = text.globalMatch(tex); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += tex.mid(from, m.capturedStart() - from).remove(QRegularExpression(QStringLiteral("\\s+")));
        out += m.captured();
        from = m.capturedEnd();
    }
    return out + tex.mid(from).remove(QRegularExpression(QStringLiteral("\\s+")));
}

QString npmModules()
{
    return QStringLiteral(ZORBEL_NPM_MODULES);
}

// Runs one reader script over a JSON array of inputs; null when node or the
// reader's package is missing, with `why` saying which.
QJsonArray runNodeReader(const QString &script, const QString &package, const QStringList &inputs, QString &why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        why = QStringLiteral("node is not installed (scripts/install-deps.sh installs it)");
        return {};
    }
    if (!QFileInfo::exists(npmModules() + QLatin1Char('/') + package)) {
        why = package + QStringLiteral(" is not in third_party/npm (run scripts/install-deps.sh)");
        return {};
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), npmModules());
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral(ZORBEL_READERS_DIR "/") + script});
    node.write(QJsonDocument(QJsonArray::fromStringList(inputs)).toJson());
    node.closeWriteChannel();
    if (!node.waitForFinished(zorTestCeiling(120000)) || node.exitCode() != 0) {
        why = QString::fromUtf8(node.readAllStandardError());
        return {};
    }
    const QJsonArray out = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    if (out.size() != inputs.size())
        why = QStringLiteral("the reader answered %1 results for %2 formulas").arg(out.size()).arg(inputs.size());
    return out;
}

// The Word math written for the formula, once its MathML holds `mathml` and
// the Word math `omml` (the test fails otherwise).
QString writtenWordMath(const QString &latex, const QString &mathml, const QString &omml)
{
    const QString writtenMathML = Latex2MathML(latex, QStringLiteral("block"));
    if (!writtenMathML.contains(mathml))
        QTest::qFail(qPrintable(QStringLiteral("the MathML lacks %1: %2").arg(mathml, writtenMathML)), __FILE__, __LINE__);
    const QString writtenOmml = MathML2OMML(writtenMathML);
    if (!writtenOmml.contains(omml))
        QTest::qFail(qPrintable(QStringLiteral("the Word math lacks %1: %2").arg(omml, writtenOmml)), __FILE__, __LINE__);
    return writtenOmml;
}

// The first argument of Word math left empty (`<m:e/>`), which Word and
// LibreOffice draw as a placeholder box; empty when there is none. A limit
// hidden by its n-ary's properties may be empty.
QString emptyWordArgument(const QString &omml)
{
    struct Open
    {
        QString name;
        bool content = false;
        QStringList hidden; // the limits an n-ary's properties hide
    };
    static const QStringList arguments = {QStringLiteral("e"), QStringLiteral("num"), QStringLiteral("den"),
                                          QStringLiteral("sub"), QStringLiteral("sup"), QStringLiteral("lim")};
    QXmlStreamReader xml(omml);
    QVector<Open> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (!open.isEmpty())
                open.last().content = true;
            const QString name = xml.name().toString();
            if ((name == QLatin1String("subHide") || name == QLatin1String("supHide")) && open.size() >= 2)
                open[open.size() - 2].hidden << name.left(3);
            open.append({name, false, {}});
        } else if (xml.isCharacters() && !xml.isWhitespace() && !open.isEmpty()) {
            open.last().content = true;
        } else if (xml.isEndElement() && !open.isEmpty()) {
            const Open closed = open.takeLast();
            const bool hidden = !open.isEmpty() && open.last().hidden.contains(closed.name);
            if (!closed.content && arguments.contains(closed.name) && !hidden)
                return QStringLiteral("<m:%1/> inside <m:%2>").arg(closed.name, open.isEmpty() ? QString() : open.last().name);
        }
    }
    return QString();
}

void addRows()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kRows)); ++i)
        QTest::newRow(kRows[i].name) << i;
}

} // namespace

class TestFormulaConversions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typst_data() { addRows(); }
    void typst();
    void asciiMath_data() { addRows(); }
    void asciiMath();
    void typstCompilerReadsTheSameStructure_data() { addRows(); }
    void typstCompilerReadsTheSameStructure();
    void asciiMathReaderGivesTheFormulaBack_data() { addRows(); }
    void asciiMathReaderGivesTheFormulaBack();
    void wordDocumentReadsBackToTheFormula_data() { addRows(); }
    void wordDocumentReadsBackToTheFormula();
    void libreOfficeDrawsEveryPart_data() { addRows(); }
    void libreOfficeDrawsEveryPart();
    void wordAndMathMLKeepWhatReadersDrop_data();
    void wordAndMathMLKeepWhatReadersDrop();
    void bracesAreWordGroupCharacters_data();
    void bracesAreWordGroupCharacters();
    void wordAndMathMLSpaceAndNestAsLatex_data();
    void wordAndMathMLSpaceAndNestAsLatex();
    void asciiMathReadsBackAsTheFormula_data();
    void asciiMathReadsBackAsTheFormula();
    void typstSpacesAndStretchesAsLatex_data();
    void typstSpacesAndStretchesAsLatex();

private:
    QJsonArray m_typstRead;
    QString m_typstMissing;
    QJsonArray m_asciiRead;
    QString m_asciiMissing;
    QStringList m_omml;
    QStringList m_wordRead;
    QString m_wordMissing;
    QStringList m_libreOfficeRead;
    QString m_libreOfficeMissing;
};

// LibreOffice's own formula text (StarMath) for each formula of a Word
// document, in order, as Writer reads it; `why` says what is missing when
// LibreOffice or its Writer is not installed.
QStringList libreOfficeFormulas(const QString &docx, const QString &artifacts, QString &why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        why = QStringLiteral("LibreOffice is not installed (scripts/install-deps.sh installs it)");
        return {};
    }
    QTemporaryDir work;
    // A profile of its own, so the test leaves the user's alone and runs
    // beside another LibreOffice.
    const QStringList common = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                                QStringLiteral("--headless"), QStringLiteral("--norestore")};
    const auto convert = [&](const QString &format) {
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"), common + QStringList{QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                                                                      work.path(), docx});
        return soffice.waitForFinished(zorTestCeiling(180000)) && soffice.exitCode() == 0;
    };
    const QString flat = work.filePath(QFileInfo(docx).completeBaseName() + QStringLiteral(".fodt"));
    if (!convert(QStringLiteral("fodt")) || !QFileInfo::exists(flat)) {
        why = QStringLiteral("LibreOffice Writer is not installed (libreoffice-writer-nogui, libreoffice-math-nogui)");
        return {};
    }
    QFile file(flat);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("LibreOffice wrote no document");
        return {};
    }
    QStringList formulas;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("annotation"))
            formulas << xml.readElementText();
    }
    // The page as LibreOffice draws it, to look at.
    if (!artifacts.isEmpty() && convert(QStringLiteral("pdf")) && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"),
                                                    work.filePath(QFileInfo(docx).completeBaseName() + QStringLiteral(".pdf")),
                                                    artifacts + QStringLiteral("/formulas-libreoffice")});
        pdftoppm.waitForFinished(zorTestCeiling(60000));
    }
    return formulas;
}

void TestFormulaConversions::initTestCase()
{
    QStringList typst;
    QStringList ascii;
    QStringList omml;
    for (const FormulaRow &row : kRows) {
        typst << FormulaLatexToTypst(QString::fromUtf8(row.latex));
        ascii << FormulaLatexToAsciiMath(QString::fromUtf8(row.latex));
        omml << MathML2OMML(Latex2MathML(QString::fromUtf8(row.latex), QStringLiteral("block")));
    }
    m_omml = omml;
    // A formula without Word math fails its own row; a stand-in keeps the
    // others in their paragraphs.
    for (QString &formula : omml) {
        if (formula.isEmpty())
            formula = MathML2OMML(Latex2MathML(QStringLiteral("?"), QStringLiteral("block")));
    }
    m_typstRead = runNodeReader(QStringLiteral("typst_read.js"), QStringLiteral("@myriaddreamin/typst-ts-node-compiler"),
                                typst, m_typstMissing);
    m_asciiRead = runNodeReader(QStringLiteral("asciimath_read.js"), QStringLiteral("asciimath2tex"), ascii, m_asciiMissing);

    // All formulas in one document, one display formula per paragraph.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.docx"));
    QVERIFY(OMML2Docx(omml, path));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QFile::remove(artifacts + QStringLiteral("/formulas.docx"));
        QFile::copy(path, artifacts + QStringLiteral("/formulas.docx"));
    }
    m_libreOfficeRead = libreOfficeFormulas(path, artifacts, m_libreOfficeMissing);
    if (m_libreOfficeMissing.isEmpty())
        QCOMPARE(m_libreOfficeRead.size(), int(std::size(kRows)));
    QProcess pandoc;
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                            QStringLiteral("latex"), path});
    if (!pandoc.waitForStarted(zorTestCeiling(30000))) {
        m_wordMissing = QStringLiteral("pandoc is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    QVERIFY(pandoc.waitForFinished(zorTestCeiling(60000)));
    QCOMPARE(pandoc.exitCode(), 0);
    const QString latex = QString::fromUtf8(pandoc.readAllStandardOutput());
    const QRegularExpression display(QStringLiteral("\\\\\\[(.*?)\\\\\\]"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = display.globalMatch(latex); it.hasNext();)
        m_wordRead << it.next().captured(1);
    QCOMPARE(m_wordRead.size(), int(std::size(kRows)));
}

void TestFormulaConversions::typst()
{
    QFETCH(int, row);
    QCOMPARE(FormulaLatexToTypst(QString::fromUtf8(kRows[row].latex)), QString::fromUtf8(kRows[row].typst));
}

void TestFormulaConversions::asciiMath()
{
    QFETCH(int, row);
    QCOMPARE(FormulaLatexToAsciiMath(QString::fromUtf8(kRows[row].latex)), QString::fromUtf8(kRows[row].asciiMath));
}

void TestFormulaConversions::typstCompilerReadsTheSameStructure()
{
    QFETCH(int, row);
    if (!m_typstMissing.isEmpty())
        QSKIP(qPrintable(m_typstMissing));
    const QJsonObject read = m_typstRead.at(row).toObject();
    QVERIFY2(read.value(QStringLiteral("ok")).toBool(), qPrintable(read.value(QStringLiteral("error")).toString()));
    // The repr's layout (line breaks, indents) depends on its length.
    const QString repr = read.value(QStringLiteral("repr")).toString();
    const auto compact = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("\\s+"))).remove(QRegularExpression(QStringLiteral(",(?=\\))")));
    };
    QVERIFY2(compact(repr).contains(compact(QString::fromUtf8(kRows[row].typstStructure))), qPrintable(repr));
}

void TestFormulaConversions::asciiMathReaderGivesTheFormulaBack()
{
    QFETCH(int, row);
    if (!m_asciiMissing.isEmpty())
        QSKIP(qPrintable(m_asciiMissing));
    QString tex = normalised(m_asciiRead.at(row).toString());
    tex.remove(QStringLiteral("\\left(")).remove(QStringLiteral("\\right)"));
    QString expected = normalised(QString::fromUtf8(kRows[row].asciiMathTex));
    expected.remove(QStringLiteral("\\left(")).remove(QStringLiteral("\\right)"));
    QCOMPARE(tex, expected);
}

void TestFormulaConversions::wordDocumentReadsBackToTheFormula()
{
    QFETCH(int, row);
    QVERIFY2(!m_omml.value(row).isEmpty(), "the formula gave no Word math");
    QVERIFY2(emptyWordArgument(m_omml.value(row)).isEmpty(), qPrintable(m_omml.value(row)));
    if (!m_wordMissing.isEmpty())
        QSKIP(qPrintable(m_wordMissing));
    QCOMPARE(normalised(m_wordRead.value(row)), normalised(QString::fromUtf8(kRows[row].wordTex)));
}

// Writer reads every part of the Word math: none is an empty argument,
// which it would draw as a placeholder box ("<?>" in its formula text).
void TestFormulaConversions::libreOfficeDrawsEveryPart()
{
    QFETCH(int, row);
    if (!m_libreOfficeMissing.isEmpty())
        QSKIP(qPrintable(m_libreOfficeMissing));
    const QString read = m_libreOfficeRead.value(row);
    QVERIFY2(!read.trimmed().isEmpty(), "LibreOffice read no formula");
    QVERIFY2(!read.contains(QStringLiteral("<?>")), qPrintable(read));
}

// Spaces LaTeX sets around operator words, written out for readers that do
// not add them ("m mod n", not "mmodn"), and integrals one after another,
// each the operand of the one before ("∫∫f", not an empty ∫ then ∫f).
void TestFormulaConversions::wordAndMathMLSpaceAndNestAsLatex_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("mathml");
    QTest::addColumn<QString>("omml");
    QTest::addColumn<QString>("pandocReads");
    QTest::newRow("bmod") << "m \\bmod n"
                          << "<mspace width=\"0.2778em\"/><mi>mod</mi><mspace width=\"0.2778em\"/>"
                          << "<m:t>mod</m:t>" << "m\\ mod\\ n";
    QTest::newRow("mod") << "a \\equiv b \\mod n"
                         << "<mspace width=\"1em\"/><mi>mod</mi><mspace width=\"0.3333em\"/>"
                         << "<m:t>mod</m:t>" << "b\\quad mod\\mspace{6mu} n";
    QTest::newRow("integral of an integral with limits") << "\\int\\int\\limits_0^1 f\\,dx"
                                                         << "<mo>∫</mo><munderover>"
                                                         << "<m:e><m:nary><m:naryPr><m:chr m:val=\"∫\"/>"
                                                         << "\\int_{}^{}{\\int_{0}^{1}{f\\, dx}}";
}

void TestFormulaConversions::wordAndMathMLSpaceAndNestAsLatex()
{
    QFETCH(QString, latex);
    QFETCH(QString, mathml);
    QFETCH(QString, omml);
    QFETCH(QString, pandocReads);
    const QString writtenOmml = writtenWordMath(latex, mathml, omml);
    if (QTest::currentTestFailed())
        return;
    // No n-ary without its operand.
    QVERIFY2(!writtenOmml.contains(QStringLiteral("<m:e/>")) && !writtenOmml.contains(QStringLiteral("<m:e></m:e>")),
             qPrintable(writtenOmml));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formula.docx"));
    QVERIFY(OMML2Docx({writtenOmml}, path));
    QProcess pandoc;
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                            QStringLiteral("latex"), path});
    if (!pandoc.waitForStarted(zorTestCeiling(30000)))
        QSKIP("pandoc is not installed (scripts/install-deps.sh installs it)");
    QVERIFY(pandoc.waitForFinished(zorTestCeiling(60000)));
    const QString read = QString::fromUtf8(pandoc.readAllStandardOutput()).simplified();
    QVERIFY2(read.contains(pandocReads), qPrintable(read));
}

// What AsciiMath's reader would take otherwise: a last line break as an
// empty row, empty cells as none (both stop a matrix), bars paired by
// guessing, a bracket with a comma as a matrix, "/" as a fraction of what
// stands beside it, operator words run into their neighbours.
void TestFormulaConversions::asciiMathReadsBackAsTheFormula_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("read");
    QTest::newRow("matrix with a trailing line break") << "\\begin{pmatrix}1&2\\\\3&4\\\\\\end{pmatrix}"
                            << "\\left(\\begin{matrix}1&2\\\\3&4\\end{matrix}\\right)";
    QTest::newRow("aligned rows starting with a tab") << "\\begin{aligned}&a=b\\\\&c=d\\end{aligned}"
                            << "\\left.\\begin{matrix}\\text{}&a=b\\\\\\text{}&c=d\\end{matrix}\\right.";
    QTest::newRow("bars with powers, sized") << "\\left|x\\right|^p+\\left|y\\right|^p"
                            << "\\left|x\\right|^{p}+\\left|y\\right|^{p}";
    QTest::newRow("plain bars summed") << "|a|+|b|"
                            << "\\left|a\\right|+\\left|b\\right|";
    QTest::newRow("plain bars in a sum") << "\\sum_i |a_i| |b_i|"
                            << "\\sum_{i}\\left|a_{i}\\right|\\left|b_{i}\\right|";
    QTest::newRow("norm of a sum with a power") << "\\left\\| \\sum_i x_i \\right\\|^p"
                            << "\\left\\|\\sum_{i}x_{i}\\right\\|^{p}";
    QTest::newRow("interval in a subscript") << "f_{[x_{i-1},x_i]}"
                            << "f_{\\text{}\\left[x_{i-1},x_{i}\\right]}";
    QTest::newRow("ceiling beside a slash") << "\\lceil x\\rceil/2"
                            << "⌈x⌉/2";
    QTest::newRow("ceiling of a fraction") << "\\left\\lceil \\frac{n}{2}\\right\\rceil"
                            << "\\left\\lceil\\frac{n}{2}\\right\\rceil";
    QTest::newRow("matrix with empty cells") << "\\begin{matrix}1&\\\\&0\\end{matrix}"
                            << "\\left.\\begin{matrix}1&\\text{}\\\\\\text{}&0\\end{matrix}\\right.";
    QTest::newRow("operator name before a letter") << "\\operatorname{for} x"
                            << "\\text{for}\\,x";
    QTest::newRow("bmod") << "m \\bmod n"
                            << "m\\operatorname{mod}n";
    QTest::newRow("mod") << "a \\equiv b \\mod n"
                            << "a\\equivb\\quad\\operatorname{mod}n";
    QTest::newRow("set with a bar") << "\\{x \\mid x>0\\}"
                            << "\\left\\lbracex∣x>0\\right\\rbrace";
    QTest::newRow("operator name before a bracket") << "\\operatorname{rank}(A)"
                            << "\\text{rank}\\left(A\\right)";
    QTest::newRow("group as a base") << "{xyz}^k" << "\\left.xyz\\right.^{k}";
    QTest::newRow("fraction as a base") << "\\frac{1}{2}_0^x" << "\\left.\\frac{1}{2}\\right._{0}^{x}";
}

void TestFormulaConversions::asciiMathReadsBackAsTheFormula()
{
    QFETCH(QString, latex);
    QFETCH(QString, read);
    QString missing;
    const QString ascii = FormulaLatexToAsciiMath(latex);
    const QJsonArray back = runNodeReader(QStringLiteral("asciimath_read.js"), QStringLiteral("asciimath2tex"), {ascii}, missing);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString got = back.at(0).toString().remove(QRegularExpression(QStringLiteral("\\s+")));
    QVERIFY2(got == read, qPrintable(ascii + QStringLiteral(" reads back as ") + got));
}

// What LaTeX lays out on its own and Typst only when asked: the gap between
// an alignment's column pairs (none in alignedat), arrows as wide as their
// labels, and scripts on the whole of a base of several parts.
void TestFormulaConversions::typstSpacesAndStretchesAsLatex_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("showsNot");
    QTest::newRow("aligned, two column pairs")
        << "\\begin{aligned}a_{11}&=b_{11} & a_{12}&=b_{12}\\\\a_{21}&=b_{21} & a_{22}&=b_{22}\\end{aligned}"
        << "h(amount: 1em)" << QString();
    QTest::newRow("aligned, three column pairs") << "\\begin{aligned}a&=1 & b&=2 & c&=3\\end{aligned}"
                                                 << "h(amount: 1em)" << QString();
    QTest::newRow("alignedat, no gap") << "\\begin{alignedat}{2}a&=b & c&=d\\end{alignedat}" << QString()
                                       << "h(amount: 1em)";
    QTest::newRow("right arrow over and under labels") << "A\\xrightarrow[g]{f\\circ g\\circ h}B"
                                                         << "stretch(body: [→])" << QString();
    QTest::newRow("left arrow over a label") << "A\\xleftarrow{\\text{long label}}B" << "stretch(body: [←])"
                                             << QString();
    QTest::newRow("scripts on a group") << "{xyz}^k" << "attach(base: sequence([x], [ ], [y], [ ], [z]), t: [k])" << QString();
    QTest::newRow("scripts on a fraction") << "\\frac{1}{2}_0^x" << "attach(base: frac(num: [1], denom: [2]), t: [x], b: [0])"
                                           << QString();
}

void TestFormulaConversions::typstSpacesAndStretchesAsLatex()
{
    QFETCH(QString, latex);
    QFETCH(QString, shows);
    QFETCH(QString, showsNot);
    QString missing;
    const QJsonArray read = runNodeReader(QStringLiteral("typst_read.js"),
                                          QStringLiteral("@myriaddreamin/typst-ts-node-compiler"),
                                          {FormulaLatexToTypst(latex)}, missing);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QJsonObject result = read.at(0).toObject();
    QVERIFY2(result.value(QStringLiteral("ok")).toBool(), qPrintable(result.value(QStringLiteral("error")).toString()));
    const QString repr = result.value(QStringLiteral("repr")).toString();
    if (!shows.isEmpty())
        QVERIFY2(repr.contains(shows), qPrintable(FormulaLatexToTypst(latex) + QStringLiteral(" compiles to ") + repr));
    if (!showsNot.isEmpty())
        QVERIFY2(!repr.contains(showsNot), qPrintable(FormulaLatexToTypst(latex) + QStringLiteral(" compiles to ") + repr));
}

void TestFormulaConversions::bracesAreWordGroupCharacters_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("omml");
    const QString over = QStringLiteral("<m:groupChr><m:groupChrPr><m:chr m:val=\"⏞\"/><m:pos m:val=\"top\"/>"
                                        "<m:vertJc m:val=\"bot\"/></m:groupChrPr><m:e><m:r><m:t>a</m:t></m:r></m:e></m:groupChr>");
    const QString under = QStringLiteral("<m:groupChr><m:groupChrPr><m:chr m:val=\"⏟\"/><m:pos m:val=\"bot\"/>"
                                         "<m:vertJc m:val=\"top\"/></m:groupChrPr><m:e><m:r><m:t>a</m:t></m:r></m:e></m:groupChr>");
    const QString label = QStringLiteral("<m:lim><m:r><m:t>n</m:t></m:r></m:lim>");
    QTest::newRow("overbrace") << "\\overbrace{a}" << over;
    QTest::newRow("underbrace") << "\\underbrace{a}" << under;
    QTest::newRow("overbrace with label") << "\\overbrace{a}^{n}" << QStringLiteral("<m:limUpp><m:e>") + over + QStringLiteral("</m:e>") + label;
    QTest::newRow("underbrace with label") << "\\underbrace{a}_{n}" << QStringLiteral("<m:limLow><m:e>") + under + QStringLiteral("</m:e>") + label;
}

void TestFormulaConversions::wordAndMathMLKeepWhatReadersDrop_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("mathml");
    QTest::addColumn<QString>("omml");
    QTest::newRow("sized bracket") << "\\biggl( x \\biggr)" << "<mo minsize=\"2.4em\">(</mo>"
                                   << "<w:sz w:val=\"53\"/></w:rPr><m:t>(</m:t>";
    QTest::newRow("math inside text") << "\\text{$i$ odd}" << "<mi>i</mi></mrow><mtext> odd</mtext>"
                                      << "<m:r><m:t>i</m:t></m:r><m:r><m:rPr><m:nor/></m:rPr><m:t xml:space=\"preserve\"> odd</m:t>";
    QTest::newRow("struck equals") << "a\\not=b" << "<mo>≠</mo>" << "<m:t>≠</m:t>";
    QTest::newRow("struck element of") << "a\\not\\in B" << "<mo>∉</mo>" << "<m:t>∉</m:t>";
    QTest::newRow("binomial without a rule") << "\\binom{n}{k}" << "<mfrac linethickness=\"0\">"
                                             << "<m:fPr><m:type m:val=\"noBar\"/></m:fPr>";
    QTest::newRow("phantom") << "a\\phantom{b}c" << "<mphantom>" << "<m:phant><m:phantPr><m:show m:val=\"0\"/></m:phantPr>";
    QTest::newRow("vphantom") << "a\\vphantom{b}c" << "<mpadded width=\"0\"><mphantom>"
                              << "<m:phantPr><m:show m:val=\"0\"/><m:zeroWid m:val=\"1\"/></m:phantPr>";
    QTest::newRow("hphantom") << "a\\hphantom{b}c" << "<mpadded height=\"0\" depth=\"0\"><mphantom>"
                              << "<m:phantPr><m:show m:val=\"0\"/><m:zeroAsc m:val=\"1\"/><m:zeroDesc m:val=\"1\"/></m:phantPr>";
    QTest::newRow("smash is drawn") << "a\\smash{b}c" << "<mpadded height=\"0\" depth=\"0\"><mrow><mrow><mi>b</mi>"
                                    << "<m:phantPr><m:zeroAsc m:val=\"1\"/><m:zeroDesc m:val=\"1\"/></m:phantPr>";
    QTest::newRow("cancel") << "\\cancel{x}" << "<menclose notation=\"updiagonalstrike\">"
                            << "<m:hideRight m:val=\"1\"/><m:strikeBLTR m:val=\"1\"/></m:borderBoxPr>";
    QTest::newRow("arc under") << "\\underparen{ab}" << "<munder><mrow><mi>a</mi><mi>b</mi></mrow><mo>⏝</mo></munder>"
                               << "<m:chr m:val=\"⏝\"/><m:pos m:val=\"bot\"/>";
    QTest::newRow("fraction without a rule") << "\\genfrac{}{}{0pt}{}{a}{b}" << "<mfrac linethickness=\"0\">"
                                              << "<m:fPr><m:type m:val=\"noBar\"/></m:fPr>";
    QTest::newRow("fraction in brackets, display style") << "\\genfrac{[}{]}{}{0}{a}{b}" << "<mo fence=\"true\" stretchy=\"true\">[</mo><mfrac>"
                                                         << "<m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr><m:e><m:f><m:num>";
    QTest::newRow("integral in a group with limits") << "{\\int}_{1}^{x}\\frac{dt}{t}" << "<mo>∫</mo>"
        << "<m:sub><m:r><m:t>1</m:t></m:r></m:sub><m:sup><m:r><m:t>x</m:t></m:r></m:sup><m:e><m:f>";
    QTest::newRow("integral of a grouped integral") << "\\int{\\int}_{D}dx\\,dy" << "<mo>∫</mo>"
        << "<m:e><m:nary><m:naryPr><m:chr m:val=\"∫\"/><m:limLoc m:val=\"subSup\"/><m:supHide m:val=\"1\"/></m:naryPr>"
           "<m:sub><m:r><m:t>D</m:t></m:r></m:sub>";
    QTest::newRow("prescript") << "{}_{2}F_{3}" << "<msub><mrow/>"
                               << "<m:sPre><m:sub><m:r><m:t>2</m:t></m:r></m:sub>";
    QTest::newRow("prescripts") << "{}^{14}_{6}C" << "<msubsup><mrow/>"
        << "<m:sPre><m:sub><m:r><m:t>6</m:t></m:r></m:sub><m:sup><m:r><m:t>14</m:t></m:r></m:sup><m:e><m:r><m:t>C</m:t></m:r></m:e></m:sPre>";
    QTest::newRow("struck letter") << "\\not{x}" << "<menclose notation=\"updiagonalstrike\">"
                                   << "<m:borderBoxPr><m:hideTop m:val=\"1\"/><m:hideBot m:val=\"1\"/><m:hideLeft m:val=\"1\"/>"
                                      "<m:hideRight m:val=\"1\"/><m:strikeBLTR m:val=\"1\"/></m:borderBoxPr>";
}

// Sizes, math inside text, strokes, phantoms, rules and marks under a
// formula that pandoc does not read back, in the MathML and Word math themselves.
void TestFormulaConversions::wordAndMathMLKeepWhatReadersDrop()
{
    QFETCH(QString, latex);
    QFETCH(QString, mathml);
    QFETCH(QString, omml);
    const QString writtenOmml = writtenWordMath(latex, mathml, omml);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!writtenOmml.contains(QStringLiteral("<m:borderBox><m:e>")), qPrintable(writtenOmml));
    QVERIFY2(emptyWordArgument(writtenOmml).isEmpty(), qPrintable(writtenOmml));
}

// Braces over and under a formula in Word's own form: a grouping character
// around the formula, its label a limit around the group.
void TestFormulaConversions::bracesAreWordGroupCharacters()
{
    QFETCH(QString, latex);
    QFETCH(QString, omml);
    const QString written = MathML2OMML(Latex2MathML(latex, QStringLiteral("block")));
    QVERIFY2(written.contains(omml), qPrintable(written));
}

QTEST_GUILESS_MAIN(TestFormulaConversions)
#include "test_formulaconversions.moc"
