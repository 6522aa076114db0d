// Programs the running program starts (a script's commands, xdg-open for a
// link or a file) get the user's environment as it was at the start: the
// user's own TMPDIR, not the program's scratch folder, which the next start
// of the program empties.

#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

class TestZorbelStartedPrograms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startedProgramsGetTheUsersTemporaryFolder_data();
    void startedProgramsGetTheUsersTemporaryFolder();

private:
    QTemporaryDir m_user;
    RunningZorbel m_zorbel;
};

void TestZorbelStartedPrograms::initTestCase()
{
    QVERIFY(m_user.isValid());
    QVERIFY(QDir(m_user.path()).mkpath(QStringLiteral("tmp")));
    QVERIFY(QDir(m_user.path()).mkpath(QStringLiteral("bin")));
    // The desktop's opener, as a stand-in that notes what it was given.
    QFile opener(m_user.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"${TMPDIR-unset}\" > \"$ZOR_TEST_NOTES/xdg-open\"\n");
    opener.close();
    QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    m_zorbel.setEnvironment(QStringLiteral("TMPDIR"), m_user.filePath(QStringLiteral("tmp")));
    m_zorbel.setEnvironment(QStringLiteral("ZOR_TEST_NOTES"), m_user.path());
    m_zorbel.setEnvironment(QStringLiteral("PATH"),
                            m_user.filePath(QStringLiteral("bin")) + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    QVERIFY(m_zorbel.start(qgetenv("DISPLAY")));
    QVERIFY2(m_zorbel.waitUntilReady(), qPrintable(m_zorbel.log()));
}

void TestZorbelStartedPrograms::startedProgramsGetTheUsersTemporaryFolder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("notes"); // the file the started program writes; empty: the script's output
    QTest::newRow("runSystemSync") << "zorbel.runSystemSync('printenv TMPDIR').output" << QString();
    QTest::newRow("runSystem") << "zorbel.runSystem('sh -c \"printenv TMPDIR > $ZOR_TEST_NOTES/runSystem\"')"
                               << "runSystem";
    QTest::newRow("a link through xdg-open") << "zorbel.openDoc()" << "xdg-open";
}

void TestZorbelStartedPrograms::startedProgramsGetTheUsersTemporaryFolder()
{
    QFETCH(QString, script);
    QFETCH(QString, notes);
    QProcess second;
    second.setProcessEnvironment(m_zorbel.environment());
    second.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), script});
    QVERIFY(second.waitForFinished(zorTestCeiling(20000)));
    QCOMPARE(second.exitCode(), 0);
    QString seen = QString::fromLocal8Bit(second.readAllStandardOutput());
    if (!notes.isEmpty()) {
        QFile file(m_user.filePath(notes));
        QVERIFY2(waitFor([&] { return file.exists() && file.size() > 0; }, 10000), "the program did not start");
        QVERIFY(file.open(QIODevice::ReadOnly));
        seen = QString::fromLocal8Bit(file.readAll());
    }
    QCOMPARE(seen.trimmed(), m_user.filePath(QStringLiteral("tmp")));
}

QTEST_GUILESS_MAIN(TestZorbelStartedPrograms)
#include "test_zorbelstartedprograms_x11.moc"
