// ZorSaveFile and the rename that never replaces, on the roads the file
// system offers: with and without O_TMPFILE, renameat2(RENAME_NOREPLACE) and
// hard links (a preloaded library takes them away in a child process), in a
// folder the user chose holding his own links, and killed mid-save.

#include "zorfileutils.h"
#include "zornofollow.h"
#include "zorsavefile.h"

#include "zorbindfsmount.h"
#include "zortesttime.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0);
}

// The file system as one lacking what the row names: "renameat2", "hard
// links", "O_TMPFILE".
QProcessEnvironment lacking(const QStringList &missing)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
    if (missing.contains(QStringLiteral("renameat2")))
        environment.insert(QStringLiteral("ZOR_SHIM_RENAMEAT2"), QStringLiteral("einval"));
    if (missing.contains(QStringLiteral("hard links")))
        environment.insert(QStringLiteral("ZOR_SHIM_LINKAT"), QStringLiteral("eperm"));
    if (missing.contains(QStringLiteral("O_TMPFILE")))
        environment.insert(QStringLiteral("ZOR_SHIM_TMPFILE"), QStringLiteral("eopnotsupp"));
    return environment;
}

struct ChildRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray output;
    bool cleanExit() const { return status == QProcess::NormalExit && code == 0; }
};

// This test program run again in one of the roles main() knows.
ChildRun runChild(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    if (!child.waitForFinished(zorTestCeiling(30000))) {
        child.kill();
        child.waitForFinished(zorTestCeiling(5000));
        run.output = "the child did not finish in 30 s";
        return run;
    }
    run.status = child.exitStatus();
    run.code = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace

class TestZorSaveFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void saveWritesTheTargetOfTheUsersLink_data();
    void saveWritesTheTargetOfTheUsersLink();
    void linkInTheProgramsOwnFolderIsRefused();
    void killedSaveLeavesNothingAfterTheNextSave_data();
    void killedSaveLeavesNothingAfterTheNextSave();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void folderIsSyncedAfterTheRename_data();
    void folderIsSyncedAfterTheRename();
    void savesOnAFuseFileSystem();

private:
    QTemporaryDir m_dir;
};

void TestZorSaveFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestZorSaveFile::renameNeverReplaces_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("every call there") << QStringList();
    QTest::newRow("no renameat2 (NFS, CIFS, FUSE)") << QStringList{"renameat2"};
    QTest::newRow("no renameat2, no hard links (vfat)") << QStringList{"renameat2", "hard links"};
}

// A damaged file is set aside under a name of its own, never over a name
// that exists, and nothing of the move is left behind.
void TestZorSaveFile::renameNeverReplaces()
{
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("store"), "damaged"));
    QVERIFY(writeFile(dir.filePath("taken"), "taken"));
    QVERIFY(writeFile(dir.filePath("other"), "other"));
    const ChildRun run = runChild({QStringLiteral("--rename"), dir.path()}, lacking(missing));
    QVERIFY2(run.cleanExit(), run.output.constData());
    QCOMPARE(readFile(dir.filePath("taken")), QByteArray("taken"));
    QCOMPARE(readFile(dir.filePath("other")), QByteArray("other"));
    QCOMPARE(readFile(dir.filePath("moved")), QByteArray("damaged"));
    QCOMPARE(entries(dir.path()), (QStringList{"moved", "other", "taken"}));
}

void TestZorSaveFile::saveWritesTheTargetOfTheUsersLink_data()
{
    QTest::addColumn<QString>("linkTo");
    QTest::newRow("a file beside it") << "real.png";
    QTest::newRow("a file in another folder") << "elsewhere/real.png";
    QTest::newRow("a link to a file") << "chain.png";
}

