#include "zorocrreadings_p.h"
#include "zorocrtypes.h"
#include "zorocrtestboxes.h"

#include <QJsonDocument>
#include <QtTest>

#include <malloc.h>

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

namespace {

// The heap's blocks in use, freed pages given back first: the program's own
// count in its memory records.
qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// What a pin's reading gives: lines of text with a box and four numbers a
// character, in blocks of three lines.
QJsonDocument pinReading(int seed)
{
    TextBlockList list;
    list.lang = QStringLiteral("en");
    for (int b = 0; b < 4; ++b) {
        TextBlock block;
        for (int l = 0; l < 3; ++l) {
            TextLine line;
            const double top = 20.37 + 31.9 * (b * 3 + l) + seed;
            line.text = QStringLiteral("memory capture window %1 recording %2").arg(seed).arg(b * 3 + l);
            line.box = TextBox({ QPointF(12.25, top), QPointF(380.5, top + 0.75), QPointF(380.5, top + 24.5),
                                 QPointF(12.25, top + 23.75) });
            for (int c = 0; c < line.text.size(); ++c) {
                line.scores.append(0.9f - float(c % 7) / 97.0f);
                line.leftPos.append(9.13f * float(c) + 0.37f);
                line.centerPos.append(9.13f * float(c) + 4.91f);
                line.rightPos.append(9.13f * float(c) + 8.77f);
            }
            block.textLines.append(line);
        }
        block.box = block.textLines.first().box;
        list.blocks.append(block);
    }
    return QJsonDocument(list.toJson());
}

} // namespace

class TestZorOcrTypes : public QObject
{
    Q_OBJECT
private slots:
    void rotatedRect_data();
    void rotatedRect();
    void boxFromJsonReadsEveryElement();
    void boxFromJsonDropsUnusablePoints_data();
    void boxFromJsonDropsUnusablePoints();
    void lineRoundTrip();
    void lineDefaults_data();
    void lineDefaults();
    void linePositionsMustFitTheText_data();
    void linePositionsMustFitTheText();
    void blockAlignment_data();
    void blockAlignment();
    void blockColours();
    void blockDirectionOnlyWhenPresent();
    void blockDirection_data();
    void blockDirection();
    void lineScoresMustFitTheText_data();
    void lineScoresMustFitTheText();
    void lineValuesMustFitAFloat_data();
    void lineValuesMustFitAFloat();
    void scaleOnce();
    void scaleByOneOnlySetsTheFlag();
    void textType_data();
    void textType();
    void boundingRect();
    void keptReadingsStaySmall();
};

void TestZorOcrTypes::rotatedRect_data()
{
    QTest::addColumn<TextBox>("box");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("angle");
    QTest::newRow("level") << rectBox(10, 20, 100, 30) << QRectF(10, 20, 100, 30) << 0.0;
    QTest::newRow("starting top-right") << TextBox{ { 110, 20 }, { 110, 50 }, { 10, 50 }, { 10, 20 } }
                                        << QRectF(45, -15, 30, 100) << 90.0;
    QTest::newRow("three points") << TextBox{ { 0, 0 }, { 1, 0 }, { 1, 1 } } << QRectF() << 0.0;
    QTest::newRow("one point four times") << TextBox{ { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } } << QRectF() << 0.0;
}

void TestZorOcrTypes::rotatedRect()
{
    QFETCH(TextBox, box);
    QFETCH(QRectF, rect);
    QFETCH(double, angle);
    const RotatedRectF r = box.toRotatedRect();
    QCOMPARE(r.rect, rect);
    QCOMPARE(r.angle, angle);
}

void TestZorOcrTypes::boxFromJsonReadsEveryElement()
{
    const QJsonArray array{ QJsonArray{ 1 }, QStringLiteral("x"), QJsonArray{ 2, 3 } };
    QCOMPARE(TextBox::fromJson(array), (TextBox{ { 1, 0 }, { 0, 0 }, { 2, 3 } }));
    QCOMPARE(TextBox::fromJson(rectBox(1, 2, 3, 4).toJson()), rectBox(1, 2, 3, 4));
}

