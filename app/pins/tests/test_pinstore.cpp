// The pin store: its SQLite tables and statements, the row record and the
// per-pin meta file and the thread that writes them, against real files in
// a private home.
#include "pindatabase.h"
#include "pindataitem.h"
#include "pintesthome.h"
#include "pintestnotices.h"
#include "pintestunusablestores.h"
#include "pinsourcesave.h"
#include "pinstorerecovery.h"
#include "pinstorewriter.h"
#include "pinwindowdata.h"
#include "zorfileutils.h"
#include "zorstreamtypes.h"
#include "zorcalltime.h"
#include "zorlogcapture.h"
#include "zorprivatemounts.h"
#include "zortestqueuedcalls.h"
#include "zortestfiles.h"
#include "zortesttime.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Before main(), while the test has one thread.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

int scalar(const QString &sql)
{
    QSqlQuery query = PinDataQuery::query();
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool exec(const QString &sql)
{
    QSqlQuery query = PinDataQuery::query();
    const bool ok = query.exec(sql);
    if (!ok)
        qWarning() << sql << query.lastError().text();
    return ok;
}

PinDataItem newRow(const QString &group, bool onScreen, const QString &base = QString())
{
    PinDataItem row;
    row.setType(QStringLiteral("Image"));
    row.setDevice(QStringLiteral("host"));
    row.setPos(QPoint(1, 2));
    row.setSaveBasename(base.isEmpty() ? getTimeFileName(QString()) : base);
    row.setPinOnScreen(onScreen);
    row.setGroup(group);
    row.create();
    return row;
}

QString dataPath(const QString &name)
{
    return QDir(getAppDataPath(DataDir)).filePath(name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The pin store's files moved aside, by name.
QStringList setAsideFiles()
{
    return QDir(getAppDataPath(DataDir)).entryList({QStringLiteral("PinWindowd.sqlite.broken-*")}, QDir::Files);
}

using ZorTestFiles::readAll;

// Holds the store file's write lock from another thread for `ms`, as another
// program would; the lock is held when this returns.
std::thread holdStoreFor(const QString &path, int ms)
{
    std::promise<bool> held;
    std::future<bool> isHeld = held.get_future();
    std::thread holder([path, ms, &held] {
        const QString name = QStringLiteral("timed-holder");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QSqlQuery q(db);
            held.set_value(db.open() && q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            q.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    if (!isHeld.get())
        qWarning() << "the store lock was not taken";
    return holder;
}

} // namespace

class TestPinStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void newFileHasBothTables();
    void oldFileGainsGroup();
    void emptySourceMovesOnlyNullGroups();
    void closedRowsComeInPages();
    void lastCreatedClosedRowIsOfTheGroup();
    void updateAfterCreateRunsNothing();
    void failedWriteStaysPending_data();
    void failedWriteStaysPending();
    void deleteRemovesOnlyOwnDataFiles();
    void storeInMemoryKeepsNoFile();
    void secondPlaceOfAnotherIsNeverDeletedFrom();
    void unusableFileIsSetAside_data();
    void unusableFileIsSetAside();
    void linkSwappedInAfterTheCheckIsNotOpened();
    void lockedFileAnswersAtOnce();
    void writesRunOffTheGuiThread();
    void deletionKeptForTheNextStart_data();
    void deletionKeptForTheNextStart();
    void heldStoreLeavesTheEventLoopFree();
    void heldStoreCostsTheGuiThreadNothing();
    void quitRightAfterAChangeWritesIt();
    void lastWriteWins();
    void metaSettersCompare_data();
    void metaSettersCompare();
    void metaRoundTrip();
    void madeDocumentIsStoredAsSet();
    void damagedMetaLoadsEmpty_data();
    void damagedMetaLoadsEmpty();
    void unwritableMetaStaysDirty();
    void sourceSaveAnswersThroughTheApplication_data();
    void sourceSaveAnswersThroughTheApplication();
};

void TestPinStore::initTestCase()
{
    initQVariantUtils();
}

void TestPinStore::init()
{
    QFile::remove(getPinWindowDatabaseFilePath());
    for (const QString &name : setAsideFiles())
        QFile::remove(dataPath(name));
}

void TestPinStore::cleanup()
{
    PinDataQuery::release();
}

void TestPinStore::newFileHasBothTables()
{
    PinDataQuery *query = PinDataQuery::entry();
    const QStringList pin = query->tableColumnNames(QStringLiteral("PinItem"));
    QCOMPARE(pin, QStringList({"id", "type", "createTime", "closeTime", "device", "subItem", "posX", "posY",
                               "mimeText", "markText", "pinOnScreen", "title", "collect", "saveBasename", "group"}));
    QCOMPARE(query->tableColumnNames(QStringLiteral("PinImageItem")),
             QStringList({"id", "Width", "Height", "OcrResult", "MainColor", "WinTitle", "ProcessName"}));
    // Reopening changes nothing.
    PinDataQuery::release();
    QCOMPARE(PinDataQuery::entry()->tableColumnNames(QStringLiteral("PinItem")), pin);
}

void TestPinStore::oldFileGainsGroup()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(getPinWindowDatabaseFilePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE \"PinItem\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"type\" TEXT NOT NULL, "
            "\"createTime\" DATETIME NOT NULL, \"closeTime\" DATETIME, \"device\" TEXT NOT NULL, \"subItem\" INTEGER, "
            "\"posX\" INTEGER NOT NULL, \"posY\" INTEGER NOT NULL, \"mimeText\" TEXT, \"markText\" TEXT, "
            "\"pinOnScreen\" BOOLEAN NOT NULL, \"title\" TEXT, \"collect\" TEXT, \"saveBasename\" TEXT NOT NULL)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO PinItem (type, createTime, device, posX, posY, pinOnScreen, "
                                      "saveBasename) VALUES ('Image', '2024-01-01T00:00:00.000', 'h', 3, 4, 1, 'b')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    QVERIFY(PinDataQuery::entry()->tableColumnNames(QStringLiteral("PinItem")).contains(QStringLiteral("group")));
    const QList<PinDataItem> rows = PinDataQuery::queryPinScreenItems(QString());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().group(), QString());
    QCOMPARE(rows.first().pos(), QPoint(3, 4));
    QCOMPARE(rows.first().subItemID(), -1);
}

void TestPinStore::emptySourceMovesOnlyNullGroups()
{
    newRow(QStringLiteral(""), true);
    newRow(QStringLiteral("other"), true);
    QVERIFY(exec(QStringLiteral("UPDATE PinItem SET \"group\" = NULL WHERE \"group\" = 'other'")));
    PinDataQuery::changeGroup(QStringLiteral("default"), QString());
    QCOMPARE(PinDataQuery::queryItemByGroup(QStringLiteral("default")).size(), 1);
    QCOMPARE(PinDataQuery::queryItemByGroup(QString()).size(), 1);
    // An empty group covers every group for the on-screen query.
    QCOMPARE(PinDataQuery::queryPinScreenItems(QString()).size(), 2);
}

void TestPinStore::closedRowsComeInPages()
{
    QVERIFY(exec(QStringLiteral("BEGIN")));
    for (int i = 0; i < 450; ++i) {
        QSqlQuery q = PinDataQuery::query();
        q.prepare(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, pinOnScreen, "
                                 "saveBasename, \"group\") VALUES ('Image', :t, :t, 'h', 0, 0, 0, :b, 'default')"));
        q.bindValue(QStringLiteral(":t"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i));
        q.bindValue(QStringLiteral(":b"), QStringLiteral("b%1").arg(i));
        QVERIFY(q.exec());
    }
    QVERIFY(exec(QStringLiteral("COMMIT")));
    const QList<PinDataItem> first = PinDataQuery::queryCloseItemAfter(0, QStringLiteral("default"));
    QCOMPARE(first.size(), 200);
    QCOMPARE(first.first().saveBasename(), QStringLiteral("b449"));
    const QList<PinDataItem> second = PinDataQuery::queryCloseItemAfter(200, QStringLiteral("default"));
    QCOMPARE(second.size(), 200);
    QCOMPARE(second.first().saveBasename(), QStringLiteral("b249"));
    QCOMPARE(PinDataQuery::queryCloseItemAfter(400, QString()).size(), 50);
    QCOMPARE(PinDataQuery::queryCloseItemAfter(0, QStringLiteral("other")).size(), 0);
}

void TestPinStore::lastCreatedClosedRowIsOfTheGroup()
{
    const QString stamp = QStringLiteral("2024-05-05T10:00:00.000");
    for (const QString &group : {QStringLiteral("default"), QStringLiteral("other")}) {
        QVERIFY(exec(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, "
                                    "pinOnScreen, saveBasename, \"group\") VALUES ('Image', '%1', '%1', 'h', 0, 0, 0, "
                                    "'%2', '%2')")
                         .arg(stamp, group)));
    }
    const QList<PinDataItem> created = PinDataQuery::queryLastCreateItemNoOnScreen(QStringLiteral("default"));
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.first().group(), QStringLiteral("default"));
    const QList<PinDataItem> closed = PinDataQuery::queryLastCloseItem(QStringLiteral("other"));
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().group(), QStringLiteral("other"));
}

