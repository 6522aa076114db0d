// The tests' pause (zorprocesspause.h) on the session's X server: an X
// client stopped inside a server grab is let run on and stopped again
// outside it, so the server answers everyone while the pause holds; one
// that never lets its grab go is left running; a pause that outlasts its
// ceiling lets the process run again; and the process runs again when the
// pause goes. The clients are this program run again as a child.
#include "zorprocesspause.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

#include <thread>

namespace {

const char kClientVariable[] = "ZOR_PROCESSPAUSE_CLIENT";

// A client of the session's server: "idle" holds no grab, "now and then"
// grabs the server for 300 ms of every 400, "for good" keeps its grab.
// Each says "ready" once it is up, and runs until it is ended.
int runClient(const QByteArray &kind)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    if (kind != "idle") {
        xcb_grab_server(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    fputs("ready\n", stdout);
    fflush(stdout);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kind == "now and then" ? 300 : 1000));
        if (kind != "now and then")
            continue;
        xcb_ungrab_server(c);
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xcb_grab_server(c);
        xcb_flush(c);
    }
}

char stateOf(qint64 pid)
{
    return ProcessPause::stateOf(pid_t(pid));
}

class Client
{
public:
    explicit Client(const QByteArray &kind)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kClientVariable), QString::fromLatin1(kind));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
    }
    ~Client()
    {
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.kill();
        m_process.waitForFinished(zorTestCeiling(10000));
    }
    bool ready() { return m_process.waitForReadyRead(zorTestCeiling(10000)) && m_process.readLine() == "ready\n"; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace

class TestZorProcessPause : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverAnswersWhileThePauseHolds_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("holds no grab") << QByteArray("idle") << true;
        QTest::newRow("grabs the server now and then") << QByteArray("now and then") << true;
        QTest::newRow("keeps its grab") << QByteArray("for good") << false;
    }
    void serverAnswersWhileThePauseHolds()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, stopped);
        // The test's own connection, set up before any grab.
        xcb_connection_t *own = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(own));
        auto disconnect = qScopeGuard([own] { xcb_disconnect(own); });
        for (int round = 0; round < 5; ++round) {
            Client client(kind);
            QVERIFY(client.ready());
            {
                // One that keeps its grab is waited for up to the ceiling.
                ProcessPause pause(client.pid(), own, stopped ? -1 : 2000);
                QCOMPARE(pause.stopped(), stopped);
                QCOMPARE(stateOf(client.pid()) == 'T', stopped);
                if (stopped) {
                    QVERIFY2(ProcessPause::roundTrip(own, zorTestCeiling(ProcessPause::kAnswerMs)),
                             "the server is held while the pause holds");
                }
            }
            QVERIFY(stateOf(client.pid()) != 'T');
        }
    }

    void endsAtItsCeiling()
    {
        Client client("idle");
        QVERIFY(client.ready());
        ProcessPause pause(client.pid(), nullptr, 300);
        QVERIFY(pause.stopped());
        QCOMPARE(stateOf(client.pid()), 'T');
        QTRY_VERIFY_WITH_TIMEOUT(pause.outlasted(), zorTestCeiling(10000));
        QTRY_VERIFY_WITH_TIMEOUT(stateOf(client.pid()) != 'T', zorTestCeiling(10000));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kClientVariable))
        return runClient(qgetenv(kClientVariable));
    QCoreApplication app(argc, argv);
    TestZorProcessPause test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorprocesspause.moc"