// In a folder the user chose, a link he made is written through, as any
// editor does: the link stays, its target holds the new bytes.
void TestZorSaveFile::saveWritesTheTargetOfTheUsersLink()
{
    QFETCH(QString, linkTo);
    QTemporaryDir pictures;
    QVERIFY(QDir(pictures.path()).mkdir("elsewhere"));
    const QString real = pictures.filePath(linkTo.startsWith("elsewhere") ? linkTo : "real.png");
    QVERIFY(writeFile(real, "old"));
    QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
    if (linkTo == "chain.png")
        QVERIFY(QFile::link("real.png", pictures.filePath("chain.png")));
    QVERIFY(::symlink(QFile::encodeName(linkTo).constData(), QFile::encodeName(pictures.filePath("shot.png")).constData()) == 0);
    QString reason;
    QVERIFY2(ZorWriteFileAtomically(pictures.filePath("shot.png"), "new", &reason), qPrintable(reason));
    QVERIFY(QFileInfo(pictures.filePath("shot.png")).isSymLink());
    QCOMPARE(readFile(real), QByteArray("new"));
    QCOMPARE(modeOf(real), mode_t(0640));
    QStringList expected{"elsewhere", "shot.png"};
    if (linkTo == "chain.png")
        expected << "chain.png";
    if (!linkTo.startsWith("elsewhere"))
        expected << "real.png";
    expected.sort();
    QCOMPARE(entries(pictures.path()), expected);
}

// The program's own folders hold no link the program follows.
void TestZorSaveFile::linkInTheProgramsOwnFolderIsRefused()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Data";
    QVERIFY(QDir().mkpath(own));
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath("victim"), "victim"));
    QFile::remove(own + "/store.json");
    QVERIFY(QFile::link(outside.filePath("victim"), own + "/store.json"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorPathFreeOfLinks\\] refused"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorCommitSaveFile\\] open failed"));
    QString reason;
    QVERIFY(!ZorWriteFileAtomically(own + "/store.json", "new", &reason));
    QCOMPARE(reason, QStringLiteral("is a link"));
    QCOMPARE(readFile(outside.filePath("victim")), QByteArray("victim"));
    QVERIFY(QFile::remove(own + "/store.json"));
}

void TestZorSaveFile::killedSaveLeavesNothingAfterTheNextSave_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("O_TMPFILE") << QStringList();
    QTest::newRow("no O_TMPFILE (vfat, older NFS)") << QStringList{"O_TMPFILE"};
}

// A save killed between its write and its rename leaves the old file; what
// it wrote is gone once the next save in that folder is done.
void TestZorSaveFile::killedSaveLeavesNothingAfterTheNextSave()
{
    QFETCH(QStringList, missing);
    QTemporaryDir pictures;
    QVERIFY(writeFile(pictures.filePath("shot.png"), "old"));
    QVERIFY(writeFile(pictures.filePath("shot.png.keep"), "the user's"));
    const ChildRun run = runChild({QStringLiteral("--killed-save"), pictures.filePath("shot.png")}, lacking(missing));
    QVERIFY2(run.status == QProcess::CrashExit, run.output.constData());
    QCOMPARE(readFile(pictures.filePath("shot.png")), QByteArray("old"));
    QVERIFY(ZorWriteFileAtomically(pictures.filePath("other.png"), "other"));
    QCOMPARE(entries(pictures.path()), (QStringList{"other.png", "shot.png", "shot.png.keep"}));
}

void TestZorSaveFile::replacedFileKeepsItsMode_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("mode");
    for (const int mode : {0600, 0444, 0640, 0755}) {
        QTest::addRow("%04o", mode) << QStringList() << mode;
        QTest::addRow("%04o, no O_TMPFILE", mode) << QStringList{"O_TMPFILE"} << mode;
    }
}