void TestPinStore::updateAfterCreateRunsNothing()
{
    PinDataQuery::entry();
    QVERIFY(exec(QStringLiteral("CREATE TABLE Writes (n INTEGER)")));
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER CountWrites AFTER UPDATE ON PinItem BEGIN INSERT INTO Writes VALUES "
                                "(1); END")));
    PinDataItem row = newRow(QStringLiteral("default"), true);
    QVERIFY(row.ID() > 0);
    QVERIFY(!row.hasPendingChanges());
    row.update();
    row.setTitle(QStringLiteral("t"));
    row.setTitle(QStringLiteral("t"));
    row.update();
    row.update();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Writes")), 1);
    // A loaded row has nothing to write.
    PinDataItem loaded = PinDataQuery::queryItem(unsigned(row.ID())).first();
    QCOMPARE(loaded.title(), QStringLiteral("t"));
    loaded.update();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Writes")), 1);
    // Closing an already closed row stamps a new close time, which is written.
    loaded.setPinOnScreen(false);
    loaded.update();
    // The close time is in milliseconds: the clock moves on first.
    const qint64 stamped = QDateTime::currentMSecsSinceEpoch();
    ZOR_TRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > stamped);
    loaded.setPinOnScreen(false);
    QVERIFY(loaded.hasPendingChanges());
}

