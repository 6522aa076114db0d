#include "zortrack.h"

#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtTest>

class TestZorTrack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void eventBeforeInitIsNotSent();
    void bodies_data();
    void bodies();
    void statisticsHeaders();
    void switchOffSendsNothing();
    void pauseAfterFailure();
    void regionChangeSwitchesHostOnly();
    void profileIdIsStable();
    void userAgent_data();
    void userAgent();

private:
    // A client initialised against the local servers.
    void initTrack(ZorTrack &track);
    QJsonObject waitBody(ZorTestHttpServer &server, int count);

    ZorTestHttpServer m_intl;
    ZorTestHttpServer m_cn;
    bool m_switch = true;
    qint64 m_now = 1000000;
};

void TestZorTrack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(getAppRootPath("LocalStorage.data"));
    QVERIFY(m_intl.listen());
    QVERIFY(m_cn.listen());
    qputenv("ZORBEL_STAT_INTL_URL", m_intl.url().toUtf8());
    qputenv("ZORBEL_STAT_CN_URL", m_cn.url().toUtf8());
    QCoreApplication::setApplicationVersion("3.1.4");
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

void TestZorTrack::init()
{
    m_switch = true;
    m_intl.clearRequests();
    m_cn.clearRequests();
    m_intl.setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}"); });
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

void TestZorTrack::initTrack(ZorTrack &track)
{
    track.setClock([this] { return m_now; });
    track.init({&m_switch});
}

QJsonObject TestZorTrack::waitBody(ZorTestHttpServer &server, int count)
{
    if (!QTest::qWaitFor([&] { return server.requests().size() >= count; }, 10000))
        return {};
    return QJsonDocument::fromJson(server.requests().at(count - 1).body).object();
}

void TestZorTrack::eventBeforeInitIsNotSent()
{
    ZorTrack track;
    QTest::ignoreMessage(QtWarningMsg, "ZorTrack is not inited yet. Event not tracked. Launch");
    track.trackEvent("Launch", {});
    track.identifier({{"os", "linux"}});
    // A pause: nothing is sent before the tracker is set up.
    zorTestPause(100);
    QCOMPARE(m_intl.requests().size(), 0);
}

void TestZorTrack::bodies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("expected");
    const QString id = ZorTrack().getProfileID();
    QTest::newRow("event gets version")
        << "event"
        << QJsonObject{{"type", "track"},
                       {"payload", QJsonObject{{"name", "AppStart"},
                                               {"properties", QJsonObject{{"mode", "tray"}, {"version", "3.1.4"}}},
                                               {"profileId", id}}}};
    QTest::newRow("own version kept")
        << "eventWithVersion"
        << QJsonObject{{"type", "track"},
                       {"payload", QJsonObject{{"name", "AppStart"},
                                               {"properties", QJsonObject{{"version", "9"}}},
                                               {"profileId", id}}}};
    QTest::newRow("failure with action")
        << "failure"
        << QJsonObject{{"type", "track"},
                       {"payload", QJsonObject{{"name", "FeatureFailed"},
                                               {"properties", QJsonObject{{"feature", "Save"},
                                                                          {"reason", "save_failed"},
                                                                          {"action", "QuickSave"},
                                                                          {"version", "3.1.4"}}},
                                               {"profileId", id}}}};
    QTest::newRow("failure without action")
        << "failureNoAction"
        << QJsonObject{{"type", "track"},
                       {"payload", QJsonObject{{"name", "FeatureFailed"},
                                               {"properties", QJsonObject{{"feature", "Print"},
                                                                          {"reason", "print_failed"},
                                                                          {"version", "3.1.4"}}},
                                               {"profileId", id}}}};
    QTest::newRow("identify unchanged")
        << "identify"
        << QJsonObject{{"type", "identify"},
                       {"payload", QJsonObject{{"properties", QJsonObject{{"os", "linux"}}}, {"profileId", id}}}};
}

void TestZorTrack::bodies()
{
    QFETCH(QString, kind);
    QFETCH(QJsonObject, expected);
    ZorTrack track;
    initTrack(track);
    if (kind == "event")
        track.trackEvent("AppStart", {{"mode", "tray"}});
    else if (kind == "eventWithVersion")
        track.trackEvent("AppStart", {{"version", "9"}});
    else if (kind == "failure")
        track.trackFailure("Save", "save_failed", "QuickSave");
    else if (kind == "failureNoAction")
        track.trackFailure("Print", "print_failed");
    else
        track.identifier({{"os", "linux"}});
    QCOMPARE(waitBody(m_intl, 1), expected);
    const ZorTestHttpRequest request = m_intl.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/api/track"));
    // Compact JSON on the wire.
    QVERIFY(!request.body.contains(' ') && !request.body.contains('\n'));
}

