#include "confwidgetlanguage.h"
#include "confwidgetmouseaction.h"
#include "kvconfmanage.h"

#include "conftestsupport.h"

#include <zorcombobox.h>

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace KvConf;

// Declaring items of every kind, importing the older settings file, the
// language switch over fixture translations, and mouse-action rows.
class TestConfKinds : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void declarationFactory_data();
    void declarationFactory();
    void declarationBindsVariable();
    void secondDeclarationKeepsFirstVariable();
    void stringItemHasNoRow();
    void mouseActionKeyIsPlatformSpecific();

    void olderFileNames_data();
    void olderFileNames();
    void olderFileValueAndSubItems();
    void olderFileInvalidJson_data();
    void olderFileInvalidJson();
    void olderFileLaterMemberWins();

    void supportedCodes();
    void validCode_data();
    void validCode();
    void installTranslator();
    void languageRowKeepsCodes();
    void languageItemFollowsLoad();

    void mouseNorm_data();
    void mouseNorm();
    void mouseStatus_data();
    void mouseStatus();
    void mouseGroups_data();
    void mouseGroups();
    void mouseThreeWayConflict();

private:
    std::unique_ptr<ManualStore> m;
    std::unique_ptr<KvConfManage> m_registry;
    ConfStorage *m_previous = nullptr;
    QWidget m_page;
    qint32 m_ints[4] = {};
    bool m_bool = false;
    QString m_text;
    QColor m_color;
    QFont m_font;
    QKeySequence m_keys;
    int m_hookCalls = 0;
};

void TestConfKinds::init()
{
    m = std::make_unique<ManualStore>();
    m_previous = ConfStorage::mInstance;
    ConfStorage::mInstance = &m->store;
    m_registry = std::make_unique<KvConfManage>();
    std::fill(std::begin(m_ints), std::end(m_ints), 0);
    m_bool = false;
    m_text.clear();
    m_hookCalls = 0;
}

void TestConfKinds::cleanup()
{
    ConfStorage::mInstance = m_previous;
    m_registry.reset();
    m.reset();
}

namespace {
ConfigItemWidget *argumentFactory(ConfItem *, QWidget *) { return nullptr; }
ConfigItemWidget *paramsFactory(ConfItem *, QWidget *) { return nullptr; }
} // namespace

void TestConfKinds::declarationFactory_data()
{
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("fromParams");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("both: the argument") << true << true << "argument";
    QTest::newRow("only params") << false << true << "params";
    QTest::newRow("neither: the kind's default") << false << false << "default";
}

void TestConfKinds::declarationFactory()
{
    QFETCH(bool, argument);
    QFETCH(bool, fromParams);
    QFETCH(QString, chosen);
    ConfParams params;
    params.className = "Save";
    params.name = "SaveQuality";
    params.label = "Image quality";
    if (fromParams)
        params.widgetFactory = &paramsFactory;
    ConfItem *item = m_registry->addConfInt32(&m_ints[0], params, argument ? WidgetFactory(&argumentFactory) : WidgetFactory());
    auto *target = item->widgetFactory.target<ConfigItemWidget *(*)(ConfItem *, QWidget *)>();
    QVERIFY(target);
    const QString seen = *target == &argumentFactory ? "argument" : *target == &paramsFactory ? "params" : "default";
    QCOMPARE(seen, chosen);
}

void TestConfKinds::declarationBindsVariable()
{
    m_ints[0] = 90;
    ConfItem *item = m_registry->addConfInt32("Save image quality (0-100)", &m_ints[0], "Save", "SaveQuality", QString());
    QCOMPARE(item->key(), QString("Save.SaveQuality"));
    QCOMPARE(item->type, TypeInt32);
    QVERIFY(m->store.isDefault("Save.SaveQuality"));
    QVERIFY(m_registry->getMajorConfItemByName("Save"));
    m->store.set<qint32>("Save.SaveQuality", 70);
    QCOMPARE(m_ints[0], 70);
    item->restoreDefault();
    QCOMPARE(m_ints[0], 90);
}

void TestConfKinds::secondDeclarationKeepsFirstVariable()
{
    m_registry->addConfInt32("A", &m_ints[0], "Pin", "Size", QString());
    m_registry->addConfInt32("B", &m_ints[1], "Pin", "Size", QString());
    QCOMPARE(m_registry->getConfItemList("Pin").size(), 2);
    m->store.loadConf(jsonObject(R"({"Pin.Size":{"v":33,"t":1800000000}})"), ConfStorage::LoadLocal);
    QCOMPARE(m_ints[0], 33);
    QCOMPARE(m_ints[1], 0);
}

void TestConfKinds::stringItemHasNoRow()
{
    m_text = "x";
    ConfItem *item = m_registry->addConfQString("Path", &m_text, "Save", "Path", QString());
    QVERIFY(!item->widgetFactory);
    m->store.set<QString>(item->key(), "y");
    QCOMPARE(m_text, QString("y"));
}

