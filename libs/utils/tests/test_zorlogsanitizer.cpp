#include "zorlogsanitizer.h"

#include <QtTest>

using namespace ZorLogSanitizer;

class TestZorLogSanitizer : public QObject
{
    Q_OBJECT
private slots:
    void hash_data();
    void hash();
    void longTextsHashOnlyTheirEdges();
    void safeForms_data();
    void safeForms();
    void byteHash_data();
    void byteHash();
    void hashedEdges_data();
    void hashedEdges();
    void jsonObjectsShowOnlyTheirShape();
};

void TestZorLogSanitizer::hash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Reference values computed independently from the byte layout.
    QTest::newRow("empty") << QString() << "empty";
    QTest::newRow("one ascii") << "a" << "519e0cc89e06158d";
    QTest::newRow("abc") << "abc" << "72ea75ce2ec302d6";
    QTest::newRow("path") << "/tmp/x.png" << "c31ec8b671a385f1";
    QTest::newRow("non-latin units") << QString::fromUtf8("中文") << "7c5b283d1edb24b0";
    QTest::newRow("exactly 8192 units") << QString(8192, QLatin1Char('a')) << "ec8470344b371525";
    QTest::newRow("8193 units") << QString(8193, QLatin1Char('a')) << "c3d6a93df8368ee5";
    QTest::newRow("10001 units") << QString("ab").repeated(5000) + "Z" << "f5f361c623272f96";
}

void TestZorLogSanitizer::hash()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Detail::HashForLog(text), expected);
}

void TestZorLogSanitizer::longTextsHashOnlyTheirEdges()
{
    QString a(20000, QLatin1Char('x'));
    QString b = a;
    b[10000] = QLatin1Char('y');
    QCOMPARE(Detail::HashForLog(a), Detail::HashForLog(b));
    b[100] = QLatin1Char('y');
    QVERIFY(Detail::HashForLog(a) != Detail::HashForLog(b));
}

void TestZorLogSanitizer::safeForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty path") << SafePathForLog(QString()) << "empty";
    QTest::newRow("path") << SafePathForLog("/tmp//x.png")
                          << "nameHash=091471738a5a5067 suffix=png pathHash=c31ec8b671a385f1";
    QTest::newRow("no suffix") << SafePathForLog("a") << "nameHash=519e0cc89e06158d suffix=none pathHash=519e0cc89e06158d";
    QTest::newRow("empty id") << SafeIdForLog(QString()) << "empty";
    QTest::newRow("id") << SafeIdForLog("abc") << "idHash=72ea75ce2ec302d6 length=3";
    QTest::newRow("png name") << Detail::HashForLog(QStringLiteral("a.png")) << "594fdcf1e33baaa6";
    QTest::newRow("root folder") << SafePathForLog("/") << "nameHash=50d8f0c89d5e9e43 suffix=none pathHash=50d8f0c89d5e9e43";
    QTest::newRow("data") << SafeDataForLog("abc") << "byteSize=3 dataHash=c11ab6d2519bc2b2";
    QTest::newRow("empty data") << SafeDataForLog(QByteArray()) << "byteSize=0 dataHash=empty";
    QTest::newRow("list") << SafeUrlListForLog({"a", "b"}) << "count=2 listHash=160ff145e8990d7c";
    QStringList numbers;
    for (int i = 0; i <= 256; ++i)
        numbers << QString::number(i);
    QTest::newRow("257 entries") << Detail::HashListForLog(numbers) << "46ceefed30fa35f4";
    const QJsonObject nested{{"a", 1}, {"b", QJsonObject{{"c", true}}}};
    QTest::newRow("json") << SafeJsonObjectForLog(nested) << "keyCount=2 shapeHash=70af9977571693b2";
    QTest::newRow("empty json") << SafeJsonObjectForLog({}) << "keyCount=0 shapeHash=empty";
    QTest::newRow("no urls") << SafeUrlListForLog({}) << "count=0";
    QTest::newRow("one url") << SafeUrlListForLog({"a"}) << "count=1 listHash=c01e7e945742f7c4";
    QTest::newRow("two urls") << SafeUrlListForLog({"https://a/x.zip", "https://b/x.zip"})
                              << "count=2 listHash=c093025054cae434";
    QTest::newRow("empty byte id") << SafeIdForLog(QByteArray()) << "empty";
    QTest::newRow("byte id") << SafeIdForLog(QByteArray("abc")) << "idHash=c11ab6d2519bc2b2 byteSize=3";
    QTest::newRow("binary id") << SafeIdForLog(QByteArray("\0\xff", 2)) << "idHash=9b1c7ed32795db2e byteSize=2";
    QTest::newRow("long byte id") << SafeIdForLog(QByteArray(9000, 'x')) << "idHash=24713786dd4b5465 byteSize=9000";
}

