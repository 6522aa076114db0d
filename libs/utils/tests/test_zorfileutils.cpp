#include "zorfileutils.h"
#include "zorsavefile.h"

#include <QAtomicInt>
#include <QDirIterator>
#include <QThread>

#include <QTemporaryDir>
#include <QtTest>

class TestZorFileUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void folderKinds_data();
    void folderKinds();
    void unknownKindGivesProgramFolder();
    void fixedFiles_data();
    void fixedFiles();
    void pathAppendJoins_data();
    void pathAppendJoins();
    void timeFileNames();
    void tempFilesAgeRule_data();
    void tempFilesAgeRule();
    void cleanFoldersKeepSubFolders();
    void removeTreeLeavesLinkTargets_data();
    void removeTreeLeavesLinkTargets();
    void validateFileName_data();
    void validateFileName();
    void validateFilePath_data();
    void validateFilePath();
    void saveErrorMessages_data();
    void saveErrorMessages();
    void jsonRoundTripAndBrokenFiles();
    void wholeFileReadTellsMissingFromUnreadable_data();
    void wholeFileReadTellsMissingFromUnreadable();
    void failedWriteKeepsOldFile();
    void helperProgramsOnlyBesideTheProgram();
    void linkCheckFromSeveralThreads();
    void cleanUpsLeaveLinkTargets_data();
    void cleanUpsLeaveLinkTargets();
    void setAsideNeverWritesThroughALink();
    void saveNeverWritesThroughALinkSwappedIn_data();
    void saveNeverWritesThroughALinkSwappedIn();
    void saveIntoALinkedFolderTheUserChose();

private:
    QString m_root;
};

static void touch(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();   // a write after the time stamp would move it to now
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

void TestZorFileUtils::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!m_root.isEmpty());
}

void TestZorFileUtils::init()
{
    QDir(m_root).removeRecursively();
}

void TestZorFileUtils::folderKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("subFolder");
    QTest::newRow("root") << int(AppDataDir) << "";
    QTest::newRow("history") << int(HistoryDir) << "History";
    QTest::newRow("data") << int(DataDir) << "Data";
    QTest::newRow("config") << int(ConfigDir) << "Config";
    QTest::newRow("temp") << int(TempDir) << "Temp";
    QTest::newRow("crashpad") << int(CrashpadDir) << "Crashpad";
    QTest::newRow("upgrade files") << int(UpgradeFilesDir) << "UpgradeFiles";
}

void TestZorFileUtils::folderKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, subFolder);
    const QString expected = subFolder.isEmpty() ? m_root : m_root + "/" + subFolder;
    QVERIFY(!QDir(expected).exists());
    QCOMPARE(getAppDataPath(AppDirType(kind)), expected);
    QVERIFY(QDir(expected).exists());
}

void TestZorFileUtils::unknownKindGivesProgramFolder()
{
    QCOMPARE(getAppDataPath(AppDirType(9)), QCoreApplication::applicationDirPath());
    QVERIFY(!QDir(m_root).exists());
    QCOMPARE(getAppDataPath(FrameworksDir), QCoreApplication::applicationDirPath() + "/../Frameworks");
    QVERIFY(QDir(QCoreApplication::applicationDirPath() + "/../Frameworks").exists());
    QDir(QCoreApplication::applicationDirPath() + "/../Frameworks").removeRecursively();
}

void TestZorFileUtils::fixedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("relative");
    QTest::newRow("settings") << getConfigFilePath() << "Config/ZorbelConfig.json";
    QTest::newRow("old settings") << getOldConfigFilePath() << "Config/config.json";
    QTest::newRow("actions") << getActionConfigFilePath() << "Config/actionConfig.json";
    QTest::newRow("shortcuts") << getBuiltInShortcutFilePath() << "Config/BuiltInShortcutConfig.json";
    QTest::newRow("marks") << getMarkConfigFilePath() << "Config/markConfig.ini";
    QTest::newRow("pin database") << getPinWindowDatabaseFilePath() << "Data/PinWindowd.sqlite";
    QTest::newRow("root itself") << getAppRootPath(QString()) << "";
    QTest::newRow("root file") << getAppRootPath("LocalStorage.data") << "LocalStorage.data";
    QTest::newRow("temp") << getTempFileName("a.png") << "Temp/a.png";
    QTest::newRow("history") << genHistoryFileName("h.png") << "History/h.png";
    QTest::newRow("upgrade") << genUpgradeFileName("u.zip") << "UpgradeFiles/u.zip";
}

