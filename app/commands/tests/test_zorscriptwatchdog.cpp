// A script that holds the GUI thread is stopped by the watchdog once the
// thread has not come back to its event loop for the limit; time spent in
// the event loop (a dialog the script opened) does not count, but its own
// waits (a command it runs) do; a run started
// from that event loop has its own clock and outcome; the watchdog's thread
// sleeps while no script runs. The engine hands the script's console lines
// to its caller, runs the next script normally after an interruption, makes
// any uncaught throw an error and ends a value nested too deeply for its
// walks with an error instead of a stack overflow.

#include "zorscriptengineloader.h"
#include "zorscriptwatchdog.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kLimitMs = 400;
// From the limit to the script's stop reaching the caller.
constexpr int kStopHandlingMs = 1000;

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
    // Runs an event loop for `ms` while the script waits for itself, as
    // runSystemSync waits for its command.
    Q_INVOKABLE void ownWait(int ms)
    {
        const ZorScriptWatchdog::OwnWait wait;
        QEventLoop loop;
        QTimer::singleShot(std::min(ms, wait.remainingMs()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Runs `inner` from an event loop, as a second start's script arrives
    // while a script waits in its dialog.
    Q_INVOKABLE void runInner()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            inner();
            loop.quit();
        });
        loop.exec();
    }
    std::function<void()> inner;
};

// Voluntary context switches of this process's threads but the calling one:
// how often they woke.
qint64 otherThreadsWakeUps()
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    const QString self = QString::number(gettid());
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self)
            continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

} // namespace

class TestZorScriptWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void consoleLinesReachTheCaller();
    void nestedRuns_data();
    void nestedRuns();
    void sleepsWhileNoScriptRuns();
    void hostileScripts_data();
    void hostileScripts();
    void stringifyAsTheStandard_data();
    void stringifyAsTheStandard();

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
    QTest::newRow("in its own waits over the limit")
        << "for (;;) runner.ownWait(50)" << int(ZorScriptWatchdog::Outcome::TimedOut) << QString();
    QTest::newRow("in one own wait longer than the limit")
        << "runner.ownWait(5000); for (;;) {}" << int(ZorScriptWatchdog::Outcome::TimedOut) << QString();
    QTest::newRow("in its own waits under the limit")
        << "for (var i = 0; i < 3; ++i) runner.ownWait(50); 'done'" << int(ZorScriptWatchdog::Outcome::Finished)
        << "done";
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
        watchdog.watch([&] { result = m_engine->evaluate(script); }, [this](bool on) { m_engine->setInterrupted(on); });
    QCOMPARE(int(got), outcome);
    if (got == ZorScriptWatchdog::Outcome::TimedOut) {
        QVERIFY(result.isError());
        // Not before the limit; after it, only the stop's handling, which a
        // busy machine lengthens.
        QVERIFY2(timer.elapsed() >= kLimitMs && timer.elapsed() < kLimitMs + zorTestCeiling(kStopHandlingMs),
                 qPrintable(QString::number(timer.elapsed())));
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

void TestZorScriptWatchdog::nestedRuns_data()
{
    QTest::addColumn<QString>("outerScript");
    QTest::addColumn<QString>("innerScript");
    QTest::addColumn<int>("outerOutcome");
    QTest::addColumn<int>("innerOutcome");
    QTest::addColumn<QString>("outerValue"); // of a finished outer run
    const int timedOut = int(ZorScriptWatchdog::Outcome::TimedOut);
    const int finished = int(ZorScriptWatchdog::Outcome::Finished);
    QTest::newRow("both loop") << "runner.runInner(); for (;;) {}"
                               << "for (;;) {}" << timedOut << timedOut << QString();
    QTest::newRow("outer goes on after a stopped inner")
        << "runner.runInner(); var t = Date.now(); while (Date.now() - t < 150) {} 'outer'"
        << "for (;;) {}" << finished << timedOut << "outer";
    QTest::newRow("outer loops after a quick inner") << "runner.runInner(); for (;;) {}"
                                                     << "6 * 7" << timedOut << finished << QString();
}

// A run started from the event loop of another run is watched on its own
// clock: an inner run stopped leaves the outer one running on, an outer run
// that loops after its inner one ended is stopped all the same.
void TestZorScriptWatchdog::nestedRuns()
{
    QFETCH(QString, outerScript);
    QFETCH(QString, innerScript);
    QFETCH(int, outerOutcome);
    QFETCH(int, innerOutcome);
    QFETCH(QString, outerValue);
    ZorScriptWatchdog watchdog(kLimitMs);
    const auto setInterrupted = [this](bool on) { m_engine->setInterrupted(on); };
    ZorScriptResult innerResult;
    ZorScriptWatchdog::Outcome innerGot = ZorScriptWatchdog::Outcome::Quitting;
    QElapsedTimer sinceInnerEnded;
    m_runner.inner = [&] {
        innerGot = watchdog.watch([&] { innerResult = m_engine->evaluate(innerScript); }, setInterrupted);
        sinceInnerEnded.start();
    };
    ZorScriptResult outerResult;
    const ZorScriptWatchdog::Outcome outerGot =
        watchdog.watch([&] { outerResult = m_engine->evaluate(outerScript); }, setInterrupted);
    m_runner.inner = nullptr;
    QCOMPARE(int(innerGot), innerOutcome);
    QCOMPARE(int(outerGot), outerOutcome);
    QCOMPARE(innerResult.isError(), innerGot != ZorScriptWatchdog::Outcome::Finished);
    if (outerGot == ZorScriptWatchdog::Outcome::Finished) {
        QCOMPARE(outerResult.toString(), outerValue);
    } else {
        QVERIFY(outerResult.isError());
        QVERIFY2(sinceInnerEnded.elapsed() < kLimitMs + zorTestCeiling(kStopHandlingMs),
                 qPrintable(QString::number(sinceInnerEnded.elapsed())));
    }
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

// Once a run has ended nothing of the watchdog wakes: a program at rest
// stays at rest after its first script.
void TestZorScriptWatchdog::sleepsWhileNoScriptRuns()
{
    ZorScriptWatchdog watchdog(kLimitMs);
    watchdog.watch([this] { m_engine->evaluate(QStringLiteral("1")); }, [this](bool on) { m_engine->setInterrupted(on); });
    // A pause for the watchdog's thread to go to rest after the run.
    zorTestPause(200);
    const qint64 before = otherThreadsWakeUps();
    // Real time, not scaled: the bound is a count per 2 s.
    QTest::qWait(2000);
    const qint64 woke = otherThreadsWakeUps() - before;
    QVERIFY2(woke <= 2, qPrintable(QStringLiteral("%1 wake-ups in 2 s at rest").arg(woke)));
}

void TestZorScriptWatchdog::hostileScripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error"); // empty: the script runs and ends in "value"
    QTest::addColumn<QString>("value");
    const QString deep = QStringLiteral("RangeError: Maximum call stack size exceeded.");
    const QString objects = QStringLiteral("var o = {}; for (var i = 0; i < 200000; i++) o = {a: o}; ");
    const QString arrays = QStringLiteral("var a = []; for (var i = 0; i < 200000; i++) a = [a]; ");
    QTest::newRow("JSON of deep objects") << objects + "JSON.stringify(o).length" << deep << QString();
    QTest::newRow("JSON of deep arrays") << arrays + "JSON.stringify(a).length" << deep << QString();
    QTest::newRow("JSON of a deep toJSON") << "var o = {toJSON: function () { return {a: this}; }};"
                                              " JSON.stringify({x: {toJSON: function () { return [o, o]; }}})"
                                           << deep << QString();
    QTest::newRow("String of deep arrays") << arrays + "String(a).length" << deep << QString();
    QTest::newRow("join of deep arrays") << arrays + "a.join('-').length" << deep << QString();
    QTest::newRow("deep arrays in text") << arrays + "('' + a).length" << deep << QString();
    QTest::newRow("toLocaleString of deep arrays") << arrays + "a.toLocaleString().length" << deep << QString();
    QTest::newRow("deep arrays as the value") << arrays + "a" << deep << QString();
    QTest::newRow("deep arrays in the console") << arrays + "console.log(a)" << deep << QString();
    QTest::newRow("deep arrays in an error message")
        << arrays + "a.noSuchMethod()"
        << "TypeError: Property 'noSuchMethod' of object " + deep + " is not a function" << QString();
    QTest::newRow("proxies over proxies") << "var p = {}; for (var i = 0; i < 200000; i++) p = new Proxy(p, {}); p.x"
                                          << deep << QString();
    QTest::newRow("proxies with proxy handlers")
        << "var p = {}; for (var i = 0; i < 200000; i++) p = new Proxy({}, p); p.x" << deep << QString();
    QTest::newRow("proxies in the prototypes")
        << "var p = {}; for (var i = 0; i < 200000; i++) p = Object.create(new Proxy(p, {})); p.x" << deep
        << QString();
    QTest::newRow("proxies as they were")
        << "var h = {}; var p = new Proxy({a: 1}, h); h.get = function (t, k) { return this === h ? k : 0; };"
           " var f = new Proxy(function (x) { return 2 * x; }, {}); [p.b, 'a' in p, f(4), typeof f].join()"
        << QString() << "b,true,8,function";
    QTest::newRow("nested within reach")
        << "var a = []; for (var i = 0; i < 300; i++) a = [a, i]; var o = {}; for (i = 0; i < 300; i++) o = {a: o};"
           " var p = {b: 5}; for (i = 0; i < 300; i++) p = new Proxy(p, {});"
           " [String(a).length, JSON.stringify(o).length, p.b].join()"
        << QString() << "1090,1802,5";
    QTest::newRow("thrown text") << "throw 'text'" << "Uncaught exception: text" << QString();
    QTest::newRow("thrown number") << "throw 42" << "Uncaught exception: 42" << QString();
    QTest::newRow("thrown object") << "throw {toString: function () { return 'mine'; }}"
                                   << "Uncaught exception: mine" << QString();
    QTest::newRow("thrown unwritable") << "throw {toString: function () { throw 1; }}"
                                       << "Uncaught exception: (a value that cannot be written)" << QString();
    QTest::newRow("thrown Error") << "\n\nthrow new TypeError('no')" << "TypeError: no" << QString();
    QTest::newRow("caught text") << "try { throw 'text' } catch (e) { 'caught ' + e }" << QString() << "caught text";
    QTest::newRow("a value like a thrown one") << "'text'" << QString() << "text";
    QTest::newRow("Proxy without new") << "try { Proxy({}, {}) } catch (e) { e.name }" << QString() << "TypeError";
    QTest::newRow("globals stay global") << "var kept = 5; function twice(x) { return 2 * x; } twice(kept)"
                                         << QString() << "10";
    QTest::newRow("globals of an earlier script") << "twice(kept) + 1" << QString() << "11";
}

// Each ends as an error with its text (and the line of an Error thrown), or
// with its value; the program's thread survives each.
void TestZorScriptWatchdog::hostileScripts()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(QString, value);
    const ZorScriptResult result = m_engine->evaluate(script);
    if (error.isEmpty()) {
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), value);
    } else {
        QVERIFY(result.isError());
        QCOMPARE(result.toString(), error);
        QCOMPARE(result.errorLine(), error == QLatin1String("TypeError: no") ? 3 : error.startsWith("TypeError") ? 1 : 0);
    }
    QCOMPARE(m_engine->evaluate(QStringLiteral("1 + 1")).toString(), QStringLiteral("2"));
}

