// Border and alignment formats added to the styles part of a written package.

#include "zortablerecnumberformat.h"
#include "zortablerecstyles.h"

#include <QLocale>

#include <QtTest>

namespace {

const QString kStyles = QStringLiteral("xl/styles.xml");

// Three cell formats and one border, as a small loaded package has them.
QByteArray loadedStyles(const QByteArray &cellXfsAttributes = "count=\"3\"",
                        const QByteArray &secondXfChildren = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellXfs " + cellXfsAttributes + "><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\">" + secondXfChildren + "</xf>"
           "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "</cellXfs><extLst><ext uri=\"{keep}\"/></extLst></styleSheet>";
}

QDomElement child(const QDomDocument &document, const QString &name)
{
    return document.documentElement().firstChildElement(name);
}

QDomDocument parse(const QByteArray &bytes)
{
    QDomDocument document;
    if (!document.setContent(bytes, false))
        qWarning("styles part does not parse");
    return document;
}

QHash<int, QString> masksTo(int first)
{
    QHash<int, QString> ids;
    for (int mask = 1; mask <= 15; ++mask)
        ids.insert(mask, QString::number(first + mask - 1));
    return ids;
}

} // namespace

class TestWorkbookStyles : public QObject
{
    Q_OBJECT

private slots:
    void nothingToAdd();
    void loadedPart_data();
    void loadedPart();
    void existingAlignmentKeepsAttributes();
    void newPart_data();
    void newPart();
    void borderElement_data();
    void borderElement();
    void sameWorkbookSameBytes();
    void nthXfElement();
    void numberFormatsShowAsInTheFile_data();
    void numberFormatsShowAsInTheFile();
};

// Number format codes as Excel and LibreOffice write them, with the text a
// spreadsheet shows for the value: currency symbols quoted or in a currency
// bracket, locale brackets, and the sections for negatives and zero.
void TestWorkbookStyles::numberFormatsShowAsInTheFile_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("quoted euro after") << "#,##0.00 \"€\"" << 1234.5 << "1,234.50 €";
    QTest::newRow("euro bracket after") << "#,##0.00\\ [$€-407]" << 4.5 << "4.50 €";
    QTest::newRow("euro bracket before") << "[$€-407]\\ #,##0.00" << 4.5 << "€ 4.50";
    QTest::newRow("dollar bracket") << "[$$-409]#,##0.00" << 4.5 << "$4.50";
    QTest::newRow("symbol bracket without locale") << "[$CHF] 0.00" << 2.0 << "CHF 2.00";
    QTest::newRow("locale bracket on a date") << "[$-407]yyyy-mm-dd" << 46027.0 << "2026-01-05";
    QTest::newRow("negatives in parentheses") << "#,##0.00;(#,##0.00)" << -5.0 << "(5.00)";
    QTest::newRow("positives in the first section") << "#,##0.00;(#,##0.00)" << 5.0 << "5.00";
    QTest::newRow("a coloured negative section") << "0.00;[Red]-0.00" << -1.5 << "-1.50";
    QTest::newRow("a zero section") << "0;-0;\"zero\"" << 0.0 << "zero";
    QTest::newRow("negatives hidden") << "0;;" << -3.0 << "";
    QTest::newRow("a quoted semicolon") << "0.0\" m;s\";-0.0" << 12.0 << "12.0 m;s";
    QTest::newRow("conditions keep the first section") << "[>100]0;0.0" << -3.0 << "-3";
    QTest::newRow("accounting euro") << "_-* #,##0.00\\ [$€-407]_-;\\-* #,##0.00\\ [$€-407]_-" << -2.0 << "-2.00 €";
    QTest::newRow("percent") << "0%" << 0.2 << "20%";
}

void TestWorkbookStyles::numberFormatsShowAsInTheFile()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(zorTableRecFormatValue(value, code, QLocale::c()), shown);
}