void TestConfKinds::mouseActionKeyIsPlatformSpecific()
{
    ConfItem *item = m_registry->addConfMouseAction("Close", &m_ints[0], 1, "Pin", "CloseAction", QString());
    m->store.set<qint32>(item->key(), 0x04000004);
    const QJsonObject dumped = m->store.dumpConf(ConfStorage::DumpLocal);
    QVERIFY(dumped.contains("Pin.CloseAction#s.linux"));
    QVERIFY(!dumped.contains("Pin.CloseAction"));
}

void TestConfKinds::olderFileNames_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("quality");
    QTest::newRow("class and name") << "Save.SaveQuality" << 80;
    QTest::newRow("trailing dot: empty sub-name") << "Save.SaveQuality." << 80;
    QTest::newRow("no dot") << "SaveQuality" << 50;
    QTest::newRow("four parts") << "Save.SaveQuality.A.B" << 50;
    QTest::newRow("unknown item") << "Save.Other" << 50;
}

void TestConfKinds::olderFileNames()
{
    QFETCH(QString, member);
    QFETCH(int, quality);
    m_ints[0] = 50;
    m_registry->addConfInt32("Image quality", &m_ints[0], "Save", "SaveQuality", QString());
    m->store.setChangeHook("Save.SaveQuality", [this](const QString &, const ConfValue *) { ++m_hookCalls; });
    const QString path = m->dir.filePath("config.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{member, 80}}).toJson());
    file.close();
    m->advanceMs(7000);
    m_registry->loadFromFile(path);
    QCOMPARE(m_ints[0], quality);
    QCOMPARE(m_hookCalls, quality == 80 ? 1 : 0);
    if (quality == 80) {
        QCOMPARE(m->secsOf("Save.SaveQuality"), m->nowSecs());
        QVERIFY(!m->store.isDefault("Save.SaveQuality"));
    }
}

void TestConfKinds::olderFileValueAndSubItems()
{
    m_bool = false;
    bool enable = true;
    ConfItem *item = m_registry->addConfBool("Sound", &m_bool, "Shot", "Sound", QString());
    ConfItem *sub = m_registry->addConfBool("Enable", &enable, "Shot", "Sound", "enable");
    item->subConf.insert("enable", *sub);
    const QString path = m->dir.filePath("config.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"Shot.Sound":{"value":true,"subConf":{"enable":false}}})");
    file.close();
    m_registry->loadFromFile(path);
    QVERIFY(m_bool);
    QVERIFY(!enable);
}

void TestConfKinds::olderFileInvalidJson_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("broken JSON") << QByteArray("{\"Save.SaveQuality\": ") << "read config faild: ";
    QTest::newRow("top level array") << QByteArray("[1,2]") << "";
    QTest::newRow("empty object") << QByteArray("{}") << "";
}

void TestConfKinds::olderFileInvalidJson()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    m_ints[0] = 50;
    m_registry->addConfInt32("Image quality", &m_ints[0], "Save", "SaveQuality", QString());
    const QString path = m->dir.filePath("config.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^" + QRegularExpression::escape(message)));
    m_registry->loadFromFile(path);
    QCOMPARE(m_ints[0], 50);
    QVERIFY(m->store.isDefault("Save.SaveQuality"));
    m_registry->loadFromFile(m->dir.filePath("missing.json"));
    QCOMPARE(m_ints[0], 50);
}

void TestConfKinds::olderFileLaterMemberWins()
{
    m_registry->addConfInt32("Image quality", &m_ints[0], "Save", "SaveQuality", QString());
    const QString path = m->dir.filePath("config.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Both names reach the same item; members are applied in key order.
    file.write(R"({"Save.SaveQuality.":2,"Save.SaveQuality":1})");
    file.close();
    m_registry->loadFromFile(path);
    QCOMPARE(m_ints[0], 2);
}

void TestConfKinds::supportedCodes()
{
    QCOMPARE(ConfWidgetLanguage::translationFolder(), QCoreApplication::applicationDirPath() + "/language");
    QCOMPARE(ConfWidgetLanguage::loadSupportLanguageCode(), (QStringList{"auto", "en-us", "de-de", "xx-yy"}));
    QCOMPARE(ConfWidgetLanguage::nativeName("de-de"), QString("Deutsch (Deutschland)"));
    QCOMPARE(ConfWidgetLanguage::nativeName("xx-yy"), QString("xx-yy"));
    QCOMPARE(ConfWidgetLanguage::nativeName("da-dk"), QString("dansk"));
}

void TestConfKinds::validCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("valid");
    QTest::newRow("supported") << "de-de" << QStringList{"fr-FR"} << "de-de";
    QTest::newRow("auto from system") << "auto" << QStringList{"fr-FR", "de_DE"} << "de-de";
    QTest::newRow("auto, nothing matches") << "auto" << QStringList{"fr-FR"} << "en-us";
    QTest::newRow("unsupported") << "ja-jp" << QStringList{} << "en-us";
    QTest::newRow("case-sensitive") << "DE-DE" << QStringList{} << "en-us";
}

