// The rich-text budget: the nesting depth as Qt's HTML reader builds it
// (void elements, paragraphs and list items the next one closes, table
// parts that find their table, comments, quotes in values) and as its
// Markdown reader does (quotes, list items, indentation, emphasis, links,
// the HTML inside), the limits at and over their edge, the plain text taken
// of HTML, what a widget is given for each format and each hostile value,
// and every pass staying linear on input far past the budget.

#include "zorhostilerichtext.h"
#include "zorcalltime.h"
#include "zortesttime.h"
#include "zoroutsideresources.h"
#include "zorrichtextbudget.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

class TestZorRichTextBudget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void depth_data();
    void depth();
    void tableDepthAsTheReaderBuildsIt_data();
    void tableDepthAsTheReaderBuildsIt();
    void budgetEdges_data();
    void budgetEdges();
    void plainText_data();
    void plainText();
    void withinBudgetTheReaderIsQuick();
    void linearFarPastTheBudget_data();
    void linearFarPastTheBudget();
    void markdownDepth_data();
    void markdownDepth();
    void markdownBudgetEdges_data();
    void markdownBudgetEdges();
    void forLayout_data();
    void forLayout();
    void whatIsShownLaysOutQuickly_data();
    void whatIsShownLaysOutQuickly();
    void wrapPlacesComeOutAgain_data();
    void wrapPlacesComeOutAgain();
    void marksLeftOutComeBackOnCopy_data();
    void marksLeftOutComeBackOnCopy();
    void textBoxCopiesWhatWasGiven_data();
    void textBoxCopiesWhatWasGiven();
    void selectableLabelCopiesItsOwnCharacters_data();
    void selectableLabelCopiesItsOwnCharacters();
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
    QTest::newRow("a cell with no row gets a table and a row where it stands") << "<div><div><td>x" << 5;
    QTest::newRow("a row with no table gets a table") << "<div><tr>x" << 3;
    QTest::newRow("a cell and a row end, the next cell nests") << "<td></tr><td></tr><td>x" << 5;
    QTest::newRow("a cell in a row skips up to it") << "<table><tr><div><span><td><b>x" << 4;
    QTest::newRow("a paragraph closes the inline elements of one") << "<p><b><i><p><b><i><p><b><i>x" << 3;
    QTest::newRow("an element that closes itself holds nothing") << "<div/><div/><div/>x" << 0;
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

