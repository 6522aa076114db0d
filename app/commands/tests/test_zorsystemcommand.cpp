// An outside program run to its end with the event loop going on: every
// way it can end (by itself, not starting, past the wait, writing too much
// on either stream, the application quitting), what is kept of its output,
// and that a stopped program's pipeline goes with it.

#include "zorsystemcommand.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>

using Status = ZorSystemCommand::Status;
Q_DECLARE_METATYPE(ZorSystemCommand::Status)

namespace {

// The wait of a command that ends by itself or over the cap: only a fault
// reaches it, as it is past the command's own end.
constexpr int kLongWaitMs = 20000;
// How long the command that outlives a short wait runs by itself (sleep 30).
constexpr int kOutlivingMs = 30000;

} // namespace

class TestZorSystemCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endings_data();
    void endings();
    void eventLoopRunsMeanwhile();
    void stoppedWithItsPipeline();
    void wholeCharacters_data();
    void wholeCharacters();
    // Last: the application stays quitting after it.
    void applicationQuitEndsTheWait();
};

void TestZorSystemCommand::endings_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");
    const QString sh = QStringLiteral("sh");
    const QString c = QStringLiteral("-c");
    const int wait = kLongWaitMs;
    QTest::newRow("ends by itself") << sh << QStringList{c, "printf abc; printf err >&2; exit 3"} << wait << 1000
                                    << Status::Finished << 3 << QByteArray("abc") << QByteArray("err");
    QTest::newRow("not found") << "/nonexistent/program" << QStringList() << wait << 1000 << Status::FailedToStart
                               << -1 << QByteArray() << QByteArray();
    QTest::newRow("outlives the wait") << sh << QStringList{c, "printf early; sleep 30"} << 300 << 1000
                                       << Status::TimedOut << -1 << QByteArray("early") << QByteArray();
    QTest::newRow("exactly the cap") << sh << QStringList{c, "yes | head -c 1000"} << wait << 1000
                                     << Status::Finished << 0 << QByteArray("y\n").repeated(500) << QByteArray();
    QTest::newRow("one byte over the cap") << sh << QStringList{c, "yes | head -c 1001"} << wait << 1000
                                           << Status::OverCap << -1 << QByteArray("y\n").repeated(500)
                                           << QByteArray();
    QTest::newRow("no end on standard output") << "yes" << QStringList() << wait << 1000 << Status::OverCap << -1
                                               << QByteArray("y\n").repeated(500) << QByteArray();
    QTest::newRow("no end on standard error") << sh << QStringList{c, "printf out; yes >&2"} << wait << 1000
                                              << Status::OverCap << -1 << QByteArray("out")
                                              << QByteArray("y\n").repeated(500);
}

void TestZorSystemCommand::endings()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, timeoutMs);
    QFETCH(int, maxBytes);
    QFETCH(Status, status);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    QElapsedTimer timer;
    timer.start();
    const ZorSystemCommand::Outcome outcome = ZorSystemCommand::run(program, arguments, timeoutMs, maxBytes);
    QCOMPARE(outcome.status, status);
    if (status == Status::Finished)
        QCOMPARE(outcome.exitCode, exitCode);
    QCOMPARE(outcome.output, output);
    QCOMPARE(outcome.errors, errors);
    // A stopped program is not waited for to its end, and one that ends by
    // itself or over the cap does not wait out the wait: each would take the
    // whole of that time on any machine, and nothing else comes near it.
    const qint64 elapsed = timer.elapsed();
    if (status == Status::TimedOut)
        QVERIFY2(elapsed < kOutlivingMs, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed < timeoutMs, qPrintable(QString::number(elapsed)));
}

// Timers and other sources are served while the program runs.
void TestZorSystemCommand::eventLoopRunsMeanwhile()
{
    int beats = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&beats] { ++beats; });
    beat.start(20);
    const ZorSystemCommand::Outcome outcome =
        ZorSystemCommand::run(QStringLiteral("sleep"), {QStringLiteral("0.5")}, 20000, 1000);
    QCOMPARE(outcome.status, Status::Finished);
    QVERIFY2(beats >= 5, qPrintable(QString::number(beats)));
}

// The shell and the pipeline it started are ended together.
void TestZorSystemCommand::stoppedWithItsPipeline()
{
    const ZorSystemCommand::Outcome outcome = ZorSystemCommand::run(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$; sleep 30 | cat")}, 500, 1000);
    QCOMPARE(outcome.status, Status::TimedOut);
    const pid_t group = pid_t(outcome.output.trimmed().toLongLong());
    QVERIFY(group > 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(::kill(-group, 0) != 0 && errno == ESRCH, 15000);
}

void TestZorSystemCommand::wholeCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("whole");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("ASCII") << QByteArray("ab") << QByteArray("ab");
    QTest::newRow("two bytes whole") << QByteArray("a\xC3\xA9") << QByteArray("a\xC3\xA9");
    QTest::newRow("two bytes cut") << QByteArray("a\xC3") << QByteArray("a");
    QTest::newRow("three bytes cut after two") << QByteArray("a\xE2\x82") << QByteArray("a");
    QTest::newRow("four bytes whole") << QByteArray("a\xF0\x9F\x98\x80") << QByteArray("a\xF0\x9F\x98\x80");
    QTest::newRow("four bytes cut after three") << QByteArray("a\xF0\x9F\x98") << QByteArray("a");
    QTest::newRow("not UTF-8 stays") << QByteArray("\x80\x80\x80\x80") << QByteArray("\x80\x80\x80\x80");
}

void TestZorSystemCommand::wholeCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, whole);
    QCOMPARE(ZorSystemCommand::wholeCharacters(bytes), whole);
}

// A quit during the wait ends it, and a command started while the
// application quits is stopped at once.
void TestZorSystemCommand::applicationQuitEndsTheWait()
{
    QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    QElapsedTimer timer;
    timer.start();
    // The quit, not the wait's end, ends it: before the wait would.
    ZorSystemCommand::Outcome outcome =
        ZorSystemCommand::run(QStringLiteral("sleep"), {QStringLiteral("30")}, kLongWaitMs, 1000);
    QCOMPARE(outcome.status, Status::Quitting);
    QVERIFY2(timer.elapsed() < kLongWaitMs, qPrintable(QString::number(timer.elapsed())));
    timer.restart();
    outcome = ZorSystemCommand::run(QStringLiteral("sleep"), {QStringLiteral("30")}, kLongWaitMs, 1000);
    QCOMPARE(outcome.status, Status::Quitting);
    QVERIFY2(timer.elapsed() < kLongWaitMs, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestZorSystemCommand)
#include "test_zorsystemcommand.moc"