void TestZorFileUtils::fixedFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, relative);
    QCOMPARE(path, relative.isEmpty() ? m_root : m_root + "/" + relative);
}

void TestZorFileUtils::pathAppendJoins_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("plain") << "/a" << "b" << "/a/b";
    QTest::newRow("separators on both sides") << "/a/" << "/b" << "/a/b";
    QTest::newRow("empty first") << "" << "name" << "/name";
    QTest::newRow("empty second") << "/a/b" << "" << "/a/b";
    QTest::newRow("dots resolve") << "/a/./c" << "../d" << "/a/d";
}

void TestZorFileUtils::pathAppendJoins()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(pathAppend(first, second), joined);
}

void TestZorFileUtils::timeFileNames()
{
    const QRegularExpression form("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d+$");
    const QString bare = getTimeFileName(QString());
    QVERIFY2(form.match(bare).hasMatch(), qPrintable(bare));
    QVERIFY(getTimeFileName("png").endsWith(".png"));
    QVERIFY(getTimeFileName(".png").endsWith(".png"));
    QVERIFY(!getTimeFileName(".png").endsWith("..png"));
    QSet<QString> names;
    for (int i = 0; i < 2000; ++i)
        names.insert(getTimeFileName(QString()));
    QCOMPARE(names.size(), 2000);
}

void TestZorFileUtils::tempFilesAgeRule_data()
{
    QTest::addColumn<qint64>("ageSecs");
    QTest::addColumn<bool>("kept");
    QTest::newRow("new") << qint64(0) << true;
    QTest::newRow("exactly three hours") << qint64(10800) << true;
    QTest::newRow("one second more") << qint64(10801) << false;
    QTest::newRow("days") << qint64(400000) << false;
}

void TestZorFileUtils::tempFilesAgeRule()
{
    QFETCH(qint64, ageSecs);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    const QString file = dir.filePath("f.tmp");
    touch(file, now.addSecs(-ageSecs));
    ZorFileUtilsDetail::cleanFolderFiles(dir.path(), ZorFileUtilsDetail::kTempFileMaxAgeSecs, now);
    QCOMPARE(QFileInfo::exists(file), kept);
}

void TestZorFileUtils::removeTreeLeavesLinkTargets_data()
{
    // What is made under "gone" before it is removed; "target" (a folder
    // with a file) lies beside it.
    QTest::addColumn<QString>("made");
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("folder holding a link") << "folder with link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("plain file") << "file";
    QTest::newRow("nothing") << "";
}

void TestZorFileUtils::removeTreeLeavesLinkTargets()
{
    QFETCH(QString, made);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("target/inner"));
    touch(dir.filePath("target/inner/keep.txt"), QDateTime::currentDateTime());
    const QString gone = dir.filePath("gone");
    if (made == "link") {
        QVERIFY(QFile::link(dir.filePath("target"), gone));
    } else if (made == "folder with link") {
        QVERIFY(QDir().mkpath(gone + "/sub"));
        touch(gone + "/sub/own.txt", QDateTime::currentDateTime());
        QVERIFY(QFile::link(dir.filePath("target"), gone + "/sub/linked"));
    } else if (made == "dangling") {
        QVERIFY(QFile::link(dir.filePath("nowhere"), gone));
    } else if (made == "file") {
        touch(gone, QDateTime::currentDateTime());
    }
    QVERIFY(removeTreeWithoutFollowingLinks(gone));
    QVERIFY(!QFileInfo(gone).exists() && !QFileInfo(gone).isSymLink());
    QVERIFY(QFileInfo::exists(dir.filePath("target/inner/keep.txt")));
}