// The deepest nesting of tables in a document Qt's reader built.
int documentTableDepth(QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = std::max(deepest, documentTableDepth(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
    return deepest;
}

void TestZorRichTextBudget::tableDepthAsTheReaderBuildsIt_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("exact");
    // Shapes whose tables all hold a cell; a table with none the document
    // leaves out, and the budget still counts it.
    const QStringList countedOver{QStringLiteral("<tr>%1</tr>"), QStringLiteral("<tr></table>%1"),
                                  QStringLiteral("<table><td>%1"), QStringLiteral("<td><table>%1</table></td></tr>"),
                                  QStringLiteral("<table><caption><td>%1")};
    const QStringList shapes{
        QStringLiteral("<table><tr><td>%1</td></tr></table>"), QStringLiteral("<td></tr>%1"),
        QStringLiteral("<td>%1"), QStringLiteral("<tr>%1</tr>"), QStringLiteral("<tr></table>%1"),
        QStringLiteral("<td/></tr>%1"), QStringLiteral("<th></tr>%1"), QStringLiteral("<table><td>%1"),
        QStringLiteral("<div><td>%1</div>"), QStringLiteral("<td><p>a<p>%1"), QStringLiteral("<table><tr><td><b>%1"),
        QStringLiteral("<td><table>%1</table></td></tr>"), QStringLiteral("<ul><li><td>%1"),
        QStringLiteral("<table><thead><tr><td>%1"), QStringLiteral("<table><caption><td>%1")};
    for (const QString &shape : shapes) {
        for (const int levels : {1, 2, 3, 5, 7}) {
            QString html = QStringLiteral("x");
            for (int i = 0; i < levels; ++i)
                html = shape.arg(html);
            QTest::newRow(qPrintable(shape.arg(QStringLiteral("x")) + QStringLiteral(" %1 deep").arg(levels)))
                << html << !countedOver.contains(shape);
        }
    }
}

// The tables the budget counts are the tables Qt's reader makes, made-up
// ones included, for every generated shape: never fewer.
void TestZorRichTextBudget::tableDepthAsTheReaderBuildsIt()
{
    QFETCH(QString, html);
    QFETCH(bool, exact);
    QTextDocument document;
    document.setHtml(html);
    const int built = documentTableDepth(document.rootFrame());
    const int counted = ZorRichTextBudget::tableDepthOf(html, 1000);
    if (exact)
        QCOMPARE(counted, built);
    else
        QVERIFY2(counted >= built, qPrintable(QStringLiteral("%1 counted, %2 built").arg(counted).arg(built)));
}

void TestZorRichTextBudget::budgetEdges_data()
{
    using namespace ZorRichTextBudget;
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("fits");
    const auto nested = [](int depth) {
        return QStringLiteral("<div>").repeated(depth) + QLatin1Char('x') + QStringLiteral("</div>").repeated(depth);
    };
    const auto tables = [](int depth) {
        return QStringLiteral("<table><tr><td>").repeated(depth) + QLatin1Char('x')
            + QStringLiteral("</td></tr></table>").repeated(depth);
    };
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("tables nested to their limit") << tables(kMaxTableDepth) << true;
    QTest::newRow("tables nested one over") << tables(kMaxTableDepth + 1) << false;
    QTest::newRow("tables made up for cells that close their rows, one over")
        << QStringLiteral("<td></tr>").repeated(kMaxTableDepth + 1) + QLatin1Char('x') << false;
    QTest::newRow("tables made up for cells, to their limit")
        << QStringLiteral("<td></tr>").repeated(kMaxTableDepth) + QLatin1Char('x') << true;
    QTest::newRow("many tables side by side") << tables(kMaxTableDepth).repeated(1000) << true;
    QTest::newRow("nested to the budget") << nested(kMaxDepth) << true;
    QTest::newRow("nested one over") << nested(kMaxDepth + 1) << false;
    QTest::newRow("30,000 nested") << nested(30000) << false;
    QTest::newRow("as long as the budget") << QStringLiteral("x ").repeated(kMaxCharacters / 2) << true;
    QTest::newRow("one character over") << QStringLiteral("x ").repeated(kMaxCharacters / 2) + QLatin1Char('x')
                                        << false;
    QTest::newRow("a run as long as the budget") << QString(kMaxUnbrokenRun, QLatin1Char('x')) << true;
    QTest::newRow("a run one over") << QString(kMaxUnbrokenRun + 1, QLatin1Char('x')) << false;
    QTest::newRow("a run one over across markup") << QStringLiteral("<b>x</b>").repeated(kMaxUnbrokenRun + 1)
                                                  << false;
    QTest::newRow("a word of 100,000 characters") << QStringLiteral("<b>%1</b>").arg(QString(100000, QLatin1Char('x')))
                                                  << false;
    QTest::newRow("a long address in markup") << QStringLiteral("<img src=\"data:%1\">x")
                                                     .arg(QString(10 * kMaxUnbrokenRun, QLatin1Char('A')))
                                              << true;
    QTest::newRow("many flat paragraphs within")
        << QStringLiteral("<p>para</p>").repeated(kMaxCharacters / 11) << true;
    QTest::newRow("runs at the budget, each a block or a line of its own")
        << QStringLiteral("<div>%1</div>").arg(QString(kMaxUnbrokenRun, QLatin1Char('x'))).repeated(3)
            + QStringLiteral("%1<br>").arg(QString(kMaxUnbrokenRun, QLatin1Char('x'))).repeated(3) << true;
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
    ZorCallTime clock;
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(800);
    document.size();
    // The processor time, which a busy machine does not lengthen as it does
    // the wall time.
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.workMs < 3000, qPrintable(spent.text()));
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
    QTest::newRow("a million quotes deep") << QStringLiteral("> ").repeated(1000000);
    QTest::newRow("a million emphases deep") << QStringLiteral("*_").repeated(1000000) + QLatin1Char('x');
    QTest::newRow("a million brackets") << QStringLiteral("[").repeated(1000000);
    QTest::newRow("a million lines") << QStringLiteral("- a *b*\n").repeated(1000000);
    QTest::newRow("a million characters without a place to wrap") << QString(1000000, QLatin1Char('w'));
}

