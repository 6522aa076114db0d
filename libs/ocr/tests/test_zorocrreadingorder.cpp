#include "zorocrreadingorder_p.h"
#include "zorocrtestboxes.h"
#include "zorocrtext.h"

#include <QtTest>

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

namespace {

TextLine line(const QString &text, const TextBox &box)
{
    TextLine l;
    l.text = text;
    l.box = box;
    return l;
}

TextBlock block(const QList<TextLine> &lines, int direction = Horizontal)
{
    TextBlock b;
    b.textLines = lines;
    b.textDirection = direction;
    QPolygonF points;
    for (const TextLine &l : lines)
        points += QPolygonF(l.box);
    const QRectF r = points.boundingRect();
    b.box = lines.isEmpty() ? TextBox() : rectBox(r.x(), r.y(), r.width(), r.height());
    return b;
}

QStringList texts(const QList<TextLine> &lines)
{
    QStringList out;
    for (const TextLine &l : lines)
        out << l.text;
    return out;
}

QList<QStringList> rowTexts(const TextLineRows &rows)
{
    QList<QStringList> out;
    for (const QList<TextLine> &row : rows)
        out << texts(row);
    return out;
}

// One block per line, as the layout makes without a paragraph model.
TextBlockList linePerBlock(const QList<TextLine> &lines)
{
    TextBlockList list;
    for (const TextLine &l : lines)
        list.blocks.append(block({ l }));
    return list;
}

struct Item
{
    QString text;
    QRectF rect;
};

// A page: title across the top, two columns of `rows` lines, a footer.
QList<Item> twoColumnPage(int rows, bool title, bool footer, double footerWidth = 200)
{
    QList<Item> items;
    double y = 40;
    if (title) {
        items << Item{ "T", QRectF(300, y, 600, 36) };
        y += 70;
    }
    const double lineHeight = 22;
    for (int r = 0; r < rows; ++r) {
        const double width = r == rows - 1 ? 220 : 500;
        items << Item{ QStringLiteral("L%1").arg(r), QRectF(60, y + r * (lineHeight + 8), width, lineHeight) };
        items << Item{ QStringLiteral("R%1").arg(r), QRectF(640, y + r * (lineHeight + 8), width, lineHeight) };
    }
    if (footer)
        items << Item{ "F", QRectF(600 - footerWidth / 2, y + rows * (lineHeight + 8) + 40, footerWidth, 20) };
    return items;
}

QStringList columnOrder(int rows, bool title, bool footer)
{
    QStringList out;
    if (title)
        out << "T";
    for (int r = 0; r < rows; ++r)
        out << QStringLiteral("L%1").arg(r);
    for (int r = 0; r < rows; ++r)
        out << QStringLiteral("R%1").arg(r);
    if (footer)
        out << "F";
    return out;
}

QList<TextLine> toLines(const QList<Item> &items)
{
    QList<TextLine> lines;
    for (const Item &item : items)
        lines << line(item.text, rectBox(item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height()));
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(QList<Item>)

class TestZorOcrReadingOrder : public QObject
{
    Q_OBJECT
private slots:
    void blockRows_data();
    void blockRows();
    void blockWithoutLines();
    void tallLineJoinsTheUpperRowOnly();
    void emptyBoxFormsItsOwnRow();
    void blockFrame_data();
    void blockFrame();
    void verticalLines_data();
    void verticalLines();
    void verticalBlocks();
    void columnAxisFallback();
    void pageOrder_data();
    void pageOrder();
    void globalRows_data();
    void globalRows();
    void formatRows_data();
    void formatRows();
    void listText_data();
    void listText();
    void mixedListText();
};

void TestZorOcrReadingOrder::blockRows_data()
{
    QTest::addColumn<QList<TextLine>>("lines");
    QTest::addColumn<QList<QStringList>>("rows");
    // Heights 20: half is an overlap of 10.
    QTest::newRow("overlap exactly half") << QList<TextLine>{ line("a", rectBox(0, 0, 50, 20)), line("b", rectBox(60, 10, 50, 20)) }
                                          << QList<QStringList>{ { "a", "b" } };
    QTest::newRow("overlap just under half") << QList<TextLine>{ line("a", rectBox(0, 0, 50, 20)), line("b", rectBox(60, 10.01, 50, 20)) }
                                             << QList<QStringList>{ { "a" }, { "b" } };
    QTest::newRow("touching") << QList<TextLine>{ line("a", rectBox(0, 0, 50, 20)), line("b", rectBox(60, 20, 50, 20)) }
                              << QList<QStringList>{ { "a" }, { "b" } };
    QTest::newRow("right listed first") << QList<TextLine>{ line("b", rectBox(100, 0, 50, 20)), line("a", rectBox(0, 1, 50, 20)) }
                                        << QList<QStringList>{ { "a", "b" } };
    QTest::newRow("same row 1 px apart") << QList<TextLine>{ line("right", rectBox(100, 0, 50, 20)), line("left", rectBox(0, 1, 50, 20)),
                                                             line("next", rectBox(0, 30, 50, 20)) }
                                         << QList<QStringList>{ { "left", "right" }, { "next" } };
}

void TestZorOcrReadingOrder::blockRows()
{
    QFETCH(QList<TextLine>, lines);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(rowTexts(block(lines).getTextLineRowsInReadingOrder(RightToLeft)), rows);
}

void TestZorOcrReadingOrder::blockWithoutLines()
{
    const BlockVisualRows rows = BuildBlockVisualTextLineRows(TextBlock());
    QVERIFY(rows.rows.isEmpty());
    QVERIFY(rows.infos.isEmpty());
}

void TestZorOcrReadingOrder::tallLineJoinsTheUpperRowOnly()
{
    const TextBlock b = block({ line("upper", rectBox(0, 0, 40, 20)), line("lower", rectBox(0, 24, 40, 20)),
                                line("tall", rectBox(100, 0, 40, 44)) });
    QCOMPARE(rowTexts(b.getTextLineRowsInReadingOrder(RightToLeft)), (QList<QStringList>{ { "upper", "tall" }, { "lower" } }));
}

void TestZorOcrReadingOrder::emptyBoxFormsItsOwnRow()
{
    TextBlock b = block({ line("top", rectBox(0, 0, 40, 20)), line("bottom", rectBox(0, 100, 40, 20)) });
    b.textLines.append(line("empty", TextBox()));
    const BlockVisualRows rows = BuildBlockVisualTextLineRows(b);
    QCOMPARE(rowTexts(rows.rows), (QList<QStringList>{ { "top" }, { "empty" }, { "bottom" } }));
    QCOMPARE(rows.infos.at(1).extentAlong, 1e-6);
    QVERIFY(rows.infos.at(1).points.isEmpty());
}

void TestZorOcrReadingOrder::blockFrame_data()
{
    QTest::addColumn<TextBox>("box");
    QTest::addColumn<QStringList>("order");
    const QList<TextLine> lines{ line("a", rectBox(0, 0, 40, 20)), line("b", rectBox(0, 40, 40, 20)) };
    QTest::newRow("no box points") << TextBox() << QStringList{ "a", "b" };
    QTest::newRow("two points") << TextBox{ { 0, 0 }, { 10, 0 } } << QStringList{ "a", "b" };
    QTest::newRow("first edge to the left") << TextBox{ { 40, 0 }, { 0, 0 }, { 0, 60 }, { 40, 60 } } << QStringList{ "a", "b" };
}

void TestZorOcrReadingOrder::blockFrame()
{
    QFETCH(TextBox, box);
    QFETCH(QStringList, order);
    TextBlock b = block({ line("b", rectBox(0, 40, 40, 20)), line("a", rectBox(0, 0, 40, 20)) });
    b.box = box;
    QCOMPARE(texts(b.getTextLinesInReadingOrder(RightToLeft)), order);
}

void TestZorOcrReadingOrder::verticalLines_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("right to left") << int(RightToLeft) << QStringList{ "r-top", "r-bottom", "l-top" };
    QTest::newRow("left to right") << int(LeftToRight) << QStringList{ "l-top", "r-top", "r-bottom" };
}

void TestZorOcrReadingOrder::verticalLines()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    const QList<TextLine> lines{ line("l-top", rectBox(0, 0, 20, 100)), line("r-bottom", rectBox(40, 120, 20, 100)),
                                 line("r-top", rectBox(40, 0, 20, 100)), line("no box", TextBox()) };
    QCOMPARE(texts(SortVerticalTextLinesInReadingOrder(lines, VerticalReadingOrder(order))), expected);
    TextBlock b = block(lines, Vertical);
    QCOMPARE(texts(b.getTextLinesInReadingOrder(VerticalReadingOrder(order))), expected);
}

