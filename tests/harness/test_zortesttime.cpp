// The test time scale and the waits on it (zortesttime.h): a state that
// comes late within the scaled ceiling passes, one that never comes fails
// naming what it waited for and the ceiling, the scale comes from
// ZORBEL_TEST_TIME_SCALE or the load, and CTest's TIMEOUT follows it. Each
// case that fails, or needs a scale of its own, runs in a child process:
// this program again, with ZOR_TEST_TIME_CHILD set.

#include "zortesttime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

struct ChildRun
{
    int exitCode = -1;
    QString output;
};

// Waits for a started child (killed if it does not end) and reads its
// exit code and output; `what` names it when it does not finish.
ChildRun finishRun(QProcess &child, const QString &what)
{
    ChildRun run;
    if (!child.waitForFinished(zorTestCeiling(30000))) {
        child.kill();
        child.waitForFinished(zorTestCeiling(30000));
        run.output = QStringLiteral("%1 did not finish").arg(what);
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// CTest on this test's own entry at the scale given: its exit code and output.
ChildRun runOwnEntry(const QString &scale, QProcessEnvironment env, const QStringList &arguments)
{
    env.insert(QStringLiteral("ZORBEL_TEST_TIME_SCALE"), scale);
    QProcess ctest;
    ctest.setProcessEnvironment(env);
    ctest.setWorkingDirectory(QStringLiteral(ZORBEL_BINARY_DIR));
    ctest.start(QStringLiteral(ZORBEL_CTEST_COMMAND),
                QStringList{QStringLiteral("-R"), QStringLiteral("^test_zortesttime$")} + arguments);
    return finishRun(ctest, QStringLiteral("ctest"));
}

ChildRun runChild(const QString &function, const QString &scale)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOR_TEST_TIME_CHILD"), QStringLiteral("1"));
    if (scale.isNull())
        env.remove(QStringLiteral("ZORBEL_TEST_TIME_SCALE"));
    else
        env.insert(QStringLiteral("ZORBEL_TEST_TIME_SCALE"), scale);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    return finishRun(child, QStringLiteral("the child"));
}

// Runs `program` on the given cores (taskset), with `env` added to this
// test's environment and ZORBEL_TEST_TIME_SCALE unset, so it measures.
ChildRun runOnCores(const QString &cores, const QString &program, const QStringList &args,
                    const QMap<QString, QString> &env)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZORBEL_TEST_TIME_SCALE"));
    environment.remove(QStringLiteral("ZORBEL_TEST_JOBS"));
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cores, program} + args);
    return finishRun(child, program);
}

// Sets `flag` after `ms` of the event loop.
void setLater(bool *flag, int ms)
{
    QTimer::singleShot(ms, [flag] { *flag = true; });
}

} // namespace

// The cases the main test runs in a child, one per process.
class ChildWaits : public QObject
{
    Q_OBJECT

private slots:
    void printScale() { std::printf("scale=%g ceiling=%d\n", zorTestTimeScale(), zorTestCeiling(1000)); }

    // 300 ms past a ceiling of 1000 ms, which a scale of 2 stretches to 2000.
    void lateBeyondTheGivenCeiling()
    {
        bool ready = false;
        setLater(&ready, 1300);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(ready, 1000);
    }
    void neverVerify()
    {
        const bool ready = false;
        ZOR_TRY_VERIFY_WITH_TIMEOUT(ready, 300);
    }
    void neverVerify2()
    {
        const bool ready = false;
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(ready, "the flag stayed down", 300);
    }
    // The message tells the state at the ceiling: the flag was polled.
    void neverVerify2TellsTheLastState()
    {
        int polls = 0;
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(++polls < 0, qPrintable(polls > 1 ? QStringLiteral("polled") : QStringLiteral("not polled yet")), 300);
    }
    void neverCompare()
    {
        const int value = 1;
        ZOR_TRY_COMPARE_WITH_TIMEOUT(value, 2, 300);
    }
    void neverWaitFor()
    {
        if (!zorWaitFor([] { return false; }, 300, QStringLiteral("the probe window")))
            return;
        QFAIL("zorWaitFor answered true for a state that never came");
    }
};

class TestZorTestTime : public QObject
{
    Q_OBJECT

private slots:
    void lateStateWithinTheCeilingPasses_data();
    void lateStateWithinTheCeilingPasses();
    void lateStateWithinTheScaledCeilingPasses();
    void stateThatNeverComesFailsNamingTheCeiling_data();
    void stateThatNeverComesFailsNamingTheCeiling();
    void scaleComesFromTheEnvironment_data();
    void scaleComesFromTheEnvironment();
    void scaleScriptAgrees_data();
    void scaleScriptAgrees();
    void measuredScaleIsWithinItsRange();
    void testJobsScriptCountsThreeACore_data();
    void testJobsScriptCountsThreeACore();
    void suiteBeyondTheCoresRaisesTheScale_data();
    void suiteBeyondTheCoresRaisesTheScale();
    void ctestTimeoutFollowsTheScale_data();
    void ctestTimeoutFollowsTheScale();
    void qtTestFunctionLimitFollowsTheScale_data();
    void qtTestFunctionLimitFollowsTheScale();
};

