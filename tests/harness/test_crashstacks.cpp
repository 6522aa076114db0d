// A test program that dies of a signal prints its threads' stacks before it
// ends, and still ends by that signal within seconds: CTest and the CI log
// see both. The ways to die include the usual ends of a memory fault: glibc
// aborting inside free() with the allocator's lock held, and a stack
// overflow, which leaves no stack for a handler to run on; and a gdb that
// never ends is not waited for.

#include <QElapsedTimer>
#include "zortesttime.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

const char kCrashRole[] = "ZORBEL_CRASHSTACKS_CHILD";

enum class Death { Signal, AbortInsideFree, StackOverflow };

// Each kept out of line so its name is on the stack gdb prints.
__attribute__((noinline)) void crashHereOnPurpose(int signalNumber)
{
    std::raise(signalNumber);
}

__attribute__((noinline)) void freeTwiceOnPurpose()
{
    // glibc takes the arena's lock in free() only once a second thread has
    // existed; the fault below is then found with the lock held.
    std::thread([] {}).join();
    // Too large for the thread cache, too small for its own mapping: the
    // second free() reaches the arena, which aborts on the freed neighbour.
    void *volatile chunk = std::malloc(4096);
    void *volatile guard = std::malloc(4096);
    std::free(chunk);
    std::free(chunk);
    std::free(guard);
}

__attribute__((noinline)) int overflowTheStackOnPurpose(volatile int depth)
{
    if (depth < 0) // never: it only keeps the compiler from refusing the recursion
        return 0;
    volatile char frame[512];
    frame[0] = char(depth);
    return overflowTheStackOnPurpose(depth + 1) + frame[0];
}

void die(Death death, int signalNumber)
{
    switch (death) {
    case Death::Signal:
        crashHereOnPurpose(signalNumber);
        break;
    case Death::AbortInsideFree:
        freeTwiceOnPurpose();
        break;
    case Death::StackOverflow:
        overflowTheStackOnPurpose(0);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Death)

class TestCrashStacks : public QObject
{
    Q_OBJECT
private slots:
    void diesWithItsStacks_data();
    void diesWithItsStacks();
};

void TestCrashStacks::diesWithItsStacks_data()
{
    QTest::addColumn<Death>("death");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("gdbHangs"); // a gdb on PATH that never ends
    QTest::addColumn<QString>("printed");  // a frame gdb must show, or the handler's word
    QTest::newRow("segmentation fault") << Death::Signal << int(SIGSEGV) << false << "crashHereOnPurpose";
    QTest::newRow("abort") << Death::Signal << int(SIGABRT) << false << "crashHereOnPurpose";
    QTest::newRow("abort inside free") << Death::AbortInsideFree << int(SIGABRT) << false << "freeTwiceOnPurpose";
    QTest::newRow("stack overflow") << Death::StackOverflow << int(SIGSEGV) << false << "overflowTheStackOnPurpose";
    QTest::newRow("gdb never ends") << Death::Signal << int(SIGSEGV) << true << "gdb took too long";
}

void TestCrashStacks::diesWithItsStacks()
{
    QFETCH(Death, death);
    QFETCH(int, signalNumber);
    QFETCH(bool, gdbHangs);
    QFETCH(QString, printed);
    if (!qgetenv(kCrashRole).isEmpty()) {
        // The child: QtTest has set up its own handlers by now.
        die(death, signalNumber);
        QFAIL("still alive after the fault");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCrashRole), QStringLiteral("1"));
    env.remove(QStringLiteral("ZORBEL_TEST_NO_CRASH_STACKS"));
    QTemporaryDir bin;
    if (gdbHangs) {
        QVERIFY(bin.isValid());
        QFile gdb(bin.filePath(QStringLiteral("gdb")));
        QVERIFY(gdb.open(QIODevice::WriteOnly));
        gdb.write("#!/bin/sh\nexec sleep 600\n");
        gdb.close();
        QVERIFY(gdb.setPermissions(gdb.permissions() | QFileDevice::ExeOwner));
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("diesWithItsStacks:%1").arg(QString::fromLatin1(QTest::currentDataTag()))});
    QVERIFY(child.waitForStarted(zorTestCeiling(30000)));
    const bool ended = child.waitForFinished(zorTestCeiling(20000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(ended, qPrintable(QStringLiteral("still running after %1 ms; it printed:\n").arg(clock.elapsed())
                               + output.right(2000)));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signalNumber);
    QVERIFY2(output.contains(QLatin1String("every thread's stack follows")), qPrintable(output.right(2000)));
    QVERIFY2(output.contains(printed), qPrintable(output.right(2000)));
}

QTEST_GUILESS_MAIN(TestCrashStacks)
#include "test_crashstacks.moc"