void TestPinStore::failedWriteStaysPending_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("read-only data folder") << "read-only" << "Pins can't be saved: the data folder is read-only";
    QTest::newRow("full disk") << "full" << "Pins can't be saved: the disk is full";
}

// A write the folder refuses is told once, tried again less and less often,
// logged in a line or two, and at the quit kept for the next start, which
// writes it once the folder takes writes again.
void TestPinStore::failedWriteStaysPending()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    const QString folder = QDir::cleanPath(getAppDataPath(DataDir));
    const bool full = kind == QLatin1String("full");
    if (full)
        QVERIFY(ZorPrivateMounts::mountSmallTmpfs(folder, 256 * 1024));
    bool mounted = full;
    auto unmount = qScopeGuard([&] {
        PinStoreWriter::setJobObserver(nullptr);
        PinDataQuery::release();
        if (mounted)
            ZorPrivateMounts::undo(folder);
    });
    PinDataItem row = newRow(QStringLiteral("default"), true);
    QVERIFY(!row.hasPendingChanges());
    if (full) {
        QVERIFY(ZorPrivateMounts::fill(folder));
    } else {
        QVERIFY(ZorPrivateMounts::makeReadOnly(folder));
        mounted = true;
    }
    closeNotices();
    ZorLogCapture log;
    std::atomic<int> attempts{0};
    PinStoreWriter::setJobObserver([&attempts] { ++attempts; });

    // A title longer than a page: a full disk has no room for it.
    const QString title(6000, QLatin1Char('k'));
    row.setTitle(title);
    row.update();
    QVERIFY(row.hasPendingChanges());
    ZOR_TRY_COMPARE(shownNotices(), QStringList{notice});
    // Real time, not scaled: the writer's pace of tries over 3 s is what is
    // counted.
    for (int i = 1; i <= 20; ++i) {
        row.setPos(QPoint(i, i));
        row.update();
        QTest::qWait(100);
    }
    QTest::qWait(1000);
    QCOMPARE(shownNotices(), QStringList{notice});
    QVERIFY(row.hasPendingChanges());
    const int tries = attempts;
    QVERIFY2(tries <= 5, qPrintable(QStringLiteral("%1 tries in 3 s").arg(tries)));
    const int logged = log.count(QStringLiteral("fail to exec")) + log.count(QStringLiteral("[PinStoreWriter]"));
    QVERIFY2(logged <= 2, qPrintable(log.lines().join(QLatin1Char('\n')).left(2000)));

    // The quit does not wait on the folder and tells what it kept.
    closeNotices();
    ZorCallTime clock;
    PinDataQuery::release();
    const ZorCallTime::Spent quitting = clock.spent();
    QVERIFY2(quitting.blockedMs < 1000, qPrintable(QStringLiteral("the quit ") + quitting.text()));
    QCOMPARE(log.count(QStringLiteral("pin store notice: kept for the next start")), 1);

    // The folder takes writes again; the next start writes what was kept.
    if (full) {
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    } else {
        QVERIFY(ZorPrivateMounts::undo(folder));
        mounted = false;
    }
    // A read waits on the writer a second at most: on a busy machine the
    // replay may take longer, and a read meanwhile sees the file without it
    // (or, while the writer holds the file, nothing).
    ZOR_TRY_VERIFY(!row.hasPendingChanges());
    const QList<PinDataItem> written = PinDataQuery::queryItem(unsigned(row.ID()));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().title(), title);
    QCOMPARE(written.first().pos(), QPoint(20, 20));
}

void TestPinStore::deleteRemovesOnlyOwnDataFiles()
{
    QTemporaryDir outside;
    const QString foreign = outside.filePath(QStringLiteral("precious.txt"));
    writeFile(foreign, "keep");
    const QString base = QStringLiteral("del-base");
    PinDataItem row = newRow(QStringLiteral("default"), true, base);
    const QString png = dataPath(base + QStringLiteral(".png"));
    writeFile(png, "png");
    const QString link = dataPath(base + QStringLiteral(".lnk"));
    QVERIFY(QFile::link(foreign, link));
    const QString otherPin = dataPath(QStringLiteral("another.png"));
    writeFile(otherPin, "other");
    PinWindowData meta;
    const QString metaPath = dataPath(base + QStringLiteral(".meta"));
    for (const QString &path : {metaPath, png, foreign, link, otherPin, dataPath(QStringLiteral("../escape.png"))})
        meta.addRelateFile(path);
    QVERIFY(meta.save(metaPath));
    QVERIFY(row.deleteItself());
    PinDataQuery::settle();
    QVERIFY(!QFile::exists(metaPath));
    QVERIFY(!QFile::exists(png));
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFile::exists(foreign));
    QVERIFY(QFile::exists(otherPin));
    QVERIFY(PinDataQuery::queryItem(unsigned(row.ID())).isEmpty());
}

