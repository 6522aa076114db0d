// The text kinds, ids and clean-up passes of the automatic mosaic's object
// list, and its stored forms, on fixture JSON.

#include "automosaicstorage.h"
#include "zormosaicobjects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace ZorMosaicObjects;
using Type = ZorMosaicObjDet::Object::Type;
Q_DECLARE_METATYPE(AutoMosaicState)

namespace {

// One OCR line along the x axis, 10 pixels a character.
QJsonObject line(const QString &text, double x, double y, int boxPoints = 4)
{
    QJsonArray left, centre, right;
    for (int i = 0; i < text.size(); ++i) {
        left.append(10.0 * i);
        centre.append(10.0 * i + 5);
        right.append(10.0 * i + 10);
    }
    const double w = 10.0 * text.size();
    QJsonArray box{QJsonArray{x, y}, QJsonArray{x + w, y}, QJsonArray{x + w, y + 20}, QJsonArray{x, y + 20}};
    while (box.size() > boxPoints)
        box.removeLast();
    return QJsonObject{{"text", text}, {"box", box}, {"leftPos", left}, {"centerPos", centre}, {"rightPos", right}};
}

QJsonDocument ocrDocument(const QList<QJsonObject> &lines)
{
    QJsonArray blocks;
    for (const QJsonObject &l : lines)
        blocks.append(QJsonObject{{"box", l.value("box")}, {"textLines", QJsonArray{l}}});
    return QJsonDocument(QJsonObject{{"blocks", blocks}});
}

QList<int> kindsOf(const QVector<CachedObject> &objects)
{
    QList<int> kinds;
    for (const CachedObject &object : objects)
        kinds.append(object.type);
    return kinds;
}

CachedObject object(const QRectF &rect, int type, const QString &text = QString())
{
    return CachedObject{rect, type, 0, text, {}};
}

} // namespace

class TestAutoMosaicObjects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void patterns_data();
    void patterns();
    void lineObjects_data();
    void lineObjects();
    void bracketsShareAnId();
    void nearIdenticalRects_data();
    void nearIdenticalRects();
    void typedObjectInsideTextStays();
    void objectCountIsCapped();
    void nicknameBesideAvatar();
    void selectionByName();
    void restoreModeClips();

    void stateStream_data();
    void stateStream();
    void untrustedCounts_data();
    void untrustedCounts();
    void objectsJson();
    void storedRects_data();
    void storedRects();
    void codesToLocal();
};

void TestAutoMosaicObjects::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("patterns");
    QTest::newRow("e-mail with digits") << "mail bob42@ex4mple.com 2024" << QList<int>{0, 4};
    QTest::newRow("138 mobile number") << "Tel 13812345678" << QList<int>{1};
    QTest::newRow("142 is no mobile prefix") << "Tel 14212345678" << QList<int>{4};
    QTest::newRow("IPv4 address") << "host 192.168.1.1" << QList<int>{2};
    QTest::newRow("256 is no IPv4 part") << "host 256.168.1.1" << QList<int>{4};
    QTest::newRow("web address") << "see https://example.com/a" << QList<int>{3};
    QTest::newRow("thousands") << "1,234" << QList<int>{4};
    QTest::newRow("decimal") << "3.14" << QList<int>{4};
    QTest::newRow("two digits") << "42" << QList<int>{};
}

void TestAutoMosaicObjects::patterns()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, patterns);
    QList<int> found;
    for (const StringObject &match : findStringObjectsByRegex(text))
        found.append(match.type);
    QCOMPARE(found, patterns);
}

void TestAutoMosaicObjects::lineObjects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxPoints");
    QTest::addColumn<QList<int>>("kinds");
    // The block whose whole text is the match goes in the first pass.
    QTest::newRow("phone number alone") << "13812345678" << 4 << QList<int>{Type::Phone};
    QTest::newRow("phone number in a line") << "Tel 13812345678" << 4 << QList<int>{Type::Text, Type::Phone};
    QTest::newRow("three-point box: no matches") << "Tel 13812345678" << 3 << QList<int>{Type::Text};
    QTest::newRow("e-mail in a line") << "to a1@b2.org" << 4 << QList<int>{Type::Text, Type::Email};
}

void TestAutoMosaicObjects::lineObjects()
{
    QFETCH(QString, text);
    QFETCH(int, boxPoints);
    QFETCH(QList<int>, kinds);
    const QVector<CachedObject> objects = buildDetectedObjects(QImage(), ocrDocument({line(text, 10, 10, boxPoints)}), {});
    QCOMPARE(kindsOf(objects), kinds);
    if (kinds.size() == 2) {
        const CachedObject &match = objects[1];
        QCOMPARE(match.originalGeometry.size(), 4);
        QCOMPARE(match.rect.x(), 10.0 + 10.0 * text.indexOf(match.text));
        QCOMPARE(match.rect.height(), 20.0);
    }
}