void TestConfKinds::validCode()
{
    QFETCH(QString, code);
    QFETCH(QStringList, preferred);
    QFETCH(QString, valid);
    ConfWidgetLanguage::preferredLanguages = [preferred] { return preferred; };
    QCOMPARE(ConfWidgetLanguage::getVaildLanguageCode(code), valid);
}

void TestConfKinds::installTranslator()
{
    QSignalSpy changes(KvConfManage::instance(), &KvConfManage::sigLanguageChange);
    ConfWidgetLanguage::installTranslator("de-de");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(qApp->property("AppLanguage").toString(), QString("de-de"));
    QCOMPARE(QCoreApplication::translate("QObject", "Pin"), QString("Anheften"));
    // Qt's own catalogue comes from the system's translations.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));

    ConfWidgetLanguage::installTranslator("de-de");
    QCOMPARE(changes.count(), 1);

    ConfWidgetLanguage::installTranslator("en-us");
    QCOMPARE(changes.count(), 2);
    QCOMPARE(QCoreApplication::translate("QObject", "Pin"), QString("Pin"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));

    ConfWidgetLanguage::installTranslator("xx-yy");
    QCOMPARE(QCoreApplication::translate("QObject", "Pin"), QString("Xx-Pin"));

    // Not among the translation files: the source language.
    ConfWidgetLanguage::installTranslator("ja-jp");
    QCOMPARE(qApp->property("AppLanguage").toString(), QString("en-us"));
    QCOMPARE(QCoreApplication::translate("QObject", "Pin"), QString("Pin"));
}

void TestConfKinds::languageRowKeepsCodes()
{
    m_text = "xx-yy";
    ConfItem *item = m_registry->addConfLanguage("Language", &m_text, "General", "Language", QString());
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    QComboBox *box = static_cast<ConfWidgetLanguage *>(row.get())->comboBox();
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemText(0), QString("Follow the system"));
    QCOMPARE(box->currentData().toString(), QString("xx-yy"));
    QCOMPARE(box->currentText(), QString("xx-yy"));
    box->setCurrentIndex(2);
    QCOMPARE(m_text, QString("de-de"));
    QCOMPARE(qApp->property("AppLanguage").toString(), QString("de-de"));
    box->setCurrentIndex(1);
    QCOMPARE(qApp->property("AppLanguage").toString(), QString("en-us"));
}

void TestConfKinds::languageItemFollowsLoad()
{
    QSignalSpy changes(KvConfManage::instance(), &KvConfManage::sigLanguageChange);
    KvConfManage empty;
    empty.runAfterLoadFromFile();
    QCOMPARE(changes.count(), 0);

    m_text = "en-us";
    ConfWidgetLanguage::installTranslator("en-us");
    changes.clear();
    m_registry->addConfLanguage("Language", &m_text, "General", "Language", QString());
    m->store.loadConf(jsonObject(R"({"General.Language":{"v":"de-de","t":1800000000}})"), ConfStorage::LoadLocal);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(QCoreApplication::translate("QObject", "Pin"), QString("Anheften"));
    m_registry->runAfterLoadFromFile();
    QCOMPARE(changes.count(), 1);
    ConfWidgetLanguage::installTranslator("en-us");
}

void TestConfKinds::mouseNorm_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("norm");
    QTest::newRow("left click") << 1 << 3;
    QTest::newRow("left double") << 2 << 3;
    QTest::newRow("right") << 4 << 12;
    QTest::newRow("middle double") << 32 << 48;
    QTest::newRow("X1 click stays") << 1024 << 1024;
    QTest::newRow("drag stays") << 128 << 128;
    QTest::newRow("modifier kept") << (0x08000000 | 2) << (0x08000000 | 3);
}

void TestConfKinds::mouseNorm()
{
    QFETCH(int, value);
    QFETCH(int, norm);
    QCOMPARE(ConfWidgetMouseAction::norm(value), norm);
}

void TestConfKinds::mouseStatus_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("modifierRequired");
    QTest::addColumn<int>("chooseGesture");
    QTest::addColumn<QString>("cssClass");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("storedAfter");
    QTest::newRow("none") << 0 << false << -1 << "NoneIcon" << "No set" << 0;
    QTest::newRow("left click alone: shown, not stored") << 4 << false << 1 << "ErrorIcon"
                                                         << "Cannot set left-click separately" << 4;
    QTest::newRow("modifier required") << 0 << true << 3 << "ErrorIcon" << "Auxiliary keys must be set" << 4;
    QTest::newRow("usable") << 0x04000000 << false << 1 << "CorrectIcon" << "" << 0x04000001;
    QTest::newRow("unknown gesture keeps modifiers") << (0x08000000 | 64) << false << -1 << "CorrectIcon" << ""
                                                     << (0x08000000 | 64);
}