// Far past the budget both passes take time in proportion to the text.
void TestZorRichTextBudget::linearFarPastTheBudget()
{
    QFETCH(QString, html);
    ZorCallTime clock;
    ZorRichTextBudget::depthOf(html, 1 << 30);
    ZorRichTextBudget::plainText(html);
    ZorRichTextBudget::markdownDepthOf(html, 1 << 30);
    for (const Qt::TextFormat format : {Qt::PlainText, Qt::AutoText, Qt::RichText, Qt::MarkdownText})
        ZorRichTextBudget::forLayout(html, format);
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.workMs < 5000, qPrintable(spent.text()));
}

void TestZorRichTextBudget::markdownDepth_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("depth");
    QTest::newRow("plain text") << "just words, a < b and a > b" << 0;
    QTest::newRow("a list") << "- one\n- two\n* three\n+ four" << 1;
    QTest::newRow("a nested list") << "- one\n  - two\n    - three" << 3;
    QTest::newRow("ordered lists") << "1. one\n2) two\n   1. inner" << 2;
    QTest::newRow("a number is no list") << "3.5 times\nv2.0" << 0;
    QTest::newRow("quotes") << "> a\n>> b\n> > > c" << 3;
    QTest::newRow("quoted list items") << "> - > 1. x" << 4;
    QTest::newRow("a tab indents four columns") << "\t- x" << 3;
    QTest::newRow("emphasis") << "**bold** and *italic* and ***both***" << 3;
    QTest::newRow("emphasis nested") << "*a _b **c** b_ a*" << 4;
    QTest::newRow("emphasis as text") << "2 * 3 * 4 and a*b*c*d" << 1;
    QTest::newRow("links") << "[a](u) and [b [c](v)](w)" << 2;
    QTest::newRow("a blank line ends a paragraph") << "*a *b *c\n\n*d" << 3;
    QTest::newRow("raw HTML") << "text <div><span>x</span></div>" << 2;
    QTest::newRow("raw HTML across lines") << "<div>\n<div>\n<div>x</div></div></div>" << 3;
    QTest::newRow("a < b is text") << QStringLiteral("a < b ").repeated(1000) << 0;
}

void TestZorRichTextBudget::markdownDepth()
{
    QFETCH(QString, markdown);
    QFETCH(int, depth);
    QCOMPARE(ZorRichTextBudget::markdownDepthOf(markdown, 1000), depth);
}