void TestZorOcrTypes::boxFromJsonDropsUnusablePoints_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("kept");
    QTest::newRow("ordinary") << 120.5 << 40.0 << true;
    QTest::newRow("negative within range") << -3.0 << 2.0 << true;
    QTest::newRow("at the limit") << 16777216.0 << 0.0 << true;
    QTest::newRow("NaN x") << qQNaN() << 1.0 << false;
    QTest::newRow("NaN y") << 1.0 << qQNaN() << false;
    QTest::newRow("infinite") << qInf() << 1.0 << false;
    QTest::newRow("minus infinite") << 1.0 << -qInf() << false;
    QTest::newRow("past the limit") << 16777217.0 << 0.0 << false;
    QTest::newRow("huge negative") << -1e300 << 0.0 << false;
}

void TestZorOcrTypes::boxFromJsonDropsUnusablePoints()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, kept);
    const QJsonArray array{ QJsonArray{ 1, 2 }, QJsonArray{ x, y }, QJsonArray{ 3, 4 } };
    const TextBox box = TextBox::fromJson(array);
    const TextBox expected = kept ? TextBox{ { 1, 2 }, { x, y }, { 3, 4 } } : TextBox{ { 1, 2 }, { 3, 4 } };
    QCOMPARE(box, expected);
}

void TestZorOcrTypes::lineRoundTrip()
{
    TextLine line;
    line.text = QStringLiteral("ab");
    line.box = rectBox(0, 0, 20, 10);
    line.scores = { 0.5f, 0.75f };
    line.leftPos = { 0.f, 10.f };
    line.centerPos = { 5.f, 15.f };
    line.rightPos = { 10.f, 20.f };
    line.textType = NonLatin;
    line.recognitionSucceeded = false;
    const QJsonObject json = line.toJson();
    QCOMPARE(json.keys().size(), 8);
    const TextLine back = TextLine::fromJson(json);
    QCOMPARE(back.text, line.text);
    QCOMPARE(back.box, line.box);
    QCOMPARE(back.scores, line.scores);
    QCOMPARE(back.leftPos, line.leftPos);
    QCOMPARE(back.centerPos, line.centerPos);
    QCOMPARE(back.rightPos, line.rightPos);
    QCOMPARE(back.textType, 1);
    QCOMPARE(back.recognitionSucceeded, false);
}

void TestZorOcrTypes::lineDefaults_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("textType");
    QTest::newRow("text, no flag") << QJsonObject{ { "text", "hi" } } << true << 0;
    QTest::newRow("empty text, no flag") << QJsonObject{ { "text", "" } } << false << 0;
    QTest::newRow("textType 1.0") << QJsonObject{ { "text", "hi" }, { "textType", 1.0 } } << true << 1;
}

void TestZorOcrTypes::lineDefaults()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, succeeded);
    QFETCH(int, textType);
    const TextLine line = TextLine::fromJson(json);
    QCOMPARE(line.recognitionSucceeded, succeeded);
    QCOMPARE(line.textType, textType);
}

void TestZorOcrTypes::linePositionsMustFitTheText_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("kept");
    QTest::newRow("all three fit") << 3 << 3 << 3 << true;
    QTest::newRow("left too short") << 2 << 3 << 3 << false;
    QTest::newRow("centre too long") << 3 << 9 << 3 << false;
    QTest::newRow("right missing") << 3 << 3 << 0 << false;
}

void TestZorOcrTypes::linePositionsMustFitTheText()
{
    QFETCH(int, left);
    QFETCH(int, centre);
    QFETCH(int, right);
    QFETCH(bool, kept);
    auto numbers = [](int n) {
        QJsonArray array;
        for (int i = 0; i < n; ++i)
            array.append(i);
        return array;
    };
    const QJsonObject json{ { "text", "abc" }, { "leftPos", numbers(left) }, { "centerPos", numbers(centre) },
                            { "rightPos", numbers(right) }, { "scores", QJsonArray{ 0.5, 0.5, 0.5 } } };
    const TextLine line = TextLine::fromJson(json);
    QCOMPARE(line.leftPos.size(), kept ? 3 : 0);
    QCOMPARE(line.centerPos.size(), kept ? 3 : 0);
    QCOMPARE(line.rightPos.size(), kept ? 3 : 0);
    QCOMPARE(line.scores.size(), 3);
}

void TestZorOcrTypes::blockAlignment_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("2") << 2 << 2;
}

void TestZorOcrTypes::blockAlignment()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    QCOMPARE(TextBlock::fromJson(QJsonObject{ { "textAlignment", stored } }).textAlignment, read);
}

