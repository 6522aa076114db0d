// The change hook of a pin's values, over every kind of change: each change
// that makes the meta values dirty or marks a row column calls the owner's
// hook, a value set again unchanged does not; a copy of the values calls
// no one, and values assigned over keep calling their owner.
#include "pindatabase.h"
#include "pinwindowdata.h"

#include <QtTest>

#include <functional>

class TestPinChangeHook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyMetaChangeCallsTheOwner_data();
    void everyMetaChangeCallsTheOwner();
    void rowColumnsCallTheOwner();
    void copiesCallNoOneAssignmentsKeepTheOwner();
};

using MetaChange = std::function<void(PinWindowData &)>;
Q_DECLARE_METATYPE(MetaChange)

void TestPinChangeHook::everyMetaChangeCallsTheOwner_data()
{
    QTest::addColumn<MetaChange>("change");
    const QString k = QStringLiteral("k");
    QTest::newRow("rect") << MetaChange([k](PinWindowData &d) { d.setRect(k, QRect(1, 2, 3, 4)); });
    QTest::newRow("rectF") << MetaChange([k](PinWindowData &d) { d.setRectF(k, QRectF(1, 2, 3, 4)); });
    QTest::newRow("bool") << MetaChange([k](PinWindowData &d) { d.setBool(k, true); });
    QTest::newRow("int") << MetaChange([k](PinWindowData &d) { d.setInt(k, 7); });
    QTest::newRow("double") << MetaChange([k](PinWindowData &d) { d.setDouble(k, 0.5); });
    QTest::newRow("string") << MetaChange([k](PinWindowData &d) { d.setString(k, QStringLiteral("s")); });
    QTest::newRow("point") << MetaChange([k](PinWindowData &d) { d.setPoint(k, QPoint(5, 6)); });
    QTest::newRow("pointF") << MetaChange([k](PinWindowData &d) { d.setPointF(k, QPointF(5, 6)); });
    QTest::newRow("sizeF") << MetaChange([k](PinWindowData &d) { d.setSizeF(k, QSizeF(5, 6)); });
    QTest::newRow("size") << MetaChange([k](PinWindowData &d) { d.setSize(k, QSize(5, 6)); });
    QTest::newRow("transform") << MetaChange([k](PinWindowData &d) { d.setTransform(k, QTransform::fromScale(2, 2)); });
    QTest::newRow("colour") << MetaChange([k](PinWindowData &d) { d.setColor(k, QColor(1, 2, 3)); });
    QTest::newRow("json") << MetaChange([k](PinWindowData &d) { d.setJsonObject(k, {{"a", 1}}); });
    QTest::newRow("json maker") << MetaChange([k](PinWindowData &d) {
        d.setJsonObjectMaker(k, [] { return QJsonObject{{"a", 1}}; });
    });
    QTest::newRow("related file") << MetaChange([](PinWindowData &d) { d.addRelateFile(QStringLiteral("/f")); });
}

void TestPinChangeHook::everyMetaChangeCallsTheOwner()
{
    QFETCH(MetaChange, change);
    PinWindowData data;
    int calls = 0;
    data.setOnChange([&calls] { ++calls; });
    change(data);
    QCOMPARE(calls, 1);
    QVERIFY(data.isDirty());
    data.markSaved();
    // The same value again is no change (a maker is always new).
    change(data);
    if (QByteArray(QTest::currentDataTag()) != "json maker") {
        QCOMPARE(calls, 1);
        QVERIFY(!data.isDirty());
    }
    data.remove(QStringLiteral("k"));
    QVERIFY(calls >= 1);
}

void TestPinChangeHook::rowColumnsCallTheOwner()
{
    DataItem row;
    int calls = 0;
    row.setOnChange([&calls] { ++calls; });
    row.setValue(QStringLiteral("title"), QStringLiteral("a"));
    QCOMPARE(calls, 1);
    row.setValue(QStringLiteral("title"), QStringLiteral("a"));
    QCOMPARE(calls, 1);
    row.commitChanges();
    row.setValue(QStringLiteral("title"), QStringLiteral("a"));
    QCOMPARE(calls, 1);
    row.setValue(QStringLiteral("title"), QString());
    QCOMPARE(calls, 2);
}

void TestPinChangeHook::copiesCallNoOneAssignmentsKeepTheOwner()
{
    PinWindowData owned;
    int calls = 0;
    owned.setOnChange([&calls] { ++calls; });
    PinWindowData copy = owned;
    copy.setInt(QStringLiteral("n"), 1);
    QCOMPARE(calls, 0);
    owned = copy;
    owned.setInt(QStringLiteral("n"), 2);
    QCOMPARE(calls, 1);

    DataItem row;
    int rowCalls = 0;
    row.setOnChange([&rowCalls] { ++rowCalls; });
    DataItem rowCopy = row;
    rowCopy.setValue(QStringLiteral("c"), 1);
    QCOMPARE(rowCalls, 0);
    row = rowCopy;
    row.setValue(QStringLiteral("c"), 2);
    QCOMPARE(rowCalls, 1);
}

QTEST_GUILESS_MAIN(TestPinChangeHook)
#include "test_pinchangehook.moc"
