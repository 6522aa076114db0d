#include "btnactioninfo.h"
#include "confstorage.h"
#include "edititemmeta.h"
#include "edititemorder.h"
#include "markgeometryconfig.h"
#include "trigergraphiceditmanage.h"
#include "zorsettings.h"

#include <QtTest>

// The tool registry's buttons, the tool arrangement with its upgrade, and
// the tools' settings records.
class TestAnnotationRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void buttonsCarryTheToolsFlags();
    void reducedListLeavesOutRecordingTools();
    void pickInColumn_data();
    void pickInColumn();
    void upgrade_data();
    void upgrade();
    void upgradeRunsOncePerRun();
    void recordLookup();
    void sharedColour_data();
    void sharedColour();

private:
    static QJsonArray columns(const QList<QStringList> &lists);
    static QList<QStringList> lists(const QJsonArray &columns);
};

QJsonArray TestAnnotationRecords::columns(const QList<QStringList> &lists)
{
    QJsonArray result;
    for (const QStringList &list : lists)
        result.append(QJsonObject{{"value", list.first()}, {"list", QJsonArray::fromStringList(list)}});
    return result;
}

QList<QStringList> TestAnnotationRecords::lists(const QJsonArray &columns)
{
    QList<QStringList> result;
    for (const QJsonValue &column : columns) {
        QStringList names;
        for (const QJsonValue &name : column.toObject().value("list").toArray())
            names << name.toString();
        result << names;
    }
    return result;
}

void TestAnnotationRecords::initTestCase() { TrigerGraphicEditManage::initConfig(); }

void TestAnnotationRecords::buttonsCarryTheToolsFlags()
{
    const QList<BtnActionInfo *> &buttons = getEditItemBtnActionInfoList(false);
    QCOMPARE(buttons.size(), 13);
    const QList<int> defaults{266, 276, 286, 296, 306, 316, 326, 327, 336, 346, 522, 532, 542};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = dynamic_cast<BtnActionInfoWithConf *>(buttons.at(i));
        QVERIFY(button);
        const QString name = button->value.toString();
        QCOMPARE(button->confKey, QStringLiteral("Mark.ActBarFlag.") + name);
        QCOMPARE(ConfStorage::instance()->get<int>(button->confKey), defaults.at(i));
        QVERIFY(button->isEqualToDefault());
        QCOMPARE(button->iconChar, getEditItemMeta(name)->icon);
    }
    QVERIFY(getEditItemMeta(QStringLiteral("HighLight")));
    QVERIFY(!getEditItemMeta(QStringLiteral("Spotlight")));
    QCOMPARE(ConfStorage::instance()->get<QJsonObject>(EditItemOrderClass::kConfKey),
             EditItemOrderClass::defaultOrder());
}

void TestAnnotationRecords::reducedListLeavesOutRecordingTools()
{
    QStringList names;
    for (BtnActionInfo *button : getEditItemBtnActionInfoList(true))
        names << button->value.toString();
    QCOMPARE(names, QStringList({"Geometry", "BrokenLine", "Arrow", "Serial", "Pencil", "Text", "Eraser", "HighLight",
                                 "Watermark"}));
    QCOMPARE(editItemMetaNames(true), names);
}

void TestAnnotationRecords::pickInColumn_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("shown");
    QTest::newRow("magnifier in the third") << 2 << "Magnifier" << QString() << "Magnifier";
    QTest::newRow("already shown") << 2 << "Arrow" << QString() << "Arrow";
    QTest::newRow("not in the column") << 2 << "Text" << "Value not found in group list: \"Text\"" << "Arrow";
    QTest::newRow("out of range") << 7 << "Text" << "Index out of range: 7 , size: 7" << "Arrow";
    QTest::newRow("negative") << -1 << "Text" << "Invalid index: -1" << "Arrow";
}

void TestAnnotationRecords::pickInColumn()
{
    QFETCH(int, index);
    QFETCH(QString, tool);
    QFETCH(QString, warning);
    QFETCH(QString, shown);
    ConfStorage::instance()->set<QJsonObject>(EditItemOrderClass::kConfKey, EditItemOrderClass::defaultOrder());
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable("[EditItemMeta::setEditItemBtnActionListValue] " + warning));
    setEditItemBtnActionListValue(index, tool);
    const QJsonArray valid = editItemOrder().validOrderList();
    QCOMPARE(valid.at(2).toObject().value("value").toString(), shown);
    QCOMPARE(lists(valid), lists(EditItemOrderClass::defaultOrder().value("Vaild").toArray()));
}

