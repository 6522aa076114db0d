#include "confvalue.h"

#include "conftestsupport.h"

#include <QtTest>

class TestConfValue : public QObject
{
    Q_OBJECT
private slots:
    void jsonForms_data();
    void jsonForms();
    void readsBackLeniently_data();
    void readsBackLeniently();
    void boundValueWritesTheVariable();
    void typeMismatchChangesNothing();
    void copyAndCompare();
    void nullJsonKeepsTheBinding();
    void stringListTakesOnlyArrays();
};

namespace {

// A value of any tag, by the name of its type in the table.
ConfValue makeValue(const QString &kind, const QVariant &content)
{
    if (kind == "color")
        return ConfValue::unbound(content.value<QColor>());
    if (kind == "int")
        return ConfValue::unbound<qint32>(content.toInt());
    if (kind == "real")
        return ConfValue::unbound<qreal>(content.toDouble());
    if (kind == "bool")
        return ConfValue::unbound(content.toBool());
    if (kind == "string")
        return ConfValue::unbound(content.toString());
    if (kind == "font")
        return ConfValue::unbound(content.value<QFont>());
    if (kind == "keys")
        return ConfValue::unbound(content.value<QKeySequence>());
    if (kind == "object")
        return ConfValue::unbound(content.toJsonObject());
    if (kind == "array")
        return ConfValue::unbound(content.toJsonArray());
    return ConfValue::unbound(content.toStringList());
}

} // namespace

void TestConfValue::jsonForms_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("content");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("invalid colour") << "color" << QVariant::fromValue(QColor()) << QByteArray("\"None\"");
    QTest::newRow("opaque white") << "color" << QVariant::fromValue(QColor(Qt::white)) << QByteArray("\"ffffffff\"");
    QTest::newRow("transparent black") << "color" << QVariant::fromValue(QColor(0, 0, 0, 0)) << QByteArray("\"0\"");
    QTest::newRow("half red") << "color" << QVariant::fromValue(QColor(255, 0, 0, 128)) << QByteArray("\"80ff0000\"");
    QTest::newRow("int") << "int" << QVariant(-42) << QByteArray("-42");
    QTest::newRow("real") << "real" << QVariant(1.25) << QByteArray("1.25");
    QTest::newRow("bool") << "bool" << QVariant(true) << QByteArray("true");
    QTest::newRow("string") << "string" << QVariant("Grüße") << QByteArray("\"Grüße\"");
    const QFont font("DejaVu Sans", 11);
    QTest::newRow("font") << "font" << QVariant::fromValue(font) << QByteArray("\"" + font.toString().toUtf8() + "\"");
    QTest::newRow("lone shift") << "keys" << QVariant::fromValue(QKeySequence(Qt::Key_Shift)) << QByteArray("\"Shift\"");
    QTest::newRow("lone control") << "keys" << QVariant::fromValue(QKeySequence(Qt::Key_Control)) << QByteArray("\"Control\"");
    QTest::newRow("lone meta") << "keys" << QVariant::fromValue(QKeySequence(Qt::Key_Meta)) << QByteArray("\"Meta\"");
    QTest::newRow("lone alt") << "keys" << QVariant::fromValue(QKeySequence(Qt::Key_Alt)) << QByteArray("\"Alt\"");
    QTest::newRow("chord") << "keys" << QVariant::fromValue(QKeySequence("Ctrl+Shift+A")) << QByteArray("\"Ctrl+Shift+A\"");
    QTest::newRow("object") << "object" << QVariant(QJsonObject{{"a", 1}}) << QByteArray("{\"a\":1}");
    QTest::newRow("array") << "array" << QVariant(QJsonArray{1, "x"}) << QByteArray("[1,\"x\"]");
    QTest::newRow("string list") << "list" << QVariant(QStringList{"a", "b"}) << QByteArray("[\"a\",\"b\"]");
}

