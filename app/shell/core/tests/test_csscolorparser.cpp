#include "csscolorparser.h"

#include <QtTest>

class TestCSSColorParser : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void keywordTable();
    void split();
};

void TestCSSColorParser::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<float>("a");
    const float failed = -1;
    QTest::newRow("Red") << "Red" << 255 << 0 << 0 << 1.0f;
    QTest::newRow("spaced red") << " red " << 255 << 0 << 0 << 1.0f;
    QTest::newRow("RED") << "RED" << 255 << 0 << 0 << 1.0f;
    QTest::newRow("transparent") << "transparent" << 0 << 0 << 0 << 0.0f;
    QTest::newRow("grey spelling") << "lightgrey" << 211 << 211 << 211 << 1.0f;
    QTest::newRow("later keyword") << "rebeccapurple" << 0 << 0 << 0 << failed;
    QTest::newRow("#abc") << "#abc" << 170 << 187 << 204 << 1.0f;
    QTest::newRow("#FF000080") << "#FF000080" << 255 << 0 << 0 << 128 / 255.0f;
    QTest::newRow("#12") << "#12" << 0 << 0 << 0 << failed;
    QTest::newRow("#123456789") << "#123456789" << 0 << 0 << 0 << failed;
    QTest::newRow("#xyz is text") << "#xyz" << 0 << 0 << 0 << failed;
    QTest::newRow("#tag is text") << "#tag" << 0 << 0 << 0 << failed;
    QTest::newRow("#-12 is text") << "#-12" << 0 << 0 << 0 << failed;
    QTest::newRow("#1a2b3c") << "#1A2B3C" << 0x1a << 0x2b << 0x3c << 1.0f;
    QTest::newRow("rgb clamps") << "rgb(300, -5, 50%)" << 255 << 0 << 128 << 1.0f;
    QTest::newRow("rgb fraction reads 0") << "rgb(12.5, 1, 2)" << 0 << 1 << 2 << 1.0f;
    QTest::newRow("rgba alpha 128") << "rgba(0,0,0,128)" << 0 << 0 << 0 << 128 / 255.0f;
    QTest::newRow("rgba alpha 1") << "rgba(0,0,0,1)" << 0 << 0 << 0 << 1.0f;
    QTest::newRow("rgba alpha 50%") << "rgba(0,0,0,50%)" << 0 << 0 << 0 << 0.5f;
    QTest::newRow("rgb(1,2)") << "rgb(1,2)" << 0 << 0 << 0 << failed;
    QTest::newRow("rgba(1,2,3)") << "rgba(1,2,3)" << 0 << 0 << 0 << failed;
    QTest::newRow("trailing text") << "rgb(1,2,3)x" << 0 << 0 << 0 << failed;
    QTest::newRow("unknown function") << "rgc(1,2,3)" << 0 << 0 << 0 << failed;
    QTest::newRow("hsl green") << "hsl(120, 100%, 50%)" << 0 << 255 << 0 << 1.0f;
    QTest::newRow("hsl negative hue") << "hsl(-240, 100%, 50%)" << 0 << 255 << 0 << 1.0f;
    QTest::newRow("hsla") << "hsla(0, 100%, 50%, 0.5)" << 255 << 0 << 0 << 0.5f;
    QTest::newRow("empty") << "" << 0 << 0 << 0 << failed;
}

void TestCSSColorParser::parse()
{
    QFETCH(QString, text);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(float, a);
    const CSSColorParser::Color color = CSSColorParser::parse(text);
    QCOMPARE(int(color.r), r);
    QCOMPARE(int(color.g), g);
    QCOMPARE(int(color.b), b);
    QVERIFY2(qAbs(color.a - a) < 1e-6f, qPrintable(QString::number(color.a)));
}

void TestCSSColorParser::keywordTable()
{
    // Every keyword Qt knows from the same standard reads as Qt reads it.
    const QStringList names = QColor::colorNames();
    QCOMPARE(names.size(), 148);
    for (const QString &name : names) {
        const QColor expected(name);
        const CSSColorParser::Color color = CSSColorParser::parse(name);
        QVERIFY2(color.isValid(), qPrintable(name));
        QCOMPARE(QColor(color.r, color.g, color.b, qRound(color.a * 255)), expected);
    }
}

void TestCSSColorParser::split()
{
    const std::vector<std::string> expected{"a", "", "b"};
    QCOMPARE(CSSColorParser::split("a,,b,", ','), expected);
}

QTEST_GUILESS_MAIN(TestCSSColorParser)
#include "test_csscolorparser.moc"