void TestAnnotationRecords::upgrade_data()
{
    QTest::addColumn<QList<QStringList>>("stored");
    QTest::addColumn<QStringList>("recycle");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("anchor in a column")
        << QList<QStringList>{{"Geometry"}, {"Pencil"}, {"Text", "Mosaic", "Eraser"}} << QStringList()
        << QList<QStringList>{{"Geometry"}, {"Pencil"}, {"Text", "Mosaic", "AutoMosaic", "Eraser"}} << true;
    QTest::newRow("anchor absent")
        << QList<QStringList>{{"Geometry"}, {"Pencil"}} << QStringList()
        << QList<QStringList>{{"Geometry"}, {"Pencil"}, {"AutoMosaic"}} << true;
    QTest::newRow("recycled") << QList<QStringList>{{"Geometry"}, {"Mosaic"}} << QStringList{"AutoMosaic"}
                              << QList<QStringList>{{"Geometry"}, {"Mosaic"}} << false;
    QTest::newRow("already placed") << QList<QStringList>{{"AutoMosaic", "Mosaic"}} << QStringList()
                                    << QList<QStringList>{{"AutoMosaic", "Mosaic"}} << false;
}

void TestAnnotationRecords::upgrade()
{
    QFETCH(QList<QStringList>, stored);
    QFETCH(QStringList, recycle);
    QFETCH(QList<QStringList>, expected);
    QFETCH(bool, rewritten);
    ConfStorage *store = ConfStorage::instance();
    store->set<QJsonObject>(EditItemOrderClass::kConfKey,
                            QJsonObject{{"Vaild", columns(stored)}, {"Recycle", QJsonArray::fromStringList(recycle)}});
    int writes = 0;
    store->setChangeHook(EditItemOrderClass::kConfKey, [&writes](const QString &, const ConfValue *) { ++writes; });
    EditItemOrderClass order;
    const QJsonArray valid = order.validOrderList();
    store->setChangeHook(EditItemOrderClass::kConfKey, {});
    QCOMPARE(lists(valid), expected);
    QCOMPARE(writes, rewritten ? 1 : 0);
    QCOMPARE(order.recycleList(), QJsonArray::fromStringList(recycle));
    if (expected.last() == QStringList{"AutoMosaic"})
        QCOMPARE(valid.last().toObject().value("value").toString(), QStringLiteral("AutoMosaic"));
}

void TestAnnotationRecords::upgradeRunsOncePerRun()
{
    ConfStorage *store = ConfStorage::instance();
    EditItemOrderClass order;
    store->set<QJsonObject>(EditItemOrderClass::kConfKey, QJsonObject{{"Vaild", columns({{"Mosaic"}})}});
    QCOMPARE(lists(order.validOrderList()), (QList<QStringList>{{"Mosaic", "AutoMosaic"}}));
    store->set<QJsonObject>(EditItemOrderClass::kConfKey, QJsonObject{{"Vaild", columns({{"Mosaic"}})}});
    QCOMPARE(lists(order.validOrderList()), (QList<QStringList>{{"Mosaic"}}));
}

void TestAnnotationRecords::recordLookup()
{
    QCOMPARE(MarkConfigBase::findInstance(QStringLiteral("Geometry")), &markGeometryConfig());
    QTest::ignoreMessage(QtCriticalMsg, "MarkConfigBase::findInstance: Can't find instance: geometry");
    QVERIFY(!GetMarkConfigByEditType(QStringLiteral("geometry")));
    QTest::ignoreMessage(QtCriticalMsg, "MarkConfigBase::findInstance: Can't find instance: Nothing");
    QCOMPARE(getMarkConfigPathMode(QStringLiteral("Nothing"), 3), 3);
    markGeometryConfig().setPenWidth(7.0);
    QCOMPARE(getMarkConfigPenWidth(QStringLiteral("Geometry"), 1.0), 7.0);
    QCOMPARE(ConfStorage::instance()->get<double>(MarkGeometryConfig::key("PenWidth")), 7.0);
    markGeometryConfig().setPenWidth(12.0);
    QCOMPARE(getMarkConfigPathMode(QStringLiteral("Geometry"), 0), markGeometryConfig().pathMode);
    const int before = ConfStorage::instance()->mConfValues.size();
    MarkConfigInit();
    QCOMPARE(ConfStorage::instance()->mConfValues.size(), before);
}

void TestAnnotationRecords::sharedColour_data()
{
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("shared, geometry") << true << "Geometry" << QColor(216, 74, 47);
    QTest::newRow("shared, unregistered") << true << "Arrow" << QColor(216, 74, 47);
    QTest::newRow("own, geometry") << false << "Geometry" << QColor(255, 15, 0);
}

void TestAnnotationRecords::sharedColour()
{
    QFETCH(bool, same);
    QFETCH(QString, tool);
    QFETCH(QColor, expected);
    const bool saved = gSet.markUseTheSameColorForAllTools;
    gSet.markUseTheSameColorForAllTools = same;
    const QColor colour = getMarkConfigColor(tool, Qt::black);
    gSet.markUseTheSameColorForAllTools = saved;
    QCOMPARE(colour, expected);
}

QTEST_GUILESS_MAIN(TestAnnotationRecords)
#include "test_annotationrecords.moc"
