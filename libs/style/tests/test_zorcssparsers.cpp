#include "zorcssbackground.h"

#include <QtTest>

using namespace ZorStyle::BackgroundInternal;

Q_DECLARE_METATYPE(LengthUnit)

namespace {
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}
} // namespace

class TestZorCssParsers : public QObject
{
    Q_OBJECT
private slots:
    void colors_data();
    void colors();
    void colorFailures_data();
    void colorFailures();
    void prefixes_data();
    void prefixes();
    void failures_data();
    void failures();
    void declarations();
    void linearLayers();
    void stopPositions();
    void radialAndConic();
    void positions_data();
    void positions();
    void sizes();
    void failureLeavesStyleAlone();
};

void TestZorCssParsers::colors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("short hex with alpha") << "#0f08" << QColor(0, 255, 0, 136);
    QTest::newRow("long hex alpha last") << "#ff000080" << QColor(255, 0, 0, 128);
    QTest::newRow("rgb mixed, upper case, spaces") << "  RGB( 255 , 50% , 0 ) " << QColor::fromRgbF(1.0, 0.5, 0.0, 1.0);
    QTest::newRow("rgb clamps") << "rgb(300, -5, 0)" << QColor::fromRgbF(1, 0, 0);
    QTest::newRow("alpha 150%") << "rgba(0, 0, 0, 150%)" << QColor::fromRgbF(0, 0, 0, 1);
    QTest::newRow("alpha 0.25") << "rgba(0, 0, 0, 0.25)" << QColor::fromRgbF(0, 0, 0, 0.25);
    QTest::newRow("hsl negative hue") << "hsl(-90, 100%, 50%)" << QColor::fromHslF(270.0 / 360, 1, 0.5);
    QTest::newRow("hsl turn") << "hsl(0.5turn, 100%, 50%)" << QColor::fromHslF(0.5, 1, 0.5);
    QTest::newRow("hsl grad") << "hsl(100grad, 100%, 50%)" << QColor::fromHslF(90.0 / 360, 1, 0.5);
    QTest::newRow("transparent") << "TRANSPARENT" << QColor(0, 0, 0, 0);
    QTest::newRow("named") << "Red" << QColor(Qt::red);
}

void TestZorCssParsers::colors()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    QColor color;
    QString error = "untouched";
    QVERIFY(CssColorParser::parse(text, &color, &error));
    QCOMPARE(color, expected);
    QCOMPARE(error, QString("untouched"));
}

void TestZorCssParsers::colorFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("five digits") << "#12345";
    QTest::newRow("non-hex") << "#12g";
    QTest::newRow("hsl without percent") << "hsl(0, 100, 50)";
    QTest::newRow("rgb with four") << "rgb(1, 2, 3, 1)";
    QTest::newRow("rgba with three") << "rgba(1, 2, 3)";
    QTest::newRow("slash syntax") << "rgb(1 2 3 / 1)";
    QTest::newRow("inf") << "rgb(inf, 0, 0)";
}

void TestZorCssParsers::colorFailures()
{
    QFETCH(QString, text);
    QColor color(Qt::blue);
    QString error;
    QVERIFY(!CssColorParser::parse(text, &color, &error));
    QCOMPARE(error, QString("Unsupported color: %1").arg(text.trimmed()));
    QCOMPARE(color, QColor(Qt::blue));
}

void TestZorCssParsers::prefixes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("error");
    QTest::newRow("name then position") << "  red 10%" << true << 5 << QString();
    QTest::newRow("function then position") << "rgb(1,2,3) 20%" << true << 10 << QString();
    QTest::newRow("digit first") << "10% red" << false << -1 << QString();
    QTest::newRow("unclosed") << "rgb(" << false << -1 << "Unclosed color function";
    QTest::newRow("blank") << "   " << false << -1 << "Missing color";
    QTest::newRow("hex run ends at non-hex") << "#abcx" << true << 4 << QString();
    QTest::newRow("bad hex run") << "#abcde x" << false << -1 << "Unsupported color: #abcde";
}

void TestZorCssParsers::prefixes()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, end);
    QFETCH(QString, error);
    QColor color;
    int actualEnd = -1;
    QString message;
    QCOMPARE(CssColorParser::parsePrefix(text, &color, &actualEnd, &message), ok);
    QCOMPARE(actualEnd, end);
    QCOMPARE(message, error);
    QVERIFY(!CssColorParser::parsePrefix(text, nullptr, &actualEnd, &message) || false);
}

