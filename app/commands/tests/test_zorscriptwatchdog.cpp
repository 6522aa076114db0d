// A script that holds the GUI thread is stopped by the watchdog once the
// thread has not come back to its event loop for the limit; time spent in
// the event loop (a dialog the script opened) does not count. The engine
// hands the script's console lines to its caller and runs the next script
// normally after an interruption.

#include "zorscriptengineloader.h"
#include "zorscriptwatchdog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kLimitMs = 400;

// Runs an event loop for `ms` when a script calls it, as a modal dialog would.
class EventLoopRunner : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

} // namespace

class TestZorScriptWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void consoleLinesReachTheCaller();

private:
    std::unique_ptr<ZorScriptEngine> m_engine;
    EventLoopRunner m_runner;
};

void TestZorScriptWatchdog::initTestCase()
{
    QString reason;
    m_engine = ZorScriptEngineLoader::createEngine(&reason);
    QVERIFY2(m_engine, qPrintable(reason));
    m_engine->bindObject(QStringLiteral("runner"), &m_runner);
}

void TestZorScriptWatchdog::runs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("value"); // of a finished run
    QTest::newRow("endless loop") << "for (;;) {}" << int(ZorScriptWatchdog::Outcome::TimedOut) << QString();
    QTest::newRow("loop over the limit")
        << "var t = Date.now(); while (Date.now() - t < 5000) {} 'done'" << int(ZorScriptWatchdog::Outcome::TimedOut)
        << QString();
    QTest::newRow("loop under the limit")
        << "var t = Date.now(); while (Date.now() - t < 150) {} 'done'" << int(ZorScriptWatchdog::Outcome::Finished)
        << "done";
    QTest::newRow("in the event loop over the limit")
        << "runner.spin(900); 'answered'" << int(ZorScriptWatchdog::Outcome::Finished) << "answered";
    QTest::newRow("plain value") << "1 + 2" << int(ZorScriptWatchdog::Outcome::Finished) << "3";
}

void TestZorScriptWatchdog::runs()
{
    QFETCH(QString, script);
    QFETCH(int, outcome);
    QFETCH(QString, value);
    ZorScriptWatchdog watchdog(kLimitMs);
    ZorScriptResult result;
    QElapsedTimer timer;
    timer.start();
    const ZorScriptWatchdog::Outcome got =
        watchdog.watch([&] { result = m_engine->evaluate(script); }, [this] { m_engine->interrupt(); });
    QCOMPARE(int(got), outcome);
    if (got == ZorScriptWatchdog::Outcome::TimedOut) {
        QVERIFY(result.isError());
        QVERIFY2(timer.elapsed() >= kLimitMs && timer.elapsed() < kLimitMs + 1000, qPrintable(QString::number(timer.elapsed())));
    } else {
        QCOMPARE(result.toString(), value);
    }
    // The engine runs the next script as usual.
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

void TestZorScriptWatchdog::consoleLinesReachTheCaller()
{
    const ZorScriptResult result =
        m_engine->evaluate(QStringLiteral("console.log('one', 1, [2, 3]); console.warn('two'); 'value'"));
    QCOMPARE(result.toString(), QStringLiteral("value"));
    QCOMPARE(result.output(), QStringLiteral("one 1 2,3\ntwo\n"));
    QCOMPARE(m_engine->evaluate(QStringLiteral("1")).output(), QString());
    const ZorScriptResult failed = m_engine->evaluate(QStringLiteral("console.log('before'); noSuchName"));
    QVERIFY(failed.isError());
    QCOMPARE(failed.output(), QStringLiteral("before\n"));
}

QTEST_GUILESS_MAIN(TestZorScriptWatchdog)
#include "test_zorscriptwatchdog.moc"
