#include "edititemtypeparams.h"

#include <QtTest>

namespace {
class CountingTypeParams : public EditItemTypeParams
{
public:
    CountingTypeParams() : EditItemTypeParams(QStringLiteral("HighLight")) {}
    int changes = 0;

protected:
    void afterParamsChanged() override { ++changes; }
};
} // namespace

// A tool's canvas-wide parameters: how saved maps are recognised, and the
// two ways of replacing the map.
class TestEditItemTypeParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recognise_data();
    void recognise();
    void replace_data();
    void replace();
};

void TestEditItemTypeParams::recognise_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("isTypeParams");
    QTest::addColumn<QString>("typeName");

    QTest::newRow("type map") << QVariantMap{{"EditItemTypeParams", "HighLight"}, {"Opacity", 60}} << true
                              << "HighLight";
    QTest::newRow("empty name counts") << QVariantMap{{"EditItemTypeParams", QString()}} << true << QString();
    QTest::newRow("item map") << QVariantMap{{"EditTypeName", "Geometry"}, {"ItemID", "Geometry.0"}} << false
                              << "untouched";
    QTest::newRow("empty map") << QVariantMap() << false << "untouched";
}

void TestEditItemTypeParams::recognise()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, isTypeParams);
    QFETCH(QString, typeName);

    QString name = QStringLiteral("untouched");
    QCOMPARE(EditItemTypeParams::isEditItemTypeParams(map, name), isTypeParams);
    QCOMPARE(name, typeName);
}

void TestEditItemTypeParams::replace_data()
{
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QVariantMap>("loaded");

    const QVariantMap withName{{"EditItemTypeParams", "HighLight"}, {"Opacity", 40}};
    const QVariantMap withoutName{{"Opacity", 40}};
    QTest::newRow("load with name") << true << withName;
    QTest::newRow("load without name drops it") << true << withoutName;
    QTest::newRow("set with name") << false << withName;
    QTest::newRow("set without name drops it") << false << withoutName;
}

void TestEditItemTypeParams::replace()
{
    QFETCH(bool, notify);
    QFETCH(QVariantMap, loaded);

    CountingTypeParams params;
    params.setParams(QStringLiteral("Blur"), 8);
    QCOMPARE(params.getParams(QStringLiteral("Blur")).toInt(), 8);
    QCOMPARE(params.changes, 0);

    if (notify)
        params.loadSaveParams(loaded);
    else
        params.setByVarMap(loaded);

    QCOMPARE(params.dumpSaveParams(), loaded);
    QCOMPARE(params.getParams(QStringLiteral("Blur"), -1).toInt(), -1);
    QCOMPARE(params.changes, notify ? 1 : 0);
}

QTEST_MAIN(TestEditItemTypeParams)
#include "test_edititemtypeparams.moc"
