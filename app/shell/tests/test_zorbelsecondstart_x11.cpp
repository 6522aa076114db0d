// Second starts against the real running program: what each prints and
// how it ends. A script that keeps the program busy is stopped after ten
// seconds and its caller told, each of nested scripts on its own clock; a
// script that throws, or nests a value or a pattern deeper than the engine
// can walk, is an error and the program runs on; the program answers the next command at
// once; SIGTERM ends the program in order while a script runs; the running
// program's answer reaches the terminal with its control characters
// written out; a start refused at the instance socket says why.

#include "zorprogramhome.h"
#include "zorotheruserlistener.h"
#include "zorsingleinstance.h"
#include "zortestthreads.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kScriptLimitMs = 10000;

struct Ended
{
    int exitCode = -1;
    QString output;
    QString errors;
    qint64 ms = 0;
};

Ended runZorbel(const QProcessEnvironment &environment, const QStringList &arguments, int timeoutMs = 20000,
                const QString &program = QStringLiteral(ZORBEL_BINARY))
{
    Ended ended;
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(zorTestCeiling(5000)))
        return ended;
    if (!process.waitForFinished(zorTestCeiling(timeoutMs))) {
        process.kill();
        process.waitForFinished(zorTestCeiling(5000));
        ended.errors = QStringLiteral("(did not end)");
        return ended;
    }
    ended.ms = timer.elapsed();
    ended.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ended.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    ended.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return ended;
}

QString readLog(const QString &home)
{
    QFile log(home + QStringLiteral("/data/Zorbel/zorbel.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool startProgram(QProcess &zorbel, const QString &home)
{
    zorbel.setProcessEnvironment(zorProgramEnvironment(home));
    zorbel.setProcessChannelMode(QProcess::MergedChannels);
    zorbel.start(QStringLiteral(ZORBEL_BINARY), {});
    if (!zorbel.waitForStarted(zorTestCeiling(5000)))
        return false;
    return QTest::qWaitFor(
        [&] { return readLog(home).contains(QStringLiteral("[Zorbel::startup] settings owner slots filled")); },
        zorTestCeiling(30000));
}

// The processor time the program's GUI thread (the one of the process's
// own id) has had, in ms.
qint64 guiThreadMs(qint64 pid)
{
    return ZorTestThreads::states(QString::number(pid)).value(int(pid)).ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

// A script loops on the program's GUI thread: it has had 200 ms of
// processor since `fromMs`, as an idle one does not.
bool scriptSpins(qint64 pid, qint64 fromMs)
{
    return zorWaitFor([&] { return guiThreadMs(pid) >= fromMs + 200; }, 15000,
                      QStringLiteral("the script looping on the GUI thread"));
}

void stopProgram(QProcess &zorbel)
{
    if (zorbel.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(zorbel.processId()), SIGTERM);
    if (!zorbel.waitForFinished(zorTestCeiling(10000)))
        zorbel.kill();
}

// The id of the visible window named `name`, once it shows; empty after 10 s.
QString waitForWindow(const QString &name)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), name});
            search.waitForFinished(zorTestCeiling(5000));
            found = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
            return !found.isEmpty();
        },
        zorTestCeiling(10000));
    return found;
}

// Its keyboard given to the window, a key typed as the user would.
void typeInto(const QString &window, const QString &key)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
}

// A script that opens a dialog and holds the program once it closes.
const char kOuterScript[] = "zorbel.saveAllPinImageWithDialog(); for (;;) {}";
const char kDialogTitle[] = "Save all pin images to";

} // namespace

class TestZorbelSecondStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scripts_data();
    void scripts();
    void terminateWhileAScriptRuns();
    void nestedScripts();
    void terminateDuringNestedScripts();
    void refusals_data();
    void refusals();
    void scriptUnderAnAddressSpaceLimit();

private:
    QTemporaryDir m_home;
    QProcess m_zorbel;
};

void TestZorbelSecondStart::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY2(startProgram(m_zorbel, m_home.path()), qPrintable(readLog(m_home.path()).right(3000)));
}

void TestZorbelSecondStart::cleanupTestCase()
{
    stopProgram(m_zorbel);
}

