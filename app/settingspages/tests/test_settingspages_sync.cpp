// Settings cloud sync against a local account service: the merge by change
// time in both directions, the states a sync runs through and what starts
// one, over the real settings store with a clock the test sets.

#include "confsync.h"
#include "settingspagestestsupport.h"
#include "zoractionapproval.h"
#include "zorbelaction.h"
#include "zorauth.h"
#include "zorauthapplication.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace SettingsPagesTest;
using ZorAuth::Application;

namespace {

const QString kMode = QStringLiteral("System.Translate.TranslationMode");
const QString kLocalOnly = QStringLiteral("System.Translate.TranslateKey");
const QString kPlatform = QStringLiteral("System.Update.UpgradeMode");

void setClock(qint64 seconds) { storeClock() = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

QString isoIn(qint64 seconds) { return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs); }

QJsonObject actionRecord(const QString &title, const QString &script)
{
    return {{"title", title}, {"shortCut", "Ctrl+Alt+7"}, {"script", script}, {"type", 256}, {"index", 50}};
}

} // namespace

class TestSettingsPagesSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void merge_data();
    void merge();
    void localOnlyNeverTravels();
    void platformSuffixes();
    void userAddedEntriesBothWays();
    void contentNotAnObjectPushesEverything();
    void pulledEntriesReachTheFile();
    void pulledActionDoesNotRunUnapproved();
    void entryWithoutTimeIsIgnored_data();
    void entryWithoutTimeIsIgnored();

    void invalidReplies_data();
    void invalidReplies();
    void replyErrorEndsIdleWithText();
    void userInfoTrigger();
    void signedOut();
    void timerStep();
    void syncWhilePullingDoesNothing();

private:
    bool signIn(const QString &hash = QStringLiteral("hash-1"));
    // Everything the store holds, as the account's copy, so that only the
    // entries a test adds can travel.
    QJsonObject accountCopy() const;
    void pullReplyWith(const QJsonObject &content);
    bool runSync(ConfSync &sync);
    QList<QJsonObject> pushedContents() const;
    int requestsTo(const QByteArray &path) const;

    QTemporaryDir m_dir;
    ZorTestHttpServer m_server;
    QByteArray m_pullReply;
    int m_pullStatus = 200;
    QByteArray m_pushReply;
    bool m_pullHangs = false;
};

void TestSettingsPagesSync::initTestCase()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorbel-test-bus");
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &request) {
        if (request.path() == "/auth3/config/get") {
            ZorTestHttpResponse response = ZorTestHttpResponse::json(m_pullReply, m_pullStatus);
            response.hang = m_pullHangs;
            return response;
        }
        if (request.path() == "/auth3/config/update")
            return ZorTestHttpResponse::json(m_pushReply);
        return ZorTestHttpResponse::json("{\"userId\":\"u-1\",\"nickName\":\"Tester\",\"config_hash\":\"hash-2\"}");
    });
    const QString base = m_server.url();
    ZorNetwork::instance()->registerVariableCallback(
        "API_ENDPOINT", [base](const QString &) { return base; }, ZorNetwork::VariableKind::BaseAddress);
    ZorAuth::AuthConfig cn;
    cn.loginDataDir = m_dir.path();
    ZorAuth::AuthConfig intl = cn;
    intl.loginDataName = QStringLiteral("LoginDataG");
    ZorAuth::init(ZorAuth::AuthCallback(), cn, intl);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    ZorActionApproval::setAsker([](const QJsonObject &) { return false; });
}

void TestSettingsPagesSync::init()
{
    QVERIFY(signIn());
    m_server.clearRequests();
    m_pullStatus = 200;
    m_pullHangs = false;
    m_pushReply = "{\"config_hash\":\"hash-after-push\"}";
    pullReplyWith(accountCopy());
    LocalStorage.remove(QStringLiteral("cloudConfHash"));
    LocalStorage.remove(QStringLiteral("localLastConfTime"));
    LocalStorage.remove(QStringLiteral("SyncConfig"));
}

