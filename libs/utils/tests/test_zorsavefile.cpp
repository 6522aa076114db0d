// ZorSaveFile and the rename that never replaces, on the roads the file
// system offers: with and without O_TMPFILE, renameat2(RENAME_NOREPLACE) and
// hard links (a preloaded library takes them away in a child process), in a
// folder the user chose holding his own links, killed mid-save, side by side
// in one folder, and on file systems without modes.

#include "zorfilemodes.h"
#include "zorfileutils.h"
#include "zornofollow.h"
#include "zorsavefile.h"

#include "zorbindfsmount.h"
#include "zorfatmount.h"
#include "zortesttime.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

gid_t groupOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_gid : gid_t(-1);
}

// A group other than the process's own that it may give its files: any as
// root, else one it is a member of. -1 when there is none.
gid_t anotherGroup(gid_t notThis)
{
    if (::geteuid() == 0)
        return notThis == 100 ? 65534 : 100;
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid() && groups[i] != notThis)
            return groups[i];
    }
    return gid_t(-1);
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
    void savesSideBySideLoseNone_data();
    void savesSideBySideLoseNone();
    void savesSideBySideOnAFatFileSystem();
    void replacedFileKeepsItsGroup_data();
    void replacedFileKeepsItsGroup();
    void fileSystemWithoutModesGetsTheSave_data();
    void fileSystemWithoutModesGetsTheSave();
    void failedRenameNamesItsCause();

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

void TestZorSaveFile::savesSideBySideLoseNone_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<bool>("processes");
    for (const bool processes : {false, true}) {
        const char *who = processes ? "8 processes" : "8 threads";
        QTest::addRow("%s, no O_TMPFILE (NFS, vfat, FUSE)", who) << QStringList{"O_TMPFILE"} << processes;
        QTest::addRow("%s, O_TMPFILE", who) << QStringList() << processes;
    }
}

// Saves into one folder at once, each of its own file: every save's
// temporary is its own until its rename, none fails, and nothing is left.
void TestZorSaveFile::savesSideBySideLoseNone()
{
    QFETCH(QStringList, missing);
    QFETCH(bool, processes);
    QTemporaryDir pictures;
    const QString saves = QStringLiteral("300");
    QStringList expected;
    QByteArray failures;
    if (processes) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 8; ++i) {
            children.push_back(std::make_unique<QProcess>());
            QProcess &child = *children.back();
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.setProcessEnvironment(lacking(missing));
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--saves"), pictures.path(), QStringLiteral("1"), saves, "p" + QString::number(i)});
            expected << "p" + QString::number(i) + "-0.png";
        }
        for (auto &child : children) {
            if (!child->waitForFinished(zorTestCeiling(120000))) {
                child->kill();
                child->waitForFinished(zorTestCeiling(5000));
            }
            if (child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
                failures += child->readAll();
        }
    } else {
        const ChildRun run = runChild({QStringLiteral("--saves"), pictures.path(), QStringLiteral("8"), saves, "t"},
                                      lacking(missing));
        if (!run.cleanExit())
            failures = run.output;
        for (int i = 0; i < 8; ++i)
            expected << "t-" + QString::number(i) + ".png";
    }
    QVERIFY2(failures.isEmpty(), failures.constData());
    expected.sort();
    QCOMPARE(entries(pictures.path()), expected);
}

// A real vfat image through fusefat (no O_TMPFILE, no modes, chmod answers
// ENOSYS): saves from 8 threads side by side all hold, and nothing is left.
void TestZorSaveFile::savesSideBySideOnAFatFileSystem()
{
    QTemporaryDir dir;
    const ZorFatMount mount(dir.filePath("fat.img"), dir.filePath("fat"));
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString folder = dir.filePath("fat");
    const ChildRun run = runChild({QStringLiteral("--saves"), folder, QStringLiteral("8"), QStringLiteral("40"), "t"},
                                  QProcessEnvironment::systemEnvironment());
    QVERIFY2(run.cleanExit(), run.output.constData());
    QStringList expected;
    for (int i = 0; i < 8; ++i)
        expected << "t-" + QString::number(i) + ".png";
    QCOMPARE(entries(folder), expected);
    QCOMPARE(readFile(folder + "/t-3.png"), QByteArray(4096, char('a' + 39 % 26)));
}