void TestZorbelSecondStart::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors"); // the start of standard error
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("underMs");
    QTest::newRow("plain command") << "zorbel.isDisableShortcuts()" << 0 << "false\n" << QString() << 0 << 3000;
    QTest::newRow("console and value") << "console.log('a', 1); console.error('b'); 40 + 2" << 0 << "a 1\nb\n42\n"
                                       << QString() << 0 << 3000;
    QTest::newRow("syntax error") << "zorbel.screenShot(" << 1 << QString()
                                  << "Zorbel: script error, line 1: SyntaxError" << 0 << 3000;
    QTest::newRow("3-second loop") << "var t = Date.now(); while (Date.now() - t < 3000) {} 'done'" << 0 << "done\n"
                                   << QString() << 3000 << 5000;
    QTest::newRow("endless loop") << "for (;;) {}" << 1 << QString()
                                  << "Zorbel: script error, script stopped after 10 s\n" << kScriptLimitMs
                                  << kScriptLimitMs + 1000;
    // Hostile scripts: values nested too deeply for the engine's walks,
    // and a thrown value that is no Error.
    const QString deep = QStringLiteral("Zorbel: script error, RangeError: Maximum call stack size exceeded.\n");
    QTest::newRow("JSON of deep objects")
        << "var o = {}; for (var i = 0; i < 200000; i++) o = {a: o}; JSON.stringify(o).length" << 1 << QString() << deep
        << 0 << 5000;
    QTest::newRow("JSON of deep arrays")
        << "var a = []; for (var i = 0; i < 200000; i++) a = [a]; JSON.stringify(a).length" << 1 << QString() << deep
        << 0 << 5000;
    QTest::newRow("String of deep arrays")
        << "var a = []; for (var i = 0; i < 200000; i++) a = [a]; String(a).length" << 1 << QString() << deep << 0
        << 5000;
    QTest::newRow("deep arrays as the value")
        << "var a = []; for (var i = 0; i < 200000; i++) a = [a]; a" << 1 << QString() << deep << 0 << 5000;
    QTest::newRow("deep arrays in the console")
        << "var a = []; for (var i = 0; i < 200000; i++) a = [a]; console.log(a)" << 1 << QString() << deep << 0
        << 5000;
    QTest::newRow("proxies over proxies")
        << "var p = {}; for (var i = 0; i < 200000; i++) p = new Proxy(p, {}); p.x" << 1 << QString() << deep << 0
        << 5000;
    QTest::newRow("deep arrays printed")
        << "var a = []; for (var i = 0; i < 200000; i++) a = [a]; print(a)" << 1 << QString() << deep << 0 << 5000;
    QTest::newRow("deep arrays as a console exception")
        << "var a = []; for (var i = 0; i < 200000; i++) a = [a]; console.exception(a)" << 1 << QString() << deep << 0
        << 5000;
    QTest::newRow("deep arrays beside objects")
        << "var a = []; for (var i = 0; i < 1000000; i++) a = [{}, a]; a.length" << 0 << "2\n" << QString() << 0 << 5000;
    // The native writers and converters meet the value the guard read:
    // a getter deeper on its second read, a deep value for a signal of the
    // program's object; a native sort stops within the limit.
    QTest::newRow("getter deepening, printed")
        << "var d = []; for (var i = 0; i < 200000; i++) d = [d]; var n = 0, a = [];"
           " Object.defineProperty(a, 0, {get: function () { return n++ ? d : 1; }}); print(a); 'ran'"
        << 0 << "ran\n" << QString() << 0 << 5000;
    QTest::newRow("getter deepening, in the console")
        << "var d = []; for (var i = 0; i < 200000; i++) d = [d]; var n = 0, a = [];"
           " Object.defineProperty(a, 0, {get: function () { return n++ > 1 ? d : 1; }}); console.log(a); 'ran'"
        << 0 << "1\nran\n" << QString() << 0 << 5000;
    QTest::newRow("deep value for a signal")
        << "var o = {}; for (var i = 0; i < 200000; i++) o = {a: o}; zorbel.sigScreenShotFinished(o)" << 1 << QString()
        << deep << 0 << 5000;
    QTest::newRow("sort of 1.5 million numbers")
        << "var a = []; for (var i = 0; i < 1500000; i++) a.push((i * 7919) % 1500007); a.sort(); 'sorted'" << 1
        << QString() << "Zorbel: script error, script stopped after 10 s\n" << kScriptLimitMs << kScriptLimitMs + 1500;
    const QString tooDeepPattern = QStringLiteral("Zorbel: script error, SyntaxError: Regular expression too deeply nested");
    QTest::newRow("deep pattern") << "new RegExp('('.repeat(35000) + ')'.repeat(35000))" << 1 << QString()
                                  << tooDeepPattern << 0 << 5000;
    QTest::newRow("deep pattern literal through eval")
        << "eval('/' + '('.repeat(35000) + ')'.repeat(35000) + '/')" << 1 << QString() << tooDeepPattern << 0 << 5000;
    QTest::newRow("deep pattern as a match's text")
        << "'x'.match('('.repeat(35000) + ')'.repeat(35000))" << 1 << QString() << tooDeepPattern << 0 << 5000;
    QTest::newRow("thrown text") << "throw 'text'" << 1 << QString()
                                 << "Zorbel: script error, Uncaught exception: text\n" << 0 << 3000;
    QTest::newRow("thrown number after output") << "console.log('before'); throw 42" << 1 << "before\n"
                                                << "Zorbel: script error, Uncaught exception: 42\n" << 0 << 3000;
    QTest::newRow("control sequences")
        << "console.log('\\u001b]0;title\\u0007'); '\\u001b[31mred\\r'" << 0 << "\\x1b]0;title\\x07\n\\x1b[31mred\\x0d\n"
        << QString() << 0 << 3000;
    QTest::newRow("control sequences in an error") << "throw new Error('\\u001b[2Jgone')" << 1 << QString()
                                                   << "Zorbel: script error, line 1: Error: \\x1b[2Jgone" << 0 << 3000;
}

