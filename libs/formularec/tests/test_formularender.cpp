// The formula renderer: normalising, checking, laying out, painting, SVG,
// and the sheet of renders a person looks at.
#include "zorformularender.h"
#include "zortex.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString artifactsDir()
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

const QStringList &sheetFormulas()
{
    static const QStringList formulas = {
        QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}"),
        QStringLiteral("\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"),
        QStringLiteral("\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}"),
        QStringLiteral("\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1"),
        QStringLiteral("\\lim_{n\\to\\infty}\\left(1+\\frac{1}{n}\\right)^n = e"),
        QStringLiteral("\\prod_{i=1}^{n} (1 + x_i) \\quad \\bigcup_{k} A_k"),
        QStringLiteral("\\int_a^b f(x)\\,dx = F(b) - F(a)"),
        QStringLiteral("\\oint_C \\vec{F} \\cdot d\\vec{r} = \\iint_S (\\nabla \\times \\vec{F}) \\cdot d\\vec{S}"),
        QStringLiteral("\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix} \\begin{bmatrix} 1 & 0 & 0 \\\\ 0 & 1 & 0 \\\\ 0 & 0 & 1 \\end{bmatrix}"),
        QStringLiteral("\\det\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix} = ad - bc"),
        QStringLiteral("\\begin{Bmatrix} 1 \\\\ 2 \\end{Bmatrix} \\begin{Vmatrix} x \\end{Vmatrix} \\begin{smallmatrix} a & b \\\\ c & d \\end{smallmatrix}"),
        QStringLiteral("f(x) = \\begin{cases} x^2 & x \\ge 0 \\\\ -x & x < 0 \\end{cases}"),
        QStringLiteral("\\begin{aligned} a &= b + c \\\\ d &= e - f \\end{aligned}"),
        QStringLiteral("\\begin{gathered} x + y = 1 \\\\ x - y = 3 \\end{gathered}"),
        QStringLiteral("\\begin{array}{c|c} a & b \\\\ \\hline c & d \\end{array}"),
        QStringLiteral("\\hat{x} + \\tilde{y} + \\bar{z} + \\vec{v} + \\dot{a} + \\ddot{b} + \\check{c} + \\acute{e}"),
        QStringLiteral("\\widehat{xyz} \\quad \\widetilde{abc} \\quad \\overline{AB} \\quad \\underline{cd}"),
        QStringLiteral("\\overbrace{a+b+c}^{3} \\quad \\underbrace{x+y}_{2} \\quad \\overrightarrow{AB}"),
        QStringLiteral("\\mathbb{R}^n, \\mathcal{L}, \\mathfrak{g}, \\mathbf{v}, \\mathsf{A}, \\mathtt{x}, \\mathrm{d}x, \\boldsymbol{\\alpha}"),
        QStringLiteral("\\left( \\frac{a}{b} \\right)^2 \\left[ \\frac{1}{1+\\frac{1}{x}} \\right]"),
        QStringLiteral("\\bigl( \\Bigl( \\biggl( \\Biggl( x \\Biggr) \\biggr) \\Bigr) \\bigr)"),
        QStringLiteral("\\left\\lfloor \\frac{n}{2} \\right\\rfloor + \\left\\lceil \\frac{n}{2} \\right\\rceil + \\left| x \\right|"),
        QStringLiteral("\\left\\langle \\psi | \\phi \\right\\rangle \\quad \\left\\{ \\frac{x}{y} \\right\\}"),
        QStringLiteral("x \\in (0,1] \\cup \\left(2,\\frac{5}{2}\\right] \\cup ]a,b["),
        QStringLiteral("\\left.\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}\\right\\}"),
        QStringLiteral("{a+b \\over c} + {n \\choose k} + {a \\atop b} \\quad \\varliminf_{n\\to\\infty} x_n \\quad \\varlimsup_{n} x_n"),
        QStringLiteral("\\varinjlim_{i} A_i \\quad \\varprojlim_{i} A_i \\quad \\injlim_{i} A_i \\quad \\sqrt{\\mathstrut a}\\sqrt{b}"),
        QStringLiteral("\\text{面积} = \\pi r^2 \\quad \\text{if } x > 0"),
        QStringLiteral("e^{i\\pi} + 1 = 0"),
        QStringLiteral("A \\xleftarrow[g]{f} B \\quad A \\xrightarrow{\\text{long label}} B \\quad \\cfrac[l]{1}{1+\\cfrac{1}{x}}"),
        QStringLiteral("\\operatorname*{arg\\,min}_x f(x) \\quad x_i = \\begin{cases} 1, & \\text{$i$ odd} \\\\ 0, & \\text{else} \\end{cases}"),
        QStringLiteral("a \\not= b,\\ x \\not\\in A,\\ \\iint\\limits_A f \\quad \\overset{*}{X} \\underset{*}{X} \\quad \\boxed{u^-(x)}"),
        QStringLiteral("\\nabla \\times \\vec{E} = -\\frac{\\partial \\vec{B}}{\\partial t}"),
        QStringLiteral("\\sqrt[3]{x+1} + \\sqrt{\\sqrt{x}} + \\sqrt{\\frac{a}{b}}"),
        QStringLiteral("\\binom{n}{k} = \\frac{n!}{k!(n-k)!}"),
        QStringLiteral("\\frac{1}{1 + \\frac{1}{1 + \\frac{1}{x}}}"),
        QStringLiteral("x_1^2 + x_2^2 + \\cdots + x_n^2"),
        QStringLiteral("\\forall \\epsilon > 0\\, \\exists \\delta > 0 : |x - a| < \\delta \\implies |f(x) - f(a)| < \\epsilon"),
        QStringLiteral("\\color{red}{x} + \\textcolor{blue}{y} = \\boxed{z}"),
        QStringLiteral("E = mc^2 \\tag{1}"),
        QStringLiteral("a \\quad b \\qquad c \\, d \\: e \\; f \\! g \\phantom{xx} h"),
        QStringLiteral("\\operatorname{Tr}(A) = \\sum_i a_{ii}"),
        QStringLiteral("P(A \\mid B) = \\frac{P(B \\mid A) P(A)}{P(B)}"),
        QStringLiteral("\\alpha\\beta\\gamma\\delta\\epsilon\\zeta\\eta\\theta\\lambda\\mu\\pi\\sigma\\phi\\omega \\Gamma\\Delta\\Theta\\Lambda\\Omega"),
        QStringLiteral("a \\le b \\ne c \\approx d \\equiv e \\subseteq f \\in g \\to h \\Rightarrow i"),
        QStringLiteral("\\underset{x \\in X}{\\min} f(x) \\quad \\overset{!}{=} \\quad \\not= \\quad \\not\\in \\quad \\cancel{x}"),
        QStringLiteral("\\sum_{\\substack{0<i<m \\\\ 0<j<n}} P(i,j) \\quad x \\pmod{7}"),
        QStringLiteral("\\sin^2\\theta + \\cos^2\\theta = 1"),
        QStringLiteral("a + b \\\\ c + d"),
        QStringLiteral("{\\rm sin}(x) + {\\bf v} \\quad {}_{2}F_{3} + {}^{14}_{6}C \\quad \\genfrac{[}{]}{0pt}{}{n}{k} \\genfrac{}{}{}{0}{a}{b}"),
        QStringLiteral("{\\int}_{1}^{x}\\frac{dt}{t} \\quad \\int{\\int}_{D}dx\\,dy \\quad "
                       "\\begin{array}{cc}\\hfill 1/3\\hfill & \\text{if }x\\le 1\\hfill \\\\ \\hfill 2/3 & \\hfill x=4\\end{array}"),
    };
    return formulas;
}

