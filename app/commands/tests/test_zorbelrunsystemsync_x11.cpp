// runSystemSync from a second start's script, against the real program: a
// command that writes without end is stopped with its output cut to the
// answer's size, a long one leaves the program answering other starts and
// is stopped within the script's time limit, commands one after another
// are stopped within that limit too, and a command that starts the program
// itself is answered by it. After each the program still answers.

#include "zorcapturedesktop_x11.h"
#include "zorscriptwatchdog.h"
#include "zorsecondstartverdict.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// Past the script's time limit: the second start's own start, the stop and
// its answer, which a busy machine lengthens.
constexpr int kStopHandlingMs = 2000;

struct Told
{
    int exitCode = -1; // -1: crashed, or killed after the wait
    QByteArray output;
    QString errors;
    qint64 ms = 0;
};

QString describe(const Told &told)
{
    return QStringLiteral("exit %1 after %2 ms, out: %3 err: %4")
        .arg(told.exitCode)
        .arg(told.ms)
        .arg(QString::fromUtf8(told.output.left(300)), told.errors.left(300));
}

// A second start `-r script`, waited for as a shell would; the test's
// event loop runs meanwhile.
class SecondStart
{
public:
    void begin(const QProcessEnvironment &environment, const QString &script)
    {
        m_process.setProcessEnvironment(environment);
        m_timer.start();
        m_process.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), script});
    }
    Told end(int waitMs = 30000)
    {
        Told told;
        const bool ended = QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; },
                                           std::max(0, int(zorTestCeiling(waitMs) - m_timer.elapsed())));
        Q_UNUSED(ended); // told below
        told.ms = m_timer.elapsed();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(zorTestCeiling(5000));
            told.errors = QStringLiteral("(did not end) ");
        } else if (m_process.exitStatus() == QProcess::NormalExit) {
            told.exitCode = m_process.exitCode();
        }
        told.output = m_process.readAllStandardOutput();
        told.errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return told;
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    QElapsedTimer m_timer;
};

Told startWith(const QProcessEnvironment &environment, const QString &script)
{
    SecondStart start;
    start.begin(environment, script);
    return start.end();
}

// The children of `parent` that run the program named `command`.
QList<qint64> childrenRunning(qint64 parent, const QByteArray &command)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> afterName = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        const QByteArray program = cmdline.readAll().split('\0').first();
        if (afterName.size() > 1 && afterName.at(1).toLongLong() == parent
            && program.mid(program.lastIndexOf('/') + 1) == command)
            found << pid;
    }
    return found;
}

} // namespace

class TestZorbelRunSystemSyncX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void boundedOutput_data();
    void boundedOutput();
    void otherStartsAnsweredMeanwhile();
    void commandsInALoopStopWithTheScript_data();
    void commandsInALoopStopWithTheScript();
    void startsTheProgramItself();

private:
    // The running program answers a plain command at once.
    void verifyStillAnswers();

    QByteArray m_display;
    RunningZorbel m_zorbel;
};

void TestZorbelRunSystemSyncX11::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
}

// Every case meets a running program, also after one that ended it.
void TestZorbelRunSystemSyncX11::init()
{
    if (m_zorbel.isRunning())
        return;
    QVERIFY(m_zorbel.start(m_display));
    QVERIFY2(m_zorbel.waitUntilReady(), qPrintable(m_zorbel.log()));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(startWith(m_zorbel.environment(), QStringLiteral("1+1")).output == "2\n", 30000);
}

void TestZorbelRunSystemSyncX11::verifyStillAnswers()
{
    QVERIFY2(m_zorbel.isRunning(), qPrintable(m_zorbel.log()));
    const Told next = startWith(m_zorbel.environment(), QStringLiteral("1+1"));
    QVERIFY2(next.exitCode == 0 && next.output == "2\n", qPrintable(describe(next)));
}

void TestZorbelRunSystemSyncX11::boundedOutput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("onOutput"); // else on standard error
    QTest::newRow("1.2 GB on standard output") << "sh -c \\\"yes | head -c 1200000000\\\"" << true;
    QTest::newRow("no end on standard output") << "yes" << true;
    QTest::newRow("no end on standard error") << "sh -c \\\"yes >&2\\\"" << false;
}

