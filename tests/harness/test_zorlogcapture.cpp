// The log capture of the tests (zorlogcapture.h): while it lives it keeps
// the lines of every thread; once it goes they reach the handler it found;
// and one that outlives the QtTest run (a member of the test object, which
// goes after QTest::qExec) leaves Qt's own handler behind, so a line logged
// after the run (the local store's last write as the application goes) is
// printed instead of stopping the program. That case runs in a child
// process: this program again, with ZOR_LOG_CAPTURE_CHILD set.

#include "zorlogcapture.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

const char kAfterTheRun[] = "a line logged after the run";

} // namespace

class TestZorLogCapture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsLinesWhileItLives_data();
    void keepsLinesWhileItLives();
    void outlivingTheRunLeavesQtsHandler();
};

void TestZorLogCapture::keepsLinesWhileItLives_data()
{
    QTest::addColumn<bool>("otherThread");
    QTest::addColumn<bool>("warning");
    QTest::newRow("GUI thread, info") << false << false;
    QTest::newRow("GUI thread, warning") << false << true;
    QTest::newRow("another thread, info") << true << false;
    QTest::newRow("another thread, warning") << true << true;
}

void TestZorLogCapture::keepsLinesWhileItLives()
{
    QFETCH(bool, otherThread);
    QFETCH(bool, warning);
    const auto log = [&](const char *text) {
        const auto write = [&] {
            if (warning)
                qWarning("%s", text);
            else
                qInfo("%s", text);
        };
        if (otherThread)
            std::thread(write).join();
        else
            write();
    };
    {
        ZorLogCapture capture;
        log("kept");
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("kept")});
        QCOMPARE(capture.count(QStringLiteral("kept")), 1);
    }
    // Gone: the run's own handler has the line again.
    QTest::ignoreMessage(warning ? QtWarningMsg : QtInfoMsg, "after the capture");
    log("after the capture");
}

void TestZorLogCapture::outlivingTheRunLeavesQtsHandler()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOR_LOG_CAPTURE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(zorTestCeiling(30000)));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String(kAfterTheRun)), qPrintable(output));
}

// The child: a test object that holds a capture for its whole run, as a
// test with a member capture does, and a line logged once it has gone.
class LogCaptureChild : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_wholeRun = std::make_unique<ZorLogCapture>(); }
    void logs()
    {
        qWarning("in the run");
        QCOMPARE(m_wholeRun->count(QStringLiteral("in the run")), 1);
    }

private:
    std::unique_ptr<ZorLogCapture> m_wholeRun;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ZOR_LOG_CAPTURE_CHILD")) {
        TestZorLogCapture test;
        return QTest::qExec(&test, argc, argv);
    }
    int status = 0;
    {
        LogCaptureChild child;
        status = QTest::qExec(&child, argc, argv);
    }
    qWarning("%s", kAfterTheRun);
    return status;
}

#include "test_zorlogcapture.moc"
