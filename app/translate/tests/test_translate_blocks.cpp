// Translation result blocks with their JSON form and coordinate scaling, and
// the language codes: display names, the offered list and the comparison.

#include "zortranslateblock.h"
#include "zortranslatelanguage.h"

#include <QJsonArray>
#include <QtTest>

namespace {

TranslateBlock block(QPoint p0, QPoint p1, QPoint p2, QPoint p3, const QString &text, const QString &source)
{
    TranslateBlock b;
    b.points = {p0, p1, p2, p3};
    b.text = text;
    b.srcText = source;
    return b;
}

QJsonObject corners(const char *pt2)
{
    return QJsonObject{{"pt0", "1,2"}, {"pt1", "3,4"}, {"pt2", pt2}, {"pt3", "7,8"}, {"text", "t"}, {"srcText", "s"}};
}

} // namespace

class TestTranslateBlocks : public QObject
{
    Q_OBJECT

private slots:
    void blockFromJson_data();
    void blockFromJson();
    void listRoundTrip();
    void listFromDocument_data();
    void listFromDocument();
    void scaleCoordinates_data();
    void scaleCoordinates();
    void sameLanguage_data();
    void sameLanguage();
    void displayNames_data();
    void displayNames();
    void offeredCodes();
};

void TestTranslateBlocks::blockFromJson_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<QVector<QPoint>>("points");
    QTest::addColumn<QString>("text");

    const QVector<QPoint> zero(4);
    QTest::newRow("complete") << corners("5,6") << QVector<QPoint>{{1, 2}, {3, 4}, {5, 6}, {7, 8}} << "t";
    QTest::newRow("negative and not a number")
        << corners("-5,x") << QVector<QPoint>{{1, 2}, {3, 4}, {-5, 0}, {7, 8}} << "t";
    QTest::newRow("empty parts") << corners(",") << QVector<QPoint>{{1, 2}, {3, 4}, {0, 0}, {7, 8}} << "t";
    QTest::newRow("one part") << corners("5") << zero << QString();
    QTest::newRow("three parts") << corners("5,6,7") << zero << QString();
    QJsonObject missing = corners("5,6");
    missing.remove(QStringLiteral("pt3"));
    QTest::newRow("a corner missing") << missing << zero << QString();
    QJsonObject bare{{"pt0", "0,0"}, {"pt1", "1,0"}, {"pt2", "1,1"}, {"pt3", "0,1"}};
    QTest::newRow("no texts") << bare << QVector<QPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}} << QString();
}

void TestTranslateBlocks::blockFromJson()
{
    QFETCH(QJsonObject, object);
    QFETCH(QVector<QPoint>, points);
    QFETCH(QString, text);
    const TranslateBlock b = TranslateBlock::fromJson(object);
    QCOMPARE(QVector<QPoint>(b.points.begin(), b.points.end()), points);
    QCOMPARE(b.text, text);
    QCOMPARE(b.srcText.isEmpty(), text.isEmpty());
}

void TestTranslateBlocks::listRoundTrip()
{
    TranslateBlockList list;
    list.lang = QStringLiteral("de-de");
    list.isLogical = true;
    list.blocks << block({-1, 2}, {30, 2}, {30, 40}, {-1, 40}, QStringLiteral("Hallo"), QStringLiteral("Hello"))
                << block({5, 5}, {6, 5}, {6, 6}, {5, 6}, QStringLiteral("„Welt“ & <mehr>"), QString());
    const QJsonDocument written = list.toJson();
    QCOMPARE(written.object().value(QStringLiteral("coordinateSpace")).toString(), QStringLiteral("logical"));
    QCOMPARE(written.object().value(QStringLiteral("blocks")).toArray().at(0).toObject().value(QStringLiteral("pt0")),
             QJsonValue(QStringLiteral("-1,2")));
    const TranslateBlockList back =
        TranslateBlockList::fromJson(QJsonDocument::fromJson(written.toJson(QJsonDocument::Compact)));
    QCOMPARE(back.lang, list.lang);
    QVERIFY(back.isLogical);
    QCOMPARE(back.blocks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(back.blocks.at(i).points, list.blocks.at(i).points);
        QCOMPARE(back.blocks.at(i).text, list.blocks.at(i).text);
        QCOMPARE(back.blocks.at(i).srcText, list.blocks.at(i).srcText);
    }
}

void TestTranslateBlocks::listFromDocument_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("logical");
    QTest::addColumn<QStringList>("keysWritten");

    const QStringList langAndBlocks{QStringLiteral("blocks"), QStringLiteral("lang")};
    QTest::newRow("no blocks") << QByteArray(R"({"lang": "ja-jp", "blocks": []})") << 0 << "ja-jp" << false
                               << langAndBlocks;
    QTest::newRow("bare array, a non-object element too")
        << QByteArray(R"([{"pt0":"1,1","pt1":"2,1","pt2":"2,2","pt3":"1,2","text":"a"}, 5])") << 2 << "" << false
        << langAndBlocks;
    QTest::newRow("logical") << QByteArray(R"({"coordinateSpace": "logical", "blocks": [{}]})") << 1 << "" << true
                             << QStringList{QStringLiteral("blocks"), QStringLiteral("coordinateSpace"),
                                            QStringLiteral("lang")};
    QTest::newRow("logical is case-sensitive") << QByteArray(R"({"coordinateSpace": "Logical"})") << 0 << "" << false
                                               << langAndBlocks;
    QTest::newRow("not JSON") << QByteArray("{blocks") << 0 << "" << false << langAndBlocks;
    QTest::newRow("null") << QByteArray("null") << 0 << "" << false << langAndBlocks;
}

