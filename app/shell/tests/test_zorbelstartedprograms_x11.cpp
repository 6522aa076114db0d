// Programs the running program starts (a script's commands, xdg-open for a
// link or a file) get the user's environment as it was at the start, byte
// for byte: the user's own TMPDIR, not the program's scratch folder, which
// the next start of the program empties; values that are not UTF-8 as they
// are; programs found in a PATH folder whose name is not UTF-8; and not the
// launch's startup id or activation token, which were the program's own.

#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

#include <sys/stat.h>

using namespace ZorCaptureDesktop;

namespace {

const QByteArray kUserBytes = "caf\xe9 \xff\xfe \xc3(";

} // namespace

class TestZorbelStartedPrograms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startedProgramsGetTheUsersEnvironment_data();
    void startedProgramsGetTheUsersEnvironment();

private:
    QTemporaryDir m_user;
    RunningZorbel m_zorbel;
};

void TestZorbelStartedPrograms::initTestCase()
{
    QVERIFY(m_user.isValid());
    QVERIFY(QDir(m_user.path()).mkpath(QStringLiteral("tmp")));
    const QByteArray bin = QFile::encodeName(m_user.path()) + "/bin-\xe9\xff";
    QCOMPARE(::mkdir(bin.constData(), 0700), 0);
    // The note program, and the desktop's opener as a stand-in that notes
    // what it was given.
    const QList<QPair<QByteArray, QByteArray>> programs{{"zor-note-environment", "$1"}, {"xdg-open", "xdg-open"}};
    for (const auto &program : programs) {
        const QByteArray path = bin + '/' + program.first;
        FILE *script = std::fopen(path.constData(), "w");
        QVERIFY(script);
        const QByteArray text = "#!/bin/sh\nnote=\"$ZOR_TEST_NOTES/" + program.second
            + "\"\nenv -0 > \"$note.part\" && mv \"$note.part\" \"$note\"\n";
        std::fputs(text.constData(), script);
        std::fclose(script);
        QCOMPARE(::chmod(path.constData(), 0700), 0);
    }
    m_zorbel.setEnvironment(QStringLiteral("TMPDIR"), m_user.filePath(QStringLiteral("tmp")));
    m_zorbel.setEnvironment(QStringLiteral("ZOR_TEST_NOTES"), m_user.path());
    // The bytes reach the program's environment as they are only through
    // this process's own.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin + ':' + path);
    qputenv("ZOR_USER_BYTES", kUserBytes);
    qputenv("DESKTOP_STARTUP_ID", "launcher-1234-host-Zorbel-0_TIME42");
    qputenv("XDG_ACTIVATION_TOKEN", "token-1234");
    const bool started = m_zorbel.start(qgetenv("DISPLAY"));
    qputenv("PATH", path);
    for (const char *name : {"ZOR_USER_BYTES", "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"})
        qunsetenv(name);
    QVERIFY(started);
    QVERIFY2(m_zorbel.waitUntilReady(), qPrintable(m_zorbel.log()));
}

void TestZorbelStartedPrograms::startedProgramsGetTheUsersEnvironment_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("notes"); // the file the started program writes
    // The shell looks the note program up in the PATH it was given.
    QTest::newRow("runSystemSync") << "zorbel.runSystemSync('sh -c \"zor-note-environment runSystemSync\"').code"
                                   << "runSystemSync";
    // The program itself finds it there, named without a folder.
    QTest::newRow("runSystemSync, the program named alone")
        << "zorbel.runSystemSync('zor-note-environment runSystemSyncAlone').code" << "runSystemSyncAlone";
    QTest::newRow("runSystem") << "zorbel.runSystem('zor-note-environment runSystem')"
                               << "runSystem";
    QTest::newRow("a link through xdg-open") << "zorbel.openDoc()" << "xdg-open";
}

void TestZorbelStartedPrograms::startedProgramsGetTheUsersEnvironment()
{
    QFETCH(QString, script);
    QFETCH(QString, notes);
    QProcess second;
    second.setProcessEnvironment(m_zorbel.environment());
    second.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), script});
    QVERIFY(second.waitForFinished(zorTestCeiling(20000)));
    QCOMPARE(second.exitCode(), 0);
    QFile file(m_user.filePath(notes));
    QVERIFY2(waitFor([&] { return file.exists(); }, 10000),
             qPrintable(QStringLiteral("the program was not started: ") + QString::fromLocal8Bit(second.readAll())));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArrayList entries = file.readAll().split('\0');
    QVERIFY(entries.contains("TMPDIR=" + QFile::encodeName(m_user.filePath(QStringLiteral("tmp")))));
    QVERIFY2(entries.contains("ZOR_USER_BYTES=" + kUserBytes), "the value that is not UTF-8 changed");
    for (const QByteArray &token : {QByteArray("DESKTOP_STARTUP_ID="), QByteArray("XDG_ACTIVATION_TOKEN=")}) {
        for (const QByteArray &entry : entries)
            QVERIFY2(!entry.startsWith(token), entry.constData());
    }
}

QTEST_GUILESS_MAIN(TestZorbelStartedPrograms)
#include "test_zorbelstartedprograms_x11.moc"