void TestZorCssParsers::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("bare value") << "linear-gradient(red, blue)" << "Invalid CSS declaration: linear-gradient(red, blue)";
    QTest::newRow("too long") << QString(262145, 'a') << "Background CSS exceeds the 262144 character limit";
    QTest::newRow("unbalanced") << "background-image: linear-gradient(red, blue" << "Unbalanced parentheses in background CSS";
    QTest::newRow("closing first") << ")(" << "Unbalanced parentheses in background CSS";
    QTest::newRow("colon first") << ":x" << "Invalid CSS declaration: :x";
    QTest::newRow("empty") << "" << "Missing background-image declaration";
    QTest::newRow("blank") << "   " << "Missing background-image declaration";
    QTest::newRow("no image") << "color: red" << "Missing background-image declaration";
    QTest::newRow("65 layers") << "background-image: " + QStringList(QVector<QString>(65, "linear-gradient(red, blue)").toList()).join(",")
                               << "Background exceeds the 64 layer limit";
    QTest::newRow("not a function") << "background-image: red" << "Invalid background image function: red";
    QTest::newRow("url") << "background-image: URL(x.png)" << "Unsupported background image: url";
    QTest::newRow("one colour") << "background-image: linear-gradient(red)" << "A gradient requires between 2 and 256 color stops";
    QTest::newRow("prelude and one colour") << "background-image: linear-gradient(to top, red)"
                                            << "A gradient requires between 2 and 256 color stops";
    QTest::newRow("bare zero angle") << "background-image: linear-gradient(0, red, blue)" << "Unsupported linear gradient direction: 0";
    QTest::newRow("conic px stop") << "background-image: conic-gradient(blue, red 10px)" << "Unsupported color stop position: 10px";
    QTest::newRow("ellipse") << "background-image: radial-gradient(ellipse, red, blue)" << "Only circle radial gradients are supported";
    QTest::newRow("at centre only") << "background-image: radial-gradient(at center, red, blue)" << "Only circle radial gradients are supported";
    QTest::newRow("radial size") << "background-image: radial-gradient(circle 1px 2px, red, blue)" << "Unsupported radial gradient size: circle 1px 2px";
    QTest::newRow("conic prelude") << "background-image: conic-gradient(to top, red, blue)" << "Unsupported conic gradient prelude: to top";
    QTest::newRow("conic angle") << "background-image: conic-gradient(from 5, red, blue)" << "Unsupported conic gradient angle: 5";
    QTest::newRow("no whitespace") << "background-image: linear-gradient(blue, rgb(0,0,0)10%)"
                                   << "A color stop position must be separated by whitespace";
    QTest::newRow("three positions") << "background-image: linear-gradient(blue, red 1% 2% 3%)" << "A color stop accepts at most two positions";
    QTest::newRow("negative size") << "background-image: linear-gradient(red, blue); background-size: -1px"
                                   << "Negative background-size is not supported: -1px";
    QTest::newRow("three size parts") << "background-image: linear-gradient(red, blue); background-size: 1px 2px 3px"
                                      << "Unsupported background-size: 1px 2px 3px";
    QTest::newRow("bad colour") << "background-image: linear-gradient(nocolour, blue)" << "Unsupported linear gradient direction: nocolour";
    QTest::newRow("bad second colour") << "background-image: linear-gradient(red, nocolour)" << "Unsupported color: nocolour";
}

void TestZorCssParsers::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    BackgroundStyle style;
    QString error;
    QVERIFY(!BackgroundParser::parse(text, &style, &error));
    QCOMPARE(error, message);
    QVERIFY(!BackgroundParser::parse(text, nullptr, &error));
}

void TestZorCssParsers::declarations()
{
    BackgroundStyle style;
    QString error = "x";
    QVERIFY(BackgroundParser::parse("color: red; background-image: linear-gradient(red, blue);"
                                    "background-image: radial-gradient(circle, red, blue)",
                                    &style, &error));
    QVERIFY(error.isNull());
    QCOMPARE(style.layers.size(), 1);
    QCOMPARE(style.layers.first().kind, GradientKind::Radial);
}

void TestZorCssParsers::linearLayers()
{
    BackgroundStyle style;
    QVERIFY(BackgroundParser::parse("background-image: linear-gradient(red, blue), linear-gradient(to left top, red, blue),"
                                    "repeating-linear-gradient(45deg, red, blue)",
                                    &style));
    const BackgroundLayer &plain = style.layers.at(0);
    QCOMPARE(plain.angle, 180.0);
    QCOMPARE(plain.stops.size(), 2);
    QCOMPARE(plain.stops.at(0).position.unit, LengthUnit::Auto);
    QCOMPARE(style.layers.at(1).corner, LinearCorner::TopLeft);
    QVERIFY(style.layers.at(2).repeating);
    QCOMPARE(style.layers.at(2).angle, 45.0);
}

