// One user on two X displays with one runtime folder (as logind gives a
// user for all their sessions): each display gets a program of its own, a
// start never reaches the program of another display, and a start on
// another display with the running program's data folder is refused at once
// with a message on its own display.
#include "zorcapturedesktop_x11.h"
#include "zordatafolderlock.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

class TestZorbelDisplays : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eachDisplayHasItsOwnProgram();
    void otherDisplayWithTheSameDataFolderIsRefusedAtOnce();
    void scriptFromOtherDisplayIsRefusedWithoutABox_data();
    void scriptFromOtherDisplayIsRefusedWithoutABox();

private:
    QByteArray m_display;
    ZorPrivateXvfb m_second;
};

void TestZorbelDisplays::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
    QVERIFY(m_second.start("800x600x24"));
}

// The program on display 2 shares display 1's runtime folder but has data of
// its own: it keeps running, and a capture asked for on display 2 opens there.
void TestZorbelDisplays::eachDisplayHasItsOwnProgram()
{
    PatternWindow first(m_display);
    PatternWindow second(m_second.display);
    RunningZorbel one;
    QVERIFY(one.start(m_display));
    QVERIFY2(one.waitUntilReady(), qPrintable(one.log()));

    RunningZorbel two;
    two.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), one.home() + QStringLiteral("/runtime"));
    QVERIFY(two.start(m_second.display));
    // Ready and still running: a start that gave way to display 1's program ends before it is ready.
    QVERIFY2(two.waitUntilReady() && two.isRunning(),
             qPrintable(QStringLiteral("the start on display 2 ended or never got ready: ") + two.log()));
    QVERIFY(one.isRunning());
    QVERIFY(two.isRunning());

    QVERIFY(two.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShotAndEdit()")}));
    QVERIFY2(waitFor([&] { return !second.overlayWindows().isEmpty(); }, 10000), qPrintable(two.log()));
    QVERIFY2(first.overlayWindows().isEmpty(), "the capture opened on the other display");
    run(m_second.display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
}

// A start on display 2 that shares the running program's runtime and data
// folders: the data belong to the program on display 1, which goes on
// undisturbed; display 2 is told so at once.
void TestZorbelDisplays::otherDisplayWithTheSameDataFolderIsRefusedAtOnce()
{
    PatternWindow first(m_display);
    PatternWindow second(m_second.display);
    RunningZorbel one;
    QVERIFY(one.start(m_display));
    QVERIFY2(one.waitUntilReady(), qPrintable(one.log()));

    QProcess refused;
    QProcessEnvironment environment = one.environment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_second.display));
    refused.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    refused.start(QStringLiteral(ZORBEL_PROGRAM), QStringList());
    QVERIFY(refused.waitForStarted(zorTestCeiling(5000)));
    const auto stopRefused = qScopeGuard([&refused] {
        if (refused.state() != QProcess::NotRunning) {
            refused.kill();
            refused.waitForFinished(zorTestCeiling(5000));
        }
    });

    QString shown;
    const bool appeared = waitFor(
        [&] {
            shown = QString::fromUtf8(run(m_second.display, QStringLiteral("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Zorbel$")}))
                        .trimmed();
            return !shown.isEmpty() || refused.state() == QProcess::NotRunning;
        },
        8000);
    const qint64 elapsed = timer.elapsed();
    QString said = QString::fromLocal8Bit(refused.readAllStandardError());
    QVERIFY2(appeared && !shown.isEmpty(),
             qPrintable(QStringLiteral("no message on display 2; the start ended with %1 after %2 ms: %3")
                            .arg(refused.exitCode())
                            .arg(elapsed)
                            .arg(said)));
    // Not after waiting for the holder to end, as for a program that ends:
    // that wait would take its whole length on any machine.
    QVERIFY2(elapsed < ZorDataFolderLock::kEndingProgramWaitMs,
             qPrintable(QStringLiteral("the message came after %1 ms").arg(elapsed)));
    // Pictured once drawn: the same pixels twice running.
    QImage previous;
    QImage shot;
    waitFor(
        [&] {
            previous = shot;
            shot = second.rootImage();
            return shot == previous;
        },
        5000);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        shot.save(QDir(artifacts).filePath(QStringLiteral("displays_refused_start.png")));
    const QString message =
        QStringLiteral("Zorbel already runs on display %1 with this data folder").arg(QString::fromLatin1(m_display));
    waitFor(
        [&] {
            refused.waitForReadyRead(zorTestCeiling(100));
            said += QString::fromLocal8Bit(refused.readAllStandardError());
            return said.contains(message);
        },
        3000);
    QVERIFY2(said.contains(message), qPrintable(said));

    QVERIFY2(first.overlayWindows().isEmpty(), "the refused start opened a capture on display 1");
    QVERIFY(one.isRunning());
}

void TestZorbelDisplays::scriptFromOtherDisplayIsRefusedWithoutABox_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-r") << QStringList{QStringLiteral("-r"), QStringLiteral("zorbel.screenShotAndEdit()")};
    QTest::newRow("-f") << QStringList{QStringLiteral("-f"), QStringLiteral("script.js")};
}

// A script from a terminal or a job has nobody at the other display to
// click a box away: the refusal is printed and the start ends at once.
void TestZorbelDisplays::scriptFromOtherDisplayIsRefusedWithoutABox()
{
    QFETCH(QStringList, arguments);
    PatternWindow first(m_display);
    PatternWindow second(m_second.display);
    RunningZorbel one;
    QVERIFY(one.start(m_display));
    QVERIFY2(one.waitUntilReady(), qPrintable(one.log()));
    QFile script(QDir(one.home()).filePath(QStringLiteral("script.js")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("zorbel.screenShotAndEdit()");
    script.close();

    QProcess refused;
    QProcessEnvironment environment = one.environment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_second.display));
    refused.setProcessEnvironment(environment);
    refused.setWorkingDirectory(one.home());
    refused.start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    QVERIFY(refused.waitForStarted(zorTestCeiling(5000)));
    const bool ended = refused.waitForFinished(zorTestCeiling(8000));
    const QString shown = QString::fromUtf8(run(m_second.display, QStringLiteral("xdotool"),
                                                {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Zorbel$")}))
                              .trimmed();
    if (!ended) {
        refused.kill();
        refused.waitForFinished(zorTestCeiling(5000));
    }
    const QString said = QString::fromLocal8Bit(refused.readAllStandardError());
    QVERIFY2(ended, qPrintable(QStringLiteral("the start waited; a box on display 2: %1").arg(shown)));
    QVERIFY2(shown.isEmpty(), "a box on display 2");
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY2(said.contains(QStringLiteral("Zorbel already runs on display %1 with this data folder")
                               .arg(QString::fromLatin1(m_display))),
             qPrintable(said));
    QVERIFY2(first.overlayWindows().isEmpty(), "the refused start opened a capture on display 1");
    QVERIFY(one.isRunning());
}

QTEST_GUILESS_MAIN(TestZorbelDisplays)
#include "test_zorbeldisplays_x11.moc"
