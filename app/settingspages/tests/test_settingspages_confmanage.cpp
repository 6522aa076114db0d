// The "Export/Import" page: the export reminder, export and import of the
// settings file with their failures, and the sync status line, over the
// real settings store with a clock the test sets.

#include "confsync.h"
#include "confwidgetconfigmanage.h"
#include "settingspagestestsupport.h"
#include "zortoastsmessage.h"
#include "zortestfiles.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>

using namespace SettingsPagesTest;
using KvConf::ConfWidgetConfigManage;

namespace {

const QString kMode = QStringLiteral("System.Translate.TranslationMode");
const QString kLocalOnly = QStringLiteral("System.Translate.TranslateKey");
const QString kPageKey = QStringLiteral("Export/Import.Export/Import");

using ZorTestFiles::readAll;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The texts of the toasts shown under the page, then closes them.
QStringList takeToasts(QWidget *page)
{
    QStringList texts;
    for (ZorToastsMessage *toast : page->findChildren<ZorToastsMessage *>()) {
        texts << toast->messageLabel()->text();
        toast->setParent(nullptr);
        toast->deleteLater();
    }
    return texts;
}

} // namespace

class TestSettingsPagesConfManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void reminderShowsOnce();
    void exportWritesTheExportDump();
    void exportFailureIsReported();
    void import_data();
    void import();
    void importKeepsLocalOnlyAndStampsNow();
    void importNeverEmptiesAValue_data();
    void importNeverEmptiesAValue();
    void importRefusesActionWithoutTitle();
    void statusLineFollowsTheSync();
    void notBoldBoxStoresItsSubSetting();

private:
    ConfWidgetConfigManage *openPageRow();

    QTemporaryDir m_dir;
    KvConf::ConfigurationWindow *m_window = nullptr;
};

void TestSettingsPagesConfManage::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    LocalStorage.set(QStringLiteral("ExportConfigNoAsk"), true);
}

void TestSettingsPagesConfManage::init()
{
    ConfWidgetConfigManage::chooseExportPath = [](QWidget *) { return QString(); };
    ConfWidgetConfigManage::chooseImportPath = [](QWidget *) { return QString(); };
}

ConfWidgetConfigManage *TestSettingsPagesConfManage::openPageRow()
{
    m_window = openPage(QStringLiteral("Export/Import"));
    return m_window ? rowFor<ConfWidgetConfigManage>(m_window, kPageKey) : nullptr;
}

void TestSettingsPagesConfManage::reminderShowsOnce()
{
    LocalStorage.remove(QStringLiteral("ExportConfigNoAsk"));
    ConfWidgetConfigManage *page = openPageRow();
    QVERIFY(page);
    const QString text = answerTickingDontAskAgainDuring([page] { page->exportButton()->click(); }).join(QString());
    QVERIFY(text.contains(QStringLiteral("Translation API, Image save path")));
    QVERIFY(LocalStorage.contains(QStringLiteral("ExportConfigNoAsk")));

    // Only the key's presence counts.
    LocalStorage.set(QStringLiteral("ExportConfigNoAsk"), false);
    QCOMPARE(answerDialogsDuring([](QDialog *dialog) { dialog->reject(); }, [page] { page->exportButton()->click(); }), 0);
}

void TestSettingsPagesConfManage::exportWritesTheExportDump()
{
    ConfStorage *store = ConfStorage::instance();
    store->set<int>(kMode, 2);
    store->set<QString>(kLocalOnly, QStringLiteral("secret"));
    ConfWidgetConfigManage *page = openPageRow();
    QVERIFY(page);
    const QString path = m_dir.filePath(QStringLiteral("out.zorconf"));
    ConfWidgetConfigManage::chooseExportPath = [path](QWidget *) { return path; };
    page->exportButton()->click();
    QCOMPARE(takeToasts(page), QStringList{"Export configuration successful"});
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes, QJsonDocument(store->dumpConf(ConfStorage::DumpExport)).toJson(QJsonDocument::Compact));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(object.value(kMode).toObject(), (QJsonObject{{"v", 2}}));
    QVERIFY(!object.contains(kLocalOnly));
}