void TestZorScriptWatchdog::stringifyAsTheStandard_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("json");
    QTest::newRow("plain values") << "JSON.stringify({a: 1, b: [1, 'x', null, undefined, function () {}], c: {d: true}})"
                                  << R"({"a":1,"b":[1,"x",null,null,null],"c":{"d":true}})";
    QTest::newRow("left out") << "JSON.stringify({a: undefined, b: function () {}, c: Symbol()})" << "{}";
    QTest::newRow("quoted") << "JSON.stringify('he\"llo\\n\\u0001')" << R"("he\"llo\n\u0001")";
    QTest::newRow("numbers") << "[NaN, -0, 1e21, Infinity, 1.5].map(function (n) { return JSON.stringify(n); }).join()"
                             << "null,0,1e+21,null,1.5";
    QTest::newRow("nothing") << "String(JSON.stringify(undefined)) + String(JSON.stringify(function () {}))"
                             << "undefinedundefined";
    QTest::newRow("indented") << "JSON.stringify({a: [1, {b: 2}], c: [], d: {}}, null, 2)"
                              << "{\n  \"a\": [\n    1,\n    {\n      \"b\": 2\n    }\n  ],\n  \"c\": [],\n  \"d\": {}\n}";
    QTest::newRow("indented by text") << "JSON.stringify({a: [1]}, null, 'abcdefghijklmnop')"
                                      << "{\nabcdefghij\"a\": [\nabcdefghijabcdefghij1\nabcdefghij]\n}";
    QTest::newRow("indent of a boxed number") << "JSON.stringify([1], null, new Number(1))" << "[\n 1\n]";
    QTest::newRow("replacer function") << "JSON.stringify({a: 1, b: '2'}, function (k, v) {"
                                          " return typeof v === 'number' ? v * 10 : v; })"
                                       << R"({"a":10,"b":"2"})";
    QTest::newRow("replacer list") << "JSON.stringify({a: 1, b: 2, c: {a: 3, d: 4}, 1: 5}, ['a', 'c', 1, 'a'])"
                                   << R"({"a":1,"c":{"a":3},"1":5})";
    QTest::newRow("toJSON") << "JSON.stringify({d: new Date(0), x: {toJSON: function (k) { return 'key ' + k; }}})"
                            << R"({"d":"1970-01-01T00:00:00.000Z","x":"key x"})";
    QTest::newRow("boxed") << "JSON.stringify([new Number(3), new String('s'), new Boolean(false)])" << R"([3,"s",false])";
    QTest::newRow("key order") << "JSON.stringify({b: 1, 1: 1, a: 2, 0: 0})" << R"({"0":0,"1":1,"b":1,"a":2})";
    QTest::newRow("holes") << "JSON.stringify([, 1])" << "[null,1]";
    QTest::newRow("proxies") << "JSON.stringify([new Proxy({a: 1}, {}), new Proxy([1, 2], {})])" << R"([{"a":1},[1,2]])";
    QTest::newRow("circular") << "var o = {}; o.o = [o]; try { JSON.stringify(o) } catch (e) { e.name }" << "TypeError";
    QTest::newRow("arity") << "String(JSON.stringify.length) + String([].join.length)" << "31";
}

// JSON.stringify as scripts know it from any engine.
void TestZorScriptWatchdog::stringifyAsTheStandard()
{
    QFETCH(QString, script);
    QFETCH(QString, json);
    const ZorScriptResult result = m_engine->evaluate(script);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), json);
}

QTEST_GUILESS_MAIN(TestZorScriptWatchdog)
#include "test_zorscriptwatchdog.moc"