// The formulas of matplotlib's mathtext tests (tests/data), each one the
// typesetter takes.
QStringList matplotlibFormulas()
{
    QStringList formulas;
    QFile file(QStringLiteral(ZORBEL_TEST_DATA_DIR "/matplotlib_formulas.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return formulas;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (!line.startsWith(QLatin1Char('#')) && tab >= 0)
            formulas << line.mid(tab + 1);
    }
    return formulas;
}

// Renders every sheet formula under its source at one pixel ratio.
QImage renderSheet(const QStringList &formulas, double ratio, qint64 &layoutNanoseconds)
{
    std::vector<std::unique_ptr<ZorFormulaRender>> renders;
    QElapsedTimer timer;
    timer.start();
    for (const QString &latex : formulas) {
        auto render = std::make_unique<ZorFormulaRender>();
        render->renderScale = ratio;
        if (!render->setLatexFormula(latex))
            qWarning() << "sheet formula failed:" << latex;
        renders.push_back(std::move(render));
    }
    layoutNanoseconds = timer.nsecsElapsed();
    const int margin = qRound(12 * ratio);
    const int labelHeight = qRound(16 * ratio);
    int width = qRound(600 * ratio);
    int height = margin;
    for (const auto &render : renders) {
        width = std::max(width, render->renderSize().width() + 2 * margin);
        height += labelHeight + std::max(0, render->renderSize().height()) + margin;
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont labelFont(QStringLiteral("Noto Sans"));
    labelFont.setPixelSize(qRound(11 * ratio));
    int y = margin;
    for (size_t i = 0; i < renders.size(); ++i) {
        painter.setFont(labelFont);
        painter.setPen(QColor(120, 120, 120));
        painter.drawText(QPointF(margin, y + labelFont.pixelSize()), formulas.at(int(i)));
        y += labelHeight;
        painter.save();
        painter.translate(margin, y);
        painter.setPen(QColor(20, 20, 20));
        renders[i]->render(&painter);
        painter.restore();
        y += std::max(0, renders[i]->renderSize().height()) + margin;
    }
    return sheet;
}

QString descriptionOf(const QString &svgPath)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("desc"))
            return xml.readElementText();
        if (!xml.isStartElement())
            xml.readNext();
    }
    return {};
}

} // namespace

class TestFormulaRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalises_data();
    void normalises();
    void sameTextTwiceIsQuiet();
    void emptyTextKeepsFormula_data();
    void emptyTextKeepsFormula();
    void emptyTextOnNewRenderer();
    void checks_data();
    void checks();
    void refreshKeepsTextWhenLayoutFails();
    void newRendererHasNoSize();
    void svgHoldsOutlinesAndEscapedDescription();
    void paintsInPenColour();
    void sheet();
    void matplotlibSheet();
};

void TestFormulaRender::normalises_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks between letters") << "a   b" << "ab";
    QTest::newRow("word then letter") << "\\alpha   b" << "\\alpha b";
    QTest::newRow("word then digit") << "\\alpha 2" << "\\alpha2";
    QTest::newRow("text keeps one blank") << "\\text{a   b }" << "\\text{a b }";
    QTest::newRow("blank before closing brace of text") << "\\text{für alle } x" << "\\text{für alle }x";
    QTest::newRow("blank before closing brace of mbox") << "\\mbox{where } r>0" << "\\mbox{where }r>0";
    QTest::newRow("blank in operator name") << "\\operatorname{arg max} f" << "\\operatorname{arg max}f";
    QTest::newRow("blank in starred operator name") << "\\operatorname*{arg max} f" << "\\operatorname*{arg max}f";
    QTest::newRow("nonumber removed") << "x \\nonumber" << "x";
    QTest::newRow("control space") << "a\\ b" << "a\\ b";
    QTest::newRow("thin space") << "a\\,b" << "a\\,b";
    QTest::newRow("line break") << "a\\\\b" << "a\\\\b";
}

