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
}

void TestZorLogSanitizer::safeForms()
{
    QFETCH(QString, form);
    QFETCH(QString, expected);
    QCOMPARE(form, expected);
}

QTEST_GUILESS_MAIN(TestZorLogSanitizer)
#include "test_zorlogsanitizer.moc"
