#include "zorbugreport.h"
#include "zordeviceinfo.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

const QByteArray kKey = "0123456789abcdef0123456789abcdef";

// The event JSON of an envelope: the line after the item header "event".
QJsonObject eventOf(const QByteArray &envelope)
{
    const QList<QByteArray> lines = envelope.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].contains("\"type\":\"event\""))
            return QJsonDocument::fromJson(lines[i + 1]).object();
    return {};
}

QJsonObject exceptionOf(const QJsonObject &event)
{
    return event.value("exception").toObject().value("values").toArray().at(0).toObject();
}

QStringList g_messages;
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    g_messages << QStringLiteral("%1 %2").arg(type == QtWarningMsg ? "W" : type == QtInfoMsg ? "I" : "D", message);
}

} // namespace

class TestZorBugReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void handlerNotFoundKeepsReportingOff();
    void withoutUploadNothingIsSent();
    void uploadSendsEvents();
    void endpointFailuresAreLogged_data();
    void endpointFailuresAreLogged();
    void kitStartFailure_data();
    void kitStartFailure();
    void loggerBridge_data();
    void loggerBridge();

private:
    void useHandler(const QString &path);
    QString m_handler;
    QTemporaryDir m_dir;
    ZorTestHttpServer *m_server = nullptr;
};

void TestZorBugReport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));
    LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    m_handler = m_dir.filePath(QStringLiteral("crashpad_handler"));
    QFile handler(m_handler);
    QVERIFY(handler.open(QIODevice::WriteOnly));
}

void TestZorBugReport::init()
{
    m_server = new ZorTestHttpServer;
    QVERIFY(m_server->listen());
    qputenv("ZORBEL_CRASHREPORT_URL", QByteArray("http://" + kKey + "@127.0.0.1:")
                                          + QByteArray::number(m_server->port()) + "/42");
}

void TestZorBugReport::cleanup()
{
    qInstallMessageHandler(nullptr);
    ZorBugReportDetail::shutdown();
    ZorBugReportDetail::setHandlerLookupForTests({});
    qunsetenv("ZORBEL_CRASHREPORT_URL");
    delete m_server;
    m_server = nullptr;
}

void TestZorBugReport::useHandler(const QString &path)
{
    ZorBugReportDetail::setHandlerLookupForTests([path] { return path; });
}

void TestZorBugReport::handlerNotFoundKeepsReportingOff()
{
    const QString crashpad = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                 .filePath(QStringLiteral("Crashpad"));
    QDir(crashpad).removeRecursively();
    QTest::ignoreMessage(QtInfoMsg, "[ZorBugReport::InitBugReport] Bug report enabled, upload: true");
    QTest::ignoreMessage(QtWarningMsg, "Can't find HelpersProgram crashpad_handler");
    QTest::ignoreMessage(QtWarningMsg, "[ZorBugReport::InitBugReport] Crashpad handler not found, bug report disabled");
    InitBugReport(true);
    QVERIFY(!ZorBugReportDetail::isStarted());
    QVERIFY(!QFileInfo::exists(crashpad)); // the kit was never configured
    sendErrorLogToBugReport("while off");
    sendExceptionToBugReport(std::runtime_error("while off"));

    // The first request the endpoint sees is the one sent after a real start.
    useHandler(m_handler);
    InitBugReport(true);
    QVERIFY(ZorBugReportDetail::isStarted());
    sendErrorLogToBugReport("after start");
    QSignalSpy spy(m_server, &ZorTestHttpServer::requestReceived);
    QVERIFY(spy.wait(zorTestCeiling(15000)));
    QCOMPARE(exceptionOf(eventOf(m_server->requests().first().body)).value("value").toString(),
             QStringLiteral("after start"));
}

void TestZorBugReport::withoutUploadNothingIsSent()
{
    useHandler(m_handler);
    InitBugReport(false);
    QVERIFY(ZorBugReportDetail::isStarted());
    QVERIFY(!ZorBugReportDetail::isUploading());
    sendErrorLogToBugReport("not uploaded");

    InitBugReport(true);
    QVERIFY(ZorBugReportDetail::isUploading());
    sendErrorLogToBugReport("uploaded");
    QSignalSpy spy(m_server, &ZorTestHttpServer::requestReceived);
    QVERIFY(spy.wait(zorTestCeiling(15000)));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(exceptionOf(eventOf(m_server->requests().first().body)).value("value").toString(),
             QStringLiteral("uploaded"));
}