// Each start, then a plain command right after it: the program answers it
// at once, within the limit and a second of the first start's launch.
void TestZorbelSecondStart::scripts()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QFETCH(int, atLeastMs);
    QFETCH(int, underMs);
    const QProcessEnvironment environment = zorProgramEnvironment(m_home.path());
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    const Ended ended = runZorbel(environment, {QStringLiteral("-r"), script});
    QVERIFY2(ended.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(ended.exitCode).arg(ended.errors)));
    QCOMPARE(ended.output, output);
    QVERIFY2(errors.isEmpty() ? ended.errors.isEmpty() : ended.errors.startsWith(errors), qPrintable(ended.errors));
    // The least time is what the script takes; the most is a ceiling that a
    // busy machine stretches like every other.
    QVERIFY2(ended.ms >= atLeastMs && ended.ms < zorTestCeiling(underMs),
             qPrintable(QStringLiteral("%1 ms, under a ceiling of %2").arg(ended.ms).arg(zorTestCeilingText(underMs))));

    const Ended next = runZorbel(environment, {QStringLiteral("-r"), QStringLiteral("1 + 1")});
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(next.output, QStringLiteral("2\n"));
    QVERIFY2(next.ms < zorTestCeiling(2000), qPrintable(QString::number(next.ms)));
    QVERIFY2(sinceLaunch.elapsed() < zorTestCeiling(qMax(underMs, kScriptLimitMs + 1000) + 1000),
             qPrintable(QString::number(sinceLaunch.elapsed())));
    QVERIFY(m_zorbel.state() == QProcess::Running);
}

// Started under `ulimit -v 2000000`, as a user with a limit would: the
// engine is sized within what the limit leaves, and the script answers.
void TestZorbelSecondStart::scriptUnderAnAddressSpaceLimit()
{
    QTemporaryDir home;
    QProcess zorbel;
    zorbel.setProcessEnvironment(zorProgramEnvironment(home.path()));
    zorbel.setProcessChannelMode(QProcess::MergedChannels);
    const QString limited = QStringLiteral("ulimit -v 2000000 && exec \"$0\" \"$@\"");
    zorbel.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), limited, QStringLiteral(ZORBEL_BINARY)});
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return readLog(home.path()).contains(QStringLiteral("[Zorbel::startup] settings owner slots filled"));
                 },
                 zorTestCeiling(30000)),
             qPrintable(readLog(home.path()).right(3000)));
    const QProcessEnvironment environment = zorProgramEnvironment(home.path());
    const Ended answer = runZorbel(environment, {QStringLiteral("-c"), limited, QStringLiteral(ZORBEL_BINARY),
                                                 QStringLiteral("-r"), QStringLiteral("[1 + 1, typeof zorbel.genRect].join()")},
                                   20000, QStringLiteral("/bin/sh"));
    QVERIFY2(answer.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2\n%3")
                                                  .arg(answer.exitCode)
                                                  .arg(answer.errors, readLog(home.path()).right(2000))));
    QCOMPARE(answer.output, QStringLiteral("2,function\n"));
    const Ended next = runZorbel(environment, {QStringLiteral("-r"), QStringLiteral("JSON.stringify([1, {a: 2}])")});
    QCOMPARE(next.output, QStringLiteral("[1,{\"a\":2}]\n"));
    QVERIFY(zorbel.state() == QProcess::Running);
    stopProgram(zorbel);
}

