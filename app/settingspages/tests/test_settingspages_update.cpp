// The "Upgrade Config" row and the update button: modes and channels as
// stored, the beta confirmation, the develop channel only in developer
// mode, and the button's texts through a check and its results.

#include "confwidgetupdate.h"
#include "settingspagestestsupport.h"
#include "zorcombobox.h"
#include "zortesthttpserver.h"

using namespace SettingsPagesTest;
using KvConf::ConfWidgetUpdate;

namespace {

const QString kMode = QStringLiteral("System.Update.UpgradeMode");
const QString kType = QStringLiteral("System.Update.UpgradeMode.UpgradeType");

} // namespace

class TestSettingsPagesUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void modes();
    void betaNeedsConfirmation_data();
    void betaNeedsConfirmation();
    void developChannelOnlyInDevMode();
    void buttonTexts_data();
    void buttonTexts();

private:
    ConfWidgetUpdate *openRow();

    QTemporaryDir m_dir;
    ZorTestHttpServer m_server;
    int m_mode = 1;
    int m_channel = 0;
};

void TestSettingsPagesUpdate::initTestCase()
{
    QVERIFY(m_server.listen());
    // The update service never answers: the tests give the results.
    m_server.setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    qputenv("ZORBEL_UPDATE_URL", m_server.url().toUtf8());
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    ZorUpgrade::getInstance()->init({&m_mode, &m_channel, nullptr});
}

void TestSettingsPagesUpdate::init()
{
    ConfStorage::instance()->setToDefault(kMode, true);
    ConfStorage::instance()->setToDefault(kType, true);
    LocalStorage.remove(QStringLiteral("DevMode"));
}

ConfWidgetUpdate *TestSettingsPagesUpdate::openRow()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    return window ? rowFor<ConfWidgetUpdate>(window, kMode) : nullptr;
}

void TestSettingsPagesUpdate::modes()
{
    ConfWidgetUpdate *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->modeBox()->count(), 3);
    QCOMPARE(row->modeBox()->currentData().toInt(), 1);
    row->modeBox()->setCurrentIndex(2);
    QCOMPARE(ConfStorage::instance()->get<int>(kMode), 0);
    row->modeBox()->setCurrentIndex(1);
    QCOMPARE(ConfStorage::instance()->get<int>(kMode), 2);
    // Opening writes nothing.
    const QDateTime stamped = changeTime(kMode);
    storeClock() = storeClock().addSecs(10);
    QVERIFY(openRow());
    QCOMPARE(changeTime(kMode), stamped);
}

void TestSettingsPagesUpdate::betaNeedsConfirmation_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("type");
    QTest::newRow("declined") << 0 << 0;
    QTest::newRow("confirmed") << 1 << 1;
}

void TestSettingsPagesUpdate::betaNeedsConfirmation()
{
    QFETCH(int, answer);
    QFETCH(int, type);
    ConfWidgetUpdate *row = openRow();
    QVERIFY(row);
    const QDateTime stamped = changeTime(kType);
    const QStringList said = answerMsgBoxesDuring(answer, [row] { row->channelBox()->setCurrentIndex(1); });
    QCOMPARE(said.size(), 1);
    QVERIFY(said.first().contains(QStringLiteral("beta version may have more problems")));
    QCOMPARE(ConfStorage::instance()->get<int>(kType), type);
    QCOMPARE(row->channelBox()->currentData().toInt(), type);
    if (type == 0)
        QCOMPARE(changeTime(kType), stamped);
    // Back to official asks nothing.
    QCOMPARE(answerMsgBoxesDuring(0, [row] { row->channelBox()->setCurrentIndex(0); }), QStringList());
    QCOMPARE(ConfStorage::instance()->get<int>(kType), 0);
}

void TestSettingsPagesUpdate::developChannelOnlyInDevMode()
{
    ConfStorage::instance()->set<int>(kType, 2);
    ConfWidgetUpdate *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->channelBox()->count(), 2);
    QCOMPARE(ConfStorage::instance()->get<int>(kType), 0);

    // Here "DevMode" counts by its value.
    LocalStorage.set(QStringLiteral("DevMode"), false);
    QCOMPARE(openRow()->channelBox()->count(), 2);
    ConfStorage::instance()->set<int>(kType, 2);
    LocalStorage.set(QStringLiteral("DevMode"), true);
    row = openRow();
    QCOMPARE(row->channelBox()->count(), 3);
    QCOMPARE(row->channelBox()->currentData().toInt(), 2);
    QCOMPARE(ConfStorage::instance()->get<int>(kType), 2);
}

void TestSettingsPagesUpdate::buttonTexts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("latest") << int(ZorUpgrade::NoNewVersion) << "Already the latest version";
    QTest::newRow("new version") << int(ZorUpgrade::NewVersion) << "New version available";
    QTest::newRow("failed") << int(ZorUpgrade::CheckFailed) << "Check for updates";
}

void TestSettingsPagesUpdate::buttonTexts()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    ConfWidgetUpdate *row = openRow();
    QVERIFY(row);
    UpdateButton *button = row->updateButton();
    UpdateButton other;
    QCOMPARE(button->text(), QString("Check for updates"));
    LocalStorage.set(QStringLiteral("SkipUpgradeVersion"), QStringLiteral("9.9.9"));
    // Two checks from the same button: one answer each.
    button->click();
    QCOMPARE(button->text(), QString("Checking..."));
    QVERIFY(!button->isEnabled());
    QVERIFY(other.isEnabled());
    QVERIFY(!LocalStorage.contains(QStringLiteral("SkipUpgradeVersion")));
    const QStringList said = answerMsgBoxesDuring(1, [result] {
        emit ZorUpgrade::getInstance()->sigCheckVersionResult(ZorUpgrade::CheckVersionResult(result));
    });
    QCOMPARE(button->text(), text);
    QVERIFY(button->isEnabled());
    QCOMPARE(said.size(), result == ZorUpgrade::CheckFailed ? 1 : 0);
    // A failed check says in the user's words what it could not do.
    if (!said.isEmpty())
        QVERIFY2(said.first().contains(QLatin1String("could not reach its update service"))
                     && !said.first().contains(QLatin1String("failed")),
                 qPrintable(said.first()));
    // The connection is gone: a later result leaves the text to the state.
    emit ZorUpgrade::getInstance()->sigCheckVersionResult(ZorUpgrade::NoNewVersion);
    QCOMPARE(button->text(), QString("Check for updates"));
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesUpdate)

#include "test_settingspages_update.moc"
