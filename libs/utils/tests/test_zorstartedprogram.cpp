// Programs the program starts get the environment the program was started
// with, byte for byte, less the launch's tokens it used up itself, whatever
// it changed in its own later (TMPDIR is its scratch folder; Qt removes the
// startup id): a process object, a detached program and xdg-open alike,
// each found in PATH whatever its folder is called. The test runs itself as
// the program, and as the programs it starts (called by other names), and
// compares the bytes; no source starts a program another way.

#include "zorstartedprogram.h"
#include "zortesttime.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kNoteProgram[] = "zor-note-environment";
const char kOpener[] = "xdg-open";

// Writes this process's environment, NUL after each entry, to the notes
// folder under `name`; whole or not at all.
int noteEnvironment(const QByteArray &name)
{
    const QByteArray path = qgetenv("ZOR_TEST_NOTES") + '/' + name;
    QFile note(QString::fromLocal8Bit(path + ".part"));
    if (!note.open(QIODevice::WriteOnly))
        return 5;
    for (char **entry = environ; entry && *entry; ++entry)
        note.write(*entry, qint64(std::strlen(*entry)) + 1);
    note.close();
    return std::rename((path + ".part").constData(), path.constData()) == 0 ? 0 : 6;
}

QByteArrayList readNote(const QString &path)
{
    QFile note(path);
    if (!note.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList entries = note.readAll().split('\0');
    entries.removeLast();
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The program's part: it changes its environment as main() and Qt do, then
// starts the note program (or xdg-open) on one road.
int playTheProgram(const QString &road)
{
    qputenv("TMPDIR", "/the/program/scratch");
    qputenv("ZOR_PROGRAM_OWN", "1");
    qunsetenv("DESKTOP_STARTUP_ID");
    if (road == QLatin1String("process object")) {
        QProcess process;
        ZorStartedProgram::start(process, QString::fromLatin1(kNoteProgram), {});
        if (!process.waitForFinished(zorTestCeiling(10000)))
            return 2;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? 0 : 3;
    }
    if (road == QLatin1String("detached"))
        return ZorStartedProgram::startDetached(QString::fromLatin1(kNoteProgram), {}) ? 0 : 4;
    return ZorStartedProgram::openUrl(QUrl(QStringLiteral("https://example.invalid/"))) ? 0 : 7;
}

// What the user's environment holds beyond the usual.
struct Case
{
    const char *name;
    QList<QPair<QByteArray, QByteArray>> set;
    QByteArrayList unset;
    QByteArray binFolder; // where the started programs are, on PATH first
};

const QList<Case> &cases()
{
    static const QList<Case> all{
        {"the user's TMPDIR", {{"TMPDIR", "/home/someone/tmp"}}, {}, "bin"},
        {"no TMPDIR", {}, {"TMPDIR"}, "bin"},
        {"a value not UTF-8", {{"ZOR_USER_BYTES", "caf\xe9 \xff\xfe \xc3("}}, {}, "bin"},
        {"a name not UTF-8", {{"ZOR_NAME_\xe9\xff", "1"}}, {}, "bin"},
        {"the launch's startup id", {{"DESKTOP_STARTUP_ID", "launcher-1234-host-Zorbel-0_TIME42"}}, {}, "bin"},
        {"the launch's activation token", {{"XDG_ACTIVATION_TOKEN", "token-1234"}}, {}, "bin"},
        {"a PATH folder not UTF-8", {}, {}, "bin-\xe9\xff"},
    };
    return all;
}

} // namespace

class TestZorStartedProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startedProgramsGetTheBytesOfTheStart_data();
    void startedProgramsGetTheBytesOfTheStart();
    void aProgramThatCannotStartIsReported_data();
    void aProgramThatCannotStartIsReported();
    void everyStartGoesThroughHere();
};

void TestZorStartedProgram::startedProgramsGetTheBytesOfTheStart_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("caseIndex");
    for (const char *road : {"process object", "detached", "xdg-open"}) {
        for (int i = 0; i < cases().size(); ++i)
            QTest::addRow("%s, %s", road, cases().at(i).name) << QString::fromLatin1(road) << i;
    }
}