void TestZorCssParsers::stopPositions()
{
    BackgroundStyle style;
    QVERIFY(BackgroundParser::parse("background-image: linear-gradient(red 10% 30%, blue), "
                                    "linear-gradient(red calc(50% - 10px), blue), conic-gradient(from 0, red 90deg, blue 25%)",
                                    &style));
    const QVector<ColorStop> &two = style.layers.at(0).stops;
    QCOMPARE(two.size(), 3);
    QCOMPARE(two.at(0).position.value, 10.0);
    QCOMPARE(two.at(1).position.value, 30.0);
    QCOMPARE(two.at(2).position.unit, LengthUnit::Auto);
    const CssLength calc = style.layers.at(1).stops.at(0).position;
    QCOMPARE(calc.unit, LengthUnit::Percent);
    QCOMPARE(calc.value, 50.0);
    QCOMPARE(calc.pxOffset, -10.0);
    const QVector<ColorStop> &conic = style.layers.at(2).stops;
    QCOMPARE(conic.at(0).position.unit, LengthUnit::Angle);
    QCOMPARE(conic.at(0).position.value, 90.0);
    QCOMPARE(conic.at(1).position.unit, LengthUnit::Percent);
}

void TestZorCssParsers::radialAndConic()
{
    BackgroundStyle style;
    QVERIFY(BackgroundParser::parse("background-image: radial-gradient(circle 40px at left top, red, blue),"
                                    "conic-gradient(from 0.25turn at 10px 20%, red, blue)",
                                    &style));
    const BackgroundLayer &radial = style.layers.at(0);
    QCOMPARE(radial.radius.value, 40.0);
    QCOMPARE(radial.radius.unit, LengthUnit::Px);
    QCOMPARE(radial.centerX.value, 0.0);
    QCOMPARE(radial.centerY.value, 0.0);
    const BackgroundLayer &conic = style.layers.at(1);
    QCOMPARE(conic.angle, 90.0);
    QCOMPARE(conic.centerX.unit, LengthUnit::Px);
    QCOMPARE(conic.centerY.value, 20.0);
}

void TestZorCssParsers::positions_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("top left") << "top left" << true << 0.0 << 0.0;
    QTest::newRow("left top") << "left top" << true << 0.0 << 0.0;
    QTest::newRow("left right") << "left right" << false << 0.0 << 0.0;
    QTest::newRow("center center") << "center center" << true << 50.0 << 50.0;
    QTest::newRow("center 20px") << "center 20px" << true << 50.0 << 20.0;
    QTest::newRow("three centres") << "center center center" << false << 0.0 << 0.0;
    QTest::newRow("bottom") << "bottom" << true << 50.0 << 100.0;
}

void TestZorCssParsers::positions()
{
    QFETCH(QString, position);
    QFETCH(bool, ok);
    QFETCH(double, x);
    QFETCH(double, y);
    BackgroundStyle style;
    QString error;
    const bool parsed = BackgroundParser::parse(QString("background-image: radial-gradient(circle at %1, red, blue)").arg(position),
                                                &style, &error);
    QCOMPARE(parsed, ok);
    if (!ok) {
        QCOMPARE(error, QString("Unsupported radial gradient center: %1").arg(position));
        return;
    }
    QVERIFY(near(style.layers.first().centerX.value, x));
    QVERIFY(near(style.layers.first().centerY.value, y));
}

void TestZorCssParsers::sizes()
{
    BackgroundStyle style;
    QVERIFY(BackgroundParser::parse("background-image: linear-gradient(red, blue); background-size: 10px auto, 50%", &style));
    QCOMPARE(style.sizes.size(), 2);
    QCOMPARE(style.sizes.at(0).width.unit, LengthUnit::Px);
    QCOMPARE(style.sizes.at(0).height.unit, LengthUnit::Auto);
    QCOMPARE(style.sizes.at(1).width.unit, LengthUnit::Percent);
    QCOMPARE(style.sizes.at(1).height.unit, LengthUnit::Auto);
}

void TestZorCssParsers::failureLeavesStyleAlone()
{
    BackgroundStyle style;
    QVERIFY(BackgroundParser::parse("background-image: linear-gradient(red, blue)", &style));
    QVERIFY(!BackgroundParser::parse("background-image: linear-gradient(red)", &style));
    QCOMPARE(style.layers.size(), 1);
}

QTEST_MAIN(TestZorCssParsers)
#include "test_zorcssparsers.moc"
