// A script that holds the GUI thread is stopped by the watchdog once the
// thread has not come back to its event loop for the limit; time spent in
// the event loop (a dialog the script opened) does not count, but its own
// waits (a command it runs) do; a run started
// from that event loop has its own clock and outcome; the watchdog's thread
// sleeps while no script runs. The engine hands the script's console lines
// to its caller, runs the next script normally after an interruption, makes
// any uncaught throw an error and ends a value nested too deeply for its
// walks with an error instead of a stack overflow. Generated rows give every
// native writer, comparer and converter (the console, print, JSON, texts,
// sorts, a program object's methods, signal and property) values whose shape
// changes between reads, deep, cyclic and huge ones, each measured for its
// time and the thread's stack; a script inside a long native builtin stops
// within the limit and a grace; a script that grows without end is stopped
// once it gained the memory limit, the process's resident memory bounded,
// and scripts with large but bounded data end as before. A stop is measured in the engine thread's
// own terms: the watchdog fires once the limit has passed, and the thread
// then spends at most a grace of its own processor time, and the share of
// one native step of the engine's (see stopFault), before it is back; the
// wall clock, which a busy machine stretches, only guards against a hang.

#include "zorscriptengineloader.h"
#include "zorscriptwatchdog.h"
#include "zortestmemoryceiling.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QVariant>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kLimitMs = 400;
// The engine thread's processor time from the watchdog's stop to the
// script's end reaching the caller.
constexpr int kStopHandlingMs = 1000;
// From the limit to the watchdog firing: its thread looks every 50 ms,
// later when it waits for a processor (on the test time scale).
constexpr int kFiringMs = 1000;
// A run that never comes back, by the wall clock (on the test time scale).
constexpr int kHangMs = 30000;

