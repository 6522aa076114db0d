// The rich-text budget: the nesting depth as Qt's HTML reader builds it
// (void elements, paragraphs and list items the next one closes, table
// parts that find their table, comments, quotes in values), the two limits
// at and over their edge, the plain text taken of HTML, and both passes
// staying linear on input far past the budget.

#include "zorrichtextbudget.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QtTest>

class TestZorRichTextBudget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void depth_data();
    void depth();
    void budgetEdges_data();
    void budgetEdges();
    void plainText_data();
    void plainText();
    void withinBudgetTheReaderIsQuick();
    void linearFarPastTheBudget_data();
    void linearFarPastTheBudget();
};

void TestZorRichTextBudget::depth_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("depth");
    QTest::newRow("no markup") << "a < b" << 1;
    QTest::newRow("plain text") << "abc" << 0;
    QTest::newRow("one element") << "<b>x</b>" << 1;
    QTest::newRow("siblings") << "<p>a</p><p>b</p>" << 1;
    QTest::newRow("nested") << "<div><div><span>x</span></div></div>" << 3;
    QTest::newRow("void elements") << "<div><br><img src=a><hr><meta>x</div>" << 1;
    QTest::newRow("paragraphs left open") << "<p>a<p>b<p>c" << 1;
    QTest::newRow("list items left open") << "<ul><li>a<li>b<li>c</ul>" << 2;
    QTest::newRow("table cells left open") << "<table><tr><td>a<td>b<tr><td>c</table>" << 3;
    QTest::newRow("a cell with no row goes to the top") << "<div><div><td>x" << 2;
    QTest::newRow("a comment hides its tags") << "<!-- <div><div> -->x<b>" << 1;
    QTest::newRow("an unclosed comment hides the rest") << "<b><!-- <div><div>" << 1;
    QTest::newRow("declarations") << "<!DOCTYPE html><?xml?><html>" << 1;
    QTest::newRow("a value may hold markup") << "<a title=\"a>b<div>\"><i>x</i></a>" << 2;
    QTest::newRow("single quotes too") << "<a title = 'a>b<div>'><i>x</i></a>" << 2;
    QTest::newRow("a quote that starts no value") << "<div x'><div><div>" << 3;
    QTest::newRow("an end tag of nothing open") << "<div></span><div>" << 2;
    QTest::newRow("an end tag closes what it holds") << "<div><span><b></div><div>" << 3;
    QTest::newRow("spaces before names") << "< div>< div></ div>< div>" << 2;
    QTest::newRow("names in any case") << "<DIV><div></Div></DIV><div>" << 2;
    QTest::newRow("scripts count as the reader reads them") << "<script><div><div></script>" << 3;
    QTest::newRow("long names told by their start")
        << QStringLiteral("<%1a><%1b></%1c>").arg(QString(40, QLatin1Char('n'))) << 2;
}

void TestZorRichTextBudget::depth()
{
    QFETCH(QString, html);
    QFETCH(int, depth);
    QCOMPARE(ZorRichTextBudget::depthOf(html, 1000), depth);
}

void TestZorRichTextBudget::budgetEdges_data()
{
    using namespace ZorRichTextBudget;
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("fits");
    const auto nested = [](int depth) {
        return QStringLiteral("<div>").repeated(depth) + QLatin1Char('x') + QStringLiteral("</div>").repeated(depth);
    };
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("nested to the budget") << nested(kMaxDepth) << true;
    QTest::newRow("nested one over") << nested(kMaxDepth + 1) << false;
    QTest::newRow("30,000 nested") << nested(30000) << false;
    QTest::newRow("as long as the budget") << QString(kMaxCharacters, QLatin1Char('x')) << true;
    QTest::newRow("one character over") << QString(kMaxCharacters + 1, QLatin1Char('x')) << false;
    QTest::newRow("many flat paragraphs within")
        << QStringLiteral("<p>para</p>").repeated(kMaxCharacters / 11) << true;
}

void TestZorRichTextBudget::budgetEdges()
{
    QFETCH(QString, html);
    QFETCH(bool, fits);
    QCOMPARE(ZorRichTextBudget::fitsLayout(html), fits);
}

void TestZorRichTextBudget::plainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("nested") << "<html><body><div><div>x</div></div></body></html>" << "x";
    QTest::newRow("blocks on lines") << "<p>a</p><p>b</p><div>c</div>" << "a\nb\nc";
    QTest::newRow("line breaks") << "a<br>b<br/><br>c" << "a\nb\n\nc";
    QTest::newRow("inline elements run on") << "<span>a</span><b>b</b> <i>c</i>" << "ab c";
    QTest::newRow("white space collapses") << "  a \n\t b  " << "a b";
    QTest::newRow("preformatted keeps it") << "<pre>a\n  b</pre>c" << "a\n  b\nc";
    QTest::newRow("list items") << "<ul><li>one<li>two</ul>" << "one\ntwo";
    QTest::newRow("references")
        << "&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&nbsp;!" << QStringLiteral("&<>\"'AB\u00a0!");
    QTest::newRow("what is no reference stays") << "&foo; & x &#xZZ; &#0;" << "&foo; & x &#xZZ; &#0;";
    QTest::newRow("scripts, styles and titles left out")
        << "<title>T</title><style>p{}</style><script>if (a<b) x();</script>y" << "y";
    QTest::newRow("an unclosed script hides the rest") << "a<script>b" << "a";
    QTest::newRow("comments left out") << "a<!-- b -->c" << "ac";
    QTest::newRow("markup in a value") << "<a title=\"<b>no</b>\">yes</a>" << "yes";
}

void TestZorRichTextBudget::plainText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(ZorRichTextBudget::plainText(html), text);
}

// What the budget lets through Qt's reader lays out in a fraction of a
// second, in the worst shape within it: as long and as deep as allowed.
void TestZorRichTextBudget::withinBudgetTheReaderIsQuick()
{
    using namespace ZorRichTextBudget;
    const QString block = QStringLiteral("<div>").repeated(kMaxDepth) + QLatin1Char('x')
        + QStringLiteral("</div>").repeated(kMaxDepth);
    const QString html = block.repeated(kMaxCharacters / block.size());
    QVERIFY(fitsLayout(html));
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(800);
    document.size();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

void TestZorRichTextBudget::linearFarPastTheBudget_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("a million nested elements") << QStringLiteral("<div>").repeated(1000000) + QLatin1Char('x');
    QTest::newRow("a million closed ones")
        << QStringLiteral("<div>").repeated(200) + QStringLiteral("<i>x</i></b>").repeated(500000);
    QTest::newRow("a million unclosed quotes") << QStringLiteral("<a b=\"").repeated(1000000);
    QTest::newRow("a million scripts") << QStringLiteral("<script>").repeated(1000000);
    QTest::newRow("a million references") << QStringLiteral("&amp;&#1;&").repeated(1000000);
}

// Far past the budget both passes take time in proportion to the text.
void TestZorRichTextBudget::linearFarPastTheBudget()
{
    QFETCH(QString, html);
    QElapsedTimer timer;
    timer.start();
    ZorRichTextBudget::depthOf(html, 1 << 30);
    ZorRichTextBudget::plainText(html);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_MAIN(TestZorRichTextBudget)
#include "test_zorrichtextbudget.moc"