void TestZorOcrTypes::blockColours()
{
    TextBlock block;
    block.backgroundColor = QColor(255, 0, 0);
    const QJsonObject json = block.toJson();
    QVERIFY(!json.contains("foregroundColor"));
    QCOMPARE(json.value("backgroundColor").toString(), QString("#ffff0000"));
    const TextBlock back = TextBlock::fromJson(json);
    QVERIFY(!back.foregroundColor.isValid());
    QCOMPARE(back.backgroundColor, QColor(255, 0, 0));
    QCOMPARE(TextBlock::fromJson(QJsonObject{ { "foregroundColor", "#00ff00" } }).foregroundColor, QColor(0, 255, 0));
    QVERIFY(!TextBlock::fromJson(QJsonObject{ { "foregroundColor", "nonsense" } }).foregroundColor.isValid());
}

void TestZorOcrTypes::blockDirectionOnlyWhenPresent()
{
    QCOMPARE(TextBlock::fromJson(QJsonObject{}).textDirection, 0);
    const QJsonObject withLines{ { "textLines", QJsonArray{ QJsonObject{ { "text", "x" } }, 5 } } };
    QCOMPARE(TextBlock::fromJson(withLines).textLines.size(), 2);
}

void TestZorOcrTypes::blockDirection_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("horizontal") << QJsonValue(0) << 0;
    QTest::newRow("vertical") << QJsonValue(1) << 1;
    QTest::newRow("mixed") << QJsonValue(2) << 2;
    QTest::newRow("3") << QJsonValue(3) << 0;
    QTest::newRow("7") << QJsonValue(7) << 0;
    QTest::newRow("-1") << QJsonValue(-1) << 0;
    QTest::newRow("text") << QJsonValue("1") << 0;
}

void TestZorOcrTypes::blockDirection()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, read);
    QCOMPARE(TextBlock::fromJson(QJsonObject{ { "textDirection", stored } }).textDirection, read);
}

void TestZorOcrTypes::lineScoresMustFitTheText_data()
{
    QTest::addColumn<int>("scores");
    QTest::addColumn<int>("kept");
    QTest::newRow("one per character") << 3 << 3;
    QTest::newRow("fewer than characters") << 2 << 0;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one too many") << 4 << 0;
    QTest::newRow("many too many") << 50 << 0;
}

void TestZorOcrTypes::lineScoresMustFitTheText()
{
    QFETCH(int, scores);
    QFETCH(int, kept);
    QJsonArray array;
    for (int i = 0; i < scores; ++i)
        array.append(0.5);
    const TextLine line = TextLine::fromJson(QJsonObject{ { "text", "abc" }, { "scores", array } });
    QCOMPARE(line.scores.size(), kept);
}

void TestZorOcrTypes::lineValuesMustFitAFloat_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("position in range") << "leftPos" << QJsonValue(12.5) << true;
    QTest::newRow("position past a float") << "leftPos" << QJsonValue(1e39) << false;
    QTest::newRow("negative position past a float") << "centerPos" << QJsonValue(-1e39) << false;
    QTest::newRow("position a float holds, past any picture") << "rightPos" << QJsonValue(3e38) << false;
    QTest::newRow("position as text") << "leftPos" << QJsonValue("12") << false;
    QTest::newRow("score in range") << "scores" << QJsonValue(0.75) << true;
    QTest::newRow("score past a float") << "scores" << QJsonValue(1e39) << false;
    QTest::newRow("score above one") << "scores" << QJsonValue(1.5) << false;
    QTest::newRow("negative score") << "scores" << QJsonValue(-0.5) << false;
}

// A value a float cannot hold would read as infinity: the list goes instead.
void TestZorOcrTypes::lineValuesMustFitAFloat()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, kept);
    QJsonObject json{ { "text", "ab" }, { "leftPos", QJsonArray{ 0, 10 } }, { "centerPos", QJsonArray{ 5, 15 } },
                      { "rightPos", QJsonArray{ 10, 20 } }, { "scores", QJsonArray{ 0.5, 0.5 } } };
    QJsonArray values = json.value(key).toArray();
    values[1] = value;
    json.insert(key, values);
    const TextLine line = TextLine::fromJson(json);
    const QVector<float> &read = key == "scores" ? line.scores
        : key == "leftPos"                       ? line.leftPos
        : key == "centerPos"                     ? line.centerPos
                                                 : line.rightPos;
    QCOMPARE(read.size(), kept ? 2 : 0);
    for (const QVector<float> *list : { &line.scores, &line.leftPos, &line.centerPos, &line.rightPos }) {
        for (float number : *list)
            QVERIFY(std::isfinite(number));
    }
    if (kept)
        QCOMPARE(read.at(1), float(value.toDouble()));
}