void TestZorOcrReadingOrder::verticalBlocks()
{
    TextBlockList list;
    list.lang = "zh";
    list.textDirection = Vertical;
    list.blocks << block({ line("left", rectBox(0, 0, 20, 100)) }, Vertical)
                << block({ line("right", rectBox(100, 0, 20, 100)) }, Vertical);
    const TextBlockList sorted = SortVerticalTextBlocksInReadingOrder(list, RightToLeft);
    QCOMPARE(sorted.blocks.first().textLines.first().text, QString("right"));
    QCOMPARE(sorted.lang, QString("zh"));
    QCOMPARE(SortVerticalTextBlocksInReadingOrder(TextBlockList(), RightToLeft).blocks.size(), 0);
}

void TestZorOcrReadingOrder::columnAxisFallback()
{
    QCOMPARE(EstimateVerticalColumnAxis({ line("x", TextBox{ { 1, 1 } }) }), QPointF(0, 1));
    QCOMPARE(EstimateVerticalColumnAxis({}), QPointF(0, 1));
}

void TestZorOcrReadingOrder::pageOrder_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two columns") << twoColumnPage(6, false, false) << columnOrder(6, false, false);
    QTest::newRow("title, columns, footer") << twoColumnPage(5, true, true) << columnOrder(5, true, true);
    // The footer leaves slivers of the gutter free on both sides.
    QTest::newRow("footer narrower than the gutter") << twoColumnPage(5, true, true, 60) << columnOrder(5, true, true);
    QTest::newRow("columns of three lines") << twoColumnPage(3, true, false) << columnOrder(3, true, false);
    // Rows as far apart as the gutter is wide: a form read across.
    QList<Item> form;
    for (int r = 0; r < 4; ++r) {
        form << Item{ QStringLiteral("label%1").arg(r), QRectF(20, 20 + r * 44, 120, 18) };
        form << Item{ QStringLiteral("value%1").arg(r), QRectF(152, 20 + r * 44, 200, 18) };
    }
    QTest::newRow("form") << form
                          << QStringList{ "label0", "value0", "label1", "value1", "label2", "value2", "label3", "value3" };
    QList<Item> toolbar;
    QStringList toolbarOrder;
    for (int i = 0; i < 6; ++i) {
        toolbar << Item{ QStringLiteral("tool%1").arg(i), QRectF(20 + i * 90, 10 + (i % 2), 60, 16) };
        toolbarOrder << QStringLiteral("tool%1").arg(i);
    }
    QTest::newRow("toolbar") << toolbar << toolbarOrder;
    QTest::newRow("two lines side by side") << QList<Item>{ { "right", QRectF(400, 0, 300, 20) }, { "left", QRectF(0, 1, 300, 20) } }
                                            << QStringList{ "left", "right" };
    // Short cells in columns are a table, read across.
    QList<Item> table;
    QStringList tableOrder;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            table << Item{ QStringLiteral("c%1%2").arg(r).arg(c), QRectF(20 + c * 150, 20 + r * 26, 50, 18) };
            tableOrder << QStringLiteral("c%1%2").arg(r).arg(c);
        }
    }
    QTest::newRow("table") << table << tableOrder;
}