void TestSettingsPagesConfManage::exportFailureIsReported()
{
    ConfWidgetConfigManage *page = openPageRow();
    QVERIFY(page);
    const QString blocker = m_dir.filePath(QStringLiteral("a-file"));
    QVERIFY(writeFile(blocker, "x"));
    const QString path = blocker + QStringLiteral("/out.zorconf");
    ConfWidgetConfigManage::chooseExportPath = [path](QWidget *) { return path; };
    page->exportButton()->click();
    QCOMPARE(takeToasts(page), QStringList{"Export configuration failed"});
    QVERIFY(!QFile::exists(path));
}

void TestSettingsPagesConfManage::import_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("mode");
    QTest::newRow("object") << QByteArray("{\"System.Translate.TranslationMode\":{\"v\":2}}") << true << 2;
    QTest::newRow("array") << QByteArray("[{\"System.Translate.TranslationMode\":{\"v\":2}}]") << false << 1;
    QTest::newRow("cut at NUL") << QByteArray("{\"System.Translate.TranslationMode\":{\"v\":2}}\0trailing", 56) << true
                                << 2;
    QTest::newRow("17 MiB") << QByteArray("{\"System.Translate.TranslationMode\":{\"v\":2}}")
                                   + QByteArray(17 * 1024 * 1024, ' ')
                            << false << 1;
    QTest::newRow("missing file") << QByteArray() << false << 1;
}

void TestSettingsPagesConfManage::import()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(int, mode);
    ConfStorage *store = ConfStorage::instance();
    store->set<int>(kMode, 1);
    const QString path = m_dir.filePath(QStringLiteral("in.zorconf"));
    QFile::remove(path);
    if (!bytes.isEmpty())
        QVERIFY(writeFile(path, bytes));
    ConfWidgetConfigManage *page = openPageRow();
    QVERIFY(page);
    ConfWidgetConfigManage::chooseImportPath = [path](QWidget *) { return path; };
    page->importButton()->click();
    QCOMPARE(takeToasts(page),
             QStringList{accepted ? "Import configuration successful" : "Import configuration failed"});
    QCOMPARE(store->get<int>(kMode), mode);
    if (accepted) {
        // Written at once, on the settings' writer thread.
        QVERIFY(store->waitUntilSaved(zorTestCeiling(kZorTestWaitMs)));
        QVERIFY(!store->mChanged);
        QCOMPARE(QJsonDocument::fromJson(readAll(store->mLocalSaveFile)).object().value(kMode).toObject().value("v"),
                 QJsonValue(2));
    }
}

void TestSettingsPagesConfManage::importKeepsLocalOnlyAndStampsNow()
{
    ConfStorage *store = ConfStorage::instance();
    store->set<QString>(kLocalOnly, QStringLiteral("mine"));
    store->set<int>(kMode, 1);
    storeClock() = storeClock().addSecs(500);
    const QString path = m_dir.filePath(QStringLiteral("local-only.zorconf"));
    QVERIFY(writeFile(path, QJsonDocument(QJsonObject{{kLocalOnly, QJsonObject{{"v", "theirs"}}},
                                                      {kMode, QJsonObject{{"v", 2}}}})
                                .toJson(QJsonDocument::Compact)));
    QVERIFY(ConfWidgetConfigManage::importFrom(path));
    QCOMPARE(store->get<QString>(kLocalOnly), QString("mine"));
    QCOMPARE(store->get<int>(kMode), 2);
    QCOMPARE(changeTime(kMode), storeClock());
}

void TestSettingsPagesConfManage::importNeverEmptiesAValue_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("empty entry") << QByteArray("{}");
    QTest::newRow("newer time, no value") << QByteArray(R"({"t":253402300799})");
}