void TestAutoMosaicObjects::bracketsShareAnId()
{
    const QVector<CachedObject> objects = buildDetectedObjects(
        QImage(), ocrDocument({line(QString::fromUtf8("\xEF\xBC\x88name\xEF\xBC\x89"), 0, 0), line("(name)", 0, 100)}),
        {});
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0].text, QStringLiteral("(name)"));
    QCOMPARE(objects[0].id, objects[1].id);
    QCOMPARE(objects[0].id, 0); // the first id of an empty list
}

void TestAutoMosaicObjects::nearIdenticalRects_data()
{
    QTest::addColumn<double>("overlapWidth");
    QTest::addColumn<QList<int>>("kinds");
    QTest::newRow("92 %: the phone number stays") << 92.0 << QList<int>{Type::Phone};
    QTest::newRow("91 %: both stay") << 91.0 << QList<int>{Type::Button, Type::Phone};
}

void TestAutoMosaicObjects::nearIdenticalRects()
{
    QFETCH(double, overlapWidth);
    QFETCH(QList<int>, kinds);
    QVector<CachedObject> objects{object(QRectF(0, 0, 100, 10), Type::Button),
                                  object(QRectF(100 - overlapWidth, 0, 100, 10), Type::Phone, "13812345678")};
    removeNearIdenticalRects(&objects);
    QCOMPARE(kindsOf(objects), kinds);
}

void TestAutoMosaicObjects::typedObjectInsideTextStays()
{
    QVector<CachedObject> objects{object(QRectF(0, 0, 200, 20), Type::Text, "Tel 13812345678"),
                                  object(QRectF(40, 0, 110, 20), Type::Phone, "13812345678"),
                                  object(QRectF(300, 0, 100, 100), Type::Avatar),
                                  object(QRectF(310, 10, 20, 20), Type::Button)};
    removeShapesInsideLarger(&objects);
    QCOMPARE(kindsOf(objects), (QList<int>{Type::Text, Type::Phone, Type::Avatar}));
}

void TestAutoMosaicObjects::objectCountIsCapped()
{
    QVector<CachedObject> objects;
    for (int i = 0; i < kMaxObjects; ++i)
        objects.append(object(QRectF(i, 0, 1, 1), Type::Phone));
    objects.insert(5, object(QRectF(-5, 0, 1, 1), Type::Text));
    QTest::ignoreMessage(QtWarningMsg, "[ZorMosaicObjects] 2001 objects found; kept the 2000 of highest priority");
    capObjectCount(&objects);
    QCOMPARE(objects.size(), kMaxObjects);
    QVERIFY(!kindsOf(objects).contains(Type::Text));
    QCOMPARE(objects[5].rect.x(), 5.0); // order kept
}

void TestAutoMosaicObjects::nicknameBesideAvatar()
{
    QVector<CachedObject> objects{object(QRectF(0, 0, 48, 48), Type::Avatar), object(QRectF(60, 2, 80, 20), Type::Text),
                                  object(QRectF(60, 200, 80, 20), Type::Text)};
    objects[1].id = 5;
    objects[2].id = 5; // the same name elsewhere
    detectNicknames(&objects);
    QCOMPARE(kindsOf(objects), (QList<int>{Type::Avatar, Type::Nickname, Type::Nickname}));
}

void TestAutoMosaicObjects::selectionByName()
{
    const QVector<CachedObject> objects{object(QRectF(0, 0, 5, 5), Type::Avatar), object(QRectF(10, 0, 5, 5), Type::Button),
                                        object(QRectF(20, 0, 5, 5), Type::Phone), object(QRectF(30, 0, 5, 5), Type::Text)};
    QCOMPARE(autoMosaicRects(objects, {"Avatar"}).size(), 1);
    QCOMPARE(autoMosaicRects(objects, {"Button"}).size(), 0);
    QCOMPARE(autoMosaicRects(objects, {}).size(), 2);
}

void TestAutoMosaicObjects::restoreModeClips()
{
    const QVector<CachedObject> kept =
        clipObjectsToArea({object(QRectF(-10, 0, 20, 10), Type::Phone), object(QRectF(200, 0, 5, 5), Type::Phone),
                           object(QRectF(0, 0, 5, 5), 10)},
                          QRectF(0, 0, 100, 100));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].rect, QRectF(0, 0, 10, 10));
}

void TestAutoMosaicObjects::stateStream_data()
{
    QTest::addColumn<QVector<AutoMosaicState>>("states");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("none") << QVector<AutoMosaicState>{} << QByteArray("00000000");
    QTest::newRow("one enabled")
        << QVector<AutoMosaicState>{{QRectF(10, 20, 30, 40), true, nullptr}}
        << QByteArray("00000001402400000000000040340000000000004" "03e000000000000404400000000000001");
}