void TestZorRichTextBudget::markdownBudgetEdges_data()
{
    using namespace ZorRichTextBudget;
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<bool>("fits");
    const QStringList shapes{QStringLiteral("> %1"), QStringLiteral("- %1"), QStringLiteral("*%1x"),
                             QStringLiteral("[%1x"), QStringLiteral("<b>%1x")};
    for (const QString &shape : shapes) {
        const QString open = shape.arg(QString()).remove(QLatin1Char('x'));
        QTest::newRow(qPrintable(open + QStringLiteral(" to the budget"))) << open.repeated(kMaxDepth) + "x" << true;
        QTest::newRow(qPrintable(open + QStringLiteral(" one over"))) << open.repeated(kMaxDepth + 1) + "x" << false;
    }
    QTest::newRow("as long as the budget") << QStringLiteral("x ").repeated(kMaxCharacters / 2) << true;
    QTest::newRow("one character over") << QStringLiteral("x ").repeated(kMaxCharacters / 2) + QLatin1Char('x')
                                        << false;
    QTest::newRow("a run as long as the budget") << QString(kMaxUnbrokenRun, QLatin1Char('x')) << true;
    QTest::newRow("a run one over") << QString(kMaxUnbrokenRun + 1, QLatin1Char('x')) << false;
    QTest::newRow("a run one over across markup") << QStringLiteral("<b>x</b>").repeated(kMaxUnbrokenRun + 1)
                                                  << false;
    QTest::newRow("a word of 100,000 characters") << QStringLiteral("<b>%1</b>").arg(QString(100000, QLatin1Char('x')))
                                                  << false;
    QTest::newRow("a long address in markup") << QStringLiteral("<img src=\"data:%1\">x")
                                                     .arg(QString(10 * kMaxUnbrokenRun, QLatin1Char('A')))
                                              << true;
    QTest::newRow("HTML pieces to their limit") << QStringLiteral("<b>x</b> ").repeated(kMaxMarkdownHtmlPieces / 2)
                                                << true;
    QTest::newRow("HTML pieces one over") << QStringLiteral("<b>x</b> ").repeated(kMaxMarkdownHtmlPieces / 2) + "<i>"
                                          << false;
    QTest::newRow("references to their limit") << QStringLiteral("&amp; ").repeated(kMaxMarkdownHtmlPieces) << true;
    QTest::newRow("references one over") << QStringLiteral("&#65; ").repeated(kMaxMarkdownHtmlPieces + 1) << false;
    QTest::newRow("an ampersand is no reference") << QStringLiteral("a & b ").repeated(kMaxMarkdownHtmlPieces + 1)
                                                  << true;
    QTest::newRow("HTML tables nested one over") << QStringLiteral("<table><tr><td>").repeated(kMaxTableDepth + 1)
                                                 << false;
}

void TestZorRichTextBudget::markdownBudgetEdges()
{
    QFETCH(QString, markdown);
    QFETCH(bool, fits);
    QCOMPARE(ZorRichTextBudget::fitsMarkdownLayout(markdown), fits);
}