// The store held in memory, where the Data folder takes no store, ends with
// the program: its changes go into no file, neither in the folder the
// program was started from nor where the next start's store would take
// them for its own.
void TestPinStore::storeInMemoryKeepsNoFile()
{
    const QString store = QStringLiteral("file:zorbel-pins?mode=memory&cache=shared");
    QTemporaryDir startedFrom;
    QVERIFY(startedFrom.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(startedFrom.path()));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const std::vector<PinStoreChange> changes{
        PinStoreChange::statement({PinStoreWriter::rowKey(QStringLiteral("PinItem"), 1)},
                                  QStringLiteral("DELETE FROM PinItem WHERE id = 1"), {})};
    const auto filesNamedForIt = [] {
        QStringList found;
        for (const QString &folder : {QDir::currentPath(), QDir(getAppDataPath(AppDataDir)).absolutePath(),
                                      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)}) {
            QDirIterator it(folder, {QStringLiteral("*.recovery")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
        }
        return found;
    };
    PinStoreRecovery recovery(store);
    QVERIFY(!recovery.save(changes));
    QVERIFY2(filesNamedForIt().isEmpty(), qPrintable(filesNamedForIt().join(QLatin1Char(' '))));
    // A file of that name left where it was started is not taken either.
    PinStoreRecovery disk(QDir(startedFrom.path()).filePath(store));
    QVERIFY(disk.save(changes));
    QVERIFY(QDir::setCurrent(startedFrom.path()));
    QVERIFY(PinStoreRecovery(store).load().empty());
    disk.remove();
}

// The runtime folder's "Zorbel" made first by someone else, a link to a
// folder of theirs: the kept changes are never deleted through it, as they
// are never read or written there.
void TestPinStore::secondPlaceOfAnotherIsNeverDeletedFrom()
{
    QTemporaryDir runtime;
    QTemporaryDir theirs;
    QVERIFY(QFile::link(theirs.path(), runtime.filePath(QStringLiteral("Zorbel"))));
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    auto restore = qScopeGuard([&before] { qputenv("XDG_RUNTIME_DIR", before); });
    const QString store = getPinWindowDatabaseFilePath();
    const QString dataDir = QDir::cleanPath(QFileInfo(store).absolutePath());
    const QString name = QFileInfo(store).fileName() + QLatin1String(PinStoreRecovery::kSuffix) + QLatin1Char('-')
        + QString::fromLatin1(
              QCryptographicHash::hash(QFile::encodeName(dataDir), QCryptographicHash::Sha256).toHex().left(16));
    QFile planted(QDir(theirs.path()).filePath(name));
    QVERIFY(planted.open(QIODevice::WriteOnly) && planted.write("theirs") == 6);
    planted.close();
    PinStoreRecovery(store).remove();
    QVERIFY2(QFileInfo::exists(planted.fileName()), "a file of another's folder was deleted through the link");
}

void TestPinStore::unusableFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("newer schema with a required column") << "newer";
}

void TestPinStore::unusableFileIsSetAside()
{
    QFETCH(QString, kind);
    const QString path = getPinWindowDatabaseFilePath();
    if (kind == QLatin1String("random"))
        writeFile(path, randomStoreBytes());
    else
        QVERIFY(writeNewerSchemaStore(path));
    const QByteArray before = readAll(path);
    closeNotices();

    // The pins made from now on are kept; the unusable file is kept too, aside.
    PinDataItem row = newRow(QStringLiteral("default"), true);
    QVERIFY2(row.ID() > 0, qPrintable(setAsideFiles().join(QLatin1Char(' '))));
    QVERIFY(!row.hasPendingChanges());
    QCOMPARE(PinDataQuery::queryItem(unsigned(row.ID())).size(), 1);
    const QStringList aside = setAsideFiles();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(dataPath(aside.first())), before);
    // The user is told once.
    const QStringList notices = shownNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QLatin1String("set aside")), qPrintable(notices.first()));
    newRow(QStringLiteral("default"), true);
    QCOMPARE(shownNotices().size(), 1);

    // The new file is a good one: the next start keeps it and says nothing.
    closeNotices();
    PinDataQuery::release();
    QCOMPARE(PinDataQuery::queryPinScreenItems(QString()).size(), 2);
    QCOMPARE(setAsideFiles().size(), 1);
    QVERIFY(shownNotices().isEmpty());
}

// A link put at the store's name right after it was checked: the program's
// tables never land in the link's target, and the user is told the store is
// not kept.
void TestPinStore::linkSwappedInAfterTheCheckIsNotOpened()
{
    const QString path = getPinWindowDatabaseFilePath();
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("victim"));
        db.setDatabaseName(victim);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE victim (x TEXT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("victim"));
    const QByteArray before = readAll(victim);
    closeNotices();
    PinStoreDetail::setCheckedHook([&] {
        QFile::remove(path);
        QFile::link(victim, path);
    });
    PinDataItem row = newRow(QStringLiteral("default"), true);
    PinDataQuery::settle();
    PinStoreDetail::setCheckedHook({});
    PinDataQuery::release();
    QFile::remove(path);
    QCOMPARE(readAll(victim), before);
    QVERIFY(row.ID() > 0);
    const QStringList notices = shownNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QLatin1String("pins made now will not come back")), qPrintable(notices.first()));
}