void TestConfKinds::mouseStatus()
{
    QFETCH(int, stored);
    QFETCH(bool, modifierRequired);
    QFETCH(int, chooseGesture);
    QFETCH(QString, cssClass);
    QFETCH(QString, toolTip);
    QFETCH(int, storedAfter);
    m_ints[0] = stored;
    ConfItem *item = m_registry->addConfMouseAction("Close", &m_ints[0], 1, "Pin", "CloseAction", QString());
    if (modifierRequired)
        item->params["ModifierRequired"] = true;
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    auto *mouse = static_cast<ConfWidgetMouseAction *>(row.get());
    if (chooseGesture >= 0)
        mouse->gestureList()->setCurrentIndex(chooseGesture);
    if (stored == (0x08000000 | 64))
        QCOMPARE(mouse->gestureList()->currentIndex(), -1);
    QCOMPARE(mouse->statusLabel()->property("class").toString(), cssClass);
    QCOMPARE(mouse->statusLabel()->toolTip(), toolTip);
    QCOMPARE(m_ints[0], storedAfter);
}

void TestConfKinds::mouseGroups_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("conflict");
    const int alt = 0x08000000;
    QTest::newRow("click and double click") << QStringList{"Pin", "Close", ""} << QStringList{"Pin", "Copy", ""}
                                            << (alt | 1) << (alt | 2) << true;
    QTest::newRow("side button click and double") << QStringList{"Pin", "Close", ""} << QStringList{"Pin", "Copy", ""}
                                                  << (alt | 1024) << (alt | 2048) << false;
    QTest::newRow("other page") << QStringList{"Pin", "Close", ""} << QStringList{"Shot", "Copy", ""} << (alt | 4)
                                << (alt | 4) << false;
    QTest::newRow("same sub-group") << QStringList{"Pin", "Mouse", "a"} << QStringList{"Pin", "Mouse", "b"}
                                    << (alt | 4) << (alt | 8) << true;
    QTest::newRow("other sub-group") << QStringList{"Pin", "Mouse", "a"} << QStringList{"Pin", "Other", "b"}
                                     << (alt | 4) << (alt | 4) << false;
}

void TestConfKinds::mouseGroups()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, conflict);
    m_ints[0] = a;
    m_ints[1] = b;
    ConfItem *one = m_registry->addConfMouseAction("First", &m_ints[0], 1, first[0], first[1], first[2]);
    ConfItem *two = m_registry->addConfMouseAction("Second", &m_ints[1], 1, second[0], second[1], second[2]);
    std::unique_ptr<ConfigItemWidget> rowOne(one->widgetFactory(one, &m_page));
    std::unique_ptr<ConfigItemWidget> rowTwo(two->widgetFactory(two, &m_page));
    ConfWidgetMouseAction::refreshAllConflictState();
    auto *mouseOne = static_cast<ConfWidgetMouseAction *>(rowOne.get());
    auto *mouseTwo = static_cast<ConfWidgetMouseAction *>(rowTwo.get());
    QCOMPARE(mouseOne->statusLabel()->toolTip(), conflict ? QString("Conflict with Second") : QString());
    QCOMPARE(mouseTwo->statusLabel()->toolTip(), conflict ? QString("Conflict with First") : QString());
}

void TestConfKinds::mouseThreeWayConflict()
{
    const int alt = 0x08000000;
    ConfItem *items[3];
    std::vector<std::unique_ptr<ConfigItemWidget>> rows;
    const char *labels[3] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        m_ints[i] = alt | 4;
        items[i] = m_registry->addConfMouseAction(labels[i], &m_ints[i], 1, "Pin", labels[i], QString());
        rows.emplace_back(items[i]->widgetFactory(items[i], &m_page));
    }
    ConfWidgetMouseAction::refreshAllConflictState();
    auto status = [&rows](int i) { return static_cast<ConfWidgetMouseAction *>(rows[i].get())->statusLabel()->toolTip(); };
    QCOMPARE(status(0), QString("Conflict with Two"));
    // The first partner moves away: the conflict stays, naming the remaining one.
    static_cast<ConfWidgetMouseAction *>(rows[1].get())->gestureList()->setCurrentIndex(10);
    QCOMPARE(m_ints[1], alt | 16384);
    QCOMPARE(status(0), QString("Conflict with Three"));
    QCOMPARE(status(1), QString());
    rows.clear();
    QVERIFY(ConfWidgetMouseAction::sConflictList.isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestConfKinds test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_confkinds.moc"
