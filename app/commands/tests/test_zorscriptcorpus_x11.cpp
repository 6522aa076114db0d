// Every function of the script engine, called with hostile values through
// second starts against the real running program with a pin on screen: the
// corpus (scriptcorpus.js) finds the functions in the engine itself and
// calls each with values and texts nested far deeper than the engine's
// native walks could follow, or long texts and lists. Each
// batch is answered, and after it the program still answers a plain
// command at once and its pin is still there. Results past what Qt can
// hold are an error to the script, and the program runs on.

#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zorexitcodes.h"
#include "zorscriptwatchdog.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// Functions per second start: a batch's calls stay well inside the
// program's 10 s script limit, which is the program's and does not stretch
// with the test time scale; on a busy machine the batches are smaller.
constexpr int kBatch = 150;

int batchSize()
{
    return std::max(10, int(kBatch / zorTestTimeScale()));
}

struct Answer
{
    int exitCode = -1;
    QString output;
    QString errors;
};

Answer secondStart(const RunningZorbel &zorbel, const QString &script)
{
    Answer answer;
    QProcess second;
    second.setProcessEnvironment(zorbel.environment());
    second.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), script});
    if (!second.waitForFinished(zorTestCeiling(30000))) {
        second.kill();
        second.waitForFinished(zorTestCeiling(2000));
        answer.errors = QStringLiteral("(did not end)");
        return answer;
    }
    answer.exitCode = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    answer.output = QString::fromLocal8Bit(second.readAllStandardOutput());
    answer.errors = QString::fromLocal8Bit(second.readAllStandardError());
    return answer;
}

// The program's log lines of scripts that ended in an error, in order.
QStringList scriptErrorLines(const RunningZorbel &zorbel)
{
    QStringList lines;
    for (const QString &line : zorbel.log(-1).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("[ZorbelScript::")) && line.contains(QStringLiteral("] Script error ")))
            lines.append(line);
    }
    return lines;
}

// How a script ended that held the program past the second start's wait:
// by the program's own log line of it. A native call of the engine (a join,
// an allocation) returns to the watchdog's stop only once it is done, which
// on a busy machine can be well after the wait.
QString endLoggedAfter(const RunningZorbel &zorbel, int linesBefore)
{
    // Two script limits: the call that outlived the limit and the stop.
    if (!zorWaitFor([&] { return scriptErrorLines(zorbel).size() > linesBefore; }, 2 * 10000 + 5000,
                    "the program's log line of how the script ended"))
        return QString();
    return scriptErrorLines(zorbel).value(linesBefore);
}

QString corpusText()
{
    QFile file(QStringLiteral(ZORBEL_SCRIPT_CORPUS));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestZorScriptCorpusX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFunctionWithDeepValues_data();
    void everyFunctionWithDeepValues();
    void resultsPastWhatQtHolds_data();
    void resultsPastWhatQtHolds();

private:
    // The program answers a plain command within moments, its pin there.
    void verifyAnswersAtOnce();

    QString m_display;
    QString m_corpus;
    QTemporaryDir m_scratch;
    PatternWindow *m_pattern = nullptr;
    RunningZorbel m_zorbel;
    QString m_pin;
    int m_functions = 0;
    QStringList m_kinds;
};

void TestZorScriptCorpusX11::initTestCase()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    m_display = QString::fromLatin1(display);
    m_corpus = corpusText();
    QVERIFY(!m_corpus.isEmpty());
    m_pattern = new PatternWindow(display);
    QVERIFY2(startOnPattern(display, *m_pattern, m_zorbel), qPrintable(m_zorbel.log()));

    QImage picture(QSize(240, 160), QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    const QString file = m_scratch.filePath(QStringLiteral("pin.png"));
    QVERIFY(picture.save(file));
    QVERIFY(m_zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file)}));
    m_pin = waitForPin(display);
    QVERIFY2(!m_pin.isEmpty(), qPrintable(m_zorbel.log()));

    const Answer count = secondStart(m_zorbel, m_corpus + QStringLiteral("\ncorpus.count()"));
    QVERIFY2(count.exitCode == 0, qPrintable(count.errors));
    m_functions = count.output.trimmed().toInt();
    // The engine's own functions: Object, Array, String and the rest with
    // their prototypes come to several hundred.
    QVERIFY2(m_functions > 300, qPrintable(count.output));
    const Answer kinds = secondStart(m_zorbel, m_corpus + QStringLiteral("\ncorpus.kinds()"));
    QVERIFY2(kinds.exitCode == 0, qPrintable(kinds.errors));
    m_kinds = kinds.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(m_kinds.size() >= 10);
    qInfo("%d functions, %d kinds of value", m_functions, int(m_kinds.size()));
}