// The engine thread's clocks around one watched run: when the watchdog
// stopped it, by the wall clock and by the thread's own processor time
// (which no wait for a processor lengthens), and when the run came back.
// Made on the engine thread; the interrupt it hands out records the first
// stop set from another thread (the watchdog's).
class EngineClock
{
public:
    EngineClock() : m_engineThread(pthread_self())
    {
        pthread_getcpuclockid(m_engineThread, &m_cpuClock);
        m_startCpuNs = cpuNs();
        m_wall.start();
    }
    std::function<void(bool)> interrupt(ZorScriptEngine &engine)
    {
        return [this, &engine](bool on) {
            if (on && !pthread_equal(pthread_self(), m_engineThread) && m_firedAtMs < 0) {
                m_firedAtMs = m_wall.elapsed();
                m_firedCpuNs = cpuNs();
            }
            engine.setInterrupted(on);
        };
    }
    // On the engine thread, once the run is back.
    void ended()
    {
        m_tookMs = m_wall.elapsed();
        m_endCpuNs = cpuNs();
    }
    bool fired() const { return m_firedAtMs >= 0; }
    // By the wall clock from the run's start: when the watchdog fired, and
    // when the run came back.
    qint64 firedAtMs() const { return m_firedAtMs; }
    qint64 tookMs() const { return m_tookMs; }
    qint64 elapsedMs() const { return m_wall.elapsed(); }
    // The engine thread's processor time over the whole run, and from the
    // watchdog's stop to the run's end.
    qint64 cpuMs() const { return (m_endCpuNs - m_startCpuNs) / 1000000; }
    qint64 firedCpuMs() const { return fired() ? (m_firedCpuNs - m_startCpuNs) / 1000000 : 0; }
    qint64 stopCpuMs() const { return fired() ? (m_endCpuNs - m_firedCpuNs) / 1000000 : 0; }
    QString text() const
    {
        return QStringLiteral("back after %1 ms (%2 ms of the engine thread's time); stopped at %3 ms (%4 ms of its "
                              "time), %5 ms of its time before it was back")
            .arg(m_tookMs).arg(cpuMs()).arg(m_firedAtMs).arg(firedCpuMs()).arg(stopCpuMs());
    }

private:
    qint64 cpuNs() const
    {
        timespec now{};
        clock_gettime(m_cpuClock, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    pthread_t m_engineThread;
    clockid_t m_cpuClock{};
    QElapsedTimer m_wall;
    qint64 m_startCpuNs = 0;
    qint64 m_firedAtMs = -1;
    qint64 m_firedCpuNs = 0;
    qint64 m_tookMs = 0;
    qint64 m_endCpuNs = 0;
};

// Empty when the watchdog stopped the run as a limit of `limitMs` gives and
// the engine thread was back within `stopCpuMs` of its own time and the
// share of what it had run till the stop; else what went wrong. The share:
// the engine grows a list's storage by doubling it, one native step that
// copies everything the script stored before (a fill of an array-like
// reaches 2 ** 25 elements, 512 MiB, at about 2 s). No look at the stop
// splits that step, and it costs at most about what storing the elements did.
QString stopFault(const EngineClock &clock, int limitMs, int stopCpuMs)
{
    QString fault;
    if (!clock.fired())
        fault = QStringLiteral("the watchdog never fired");
    else if (clock.firedAtMs() < limitMs)
        fault = QStringLiteral("the watchdog fired before the limit of %1 ms").arg(limitMs);
    else if (clock.firedAtMs() >= limitMs + zorTestCeiling(kFiringMs))
        fault = QStringLiteral("the watchdog fired past the limit of %1 ms and %2").arg(limitMs).arg(
            zorTestCeilingText(kFiringMs));
    else if (clock.stopCpuMs() >= stopCpuMs + clock.firedCpuMs())
        fault = QStringLiteral("the engine thread ran on past %1 ms and what it had run of its time").arg(stopCpuMs);
    else if (clock.tookMs() >= limitMs + zorTestCeiling(kHangMs))
        fault = QStringLiteral("the run hung past %1").arg(zorTestCeilingText(kHangMs));
    return fault.isEmpty() ? fault : fault + QStringLiteral(": ") + clock.text();
}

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

// A program object whose methods, signal and property take each of Qt's
// types a script value is converted to natively.
class NativeRoads : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant held MEMBER m_held)
public:
    Q_INVOKABLE int takeJsonObject(const QJsonObject &value) { return value.size(); }
    Q_INVOKABLE int takeJsonArray(const QJsonArray &value) { return value.size(); }
    Q_INVOKABLE int takeVariantMap(const QVariantMap &value) { return value.size(); }
    Q_INVOKABLE int takeVariantList(const QVariantList &value) { return value.size(); }
    Q_INVOKABLE int takeVariant(const QVariant &value) { return value.isValid() ? 1 : 0; }
    Q_INVOKABLE int takeStringList(const QStringList &value) { return value.size(); }
    Q_INVOKABLE int takeRect(const QRect &value) { return value.width(); }
    Q_INVOKABLE QRect giveRect() const { return QRect(1, 2, 30, 40); }
    Q_INVOKABLE QObject *self() { return this; }
    Q_INVOKABLE void announce() { emit announced(this); }
signals:
    void finished(QJsonObject result);
    void announced(QObject *by);

private:
    QVariant m_held;
};

// The most of its stack the calling thread has used, in bytes.
qint64 stackUsed()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmStk:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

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
    void shapesMeetNativeConsumers_data();
    void shapesMeetNativeConsumers();
    void longNativeWorkStopsAtTheLimit_data();
    void longNativeWorkStopsAtTheLimit();
    void longNativeWorkAnswersAsBefore_data();
    void longNativeWorkAnswersAsBefore();
    void everyListFunctionOverAMillion_data();
    void everyListFunctionOverAMillion();
    void runawayMemoryStops_data();
    void runawayMemoryStops();
    void largeButSaneScriptsFinish_data();
    void largeButSaneScriptsFinish();

private:
    struct WatchedRun
    {
        ZorScriptWatchdog::Outcome outcome = ZorScriptWatchdog::Outcome::Finished;
        ZorScriptResult result;
        EngineClock clock;
        // Empty when the run ended within the rows' limit of the engine
        // thread's time, or was stopped as the limit gives; else what went
        // wrong.
        QString fault() const;
    };
    // `script` run under a watchdog of the rows' limit, on the engine
    // thread's clocks.
    WatchedRun runWatched(const QString &script, int memoryLimitMiB = ZorScriptWatchdog::kMemoryLimitMiB);

    std::unique_ptr<ZorScriptEngine> m_engine;
    EventLoopRunner m_runner;
    NativeRoads m_roads;
};