void TestAutoMosaicObjects::stateStream()
{
    QFETCH(QVector<AutoMosaicState>, states);
    QFETCH(QByteArray, hex);
    const QByteArray data = serializeStates(states);
    QCOMPARE(data.toHex(), hex);
    QCOMPARE(data.size(), 4 + 33 * states.size());
    const QVector<AutoMosaicState> read = deserializeStates(data);
    QCOMPARE(read.size(), states.size());
    for (int i = 0; i < read.size(); ++i) {
        QCOMPARE(read[i].rect, states[i].rect);
        QCOMPARE(read[i].enabled, states[i].enabled);
    }
}

void TestAutoMosaicObjects::untrustedCounts_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("states");
    const QByteArray one = serializeStates({{QRectF(1, 2, 3, 4), true, nullptr}}).mid(4);
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("largest count, one state") << QByteArray::fromHex("7fffffff") + one << 1;
    QTest::newRow("five announced, one and a half there") << QByteArray::fromHex("00000005") + one + one.left(20) << 1;
    QTest::newRow("negative count") << QByteArray::fromHex("ffffffff") + one << 0;
    QTest::newRow("count cut short") << QByteArray::fromHex("0000") << 0;
}

void TestAutoMosaicObjects::untrustedCounts()
{
    QFETCH(QByteArray, data);
    QFETCH(int, states);
    const QVector<AutoMosaicState> read = deserializeStates(data);
    QCOMPARE(read.size(), states);
    QVERIFY(read.capacity() <= 2);
}

void TestAutoMosaicObjects::objectsJson()
{
    CachedObject triangle = object(QRectF(1, 2, 3, 4), Type::QRCode, "code");
    triangle.id = 7;
    triangle.originalGeometry = {QPointF(1, 2), QPointF(4, 2), QPointF(1, 6)};
    const QByteArray data = serializeCachedObjects({triangle});
    QVERIFY(!data.contains(' ') && !data.contains('\n'));
    QCOMPARE(deserializeCachedObjects(data), QVector<CachedObject>{triangle});

    const QVector<CachedObject> read = deserializeCachedObjects(
        R"([{"x":1,"y":1,"w":2,"h":2,"type":2.5,"originalGeometry":[[1,2],[3],[4,5],"x"]},7])");
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].originalGeometry, (QVector<QPointF>{QPointF(1, 2), QPointF(4, 5)}));
    QCOMPARE(read[0].type, 0);
    QCOMPARE(read[1].rect, QRectF());
    QVERIFY(deserializeCachedObjects("{\"x\":1}").isEmpty());
}

void TestAutoMosaicObjects::storedRects_data()
{
    QTest::addColumn<QRectF>("stored");
    QTest::addColumn<QRectF>("local");
    QTest::newRow("local, inside") << QRectF(10, 10, 20, 20) << QRectF(10, 10, 20, 20);
    QTest::newRow("scene coordinates") << QRectF(510, 310, 20, 20) << QRectF(10, 10, 20, 20);
    QTest::newRow("outside both ways") << QRectF(2000, 2000, 20, 20) << QRectF();
    QTest::newRow("no size") << QRectF(10, 10, 0, 20) << QRectF();
}

void TestAutoMosaicObjects::storedRects()
{
    QFETCH(QRectF, stored);
    QFETCH(QRectF, local);
    QCOMPARE(normalizeStoredStateRect(stored, QRectF(0, 0, 200, 100), QPointF(500, 300)), local);
}

void TestAutoMosaicObjects::codesToLocal()
{
    const QJsonDocument codes(QJsonObject{
        {"textList", QJsonArray{"inside", "crossing", "short"}},
        {"posList", QJsonArray{QJsonArray{110, 110, 150, 110, 150, 150, 110, 150},
                               QJsonArray{90, 110, 150, 110, 150, 150, 90, 150}, QJsonArray{1, 2, 3, 4, 5, 6, 7}}}});
    const QJsonDocument local = convertQrCodeResultToLocalJson(codes, QRectF(100, 100, 200, 200));
    QCOMPARE(local.object().value("textList").toArray(), QJsonArray{"inside"});
    QCOMPARE(local.object().value("posList").toArray().at(0).toArray(), (QJsonArray{10, 10, 50, 10, 50, 50, 10, 50}));
    QVERIFY(convertQrCodeResultToLocalJson(codes, QRectF(0, 0, 50, 50)).isEmpty());
}

QTEST_GUILESS_MAIN(TestAutoMosaicObjects)
#include "test_automosaicobjects.moc"
