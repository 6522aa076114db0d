// Stopping an X server the test started: a real Xvfb ends at once; one that
// takes the first SIGTERM without ending (as an X server that gets it while
// going into its wait) ends on the next; one that never ends of itself is
// killed once the ceiling has passed. Each is stopped on a thread of its own,
// so a stop that hangs fails the row instead of the whole test.

#include "zorprivatexvfb.h"
#include "zortesttime.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

std::atomic<int> gTerms{0};

// A child that ends on its `needed`-th SIGTERM (never with 0); it tells it
// is ready through the pipe once its handler is in place.
pid_t startStubborn(int needed)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        static int s_needed = needed;
        if (needed == 0) {
            signal(SIGTERM, SIG_IGN);
        } else {
            struct sigaction action = {};
            action.sa_handler = [](int) {
                if (++gTerms >= s_needed)
                    _exit(0);
            };
            sigaction(SIGTERM, &action, nullptr);
        }
        const char byte = 1;
        (void)!write(ready[1], &byte, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool told = pid > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return told ? pid : -1;
}

} // namespace

class TestZorStopXServer : public QObject
{
    Q_OBJECT
private slots:
    void realServerEnds();
    void serverEnds_data();
    void serverEnds();
};

void TestZorStopXServer::realServerEnds()
{
    auto server = std::make_unique<ZorPrivateXvfb>();
    QVERIFY(server->start("320x240x24"));
    const pid_t pid = server->pid;
    QElapsedTimer took;
    took.start();
    server.reset();
    QVERIFY2(kill(pid, 0) != 0, "the server is still there");
    QVERIFY2(took.elapsed() < zorTestCeiling(5000), qPrintable(QString::number(took.elapsed())));
}

void TestZorStopXServer::serverEnds_data()
{
    QTest::addColumn<int>("termsNeeded");
    QTest::newRow("the first SIGTERM ends it") << 1;
    QTest::newRow("it slept through the first SIGTERM") << 2;
    QTest::newRow("it ignores SIGTERM") << 0;
}

void TestZorStopXServer::serverEnds()
{
    QFETCH(int, termsNeeded);
    const pid_t pid = startStubborn(termsNeeded);
    QVERIFY(pid > 0);
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        zorStopXServer(pid);
        stopped = true;
    });
    // The stop's own ceiling is 10 s on the scale; a little more for its end.
    const bool ended = QTest::qWaitFor([&] { return stopped.load(); }, zorTestCeiling(15000));
    if (!ended)
        kill(pid, SIGKILL);
    stopper.join();
    QVERIFY2(ended, "the stop did not return");
    // Reaped: nothing is left of the child, not even a zombie.
    QVERIFY(kill(pid, 0) != 0 && errno == ESRCH);
}

QTEST_GUILESS_MAIN(TestZorStopXServer)
#include "test_zorstopxserver.moc"