void TestZorFileUtils::cleanFoldersKeepSubFolders()
{
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    const QString temp = getAppDataPath(TempDir);
    touch(temp + "/old.png", old);
    touch(temp + "/fresh.png", QDateTime::currentDateTime());
    QVERIFY(QDir(temp).mkdir("sub"));
    touch(temp + "/sub/old.png", old);
    cleanTempFiles();
    QVERIFY(!QFileInfo::exists(temp + "/old.png"));
    QVERIFY(QFileInfo::exists(temp + "/fresh.png"));
    QVERIFY(QFileInfo::exists(temp + "/sub/old.png"));

    const QString upgrades = getAppDataPath(UpgradeFilesDir);
    touch(upgrades + "/fresh.zip", QDateTime::currentDateTime());
    QVERIFY(QDir(upgrades).mkdir("keep"));
    cleanUpgradeFiles();
    QVERIFY(!QFileInfo::exists(upgrades + "/fresh.zip"));
    QVERIFY(QDir(upgrades + "/keep").exists());
}

void TestZorFileUtils::validateFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("found");
    QTest::newRow("empty") << "" << QChar();
    QTest::newRow("clean") << "Zorbel_2026-01-01.png" << QChar();
    QTest::newRow("slash") << "a/b" << QChar('/');
    QTest::newRow("backslash") << "a\\b" << QChar('\\');
    QTest::newRow("first in name wins") << "a:b|c" << QChar(':');
    QTest::newRow("bar before colon") << "a|b:c" << QChar('|');
    QTest::newRow("tab") << "a\tb" << QChar('\t');
    QTest::newRow("newline") << "a\nb" << QChar('\n');
    QTest::newRow("quote") << "a\"b" << QChar('"');
}

void TestZorFileUtils::validateFileName()
{
    QFETCH(QString, name);
    QFETCH(QChar, found);
    QCOMPARE(::validateFileName(name), found);
}

void TestZorFileUtils::validateFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absolute") << "/Users/a/Pictures" << true;
    QTest::newRow("bare name") << "Pictures" << false;
    QTest::newRow("drive letter") << "C:" << false;
    QTest::newRow("lone slash") << "/" << false;
    QTest::newRow("part inside text") << "abc/def" << true;
    QTest::newRow("backslash inside part") << "/a\\b" << true;
    QTest::newRow("only forbidden after slash") << "/*" << false;
}

void TestZorFileUtils::validateFilePath()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QCOMPARE(::validateFilePath(path), valid);
}

void TestZorFileUtils::saveErrorMessages_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("start");
    QTest::newRow("disk") << int(QFileDevice::ResourceError) << "x" << "The file could not be saved because the target disk";
    QTest::newRow("rename") << int(QFileDevice::RenameError) << "" << "The image data was written to a temporary file";
    QTest::newRow("permissions") << int(QFileDevice::PermissionsError) << "" << "You do not have permission";
    QTest::newRow("detail trimmed") << int(QFileDevice::UnspecifiedError) << "  disk on fire \n" << "disk on fire";
    QTest::newRow("blank detail") << int(QFileDevice::UnspecifiedError) << "  " << "The file could not be saved for an unknown reason.";
    QTest::newRow("no error, no detail") << int(QFileDevice::NoError) << "" << "The file could not be saved for an unknown reason.";
}

void TestZorFileUtils::saveErrorMessages()
{
    QFETCH(int, error);
    QFETCH(QString, detail);
    QFETCH(QString, start);
    const QString message = GetSaveFileErrorMessage(QFileDevice::FileError(error), detail);
    QVERIFY2(message.startsWith(start), qPrintable(message));
    if (start == "disk on fire")
        QCOMPARE(message, start);
}

void TestZorFileUtils::jsonRoundTripAndBrokenFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.json");
    QVERIFY(readJsonFromFile(path).isNull());   // missing: null, no log line

    QJsonDocument doc(QJsonObject{{"name", QString::fromUtf8("ü")}, {"n", 3}});
    QVERIFY(writeJsonToFile(path, doc));
    QCOMPARE(readJsonFromFile(path), doc);

    QVERIFY(writeToFile(path, "{"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^read config faild: \\d+$"));
    QVERIFY(readJsonFromFile(path).isNull());
}

void TestZorFileUtils::wholeFileReadTellsMissingFromUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("read");
    QTest::newRow("a file") << "file" << int(ZorFileRead::Read);
    QTest::newRow("an empty file") << "empty" << int(ZorFileRead::Read);
    QTest::newRow("no such name") << "missing" << int(ZorFileRead::Missing);
    QTest::newRow("a name under a file") << "under a file" << int(ZorFileRead::Missing);
    QTest::newRow("a folder") << "folder" << int(ZorFileRead::Unreadable);
}