void TestZorScriptCorpusX11::cleanupTestCase()
{
    m_zorbel.quit();
    delete m_pattern;
}

void TestZorScriptCorpusX11::everyFunctionWithDeepValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("from");
    for (const QString &kind : qAsConst(m_kinds)) {
        for (int from = 0; from < m_functions; from += batchSize())
            QTest::addRow("%s, functions %d-%d", qPrintable(kind), from, qMin(from + batchSize(), m_functions) - 1)
                << kind << from;
    }
}

void TestZorScriptCorpusX11::everyFunctionWithDeepValues()
{
    QFETCH(QString, kind);
    QFETCH(int, from);
    // Its end is seen as an event.
    QCoreApplication::processEvents();
    QVERIFY2(m_zorbel.isRunning(), "the program ended at an earlier batch");
    const QString call = QStringLiteral("\ncorpus.run('%1', %2, %3)").arg(kind).arg(from).arg(from + batchSize());
    const Answer ran = secondStart(m_zorbel, m_corpus + call);
    // What the calls wrote to the console comes first, and may fill the
    // answer so that it is cut before the value; exit 0 says the script
    // ended with one.
    const QString last = ran.output.trimmed().section(QLatin1Char('\n'), -1);
    const bool cut = ran.errors.contains(QStringLiteral("the answer was cut"));
    QVERIFY2(ran.exitCode == 0 && (cut || last.startsWith(QStringLiteral("ran "))),
             qPrintable(QStringLiteral("exit %1, output %2, errors %3\n%4")
                            .arg(ran.exitCode)
                            .arg(last.left(200), ran.errors.left(500), m_zorbel.log(2000))));

    verifyAnswersAtOnce();
}

void TestZorScriptCorpusX11::verifyAnswersAtOnce()
{
    QElapsedTimer asked;
    asked.start();
    const Answer next = secondStart(m_zorbel, QStringLiteral("1+1"));
    QVERIFY2(next.exitCode == 0 && next.output == QStringLiteral("2\n"),
             qPrintable(QStringLiteral("exit %1, output %2, errors %3").arg(next.exitCode).arg(next.output, next.errors)));
    QVERIFY2(asked.elapsed() < zorTestCeiling(2000), qPrintable(QStringLiteral("answered after %1 ms").arg(asked.elapsed())));
    QVERIFY(m_zorbel.isRunning());
    QCOMPARE(pinWindows(m_display.toLatin1()), QStringList{m_pin});
}

void TestZorScriptCorpusX11::resultsPastWhatQtHolds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    // A machine too slow to reach the limit within the script's 10 s gets
    // the watchdog's stop instead: as much the script's error, and the
    // program runs on as well.
    const QString outOfMemory = QStringLiteral("RangeError: Out of memory");
    QTest::newRow("repeat") << "'x'.repeat(2 ** 30).length" << outOfMemory;
    QTest::newRow("padStart") << "'x'.padStart(2 ** 30).length" << outOfMemory;
    QTest::newRow("padEnd") << "'x'.padEnd(2 ** 30).length" << outOfMemory;
    QTest::newRow("join of texts") << "Array(2 ** 22).fill('x'.repeat(2 ** 9)).join('').length" << outOfMemory;
    QTest::newRow("concatenation") << "var a = 'x'.repeat(2 ** 29); (a + a + a + a + a).length" << outOfMemory;
    QTest::newRow("concat") << "var a = 'x'.repeat(2 ** 29); a.concat(a, a, a, a).length" << outOfMemory;
    QTest::newRow("in a function run often")
        << "function f() { var a = 'x'.repeat(2 ** 28); return [a, a, a, a, a, a, a, a, a].join(''); }"
           " for (var i = 0; i < 10; ++i) try { f(); } catch (e) {} 'ran'"
        << outOfMemory;
    // The engine walks the 2 ** 31 holes one by one before the text is
    // made, looking at the stop as it goes: the watchdog stops it first on a
    // busy machine, the text's size on an idle one.
    QTest::newRow("join of an empty list") << "Array(2 ** 31).join('x').length" << outOfMemory;
}