void TestPinStore::lockedFileAnswersAtOnce()
{
    PinDataItem kept = newRow(QStringLiteral("default"), true);
    QVERIFY(kept.ID() > 0);
    const QString png = dataPath(kept.saveBasename() + QStringLiteral(".png"));
    writeFile(png, "png");
    PinWindowData meta;
    meta.addRelateFile(png);
    QVERIFY(meta.save(dataPath(kept.saveBasename() + QStringLiteral(".meta"))));
    PinDataQuery::release();
    closeNotices();
    StoreLock lock(getPinWindowDatabaseFilePath());
    QVERIFY(lock.isHeld());

    // Opening and writing while another program holds the file wait a moment,
    // not seconds; the file is not taken for unusable. The waits are the
    // time blocked, which a busy machine does not lengthen as it does the
    // wall time.
    ZorCallTime clock;
    PinDataQuery::entry();
    const ZorCallTime::Spent opening = clock.spent();
    QVERIFY2(opening.blockedMs < 1000, qPrintable(QStringLiteral("opening ") + opening.text()));
    clock.restart();
    PinDataItem row = newRow(QStringLiteral("default"), true);
    row.setTitle(QStringLiteral("made while locked"));
    row.update();
    PinDataQuery::queryPinScreenItems(QString());
    const ZorCallTime::Spent writing = clock.spent();
    QVERIFY2(writing.blockedMs < 1000, qPrintable(QStringLiteral("writing ") + writing.text()));
    QVERIFY(setAsideFiles().isEmpty());
    QVERIFY(row.hasPendingChanges());
    // The user hears of it once.
    ZOR_TRY_COMPARE(shownNotices().size(), 1);
    row.update();
    // A pause: no second notice follows.
    zorTestPause(50);
    QCOMPARE(shownNotices().size(), 1);
    // A pin deleted meanwhile keeps its files while its row stays.
    QVERIFY(kept.deleteItself());
    PinDataQuery::settle();
    QVERIFY(QFile::exists(png));

    // Once the file is free the pending row is written, with what was set,
    // and the deleted pin goes with its files.
    lock.release();
    row.update();
    ZOR_TRY_VERIFY(!row.hasPendingChanges());
    QVERIFY(row.ID() > kept.ID());
    QCOMPARE(PinDataQuery::queryItem(unsigned(row.ID())).first().title(), QStringLiteral("made while locked"));
    QCOMPARE(PinDataQuery::queryPinScreenItems(QString()).size(), 1);
    QVERIFY(!QFile::exists(png));
}

void TestPinStore::deletionKeptForTheNextStart_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("carriedOut");
    QTest::newRow("left by a quit while another program held the file") << "quit" << true;
    QTest::newRow("planted: a pick of another table") << "table" << false;
    QTest::newRow("planted: files of another folder") << "folder" << false;
}

// A deletion of many rows that a quit could not write is carried out by the
// next start, picking anew; a kept one that is not the store's own is left
// out.
void TestPinStore::deletionKeptForTheNextStart()
{
    QFETCH(QString, kept);
    QFETCH(bool, carriedOut);
    QStringList bases;
    for (int i = 0; i < 3; ++i) {
        PinDataItem row = newRow(QStringLiteral("default"), false, QStringLiteral("kept%1").arg(i));
        const QString png = dataPath(row.saveBasename() + QStringLiteral(".png"));
        writeFile(png, "png");
        PinWindowData meta;
        meta.addRelateFile(png);
        QVERIFY(meta.save(dataPath(row.saveBasename() + QStringLiteral(".meta"))));
        bases.prepend(row.saveBasename());
    }
    PinDataQuery::settle();
    QTemporaryDir elsewhere;
    if (kept == QLatin1String("quit")) {
        closeNotices();
        StoreLock lock(getPinWindowDatabaseFilePath());
        QVERIFY(lock.isHeld());
        PinDataQuery::deleteClosedAfter(1, QStringLiteral("default"));
        PinDataQuery::release();
        const QString told = QStringLiteral("Pins can't be saved now: a change is kept and saved at the next start");
        QVERIFY2(shownNotices().contains(told), qPrintable(shownNotices().join(QLatin1String(" | "))));
    } else {
        PinDataQuery::release();
        const QString select = kept == QLatin1String("table")
            ? QStringLiteral("SELECT id, type, saveBasename FROM PinImageItem")
            : QStringLiteral("SELECT id, type, saveBasename FROM PinItem WHERE pinOnScreen = 0");
        const QString folder = kept == QLatin1String("folder") ? elsewhere.path() : QDir::cleanPath(getAppDataPath(DataDir));
        QVERIFY(PinStoreRecovery(getPinWindowDatabaseFilePath()).save({PinStoreChange::deleteSelected(select, {}, folder)}));
    }
    PinDataQuery::entry();
    ZOR_TRY_COMPARE(PinDataQuery::entry()->writer()->pendingCount(), 0);
    QStringList left;
    for (const PinDataItem &row : PinDataQuery::queryCloseItemAfter(0, QStringLiteral("default")))
        left << row.saveBasename();
    QCOMPARE(left, carriedOut ? bases.mid(0, 1) : bases);
    for (const QString &base : bases)
        QCOMPARE(QFile::exists(dataPath(base + QStringLiteral(".png"))), left.contains(base));
}