void TestZorTestTime::lateStateWithinTheCeilingPasses_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("ZOR_TRY_VERIFY") << "verify";
    QTest::newRow("ZOR_TRY_COMPARE") << "compare";
    QTest::newRow("zorWaitFor") << "waitFor";
}

void TestZorTestTime::lateStateWithinTheCeilingPasses()
{
    QFETCH(QString, form);
    bool ready = false;
    setLater(&ready, 300);
    QElapsedTimer clock;
    clock.start();
    const int ceilingMs = form == QLatin1String("waitFor") ? 5000 : 15000;
    if (form == QLatin1String("verify")) {
        ZOR_TRY_VERIFY_WITH_TIMEOUT(ready, ceilingMs);
    } else if (form == QLatin1String("compare")) {
        ZOR_TRY_COMPARE_WITH_TIMEOUT(ready, true, ceilingMs);
    } else {
        QVERIFY(zorWaitFor([&ready] { return ready; }, ceilingMs, QStringLiteral("the flag")));
    }
    // Returned when the state came, not at the ceiling, which a wait that
    // went on to it would reach on any machine.
    QVERIFY2(clock.elapsed() >= 290 && clock.elapsed() < zorTestCeiling(ceilingMs),
             qPrintable(QString::number(clock.elapsed())));
}

void TestZorTestTime::lateStateWithinTheScaledCeilingPasses()
{
    const ChildRun atOne = runChild(QStringLiteral("lateBeyondTheGivenCeiling"), QStringLiteral("1"));
    QVERIFY2(atOne.exitCode == 1, qPrintable(atOne.output));
    QVERIFY2(atOne.output.contains(QLatin1String("waited a ceiling of 1000 ms (1000 ms at time scale 1) for: ready")),
             qPrintable(atOne.output));
    const ChildRun atTwo = runChild(QStringLiteral("lateBeyondTheGivenCeiling"), QStringLiteral("2"));
    QVERIFY2(atTwo.exitCode == 0, qPrintable(atTwo.output));
}

void TestZorTestTime::stateThatNeverComesFailsNamingTheCeiling_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QStringList>("named");
    const QString ceiling = QStringLiteral("waited a ceiling of 300 ms (%1 ms at time scale %2) for: ");
    for (const QString &scale : {QStringLiteral("1"), QStringLiteral("1.5")}) {
        const QString at = ceiling.arg(scale == QLatin1String("1") ? 300 : 450).arg(scale);
        QTest::addRow("verify, scale %s", qPrintable(scale)) << "neverVerify" << scale << QStringList{at + "ready"};
        QTest::addRow("verify2, scale %s", qPrintable(scale))
            << "neverVerify2" << scale << QStringList{at + "ready (the flag stayed down)"};
        QTest::addRow("verify2 message at the ceiling, scale %s", qPrintable(scale))
            << "neverVerify2TellsTheLastState" << scale << QStringList{at + "++polls < 0 (polled)"};
        QTest::addRow("compare, scale %s", qPrintable(scale))
            << "neverCompare" << scale << QStringList{at + "value == 2", "Actual   (value): 1", "Expected (2)    : 2"};
        QTest::addRow("zorWaitFor, scale %s", qPrintable(scale))
            << "neverWaitFor" << scale << QStringList{at + "the probe window"};
    }
}

void TestZorTestTime::stateThatNeverComesFailsNamingTheCeiling()
{
    QFETCH(QString, function);
    QFETCH(QString, scale);
    QFETCH(QStringList, named);
    const ChildRun run = runChild(function, scale);
    QVERIFY2(run.exitCode == 1, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("FAIL!  : ChildWaits::") + function), qPrintable(run.output));
    for (const QString &text : named)
        QVERIFY2(run.output.contains(text), qPrintable(text + QLatin1String(" not in:\n") + run.output));
    // The failure is the test's line, not the header's.
    QVERIFY2(run.output.contains(QLatin1String("test_zortesttime.cpp(")), qPrintable(run.output));
}