void TestZorStartedProgram::startedProgramsGetTheBytesOfTheStart()
{
    QFETCH(QString, road);
    QFETCH(int, caseIndex);
    const Case &row = cases().at(caseIndex);
    QTemporaryDir notes;
    QVERIFY(notes.isValid());
    const QByteArray bin = QFile::encodeName(notes.path()) + '/' + row.binFolder;
    QCOMPARE(::mkdir(bin.constData(), 0700), 0);
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    for (const char *name : {kNoteProgram, kOpener})
        QCOMPARE(::symlink(self.constData(), (bin + '/' + name).constData()), 0);

    // The user's environment, as this process's own for a moment: Qt keeps
    // a system environment's bytes.
    const QByteArray path = qgetenv("PATH");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("PATH", bin + ':' + path);
    qputenv("ZOR_TEST_NOTES", QFile::encodeName(notes.path()));
    qunsetenv("ZOR_PROGRAM_OWN");
    for (const auto &entry : row.set)
        qputenv(entry.first.constData(), entry.second);
    for (const QByteArray &name : row.unset)
        qunsetenv(name.constData());
    const QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
    qputenv("PATH", path);
    for (const auto &entry : row.set)
        qunsetenv(entry.first.constData());
    if (!tmp.isNull())
        qputenv("TMPDIR", tmp);

    QProcess program;
    program.setProcessEnvironment(user);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play-the-program"), road});
    QVERIFY(program.waitForFinished(zorTestCeiling(20000)));
    QCOMPARE(program.exitCode(), 0);

    // What the program was started with, less the launch's tokens.
    QByteArrayList expected = readNote(notes.filePath(QStringLiteral("at-start")));
    for (const auto &entry : row.set)
        QVERIFY2(expected.contains(entry.first + '=' + entry.second), entry.first.constData());
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const QByteArray &entry) {
                                      return entry.startsWith("DESKTOP_STARTUP_ID=")
                                          || entry.startsWith("XDG_ACTIVATION_TOKEN=");
                                  }),
                   expected.end());
    const QString note = notes.filePath(QLatin1String(road == QLatin1String("xdg-open") ? kOpener : kNoteProgram));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFile::exists(note), "the started program wrote no note", 10000);
    QCOMPARE(readNote(note), expected);
}

void TestZorStartedProgram::aProgramThatCannotStartIsReported_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("workingFolder");
    QTest::newRow("nowhere on PATH") << "zor-no-such-program" << QString();
    QTest::newRow("no such path") << "/nonexistent/zor-no-such-program" << QString();
    QTest::newRow("a folder, not a program") << "/" << QString();
    QTest::newRow("a working folder that is not there") << "true" << "/nonexistent/folder";
}

void TestZorStartedProgram::aProgramThatCannotStartIsReported()
{
    QFETCH(QString, program);
    QFETCH(QString, workingFolder);
    QVERIFY(!ZorStartedProgram::startDetached(program, {}, workingFolder));
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    ZorStartedProgram::start(process, program, {});
    QVERIFY(!process.waitForStarted(zorTestCeiling(10000)));
    QCOMPARE(process.error(), QProcess::FailedToStart);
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
            if (text.contains(processObject) && !text.contains(QLatin1String("ZorStartedProgram::prepare("))
                && !text.contains(QLatin1String("ZorStartedProgram::start(")))
                faults << path + QStringLiteral(": a QProcess without ZorStartedProgram::prepare or start");
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    const char *slash = std::strrchr(argv[0], '/');
    const QByteArray calledAs(slash ? slash + 1 : argv[0]);
    if (calledAs == kNoteProgram || calledAs == kOpener)
        return noteEnvironment(calledAs);
    if (argc == 3 && std::strcmp(argv[1], "--play-the-program") == 0) {
        const int noted = noteEnvironment("at-start");
        if (noted != 0)
            return noted;
        QCoreApplication application(argc, argv);
        return playTheProgram(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
    TestZorStartedProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorstartedprogram.moc"
