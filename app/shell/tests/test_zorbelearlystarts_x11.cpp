// Second starts that reach the real program while it is still starting: as
// soon as it listens, and a little later, several at once and one after the
// other. Each start either gets its script's answer, and the script ran
// exactly once, or ends with a failure and says why; none ends with success
// and nothing done. A first start's own script runs once it has started.

#include "zorcapturedesktop_x11.h"
#include "zorprogramhome.h"
#include "zorsingleinstance.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

using ZorCaptureDesktop::RunningZorbel;

namespace {

// Counts its runs in the engine and answers with the count.
const char kCountingScript[] = "earlyRuns = (typeof earlyRuns === 'number' ? earlyRuns : 0) + 1; 'run ' + earlyRuns";
const char kCountScript[] = "typeof earlyRuns === 'number' ? earlyRuns : 0";

struct Ended
{
    int exitCode = -1;
    QString output;
    QString errors;
};

QString told(const Ended &ended)
{
    return QStringLiteral("exit %1, output \"%2\", errors \"%3\"").arg(ended.exitCode).arg(ended.output, ended.errors);
}

std::unique_ptr<QProcess> startSecond(const QProcessEnvironment &environment, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    return process;
}

Ended endOf(QProcess &process)
{
    Ended ended;
    if (!process.waitForFinished(zorTestCeiling(30000))) {
        process.kill();
        process.waitForFinished(zorTestCeiling(5000));
        ended.errors = QStringLiteral("(did not end)");
        return ended;
    }
    ended.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ended.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    ended.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return ended;
}

} // namespace

class TestZorbelEarlyStarts : public QObject
{
    Q_OBJECT
private slots:
    void scriptsDuringStartUp_data();
    void scriptsDuringStartUp();
    void ownScriptRunsOnceStarted();
    void restartIsReadyOnceItStartedUp();
};

void TestZorbelEarlyStarts::scriptsDuringStartUp_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("as soon as it listens") << 0;
    QTest::newRow("100 ms after it listens") << 100;
    QTest::newRow("300 ms after it listens") << 300;
}

void TestZorbelEarlyStarts::scriptsDuringStartUp()
{
    QFETCH(int, delayMs);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    RunningZorbel program;
    QVERIFY(program.start(display));
    const QProcessEnvironment environment = program.environment();
    const QString socket = zorInstanceSocket(program.home());
    // The earliest a second start can reach it: before that, a second start
    // would be a first one itself.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFile::exists(socket), qPrintable(program.log()), 30000);
    QVERIFY2(!program.log(-1).contains(QLatin1String("[Zorbel::startup] settings owner slots filled")),
             "the program finished starting before the test could reach it");
    // A pause: the row's moment in the program's start-up.
    if (delayMs > 0)
        zorTestPause(delayMs);

    const QStringList arguments{QStringLiteral("-r"), QLatin1String(kCountingScript)};
    // Three at once, then two one after the other.
    std::vector<Ended> ended;
    {
        std::vector<std::unique_ptr<QProcess>> together;
        for (int i = 0; i < 3; ++i)
            together.push_back(startSecond(environment, arguments));
        for (auto &process : together)
            ended.push_back(endOf(*process));
    }
    for (int i = 0; i < 2; ++i) {
        auto process = startSecond(environment, arguments);
        ended.push_back(endOf(*process));
    }

    QSet<QString> answers;
    int failed = 0;
    for (const Ended &one : ended) {
        if (one.exitCode == 0) {
            QVERIFY2(one.output.startsWith(QLatin1String("run ")),
                     qPrintable(QStringLiteral("a start ended with success and no answer: ") + told(one)));
            QVERIFY2(!answers.contains(one.output), qPrintable(QStringLiteral("two starts, one run: ") + told(one)));
            answers.insert(one.output);
        } else {
            QVERIFY2(!one.errors.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("a start failed without a word: ") + told(one)));
            // The script is sound: only the start-up may keep it from an answer.
            QVERIFY2(!one.errors.contains(QLatin1String("script error")), qPrintable(told(one)));
            ++failed;
        }
    }

    // Once started, the engine counted every script that ran, once each:
    // every answered one, and at most those that failed besides.
    QVERIFY2(program.waitUntilReady(), qPrintable(program.log()));
    auto count = startSecond(environment, {QStringLiteral("-r"), QLatin1String(kCountScript)});
    const Ended counted = endOf(*count);
    QVERIFY2(counted.exitCode == 0, qPrintable(told(counted)));
    const int runs = counted.output.trimmed().toInt();
    QVERIFY2(runs >= answers.size() && runs <= answers.size() + failed,
             qPrintable(QStringLiteral("%1 runs for %2 answered and %3 failed starts")
                            .arg(runs)
                            .arg(answers.size())
                            .arg(failed)));
    QVERIFY2(program.isRunning(), qPrintable(program.log()));
}

// A start that finds none running becomes the program and runs its own
// script once, when it is ready, before the starts that came meanwhile; what
// the script printed reaches its terminal.
void TestZorbelEarlyStarts::ownScriptRunsOnceStarted()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QProcessEnvironment environment = zorProgramEnvironment(home.path());
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(ZORBEL_PROGRAM),
                {QStringLiteral("-r"), QStringLiteral("ownRuns = (typeof ownRuns === 'number' ? ownRuns : 0) + 1; "
                                                      "'own ' + ownRuns")});
    QVERIFY(first.waitForStarted(zorTestCeiling(10000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFile::exists(zorInstanceSocket(home.path())), 30000);
    auto count =
        startSecond(environment, {QStringLiteral("-r"), QStringLiteral("typeof ownRuns === 'number' ? ownRuns : 0")});
    const Ended counted = endOf(*count);
    ::kill(pid_t(first.processId()), SIGTERM);
    if (!first.waitForFinished(zorTestCeiling(10000)))
        first.kill();
    const QString output = QString::fromLocal8Bit(first.readAllStandardOutput());
    QVERIFY2(counted.exitCode == 0, qPrintable(told(counted)));
    QCOMPARE(counted.output, QStringLiteral("1\n"));
    QVERIFY2(output.contains(QLatin1String("own 1\n")), qPrintable(output));
}

// A test's program started again in the same home is ready once this start
// has run its last step: the log it shares with the earlier start already
// holds that step.
void TestZorbelEarlyStarts::restartIsReadyOnceItStartedUp()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    const QString lastStep = QStringLiteral("[Zorbel::startup] settings owner slots filled");
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    zorbel.quit();
    QCOMPARE(zorbel.log(-1).count(lastStep), 1);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.log(-1).count(lastStep) == 2, qPrintable(zorbel.log()));
}

QTEST_GUILESS_MAIN(TestZorbelEarlyStarts)
#include "test_zorbelearlystarts_x11.moc"
