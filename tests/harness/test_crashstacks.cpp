// A test program that dies of a signal prints its threads' stacks before it
// ends, and still ends by that signal: CTest and the CI log see both.

#include "zortesttime.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

const char kCrashRole[] = "ZORBEL_CRASHSTACKS_CHILD";

// Kept out of line so its name is on the stack gdb prints.
__attribute__((noinline)) void crashHereOnPurpose(int signalNumber)
{
    std::raise(signalNumber);
}

} // namespace

class TestCrashStacks : public QObject
{
    Q_OBJECT
private slots:
    void diesWithItsStacks_data();
    void diesWithItsStacks();
};

void TestCrashStacks::diesWithItsStacks_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("segmentation fault") << int(SIGSEGV);
    QTest::newRow("abort") << int(SIGABRT);
}

void TestCrashStacks::diesWithItsStacks()
{
    QFETCH(int, signalNumber);
    const QByteArray role = qgetenv(kCrashRole);
    if (!role.isEmpty()) {
        // The child: QtTest has set up its own handlers by now.
        crashHereOnPurpose(role.toInt());
        QFAIL("still alive after the signal");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCrashRole), QString::number(signalNumber));
    env.remove(QStringLiteral("ZORBEL_TEST_NO_CRASH_STACKS"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("diesWithItsStacks:%1").arg(QString::fromLatin1(QTest::currentDataTag()))});
    QVERIFY(child.waitForStarted(zorTestCeiling(30000)));
    QVERIFY2(child.waitForFinished(zorTestCeiling(60000)), "the child did not end");
    const QString output = QString::fromLocal8Bit(child.readAll());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signalNumber);
    QVERIFY2(output.contains(QLatin1String("every thread's stack follows")), qPrintable(output.right(2000)));
    QVERIFY2(output.contains(QLatin1String("crashHereOnPurpose")), qPrintable(output.right(2000)));
}

QTEST_GUILESS_MAIN(TestCrashStacks)
#include "test_crashstacks.moc"