// Block order of the layout, the global rows and the text of all layouts
// read a page the same way.
void TestZorOcrReadingOrder::pageOrder()
{
    QFETCH(QList<Item>, items);
    QFETCH(QStringList, expected);
    QVector<QRectF> rects;
    for (const Item &item : items)
        rects << item.rect;
    QStringList byBlocks;
    for (int index : HorizontalReadingOrder(rects))
        byBlocks << items.at(index).text;
    QCOMPARE(byBlocks, expected);

    const TextBlockList list = linePerBlock(toLines(items));
    QStringList byRows;
    for (const QList<TextLine> &row : BuildGlobalVisualTextLineRows(list, RightToLeft))
        byRows += texts(row);
    QCOMPARE(byRows, expected);
    QCOMPARE(list.getText(MultiLine, NoAction, RightToLeft), expected.join('\n'));
}

void TestZorOcrReadingOrder::globalRows_data()
{
    QTest::addColumn<TextBlockList>("list");
    QTest::addColumn<QList<QStringList>>("rows");
    TextBlockList sideBySide;
    sideBySide.blocks << block({ line("right", rectBox(300, 0, 100, 20)) }) << block({ line("left", rectBox(0, 2, 100, 20)) });
    QTest::newRow("side by side, right listed first") << sideBySide << QList<QStringList>{ { "left", "right" } };
    TextBlockList tilted;
    const TextBox rotated{ { 120, 0 }, { 220, 58 }, { 210, 75 }, { 110, 17 } }; // about 30 degrees
    tilted.blocks << block({ line("flat", rectBox(0, 10, 100, 20)) }) << block({ line("tilted", rotated) });
    tilted.blocks.last().box = rotated;
    QTest::newRow("directions 30 degrees apart") << tilted << QList<QStringList>{ { "flat" }, { "tilted" } };
    TextBlockList withEmpty;
    withEmpty.blocks << block({ line("text", rectBox(10, 50, 100, 20)) });
    TextBlock empty;
    empty.textLines << line("nothing", TextBox());
    withEmpty.blocks << empty;
    QTest::newRow("row without points first") << withEmpty << QList<QStringList>{ { "nothing" }, { "text" } };
    QTest::newRow("empty list") << TextBlockList() << QList<QStringList>{};
}