bool TestSettingsPagesSync::signIn(const QString &hash)
{
    const QJsonObject token{{"access", "access-1"},
                            {"accessExpiresAt", isoIn(3600)},
                            {"refresh", "refresh-1"},
                            {"refreshExpiresAt", isoIn(86400)}};
    const QJsonObject user{{"userId", "u-1"}, {"nickName", "Tester"}, {"config_hash", hash}};
    return Application::instance()->onReceiveLoginInfo({{"token", token}, {"userInfo", user}});
}

QJsonObject TestSettingsPagesSync::accountCopy() const
{
    return ConfStorage::instance()->dumpConf(ConfStorage::DumpSync);
}

void TestSettingsPagesSync::pullReplyWith(const QJsonObject &content)
{
    m_pullReply = QJsonDocument(QJsonObject{{"config_hash", "hash-2"}, {"content", content}}).toJson();
}

bool TestSettingsPagesSync::runSync(ConfSync &sync)
{
    sync.sync();
    if (sync.state() == ConfSync::Idle)
        return false;
    return QTest::qWaitFor([&] { return sync.state() == ConfSync::Idle; }, 10000);
}

QList<QJsonObject> TestSettingsPagesSync::pushedContents() const
{
    QList<QJsonObject> contents;
    for (const ZorTestHttpRequest &request : m_server.requests()) {
        if (request.path() == "/auth3/config/update")
            contents.append(QJsonDocument::fromJson(request.body).object().value("content").toObject());
    }
    return contents;
}

int TestSettingsPagesSync::requestsTo(const QByteArray &path) const
{
    int count = 0;
    for (const ZorTestHttpRequest &request : m_server.requests())
        count += request.path() == path;
    return count;
}

void TestSettingsPagesSync::merge_data()
{
    QTest::addColumn<qint64>("accountTime");
    QTest::addColumn<qint64>("localTime");
    QTest::addColumn<int>("value");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("pushed");
    // The local value is 2, the account's 1.
    QTest::newRow("equal times: neither") << qint64(100100) << qint64(100100) << 2 << qint64(100100) << false;
    QTest::newRow("account newer: applied") << qint64(100100) << qint64(100090) << 1 << qint64(100100) << false;
    QTest::newRow("local newer: pushed") << qint64(100090) << qint64(100100) << 2 << qint64(100100) << true;
}

void TestSettingsPagesSync::merge()
{
    QFETCH(qint64, accountTime);
    QFETCH(qint64, localTime);
    QFETCH(int, value);
    QFETCH(qint64, time);
    QFETCH(bool, pushed);
    ConfStorage *store = ConfStorage::instance();
    QVERIFY(store->mConfValues.contains(kMode));
    setClock(localTime);
    store->set<int>(kMode, 2);
    QJsonObject account = accountCopy();
    account.insert(kMode, QJsonObject{{"v", 1}, {"t", accountTime}});
    pullReplyWith(account);

    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QCOMPARE(store->get<int>(kMode), value);
    QCOMPARE(changeTime(kMode).toSecsSinceEpoch(), time);
    const QList<QJsonObject> pushes = pushedContents();
    QCOMPARE(pushes.size(), pushed ? 1 : 0);
    if (pushed) {
        // Only the newer entry, as the store dumps it.
        QCOMPARE(pushes.first().keys(), QStringList{kMode});
        QCOMPARE(pushes.first().value(kMode).toObject(), (QJsonObject{{"v", 2}, {"t", localTime}}));
        QCOMPARE(LocalStorage.get("cloudConfHash").toString(), QString("hash-after-push"));
        QCOMPARE(LocalStorage.get("localLastConfTime").toDateTime(), store->calcLastConfTime());
    } else {
        QVERIFY(!LocalStorage.contains("cloudConfHash"));
    }
    QVERIFY(sync.lastError().isEmpty());
    QVERIFY(sync.lastSyncTime().isValid());
}