// A termination signal while a script holds the program: the script is
// stopped and the program quits in order, within three seconds.
void TestZorbelSecondStart::terminateWhileAScriptRuns()
{
    QTemporaryDir home;
    QProcess zorbel;
    QVERIFY2(startProgram(zorbel, home.path()), qPrintable(readLog(home.path()).right(3000)));
    QProcess second;
    second.setProcessEnvironment(zorProgramEnvironment(home.path()));
    second.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-r"), QStringLiteral("for (;;) {}")});
    QVERIFY(second.waitForStarted(zorTestCeiling(5000)));
    const qint64 idleMs = guiThreadMs(zorbel.processId());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).contains(QStringLiteral("Reopened with 2 argument(s)")), 15000);
    if (!scriptSpins(zorbel.processId(), idleMs))
        return;
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(zorbel.processId()), SIGTERM);
    const bool ended = zorbel.waitForFinished(zorTestCeiling(3000));
    const qint64 took = timer.elapsed();
    if (!ended)
        zorbel.kill();
    second.waitForFinished(zorTestCeiling(5000));
    QVERIFY2(ended, "SIGTERM did not end the program while a script ran");
    qInfo("ended %lld ms after SIGTERM", took);
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    const QString log = readLog(home.path());
    QVERIFY2(log.contains(QStringLiteral("[Zorbel::quit] Quitting")), qPrintable(log.right(2000)));
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("data/Zorbel/LocalStorage.data"))));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(QString::fromLocal8Bit(second.readAllStandardError())
                 .startsWith(QStringLiteral("Zorbel: script error, script stopped: Zorbel is quitting")),
             "the second start was not told");
}

// A script waits in a dialog it opened while another start's script holds
// the program: the inner one is stopped after its 10 s; the outer one, once
// its dialog is closed, after 10 s of its own (its start has stopped waiting
// by then); the program answers between and after.
void TestZorbelSecondStart::nestedScripts()
{
    QTemporaryDir home;
    QProcess zorbel;
    QVERIFY2(startProgram(zorbel, home.path()), qPrintable(readLog(home.path()).right(3000)));
    const QProcessEnvironment environment = zorProgramEnvironment(home.path());
    QProcess outer;
    outer.setProcessEnvironment(environment);
    outer.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-r"), QLatin1String(kOuterScript)});
    QVERIFY(outer.waitForStarted(zorTestCeiling(5000)));
    const QString dialog = waitForWindow(QLatin1String(kDialogTitle));
    QVERIFY2(!dialog.isEmpty(), "the script's dialog did not show");

    const Ended inner = runZorbel(environment, {QStringLiteral("-r"), QStringLiteral("for (;;) {}")});
    QVERIFY2(inner.exitCode == 1, qPrintable(QStringLiteral("inner exit %1: %2").arg(inner.exitCode).arg(inner.errors)));
    QVERIFY2(inner.errors.startsWith(QStringLiteral("Zorbel: script error, script stopped after 10 s\n")),
             qPrintable(inner.errors));
    QVERIFY2(inner.ms >= kScriptLimitMs && inner.ms < kScriptLimitMs + zorTestCeiling(1000), qPrintable(QString::number(inner.ms)));
    const Ended between = runZorbel(environment, {QStringLiteral("-r"), QStringLiteral("1 + 1")});
    QCOMPARE(between.output, QStringLiteral("2\n"));

    // The outer start stops waiting after its 11 s (exit 3) while the dialog
    // is still open; the program goes on with the script.
    QVERIFY2(outer.waitForFinished(zorTestCeiling(kScriptLimitMs + 5000)), "the outer start did not end");
    QCOMPARE(outer.exitCode(), 3);
    typeInto(dialog, QStringLiteral("Escape"));
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    const auto stopped = [&] { return readLog(home.path()).count(QStringLiteral("kind=Interrupted")); };
    QCOMPARE(stopped(), 1);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(stopped() == 2, kScriptLimitMs + 3000);
    QVERIFY2(sinceClosed.elapsed() >= kScriptLimitMs - 1000, qPrintable(QString::number(sinceClosed.elapsed())));

    const Ended after = runZorbel(environment, {QStringLiteral("-r"), QStringLiteral("1 + 1")});
    QCOMPARE(after.exitCode, 0);
    QCOMPARE(after.output, QStringLiteral("2\n"));
    QVERIFY(zorbel.state() == QProcess::Running);
    stopProgram(zorbel);
    QCOMPARE(zorbel.exitCode(), 0);
}