void TestPinStore::writesRunOffTheGuiThread()
{
    QMutex mutex;
    QSet<QThread *> threads;
    PinStoreWriter::setJobObserver([&] {
        QMutexLocker lock(&mutex);
        threads.insert(QThread::currentThread());
    });
    PinDataItem row = newRow(QStringLiteral("default"), true);
    row.setTitle(QStringLiteral("t"));
    row.update();
    PinWindowData meta;
    meta.setBool(QStringLiteral("WinIsLocked"), true);
    const QString metaPath = dataPath(row.saveBasename() + QStringLiteral(".meta"));
    PinDataQuery::saveMeta(meta, metaPath);
    QVERIFY(!meta.isDirty());
    PinDataQuery::changeGroup(QStringLiteral("other"), QStringLiteral("default"));
    PinDataItem gone = newRow(QStringLiteral("other"), false);
    QVERIFY(gone.deleteItself());
    PinDataQuery::settle();
    PinStoreWriter::setJobObserver(nullptr);
    QVERIFY(QFile::exists(metaPath));
    QCOMPARE(PinDataQuery::queryItemByGroup(QStringLiteral("other")).size(), 1);
    QCOMPARE(threads.size(), 1);
    QVERIFY(!threads.contains(QThread::currentThread()));
}

void TestPinStore::heldStoreLeavesTheEventLoopFree()
{
    newRow(QStringLiteral("default"), true);
    PinDataQuery::settle();
    closeNotices();
    StoreLock lock(getPinWindowDatabaseFilePath());
    QVERIFY(lock.isHeld());

    // A new pin gets its id at once; its row waits for the file while the
    // windows go on handling events.
    PinDataItem row = newRow(QStringLiteral("default"), true);
    QVERIFY2(row.ID() > 0, qPrintable(QStringLiteral("id %1").arg(row.ID())));
    row.setTitle(QStringLiteral("made while held"));
    row.update();
    int waiting = -1;
    QTimer::singleShot(0, [&waiting] { waiting = PinDataQuery::entry()->writer()->pendingCount(); });
    ZOR_TRY_VERIFY(waiting >= 0);
    QVERIFY2(waiting > 0, "the row was written before the loop ran");
    // The pin's meta file does not wait for the database.
    PinWindowData meta;
    meta.setInt(QStringLiteral("n"), 3);
    const QString metaPath = dataPath(row.saveBasename() + QStringLiteral(".meta"));
    PinDataQuery::saveMeta(meta, metaPath);
    ZOR_TRY_VERIFY(QFile::exists(metaPath));
    QVERIFY(row.hasPendingChanges());
    ZOR_TRY_COMPARE(shownNotices().size(), 1);

    lock.release();
    ZOR_TRY_VERIFY(!row.hasPendingChanges());
    const QList<PinDataItem> written = PinDataQuery::queryItem(unsigned(row.ID()));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().title(), QStringLiteral("made while held"));
}

// While another program holds the file, changes and reads on the GUI thread
// do not wait for it: the reads answer from what the file gave up to then.
void TestPinStore::heldStoreCostsTheGuiThreadNothing()
{
    PinDataItem row = newRow(QStringLiteral("default"), true);
    PinDataQuery::settle();
    closeNotices();
    StoreLock lock(getPinWindowDatabaseFilePath());
    QVERIFY(lock.isHeld());
    // The writer learns of the lock with its first try.
    row.setTitle(QStringLiteral("first"));
    row.update();
    ZOR_TRY_COMPARE(shownNotices().size(), 1);

    // Neither waits for the lock (100 ms each time the file is asked):
    // the time blocked, which a busy machine does not lengthen as it does
    // the wall time.
    ZorCallTime::Spent slowest;
    for (int i = 0; i < 20; ++i) {
        ZorCallTime clock;
        row.setTitle(QStringLiteral("title %1").arg(i));
        row.update();
        PinDataQuery::queryPinScreenItems(QString());
        QVERIFY(row.hasPendingChanges());
        const ZorCallTime::Spent spent = clock.spent();
        if (spent.blockedMs >= slowest.blockedMs)
            slowest = spent;
    }
    QVERIFY2(slowest.blockedMs < 50, qPrintable(QStringLiteral("a change and a read ") + slowest.text()));

    lock.release();
    ZOR_TRY_VERIFY(!row.hasPendingChanges());
    QCOMPARE(PinDataQuery::queryItem(unsigned(row.ID())).first().title(), QStringLiteral("title 19"));
}