void TestZorOcrTypes::scaleOnce()
{
    TextBlockList list;
    TextBlock block;
    block.box = rectBox(0, 0, 100, 40);
    TextLine line;
    line.box = rectBox(10, 10, 80, 20);
    line.leftPos = { 2.f };
    line.centerPos = { 4.f };
    line.rightPos = { 6.f };
    line.scores = { 0.8f };
    block.textLines.append(line);
    list.blocks.append(block);
    list.scaleCoordinates(0.5);
    list.scaleCoordinates(0.5);
    QVERIFY(list.logicalCoordinates);
    QCOMPARE(list.blocks.first().box, rectBox(0, 0, 50, 20));
    const TextLine &scaled = list.blocks.first().textLines.first();
    QCOMPARE(scaled.box, rectBox(5, 5, 40, 10));
    QCOMPARE(scaled.leftPos, QVector<float>{ 1.f });
    QCOMPARE(scaled.centerPos, QVector<float>{ 2.f });
    QCOMPARE(scaled.rightPos, QVector<float>{ 3.f });
    QCOMPARE(scaled.scores, QVector<float>{ 0.8f });
}

void TestZorOcrTypes::scaleByOneOnlySetsTheFlag()
{
    TextBlockList list;
    TextBlock block;
    block.box = rectBox(0, 0, 100, 40);
    list.blocks.append(block);
    list.scaleCoordinates(1.0);
    QVERIFY(list.logicalCoordinates);
    list.scaleCoordinates(0.5);
    QCOMPARE(list.blocks.first().box, rectBox(0, 0, 100, 40));
}

void TestZorOcrTypes::textType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("ascii") << "Hello, world 42!" << 0;
    QTest::newRow("accents") << QString::fromUtf8("Café déjà vu") << 0;
    QTest::newRow("one Han") << QString::fromUtf8("pin 中 window") << 1;
    QTest::newRow("Hangul") << QString::fromUtf8("안녕") << 1;
    QTest::newRow("Cyrillic") << QString::fromUtf8("привет") << 1;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("spaces") << "    " << 0;
}

void TestZorOcrTypes::textType()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(DetermineTextType(text), type);
}

void TestZorOcrTypes::boundingRect()
{
    TextBlock block;
    QCOMPARE(block.boundingRect(), QRectF());
    block.box = rectBox(10, 20, 100, 30);
    QCOMPARE(block.boundingRect(), QRectF(10, 20, 100, 30));
}

// The background runner keeps its last readings for a picture pinned again:
// a full store holds each of them in a few kilobytes, as compact as its
// stored text, and gives back the same document.
void TestZorOcrTypes::keptReadingsStaySmall()
{
    const QJsonDocument sample = pinReading(0);
    const qint64 textBytes = sample.toJson(QJsonDocument::Compact).size();
    ZorOcrReadings readings;
    const qint64 before = heapInUse();
    for (int i = 0; i < ZorOcrReadings::kKept; ++i)
        readings.keep(QByteArray::number(i), pinReading(i));
    const qint64 perReading = (heapInUse() - before) / ZorOcrReadings::kKept;
    qInfo("a kept reading holds %lld bytes; its compact text has %lld", perReading, textBytes);
    QVERIFY2(perReading <= textBytes,
             qPrintable(QStringLiteral("a kept reading holds %1 bytes, its text %2").arg(perReading).arg(textBytes)));
    QCOMPARE(readings.find(QByteArray::number(0)), sample);
    QCOMPARE(readings.find(QByteArray::number(ZorOcrReadings::kKept - 1)), pinReading(ZorOcrReadings::kKept - 1));
    // One more pushes the least recently used out.
    readings.keep(QByteArray("new"), pinReading(99));
    QVERIFY(readings.find(QByteArray::number(1)).isNull());
    QCOMPARE(readings.find(QByteArray::number(0)), sample);
}

QTEST_GUILESS_MAIN(TestZorOcrTypes)
#include "test_zorocrtypes.moc"
