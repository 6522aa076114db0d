// The helper runner of the end-to-end tests (tests/support/zorrunhelper.h):
// what a program writes comes back whole, its exit tells success, a program
// that does not end is killed at the ceiling, one that leaves a process
// holding its output open still returns when it ends itself, and the
// environment given goes over the test's own.
#include "zorrunhelper.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

class TestZorRunHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runsToItsEnd_data();
    void runsToItsEnd();
};

void TestZorRunHelper::runsToItsEnd_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<QByteArray>>("environment");
    QTest::addColumn<int>("ceilingMs");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("exitCode");
    // The output wanted; "<pid>" for the pid of a process left behind,
    // "<N zeros>" for that many zero bytes.
    QTest::addColumn<QByteArray>("output");
    const QString sh = QStringLiteral("sh");
    const auto script = [](const char *text) { return QStringList{QStringLiteral("-c"), QString::fromLatin1(text)}; };
    const int enough = 20000;
    QTest::newRow("output") << sh << script("printf 'one\\ntwo'") << QList<QByteArray>() << enough << true << true << 0
                            << QByteArray("one\ntwo");
    QTest::newRow("a megabyte of output")
        << QStringLiteral("head") << QStringList{QStringLiteral("-c"), QStringLiteral("1000000"), QStringLiteral("/dev/zero")}
        << QList<QByteArray>() << enough << true << true << 0 << QByteArray("<1000000 zeros>");
    QTest::newRow("exit code") << sh << script("printf partial; exit 3") << QList<QByteArray>() << enough << true << true
                               << 3 << QByteArray("partial");
    QTest::newRow("ended by a signal") << sh << script("kill -9 $$") << QList<QByteArray>() << enough << true << true
                                       << -1 << QByteArray();
    QTest::newRow("no such program") << QStringLiteral("zorbel-no-such-helper") << QStringList() << QList<QByteArray>()
                                     << enough << false << false << -1 << QByteArray();
    QTest::newRow("standard input is empty") << QStringLiteral("cat") << QStringList() << QList<QByteArray>() << enough
                                             << true << true << 0 << QByteArray();
    QTest::newRow("environment added and replaced")
        << sh << script("printf '%s %s' \"$ZOR_RUN_ADDED\" \"$ZOR_RUN_REPLACED\"")
        << QList<QByteArray>{"ZOR_RUN_ADDED=new", "ZOR_RUN_REPLACED=given"} << enough << true << true << 0
        << QByteArray("new given");
    QTest::newRow("environment kept") << sh << script("printf %s \"$ZOR_RUN_REPLACED\"") << QList<QByteArray>() << enough
                                      << true << true << 0 << QByteArray("the test's");
    QTest::newRow("killed at the ceiling") << QStringLiteral("sleep") << QStringList{QStringLiteral("60")}
                                           << QList<QByteArray>() << 300 << true << false << -1 << QByteArray();
    QTest::newRow("a process left behind holds the output")
        << sh << script("sleep 60 & echo $!") << QList<QByteArray>() << enough << true << true << 0 << QByteArray("<pid>");
}

void TestZorRunHelper::runsToItsEnd()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QList<QByteArray>, environment);
    QFETCH(int, ceilingMs);
    QFETCH(bool, started);
    QFETCH(bool, finished);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    qputenv("ZOR_RUN_REPLACED", "the test's");
    QElapsedTimer timer;
    timer.start();
    const ZorHelperRun done = zorRunHelper(program, arguments, environment, ceilingMs);
    const qint64 took = timer.elapsed();
    QCOMPARE(done.started, started);
    QCOMPARE(done.finished, finished);
    QCOMPARE(done.exitCode, exitCode);
    QCOMPARE(done.succeeded(), finished && exitCode == 0);
    // Every row but the ceiling's ends long before the sleeps would.
    QVERIFY2(took < zorTestCeiling(ceilingMs) + zorTestCeiling(5000), qPrintable(QString::number(took)));
    if (output == "<pid>") {
        bool ok = false;
        const pid_t left = pid_t(done.output.trimmed().toInt(&ok));
        QVERIFY2(ok && left > 0, done.output.constData());
        QCOMPARE(::kill(left, SIGTERM), 0);
    } else if (output.startsWith("<") && output.endsWith(" zeros>")) {
        QCOMPARE(done.output, QByteArray(output.mid(1, output.indexOf(' ') - 1).toInt(), '\0'));
    } else {
        QCOMPARE(done.output, output);
    }
}

QTEST_GUILESS_MAIN(TestZorRunHelper)
#include "test_zorrunhelper.moc"