void TestSettingsPagesConfManage::importNeverEmptiesAValue()
{
    QFETCH(QByteArray, entry);
    ConfStorage *store = ConfStorage::instance();
    store->set<int>(kMode, 2);
    const QDateTime changed = changeTime(kMode);
    storeClock() = storeClock().addSecs(500);
    const QString path = m_dir.filePath(QStringLiteral("no-value.zorconf"));
    QVERIFY(writeFile(path, "{\"" + kMode.toUtf8() + "\":" + entry + "}"));
    QVERIFY(ConfWidgetConfigManage::importFrom(path));
    QCOMPARE(store->get<int>(kMode), 2);
    QCOMPARE(changeTime(kMode), changed);
}

void TestSettingsPagesConfManage::importRefusesActionWithoutTitle()
{
    // An action record the action list cannot take would replace the user's
    // action now and be dropped at the next start: the import refuses it.
    ConfStorage *store = ConfStorage::instance();
    const QString mine = QStringLiteral("Action.mine");
    const QJsonObject record{{"title", "mine"}, {"shortCut", ""}, {"script", "zorbel.pin()"}, {"index", 60}};
    store->createDynamicConf(mine, record, nullptr);
    QVERIFY(store->mConfValues.contains(mine));
    storeClock() = storeClock().addSecs(500);
    const QJsonObject untitled{{"shortCut", ""}, {"script", "zorbel.screenShot()"}, {"index", 61}};
    const QString path = m_dir.filePath(QStringLiteral("untitled.zorconf"));
    QVERIFY(writeFile(path, QJsonDocument(QJsonObject{{mine, QJsonObject{{"v", untitled}}},
                                                      {"Action.untitled", QJsonObject{{"v", untitled}}}})
                                .toJson(QJsonDocument::Compact)));
    QVERIFY(ConfWidgetConfigManage::importFrom(path));
    QCOMPARE(store->get<QJsonObject>(mine).value("title").toString(), QString("mine"));
    // Written on the settings' writer thread.
    QVERIFY(store->waitUntilSaved(zorTestCeiling(kZorTestWaitMs)));
    const QJsonObject saved = QJsonDocument::fromJson(readAll(store->mLocalSaveFile)).object();
    QCOMPARE(saved.value(mine).toObject().value("v").toObject().value("title").toString(), QString("mine"));
    QVERIFY(!saved.contains("Action.untitled"));
    QVERIFY(!store->mConfMetas.contains("Action.untitled"));
}

void TestSettingsPagesConfManage::statusLineFollowsTheSync()
{
    ConfWidgetConfigManage *page = openPageRow();
    QVERIFY(page);
    ConfSync *sync = ConfSync::instance();
    QVERIFY(!sync->lastSyncTime().isValid());
    QVERIFY(page->stateLabel()->isHidden());
    QCOMPARE(page->syncButton()->text(), QString("Sync"));
    QVERIFY(page->syncButton()->isEnabled());
    // No account service here: the sync ends in its failure path.
    page->syncButton()->click();
    ZOR_TRY_COMPARE(sync->state(), ConfSync::Idle);
    QVERIFY(!page->stateLabel()->isHidden());
    QVERIFY(page->stateLabel()->text().startsWith(QStringLiteral("Last sync failed at: ")));
    QVERIFY(page->stateLabel()->text().contains(sync->lastSyncTime().toString("yyyy-MM-dd hh:mm:ss")));
}

void TestSettingsPagesConfManage::notBoldBoxStoresItsSubSetting()
{
    ConfWidgetConfigManage *page = openPageRow();
    QVERIFY(page);
    auto *box = page->findChild<QCheckBox *>(QStringLiteral("chkNonDefaultConfigItemsFontNotBold"));
    QVERIFY(box);
    box->click();
    QCOMPARE(gSet.nonDefaultConfigItemsFontNotBold, box->isChecked());
    QCOMPARE(KvConf::ConfigItemWidget::isChangedLabelBoldEnabled(), !box->isChecked());
    box->click();
    QVERIFY(!gSet.nonDefaultConfigItemsFontNotBold);
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesConfManage)

#include "test_settingspages_confmanage.moc"