void TestFormulaRender::normalises()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    ZorFormulaRender render;
    QVERIFY(render.setLatexFormula(input));
    QCOMPARE(render.latexFormula(), expected);
}

void TestFormulaRender::sameTextTwiceIsQuiet()
{
    ZorFormulaRender render;
    QSignalSpy about(&render, &ZorFormulaRender::sigLatexFormulaAboutToChange);
    QSignalSpy changed(&render, &ZorFormulaRender::sigLatexFormulaChanged);
    QVERIFY(render.setLatexFormula(QStringLiteral("x^2")));
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(render.setLatexFormula(QStringLiteral("x^2")));
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
}

void TestFormulaRender::emptyTextKeepsFormula_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("only notag") << "\\notag";
}

void TestFormulaRender::emptyTextKeepsFormula()
{
    QFETCH(QString, input);
    ZorFormulaRender render;
    QVERIFY(render.setLatexFormula(QStringLiteral("a+b")));
    const QSize size = render.renderSize();
    QSignalSpy changed(&render, &ZorFormulaRender::sigLatexFormulaChanged);
    QVERIFY(!render.setLatexFormula(input));
    QCOMPARE(render.latexFormula(), QStringLiteral("a+b"));
    QCOMPARE(render.renderSize(), size);
    QCOMPARE(changed.count(), 0);
}

void TestFormulaRender::emptyTextOnNewRenderer()
{
    ZorFormulaRender render;
    QSignalSpy changed(&render, &ZorFormulaRender::sigLatexFormulaChanged);
    QVERIFY(render.setLatexFormula(QString()));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!render.getTeXRender());
}

void TestFormulaRender::checks_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("negative brace balance") << "a}" << false;
    QTest::newRow("closed past a line break") << "a \\\\ }" << false;
    QTest::newRow("half-open interval") << "(0,1]" << true;
    QTest::newRow("half-open interval, sized") << "\\left(0,1\\right]" << true;
    QTest::newRow("interval reversed brackets") << "]a,b[" << true;
    QTest::newRow("escaped braces") << "\\{x\\}" << true;
    QTest::newRow("escaped closing brace") << "x \\}" << true;
    QTest::newRow("aligned closed by an escaped brace")
        << "\\left.\\begin{aligned}a&=b\\\\c&=d\\end{aligned}\\right\\}" << true;
    QTest::newRow("open left brace passes") << "\\left\\{ x \\right." << true;
    QTest::newRow("environment on one line") << "\\begin{matrix} a \\end{matrix}" << true;
    QTest::newRow("only first marker per line") << "\\begin{a}\\begin{b} x \\end{b}\\end{a}" << false;
    QTest::newRow("cases without end") << "\\begin{cases} x" << false;
    QTest::newRow("end without begin") << "x \\end{matrix}" << false;
    QTest::newRow("unclosed name") << "\\begin{matrix" << false;
    QTest::newRow("cases ended first") << "\\end{cases}\n\\begin{cases} x" << false;
    QTest::newRow("unknown command") << "\\foo" << false;
    QTest::newRow("multi-line environment") << "\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}" << true;
}

void TestFormulaRender::checks()
{
    QFETCH(QString, input);
    QFETCH(bool, accepted);
    ZorFormulaRender render;
    QCOMPARE(render.setLatexFormula(input), accepted);
    QCOMPARE(render.getTeXRender() != nullptr, accepted);
}

void TestFormulaRender::refreshKeepsTextWhenLayoutFails()
{
    ZorFormulaRender render;
    QVERIFY(render.setLatexFormula(QStringLiteral("\\frac{a}{b}")));
    const QSize single = render.renderSize();
    render.renderScale = 2.0;
    QVERIFY(render.refreshRender());
    QVERIFY(qAbs(render.renderSize().width() - 2 * single.width()) <= 1);
    QVERIFY(qAbs(render.renderSize().height() - 2 * single.height()) <= 1);
    // A scale the typesetter refuses: the text and the last layout stay.
    render.renderScale = 0.0;
    QVERIFY(!render.refreshRender());
    QCOMPARE(render.latexFormula(), QStringLiteral("\\frac{a}{b}"));
    QVERIFY(render.getTeXRender());
    ZorFormulaRender empty;
    QVERIFY(!empty.refreshRender());
}