void TestZorScriptWatchdog::initTestCase()
{
    QString reason;
    m_engine = ZorScriptEngineLoader::createEngine(&reason);
    QVERIFY2(m_engine, qPrintable(reason));
    m_engine->bindObject(QStringLiteral("runner"), &m_runner);
    m_engine->bindObject(QStringLiteral("roads"), &m_roads);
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
    EngineClock clock;
    const ZorScriptWatchdog::Outcome got =
        watchdog.watch([&] { result = m_engine->evaluate(script); }, clock.interrupt(*m_engine));
    clock.ended();
    QCOMPARE(int(got), outcome);
    if (got == ZorScriptWatchdog::Outcome::TimedOut) {
        QVERIFY(result.isError());
        // Not before the limit; after it, only the stop's handling.
        const QString fault = stopFault(clock, kLimitMs, kStopHandlingMs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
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
    ZorScriptResult innerResult;
    ZorScriptWatchdog::Outcome innerGot = ZorScriptWatchdog::Outcome::Quitting;
    EngineClock outerClock;
    qint64 innerEndedAtMs = -1;
    m_runner.inner = [&] {
        EngineClock innerClock;
        innerGot = watchdog.watch([&] { innerResult = m_engine->evaluate(innerScript); },
                                  innerClock.interrupt(*m_engine));
        innerEndedAtMs = outerClock.elapsedMs();
    };
    ZorScriptResult outerResult;
    const ZorScriptWatchdog::Outcome outerGot =
        watchdog.watch([&] { outerResult = m_engine->evaluate(outerScript); }, outerClock.interrupt(*m_engine));
    outerClock.ended();
    m_runner.inner = nullptr;
    QCOMPARE(int(innerGot), innerOutcome);
    QCOMPARE(int(outerGot), outerOutcome);
    QCOMPARE(innerResult.isError(), innerGot != ZorScriptWatchdog::Outcome::Finished);
    if (outerGot == ZorScriptWatchdog::Outcome::Finished) {
        QCOMPARE(outerResult.toString(), outerValue);
    } else {
        QVERIFY(outerResult.isError());
        // Stopped on its own clock once the inner run ended: within the
        // limit of that, what it had held before counted in.
        const QString clocks = QStringLiteral("the inner run ended at %1 ms; ").arg(innerEndedAtMs) + outerClock.text();
        QVERIFY2(innerEndedAtMs >= 0 && outerClock.firedAtMs() >= innerEndedAtMs, qPrintable(clocks));
        QVERIFY2(outerClock.firedAtMs() - innerEndedAtMs < kLimitMs + zorTestCeiling(kFiringMs), qPrintable(clocks));
        QVERIFY2(outerClock.stopCpuMs() < kStopHandlingMs + outerClock.firedCpuMs(), qPrintable(clocks));
        QVERIFY2(outerClock.tookMs() - innerEndedAtMs < kLimitMs + zorTestCeiling(kHangMs), qPrintable(clocks));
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
    QTest::newRow("program objects as they were")
        << "var got = []; var note = function (r) { got.push(r.a); }; roads.finished.connect(note);"
           " roads.finished({a: 5}); roads.finished.disconnect(note); roads.finished({a: 6});"
           " roads.held = {b: [1, 2]};"
           " [roads.takeJsonObject({a: 1, b: [1, {c: 2}]}), roads.takeVariantList([1, 'x', new Date(0), roads]),"
           " roads.takeStringList(['a', 'b']), roads.self() === roads, got.join('+'),"
           " typeof roads.takeRect, roads.held.b[1], String(roads).split('(')[0]].join()"
        << QString() << "2,4,2,true,5,function,2,NativeRoads";
    // As zorbel.directScreenShot(zorbel.getSpRect(...), ...) does.
    QTest::newRow("a rectangle a method handed back, to another method")
        << "var r = roads.giveRect(); [roads.takeRect(r), roads.takeRect(roads.giveRect()), roads.takeVariant(r)].join()"
        << QString() << "30,30,1";
    QTest::newRow("objects a signal hands over")
        << "var by; var note = function (o) { by = o; }; roads.announced.connect(note); roads.announce();"
           " roads.announced.disconnect(note); var guarded = by === roads; by = null; roads.announce();"
           " [guarded, by].join()"
        << QString() << "true,";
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

namespace {

// Values whose shape the native consumer would meet other than a first read
// shows it: deeper on the second read (a getter, a proxy), deep, cyclic,
// huge.
const char *const kShapes[][2] = {
    {"getter deepening", "var deep = []; for (var i = 0; i < 200000; i++) deep = [deep];"
                         " var deepening = function () { var reads = 0; return function () { return reads++ ? deep : 1; }; };"
                         " var v = []; Object.defineProperty(v, 0, {get: deepening()});"
                         " Object.defineProperty(v, 'b', {enumerable: true, get: deepening()});"},
    {"getter deepening on the third read",
     "var deep = []; for (var i = 0; i < 200000; i++) deep = [deep];"
     " var v = []; var reads = 0; Object.defineProperty(v, 0, {get: function () { return reads++ > 1 ? deep : 1; }});"},
    {"member getter deepening", "var deep = {}; for (var i = 0; i < 200000; i++) deep = {a: deep}; var reads = 0;"
                                " var v = {}; Object.defineProperty(v, 'a', {enumerable: true, get: function () {"
                                " return reads++ ? deep : 1; }});"},
    {"proxy deepening", "var deep = []; for (var i = 0; i < 200000; i++) deep = [deep]; var reads = {};"
                        " var v = new Proxy([0], {get: function (t, k) { if (k !== '0' && k !== 'a') return t[k];"
                        " reads[k] = (reads[k] || 0) + 1; return reads[k] > 1 ? deep : 1; }});"},
    {"deep arrays", "var v = []; for (var i = 0; i < 200000; i++) v = [v];"},
    {"deep objects", "var v = {}; for (var i = 0; i < 200000; i++) v = {a: v};"},
    {"deep mixed", "var v = {}; for (var i = 0; i < 200000; i++) v = i % 2 ? {a: v} : [v];"},
    {"cyclic", "var v = [1, {}]; v[1].v = v; v.push(v);"},
    {"huge", "var v = []; for (var i = 0; i < 300000; i++) v.push(i % 2 ? 'x' : {n: i});"},
    {"wide within reach", "var v = {}; for (var i = 0; i < 20000; i++) v['k' + i] = i % 2 ? [i] : 'x';"},
};

// Every road by which a script value reaches a native writer, comparer or
// converter: the console, print, the texts and JSON of values, the sort's
// comparisons, and a program object's methods, signal and property.
const char *const kConsumers[][2] = {
    {"print", "print(v)"},
    {"console.log", "console.log(v)"},
    {"console.info", "console.info('x', v)"},
    {"console.warn", "console.warn(v, v)"},
    {"console.error", "console.error(v)"},
    {"console.debug", "console.debug(v)"},
    {"console.exception", "console.exception(v)"},
    {"console.assert", "console.assert(false, v)"},
    {"JSON.stringify", "JSON.stringify(v)"},
    {"String", "String(v)"},
    {"join", "[v, v].join('-')"},
    {"sort of values", "[v, 2, v, 1].sort()"},
    {"sort by a comparator", "[3, 1, 2].sort(function (x, y) { return String(v).length * 0 + x - y; })"},
    {"sort of the value", "Array.prototype.sort.call(v)"},
    {"QJsonObject argument", "roads.takeJsonObject(v)"},
    {"QJsonArray argument", "roads.takeJsonArray(v)"},
    {"QVariantMap argument", "roads.takeVariantMap(v)"},
    {"QVariantList argument", "roads.takeVariantList(v)"},
    {"QVariant argument", "roads.takeVariant(v)"},
    {"QStringList argument", "roads.takeStringList(v)"},
    {"QRect argument", "roads.takeRect(v)"},
    {"signal argument", "roads.finished(v)"},
    {"nested object argument", "roads.takeVariantMap({inner: v})"},
    {"returned object's argument", "roads.self().takeJsonObject(v)"},
    {"property", "roads.held = v"},
};

// The rows' limit, and what the script's native consumers may take of the
// engine thread's time past it once stopped.
constexpr int kRowLimitMs = 2000;
constexpr int kGraceMs = 1500;

} // namespace

TestZorScriptWatchdog::WatchedRun TestZorScriptWatchdog::runWatched(const QString &script, int memoryLimitMiB)
{
    ZorScriptWatchdog watchdog(kRowLimitMs, memoryLimitMiB);
    WatchedRun run;
    run.outcome = watchdog.watch([&] { run.result = m_engine->evaluate(script); }, run.clock.interrupt(*m_engine));
    run.clock.ended();
    return run;
}

QString TestZorScriptWatchdog::WatchedRun::fault() const
{
    if (outcome != ZorScriptWatchdog::Outcome::Finished)
        return stopFault(clock, kRowLimitMs, kGraceMs);
    if (clock.cpuMs() >= kRowLimitMs + kGraceMs || clock.tookMs() >= kRowLimitMs + zorTestCeiling(kHangMs))
        return QStringLiteral("ended past the limit and its grace: ") + clock.text();
    return QString();
}

void TestZorScriptWatchdog::shapesMeetNativeConsumers_data()
{
    QTest::addColumn<QString>("script");
    for (const auto &shape : kShapes) {
        for (const auto &consumer : kConsumers)
            QTest::addRow("%s, %s", shape[0], consumer[0])
                << QString::fromLatin1(shape[1]) + QStringLiteral(" try { %1; } catch (e) { 'threw ' + e.name; }")
                                                       .arg(QLatin1String(consumer[1]));
    }
}

// No shape ends the program: each consumer meets the value the guard
// measured, and gives a value or an error within the limit and its grace,
// on less than half the thread's stack.
void TestZorScriptWatchdog::shapesMeetNativeConsumers()
{
    QFETCH(QString, script);
    rlimit stack{};
    QVERIFY(getrlimit(RLIMIT_STACK, &stack) == 0);
    const qint64 stackLimit = stack.rlim_cur == RLIM_INFINITY ? qint64(8) << 20 : qint64(stack.rlim_cur);
    // What the console writes of huge values stays out of the test's log.
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const WatchedRun run = runWatched(script);
    const qint64 stackBytes = stackUsed();
    qInstallMessageHandler(before);
    qInfo("%s, %s, stack %lld KiB: %s", run.outcome == ZorScriptWatchdog::Outcome::Finished ? "ended" : "stopped",
          qPrintable(run.clock.text()), stackBytes / 1024, qPrintable(run.result.toString().left(80)));
    QVERIFY2(run.fault().isEmpty(), qPrintable(run.fault()));
    QVERIFY2(stackBytes < stackLimit / 2, qPrintable(QString::number(stackBytes)));
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

void TestZorScriptWatchdog::longNativeWorkStopsAtTheLimit_data()
{
    QTest::addColumn<QString>("script");
    const QString numbers = QStringLiteral("var a = []; for (var i = 0; i < 1500000; i++) a.push((i * 7919) % 1500007); ");
    const QString endless = QStringLiteral("var like = {length: 2 ** 53 - 1}; ");
    QTest::newRow("sort of 1.5 million numbers") << numbers + "a.sort()";
    QTest::newRow("sort by a comparator that always answers less") << numbers + "a.sort(function () { return -1; })";
    QTest::newRow("sort of an array-like without end") << endless + "Array.prototype.sort.call(like)";
    QTest::newRow("includes over an array-like without end") << endless + "Array.prototype.includes.call(like, 1)";
    QTest::newRow("fill of an array-like without end") << endless + "Array.prototype.fill.call(like, 1)";
    QTest::newRow("toLocaleString of an array-like without end") << endless + "Array.prototype.toLocaleString.call(like)";
    QTest::newRow("Array.from an array-like without end") << endless + "Array.from.call(Object, like)";
    QTest::newRow("entries of 3 million elements")
        << "var a = []; for (var i = 0; i < 3000000; i++) a.push(i); for (;;) Object.entries(a)";
    QTest::newRow("descriptors of 3 million elements")
        << "var a = []; for (var i = 0; i < 3000000; i++) a.push(i); for (;;) Object.getOwnPropertyDescriptors(a)";
}

// A script inside a native builtin is stopped within its limit and the
// stop's grace, the thread back to its event loop. Some rows also grow
// without end: the memory limit is set far off, so that the time limit is
// what stops them.
void TestZorScriptWatchdog::longNativeWorkStopsAtTheLimit()
{
    QFETCH(QString, script);
    const WatchedRun run = runWatched(script, 16 * 1024);
    qInfo("stopped: %s", qPrintable(run.clock.text()));
    QCOMPARE(int(run.outcome), int(ZorScriptWatchdog::Outcome::TimedOut));
    QVERIFY(run.result.isError());
    QVERIFY2(run.fault().isEmpty(), qPrintable(run.fault()));
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

void TestZorScriptWatchdog::longNativeWorkAnswersAsBefore_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("value");
    // Lists past the length the natives get at once, and short ones.
    const QString mixed = QStringLiteral("var a = []; for (var i = 0; i < 20000; i++) a.push((i * 7919) % 20011); ");
    QTest::newRow("sort by text") << mixed + "a.sort(); [a[0], a[1], a[19999], a.length].join()"
                                  << "0,1,9999,20000";
    QTest::newRow("sort by number") << mixed + "a.sort(function (x, y) { return x - y; });"
                                                " a.every(function (x, i) { return i === 0 || a[i - 1] <= x; })"
                                    << "true";
    QTest::newRow("sort by a key") << "var a = []; for (var i = 0; i < 10000; i++) a.push({k: (i * 31) % 7});"
                                      " a.sort(function (x, y) { return x.k - y.k; });"
                                      " a.every(function (x, i) { return i === 0 || a[i - 1].k <= x.k; })"
                                   << "true";
    QTest::newRow("sort of holes and undefined")
        << "var a = [3, undefined, 1]; a[10000] = 2; a.length = 10005; a.sort();"
           " [a[0], a[1], a[2], a[3], 4 in a, a.length].join()"
        << "1,2,3,,false,10005";
    QTest::newRow("sort short") << "[3, 1, 10, 2].sort().join()" << "1,10,2,3";
    QTest::newRow("sort refuses a comparator that is no function")
        << "try { [1, 2].sort(1); } catch (e) { e.name }" << "TypeError";
    QTest::newRow("sort of an array-like") << "var o = {length: 5000, 0: 'b', 4999: 'a'};"
                                              " Array.prototype.sort.call(o); [o[0], o[1], 4999 in o].join()"
                                           << "a,b,false";
    QTest::newRow("includes") << "var a = Array(20000).fill(0); a[19999] = NaN;"
                                 " [a.includes(NaN), a.includes(1), a.includes(0, 19999), a.includes(0, -2)].join()"
                              << "true,false,false,true";
    QTest::newRow("fill") << "var a = Array(20000).fill(1, 5, -5); [a[4], a[5], a[19994], a[19995]].join()"
                          << ",1,1,";
    QTest::newRow("toLocaleString") << "Array(9000).fill(1).toLocaleString().length" << "17999";
    const QString million = QStringLiteral("var a = []; for (var i = 0; i < 1000000; i++) a.push(i); ");
    QTest::newRow("copyWithin of a million forwards")
        << million + "a.copyWithin(0, 3); [a[0], a[999996], a[999997], a[999999]].join()" << "3,999999,999997,999999";
    QTest::newRow("copyWithin of a million backwards")
        << million + "a.copyWithin(3, 0); [a[2], a[3], a[4], a[999999]].join()" << "2,0,1,999996";
    QTest::newRow("copyWithin of holes") << "var a = [1, 2, , 4]; a.copyWithin(0, 1, 3); [0 in a, 1 in a, a[0]].join()"
                                         << "true,false,2";
    QTest::newRow("includes of a million typed") << "var t = new Float64Array(1000000); t[999999] = NaN;"
                                                    " [t.includes(NaN), t.includes(1), t.includes(0, -1)].join()"
                                                 << "true,false,false";
    QTest::newRow("Array.from") << "var b = Array.from({length: 9000, 3: 'x'}, function (x, i) { return x || i; });"
                                   " [b.length, b[3], b[8999]].join()"
                                << "9000,x,8999";
    QTest::newRow("entries") << "var a = Array(9000).fill(7); var e = Object.entries(a); [e.length, e[8999].join()].join()"
                             << "9000,8999,7";
    QTest::newRow("descriptors") << "var d = Object.getOwnPropertyDescriptors(Array(9000).fill(7));"
                                    " [d[8999].value, d.length.writable, Object.keys(d).length].join()"
                                 << "7,true,9001";
}

// The natives that now run their long loops as script steps answer as the
// engine's own do.
void TestZorScriptWatchdog::longNativeWorkAnswersAsBefore()
{
    QFETCH(QString, script);
    QFETCH(QString, value);
    const ZorScriptResult result = m_engine->evaluate(script);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), value);
}

// Every function of arrays and typed arrays, found in the engine, over a
// list of a million elements: the program's thread comes back within the
// limit and its grace, whatever the function does natively per element.
void TestZorScriptWatchdog::everyListFunctionOverAMillion_data()
{
    QTest::addColumn<QString>("script");
    const struct
    {
        const char *holder;
        const char *list;
    } kinds[] = {
        {"Array.prototype", "var a = []; for (var i = 0; i < 1000000; i++) a.push(i % 7 ? i : 'x');"},
        {"Object.getPrototypeOf(Int8Array.prototype)",
         "var a = new Float64Array(1000000); for (var i = 0; i < 1000000; i += 1000) a[i] = i;"},
    };
    for (const auto &kind : kinds) {
        const QString holder = QLatin1String(kind.holder);
        const ZorScriptResult names = m_engine->evaluate(
            QStringLiteral("Object.getOwnPropertyNames(%1).filter(function (n) {"
                           " var d = Object.getOwnPropertyDescriptor(%1, n);"
                           " return n !== 'constructor' && typeof d.value === 'function'; }).join(' ')")
                .arg(holder));
        const QStringList functions = names.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(functions.size() >= 20, qPrintable(names.toString()));
        for (const QString &function : functions) {
            for (const char *arguments : {"2", "function (x, y) { return 1; }"})
                QTest::addRow("%s.%s(%s)", kind.holder, qPrintable(function), arguments)
                    << QStringLiteral("%1 var f = %2['%3']; try { String(f.call(a, %4)).length; } catch (e) { e.name; }")
                           .arg(QLatin1String(kind.list), holder, function, QLatin1String(arguments));
        }
    }
}

void TestZorScriptWatchdog::everyListFunctionOverAMillion()
{
    QFETCH(QString, script);
    // What the console would write of a million elements stays out of the log.
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const WatchedRun run = runWatched(script);
    qInstallMessageHandler(before);
    qInfo("%s, %s: %s", run.outcome == ZorScriptWatchdog::Outcome::Finished ? "ended" : "stopped",
          qPrintable(run.clock.text()), qPrintable(run.result.toString().left(80)));
    QVERIFY2(run.fault().isEmpty(), qPrintable(run.fault()));
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

void TestZorScriptWatchdog::runawayMemoryStops_data()
{
    QTest::addColumn<QString>("script");
    // Empty: the watchdog stops it for its memory; else the error the engine
    // throws itself, "or" one: either.
    QTest::addColumn<QString>("thrown");
    const QString endless = QStringLiteral("var like = {length: 2 ** 53 - 1}; ");
    QTest::newRow("push without end") << "var a = []; for (;;) a.push(1)" << QString();
    QTest::newRow("push of objects without end") << "var a = []; for (;;) a.push({n: a.length})" << QString();
    QTest::newRow("fill of an array-like without end") << endless + "Array.prototype.fill.call(like, 1)" << QString();
    // The engine may refuse a string past its own length first.
    QTest::newRow("string doubling") << "var s = 'x'; for (;;) s += s" << "or RangeError";
    QTest::newRow("string doubling read each time") << "var s = 'x'; for (;;) { s += s; s.charCodeAt(s.length - 1); }"
                                                    << "or RangeError";
    QTest::newRow("string growing by a line")
        << "var s = ''; for (var i = 0;; i++) s += 'line ' + i + ' of text that keeps the string growing\\n'"
        << QString();
    QTest::newRow("object keys without end") << "var o = {}; for (var i = 0;; i++) o['k' + i] = i" << QString();
    QTest::newRow("typed arrays kept without end")
        << "var kept = []; for (;;) kept.push(new Float64Array(1 << 20))" << QString();
    QTest::newRow("typed array of a huge length") << "new Float64Array(2 ** 53 - 1)" << "RangeError";
    QTest::newRow("array buffer of a huge length") << "new ArrayBuffer(2 ** 53)" << "RangeError";
}

// A script that grows without end is stopped once the process has gained
// the watchdog's bound of memory since the run began, with a message saying
// so, the engine thread back within the stop's grace of its own time; the
// process's resident memory never grows past the rows' bound, and the
// engine runs the next script as usual.
void TestZorScriptWatchdog::runawayMemoryStops()
{
    QFETCH(QString, script);
    QFETCH(QString, thrown);
    // The limit and the one doubling of a list under way when it is crossed:
    // the old storage and the new one, twice its size.
    constexpr qint64 kGrowthBoundKiB = 3 * qint64(ZorScriptWatchdog::kMemoryLimitMiB) * 1024;
    // The time limit far off: only the memory stops these rows.
    ZorScriptWatchdog watchdog(kHangMs);
    QVERIFY(zorTestResetPeakResident());
    const qint64 startKiB = zorTestResidentKiB();
    WatchedRun run;
    run.outcome = watchdog.watch([&] { run.result = m_engine->evaluate(script); }, run.clock.interrupt(*m_engine));
    run.clock.ended();
    const qint64 grownKiB = zorTestPeakResidentKiB() - startKiB;
    qInfo("%s: resident grew %lld MiB, %s", qPrintable(run.result.toString().left(80)), grownKiB / 1024,
          qPrintable(run.clock.text()));
    QVERIFY2(grownKiB < kGrowthBoundKiB,
             qPrintable(QStringLiteral("resident memory grew %1 MiB: %2").arg(grownKiB / 1024).arg(run.result.toString())));
    QVERIFY(run.result.isError());
    if (thrown.startsWith(QLatin1String("or ")) && run.outcome == ZorScriptWatchdog::Outcome::Finished)
        thrown = thrown.mid(3);
    if (thrown.isEmpty() || thrown.startsWith(QLatin1String("or "))) {
        QCOMPARE(int(run.outcome), int(ZorScriptWatchdog::Outcome::TooMuchMemory));
        QVERIFY2(run.clock.fired(), "the watchdog never fired");
        QVERIFY2(run.clock.stopCpuMs() < kGraceMs + run.clock.firedCpuMs(), qPrintable(run.clock.text()));
    } else {
        QCOMPARE(int(run.outcome), int(ZorScriptWatchdog::Outcome::Finished));
        QCOMPARE(run.result.errorKind(), thrown);
    }
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

void TestZorScriptWatchdog::largeButSaneScriptsFinish_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("value");
    QTest::newRow("300,000 numbers sorted")
        << "var a = []; for (var i = 0; i < 300000; i++) a.push((i * 7919) % 300007);"
           " a.sort(function (x, y) { return x - y; }); a.length"
        << "300000";
    QTest::newRow("a million numbers filled") << "Array(1000000).fill(7).reduce(function (s, x) { return s + x; }, 0)"
                                             << "7000000";
    QTest::newRow("100,000 objects") << "var a = []; for (var i = 0; i < 100000; i++) a.push({n: i, t: 'item ' + i});"
                                        " a.length"
                                     << "100000";
    QTest::newRow("a string of 8 million characters") << "'x'.repeat(1 << 23).length" << "8388608";
    QTest::newRow("a typed array of 32 MiB") << "new Uint8Array(1 << 25).length" << "33554432";
    // The engine collects large lists only once small objects fill its heap:
    // 150 of them left as garbage, about 300 MiB.
    QTest::newRow("large garbage") << "var n = 0; for (var i = 0; i < 150; i++) n += Array(100000).fill(i).length; n"
                                   << "15000000";
    QTest::newRow("small garbage without end of its own")
        << "var n = 0; for (var i = 0; i < 1000000; i++) n += [i, {i: i}].length; n" << "2000000";
}

// Scripts that hold large but bounded data end as they would without the
// memory limit.
void TestZorScriptWatchdog::largeButSaneScriptsFinish()
{
    QFETCH(QString, script);
    QFETCH(QString, value);
    QVERIFY(zorTestResetPeakResident());
    const qint64 startKiB = zorTestResidentKiB();
    const WatchedRun run = runWatched(script);
    qInfo("resident grew %lld MiB, %s", (zorTestPeakResidentKiB() - startKiB) / 1024, qPrintable(run.clock.text()));
    QCOMPARE(int(run.outcome), int(ZorScriptWatchdog::Outcome::Finished));
    QVERIFY2(!run.result.isError(), qPrintable(run.result.toString()));
    QCOMPARE(run.result.toString(), value);
}

QTEST_GUILESS_MAIN(TestZorScriptWatchdog)
#include "test_zorscriptwatchdog.moc"