void TestSettingsPagesSync::localOnlyNeverTravels()
{
    ConfStorage *store = ConfStorage::instance();
    setClock(100200);
    store->set<QString>(kLocalOnly, QStringLiteral("mine"));
    QJsonObject account = accountCopy();
    account.insert(kLocalOnly, QJsonObject{{"v", "theirs"}, {"t", 999999}});
    pullReplyWith(account);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QCOMPARE(store->get<QString>(kLocalOnly), QString("mine"));
    QVERIFY(pushedContents().isEmpty());
}

void TestSettingsPagesSync::platformSuffixes()
{
    ConfStorage *store = ConfStorage::instance();
    const QJsonObject account = accountCopy();
    setClock(100300);
    store->set<int>(kPlatform, 2);
    QJsonObject withMac = account;
    withMac.insert(kPlatform + QStringLiteral("#s.mac"), QJsonObject{{"v", 0}, {"t", 999999}});
    pullReplyWith(withMac);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QCOMPARE(store->get<int>(kPlatform), 2);
    QCOMPARE(pushedContents().size(), 1);
    QCOMPARE(pushedContents().first().keys(), QStringList{kPlatform + QStringLiteral("#s.linux")});
}

void TestSettingsPagesSync::userAddedEntriesBothWays()
{
    ConfStorage *store = ConfStorage::instance();
    const QString key = QStringLiteral("Action.from account");
    QJsonObject account = accountCopy();
    account.insert(key, QJsonObject{{"v", actionRecord("from account", "zorbel.screenShot()")}, {"t", 100400}});
    pullReplyWith(account);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QVERIFY(store->dumpConf(ConfStorage::DumpSync).contains(key));
    QVERIFY(pushedContents().isEmpty());

    // Removed here: the removal marker goes up with its time.
    m_server.clearRequests();
    setClock(100500);
    store->removeDynamicConf(key);
    pullReplyWith(account);
    QVERIFY(runSync(sync));
    QCOMPARE(pushedContents().size(), 1);
    QCOMPARE(pushedContents().first().value(key).toObject(), (QJsonObject{{"d", 100500}}));

    // Removed in the account later: the pull removes it here and keeps its time.
    const QString other = QStringLiteral("Action.second");
    setClock(100600);
    store->createDynamicConf(other, actionRecord("second", "zorbel.pin()"), nullptr);
    QJsonObject removal = accountCopy();
    removal.insert(other, QJsonObject{{"d", 100700}});
    pullReplyWith(removal);
    m_server.clearRequests();
    QVERIFY(runSync(sync));
    QCOMPARE(store->dumpConf(ConfStorage::DumpSync).value(other).toObject(), (QJsonObject{{"d", 100700}}));
    QVERIFY(pushedContents().isEmpty());
}

void TestSettingsPagesSync::contentNotAnObjectPushesEverything()
{
    ConfStorage *store = ConfStorage::instance();
    setClock(100800);
    store->set<int>(kMode, 1);
    // A newer entry without a value resets the setting.
    QJsonObject account = accountCopy();
    account.insert(kMode, QJsonObject{{"t", 100900}});
    pullReplyWith(account);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QVERIFY(store->isDefault(kMode));

    m_pullReply = "{\"config_hash\":\"h\",\"content\":[1,2]}";
    m_server.clearRequests();
    QVERIFY(runSync(sync));
    QCOMPARE(pushedContents().size(), 1);
    QCOMPARE(pushedContents().first(), store->dumpConf(ConfStorage::DumpSync));
}

void TestSettingsPagesSync::pulledEntriesReachTheFile()
{
    ConfStorage *store = ConfStorage::instance();
    store->saveToLocalConfFile();
    QVERIFY(!store->mChanged);
    QJsonObject account = accountCopy();
    account.insert(kMode, QJsonObject{{"v", 2}, {"t", 101000}});
    pullReplyWith(account);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QCOMPARE(store->get<int>(kMode), 2);
    // The delayed save is pending, and the file takes the pulled value.
    QVERIFY(store->mChanged);
    QVERIFY(store->saveToLocalConfFile());
    QFile file(store->mLocalSaveFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(kMode).toObject().value("v").toInt(), 2);
}

