#include "kvconfitem.h"
#include "kvconfmanage.h"

#include "conftestsupport.h"

#include <QtTest>

class TestKvConf : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemKey_data();
    void itemKey();
    void defaultIncludesSubItems();
    void restoreDefaultResetsSubItems();
    void olderEntryForms_data();
    void olderEntryForms();
    void pagesInFirstMentionOrder();
    void pageNamesAreExact();
    void classFlagIsAssigned();
    void itemLookups();
    void itemAddressesStayValid();
    void restoreAllDefaultRunsHookFirst();
    void saveToFileReportsFailure();

private:
    static KvConf::ConfItem item(const QString &className, const QString &name, const QString &subName = QString());

    std::unique_ptr<ManualStore> m;
    std::unique_ptr<KvConf::KvConfManage> m_registry;
    ConfStorage *m_previousInstance = nullptr;
    qint32 m_size = 10;
    QColor m_color = Qt::red;
    bool m_shadow = true;
};

void TestKvConf::init()
{
    m = std::make_unique<ManualStore>();
    m_previousInstance = ConfStorage::mInstance;
    ConfStorage::mInstance = &m->store;
    m_registry = std::make_unique<KvConf::KvConfManage>();
    m_size = 10;
    m_color = Qt::red;
    m_shadow = true;
    m->store.addConf("Pin.Size", &m_size);
    m->store.addConf("Pin.Size.Color", &m_color);
    m->store.addConf("Pin.Shadow", &m_shadow);
}

void TestKvConf::cleanup()
{
    ConfStorage::mInstance = m_previousInstance;
    m_registry.reset();
    m.reset();
}

KvConf::ConfItem TestKvConf::item(const QString &className, const QString &name, const QString &subName)
{
    KvConf::ConfItem record;
    record.className = className;
    record.name = name;
    record.subName = subName;
    return record;
}

void TestKvConf::itemKey_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subName");
    QTest::addColumn<QString>("explicitKey");
    QTest::addColumn<QString>("key");
    QTest::newRow("class and name") << "A" << "B" << "" << "" << "A.B";
    QTest::newRow("with sub-name") << "A" << "B" << "C" << "" << "A.B.C";
    QTest::newRow("explicit key wins") << "A" << "B" << "C" << "Own.Key" << "Own.Key";
}

void TestKvConf::itemKey()
{
    QFETCH(QString, className);
    QFETCH(QString, name);
    QFETCH(QString, subName);
    QFETCH(QString, explicitKey);
    QFETCH(QString, key);
    KvConf::ConfItem record = item(className, name, subName);
    record.explicitKey = explicitKey;
    QCOMPARE(record.key(), key);
}

void TestKvConf::defaultIncludesSubItems()
{
    KvConf::ConfItem size = item("Pin", "Size");
    size.subConf.insert("Color", item("Pin", "Size", "Color"));
    QVERIFY(size.isDefaultValue());
    m->store.set<QColor>("Pin.Size.Color", Qt::blue);
    QVERIFY(m->store.isDefault("Pin.Size"));
    QVERIFY(!size.isDefaultValue());
    QVERIFY(item("Not", "Declared").isDefaultValue());
}

void TestKvConf::restoreDefaultResetsSubItems()
{
    KvConf::ConfItem size = item("Pin", "Size");
    size.subConf.insert("Color", item("Pin", "Size", "Color"));
    m->store.set<qint32>("Pin.Size", 20);
    m->store.set<QColor>("Pin.Size.Color", Qt::blue);
    m->advanceMs(5000);
    size.restoreDefault();
    QCOMPARE(m_size, 10);
    QCOMPARE(m_color, QColor(Qt::red));
    QCOMPARE(m->secsOf("Pin.Size"), m->nowSecs());
    QVERIFY(size.isDefaultValue());
    QCOMPARE(size.toJsonValue(), QJsonValue(10));
}

void TestKvConf::olderEntryForms_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("color");
    QTest::newRow("plain value") << QByteArray("12") << 12 << QColor(Qt::red);
    QTest::newRow("object with value") << QByteArray(R"({"value":13})") << 13 << QColor(Qt::red);
    QTest::newRow("value and sub-items") << QByteArray(R"({"value":14,"subConf":{"Color":"ff0000ff","Nobody":1}})") << 14 << QColor(Qt::blue);
    QTest::newRow("sub-items only") << QByteArray(R"({"subConf":{"Color":{"value":"ff00ff00"}}})") << 0 << QColor(Qt::green);
}

void TestKvConf::olderEntryForms()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, size);
    QFETCH(QColor, color);
    KvConf::ConfItem record = item("Pin", "Size");
    record.subConf.insert("Color", item("Pin", "Size", "Color"));
    QVERIFY(record.loadFromJsonValue(jsonValue(entry)));
    QCOMPARE(m_size, size);   // an object without "value" is itself the value: an int reads it as 0
    QCOMPARE(m_color, color);
    QCOMPARE(m->secsOf("Pin.Size"), m->nowSecs());
}