void TestZorFileUtils::wholeFileReadTellsMissingFromUnreadable()
{
    QFETCH(QString, kind);
    QFETCH(int, read);
    QTemporaryDir dir;
    QString path = dir.filePath("f");
    if (kind == "file" || kind == "empty" || kind == "under a file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == "file")
            file.write(QByteArray(200000, 'z'));
    }
    if (kind == "under a file")
        path += "/g";
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    QByteArray bytes("left over");
    QString error;
    QCOMPARE(int(readWholeFile(path, &bytes, &error)), read);
    QCOMPARE(bytes, kind == "file" ? QByteArray(200000, 'z') : QByteArray());
    QCOMPARE(error.isEmpty(), read != int(ZorFileRead::Unreadable));
}

void TestZorFileUtils::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.json");
    QJsonDocument first(QJsonObject{{"v", 1}});
    QVERIFY(writeJsonToFile(path, first));

    // A parent that is a regular file makes every write fail, even for root.
    const QString blocked = path + "/inner.json";
    QJsonDocument second(QJsonObject{{"v", 2}});
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^can't open config file nameHash="));
    QVERIFY(!writeJsonToFile(blocked, second));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^can't open config file nameHash="));
    QVERIFY(!writeToFile(blocked, "text"));
    QCOMPARE(readJsonFromFile(path), first);
}

void TestZorFileUtils::helperProgramsOnlyBesideTheProgram()
{
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir("Helpers"));
    QFile planted(work.filePath("Helpers/zor-planted-helper"));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    QTest::ignoreMessage(QtWarningMsg, "Can't find HelpersProgram zor-planted-helper");
    QCOMPARE(getHelpersProgram("zor-planted-helper"), QString());
    QDir::setCurrent(previous);

    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(getHelpersProgram(self), QCoreApplication::applicationFilePath());
}

// The pin store's writer, the picture saves and the GUI thread check their
// paths at the same moments; the checks share what they last saw of the
// program's folders.
void TestZorFileUtils::linkCheckFromSeveralThreads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.meta");
    constexpr int kThreads = 6;
    constexpr int kRounds = 20000;
    QAtomicInt refused;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < kRounds; ++i) {
                if (!ZorPathFreeOfLinks(path))
                    refused.ref();
            }
        }));
    }
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    QCOMPARE(refused.loadRelaxed(), 0);
}

// Every entry below folder, as "path:bytes" (links as "path->target").
static QStringList treeOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = path.mid(folder.size());
        if (info.isSymLink()) {
            entries << name + "->" + info.symLinkTarget();
        } else if (info.isDir()) {
            entries << name + "/";
        } else {
            QFile file(path);
            entries << name + ":" + (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : "?");
        }
    }
    entries.sort();
    return entries;
}

void TestZorFileUtils::cleanUpsLeaveLinkTargets_data()
{
    // The folder of the program's that a link of the test's replaces, or
    // that holds one, and the clean-up that runs over it.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("folderIsLink");
    QTest::newRow("Temp is a link") << "Temp" << true;
    QTest::newRow("UpgradeFiles is a link") << "UpgradeFiles" << true;
    QTest::newRow("Temp holds a link to a folder") << "Temp" << false;
    QTest::newRow("UpgradeFiles holds a link to a folder") << "UpgradeFiles" << false;
}

