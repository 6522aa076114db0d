// A signed-in user's settings travel with the running Zorbel: at start it
// fetches the user information, pulls the account's copy and pushes back
// exactly the entries newer on this machine; on the "Export/Import" page
// "Sync now" pulls once more and "Export Configuration" writes a file that
// holds the export dump and that another machine imports.

#include "confsync.h"
#include "confwidgetconfigmanage.h"
#include "settingspagesx11support.h"
#include "zorsignedinstores.h"
#include "zortesthttpserver.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QSettings>

using namespace SettingsPagesTest;
using namespace SettingsPagesX11;

namespace {

const QString kMode = QStringLiteral("System.Translate.TranslationMode");
const QString kMixing = QStringLiteral("Built-in Shortcut.MixingKeypadMainKeyboard");

QString requestList(const ZorTestHttpServer &server)
{
    QStringList paths;
    for (const ZorTestHttpRequest &request : server.requests())
        paths << QString::fromLatin1(request.method + ' ' + request.path());
    return paths.join(QLatin1String(", "));
}

int countRequests(const ZorTestHttpServer &server, const QByteArray &path)
{
    int count = 0;
    for (const ZorTestHttpRequest &request : server.requests())
        count += request.path() == path;
    return count;
}

} // namespace

class TestSettingsSyncX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void syncsAndExports();

private:
    QTemporaryDir m_replicaHome;
};