void TestSettingsPagesSync::pulledActionDoesNotRunUnapproved()
{
    const QString touched = m_dir.filePath(QStringLiteral("pulled-ran"));
    const QJsonObject record = actionRecord("pulled", QStringLiteral("zorbel.runSystem(\"touch %1\")").arg(touched));
    QJsonObject account = accountCopy();
    account.insert(QStringLiteral("Action.pulled"), QJsonObject{{"v", record}, {"t", 101100}});
    pullReplyWith(account);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    ZorbelAction *action = ZorbelActionManage::instance()->findActionByConfName(QStringLiteral("Action.pulled"));
    QVERIFY(action);
    // Its hot key runs it only once the user approved it; the user declines.
    int asked = 0;
    ZorActionApproval::setAsker([&asked](const QJsonObject &) { return ++asked, false; });
    action->onTrigger();
    ZOR_TRY_COMPARE(asked, 1);
    // A pause: the declined action runs no command and asks no second time.
    zorTestPause(300);
    ZorActionApproval::setAsker([](const QJsonObject &) { return false; });
    QCOMPARE(asked, 1);
    QVERIFY(!QFile::exists(touched));
}

void TestSettingsPagesSync::entryWithoutTimeIsIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("value without time") << kMode << QByteArray(R"({"v":1})");
    QTest::newRow("empty entry") << kMode << QByteArray("{}");
    QTest::newRow("time as text") << kMode << QByteArray(R"({"t":"999999","v":1})");
    QTest::newRow("action without time") << QStringLiteral("Action.untimed")
                                         << QByteArray(R"json({"v":{"title":"untimed","script":"zorbel.pin()"}})json");
}

void TestSettingsPagesSync::entryWithoutTimeIsIgnored()
{
    // An account entry that does not say when it changed cannot win over
    // anything: it changes nothing here, and what goes back up is the value
    // here with its own time, never a reset.
    QFETCH(QString, key);
    QFETCH(QByteArray, entry);
    ConfStorage *store = ConfStorage::instance();
    setClock(101200);
    store->set<int>(kMode, 2);
    setClock(101300);
    const QJsonObject before = accountCopy();
    QJsonObject account = before;
    account.insert(key, QJsonDocument::fromJson(entry).object());
    pullReplyWith(account);
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QCOMPARE(store->get<int>(kMode), 2);
    QCOMPARE(changeTime(kMode).toSecsSinceEpoch(), qint64(101200));
    QCOMPARE(accountCopy(), before);
    const QList<QJsonObject> pushes = pushedContents();
    QVERIFY(pushes.size() <= 1);
    if (!pushes.isEmpty())
        QCOMPARE(pushes.first(), (QJsonObject{{kMode, QJsonObject{{"v", 2}, {"t", 101200}}}}));
}

void TestSettingsPagesSync::invalidReplies_data()
{
    QTest::addColumn<QByteArray>("pull");
    QTest::addColumn<QByteArray>("push");
    QTest::newRow("pull without hash") << QByteArray("{\"content\":{}}") << QByteArray();
    QTest::newRow("pull without content") << QByteArray("{\"config_hash\":\"h\"}") << QByteArray();
    QTest::newRow("pull not JSON") << QByteArray("<html>") << QByteArray();
    QTest::newRow("push without hash") << QByteArray() << QByteArray("{\"ok\":true}");
}