void TestConfValue::jsonForms()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, content);
    QFETCH(QByteArray, json);

    const ConfValue value = makeValue(kind, content);
    QCOMPARE(value.toJson(), jsonValue(json));

    ConfValue readBack = makeValue(kind, QVariant());
    readBack.fromJson(jsonValue(json));
    QVERIFY(readBack.equals(value));
}

void TestConfValue::readsBackLeniently_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("unreadable colour is transparent black") << "color" << QByteArray("\"zz\"") << QVariant::fromValue(QColor(0, 0, 0, 0));
    QTest::newRow("none is case-sensitive") << "color" << QByteArray("\"none\"") << QVariant::fromValue(QColor(0, 0, 0, 0));
    QTest::newRow("text for int") << "int" << QByteArray("\"7\"") << QVariant(0);
    QTest::newRow("number for bool") << "bool" << QByteArray("1") << QVariant(false);
}

void TestConfValue::readsBackLeniently()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QVariant, expected);

    ConfValue value = makeValue(kind, QVariant());
    value.fromJson(jsonValue(json));
    QVERIFY(value.equals(makeValue(kind, expected)));
}

void TestConfValue::boundValueWritesTheVariable()
{
    qint32 variable = 3;
    ConfValue value = ConfValue::bound(&variable);
    QVERIFY(value.isPtr);
    QCOMPARE(value.type, TypeInt32);
    QCOMPARE(QMetaType::typeName(value.variant.userType()), "TyInt32Ptr");
    value.set<qint32>(9);
    QCOMPARE(variable, 9);
    variable = 11;
    QCOMPARE(value.get<qint32>(), 11);
    QCOMPARE(value.detached().get<qint32>(), 11);
    QVERIFY(!value.detached().isPtr);
}

void TestConfValue::typeMismatchChangesNothing()
{
    bool flag = true;
    ConfValue value = ConfValue::bound(&flag);
    QTest::ignoreMessage(QtWarningMsg, "ConfValue::get() type mismatch");
    QCOMPARE(value.get<qint32>(), 0);
    QTest::ignoreMessage(QtWarningMsg, "ConfValue::set() type mismatch");
    value.set<QString>("x");
    QTest::ignoreMessage(QtWarningMsg, "ConfValue::set() type mismatch");
    value.set(ConfValue::unbound<qint32>(0));
    QCOMPARE(flag, true);
}

void TestConfValue::copyAndCompare()
{
    QString text = "old";
    ConfValue bound = ConfValue::bound(&text);
    bound.set(ConfValue::unbound(QString("new")));
    QCOMPARE(text, QString("new"));
    QVERIFY(bound.equals(ConfValue::unbound(QString("new"))));
    QVERIFY(!bound.equals(ConfValue::unbound(QStringList{"new"})));
    QVERIFY(!ConfValue::unbound(QStringList{"a", "b"}).equals(ConfValue::unbound(QStringList{"b", "a"})));

    QTest::ignoreMessage(QtCriticalMsg, "restoreDefault: unknow type:  0");
    QVERIFY(!ConfValue().equals(ConfValue()));
    QCOMPARE(ConfValue().toJson(), QJsonValue());
}

void TestConfValue::nullJsonKeepsTheBinding()
{
    qint32 variable = 5;
    ConfValue value = ConfValue::bound(&variable);
    QTest::ignoreMessage(QtWarningMsg, "[ConfValue::fromJson] null value ignored, binding kept");
    value.fromJson(QJsonValue());
    QVERIFY(value.isPtr);
    QCOMPARE(value.type, TypeInt32);
    value.set<qint32>(6);
    QCOMPARE(variable, 6);
}

void TestConfValue::stringListTakesOnlyArrays()
{
    QStringList list{"keep"};
    ConfValue value = ConfValue::bound(&list);
    value.fromJson(QJsonValue("text"));
    QCOMPARE(list, QStringList{"keep"});
    value.fromJson(QJsonArray{1, "b"});
    QCOMPARE(list, (QStringList{"", "b"}));
}

QTEST_MAIN(TestConfValue)
#include "test_confvalue.moc"