void TestZorRichTextBudget::forLayout_data()
{
    using namespace ZorRichTextBudget;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("flattened");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("maxCharacters");
    const QString deep = QStringLiteral("<div>").repeated(kMaxDepth + 1) + QStringLiteral("x");
    QTest::newRow("plain stays") << "a <b> c" << int(Qt::PlainText) << false << "a <b> c" << kMaxCharacters;
    QTest::newRow("automatic, no markup, stays") << "a < b" << int(Qt::AutoText) << false << "a < b" << kMaxCharacters;
    QTest::newRow("automatic, markup within, stays") << "<b>x</b>" << int(Qt::AutoText) << false << "<b>x</b>" << kMaxCharacters;
    QTest::newRow("automatic, markup too deep") << deep << int(Qt::AutoText) << true << "x" << kMaxCharacters;
    QTest::newRow("automatic, markup on a later line stays plain")
        << QStringLiteral("first line\n") + deep << int(Qt::AutoText) << false << QString() << kMaxCharacters;
    QTest::newRow("rich within stays") << "<p>a</p>" << int(Qt::RichText) << false << "<p>a</p>" << kMaxCharacters;
    QTest::newRow("rich too deep") << QStringLiteral("<p>a</p>") + deep << int(Qt::RichText) << true << "a\nx" << kMaxCharacters;
    QTest::newRow("Markdown within stays") << "**a**" << int(Qt::MarkdownText) << false << "**a**" << kMaxCharacters;
    QTest::newRow("Markdown too deep shows as written")
        << QStringLiteral("> ").repeated(kMaxDepth + 1) << int(Qt::MarkdownText) << true
        << QStringLiteral("> ").repeated(kMaxDepth + 1) << kMaxCharacters;
    QTest::newRow("rich with a run too long to wrap")
        << QStringLiteral("<b>%1</b>").arg(QString(kMaxUnbrokenRun + 1, QLatin1Char('y'))) << int(Qt::RichText) << true
        << QString(256, QLatin1Char('y')) + QChar(0x200B) + QString(256, QLatin1Char('y')) + QChar(0x200B)
            + QString(256, QLatin1Char('y')) + QChar(0x200B) + QString(256, QLatin1Char('y')) + QChar(0x200B)
            + QLatin1Char('y') << kMaxCharacters;
    QTest::newRow("rich with a long run across its markup")
        << QStringLiteral("<b>y</b>").repeated(kMaxUnbrokenRun + 1) << int(Qt::RichText) << true
        << QString() << kMaxCharacters;
    QTest::newRow("a long address in markup stays")
        << QStringLiteral("<img src=\"data:%1\">x").arg(QString(10 * kMaxUnbrokenRun, QLatin1Char('A')))
        << int(Qt::RichText) << false << QString() << kMaxCharacters;
    QTest::newRow("plain too long is cut")
        << QStringLiteral("ab ").repeated(kMaxCharacters) << int(Qt::PlainText) << false
        << QStringLiteral("ab ").repeated(kMaxCharacters).left(kMaxCharacters) + QChar(0x2026) << kMaxCharacters;
    QTest::newRow("a surrogate pair is not cut")
        << QString(kMaxCharacters - 1, QLatin1Char(' ')) + QStringLiteral("\U0001F600") << int(Qt::PlainText) << false
        << QString(kMaxCharacters - 1, QLatin1Char(' ')) + QChar(0x2026) << kMaxCharacters;
    const QString flat = QStringLiteral("<p>p</p>").repeated(kMaxLabelCharacters / 8);
    QTest::newRow("rich within a label's length stays") << flat << int(Qt::AutoText) << false << flat
                                                         << kMaxLabelCharacters;
    QTest::newRow("rich over a label's length")
        << flat + QStringLiteral("<p>q</p>") << int(Qt::AutoText) << true
        << QStringLiteral("p\n").repeated(kMaxLabelCharacters / 8) + QLatin1Char('q') << kMaxLabelCharacters;
    QTest::newRow("plain cut at a label's length")
        << QString(kMaxLabelCharacters + 1, QLatin1Char(' ')) << int(Qt::AutoText) << false
        << QString(kMaxLabelCharacters, QLatin1Char(' ')) + QChar(0x2026) << kMaxLabelCharacters;
}

// What a widget is given: unchanged within the budget, else plain, cut
// and with places to wrap. An empty `shown` is not compared.
void TestZorRichTextBudget::forLayout()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(bool, flattened);
    QFETCH(QString, shown);
    QFETCH(int, maxCharacters);
    const ZorRichTextBudget::Shown result = ZorRichTextBudget::forLayout(text, Qt::TextFormat(format), maxCharacters);
    QCOMPARE(result.flattened, flattened);
    QCOMPARE(result.format, flattened ? Qt::PlainText : Qt::TextFormat(format));
    if (!shown.isEmpty())
        QCOMPARE(result.text, shown);
}

void TestZorRichTextBudget::whatIsShownLaysOutQuickly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("keptRich");
    QTest::addColumn<bool>("plain");
    for (const ZorHostileRichText &value : zorHostileRichTexts()) {
        const bool plain = value.kind == ZorHostileRichText::Plain;
        for (const Qt::TextFormat format : {Qt::AutoText, Qt::RichText, Qt::MarkdownText, Qt::PlainText}) {
            const bool markdown = format == Qt::MarkdownText;
            if (markdown != (value.kind == ZorHostileRichText::Markdown) && !value.keptRich)
                continue;
            // Plain text is shown plain only by the roads that take plain text.
            if (format == Qt::PlainText && !plain)
                continue;
            const char *formatName = format == Qt::AutoText ? "automatic"
                : markdown                                  ? "Markdown"
                : format == Qt::PlainText                   ? "plain"
                                                            : "rich";
            QTest::newRow(qPrintable(QStringLiteral("%1 as %2").arg(QLatin1String(value.name), QLatin1String(formatName))))
                << value.text << int(format) << value.keptRich << plain;
        }
    }
    QTest::newRow("a word as long as the budget, as Markdown")
        << QString(ZorRichTextBudget::kMaxCharacters, QLatin1Char('w')) << int(Qt::MarkdownText) << false << false;
    QTest::newRow("a word as long as the budget, plain")
        << QString(ZorRichTextBudget::kMaxCharacters, QLatin1Char('w')) << int(Qt::PlainText) << false << true;
}