void TestTranslateBlocks::listFromDocument()
{
    QFETCH(QByteArray, json);
    QFETCH(int, blocks);
    QFETCH(QString, lang);
    QFETCH(bool, logical);
    QFETCH(QStringList, keysWritten);
    const TranslateBlockList list = TranslateBlockList::fromJson(QJsonDocument::fromJson(json));
    QCOMPARE(list.blocks.size(), blocks);
    QCOMPARE(list.lang, lang);
    QCOMPARE(list.isLogical, logical);
    QCOMPARE(list.toJson().object().keys(), keysWritten);
}

void TestTranslateBlocks::scaleCoordinates_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPoint>("scaled");

    QTest::newRow("half, halves round upward") << 0.5 << QPoint(2, -1);
    QTest::newRow("one leaves the corners") << 1.0 << QPoint(3, -3);
    QTest::newRow("one within the fuzzy tolerance") << 1.0 + 1e-13 << QPoint(3, -3);
    QTest::newRow("double") << 2.0 << QPoint(6, -6);
}

void TestTranslateBlocks::scaleCoordinates()
{
    QFETCH(double, factor);
    QFETCH(QPoint, scaled);
    TranslateBlockList list;
    list.blocks << block({3, -3}, {3, -3}, {3, -3}, {3, -3}, QString(), QString());
    list.scaleCoordinates(factor);
    QCOMPARE(list.blocks.at(0).points[0], scaled);
    QCOMPARE(list.blocks.at(0).points[3], scaled);
    QVERIFY(list.isLogical);
    // Once logical, the corners stay.
    list.scaleCoordinates(0.25);
    QCOMPARE(list.blocks.at(0).points[0], scaled);
}

void TestTranslateBlocks::sameLanguage_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("EN_us and english") << "EN_us" << "english" << true;
    QTest::newRow("zh-TW and zh-cht") << "zh-TW" << "zh-cht" << true;
    QTest::newRow("ar-eg is no alias of ar") << "ar-eg" << "ar" << false;
    QTest::newRow("ar-sa is") << "ar-sa" << "Arabic" << true;
    QTest::newRow("ms-my and ms") << "ms-my" << "ms" << true;
    QTest::newRow("id-id and id") << "id-id" << "id" << true;
    QTest::newRow("follow_software and follow-software") << "follow_software" << "follow-software" << true;
    QTest::newRow("two empty codes") << "" << "" << true;
    QTest::newRow("unknown codes by their lowered text") << "xx_YY" << "XX-yy" << true;
    QTest::newRow("different languages") << "ja" << "ko-kr" << false;
    QTest::newRow("en-gb counts as en-us") << "en-GB" << "en-us" << true;
    QTest::newRow("traditional chinese by name") << "Traditional Chinese" << "zh_cht" << true;
}

void TestTranslateBlocks::sameLanguage()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QCOMPARE(isSameTranslateLanguage(first, second), same);
    QCOMPARE(isSameTranslateLanguage(second, first), same);
}

void TestTranslateBlocks::displayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("follow_software") << "follow_software" << "Follow Software";
    QTest::newRow("zh-cht") << "zh-cht" << "Traditional Chinese";
    QTest::newRow("en-us") << "en-us" << "English";
    QTest::newRow("tr-tr") << "tr-tr" << "Turkish";
    QTest::newRow("EN-US is case-sensitive") << "EN-US" << "Unknown";
    QTest::newRow("alias spellings are not codes") << "en" << "Unknown";
    QTest::newRow("empty") << "" << "Unknown";
}

void TestTranslateBlocks::displayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(getTranslateLanguageString(code), name);
}

void TestTranslateBlocks::offeredCodes()
{
    QVERIFY(getTranslateLanguageList().isEmpty());
    const QStringList codes = defaultTranslateLanguageCodes();
    QCOMPARE(codes,
             QStringList({"follow_software", "zh-cn", "zh-cht", "en-us", "ja-jp", "ko-kr", "fr-fr", "de-de", "es-es",
                          "pt-pt", "id-id", "ms-my", "it-it", "ru-ru", "th-th", "vi-vn", "ar-eg", "tr-tr"}));
    for (const QString &code : codes)
        QVERIFY2(getTranslateLanguageString(code) != QLatin1String("Unknown"), qPrintable(code));
    setTranslateLanguageList(codes);
    QCOMPARE(getTranslateLanguageList(), codes);
    setTranslateLanguageList({QStringLiteral("en-us")});
    QCOMPARE(getTranslateLanguageList(), QStringList{QStringLiteral("en-us")});
}

QTEST_MAIN(TestTranslateBlocks)
#include "test_translate_blocks.moc"