// A result over 2 GB is the script's error, and the next script runs as
// usual (in a new engine), with the program's objects there. Where the
// second start stopped waiting first, the program's log says how the
// script ended.
void TestZorScriptCorpusX11::resultsPastWhatQtHolds()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    QVERIFY2(m_zorbel.isRunning(), "the program ended at an earlier row");
    const int errorsBefore = int(scriptErrorLines(m_zorbel).size());
    const Answer ran = secondStart(m_zorbel, script);
    const QString told = QStringLiteral("exit %1, output %2, errors %3\n%4")
                             .arg(ran.exitCode)
                             .arg(ran.output.left(200), ran.errors.left(500), m_zorbel.log(2000));
    const QString stopped = QStringLiteral("script stopped after 10 s");
    // Texts that large are stopped for their memory as well.
    const QString tooMuchMemory = QStringLiteral("script stopped: it used more than %1 MB of memory")
                                      .arg(ZorScriptWatchdog::kMemoryLimitMiB);
    const QString kind = error == stopped ? QStringLiteral("Interrupted") : error.section(QLatin1Char(':'), 0, 0);
    bool asExpected = false;
    bool wasStopped = false;
    if (ran.exitCode == ZorExitCode::kStillRunning) {
        QVERIFY2(ran.errors == QStringLiteral("Zorbel: the running Zorbel was still at the script when this start "
                                              "stopped waiting after 11 s\n"),
                 qPrintable(told));
        // The log names the error's kind and the length of its text.
        const QString ended = endLoggedAfter(m_zorbel, errorsBefore);
        QVERIFY2(!ended.isEmpty(), qPrintable(told));
        const auto endedWith = [&](const QString &text, const QString &textKind) {
            return ended.contains(QStringLiteral(" message=charSize=%1 ").arg(text.size()))
                   && ended.endsWith(QStringLiteral(" kind=") + textKind);
        };
        asExpected = endedWith(error, kind);
        wasStopped = endedWith(stopped, QStringLiteral("Interrupted"))
                     || endedWith(tooMuchMemory, QStringLiteral("Interrupted"));
        qInfo("%s", qPrintable(QStringLiteral("the second start stopped waiting; the log: %1").arg(ended)));
    } else {
        QCOMPARE(ran.exitCode, ZorExitCode::kFailure);
        asExpected = ran.errors.contains(error);
        wasStopped = ran.errors.startsWith(QStringLiteral("Zorbel: script error, ") + stopped + QLatin1Char('\n'))
                     || ran.errors.startsWith(QStringLiteral("Zorbel: script error, ") + tooMuchMemory
                                              + QLatin1Char('\n'));
        QCOMPARE(scriptErrorLines(m_zorbel).size(), errorsBefore + 1);
    }
    QVERIFY2(asExpected || wasStopped, qPrintable(told));
    if (!asExpected)
        qInfo("stopped by the watchdog before the engine reached its limit");
    verifyAnswersAtOnce();
    const Answer bound = secondStart(m_zorbel, QStringLiteral("typeof zorbel.runSystemSync + typeof ShotAction.Copy"));
    QCOMPARE(bound.output, QStringLiteral("functionnumber\n"));
}

QTEST_MAIN(TestZorScriptCorpusX11)
#include "test_zorscriptcorpus_x11.moc"
