// A second start's script that grows without end, against the real program:
// it is stopped with a message saying it used too much memory, its start
// exits with 1, the program's resident memory grew by far less than the
// script would have taken, and the program answers the next start.

#include "zorcapturedesktop_x11.h"
#include "zorscriptwatchdog.h"
#include "zortesttime.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

struct Told
{
    int exitCode = -1; // -1: crashed, or killed after the wait
    QByteArray output;
    QString errors;
};

QString describe(const Told &told)
{
    return QStringLiteral("exit %1, out: %2 err: %3")
        .arg(told.exitCode)
        .arg(QString::fromUtf8(told.output.left(300)), told.errors.left(300));
}

// `-r script` as a shell would run it; the test's event loop runs meanwhile.
Told startWith(const QProcessEnvironment &environment, const QString &script)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), script});
    Told told;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, zorTestCeiling(60000))) {
        process.kill();
        process.waitForFinished(zorTestCeiling(5000));
        told.errors = QStringLiteral("(did not end) ");
    } else if (process.exitStatus() == QProcess::NormalExit) {
        told.exitCode = process.exitCode();
    }
    told.output = process.readAllStandardOutput();
    told.errors += QString::fromLocal8Bit(process.readAllStandardError());
    return told;
}

// A line of the process's /proc status such as "VmHWM", in KiB.
qint64 statusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s*(\\d+)"));
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Resets the process's peak resident memory to its resident memory now.
bool resetPeak(qint64 pid)
{
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace

class TestZorScriptMemoryE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void runawayScriptStopped_data();
    void runawayScriptStopped();

private:
    QByteArray m_display;
    RunningZorbel m_zorbel;
};

void TestZorScriptMemoryE2eX11::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
}

// Every case meets a running program, also after one that ended it.
void TestZorScriptMemoryE2eX11::init()
{
    if (m_zorbel.isRunning())
        return;
    QVERIFY(m_zorbel.start(m_display));
    QVERIFY2(m_zorbel.waitUntilReady(), qPrintable(m_zorbel.log()));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(startWith(m_zorbel.environment(), QStringLiteral("1+1")).output == "2\n", 30000);
}

void TestZorScriptMemoryE2eX11::runawayScriptStopped_data()
{
    QTest::addColumn<QString>("script");
    // Besides the watchdog's stop, the error the engine may throw first.
    QTest::addColumn<QString>("orThrown");
    QTest::newRow("push without end") << "let a = []; for (;;) a.push(1)" << QString();
    QTest::newRow("fill of an array-like without end") << "Array.prototype.fill.call({length: 2 ** 53 - 1}, 1)"
                                                       << QString();
    QTest::newRow("string doubling") << "let s = 'x'; for (;;) s += s" << "RangeError: Out of memory";
    QTest::newRow("object keys without end") << "let o = {}; for (let i = 0;; i++) o['k' + i] = i" << QString();
}

void TestZorScriptMemoryE2eX11::runawayScriptStopped()
{
    QFETCH(QString, script);
    QFETCH(QString, orThrown);
    // The limit and the one doubling of a list under way when it is crossed:
    // the old storage and the new one, twice its size.
    constexpr qint64 kGrowthBoundKiB = 3 * qint64(ZorScriptWatchdog::kMemoryLimitMiB) * 1024;
    const qint64 pid = m_zorbel.processId();
    QVERIFY(resetPeak(pid));
    const qint64 startKiB = statusKiB(pid, "VmRSS");
    const Told told = startWith(m_zorbel.environment(), script);
    QVERIFY2(m_zorbel.isRunning(), qPrintable(describe(told) + m_zorbel.log()));
    const qint64 grownKiB = statusKiB(pid, "VmHWM") - startKiB;
    qInfo("%s; resident grew %lld MiB", qPrintable(describe(told)), grownKiB / 1024);
    const QString message = QStringLiteral("script stopped: it used more than %1 MB of memory")
                                .arg(ZorScriptWatchdog::kMemoryLimitMiB);
    QVERIFY2(told.exitCode == 1 && (told.errors.contains(message) || (!orThrown.isEmpty() && told.errors.contains(orThrown))),
             qPrintable(describe(told)));
    QVERIFY2(grownKiB < kGrowthBoundKiB, qPrintable(QStringLiteral("grew %1 MiB").arg(grownKiB / 1024)));
    const Told next = startWith(m_zorbel.environment(), QStringLiteral("6*7"));
    QVERIFY2(next.exitCode == 0 && next.output == "42\n", qPrintable(describe(next)));
}

QTEST_GUILESS_MAIN(TestZorScriptMemoryE2eX11)
#include "test_zorscriptmemory_e2e_x11.moc"
