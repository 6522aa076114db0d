// Programs the program starts get the user's environment as it was at the
// start, whatever the program set in its own later (TMPDIR is its scratch
// folder): a process object, a detached program and xdg-open alike. The
// test runs itself as the program, with a known environment, and no source
// starts a program another way.

#include "zorstartedprogram.h"
#include "zortesttime.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstring>

namespace {

// The program's part: it changes its environment as main() does, then
// starts one program of each kind, each noting its TMPDIR in `notes`.
int playTheProgram(const QString &notes)
{
    qputenv("TMPDIR", "/the/program/scratch");
    qputenv("ZOR_PROGRAM_OWN", "1");
    const QString note = QStringLiteral("printf '%s,%s\\n' \"${TMPDIR-unset}\" \"${ZOR_PROGRAM_OWN-unset}\" > ");
    QProcess process;
    ZorStartedProgram::prepare(process);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), note + notes + QStringLiteral("/process")});
    if (!process.waitForFinished(zorTestCeiling(10000)))
        return 2;
    if (!ZorStartedProgram::startDetached(QStringLiteral("sh"),
                                          {QStringLiteral("-c"), note + notes + QStringLiteral("/detached")}))
        return 3;
    return ZorStartedProgram::openUrl(QUrl(QStringLiteral("https://example.invalid/"))) ? 0 : 4;
}

} // namespace

class TestZorStartedProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startedProgramsGetTheEnvironmentAtStart_data();
    void startedProgramsGetTheEnvironmentAtStart();
    void everyStartGoesThroughHere();
};

void TestZorStartedProgram::startedProgramsGetTheEnvironmentAtStart_data()
{
    QTest::addColumn<QString>("userTemporaryFolder"); // empty: the user set none
    QTest::newRow("the user's own") << QStringLiteral("/home/someone/tmp");
    QTest::newRow("none") << QString();
}

void TestZorStartedProgram::startedProgramsGetTheEnvironmentAtStart()
{
    QFETCH(QString, userTemporaryFolder);
    QTemporaryDir notes;
    QVERIFY(notes.isValid());
    QVERIFY(QDir(notes.path()).mkpath(QStringLiteral("bin")));
    QFile opener(notes.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(("#!/bin/sh\nprintf '%s,%s\\n' \"${TMPDIR-unset}\" \"${ZOR_PROGRAM_OWN-unset}\" > " + notes.path().toUtf8()
                  + "/xdg-open\n"));
    opener.close();
    QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), notes.filePath(QStringLiteral("bin")) + QLatin1Char(':')
                                                   + environment.value(QStringLiteral("PATH")));
    environment.remove(QStringLiteral("ZOR_PROGRAM_OWN"));
    if (userTemporaryFolder.isEmpty())
        environment.remove(QStringLiteral("TMPDIR"));
    else
        environment.insert(QStringLiteral("TMPDIR"), userTemporaryFolder);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play-the-program"), notes.path()});
    QVERIFY(program.waitForFinished(zorTestCeiling(20000)));
    QCOMPARE(program.exitCode(), 0);
    const QString expected =
        (userTemporaryFolder.isEmpty() ? QStringLiteral("unset") : userTemporaryFolder) + QStringLiteral(",unset\n");
    for (const QString &kind : {QStringLiteral("process"), QStringLiteral("detached"), QStringLiteral("xdg-open")}) {
        QFile note(notes.filePath(kind));
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(note.exists() && note.size() > 0, qPrintable(kind), 10000);
        QVERIFY(note.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(note.readAll()), expected);
    }
}

// A program started past this helper would inherit the program's own
// environment: the sources start none that way.
void TestZorStartedProgram::everyStartGoesThroughHere()
{
    const QRegularExpression direct(
        QStringLiteral(R"((?m)QDesktopServices::openUrl\(|QProcess::startDetached\(|QProcess::execute\(|(?:^\s*|[;{}(=!&|,]\s*|return\s+)(?:std)?(?:::)?system\(|\bpopen\(|g_app_info_launch)"));
    const QRegularExpression processObject(QStringLiteral(R"(\bQProcess\s+\w+\s*[;({]|new QProcess\b)"));
    QStringList faults;
    for (const char *root : {"app", "libs"}) {
        QDirIterator it(QStringLiteral(ZORBEL_SOURCE_DIR "/") + QLatin1String(root), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/benchmarks/"))
                || path.contains(QLatin1String("/bench/")) || path.contains(QLatin1String("/tools/"))
                || path.endsWith(QLatin1String("/zorstartedprogram.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(direct))
                faults << path + QStringLiteral(": starts a program past ZorStartedProgram");
            if (text.contains(processObject) && !text.contains(QLatin1String("ZorStartedProgram::prepare(")))
                faults << path + QStringLiteral(": a QProcess without ZorStartedProgram::prepare");
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--play-the-program") == 0) {
        QCoreApplication application(argc, argv);
        return playTheProgram(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
    TestZorStartedProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorstartedprogram.moc"