void TestKvConf::pagesInFirstMentionOrder()
{
    m_registry->addConfItem(item("Screenshot", "SelectMode"));
    m_registry->setConfigClassFlag("About", 4);
    m_registry->setMajorWidget("Account", [](QWidget *) -> QWidget * { return nullptr; });
    m_registry->addConfItem(item("Pin", "Size"));
    m_registry->addConfItem(item("Screenshot", "Other"));

    QStringList names;
    for (const KvConf::MajorConfItem *page : m_registry->majorConfItems())
        names << page->name;
    QCOMPARE(names, (QStringList{"Screenshot", "About", "Account", "Pin"}));
    QVERIFY(m_registry->getMajorConfItemByName("Account")->widgetFactory);
    QVERIFY(!m_registry->getMajorConfItemByName("Pin")->widgetFactory);
    QVERIFY(m_registry->getConfItemList("About").isEmpty());   // no warning for an existing page
    QTest::ignoreMessage(QtWarningMsg, "major class not exist:  \"Nowhere\"");
    QVERIFY(m_registry->getConfItemList("Nowhere").isEmpty());
    QCOMPARE(m_registry->getConfItemList("Screenshot").size(), 2);
    QCOMPARE(m_registry->getConfItemList("Screenshot").at(1)->name, QString("Other"));
}

void TestKvConf::pageNamesAreExact()
{
    KvConf::MajorConfItem &pin = m_registry->addMajorConfItemIfNotExist("Pin");
    QCOMPARE(&m_registry->addMajorConfItemIfNotExist("Pin"), &pin);
    QVERIFY(&m_registry->addMajorConfItemIfNotExist("pin") != &pin);
    QCOMPARE(m_registry->majorConfItems().size(), 2);
    QVERIFY(!m_registry->getMajorConfItemByName("PIN"));
}

void TestKvConf::classFlagIsAssigned()
{
    m_registry->setConfigClassFlag("Pin", 1);
    m_registry->setConfigClassFlag("Pin", 4);
    QCOMPARE(m_registry->getMajorConfItemByName("Pin")->flags, 4);
}

void TestKvConf::itemLookups()
{
    KvConf::ConfItem *transparency = m_registry->addConfItem(item("Pin", "DefaultTransparency"));
    m_registry->addConfItem(item("Pin", "DefaultTransparency", "Sub"));
    QCOMPARE(m_registry->getItemByName("Pin", "DefaultTransparency", ""), transparency);
    QCOMPARE(m_registry->getItemByName("Pin", "DefaultTransparency", "Sub")->subName, QString("Sub"));
    QVERIFY(!m_registry->getItemByName("Pin", "DefaultTransparency", "Other"));
    QVERIFY(!m_registry->getItemByName("pin", "DefaultTransparency", ""));
}

void TestKvConf::itemAddressesStayValid()
{
    KvConf::ConfItem *first = m_registry->addConfItem(item("Pin", "Size"));
    for (int i = 0; i < 500; ++i)
        m_registry->addConfItem(item("Pin", QString::number(i)));
    QCOMPARE(m_registry->getItemByName("Pin", "Size", ""), first);
    QCOMPARE(first->name, QString("Size"));
}

void TestKvConf::restoreAllDefaultRunsHookFirst()
{
    m_registry->addConfItem(item("Pin", "Size"));
    m_registry->addConfItem(item("Pin", "Shadow"));
    m->store.set<qint32>("Pin.Size", 20);
    m->store.set<bool>("Pin.Shadow", false);

    m_registry->restoreAllDefault();   // without a hook: items only
    QCOMPARE(m_size, 10);
    QCOMPARE(m_shadow, true);

    m->store.set<qint32>("Pin.Size", 21);
    int sizeSeenByHook = 0;
    m_registry->mRestoreAllDefaultFunc = [&] { sizeSeenByHook = m_size; };
    m_registry->restoreAllDefault();
    QCOMPARE(sizeSeenByHook, 21);
    QCOMPARE(m_size, 10);
}

void TestKvConf::saveToFileReportsFailure()
{
    m->store.set<qint32>("Pin.Size", 20);
    QVERIFY(m_registry->saveToFile());
    QVERIFY(QFile::exists(m->path()));
    QVERIFY(!m->store.mChanged);

    m->store.mLocalSaveFile = m->path() + "/below-a-file.json";
    m->store.set<qint32>("Pin.Size", 21);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("can't open config file"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("open file failed"));
    QVERIFY(!m_registry->saveToFile());
    QVERIFY(m->store.mChanged);
}

QTEST_MAIN(TestKvConf)
#include "test_kvconf.moc"