void TestZorTrack::statisticsHeaders()
{
    ZorTrack track;
    initTrack(track);
    track.trackEvent("AppStart", {});
    QVERIFY(!waitBody(m_intl, 1).isEmpty());
    const ZorTestHttpRequest request = m_intl.requests().first();
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                .match(QString::fromLatin1(request.header("openpanel-client-id")))
                .hasMatch());
    QVERIFY(request.header("origin").startsWith("https://"));
    QVERIFY(request.header("user-agent").startsWith("Mozilla/5.0 (X11; Linux "));
    QVERIFY(ZorNetwork::instance()->hasEndpoint("ZorTrackAPI"));
}

void TestZorTrack::switchOffSendsNothing()
{
    ZorTrack track;
    initTrack(track);
    m_switch = false;
    track.trackEvent("AppStart", {});
    track.trackFailure("Save", "save_failed");
    track.identifier({});
    // A pause: nothing is sent while tracking is switched off.
    zorTestPause(100);
    QCOMPARE(m_intl.requests().size(), 0);
    m_switch = true;
    track.trackEvent("AppStart", {});
    QVERIFY(!waitBody(m_intl, 1).isEmpty());
}

void TestZorTrack::pauseAfterFailure()
{
    ZorTrack track;
    initTrack(track);
    m_intl.setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}", 500); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ZorTrack network error occurred: charSize=\\d+ textHash="));
    track.trackEvent("First", {});
    ZOR_TRY_COMPARE(track.lastErrorTime(), m_now);
    m_intl.setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}"); });
    const qint64 failedAt = m_now;
    m_now = failedAt + ZorTrack::kPauseAfterErrorMs - 1;
    track.trackEvent("Dropped", {});
    // A pause: nothing is sent within the pause after a failure.
    zorTestPause(100);
    QCOMPARE(m_intl.requests().size(), 1);
    m_now = failedAt + ZorTrack::kPauseAfterErrorMs;
    track.trackEvent("Sent", {});
    QCOMPARE(waitBody(m_intl, 2).value("payload").toObject().value("name").toString(), QString("Sent"));
    m_now = failedAt;
}

void TestZorTrack::regionChangeSwitchesHostOnly()
{
    ZorTrack track;
    initTrack(track);
    const QMap<QString, QString> headers = track.requestHeaders();
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    track.trackEvent("AppStart", {});
    QVERIFY(!waitBody(m_cn, 1).isEmpty());
    QCOMPARE(m_intl.requests().size(), 0);
    QCOMPARE(track.requestHeaders(), headers);
    QCOMPARE(QString::fromUtf8(m_cn.requests().first().header("openpanel-client-id")),
             headers.value("openpanel-client-id"));
}

void TestZorTrack::profileIdIsStable()
{
    const QString id = ZorTrack().getProfileID();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());
    QCOMPARE(LocalStorage.get("ZorTrack_RandomID").toString(), id);
    QCOMPARE(ZorTrack().getProfileID(), id);
}

void TestZorTrack::userAgent_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("micro");
    QTest::addColumn<QString>("expected");
    const QString chrome = " AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36";
    QTest::newRow("linux x86_64") << "linux" << "x86_64" << 6 << 1 << 0
                                  << "Mozilla/5.0 (X11; Linux x86_64)" + chrome;
    QTest::newRow("linux arm64 as reported") << "linux" << "arm64" << 6 << 1 << 0
                                             << "Mozilla/5.0 (X11; Linux arm64)" + chrome;
    QTest::newRow("mac on arm names Intel") << "darwin" << "arm64" << 14 << 5 << 0
                                            << "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 "
                                               "(KHTML, like Gecko) Version/18.1 Safari/605.1.15";
    QTest::newRow("windows 11") << "winnt" << "x86_64" << 10 << 0 << 22631
                                << "Mozilla/5.0 (Windows NT 11.0; Win64; x64)" + chrome + " Edg/131.0.0.0";
    QTest::newRow("windows 10") << "winnt" << "x86_64" << 10 << 0 << 19045
                                << "Mozilla/5.0 (Windows NT 10.0; Win64; x64)" + chrome + " Edg/131.0.0.0";
    QTest::newRow("windows 8.1 arm") << "winnt" << "aarch64" << 6 << 3 << 9600
                                     << "Mozilla/5.0 (Windows NT 6.3; Win64; ARM64)" + chrome + " Edg/131.0.0.0";
    QTest::newRow("other kernel") << "freebsd" << "i686" << 14 << 0 << 0
                                  << "Mozilla/5.0 (freebsd; Win64; x86)" + chrome;
}

void TestZorTrack::userAgent()
{
    QFETCH(QString, kernel);
    QFETCH(QString, cpu);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, micro);
    QFETCH(QString, expected);
    QCOMPARE(ZorTrack::browserUserAgent(kernel, cpu, major, minor, micro), expected);
}

QTEST_GUILESS_MAIN(TestZorTrack)
#include "test_zortrack.moc"