void TestZorTestTime::scaleComesFromTheEnvironment_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    QTest::newRow("1") << "1" << 0 << "scale=1 ceiling=1000";
    QTest::newRow("2.5") << "2.5" << 0 << "scale=2.5 ceiling=2500";
    QTest::newRow("1.25 rounds the ceiling up") << "1.2501" << 0 << "ceiling=1251";
    QTest::newRow("100") << "100" << 0 << "scale=100 ceiling=100000";
    const QString refused = QStringLiteral(": the test time scale must be a number from 1 to 100");
    QTest::newRow("below 1") << "0.5" << 2 << "ZORBEL_TEST_TIME_SCALE=0.5" + refused;
    QTest::newRow("zero") << "0" << 2 << "ZORBEL_TEST_TIME_SCALE=0" + refused;
    QTest::newRow("negative") << "-2" << 2 << "ZORBEL_TEST_TIME_SCALE=-2" + refused;
    QTest::newRow("not a number") << "fast" << 2 << "ZORBEL_TEST_TIME_SCALE=fast" + refused;
    QTest::newRow("exponent") << "1e1" << 2 << "ZORBEL_TEST_TIME_SCALE=1e1" + refused;
    QTest::newRow("above 100") << "101" << 2 << "ZORBEL_TEST_TIME_SCALE=101" + refused;
}

void TestZorTestTime::scaleComesFromTheEnvironment()
{
    QFETCH(QString, scale);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    const ChildRun run = runChild(QStringLiteral("printScale"), scale);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    QVERIFY2(run.output.contains(printed), qPrintable(run.output));
}

void TestZorTestTime::scaleScriptAgrees_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("1") << "1" << 0;
    QTest::newRow("2.5") << "2.5" << 0;
    QTest::newRow("100") << "100" << 0;
    QTest::newRow("below 1") << "0.5" << 2;
    QTest::newRow("not a number") << "fast" << 2;
    QTest::newRow("exponent") << "1e1" << 2;
    QTest::newRow("above 100") << "101" << 2;
}

// scripts/test-time-scale.sh takes and refuses the values the header does.
void TestZorTestTime::scaleScriptAgrees()
{
    QFETCH(QString, scale);
    QFETCH(int, exitCode);
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORBEL_TEST_TIME_SCALE"), scale);
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(ZORBEL_TEST_TIME_SCALE_SCRIPT), {});
    QVERIFY(script.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(script.exitCode(), exitCode);
    if (exitCode == 0)
        QCOMPARE(QString::fromLatin1(script.readAllStandardOutput()).trimmed(), scale);
    else
        QVERIFY(script.readAllStandardError().contains("the test time scale must be a number from 1 to 100"));
}

void TestZorTestTime::measuredScaleIsWithinItsRange()
{
    const ChildRun run = runChild(QStringLiteral("printScale"), QString());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString printed = run.output.section(QLatin1String("scale="), 1).section(QLatin1Char(' '), 0, 0);
    bool number = false;
    const double scale = printed.toDouble(&number);
    QVERIFY2(number && scale >= 1 && scale <= ZorTestTime::kMeasuredMax, qPrintable(run.output));

    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZORBEL_TEST_TIME_SCALE"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(ZORBEL_TEST_TIME_SCALE_SCRIPT), {});
    QVERIFY(script.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(script.exitCode(), 0);
    const double fromScript = script.readAllStandardOutput().trimmed().toDouble(&number);
    QVERIFY(number && fromScript >= 1 && fromScript <= ZorTestTime::kMeasuredMax);
}

void TestZorTestTime::testJobsScriptCountsThreeACore_data()
{
    QTest::addColumn<QString>("cores");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    QTest::newRow("one core") << "0" << QString() << 0 << "3";
    QTest::newRow("two cores") << "0,1" << QString() << 0 << "6";
    QTest::newRow("given") << "0" << "5" << 0 << "5";
    QTest::newRow("given zero") << "0" << "0" << 2 << "the number of tests at once must be a whole number from 1";
    QTest::newRow("given a word") << "0" << "many" << 2 << "the number of tests at once must be a whole number from 1";
    const int cores = QThread::idealThreadCount();
    if (cores >= 6)
        QTest::newRow("six cores or more") << QStringLiteral("0-%1").arg(cores - 1) << QString() << 0 << "16";
}

void TestZorTestTime::testJobsScriptCountsThreeACore()
{
    QFETCH(QString, cores);
    QFETCH(QString, given);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QMap<QString, QString> env;
    if (!given.isNull())
        env.insert(QStringLiteral("ZORBEL_TEST_JOBS"), given);
    const ChildRun run = runOnCores(cores, QStringLiteral(ZORBEL_TEST_JOBS_SCRIPT), {}, env);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    if (exitCode == 0)
        QCOMPARE(run.output.trimmed(), printed);
    else
        QVERIFY2(run.output.contains(printed), qPrintable(run.output));
}

void TestZorTestTime::suiteBeyondTheCoresRaisesTheScale_data()
{
    QTest::addColumn<QString>("cores");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<double>("atLeast");
    // 1 + (jobs / 2 - cores) / cores, whatever the load adds; 4 at most.
    QTest::newRow("one core, 8 tests") << "0" << 8 << 4.0;
    QTest::newRow("one core, 4 tests") << "0" << 4 << 2.0;
    QTest::newRow("two cores, 6 tests") << "0,1" << 6 << 1.5;
    QTest::newRow("two cores, 4 tests") << "0,1" << 4 << 1.0;
}

// The script and the header measure alike: a suite running more tests than
// its cores carry slows its own tests down.
void TestZorTestTime::suiteBeyondTheCoresRaisesTheScale()
{
    QFETCH(QString, cores);
    QFETCH(int, jobs);
    QFETCH(double, atLeast);
    const QMap<QString, QString> env{{QStringLiteral("ZORBEL_TEST_JOBS"), QString::number(jobs)}};
    const ChildRun script = runOnCores(cores, QStringLiteral(ZORBEL_TEST_TIME_SCALE_SCRIPT), {}, env);
    QVERIFY2(script.exitCode == 0, qPrintable(script.output));
    bool number = false;
    const double fromScript = script.output.trimmed().toDouble(&number);
    QVERIFY2(number && fromScript >= atLeast && fromScript <= ZorTestTime::kMeasuredMax, qPrintable(script.output));

    QMap<QString, QString> childEnv = env;
    childEnv.insert(QStringLiteral("ZOR_TEST_TIME_CHILD"), QStringLiteral("1"));
    const ChildRun child = runOnCores(cores, QCoreApplication::applicationFilePath(), {QStringLiteral("printScale")}, childEnv);
    QVERIFY2(child.exitCode == 0, qPrintable(child.output));
    const double fromHeader = child.output.section(QLatin1String("scale="), 1).section(QLatin1Char(' '), 0, 0).toDouble(&number);
    QVERIFY2(number && fromHeader >= atLeast && fromHeader <= ZorTestTime::kMeasuredMax, qPrintable(child.output));
}

void TestZorTestTime::ctestTimeoutFollowsTheScale_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("timeout");
    QTest::newRow("1") << "1" << "\"value\" : 60.0";
    QTest::newRow("2") << "2" << "\"value\" : 120.0";
    QTest::newRow("1.5") << "1.5" << "\"value\" : 90.0";
}