void TestWorkbookStyles::nothingToAdd()
{
    ZorTableRecPartsMap parts{{kStyles, loadedStyles()}};
    const ZorTableRecBorderStyleIds ids = prepareBorderStyleIds(&parts, NoBorders, AutoAlignment, {QStringLiteral("1")});
    QVERIFY(ids.borderXfByMask.isEmpty() && ids.styleBorderXfs.isEmpty() && ids.alignmentXfByStyle.isEmpty());
    QCOMPARE(parts.value(kStyles), loadedStyles());
    QVERIFY(prepareBorderStyleIds(nullptr, AllCellBorders, CenterAlignment, {}).borderXfByMask.isEmpty());
}

void TestWorkbookStyles::loadedPart_data()
{
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<int>("borderStyle");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("alignedEmpty");
    QTest::addColumn<QString>("alignedOne");
    QTest::addColumn<int>("firstVariant");
    QTest::newRow("outer border, count 3") << loadedStyles() << 1 << 0 << 33 << QString() << QString() << 18;
    QTest::newRow("centre, no border") << loadedStyles() << 0 << 2 << 35 << "18" << "19" << 20;
    QTest::newRow("cellXfs without count") << loadedStyles("") << 2 << 0 << 33 << QString() << QString() << 18;
    QTest::newRow("count 0 is counted") << loadedStyles("count=\"0\"") << 2 << 3 << 35 << "18" << "19" << 20;
}

void TestWorkbookStyles::loadedPart()
{
    QFETCH(QByteArray, styles);
    QFETCH(int, borderStyle);
    QFETCH(int, alignment);
    QFETCH(int, count);
    QFETCH(QString, alignedEmpty);
    QFETCH(QString, alignedOne);
    QFETCH(int, firstVariant);
    ZorTableRecPartsMap parts{{kStyles, styles}};
    const ZorTableRecBorderStyleIds ids =
        prepareBorderStyleIds(&parts, ZorTableRecBorderStyle(borderStyle), ZorTableRecContentAlignment(alignment),
                              {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("x")});
    QCOMPARE(ids.borderXfByMask, masksTo(3));
    QCOMPARE(ids.styleBorderXfs.keys(), QStringList{QStringLiteral("1")});
    QCOMPARE(ids.styleBorderXfs.value(QStringLiteral("1")), masksTo(firstVariant));
    QCOMPARE(ids.alignmentXfByStyle.value(QString()), alignedEmpty);
    QCOMPARE(ids.alignmentXfByStyle.value(QStringLiteral("1")), alignedOne);
    QVERIFY(!ids.alignmentXfByStyle.contains(QStringLiteral("7")));

    const QByteArray written = parts.value(kStyles);
    QVERIFY(written.startsWith("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n"));
    QVERIFY(written.contains("<ext uri=\"{keep}\"/>"));
    const QDomDocument document = parse(written);
    const QDomElement borders = child(document, QStringLiteral("borders"));
    QCOMPARE(borders.attribute(QStringLiteral("count")), QStringLiteral("16"));
    QCOMPARE(borders.elementsByTagName(QStringLiteral("border")).count(), 16);
    const QDomElement cellXfs = child(document, QStringLiteral("cellXfs"));
    QCOMPARE(cellXfs.attribute(QStringLiteral("count")), QString::number(count));
    QCOMPARE(cellXfs.childNodes().count(), count);

    // Plain border format for mask 5 (left and top) points at border 5.
    const QDomElement plain = ::nthXfElement(cellXfs, 3 + 5 - 1);
    QCOMPARE(plain.attribute(QStringLiteral("borderId")), QStringLiteral("5"));
    QCOMPARE(plain.attribute(QStringLiteral("applyBorder")), QStringLiteral("1"));
    QCOMPARE(plain.firstChildElement(QStringLiteral("alignment")).isNull(), alignment == 0);
    // Variants of format 1 copy it with the mask's border.
    const QDomElement variant = ::nthXfElement(cellXfs, firstVariant + 15 - 1);
    QCOMPARE(variant.attribute(QStringLiteral("borderId")), QStringLiteral("15"));
    if (alignment != 0) {
        const QDomElement aligned = ::nthXfElement(cellXfs, alignedOne.toInt());
        QCOMPARE(aligned.firstChildElement(QStringLiteral("alignment")).attribute(QStringLiteral("horizontal")),
                 alignment == 2 ? QStringLiteral("center") : QStringLiteral("right"));
        QCOMPARE(aligned.attribute(QStringLiteral("applyAlignment")), QStringLiteral("1"));
        QVERIFY(!aligned.hasAttribute(QStringLiteral("applyBorder")));
    }
    // One element per line, no indentation.
    QVERIFY(written.contains("/>\n<xf "));
    QVERIFY(!written.contains("\n "));
}