void TestZorFileUtils::cleanUpsLeaveLinkTargets()
{
    QFETCH(QString, folder);
    QFETCH(bool, folderIsLink);
    QTemporaryDir outside;
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    touch(outside.filePath("old.png"), old);
    QVERIFY(QDir(outside.path()).mkdir("inner"));
    touch(outside.filePath("inner/old.zip"), old);
    const QStringList before = treeOf(outside.path());
    QVERIFY(QDir(m_root).mkpath("."));
    const QString own = m_root + "/" + folder;
    if (folderIsLink) {
        QVERIFY(QFile::link(outside.path(), own));
    } else {
        QVERIFY(QDir(own).mkpath("."));
        QVERIFY(QFile::link(outside.path(), own + "/linked"));
    }
    if (folder == "Temp")
        cleanTempFiles();
    else
        cleanUpgradeFiles();
    QCOMPARE(treeOf(outside.path()), before);
    // A linked folder of the program's is left alone; a link inside one goes.
    QCOMPARE(QFileInfo(own).isSymLink(), folderIsLink);
    if (!folderIsLink)
        QVERIFY(!QFileInfo(own + "/linked").isSymLink());
}

void TestZorFileUtils::setAsideNeverWritesThroughALink()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString path = dir.filePath("store.sqlite");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("damaged");
    file.close();
    const QDateTime when = QDateTime::currentDateTime();
    const QString first = path + ".broken-" + when.toString("yyyyMMdd-hhmmss");
    QVERIFY(QFile::link(outside.filePath("landing"), first));
    const QString aside = moveFileAsideAsBroken(path, when);
    QCOMPARE(treeOf(outside.path()), QStringList());
    QVERIFY(!aside.isEmpty());
    QVERIFY(aside != first);
    QVERIFY(!QFileInfo::exists(path));
    QFile moved(aside);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("damaged"));
    QVERIFY(QFileInfo(first).isSymLink());
}

void TestZorFileUtils::saveNeverWritesThroughALinkSwappedIn_data()
{
    // What a hook swaps in right after the writer's link check, and takes
    // away again before the commit's check.
    QTest::addColumn<QString>("swapped");
    QTest::newRow("the file for a link") << "file";
    QTest::newRow("its folder for a link") << "folder";
}

void TestZorFileUtils::saveNeverWritesThroughALinkSwappedIn()
{
    QFETCH(QString, swapped);
    QTemporaryDir outside;
    QFile victim(outside.filePath("victim.json"));
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("victim");
    victim.close();
    const QStringList before = treeOf(outside.path());
    const QString folder = m_root + "/Data/sub";
    QVERIFY(QDir(folder).mkpath("."));
    const QString path = folder + "/victim.json";
    ZorSaveFileDetail::setStepHook([&](ZorSaveFileDetail::Step step, const QString &) {
        if (step == ZorSaveFileDetail::Step::Checked) {
            if (swapped == "file")
                QFile::link(outside.filePath("victim.json"), path);
            else if (QFile::rename(folder, folder + ".real"))
                QFile::link(outside.path(), folder);
        } else if (step == ZorSaveFileDetail::Step::Written) {
            QFile::remove(swapped == "file" ? path : folder);
            if (swapped == "folder")
                QFile::rename(folder + ".real", folder);
        }
    });
    const bool written = ZorWriteFileAtomically(path, "new");
    ZorSaveFileDetail::setStepHook({});
    QCOMPARE(treeOf(outside.path()), before);
    // What the hook swapped in and a refused write left in place goes.
    if (QFileInfo(swapped == "file" ? path : folder).isSymLink())
        QVERIFY(QFile::remove(swapped == "file" ? path : folder));
    if (QFileInfo::exists(folder + ".real"))
        QVERIFY(QFile::rename(folder + ".real", folder));
    if (written) {
        QFile result(path);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("new"));
    }
    // Nothing of the write is left behind.
    QVERIFY(treeOf(folder).isEmpty() || treeOf(folder) == QStringList{"/victim.json:new"});
}

// Outside the program's own folders a folder may be a link (a Pictures
// folder kept on another disk): a save into it works; only the file itself
// may not be a link.
void TestZorFileUtils::saveIntoALinkedFolderTheUserChose()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("Pictures")));
    QVERIFY(ZorWriteFileAtomically(dir.filePath("Pictures/shot.png"), "picture"));
    QFile saved(dir.filePath("real/shot.png"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("picture"));
    QCOMPARE(QDir(dir.filePath("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"shot.png"});
}

QTEST_GUILESS_MAIN(TestZorFileUtils)
#include "test_zorfileutils.moc"