void TestSettingsSyncX11::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    declareSettings(m_replicaHome.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsSyncX11::syncsAndExports()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Here: the translation mode changed an hour ago; in the account: an
    // older mode and a newer keypad setting.
    const QJsonObject local{{kMode, QJsonObject{{"v", 2}, {"t", now - 3600}}},
                            {kMixing, QJsonObject{{"v", true}, {"t", now - 7200}}}};
    const QJsonObject account{{kMode, QJsonObject{{"v", 1}, {"t", now - 86400}}},
                              {kMixing, QJsonObject{{"v", false}, {"t", now - 60}}}};
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([account](const ZorTestHttpRequest &request) {
        if (request.path() == "/auth3/config/get")
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"config_hash", "account-1"}, {"content", account}}).toJson());
        if (request.path() == "/auth3/config/update")
            return ZorTestHttpResponse::json("{\"config_hash\":\"account-2\"}");
        if (request.path() == "/auth3/info/userinfo")
            return ZorTestHttpResponse::json(
                "{\"userId\":\"u-sync\",\"nickName\":\"Sync Tester\",\"config_hash\":\"account-1\"}");
        return ZorTestHttpResponse::json("{}");
    });
    qputenv("ZORBEL_API_CN_URL", server.url().toUtf8());
    qputenv("ZORBEL_API_INTL_URL", server.url().toUtf8());

    RunningZorbel zorbel;
    PatternWindow screen(display);
    const QRect real = startOnPage(zorbel, screen, QStringLiteral("Export/Import"),
                                   QJsonDocument(local).toJson(QJsonDocument::Compact), ZorSignedIn::loginStoreFiles(QJsonObject{{"userId", "u-sync"}, {"nickName", "Sync Tester"}}),
                                   QVariantMap{{QStringLiteral("ExportConfigNoAsk"), true}});
    QVERIFY2(!real.isEmpty(), qPrintable(zorbel.log()));

    // At start: user information, one pull, one push of the newer entries.
    const bool arrived = QTest::qWaitFor([&] { return countRequests(server, "/auth3/config/update") == 1; }, 30000);
    if (!arrived) {
        QFile programLog(artifactPath(QStringLiteral("settings-sync-e2e-program.log")));
        if (programLog.open(QIODevice::WriteOnly))
            programLog.write(zorbel.log(-1).toUtf8());
    }
    QVERIFY2(arrived, qPrintable(requestList(server) + QLatin1Char('\n') + zorbel.log()));
    QStringList order;
    QJsonObject pushed;
    for (const ZorTestHttpRequest &request : server.requests()) {
        order << QString::fromLatin1(request.path());
        if (request.path() == "/auth3/config/update")
            pushed = QJsonDocument::fromJson(request.body).object().value("content").toObject();
    }
    QVERIFY2(order.indexOf("/auth3/info/userinfo") >= 0
                 && order.indexOf("/auth3/info/userinfo") < order.indexOf("/auth3/config/get")
                 && order.indexOf("/auth3/config/get") < order.indexOf("/auth3/config/update"),
             qPrintable(order.join(' ')));
    QCOMPARE(pushed.value(kMode).toObject(), local.value(kMode).toObject());
    QVERIFY(!pushed.contains(kMixing));
    for (auto it = pushed.constBegin(); it != pushed.constEnd(); ++it)
        QVERIFY2(ConfSync::entryTime(it.value()) > ConfSync::entryTime(account.value(it.key())), qPrintable(it.key()));
    const QString localStore = zorbel.home() + QStringLiteral("/data/Zorbel/LocalStorage.data");
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return QSettings(localStore, QSettings::IniFormat).value("cloudConfHash").toString()
                         == QLatin1String("account-2");
                 },
                 15000),
             qPrintable(zorbel.log()));

    // The page's buttons, from the same page built here.
    KvConf::ConfigurationWindow *replica = replicaAt(QStringLiteral("Export/Import"), real.size());
    auto *page = rowFor<KvConf::ConfWidgetConfigManage>(replica, QStringLiteral("Export/Import.Export/Import"));
    QVERIFY(page);
    // The real page shows the result of its start-up sync.
    page->stateLabel()->setText(QStringLiteral("Last sync successful at: 2000-01-01 00:00:00"));
    page->stateLabel()->show();
    QCoreApplication::processEvents();
    const QPoint syncButton = onScreen(page->syncButton(), replica, real);
    const QPoint exportButton = onScreen(page->exportButton(), replica, real);
    replica->hide();
    waitWithEvents(300);

    const int pulls = countRequests(server, "/auth3/config/get");
    click(display, syncButton);
    QVERIFY2(QTest::qWaitFor([&] { return countRequests(server, "/auth3/config/get") == pulls + 1; }, 15000),
             qPrintable(zorbel.log()));
    saveScreen(screen, QStringLiteral("settings-sync-e2e-synced.png"));

    // Export (the reminder was answered for good before).
    const QString target = zorbel.home() + QStringLiteral("/exported.zorconf");
    click(display, exportButton);
    const QString dialog = waitForWindow(display, QStringLiteral("^Export Configuration$"), 15000);
    saveScreen(screen, QStringLiteral("settings-sync-e2e-export-dialog.png"));
    QVERIFY2(!dialog.isEmpty(), qPrintable(zorbel.log()));
    waitWithEvents(500);
    key(display, QStringLiteral("ctrl+a"));
    type(display, target);
    key(display, QStringLiteral("Return"));
    // The file is there once it holds the whole dump.
    QByteArray bytes;
    const auto whole = [&] {
        QFile exported(target);
        bytes = exported.open(QIODevice::ReadOnly) ? exported.readAll() : QByteArray();
        return !QJsonDocument::fromJson(bytes).object().isEmpty();
    };
    ZOR_TRY_VERIFY2(whole(), zorbel.log());

    // The export dump of what the program holds: its settings file, read by
    // the same store here.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(zorbel.home() + "/data/Zorbel/Config/ZorbelConfig.json"); }, 10000));
    QFile settingsFile(zorbel.home() + QStringLiteral("/data/Zorbel/Config/ZorbelConfig.json"));
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    ConfStorage *store = ConfStorage::instance();
    QVERIFY(store->loadConf(QString::fromUtf8(settingsFile.readAll()), ConfStorage::LoadLocal));
    const QJsonObject expected = store->dumpConf(ConfStorage::DumpExport);
    const QJsonObject written = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(written, expected);
    QCOMPARE(bytes, QJsonDocument(written).toJson(QJsonDocument::Compact));
    QCOMPARE(written.value(kMode).toObject(), (QJsonObject{{"v", 2}}));

    // Another machine: a fresh store takes the file.
    store->set<int>(kMode, 1);
    QVERIFY(KvConf::ConfWidgetConfigManage::importFrom(target));
    QCOMPARE(store->get<int>(kMode), 2);
    QVERIFY(zorbel.isRunning());
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsSyncX11)

#include "test_settings_sync_x11.moc"