void TestWorkbookStyles::existingAlignmentKeepsAttributes()
{
    ZorTableRecPartsMap parts{
        {kStyles, loadedStyles("count=\"3\"", "<alignment horizontal=\"left\" vertical=\"top\" wrapText=\"1\"/>")}};
    const ZorTableRecBorderStyleIds ids = prepareBorderStyleIds(&parts, NoBorders, RightAlignment, {QStringLiteral("1")});
    const QDomElement cellXfs = child(parse(parts.value(kStyles)), QStringLiteral("cellXfs"));
    const QDomElement aligned = ::nthXfElement(cellXfs, ids.alignmentXfByStyle.value(QStringLiteral("1")).toInt());
    const QDomNodeList alignments = aligned.elementsByTagName(QStringLiteral("alignment"));
    QCOMPARE(alignments.count(), 1);
    const QDomElement alignment = alignments.at(0).toElement();
    QCOMPARE(alignment.attribute(QStringLiteral("horizontal")), QStringLiteral("right"));
    QCOMPARE(alignment.attribute(QStringLiteral("vertical")), QStringLiteral("top"));
    QCOMPARE(alignment.attribute(QStringLiteral("wrapText")), QStringLiteral("1"));
}

void TestWorkbookStyles::newPart_data()
{
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("count");
    QTest::newRow("no styles part") << QByteArray() << 0 << 16;
    QTest::newRow("no styles part, centred") << QByteArray() << 2 << 17;
    QTest::newRow("not XML") << QByteArray("{not xml") << 0 << 16;
    QTest::newRow("no cellXfs") << QByteArray("<styleSheet><fonts/></styleSheet>") << 1 << 17;
    QTest::newRow("empty cellXfs") << QByteArray("<styleSheet><cellXfs></cellXfs></styleSheet>") << 0 << 16;
    QTest::newRow("truncated in cellXfs") << QByteArray("<styleSheet><cellXfs><xf/><xf/>") << 0 << 16;
    QTest::newRow("document type") << QByteArray("<!DOCTYPE s [<!ENTITY a \"b\">]><styleSheet><cellXfs count=\"1\"><xf/>"
                                                 "</cellXfs></styleSheet>")
                                   << 0 << 16;
}

void TestWorkbookStyles::newPart()
{
    QFETCH(QByteArray, styles);
    QFETCH(int, alignment);
    QFETCH(int, count);
    ZorTableRecPartsMap parts;
    if (!styles.isEmpty())
        parts.insert(kStyles, styles);
    const ZorTableRecBorderStyleIds ids =
        prepareBorderStyleIds(&parts, OuterBorder, ZorTableRecContentAlignment(alignment), {QStringLiteral("0")});
    QCOMPARE(ids.borderXfByMask, masksTo(1));
    QVERIFY(ids.styleBorderXfs.isEmpty());
    QCOMPARE(ids.alignmentXfByStyle.value(QString()), alignment ? QStringLiteral("16") : QString());
    const QByteArray written = parts.value(kStyles);
    QVERIFY(written.startsWith("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"));
    const QDomDocument document = parse(written);
    QCOMPARE(child(document, QStringLiteral("borders")).attribute(QStringLiteral("count")), QStringLiteral("16"));
    QCOMPARE(child(document, QStringLiteral("borders")).childNodes().count(), 16);
    const QDomElement cellXfs = child(document, QStringLiteral("cellXfs"));
    QCOMPARE(cellXfs.attribute(QStringLiteral("count")), QString::number(count));
    QCOMPARE(cellXfs.childNodes().count(), count);
    QCOMPARE(::nthXfElement(cellXfs, 9).attribute(QStringLiteral("borderId")), QStringLiteral("9"));
    const QStringList names{QStringLiteral("fonts"), QStringLiteral("fills"), QStringLiteral("borders"),
                            QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles")};
    QStringList seen;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        seen << e.tagName();
    QCOMPARE(seen, names);
    QCOMPARE(child(document, QStringLiteral("fills")).lastChildElement().firstChildElement().attribute(
                 QStringLiteral("patternType")),
             QStringLiteral("gray125"));
}

void TestWorkbookStyles::borderElement_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("drawn");
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("left and top") << 5 << QStringList{"left", "top"};
    QTest::newRow("right and bottom") << 10 << QStringList{"right", "bottom"};
    QTest::newRow("all") << 15 << QStringList{"left", "right", "top", "bottom"};
}