void TestZorBugReport::uploadSendsEvents()
{
    useHandler(m_handler);
    const QString logPath = getAppRootPath(QStringLiteral("zorbel.log"));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("[info] Qt: started\n");
    log.close();
    g_messages.clear();
    qInstallMessageHandler(captureMessages);
    InitBugReport(true);
    qInstallMessageHandler(nullptr);
    QVERIFY(g_messages.contains(QStringLiteral("I [ZorBugReport::InitBugReport] Bug report initialized")));
    QVERIFY(g_messages.filter("[ZorBugReport::AddCrashLogAttachment] Crash log attachment configured: nameHash=")
                .filter("suffix=log")
                .filter("exists: true")
                .size()
            == 1);

    QSignalSpy spy(m_server, &ZorTestHttpServer::requestReceived);
    sendErrorLogToBugReport("disk full");
    QVERIFY(spy.wait(zorTestCeiling(15000)));
    sendExceptionToBugReport(std::runtime_error("bad state"));
    ZOR_TRY_COMPARE(m_server->requests().size(), 2);

    const ZorTestHttpRequest &first = m_server->requests().at(0);
    QCOMPARE(first.requestLine, QByteArray("POST /api/42/envelope/ HTTP/1.1"));
    QVERIFY(first.header("X-Sentry-Auth").startsWith("Sentry sentry_version=7, sentry_key=" + kKey));
    const QJsonObject event = eventOf(first.body);
    QCOMPARE(exceptionOf(event).value("type").toString(), QStringLiteral("Error"));
    QCOMPARE(exceptionOf(event).value("value").toString(), QStringLiteral("disk full"));
    QVERIFY(!exceptionOf(event).value("stacktrace").toObject().value("frames").toArray().isEmpty());
    QCOMPARE(event.value("release").toString(), QStringLiteral("Zorbel@2.5.1"));
    QCOMPARE(event.value("environment").toString(), QStringLiteral("production"));
    QCOMPARE(event.value("user").toObject().value("id").toString(), ZorDeviceInfo::instance()->devID());
    QCOMPARE(event.value("user").toObject().value("ip_address").toString(), QStringLiteral("{{auto}}"));
    QVERIFY(first.body.contains("\"filename\":\"zorbel.log\""));
    QVERIFY(first.body.contains("[info] Qt: started"));

    const QJsonObject second = exceptionOf(eventOf(m_server->requests().at(1).body));
    QCOMPARE(second.value("type").toString(), QStringLiteral("Exception"));
    QCOMPARE(second.value("value").toString(), QStringLiteral("bad state"));
}

void TestZorBugReport::endpointFailuresAreLogged_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server error")
        << true << "W [ZorBugReport::SentryLogger] warning the endpoint refused the event with status 500";
    QTest::newRow("nobody listening") << false << "W [ZorBugReport::SentryLogger] warning sending the event failed: ";
}

void TestZorBugReport::endpointFailuresAreLogged()
{
    QFETCH(bool, reachable);
    QFETCH(QString, expected);
    useHandler(m_handler);
    m_server->setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.status = 500;
        return response;
    });
    if (!reachable) {
        const quint16 port = ZorTestHttpServer::closedPort();
        qputenv("ZORBEL_CRASHREPORT_URL", "http://" + kKey + "@127.0.0.1:" + QByteArray::number(port) + "/42");
    }
    g_messages.clear();
    qInstallMessageHandler(captureMessages);
    InitBugReport(true);
    sendErrorLogToBugReport("x");
    ZOR_TRY_VERIFY(!g_messages.filter(expected).isEmpty());
}

void TestZorBugReport::kitStartFailure_data()
{
    QTest::addColumn<bool>("handlerIsFolder");
    QTest::addColumn<QByteArray>("dsn");
    QTest::addColumn<int>("code");
    QTest::newRow("handler is a folder") << true << QByteArray() << 1;
    QTest::newRow("malformed DSN") << false << QByteArray("ftp://nokey/abc") << 3;
}

void TestZorBugReport::kitStartFailure()
{
    QFETCH(bool, handlerIsFolder);
    QFETCH(QByteArray, dsn);
    QFETCH(int, code);
    useHandler(handlerIsFolder ? m_dir.path() : m_handler);
    if (!dsn.isEmpty())
        qputenv("ZORBEL_CRASHREPORT_URL", dsn);
    g_messages.clear();
    qInstallMessageHandler(captureMessages);
    InitBugReport(true);
    qInstallMessageHandler(nullptr);
    QVERIFY(!ZorBugReportDetail::isStarted());
    QVERIFY(!ZorBugReportDetail::isUploading());
    const QStringList failed = g_messages.filter(
        QStringLiteral("W [ZorBugReport::InitBugReport] sentry_init failed with code: %1 handlerPath: nameHash=")
            .arg(code));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().contains(QStringLiteral("databasePath: nameHash=")));
    QVERIFY(!failed.first().contains(m_dir.path()));
}

void TestZorBugReport::loggerBridge_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("trace") << -2 << "I [ZorBugReport::SentryLogger] trace ";
    QTest::newRow("debug") << -1 << "I [ZorBugReport::SentryLogger] debug ";
    QTest::newRow("info") << 0 << "I [ZorBugReport::SentryLogger] info ";
    QTest::newRow("warning") << 1 << "W [ZorBugReport::SentryLogger] warning ";
    QTest::newRow("error") << 2 << "W [ZorBugReport::SentryLogger] error ";
    QTest::newRow("fatal") << 3 << "W [ZorBugReport::SentryLogger] fatal ";
    QTest::newRow("unknown low") << -7 << "I [ZorBugReport::SentryLogger] unknown ";
    QTest::newRow("unknown high") << 9 << "W [ZorBugReport::SentryLogger] unknown ";
}

void TestZorBugReport::loggerBridge()
{
    QFETCH(int, level);
    QFETCH(QString, prefix);
    g_messages.clear();
    qInstallMessageHandler(captureMessages);
    ZorBugReportDetail::logFromKit(level, "%s=%d", "value", 42);
    const QByteArray longText(5000, 'x');
    ZorBugReportDetail::logFromKit(level, "%s", longText.constData());
    qInstallMessageHandler(nullptr);
    QCOMPARE(g_messages.size(), 2);
    QCOMPARE(g_messages.at(0), prefix + QStringLiteral("value=42"));
    QCOMPARE(g_messages.at(1), prefix + QString(4095, QLatin1Char('x')));
}

QTEST_GUILESS_MAIN(TestZorBugReport)
#include "test_zorbugreport.moc"