void TestFormulaRender::newRendererHasNoSize()
{
    QTemporaryDir dir;
    ZorFormulaRender render;
    QCOMPARE(render.renderSize(), QSize(-1, -1));
    const QString path = dir.filePath(QStringLiteral("none.svg"));
    render.renderToSvg(path);
    QVERIFY(!QFile::exists(path));
    render.render(nullptr);
}

void TestFormulaRender::svgHoldsOutlinesAndEscapedDescription()
{
    QTemporaryDir dir;
    ZorFormulaRender render;
    QVERIFY(render.setLatexFormula(QStringLiteral("a<b&c")));
    const QString path = dir.filePath(QStringLiteral("formula.svg"));
    render.renderToSvg(path);
    QSvgRenderer svg(path);
    QVERIFY(svg.isValid());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("<path"));
    QVERIFY(!bytes.contains("<text"));
    // The generator writes the description as it gets it, so the escaped
    // text keeps the file well-formed and reads back as the formula.
    QVERIFY(bytes.contains("Formula: a&lt;b&amp;c"));
    QCOMPARE(descriptionOf(path), QStringLiteral("Generated by Zorbel - Formula: a<b&c"));
}

void TestFormulaRender::paintsInPenColour()
{
    ZorFormulaRender render;
    QVERIFY(render.setLatexFormula(QStringLiteral("x")));
    QImage image(render.renderSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(200, 0, 0));
    render.render(&painter);
    painter.end();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y) {
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    }
    QVERIFY(red);
}

void TestFormulaRender::sheet()
{
    const QString dir = artifactsDir();
    for (double ratio : {1.0, 2.0}) {
        qint64 nanoseconds = 0;
        const QImage image = renderSheet(sheetFormulas(), ratio, nanoseconds);
        qInfo("sheet at ratio %.0f: %d formulas laid out in %.1f ms", ratio, int(sheetFormulas().size()),
              nanoseconds / 1e6);
        QVERIFY(!image.isNull());
        if (!dir.isEmpty())
            QVERIFY(image.save(dir + QStringLiteral("/formula-sheet@%1x.png").arg(int(ratio))));
    }
    ZorFormulaRender quadratic;
    QVERIFY(quadratic.setLatexFormula(sheetFormulas().first()));
    if (dir.isEmpty())
        return;
    const QString svgPath = dir + QStringLiteral("/formula-quadratic.svg");
    quadratic.renderToSvg(svgPath);
    QSvgRenderer svg(svgPath);
    QVERIFY(svg.isValid());
    // A raster of the SVG, to look at the outlines without an SVG viewer.
    QImage preview(svg.defaultSize() * 3, QImage::Format_ARGB32);
    preview.fill(Qt::white);
    QPainter painter(&preview);
    svg.render(&painter);
    painter.end();
    QVERIFY(preview.save(dir + QStringLiteral("/formula-quadratic-svg.png")));
}

// Every formula of matplotlib's mathtext tests the typesetter takes, drawn
// to look at.
void TestFormulaRender::matplotlibSheet()
{
    QStringList taken;
    for (const QString &latex : matplotlibFormulas()) {
        ZorFormulaRender render;
        if (render.setLatexFormula(latex))
            taken << latex;
    }
    QVERIFY(taken.size() >= 80);
    const QString dir = artifactsDir();
    qint64 nanoseconds = 0;
    const QImage image = renderSheet(taken, 1.5, nanoseconds);
    QVERIFY(!image.isNull());
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/formula-matplotlib@1.5x.png")));
}

QTEST_MAIN(TestFormulaRender)
#include "test_formularender.moc"