void TestWorkbookStyles::borderElement()
{
    QFETCH(int, mask);
    QFETCH(QStringList, drawn);
    QDomDocument document;
    QDomElement borders = document.createElement(QStringLiteral("borders"));
    appendBorderElement(document, borders, mask);
    const QDomElement border = borders.firstChildElement(QStringLiteral("border"));
    QStringList order;
    for (QDomElement side = border.firstChildElement(); !side.isNull(); side = side.nextSiblingElement()) {
        order << side.tagName();
        const bool isDrawn = drawn.contains(side.tagName());
        QCOMPARE(side.attribute(QStringLiteral("style")), isDrawn ? QStringLiteral("thin") : QString());
        QCOMPARE(side.firstChildElement(QStringLiteral("color")).attribute(QStringLiteral("rgb")),
                 isDrawn ? QStringLiteral("FF808080") : QString());
    }
    QCOMPARE(order, (QStringList{"left", "right", "top", "bottom", "diagonal"}));

    QDomElement none;
    appendBorderElement(document, none, mask); // a null parent is left alone
    QDomDocument nullDocument;
    appendBorderElement(nullDocument, borders, mask);
    QCOMPARE(borders.childNodes().count(), 1);
}

void TestWorkbookStyles::sameWorkbookSameBytes()
{
    const QSet<QString> ids{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")};
    ZorTableRecPartsMap first{{kStyles, loadedStyles()}};
    ZorTableRecPartsMap second{{kStyles, loadedStyles()}};
    const ZorTableRecBorderStyleIds a = prepareBorderStyleIds(&first, AllCellBorders, LeftAlignment, ids);
    const ZorTableRecBorderStyleIds b = prepareBorderStyleIds(&second, AllCellBorders, LeftAlignment, ids);
    QCOMPARE(first.value(kStyles), second.value(kStyles));
    // Variants follow the ascending order of the recorded indices.
    QVERIFY(a.alignmentXfByStyle.value(QStringLiteral("0")).toInt() < a.alignmentXfByStyle.value(QStringLiteral("1")).toInt());
    QVERIFY(a.alignmentXfByStyle.value(QStringLiteral("1")).toInt() < a.alignmentXfByStyle.value(QStringLiteral("2")).toInt());
    QCOMPARE(a.styleBorderXfs, b.styleBorderXfs);
}

void TestWorkbookStyles::nthXfElement()
{
    QDomDocument document;
    QVERIFY(document.setContent(QByteArrayLiteral("<cellXfs><xf a=\"0\"/><other/><xf a=\"1\"/></cellXfs>")));
    const QDomElement cellXfs = document.documentElement();
    QCOMPARE(::nthXfElement(cellXfs, 1).attribute(QStringLiteral("a")), QStringLiteral("1"));
    QVERIFY(::nthXfElement(cellXfs, 2).isNull());
    QVERIFY(::nthXfElement(cellXfs, -1).isNull());
}

QTEST_MAIN(TestWorkbookStyles)
#include "test_workbook_styles.moc"