// Every hostile value, in every format a caller gives it, is laid out and
// painted by Qt's own document within the processor time every road shares
// once the budget had its say; ordinary rich text stays rich, and no shown
// character carries more marks than the budget allows.
void TestZorRichTextBudget::whatIsShownLaysOutQuickly()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(bool, keptRich);
    QFETCH(bool, plain);
    ZorHostileTextShowing showing;
    const ZorRichTextBudget::Shown shown = ZorRichTextBudget::forLayout(text, Qt::TextFormat(format));
    // As the program's documents of outside text load what it names.
    ZorOutsideTextDocument document;
    if (shown.format == Qt::MarkdownText)
        document.setMarkdown(shown.text);
    else if (shown.format == Qt::RichText || (shown.format == Qt::AutoText && Qt::mightBeRichText(shown.text)))
        document.setHtml(shown.text);
    else
        document.setPlainText(shown.text);
    document.setTextWidth(480);
    const QSizeF size = document.size();
    QImage page(480, int(std::min<qreal>(size.height(), 2000)) + 1, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    document.drawContents(&painter, QRectF(page.rect()));
    painter.end();
    const QString fault = showing.fault(QStringLiteral("the document of %1 characters").arg(text.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (keptRich && Qt::TextFormat(format) != Qt::AutoText && !plain)
        QVERIFY(!shown.flattened);
    if (!keptRich && Qt::TextFormat(format) != Qt::PlainText && !plain)
        QVERIFY(shown.flattened);
    const QString laidOut = document.toPlainText();
    int longest = 0;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, laidOut);
    for (int start = 0, end = clusters.toNextBoundary(); end > start; start = end, end = clusters.toNextBoundary())
        longest = std::max(longest, int(laidOut.midRef(start, end - start).toUcs4().size()));
    QVERIFY2(longest <= 1 + ZorRichTextBudget::kMaxMarksPerCharacter,
             qPrintable(QStringLiteral("a character with %1 marks shown").arg(longest - 1)));
    if (keptRich && plain)
        QCOMPARE(shown.text, text);
}

void TestZorRichTextBudget::wrapPlacesComeOutAgain_data()
{
    using namespace ZorRichTextBudget;
    QTest::addColumn<QString>("text");
    const QChar zwsp(0x200B);
    const QString over(kMaxUnbrokenRun + 1, QLatin1Char('y'));
    QTest::newRow("one run over") << over;
    QTest::newRow("a 100,000-character word") << QString(100000, QLatin1Char('w'));
    QTest::newRow("runs between spaces") << QStringLiteral("%1 a %1-b/%1\n%1").arg(over);
    for (const int at : {1, 255, 256, 257, 300, 512, 513}) {
        QTest::newRow(qPrintable(QStringLiteral("its own zero width space after %1").arg(at)))
            << over + QString(at, QLatin1Char('z')) + zwsp + over;
        QTest::newRow(qPrintable(QStringLiteral("two of its own after %1").arg(at)))
            << QString(at, QLatin1Char('z')) + zwsp + zwsp + over;
    }
    for (const int at : {255, 256, 257})
        QTest::newRow(qPrintable(QStringLiteral("a surrogate pair after %1").arg(at)))
            << QString(at, QLatin1Char('s')) + QStringLiteral("\U0001F600") + over;
    QTest::newRow("wide characters break runs") << over + QStringLiteral("\u4E2D") + over;
}

// Text that was given places to wrap gives back exactly its own characters,
// whole or in any part, its own zero width spaces kept.
void TestZorRichTextBudget::wrapPlacesComeOutAgain()
{
    QFETCH(QString, text);
    const QString shown = ZorRichTextBudget::withLineBreakChances(text);
    QVERIFY(shown != text);
    QCOMPARE(ZorRichTextBudget::withoutLineBreakChances(shown), text);
    const int step = shown.size() > 5000 ? 997 : 1;
    for (int split = 0; split <= shown.size(); split += step) {
        const QString before = shown.left(split);
        const QString whole = ZorRichTextBudget::withoutLineBreakChances(before)
            + ZorRichTextBudget::withoutLineBreakChances(shown.mid(split), before);
        if (whole != text)
            QFAIL(qPrintable(QStringLiteral("split at %1 gives %2 characters for %3").arg(split).arg(whole.size()).arg(text.size())));
    }
}

void TestZorRichTextBudget::marksLeftOutComeBackOnCopy_data()
{
    QTest::addColumn<QString>("text");
    const QVector<uint> kinds{0x0301, 0x05B0, 0x20DD, 0x1D167, 0xE0100, 0x200D};
    for (const int count : {0, 1, 30, 31, 32, 100, 1000}) {
        for (const QString &base : {QStringLiteral("a"), QString(), QStringLiteral("\U0001F600"), QStringLiteral("\n")}) {
            for (const bool mixed : {false, true}) {
                QString marks;
                for (int i = 0; i < count; ++i)
                    marks += QString::fromUcs4(&kinds.at(mixed ? i % kinds.size() : 0), 1);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 marks on \"%3\" between words")
                                             .arg(count)
                                             .arg(mixed ? QStringLiteral("mixed") : QStringLiteral("U+0301"))
                                             .arg(base == QLatin1String("\n") ? QStringLiteral("\\n") : base)))
                    << QStringLiteral("xy ") + base + marks + QStringLiteral(" z") + base + marks;
            }
        }
    }
    QTest::newRow("marks in a run too long to wrap")
        << QString(300, QLatin1Char('w')) + QString(200, QChar(0x0301)) + QString(600, QLatin1Char('v'));
    QTest::newRow("a run of marks with the text's own zero width spaces")
        << QString(300, QLatin1Char('w')) + QChar(0x200B) + QString(200, QChar(0x0301)) + QChar(0x200B)
            + QString(600, QLatin1Char('v'));
}