// SIGTERM while an inner script holds the program and an outer one waits in
// its dialog: both are stopped and the program quits in order.
void TestZorbelSecondStart::terminateDuringNestedScripts()
{
    QTemporaryDir home;
    QProcess zorbel;
    QVERIFY2(startProgram(zorbel, home.path()), qPrintable(readLog(home.path()).right(3000)));
    const QProcessEnvironment environment = zorProgramEnvironment(home.path());
    QProcess outer;
    outer.setProcessEnvironment(environment);
    outer.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-r"), QLatin1String(kOuterScript)});
    QVERIFY(outer.waitForStarted(zorTestCeiling(5000)));
    QVERIFY2(!waitForWindow(QLatin1String(kDialogTitle)).isEmpty(), "the script's dialog did not show");
    QProcess inner;
    inner.setProcessEnvironment(environment);
    inner.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-r"), QStringLiteral("for (;;) {}")});
    QVERIFY(inner.waitForStarted(zorTestCeiling(5000)));
    const qint64 idleMs = guiThreadMs(zorbel.processId());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).count(QStringLiteral("Reopened with 2 argument(s)")) == 2, 15000);
    if (!scriptSpins(zorbel.processId(), idleMs))
        return;
    ::kill(pid_t(zorbel.processId()), SIGTERM);
    const bool ended = zorbel.waitForFinished(zorTestCeiling(5000));
    if (!ended)
        zorbel.kill();
    inner.waitForFinished(zorTestCeiling(5000));
    outer.waitForFinished(zorTestCeiling(5000));
    QVERIFY2(ended, "SIGTERM did not end the program during nested scripts");
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    const QString log = readLog(home.path());
    QVERIFY2(log.contains(QStringLiteral("[Zorbel::quit] Quitting")), qPrintable(log.right(2000)));
    QCOMPARE(inner.exitCode(), 1);
    QVERIFY2(QString::fromLocal8Bit(inner.readAllStandardError())
                 .startsWith(QStringLiteral("Zorbel: script error, script stopped: Zorbel is quitting")),
             "the inner start was not told");
    QVERIFY(outer.state() == QProcess::NotRunning);
}

void TestZorbelSecondStart::refusals_data()
{
    QTest::addColumn<bool>("otherUserListens");
    QTest::addColumn<QString>("errors");
    QTest::newRow("another user's listener") << true << "belongs to another user (uid 65534)";
    QTest::newRow("no permission") << false << "Zorbel: no permission to open the instance socket ";
}

// The socket in the runtime folder is another user's (a start with root's
// rights in a user's runtime folder), or this user may not open it (a start
// as another user): each start says which, and ends.
void TestZorbelSecondStart::refusals()
{
    QFETCH(bool, otherUserListens);
    QFETCH(QString, errors);
    if (::geteuid() != 0)
        QSKIP("another user's process needs root");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // Where a start with this runtime folder looks for the program.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString socketPath = ZorSingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    QProcessEnvironment environment = zorProgramEnvironment(m_home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    Ended ended;
    if (otherUserListens) {
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
        ZorOtherUserListener listener(QFile::encodeName(socketPath));
        QVERIFY(listener.isListening());
        ended = runZorbel(environment, {QStringLiteral("-r"), QStringLiteral("private()")});
        QVERIFY2(!listener.receivedBytes(), "the arguments went to another user");
    } else {
        // This user's instance, in a folder only this user may enter; the
        // start runs as nobody.
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
        // A checkout in a folder only its owner may enter cannot start as
        // another user at all: nothing to see there.
        const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral(ZORBEL_BINARY)};
        if (runZorbel(environment, asNobody + QStringList{QStringLiteral("--version")}, 20000, QStringLiteral("setpriv"))
                .exitCode
            != 0)
            QSKIP("the program's folder is closed to another user");
        ZorSingleInstance instance(socketPath);
        QVERIFY(instance.listen());
        ended = runZorbel(environment, asNobody + QStringList{QStringLiteral("-r"), QStringLiteral("private()")}, 20000,
                          QStringLiteral("setpriv"));
    }
    QCOMPARE(ended.exitCode, 1);
    QVERIFY2(ended.errors.contains(errors), qPrintable(ended.errors));
    QVERIFY2(!ended.errors.contains(QStringLiteral("does not answer")), qPrintable(ended.errors));
    QVERIFY(ended.output.isEmpty());
}

QTEST_GUILESS_MAIN(TestZorbelSecondStart)
#include "test_zorbelsecondstart_x11.moc"