void TestSettingsPagesSync::invalidReplies()
{
    QFETCH(QByteArray, pull);
    QFETCH(QByteArray, push);
    ConfStorage *store = ConfStorage::instance();
    setClock(101200);
    store->set<int>(kMode, store->get<int>(kMode) == 1 ? 2 : 1);
    if (!pull.isEmpty())
        m_pullReply = pull;
    else
        pullReplyWith(QJsonObject());
    if (!push.isEmpty())
        m_pushReply = push;
    ConfSync sync(nullptr);
    QVERIFY(runSync(sync));
    QCOMPARE(sync.lastError(), QString("Invalid response"));
    QVERIFY(sync.lastSyncTime().isValid());
    QVERIFY(!LocalStorage.contains("cloudConfHash"));
    // Not stuck: the next sync runs.
    pullReplyWith(accountCopy());
    QVERIFY(runSync(sync));
    QVERIFY(sync.lastError().isEmpty());
}

void TestSettingsPagesSync::replyErrorEndsIdleWithText()
{
    m_pullStatus = 500;
    ConfSync sync(nullptr);
    QSignalSpy states(&sync, &ConfSync::stateChanged);
    QVERIFY(runSync(sync));
    QVERIFY(!sync.lastError().isEmpty());
    QVERIFY(sync.lastSyncTime().isValid());
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.at(0).at(0).value<ConfSync::ConfSyncState>(), ConfSync::Pulling);
    QCOMPARE(states.at(1).at(0).value<ConfSync::ConfSyncState>(), ConfSync::Idle);
}

void TestSettingsPagesSync::userInfoTrigger()
{
    ConfSync sync(nullptr);
    LocalStorage.set("cloudConfHash", "hash-1");
    sync.onMemberInfoChanged();
    QCOMPARE(sync.state(), ConfSync::Idle);
    LocalStorage.set("cloudConfHash", "other");
    sync.onMemberInfoChanged();
    QCOMPARE(sync.state(), ConfSync::Pulling);
    ZOR_TRY_COMPARE(sync.state(), ConfSync::Idle);
    // Automatic sync off: nothing.
    LocalStorage.set("SyncConfig", false);
    sync.onMemberInfoChanged();
    QCOMPARE(sync.state(), ConfSync::Idle);
}

void TestSettingsPagesSync::signedOut()
{
    Application::instance()->clearLoginInfo();
    ConfSync sync(nullptr);
    sync.onMemberInfoChanged();
    setClock(101300);
    ConfStorage::instance()->set<int>(kMode, 2);
    sync.onTimerTask();
    QCOMPARE(sync.state(), ConfSync::Idle);
    QVERIFY(runSync(sync));
    QVERIFY(!sync.lastError().isEmpty());
    QCOMPARE(requestsTo("/auth3/config/get"), 0);
}

void TestSettingsPagesSync::timerStep()
{
    ConfStorage *store = ConfStorage::instance();
    ConfSync sync(nullptr);
    LocalStorage.set("localLastConfTime", store->calcLastConfTime());
    sync.onTimerTask();
    QCOMPARE(sync.state(), ConfSync::Idle);

    setClock(101400);
    store->set<int>(kMode, store->get<int>(kMode) == 1 ? 2 : 1);
    QVERIFY(store->mChanged);
    sync.onTimerTask();
    QCOMPARE(sync.state(), ConfSync::Pulling);
    QVERIFY(!store->mChanged);
    ZOR_TRY_COMPARE(sync.state(), ConfSync::Idle);
    QCOMPARE(requestsTo("/auth3/config/get"), 1);
}

void TestSettingsPagesSync::syncWhilePullingDoesNothing()
{
    m_pullHangs = true;
    ConfSync sync(nullptr);
    sync.sync();
    ZOR_TRY_COMPARE(requestsTo("/auth3/config/get"), 1);
    sync.sync();
    sync.onMemberInfoChanged();
    // A pause: neither starts a second pull.
    zorTestPause(300);
    QCOMPARE(requestsTo("/auth3/config/get"), 1);
    QCOMPARE(sync.state(), ConfSync::Pulling);
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesSync)

#include "test_settingspages_sync.moc"