// Shown text keeps at most the budget's marks on each character, and what is
// copied of it, whole or in any two parts, is the text as it came: the marks
// left out go with the character they were on.
void TestZorRichTextBudget::marksLeftOutComeBackOnCopy()
{
    using namespace ZorRichTextBudget;
    QFETCH(QString, text);
    const QString shown = withLineBreakChances(withFewMarks(text));
    const QString fewMarks = withFewMarks(text);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, fewMarks);
    for (int start = 0, end = clusters.toNextBoundary(); end > start; start = end, end = clusters.toNextBoundary())
        QVERIFY(fewMarks.midRef(start, end - start).toUcs4().size() <= 1 + kMaxMarksPerCharacter);
    QCOMPARE(copiedText(text, shown, 0, shown.size()), text);
    const int step = shown.size() > 500 ? 7 : 1;
    for (int split = 0; split <= shown.size(); split += step) {
        if (split > 0 && split < shown.size() && shown.at(split).isLowSurrogate())
            continue;
        const QString whole = copiedText(text, shown, 0, split) + copiedText(text, shown, split, shown.size());
        if (whole != text)
            QFAIL(qPrintable(QStringLiteral("split at %1 gives %2 characters for %3").arg(split).arg(whole.size()).arg(text.size())));
    }
    // The map made in one pass says what originalIndex says of each index.
    const QVector<int> indexes = originalIndexes(text);
    QCOMPARE(indexes.size(), fewMarks.size() + 1);
    for (int shownIndex = 0; shownIndex <= fewMarks.size(); shownIndex += step)
        QCOMPARE(indexes.at(shownIndex), originalIndex(text, shownIndex));
    QCOMPARE(indexes.last(), text.size());
}

