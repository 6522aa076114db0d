// The "Network Proxy" row: the system proxy and no proxy are stored at once;
// SOCKS5 and HTTP only after a test connection through a proxy stub on
// 127.0.0.1 passed, and a failed test keeps the previous value.

#include "confwidgetnetworkproxy.h"
#include "settingspagestestsupport.h"
#include "zorcombobox.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

using namespace SettingsPagesTest;
using KvConf::ConfWidgetNetworkProxy;

namespace {

const QString kKey = QStringLiteral("System.Network Proxy.NetworkProxy");

// Answers one HTTP CONNECT or SOCKS5 (no authentication) hand-shake with
// success, as a proxy that reached the target would.
class ProxyStub : public QObject
{
public:
    enum Kind { Connect, Socks5 };

    explicit ProxyStub(Kind kind) : m_kind(kind)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int handshakes = 0;

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (m_kind == Connect) {
            if (buffer.startsWith("CONNECT ") && buffer.contains("\r\n\r\n")) {
                ++handshakes;
                socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
                buffer.clear();
            }
            return;
        }
        if (!m_greeted.contains(socket) && buffer.size() >= 2 && buffer.size() >= 2 + int(quint8(buffer.at(1)))) {
            m_greeted.insert(socket);
            buffer.remove(0, 2 + int(quint8(buffer.at(1))));
            socket->write(QByteArray("\x05\x00", 2));
        }
        if (m_greeted.contains(socket) && buffer.size() >= 10 && buffer.at(0) == 5 && buffer.at(1) == 1) {
            ++handshakes;
            buffer.clear();
            socket->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
        }
    }

    Kind m_kind;
    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_greeted;
};

QJsonObject stored() { return QJsonDocument::fromJson(ConfStorage::instance()->get<QString>(kKey).toUtf8()).object(); }

} // namespace

class TestSettingsPagesProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void immediateTypes_data();
    void immediateTypes();
    void manualTypes_data();
    void manualTypes();
    void storedValues_data();
    void storedValues();

private:
    ConfWidgetNetworkProxy *openRow();

    QTemporaryDir m_dir;
    QTcpServer m_target;
};

void TestSettingsPagesProxy::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    QVERIFY(m_target.listen(QHostAddress::LocalHost));
    ConfWidgetNetworkProxy::setVerifyTarget(QStringLiteral("127.0.0.1"), m_target.serverPort());
}

void TestSettingsPagesProxy::init() { ConfStorage::instance()->setToDefault(kKey, true); }

ConfWidgetNetworkProxy *TestSettingsPagesProxy::openRow()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    return window ? rowFor<ConfWidgetNetworkProxy>(window, kKey) : nullptr;
}

void TestSettingsPagesProxy::immediateTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::newRow("no proxy") << 1 << 2;
    QTest::newRow("system proxy") << 0 << 0;
}

void TestSettingsPagesProxy::immediateTypes()
{
    QFETCH(int, index);
    QFETCH(int, type);
    ConfStorage::instance()->set<QString>(kKey, QStringLiteral("{\"type\":3,\"host\":\"h\",\"port\":8080}"));
    ConfWidgetNetworkProxy *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->typeBox()->currentIndex(), 3);
    QVERIFY(row->hostEdit()->isEnabled());
    row->typeBox()->setCurrentIndex(index);
    QCOMPARE(stored(), (QJsonObject{{"type", type}, {"host", "h"}, {"port", 8080}, {"username", ""}, {"password", ""}}));
    QVERIFY(!row->hostEdit()->isEnabled() && !row->portEdit()->isEnabled() && !row->verifyButton()->isEnabled());
    QVERIFY(row->verifyHint()->isHidden());
}

void TestSettingsPagesProxy::manualTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("SOCKS5 passes") << 2 << 1 << int(ProxyStub::Socks5) << true;
    QTest::newRow("HTTP passes") << 3 << 3 << int(ProxyStub::Connect) << true;
    QTest::newRow("SOCKS5 unreachable") << 2 << 1 << int(ProxyStub::Socks5) << false;
    QTest::newRow("HTTP unreachable") << 3 << 3 << int(ProxyStub::Connect) << false;
}

void TestSettingsPagesProxy::manualTypes()
{
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(bool, reachable);
    ProxyStub stub{ProxyStub::Kind(kind)};
    ConfStorage::instance()->set<QString>(kKey, QStringLiteral("{\"type\":2}"));
    const QJsonObject before = stored();
    ConfWidgetNetworkProxy *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->verifyButton()->text(), QString("Verify")); // the same word before and after
    row->typeBox()->setCurrentIndex(index);
    QVERIFY(!row->verifyHint()->isHidden());
    QCOMPARE(stored(), before);
    const quint16 port = reachable ? stub.port() : ZorTestHttpServer::closedPort();
    row->hostEdit()->setText(QStringLiteral("127.0.0.1"));
    row->portEdit()->setText(QString::number(port));
    QString shown;
    acceptNextDialog(&shown, 15000);
    row->verifyButton()->click();
    QCOMPARE(row->verifyButton()->text(), QString("Verifying..."));
    QVERIFY(!row->verifyButton()->isEnabled());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 15000);
    QCOMPARE(row->verifyButton()->text(), QString("Verify"));
    if (reachable) {
        QVERIFY2(shown.contains(QStringLiteral("Verification passed")), qPrintable(shown));
        QCOMPARE(stub.handshakes, 1);
        QCOMPARE(stored(), (QJsonObject{{"type", type}, {"host", "127.0.0.1"}, {"port", int(port)}, {"username", ""},
                                        {"password", ""}}));
        QVERIFY(row->verifyHint()->isHidden());
    } else {
        QVERIFY2(shown.contains(QStringLiteral("Verification failed:\n")), qPrintable(shown));
        QCOMPARE(stored(), before);
        QVERIFY(!row->verifyHint()->isHidden());
    }
}

void TestSettingsPagesProxy::storedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("port");
    QTest::newRow("not JSON") << "proxy!" << 0 << "";
    QTest::newRow("unknown type") << "{\"type\":7,\"host\":\"h\",\"port\":1}" << 0 << "1";
    QTest::newRow("port 0 shows empty") << "{\"type\":1,\"host\":\"h\",\"port\":0}" << 2 << "";
}

void TestSettingsPagesProxy::storedValues()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, port);
    ConfStorage::instance()->set<QString>(kKey, text);
    ConfWidgetNetworkProxy *row = openRow();
    QVERIFY(row);
    QCOMPARE(row->typeBox()->currentIndex(), index);
    QCOMPARE(row->portEdit()->text(), port);
    // Letters in the port read as 0.
    row->typeBox()->setCurrentIndex(3);
    row->portEdit()->setText(QStringLiteral("abc"));
    QCOMPARE(row->getParams().port, 0);
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesProxy)

#include "test_settingspages_proxy.moc"