// This test's own entry, registered with TIMEOUT 60, as CTest would run it.
void TestZorTestTime::ctestTimeoutFollowsTheScale()
{
    QFETCH(QString, scale);
    QFETCH(QString, timeout);
    const ChildRun ctest =
        runOwnEntry(scale, QProcessEnvironment::systemEnvironment(), {QStringLiteral("--show-only=json-v1")});
    QVERIFY2(ctest.exitCode == 0, qPrintable(ctest.output.right(2000)));
    const QString json = ctest.output;
    const int at = json.indexOf(QLatin1String("\"name\" : \"TIMEOUT\""));
    QVERIFY2(at > 0, qPrintable(json));
    QVERIFY2(json.mid(at, 80).contains(timeout), qPrintable(json.mid(at, 80)));
}

// QtTest's limit of one test function follows the scale as CTest's TIMEOUT
// does: this test's own entry, run by CTest, tells the limit it was given.
void TestZorTestTime::qtTestFunctionLimitFollowsTheScale_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("limit");
    QTest::newRow("1") << "1" << "300000";
    QTest::newRow("2.5") << "2.5" << "750000";
}

void TestZorTestTime::qtTestFunctionLimitFollowsTheScale()
{
    QFETCH(QString, scale);
    QFETCH(QString, limit);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTEST_FUNCTION_TIMEOUT"));
    env.insert(QStringLiteral("ZOR_TEST_TIME_TELL_LIMIT"), QStringLiteral("1"));
    const ChildRun ctest = runOwnEntry(scale, env, {QStringLiteral("--output-on-failure"), QStringLiteral("-V")});
    QVERIFY2(ctest.exitCode == 0, qPrintable(ctest.output.right(2000)));
    QVERIFY2(ctest.output.contains(QStringLiteral("QTEST_FUNCTION_TIMEOUT=") + limit + QLatin1Char('\n')),
             qPrintable(ctest.output.right(2000)));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Run by CTest from qtTestFunctionLimitFollowsTheScale: the limit it got.
    if (qEnvironmentVariableIsSet("ZOR_TEST_TIME_TELL_LIMIT")) {
        std::printf("QTEST_FUNCTION_TIMEOUT=%s\n", qgetenv("QTEST_FUNCTION_TIMEOUT").constData());
        return 0;
    }
    if (qEnvironmentVariableIsSet("ZOR_TEST_TIME_CHILD")) {
        ChildWaits child;
        return QTest::qExec(&child, argc, argv);
    }
    TestZorTestTime test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zortesttime.moc"