void TestPinStore::quitRightAfterAChangeWritesIt()
{
    PinDataItem row = newRow(QStringLiteral("default"), true);
    PinDataQuery::settle();
    const QString metaPath = dataPath(row.saveBasename() + QStringLiteral(".meta"));
    // Another program holds the file while the change is made and a moment
    // into the quit.
    std::thread holder = holdStoreFor(getPinWindowDatabaseFilePath(), 400);
    row.setTitle(QStringLiteral("last"));
    row.update();
    PinWindowData meta;
    meta.setInt(QStringLiteral("n"), 7);
    PinDataQuery::saveMeta(meta, metaPath);
    PinDataQuery::release();
    holder.join();

    // What the quit could not write in time the next start writes first.
    ZOR_TRY_VERIFY(!row.hasPendingChanges());
    const QList<PinDataItem> written = PinDataQuery::queryItem(unsigned(row.ID()));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().title(), QStringLiteral("last"));
    PinWindowData read;
    ZOR_TRY_VERIFY(read.load(metaPath));
    QCOMPARE(read.getInt(QStringLiteral("n")), 7);
}

void TestPinStore::lastWriteWins()
{
    PinDataItem row = newRow(QStringLiteral("default"), true);
    // The first change of the row and of the meta file is refused for now;
    // the later ones wait for it and land after it, in order.
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE UPDATE ON PinItem WHEN NEW.title = 'first' BEGIN "
                                "SELECT RAISE(ABORT, 'full'); END")));
    const QString folder = dataPath(QStringLiteral("later-folder"));
    writeFile(folder, "a file, not a folder yet");
    const QString metaPath = folder + QStringLiteral("/pin.meta");
    PinWindowData meta;
    row.setTitle(QStringLiteral("first"));
    row.update();
    meta.setInt(QStringLiteral("n"), 0);
    PinDataQuery::saveMeta(meta, metaPath);
    PinDataQuery::settle();
    QVERIFY(row.hasPendingChanges());
    for (int i = 1; i <= 20; ++i) {
        row.setTitle(QStringLiteral("title %1").arg(i));
        row.update();
        meta.setInt(QStringLiteral("n"), i);
        PinDataQuery::saveMeta(meta, metaPath);
    }
    QVERIFY(exec(QStringLiteral("DROP TRIGGER Refuse")));
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    PinDataQuery::release();

    // What the quit could not write in time the next start writes first.
    ZOR_TRY_VERIFY(!row.hasPendingChanges());
    QCOMPARE(PinDataQuery::queryItem(unsigned(row.ID())).first().title(), QStringLiteral("title 20"));
    PinWindowData read;
    ZOR_TRY_VERIFY(read.load(metaPath) && read.getInt(QStringLiteral("n")) == 20);
}

void TestPinStore::metaSettersCompare_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("set");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("fuzzy equal") << 0.5 << 0.5000000000001 << false;
    QTest::newRow("different") << 0.5 << 0.51 << true;
    QTest::newRow("near zero") << 0.0 << 1e-13 << false;
    QTest::newRow("off zero") << 0.0 << 1e-9 << true;
}

void TestPinStore::metaSettersCompare()
{
    QFETCH(double, stored);
    QFETCH(double, set);
    QFETCH(bool, dirty);
    PinWindowData data;
    data.setDouble(QStringLiteral("WinOpacity"), stored);
    QVERIFY(data.save(dataPath(QStringLiteral("compare.meta"))));
    QVERIFY(!data.isDirty());
    data.setDouble(QStringLiteral("WinOpacity"), set);
    QCOMPARE(data.isDirty(), dirty);
}

// A document with a maker is written byte for byte as the same document
// set as a value, read back as one, and gives way to a value set later.
void TestPinStore::madeDocumentIsStoredAsSet()
{
    const QString key = QStringLiteral("OcrTextJson");
    const QJsonObject document{ { QStringLiteral("lang"), QStringLiteral("en-us") },
                                { QStringLiteral("blocks"), QJsonArray{ QJsonObject{ { QStringLiteral("text"), QStringLiteral("a b") } } } } };
    PinWindowData set;
    set.setInt(QStringLiteral("WinLevel"), 2);
    set.setJsonObject(key, document);
    PinWindowData made;
    made.setInt(QStringLiteral("WinLevel"), 2);
    int makes = 0;
    made.setJsonObjectMaker(key, [&makes, document] { ++makes; return document; });
    QCOMPARE(makes, 0);
    QVERIFY(made.isDirty());
    QVERIFY(made.contains(key));
    QVERIFY(!made.values().contains(key));
    QCOMPARE(made.getJsonObject(key), document);
    QCOMPARE(made.toBytes(), set.toBytes());

    const QString path = dataPath(QStringLiteral("made.meta"));
    QVERIFY(made.save(path));
    QVERIFY(!made.isDirty());
    made.setJsonObjectMaker(key, [document] { return document; }, false);
    QVERIFY(!made.isDirty());
    PinWindowData read;
    QVERIFY(read.load(path));
    QCOMPARE(read.getJsonObject(key), document);

    made.setJsonObject(key, QJsonObject{ { QStringLiteral("lang"), QStringLiteral("zh-cn") } });
    QCOMPARE(made.getJsonObject(key).value(QStringLiteral("lang")).toString(), QStringLiteral("zh-cn"));
    made.setJsonObjectMaker(key, [document] { return document; });
    made.remove(key);
    QVERIFY(!made.contains(key));
    QVERIFY(made.load(path));
    made.setJsonObjectMaker(key, [] { return QJsonObject(); });
    QVERIFY(made.load(path));
    QCOMPARE(made.getJsonObject(key), document);
}