void TestZorRichTextBudget::textBoxCopiesWhatWasGiven_data()
{
    QTest::addColumn<QString>("text");
    const QString marks(100, QChar(0x0301));
    QTest::newRow("a letter with 100 marks") << QStringLiteral("a") + marks + QStringLiteral(" bc");
    QTest::newRow("lines of marks on nothing") << marks + QStringLiteral("\r\n") + marks + QStringLiteral("\nz");
    QTest::newRow("marks and a long word") << QString(300, QLatin1Char('w')) + marks + QString(2000, QLatin1Char('v'));
    QTest::newRow("nothing left out") << QStringLiteral("plain words");
}

// A read-only text box given outside text shows few marks on each character
// and copies, by the copy key, the characters given; text set on it later is
// its own.
void TestZorRichTextBudget::textBoxCopiesWhatWasGiven()
{
    QFETCH(QString, text);
    QTextEdit edit;
    edit.setReadOnly(true);
    ZorRichTextBudget::setShownText(&edit, text);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(ZorRichTextBudget::givenText(&edit), text);
    QVERIFY(edit.toPlainText().size() <= text.size() + text.size() / 256 + 1);
    const QString lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), lines);
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.mid(1));
    edit.setPlainText(QStringLiteral("later"));
    QCOMPARE(ZorRichTextBudget::givenText(&edit), QStringLiteral("later"));
}

void TestZorRichTextBudget::selectableLabelCopiesItsOwnCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("original");
    QString word;
    for (int i = 0; i < 3000; ++i)
        word += QLatin1Char('a' + i % 26);
    QTest::newRow("plain, a long word") << word << int(Qt::PlainText) << word;
    QTest::newRow("automatic, a long word") << word << int(Qt::AutoText) << word;
    QTest::newRow("rich, flattened for its long word") << QStringLiteral("<b>%1</b>").arg(word) << int(Qt::RichText)
                                                       << word;
    QTest::newRow("its own zero width spaces")
        << word.left(256) + QChar(0x200B) + word << int(Qt::PlainText) << word.left(256) + QChar(0x200B) + word;
    QTest::newRow("short words, nothing added") << QStringLiteral("a few words") << int(Qt::PlainText)
                                                << QStringLiteral("a few words");
    const QString marks(100, QChar(0x0301));
    QTest::newRow("a letter with 100 marks, plain") << QStringLiteral("a") + marks + QStringLiteral(" bc")
                                                    << int(Qt::PlainText) << QStringLiteral("a") + marks + QStringLiteral(" bc");
    QTest::newRow("100 marks on nothing, automatic") << marks + QStringLiteral(" words") << int(Qt::AutoText)
                                                     << marks + QStringLiteral(" words");
    QTest::newRow("rich, flattened for its marks") << QStringLiteral("<b>ab%1 cd</b>").arg(marks) << int(Qt::RichText)
                                                   << QStringLiteral("ab%1 cd").arg(marks);
    QTest::newRow("marks and a long word") << word.left(300) + marks + word << int(Qt::PlainText)
                                           << word.left(300) + marks + word;
}

// A selectable label (a message box's, a notice's) given places to wrap
// copies the characters it was given, by the copy key, all or a part.
void TestZorRichTextBudget::selectableLabelCopiesItsOwnCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QString, original);
    QLabel label;
    label.setWordWrap(true);
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ZorRichTextBudget::setLabelText(&label, text, Qt::TextFormat(format));
    label.resize(400, 300);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.setSelection(0, label.text().size());
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), original);
    // From the fifth character on.
    label.setSelection(5, label.text().size() - 5);
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), original.mid(5));
}

QTEST_MAIN(TestZorRichTextBudget)
#include "test_zorrichtextbudget.moc"