void TestZorOcrReadingOrder::globalRows()
{
    QFETCH(TextBlockList, list);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(rowTexts(BuildGlobalVisualTextLineRows(list, RightToLeft)), rows);
}

void TestZorOcrReadingOrder::formatRows_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("text");
    QTest::newRow("auto") << int(Auto) << "a b\n\nc";
    QTest::newRow("remove line breaks") << int(RemoveLineBreaks) << "a b  c";
    QTest::newRow("multi line") << int(MultiLine) << "a\nb\n\nc";
    QTest::newRow("unknown layout") << 9 << "a b  c";
}

void TestZorOcrReadingOrder::formatRows()
{
    QFETCH(int, layout);
    QFETCH(QString, text);
    const TextLineRows rows{ { line("a", {}), line("b", {}) }, { line("", {}) }, { line("c", {}) } };
    QCOMPARE(FormatTextLineRows(rows, LayoutType(layout)), text);
    QCOMPARE(FormatTextLineRows({ { line("x", {}) }, {} }, Auto), QString("x\n"));
}

void TestZorOcrReadingOrder::listText_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("punctuation");
    QTest::addColumn<QString>("text");
    QTest::newRow("auto: lines of a block joined as words") << int(Auto) << int(NoAction) << "Hello world\nend";
    QTest::newRow("multi line") << int(MultiLine) << int(NoAction) << "Hello \nworld\n   \nend";
    QTest::newRow("remove line breaks") << int(RemoveLineBreaks) << int(NoAction) << "Hello  world     end";
    QTest::newRow("auto, full width") << int(Auto) << int(FullWidth) << "Hello world\nend";
}

void TestZorOcrReadingOrder::listText()
{
    QFETCH(int, layout);
    QFETCH(int, punctuation);
    QFETCH(QString, text);
    TextBlockList list;
    list.blocks << block({ line("Hello ", rectBox(0, 0, 100, 20)), line("world", rectBox(0, 30, 100, 20)) })
                << block({ line("   ", rectBox(0, 80, 100, 20)) }) << block({ line("end", rectBox(0, 120, 100, 20)) });
    QCOMPARE(list.getText(LayoutType(layout), PunctuationType(punctuation), RightToLeft), text);
    QCOMPARE(TextBlockList().getText(LayoutType(layout), PunctuationType(punctuation), RightToLeft), QString());
}

void TestZorOcrReadingOrder::mixedListText()
{
    TextBlockList list;
    list.textDirection = Mixed;
    list.blocks << block({ line("left", rectBox(0, 0, 20, 100)) }, Vertical)
                << block({ line("title", rectBox(0, 200, 100, 20)) })
                << block({ line("right", rectBox(100, 0, 20, 100)) }, Vertical);
    QCOMPARE(list.getText(Auto, NoAction, RightToLeft), QString("title\n\nright\nleft"));
    QCOMPARE(rowTexts(BuildGlobalVisualTextLineRows(list, RightToLeft)),
             (QList<QStringList>{ { "title" }, { "right" }, { "left" } }));
    list.blocks.removeAt(1);
    QCOMPARE(list.getText(Auto, NoAction, LeftToRight), QString("left\nright"));
}

QTEST_GUILESS_MAIN(TestZorOcrReadingOrder)
#include "test_zorocrreadingorder.moc"