void TestPinStore::metaRoundTrip()
{
    PinWindowData data;
    data.setRect(QStringLiteral("SrcGeometry"), QRect(100, 80, 400, 300));
    data.setPointF(QStringLiteral("CenterPos"), QPointF(300, 230));
    QTransform transform;
    transform.rotate(90);
    data.setTransform(QStringLiteral("Transform"), transform);
    data.setJsonObject(QStringLiteral("ImageBorderParams"), QJsonObject{{QStringLiteral("strength"), 10.4}});
    ColorMatrix matrix;
    matrix.m[0] = 0.5f;
    data.setColorMatrix(QStringLiteral("ColorMatrix"), matrix);
    data.addRelateFile(QStringLiteral("/x.meta"));
    data.addRelateFile(QStringLiteral("/x.meta"));
    QCOMPARE(data.getRelateFiles().size(), 1);
    const QString path = dataPath(QStringLiteral("roundtrip.meta"));
    QVERIFY(data.save(path));
    PinWindowData read;
    read.addRelateFile(path);
    QVERIFY(read.isDirty());
    QVERIFY(read.load(path));
    QCOMPARE(read.getRect(QStringLiteral("SrcGeometry")), QRect(100, 80, 400, 300));
    QCOMPARE(read.getPointF(QStringLiteral("CenterPos")), QPointF(300, 230));
    QCOMPARE(read.getTransform(QStringLiteral("Transform")), transform);
    QCOMPARE(read.getJsonObject(QStringLiteral("ImageBorderParams")).value(QStringLiteral("strength")).toDouble(), 10.4);
    QCOMPARE(read.getColorMatrix(QStringLiteral("ColorMatrix")).m[0], 0.5f);
    QVERIFY(!read.isDirty());
    // The file holds the largest key first, in Qt 5.15's stream form.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_5_15);
    quint32 count = 0;
    QString firstKey;
    stream >> count >> firstKey;
    QCOMPARE(int(count), read.values().size());
    QCOMPARE(firstKey, QStringLiteral("Transform"));
}

void TestPinStore::damagedMetaLoadsEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    PinWindowData data;
    data.setRect(QStringLiteral("SrcGeometry"), QRect(1, 2, 30, 40));
    data.setString(QStringLiteral("MimeText"), QStringLiteral("some text that takes room"));
    const QString path = dataPath(QStringLiteral("whole.meta"));
    data.save(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray whole = file.readAll();
    QTest::newRow("truncated") << whole.left(whole.size() - 7);
    QByteArray huge = whole;
    huge[0] = char(0x7f);
    QTest::newRow("huge count") << huge;
    QTest::newRow("empty") << QByteArray();
}

void TestPinStore::damagedMetaLoadsEmpty()
{
    QFETCH(QByteArray, bytes);
    const QString path = dataPath(QStringLiteral("damaged.meta"));
    writeFile(path, bytes);
    PinWindowData data;
    data.setInt(QStringLiteral("before"), 1);
    QVERIFY(!data.load(path));
    QVERIFY(data.values().isEmpty());
}

void TestPinStore::unwritableMetaStaysDirty()
{
    const QString blocker = dataPath(QStringLiteral("blocker"));
    writeFile(blocker, "a file, not a folder");
    PinWindowData data;
    data.setBool(QStringLiteral("WinIsLocked"), true);
    QVERIFY(!data.save(blocker + QStringLiteral("/pin.meta")));
    QVERIFY(data.isDirty());
    data.setNoStore(true);
    QVERIFY(data.save(dataPath(QStringLiteral("nostore.meta"))));
    QVERIFY(!QFile::exists(dataPath(QStringLiteral("nostore.meta"))));
}

void TestPinStore::sourceSaveAnswersThroughTheApplication_data()
{
    QTest::addColumn<bool>("pinGoesFirst");
    QTest::newRow("the pin still lives") << false;
    QTest::newRow("the pin went while it wrote") << true;
}

// The picture's save runs on a pool thread while the GUI thread may delete
// its pin at any moment: the thread posts its answer to the application and
// the pin is looked at on the GUI thread only, never addressed from the pool.
void TestPinStore::sourceSaveAnswersThroughTheApplication()
{
    QFETCH(bool, pinGoesFirst);
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ZorTestQueuedCalls counter;
    auto pin = std::make_unique<QObject>();
    pin->installEventFilter(&counter);
    int answers = 0;
    bool written = false;
    const auto save = PinSourceSave::start(image, dir.filePath(QStringLiteral("pin.png")), pin.get(), [&](bool ok) {
        ++answers;
        written = ok;
    });
    if (pinGoesFirst)
        pin.reset();
    ZOR_TRY_VERIFY(save->isFinished());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(counter.calls, 0);
    QCOMPARE(answers, pinGoesFirst ? 0 : 1);
    QCOMPARE(written, !pinGoesFirst);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("pin.png"))));
}

PIN_TEST_MAIN(TestPinStore)
#include "test_pinstore.moc"