void TestZorSaveFile::replacedFileKeepsItsGroup_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("member");
    for (const int mode : {0640, 0660, 02770}) {
        for (const bool member : {true, false}) {
            QTest::addRow("%04o%s", mode, member ? "" : ", a group the user is not in") << QStringList() << mode << member;
            QTest::addRow("%04o%s, no O_TMPFILE", mode, member ? "" : ", a group the user is not in")
                << QStringList{"O_TMPFILE"} << mode << member;
        }
    }
}

// A file in a folder shared with a group keeps that group when replaced, as
// an editor keeps it, and with it its mode. Where the user may not give the
// file that group, the save holds all the same, in the user's own group.
void TestZorSaveFile::replacedFileKeepsItsGroup()
{
    QFETCH(QStringList, missing);
    QFETCH(int, mode);
    QFETCH(bool, member);
    QTemporaryDir shared;
    const QString path = shared.filePath("shot.png");
    QVERIFY(writeFile(path, "old"));
    const gid_t group = anotherGroup(groupOf(path));
    if (group == gid_t(-1))
        QSKIP("this user is a member of no other group to give the file");
    QStringList role{QStringLiteral("--save"), path};
    // Saved by "nobody", who owns the file but is no member of its group.
    const uid_t nobody = 65534;
    if (!member) {
        if (::geteuid() != 0)
            QSKIP("saving as a user outside the file's group needs root");
        QVERIFY(::chown(QFile::encodeName(path).constData(), nobody, uid_t(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0777) == 0);
        role = QStringList{QStringLiteral("--save-as-nobody"), path};
    }
    QVERIFY(::chown(QFile::encodeName(path).constData(), uid_t(-1), group) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    const ChildRun run = runChild(role, lacking(missing));
    QVERIFY2(run.cleanExit(), run.output.constData());
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(groupOf(path), member ? group : gid_t(nobody));
    // The system clears the set-group-id bit at a write by a user without the right to set it.
    QCOMPARE(int(modeOf(path)), member ? mode : (mode & 0777));
    QCOMPARE(entries(shared.path()), QStringList{"shot.png"});
}

void TestZorSaveFile::fileSystemWithoutModesGetsTheSave_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("chmodFails");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("saved");
    // The kernel's vfat answers EPERM to the owner, fusefat ENOSYS, others EOPNOTSUPP;
    // an input/output error is a real failure.
    for (const char *chmodFails : {"enosys", "eopnotsupp", "eperm", "eio"}) {
        for (const char *road : {"the replaced file's mode", "setPermissions", "a folder"}) {
            for (const bool tmpfile : {true, false}) {
                const bool saved = qstrcmp(chmodFails, "eio") != 0 || qstrcmp(road, "the replaced file's mode") == 0;
                QTest::addRow("%s, %s%s", chmodFails, road, tmpfile ? "" : ", no O_TMPFILE")
                    << (tmpfile ? QStringList() : QStringList{"O_TMPFILE"}) << QString(chmodFails) << QString(road) << saved;
            }
        }
    }
}

// Where the file system holds no modes, a file or folder is saved without
// the mode, and that is logged once; a mode refused for another cause fails
// the step that asked for it.
void TestZorSaveFile::fileSystemWithoutModesGetsTheSave()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, chmodFails);
    QFETCH(QString, road);
    QFETCH(bool, saved);
    QTemporaryDir home;
    const QString path = home.filePath("ZorbelConfig.json");
    if (road == "the replaced file's mode") {
        QVERIFY(writeFile(path, "old"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    }
    QProcessEnvironment environment = lacking(missing);
    environment.insert("ZOR_SHIM_CHMOD", chmodFails);
    const QString role = road == "setPermissions" ? "--save-private" : road == "a folder" ? "--private-folder" : "--save";
    // Saved twice in one run: the log says it once.
    const ChildRun child = runChild({role, path, QStringLiteral("2")}, environment);
    QCOMPARE(child.cleanExit(), saved);
    if (saved) {
        QCOMPARE(readFile(path), QByteArray("new"));
        QVERIFY2(child.output.count("[ZorFileModes] the file system holds no modes") == (chmodFails == "eio" ? 0 : 1),
                 child.output.constData());
    } else {
        QVERIFY2(child.output.contains(::strerror(EIO)), child.output.constData());
    }
    QCOMPARE(entries(home.path()), saved ? QStringList{"ZorbelConfig.json"} : QStringList());
}

// A rename that fails says why in the system's own words, and blames no
// other program where none is the cause.
void TestZorSaveFile::failedRenameNamesItsCause()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("folder"));
    ZorSaveFile file(home.filePath("folder/shot.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("new");
    ZorSaveFileDetail::setStepHook([&](ZorSaveFileDetail::Step step, const QString &) {
        if (step == ZorSaveFileDetail::Step::Renaming)
            QDir(home.filePath("folder")).removeRecursively();
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ZorCommitSaveFile\\] commit failed"));
    QString reason;
    const bool committed = ZorCommitSaveFile(file, &reason);
    ZorSaveFileDetail::setStepHook(nullptr);
    QVERIFY(!committed);
    QCOMPARE(reason, QString::fromLocal8Bit(::strerror(ENOENT)));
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

// In the child: threads threads each save count times a file of their own,
// "<tag>-<thread>.png", into folder. Exit 0 when every save held.
int sideBySideSaves(const QString &folder, int threads, int count, const QString &tag)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const QString path = folder + "/" + tag + "-" + QString::number(t) + ".png";
            for (int i = 0; i < count; ++i) {
                QString reason;
                if (!ZorWriteFileAtomically(path, QByteArray(4096, char('a' + i % 26)), &reason)) {
                    failures.fetch_add(1);
                    std::fprintf(stderr, "save %d of %s failed: %s\n", i, qPrintable(path), qPrintable(reason));
                }
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    if (failures.load() > 0)
        std::fprintf(stderr, "%d of %d saves failed\n", failures.load(), threads * count);
    return failures.load() == 0 ? 0 : 1;
}

// In the child: the file saved owner-only, as the settings file is.
int savePrivate(const QString &path)
{
    ZorSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        std::fprintf(stderr, "setPermissions failed: %s\n", ::strerror(errno));
        return 2;
    }
    file.write("new");
    return ZorCommitSaveFile(file) ? 0 : 3;
}

// In the child: a folder beside path made owner-only, then path saved in it.
int privateFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!ZorSetPathModeWhereHeld(folder, 0700)) {
        std::fprintf(stderr, "the folder's mode failed: %s\n", ::strerror(errno));
        return 2;
    }
    return ZorWriteFileAtomically(path, "new") ? 0 : 3;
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
    if (argc == 6 && qstrcmp(argv[1], "--saves") == 0)
        return sideBySideSaves(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]), QString::fromLocal8Bit(argv[5]));
    // A save role, a path and how often (once unless told).
    const QHash<QByteArray, int (*)(const QString &)> saves{
        {"--save", [](const QString &path) { return ZorWriteFileAtomically(path, "new") ? 0 : 1; }},
        {"--save-private", &savePrivate},
        {"--private-folder", &privateFolder},
        {"--save-as-nobody", [](const QString &path) {
             const uid_t nobody = 65534;
             if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                 return 2;
             return ZorWriteFileAtomically(path, "new") ? 0 : 1;
         }}};
    if ((argc == 3 || argc == 4) && saves.contains(argv[1])) {
        for (int i = 0, times = argc == 4 ? atoi(argv[3]) : 1; i < times; ++i) {
            if (const int failed = saves.value(argv[1])(QString::fromLocal8Bit(argv[2])))
                return failed;
        }
        return 0;
    }
    TestZorSaveFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_zorsavefile.moc"