// The script gets the first 64 KiB and a word that it was cut; the command
// is stopped, not waited for to its end.
void TestZorbelRunSystemSyncX11::boundedOutput()
{
    QFETCH(QString, command);
    QFETCH(bool, onOutput);
    const QString script = QStringLiteral("var r = zorbel.runSystemSync(\"%1\"); "
                                          "JSON.stringify({kept: r.output.length, error: r.error.slice(0, 200), cut: r.cut})")
                               .arg(command);
    const Told told = startWith(m_zorbel.environment(), script);
    QVERIFY2(told.exitCode == 0, qPrintable(describe(told)));
    const QJsonObject result = QJsonDocument::fromJson(told.output).object();
    QVERIFY2(!result.isEmpty(), qPrintable(describe(told)));
    const int kept = result.value(QStringLiteral("kept")).toInt();
    QVERIFY2(kept <= ZorSecondStartVerdict::kMaxBytes && (kept > 0) == onOutput, qPrintable(describe(told)));
    QVERIFY2(result.value(QStringLiteral("cut")).toBool(), qPrintable(describe(told)));
    QVERIFY2(result.value(QStringLiteral("error")).toString().startsWith(ZorSecondStartVerdict::cutNotice("output")),
             qPrintable(describe(told)));
    QVERIFY2(childrenRunning(m_zorbel.processId(), command.section(QLatin1Char(' '), 0, 0).toUtf8()).isEmpty(),
             "the command still runs");
    verifyStillAnswers();
}

// While a script waits for `sleep 25`, another start is answered at once;
// the script is told the command timed out within the script's time limit,
// so its own start hears the end, and the command is stopped.
void TestZorbelRunSystemSyncX11::otherStartsAnsweredMeanwhile()
{
    SecondStart waiting;
    waiting.begin(m_zorbel.environment(), QStringLiteral("zorbel.runSystemSync('sleep 25').error"));
    QVERIFY2(waitFor([&] { return !childrenRunning(m_zorbel.processId(), "sleep").isEmpty(); }, 10000),
             qPrintable(m_zorbel.log()));
    const Told meanwhile = startWith(m_zorbel.environment(), QStringLiteral("40+2"));
    // Answered while the script still waits for its command, not held until
    // the script's end, however long the answer took.
    const bool scriptStillWaits = waiting.running() && !childrenRunning(m_zorbel.processId(), "sleep").isEmpty();
    QVERIFY2(meanwhile.exitCode == 0 && meanwhile.output == "42\n", qPrintable(describe(meanwhile)));
    QVERIFY2(scriptStillWaits, qPrintable(QStringLiteral("answered after the script's end: ") + describe(meanwhile)));
    const Told waited = waiting.end();
    QVERIFY2(waited.exitCode == 0 && waited.output == "timeout\n", qPrintable(describe(waited)));
    QVERIFY2(waited.ms <= ZorScriptWatchdog::kLimitMs + zorTestCeiling(kStopHandlingMs), qPrintable(describe(waited)));
    QVERIFY2(childrenRunning(m_zorbel.processId(), "sleep").isEmpty(), "the command still runs");
    verifyStillAnswers();
}

void TestZorbelRunSystemSyncX11::commandsInALoopStopWithTheScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("a quick command without end") << "for (;;) zorbel.runSystemSync('true')";
    QTest::newRow("short commands without end") << "for (;;) zorbel.runSystemSync('sleep 0.2')";
    QTest::newRow("long commands without end") << "for (;;) zorbel.runSystemSync('sleep 25')";
}

// The script's time limit holds across its commands: however many it runs,
// it is stopped within the limit, its own start hears so, and the program
// answers the next start at once.
void TestZorbelRunSystemSyncX11::commandsInALoopStopWithTheScript()
{
    QFETCH(QString, script);
    const Told told = startWith(m_zorbel.environment(), script);
    QVERIFY2(told.exitCode != 0 && told.errors.contains(QStringLiteral("script stopped after 10 s")),
             qPrintable(describe(told)));
    QVERIFY2(told.ms <= ZorScriptWatchdog::kLimitMs + zorTestCeiling(kStopHandlingMs), qPrintable(describe(told)));
    QVERIFY2(childrenRunning(m_zorbel.processId(), "sleep").isEmpty(), "a command still runs");
    verifyStillAnswers();
}

// A script's command that is a second start of the program: the program
// answers it while the script waits.
void TestZorbelRunSystemSyncX11::startsTheProgramItself()
{
    const QString script = QStringLiteral("var r = zorbel.runSystemSync('%1 -r 40+2'); r.output + '|' + r.code")
                               .arg(QStringLiteral(ZORBEL_PROGRAM));
    const Told told = startWith(m_zorbel.environment(), script);
    // Unanswered while the script waited, the start would be stopped with
    // the script at its limit, without the 42.
    QVERIFY2(told.exitCode == 0 && told.output == "42\n|0\n", qPrintable(describe(told)));
    verifyStillAnswers();
}

QTEST_GUILESS_MAIN(TestZorbelRunSystemSyncX11)
#include "test_zorbelrunsystemsync_x11.moc"