void TestZorLogSanitizer::jsonObjectsShowOnlyTheirShape()
{
    const QJsonObject a{{"access", "secret-one"}, {"n", 1}};
    const QJsonObject b{{"access", "secret-two"}, {"n", 2}};
    const QJsonObject c{{"access", 5}, {"n", 2}};
    const QString form = SafeJsonObjectForLog(a);
    QVERIFY(form.startsWith("keyCount=2 shapeHash="));
    QVERIFY(!form.contains("secret"));
    QCOMPARE(SafeJsonObjectForLog(b), form);
    QVERIFY(SafeJsonObjectForLog(c) != form);
    QCOMPARE(SafeJsonObjectForLog(QJsonObject()), QString("keyCount=0 shapeHash=empty"));
    // Nested objects count by their keys, not their values.
    const QJsonObject inner1{{"n", 1}, {"inner", QJsonObject{{"k", 1}}}};
    const QJsonObject inner2{{"n", 2}, {"inner", QJsonObject{{"k", "x"}}}};
    const QJsonObject inner3{{"n", 2}, {"inner", QJsonObject{{"k", 1}, {"l", 2}}}};
    QCOMPARE(SafeJsonObjectForLog(inner1), SafeJsonObjectForLog(inner2));
    QVERIFY(SafeJsonObjectForLog(inner1) != SafeJsonObjectForLog(inner3));
}

void TestZorLogSanitizer::safeForms()
{
    QFETCH(QString, form);
    QFETCH(QString, expected);
    QCOMPARE(form, expected);
}

void TestZorLogSanitizer::byteHash_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("abc") << QByteArray("abc") << "c11ab6d2519bc2b2";
}

void TestZorLogSanitizer::byteHash()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(Detail::HashForLog(data), expected);
    // Text feeds two bytes a unit, so the same letters as text hash differently.
    if (!data.isEmpty())
        QVERIFY(Detail::HashForLog(QString::fromLatin1(data)) != expected);
}

// Which position of an input still enters its hash: a change there must
// change the hash; a change at the skipped position must not.
void TestZorLogSanitizer::hashedEdges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("text of 8192, middle unit") << "text" << 8192 << 4096 << true;
    QTest::newRow("text of 8193, unit 4096 skipped") << "text" << 8193 << 4096 << false;
    QTest::newRow("text of 8193, unit 4097 kept") << "text" << 8193 << 4097 << true;
    QTest::newRow("bytes of 8192, middle byte") << "bytes" << 8192 << 4096 << true;
    QTest::newRow("bytes of 8193, byte 4096 skipped") << "bytes" << 8193 << 4096 << false;
    QTest::newRow("bytes of 8193, byte 4095 kept") << "bytes" << 8193 << 4095 << true;
    QTest::newRow("list of 256, entry 128") << "list" << 256 << 128 << true;
    QTest::newRow("list of 257, entry 128 skipped") << "list" << 257 << 128 << false;
    QTest::newRow("list of 257, entry 129 kept") << "list" << 257 << 129 << true;
}

void TestZorLogSanitizer::hashedEdges()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(int, position);
    QFETCH(bool, hashed);
    QString before;
    QString after;
    if (kind == "text") {
        QString text(size, QLatin1Char('a'));
        before = Detail::HashForLog(text);
        text[position] = QLatin1Char('b');
        after = Detail::HashForLog(text);
    } else if (kind == "bytes") {
        QByteArray bytes(size, 'a');
        before = Detail::HashForLog(bytes);
        bytes[position] = 'b';
        after = Detail::HashForLog(bytes);
    } else {
        QStringList list;
        for (int i = 0; i < size; ++i)
            list << QStringLiteral("entry");
        before = Detail::HashListForLog(list);
        list[position] = QStringLiteral("other");
        after = Detail::HashListForLog(list);
    }
    QCOMPARE(before != after, hashed);
}

QTEST_GUILESS_MAIN(TestZorLogSanitizer)
#include "test_zorlogsanitizer.moc"