// The new file has the replaced one's mode from its creation on: a private
// file is never readable by others, not even under its temporary name.
void TestZorSaveFile::replacedFileKeepsItsMode()
{
    QFETCH(QStringList, missing);
    QFETCH(int, mode);
    QTemporaryDir pictures;
    const QString path = pictures.filePath("shot.png");
    QVERIFY(writeFile(path, "old"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    QProcessEnvironment environment = lacking(missing);
    const QString log = pictures.filePath("../" + QFileInfo(pictures.path()).fileName() + ".creates");
    environment.insert("ZOR_SHIM_CREATE_LOG", log);
    const ChildRun run = runChild({QStringLiteral("--save"), path}, environment);
    QVERIFY2(run.cleanExit(), run.output.constData());
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(int(modeOf(path)), mode);
    const QByteArray creates = readFile(log);
    QFile::remove(log);
    QVERIFY2(!creates.isEmpty(), "no file was made");
    for (const QByteArray &line : creates.trimmed().split('\n'))
        QCOMPARE(line, "create " + QByteArray::number(mode, 8).rightJustified(4, '0'));
    QCOMPARE(entries(pictures.path()), QStringList{"shot.png"});
}

void TestZorSaveFile::folderIsSyncedAfterTheRename_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("O_TMPFILE") << QStringList();
    QTest::newRow("no O_TMPFILE") << QStringList{"O_TMPFILE"};
}

// A save that says every byte reached the disk has the rename there too.
void TestZorSaveFile::folderIsSyncedAfterTheRename()
{
    QFETCH(QStringList, missing);
    QTemporaryDir pictures;
    const QString path = pictures.filePath("shot.png");
    QProcessEnvironment environment = lacking(missing);
    const QString log = pictures.filePath("../" + QFileInfo(pictures.path()).fileName() + ".syncs");
    environment.insert("ZOR_SHIM_FSYNC_LOG", log);
    const ChildRun run = runChild({QStringLiteral("--save"), path}, environment);
    QVERIFY2(run.cleanExit(), run.output.constData());
    const QByteArray syncs = readFile(log);
    QFile::remove(log);
    QCOMPARE(syncs, "file\nfolder " + QFile::encodeName(QFileInfo(pictures.path()).canonicalFilePath()) + '\n');
}

// A real FUSE file system, without renameat2(RENAME_NOREPLACE) and O_TMPFILE:
// the rename still never replaces, a save keeps the mode, and a killed save
// leaves nothing after the next one.
void TestZorSaveFile::savesOnAFuseFileSystem()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("source"));
    const ZorBindfsMount mount(dir.filePath("source"), dir.filePath("mounted"));
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString folder = dir.filePath("mounted");
    QVERIFY(writeFile(folder + "/store", "damaged"));
    QVERIFY(writeFile(folder + "/taken", "taken"));
    QVERIFY(writeFile(folder + "/other", "other"));
    const ChildRun renames = runChild({QStringLiteral("--rename"), folder}, QProcessEnvironment::systemEnvironment());
    QVERIFY2(renames.cleanExit(), renames.output.constData());
    QCOMPARE(readFile(folder + "/taken"), QByteArray("taken"));
    QCOMPARE(readFile(folder + "/moved"), QByteArray("damaged"));
    QVERIFY(QFile::remove(folder + "/moved") && QFile::remove(folder + "/taken"));

    QVERIFY(writeFile(folder + "/shot.png", "old"));
    QVERIFY(::chmod(QFile::encodeName(folder + "/shot.png").constData(), 0600) == 0);
    const ChildRun killed = runChild({QStringLiteral("--killed-save"), folder + "/shot.png"},
                                     QProcessEnvironment::systemEnvironment());
    QVERIFY2(killed.status == QProcess::CrashExit, killed.output.constData());
    QString reason;
    QVERIFY2(ZorWriteFileAtomically(folder + "/shot.png", "new", &reason), qPrintable(reason));
    QCOMPARE(readFile(folder + "/shot.png"), QByteArray("new"));
    QCOMPARE(modeOf(folder + "/shot.png"), mode_t(0600));
    QCOMPARE(entries(folder), (QStringList{"other", "shot.png"}));
}

namespace {

// In the child: "store" is moved to "moved"; neither "store" to "taken" nor
// "other" to "moved" replaces anything. Exit 0 when all went so.
int renameRow(const QString &folder)
{
    const QDir dir(folder);
    if (ZorRenameWithoutReplacing(dir.filePath("store"), dir.filePath("taken")) || errno != EEXIST)
        return 1;
    if (!ZorRenameWithoutReplacing(dir.filePath("store"), dir.filePath("moved")))
        return 2;
    if (ZorRenameWithoutReplacing(dir.filePath("other"), dir.filePath("moved")) || errno != EEXIST)
        return 3;
    return 0;
}

// In the child: a 4 MB save killed right after its bytes are written.
int killedSave(const QString &path)
{
    ZorSaveFileDetail::setStepHook([](ZorSaveFileDetail::Step step, const QString &) {
        if (step == ZorSaveFileDetail::Step::Written)
            ::kill(::getpid(), SIGKILL);
    });
    ZorWriteFileAtomically(path, QByteArray(4 << 20, 'x'));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc == 3 && qstrcmp(argv[1], "--rename") == 0)
        return renameRow(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--killed-save") == 0)
        return killedSave(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--save") == 0)
        return ZorWriteFileAtomically(QString::fromLocal8Bit(argv[2]), "new") ? 0 : 1;
    TestZorSaveFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_zorsavefile.moc"
