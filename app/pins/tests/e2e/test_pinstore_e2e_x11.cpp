// The pin store when its files fail, end to end on a running Zorbel: a pin
// whose picture no longer decodes stays closed with its marks and meta file;
// a store file this version cannot use is moved aside and a new one takes
// the pins made from then on; while another program holds the store's write
// lock the program keeps answering, and the pin made meanwhile is stored once
// the lock is gone, also when the program quits while the lock is still
// held for a moment. Each time the user sees a notice. A pin whose meta file
// was replaced by a link is kept closed, and the link's target stays as it
// was. A Data folder turned read-only or a full disk is told once, the log
// stays short, the quit is as quick as one with a folder that takes writes
// and keeps the pin made meanwhile for the next start; so does a kill during
// a lock, and a logout on a home that is full as a whole, in $TMPDIR. A store whose reads fail all through a start is left as it is: the
// run keeps pins in memory, says so, and the pins come back at the next
// start; so does a pin whose files cannot be read through a start, its row
// left as it was. Closing a pin brings the history of closed pins down to its limit,
// the oldest going with their files.
#include "pine2ex11.h"
#include "pintestunusablestores.h"
#include "zorcapturedesktop_x11.h"
#include "zorguistallprobe_x11.h"
#include "zorprivatemounts.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;

namespace {

// Before main(), while the test has one thread; the program inherits it.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

const QRect kSelection(QPoint(200, 150), QPoint(439, 329));
// How long one statement of the store waits for a lock.
constexpr int kLockWaitMs = 100;

QString dataFolder(const RunningZorbel &zorbel)
{
    return zorbel.home() + QStringLiteral("/data/Zorbel/Data");
}

QString storePath(const RunningZorbel &zorbel)
{
    return dataFolder(zorbel) + QStringLiteral("/PinWindowd.sqlite");
}

// The base names of the store's rows, on screen or not.
QStringList storedPins(const QString &database, bool onScreen)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pins"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT saveBasename FROM PinItem WHERE pinOnScreen = %1").arg(onScreen ? 1 : 0));
            while (query.next())
                names << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pins"));
    return names;
}

// The program's visible notices (its short self-closing messages).
QStringList noticeWindows(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Zorbel notice$")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A notice shows and the log holds its text; the screen with it is kept.
bool noticeShown(const QByteArray &display, PatternWindow &pattern, const RunningZorbel &zorbel,
                 const QString &text, const QString &artifact)
{
    if (!waitFor([&] { return !noticeWindows(display).isEmpty() && zorbel.log(-1).contains(text); }, 20000))
        return false;
    const QRect notice = windowGeometry(display, noticeWindows(display).first());
    // Once its fade-in is over.
    saveArtifact(settledRootImage(pattern), notice.adjusted(-20, -20, 20, 20), artifact);
    return true;
}

// A picture file of the test's own to pin.
QString writePicture(const QString &folder)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    const QString path = QDir(folder).filePath(QStringLiteral("to-pin.png"));
    return image.save(path) ? path : QString();
}

bool pinFile(RunningZorbel &zorbel, const QString &path)
{
    return zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(path)});
}

// sqlite3 holding the store's write lock, as another program would; stopped
// by its pid.
class StoreLockHolder
{
public:
    bool start(const QString &database)
    {
        m_database = database;
        m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral("BEGIN EXCLUSIVE;"), database});
        return m_process.waitForStarted(zorTestCeiling(5000)) && waitFor([this] { return isLocked(); }, 5000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(zorTestCeiling(5000));
    }
    ~StoreLockHolder() { stop(); }

private:
    // A write of the test's own is refused at once.
    bool isLocked() const
    {
        bool locked = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            db.setDatabaseName(m_database);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open()) {
                QSqlQuery query(db);
                locked = !query.exec(QStringLiteral("BEGIN IMMEDIATE"));
                if (!locked)
                    query.exec(QStringLiteral("ROLLBACK"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return locked;
    }

    QString m_database;
    QProcess m_process;
};

// The program started, another program holding its store, and a pin made
// meanwhile: the pin's window once it shows; empty when a step fails.
QString pinWhileLocked(const QByteArray &display, RunningZorbel &zorbel, StoreLockHolder &lock, const QString &file)
{
    if (!zorbel.start(display) || !zorbel.waitUntilReady() || !lock.start(storePath(zorbel)) || !pinFile(zorbel, file))
        return QString();
    return waitForPin(display);
}

// An orderly quit by signal: its milliseconds, once the program has ended
// of itself (the quit's watchdog did not have to end it); -1 when not.
qint64 timedQuit(RunningZorbel &zorbel)
{
    QElapsedTimer timer;
    timer.start();
    if (::kill(pid_t(zorbel.processId()), SIGTERM) != 0 || !waitFor([&] { return !zorbel.isRunning(); }, 20000))
        return -1;
    const qint64 took = timer.elapsed();
    return zorbel.endedCleanly() ? took : -1;
}

// A run that pins a picture written into `folder` and ends by SIGTERM: true
// once the program has ended, the pin stored.
bool pinAndQuit(const QByteArray &display, RunningZorbel &zorbel, const QString &folder)
{
    return zorbel.start(display) && zorbel.waitUntilReady() && pinFile(zorbel, writePicture(folder))
        && !waitForPin(display).isEmpty() && ::kill(pid_t(zorbel.processId()), SIGTERM) == 0
        && waitFor([&] { return !zorbel.isRunning(); }, 20000);
}

} // namespace

class TestPinStoreE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedPictureKeepsThePin();
    void missingPictureIsNamed();
    void linkedMetaIsNotFollowed();
    void unusableStoreIsSetAside_data();
    void unusableStoreIsSetAside();
    void unreadableStoreIsLeftAsItIs();
    void unreadablePinFilesChangeNoRow();
    void lockedStoreKeepsAnswering();
    void quitDuringALockKeepsThePin();
    void killDuringALockKeepsThePin();
    void lockedStoreLeavesNoStall();
    void refusingFolderKeepsThePin_data();
    void refusingFolderKeepsThePin();
    void fullHomeAtALogoutKeepsThePin_data();
    void fullHomeAtALogoutKeepsThePin();
    void closingAPinPrunesTheHistory();
};

void TestPinStoreE2eX11::damagedPictureKeepsThePin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect content = windowGeometry(display, pin).adjusted(15, 15, -15, -15);
    QVERIFY2(drawStrokeOnPin(display, content, content.topLeft() + QPoint(40, 60), content.topLeft() + QPoint(180, 60)),
             qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    const QStringList pins = storedPins(storePath(zorbel), true);
    QCOMPARE(pins.size(), 1);
    const QDir data(dataFolder(zorbel));
    const QStringList files{pins.first() + QStringLiteral(".png"), pins.first() + QStringLiteral(".meta"),
                            pins.first() + QStringLiteral(".mark")};
    for (const QString &name : files)
        QVERIFY2(data.exists(name), qPrintable(name));

    // The picture turns into bytes no reader decodes.
    QFile picture(data.filePath(files.first()));
    QVERIFY(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
    picture.write(QByteArray(8192, '\x5a'));
    picture.close();
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const bool told = noticeShown(display, pattern, zorbel, QStringLiteral("pin store notice: kept closed"),
                                  QStringLiteral("pinstore-e2e-damaged-picture.png"));
    QVERIFY(pinWindows(display).isEmpty());
    QCOMPARE(storedPins(storePath(zorbel), false), QStringList{pins.first()});
    for (const QString &name : files)
        QVERIFY2(data.exists(name), qPrintable(name));
    QVERIFY2(told, qPrintable(zorbel.log()));
}

// A pin whose picture a former run could not write: the restore drops its
// row, and the user is told which pin went.
void TestPinStoreE2eX11::missingPictureIsNamed()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY2(!pinRegionByHotKey(display, pattern, kSelection).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    const QStringList pins = storedPins(storePath(zorbel), true);
    QCOMPARE(pins.size(), 1);
    const QDir data(dataFolder(zorbel));
    for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral(".webp")})
        QFile::remove(data.filePath(pins.first() + suffix));

    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(noticeShown(display, pattern, zorbel, QStringLiteral("pin store notice: lost at restore"),
                         QStringLiteral("pinstore-e2e-missing-picture.png")),
             qPrintable(zorbel.log()));
    QVERIFY(pinWindows(display).isEmpty());
}

void TestPinStoreE2eX11::linkedMetaIsNotFollowed()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY2(!pinRegionByHotKey(display, pattern, kSelection).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    const QStringList pins = storedPins(storePath(zorbel), true);
    QCOMPARE(pins.size(), 1);
    const QDir data(dataFolder(zorbel));
    const QString meta = data.filePath(pins.first() + QStringLiteral(".meta"));

    // The meta file moves outside the program's folders, and a link to it
    // takes its place: its bytes are a whole pin record, which a reader that
    // followed the link would take, and a writer would replace.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("users-file"));
    QVERIFY(QFile::rename(meta, target));
    QVERIFY(QFile::link(target, meta));
    QFile before(target);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // A pin that came back anyway is moved, so its meta file would be written.
    const QString restored = waitForPin(display, 5000);
    if (!restored.isEmpty()) {
        const QRect frame = windowGeometry(display, restored);
        dragWithMouse(display, frame.center(), frame.center() + QPoint(60, 40));
        // A meta file written through the link would be there by now.
        zorTestPause(1500);
    }
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);

    QFile after(target);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QVERIFY2(after.readAll() == bytes, "the link's target was rewritten");
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("users-file")});
    QVERIFY2(restored.isEmpty(), "the pin was restored from the linked meta file");
    QVERIFY(QFileInfo(meta).isSymLink());
    QCOMPARE(storedPins(storePath(zorbel), false), QStringList{pins.first()});
    QVERIFY(data.exists(pins.first() + QStringLiteral(".png")));
}

void TestPinStoreE2eX11::unusableStoreIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("newer schema with a required column") << "newer";
}

void TestPinStoreE2eX11::unusableStoreIsSetAside()
{
    QFETCH(QString, kind);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    QByteArray store = randomStoreBytes();
    if (kind == QLatin1String("newer")) {
        const QString path = scratch.filePath(QStringLiteral("newer.sqlite"));
        QVERIFY(writeNewerSchemaStore(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        store = file.readAll();
    }
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("Data/PinWindowd.sqlite"), store}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const bool told = noticeShown(display, pattern, zorbel, QStringLiteral("pin store notice: set aside"),
                                  QStringLiteral("pinstore-e2e-set-aside-%1.png").arg(kind));
    const QStringList aside =
        QDir(dataFolder(zorbel)).entryList({QStringLiteral("PinWindowd.sqlite.broken-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(QDir(dataFolder(zorbel)).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), store);
    QVERIFY2(told, qPrintable(zorbel.log()));

    // A pin made now comes back after a restart.
    const QString file = writePicture(scratch.path());
    QVERIFY(pinFile(zorbel, file));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QCOMPARE(onScreenRows(storePath(zorbel)), 1);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
}

void TestPinStoreE2eX11::unreadableStoreIsLeftAsItIs()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY2(pinAndQuit(display, zorbel, scratch.path()), qPrintable(zorbel.log()));
    QCOMPARE(onScreenRows(storePath(zorbel)), 1);
    QFile store(storePath(zorbel));
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();

    // Every read in the Data folder fails for the first 8 s of the start.
    zorbel.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
    zorbel.setEnvironment(QStringLiteral("ZOR_SHIM_FAIL"), QStringLiteral("read:EIO:%1:8000").arg(dataFolder(zorbel)));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(noticeShown(display, pattern, zorbel, QStringLiteral("pin store notice: not read"),
                         QStringLiteral("pinstore-e2e-not-read.png")),
             qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QCOMPARE(QDir(dataFolder(zorbel)).entryList({QStringLiteral("PinWindowd.sqlite.broken-*")}, QDir::Files),
             QStringList());
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), before);
    store.close();

    // The next start reads it: the pin is back.
    zorbel.setEnvironment(QStringLiteral("LD_PRELOAD"), QString());
    zorbel.setEnvironment(QStringLiteral("ZOR_SHIM_FAIL"), QString());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
}

// The pin's files fail with EIO through the start's restore: the user is
// told, the row stays on screen as it was, and the next start shows the pin.
void TestPinStoreE2eX11::unreadablePinFilesChangeNoRow()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY2(pinAndQuit(display, zorbel, scratch.path()), qPrintable(zorbel.log()));
    const QStringList pins = storedPins(storePath(zorbel), true);
    QCOMPARE(pins.size(), 1);

    const QString files = dataFolder(zorbel) + QLatin1Char('/') + pins.first();
    zorbel.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
    zorbel.setEnvironment(QStringLiteral("ZOR_SHIM_FAIL"),
                          QStringLiteral("open:EIO:%1:8000,read:EIO:%1:8000").arg(files));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(noticeShown(display, pattern, zorbel, QStringLiteral("pin store notice: left unread"),
                         QStringLiteral("pinstore-e2e-pin-unread.png")),
             qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QCOMPARE(storedPins(storePath(zorbel), true), pins);

    zorbel.setEnvironment(QStringLiteral("LD_PRELOAD"), QString());
    zorbel.setEnvironment(QStringLiteral("ZOR_SHIM_FAIL"), QString());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
}

void TestPinStoreE2eX11::lockedStoreKeepsAnswering()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString file = writePicture(scratch.path());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // How long a second start takes while the store is free.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.isAllPinHide()")}));
    const qint64 freeAnswer = timer.elapsed();

    StoreLockHolder lock;
    QVERIFY(lock.start(storePath(zorbel)));
    QVERIFY(pinFile(zorbel, file));
    // The program is not stuck in the pin's writes: the next start's command
    // is answered at once.
    timer.restart();
    const bool answered = zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.isAllPinHide()")});
    const qint64 lockedAnswer = timer.elapsed();
    qInfo() << "a second start answered after" << lockedAnswer << "ms with the store locked," << freeAnswer
            << "ms with it free";
    QVERIFY2(answered && lockedAnswer < 1000,
             qPrintable(QStringLiteral("answered %1 after %2 ms (%3 ms with the store free)")
                            .arg(answered)
                            .arg(lockedAnswer)
                            .arg(freeAnswer)));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(noticeShown(display, pattern, zorbel, QStringLiteral("pin store notice: busy"),
                         QStringLiteral("pinstore-e2e-locked.png")),
             qPrintable(zorbel.log()));

    // Once the lock is gone the save timer writes the pin.
    lock.stop();
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(onScreenRows(storePath(zorbel)) == 1, qPrintable(zorbel.log()), 20000);
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
}

void TestPinStoreE2eX11::quitDuringALockKeepsThePin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString file = writePicture(scratch.path());
    RunningZorbel zorbel;
    StoreLockHolder lock;
    QVERIFY2(!pinWhileLocked(display, zorbel, lock, file).isEmpty(), qPrintable(zorbel.log()));

    // The user quits at once; the other program lets go of the file a
    // moment later, while the program is closing.
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    // Not on the time scale: the lock goes within the 2 s the quit waits
    // for the file, as this case is about.
    QTest::qWait(1000);
    lock.stop();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    QCOMPARE(storedPins(storePath(zorbel), true).size(), 1);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
}

void TestPinStoreE2eX11::killDuringALockKeepsThePin()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString file = writePicture(scratch.path());
    RunningZorbel zorbel;
    StoreLockHolder lock;
    QVERIFY2(!pinWhileLocked(display, zorbel, lock, file).isEmpty(), qPrintable(zorbel.log()));
    // The row waits for the lock; the program is killed meanwhile, once it
    // has had time to try the write.
    zorTestPause(1500);
    zorbel.killNow();
    lock.stop();
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPins(storePath(zorbel), true).size(), 1, 10000);
}

// While another program holds the store, a pin is made and dragged about
// (each move a change of its row) and the last closed pin is asked back (a
// read of the store): the GUI thread stalls no longer than the busy machine
// alone holds it up.
void TestPinStoreE2eX11::lockedStoreLeavesNoStall()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString file = writePicture(scratch.path());
    RunningZorbel zorbel;
    StoreLockHolder lock;
    const QString pin = pinWhileLocked(display, zorbel, lock, file);
    QVERIFY2(!pin.isEmpty() && waitForPinShown(display, pin), qPrintable(zorbel.log()));
    ZorGuiStallProbe probe;
    probe.watch(zorbel.processId());
    QVERIFY(probe.start(display, pin.toUInt()));
    // Measured from the pin's first answer on.
    QVERIFY(waitFor([&] { return probe.answers() > 0; }, 10000));
    const int idleStall = probe.idleStallMs(3000);
    const QRect frame = windowGeometry(display, pin);
    for (int i = 0; i < 6; ++i) {
        const QPoint from = frame.center() + QPoint(i * 10, 0);
        const QPoint to = from + QPoint(10, 10);
        dragWithMouse(display, from, to);
        // At a user's pace, while the store stays locked.
        zorTestPause(400);
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.restoreLastClosedPin()")}));
    }
    // The answers go on a moment after the last action.
    zorTestPause(500);
    probe.stop();
    const QString figures = probe.figures(idleStall)
                            + QStringLiteral("; blocked outside its event loop %1 ms").arg(probe.longestBlockedMs());
    qInfo().noquote() << figures;
    QVERIFY(probe.answers() > 20);
    // A read or a write on the GUI thread that waited for the lock would
    // hold it asleep for a statement's busy wait (100 ms) at least, with
    // nothing else of the program or the X server to run: a wait a busy
    // machine does not make, so its bound is not on the time scale. The
    // stall as a whole is the program's own work beside the machine's.
    QVERIFY2(probe.longestBlockedMs() >= 0, "the program's threads could not be read");
    QVERIFY2(probe.longestBlockedMs() < kLockWaitMs / 2, qPrintable(figures));
    lock.stop();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPins(storePath(zorbel), true).size(), 1, 20000);
}

void TestPinStoreE2eX11::refusingFolderKeepsThePin_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("read-only data folder") << false;
    QTest::newRow("full disk") << true;
}

void TestPinStoreE2eX11::refusingFolderKeepsThePin()
{
    QFETCH(bool, full);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString fileA = writePicture(scratch.path());
    QImage other(90, 60, QImage::Format_RGB32);
    other.fill(QColor(180, 60, 40));
    const QString fileB = scratch.filePath(QStringLiteral("other.png"));
    QVERIFY(other.save(fileB));
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    const QString folder = dataFolder(zorbel);
    QVERIFY(QDir().mkpath(folder));
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        zorbel.quit();
        if (mounted)
            ZorPrivateMounts::undo(folder);
    });
    if (full) {
        QVERIFY(ZorPrivateMounts::mountSmallTmpfs(folder, 4 * 1024 * 1024));
        mounted = true;
    }
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(pinFile(zorbel, fileA));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPins(storePath(zorbel), true).size(), 1, 10000);

    if (full) {
        QVERIFY(ZorPrivateMounts::fill(folder));
    } else {
        QVERIFY(ZorPrivateMounts::makeReadOnly(folder));
        mounted = true;
    }
    const QString kind = full ? QStringLiteral("full") : QStringLiteral("read-only");
    const QString notice = QStringLiteral("pin store notice: ") + kind;
    QVERIFY(pinFile(zorbel, fileB));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    QVERIFY2(noticeShown(display, pattern, zorbel, notice, QStringLiteral("pinstore-e2e-%1.png").arg(kind)),
             qPrintable(zorbel.log()));
    QCOMPARE(zorbel.log(-1).count(notice), 1);
    const int writerLines = zorbel.log(-1).count(QStringLiteral("[PinStoreWriter]"));
    // Five seconds on: no second notice, the log hardly grew.
    zorTestPause(5000);
    const QString later = zorbel.log(-1);
    QCOMPARE(later.count(notice), 1);
    const int grown = later.count(QStringLiteral("[PinStoreWriter]")) - writerLines
        + later.count(QStringLiteral("fail to exec"));
    QVERIFY2(grown <= 2, qPrintable(later.right(3000)));

    // The quit keeps pin B for the next start, and does not wait for the
    // folder as it waits a moment for a file another program holds: its
    // wait ends at the refusal.
    const qint64 quitting = timedQuit(zorbel);
    QVERIFY2(quitting >= 0, qPrintable(zorbel.log()));
    QVERIFY2(zorbel.log(-1).contains(QStringLiteral("pin store notice: kept for the next start")),
             qPrintable(zorbel.log()));
    const QRegularExpression quitWait(QStringLiteral("the quit's wait for the store ended after \\d+ ms: (.*)"));
    const QRegularExpressionMatch waitEnd = quitWait.match(zorbel.log(-1));
    QVERIFY2(waitEnd.hasMatch(), qPrintable(zorbel.log()));
    QCOMPARE(waitEnd.captured(1).trimmed(), QStringLiteral("the folder refuses writes"));

    // The folder takes writes again: the next start shows and stores both pins.
    if (full) {
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    } else {
        QVERIFY(ZorPrivateMounts::undo(folder));
        mounted = false;
    }
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPins(storePath(zorbel), true).size(), 2, 10000);
    const qint64 writable = timedQuit(zorbel);
    QVERIFY2(writable >= 0, qPrintable(zorbel.log()));
    const QString figures = QStringLiteral("the quit took %1 ms with the folder refusing, %2 ms with it taking writes")
                                .arg(quitting)
                                .arg(writable);
    qInfo().noquote() << figures;
}

// The whole home full (40 KiB left, as the Data folder, the program's data
// and its cache share it) when the session ends by SIGTERM, as a logout
// does: the pin made meanwhile is kept in the second place ($TMPDIR, on
// another file system) and comes back at the next start once there is room.
void TestPinStoreE2eX11::fullHomeAtALogoutKeepsThePin_data()
{
    // Every signal the quit's one road takes: a logout or a shutdown, a
    // terminal's Ctrl+C, a closed terminal.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestPinStoreE2eX11::fullHomeAtALogoutKeepsThePin()
{
    QFETCH(int, signal);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString fileA = writePicture(scratch.path());
    // A picture far larger than the room left, as a screenshot is.
    QImage other(480, 360, QImage::Format_RGB32);
    for (int y = 0; y < other.height(); ++y) {
        for (int x = 0; x < other.width(); ++x)
            other.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    }
    const QString fileB = scratch.filePath(QStringLiteral("other.png"));
    QVERIFY(other.save(fileB));
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString temporary = scratch.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(temporary));
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY(ZorPrivateMounts::mountSmallTmpfs(home, 16 * 1024 * 1024));
    auto unmount = qScopeGuard([&] {
        zorbel.quit();
        ZorPrivateMounts::undo(home);
    });
    zorbel.setHome(home);
    zorbel.setEnvironment(QStringLiteral("TMPDIR"), temporary);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(pinFile(zorbel, fileA));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPins(storePath(zorbel), true).size(), 1, 10000);

    QVERIFY(ZorPrivateMounts::fill(home));
    QFile filler(home + QStringLiteral("/filler"));
    QVERIFY(filler.resize(filler.size() - 40 * 1024));
    QVERIFY(pinFile(zorbel, fileB));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), signal) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);

    QVERIFY(QFile::remove(home + QStringLiteral("/filler")));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPins(storePath(zorbel), true).size(), 2, 10000);
}

namespace {

// The store a former run left with more closed pins than the limit of 100
// the settings keep, each with its picture and meta file.
bool fillHistory(const QString &database, const QString &folder, int closed)
{
    bool filled = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(database);
        filled = db.open() && db.transaction();
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 0; filled && i < closed; ++i) {
            const QString base = QStringLiteral("old%1").arg(i, 3, 10, QLatin1Char('0'));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO PinItem (type, createTime, closeTime, device, posX, posY, "
                                     "pinOnScreen, saveBasename, \"group\") VALUES ('Image', :t, :t, 'h', 0, 0, 0, "
                                     ":b, 'default')"));
            q.bindValue(QStringLiteral(":t"), start.addSecs(i));
            q.bindValue(QStringLiteral(":b"), base);
            const QDir data(folder);
            const QString png = data.filePath(base + QStringLiteral(".png"));
            const QString meta = data.filePath(base + QStringLiteral(".meta"));
            QFile picture(png);
            QFile metaFile(meta);
            filled = q.exec() && picture.open(QIODevice::WriteOnly) && picture.write("png") == 3
                && metaFile.open(QIODevice::WriteOnly);
            if (filled) {
                QDataStream stream(&metaFile);
                stream.setVersion(QDataStream::Qt_5_15);
                stream << QVariantMap{{QStringLiteral("PinWindowDataRelateFiles"), QStringList{png, meta}}};
            }
        }
        filled = filled && db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return filled;
}

} // namespace

void TestPinStoreE2eX11::closingAPinPrunesTheHistory()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    const QString file = writePicture(scratch.path());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
    // More than two pages of the store beyond the limit.
    const int closed = 450;
    QVERIFY(fillHistory(storePath(zorbel), dataFolder(zorbel), closed));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(pinFile(zorbel, file), qPrintable(zorbel.log()));
    const QString pin = waitForPin(display);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(onScreenRows(storePath(zorbel)) == 1, qPrintable(zorbel.log()), 20000);
    const QString base = storedPins(storePath(zorbel), true).value(0);

    // A click gives the pin the keyboard; Escape closes it, once asked.
    const QRect frame = windowGeometry(display, pin);
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), frame.adjusted(-20, -20, 20, 20), QStringLiteral("pinstore-e2e-history-pin.png"));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                                             QString::number(frame.center().y()), QStringLiteral("click"),
                                             QStringLiteral("1")});
    QVERIFY2(waitForActive(display, pin), qPrintable(zorbel.log()));
    const QSet<QString> shown = shownWindows(display);
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(waitFor([&] { return pinWindows(display).isEmpty() || !waitForNewWindows(display, shown).isEmpty(); }, 10000),
             qPrintable(zorbel.log()));
    if (!pinWindows(display).isEmpty())
        xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(pinWindows(display).isEmpty(), qPrintable(zorbel.log()), 10000);

    // The closed pin and the 99 newest of the former run's stay.
    QStringList kept{base};
    for (int i = closed - 1; i >= closed - 99; --i)
        kept << QStringLiteral("old%1").arg(i, 3, 10, QLatin1Char('0'));
    std::sort(kept.begin(), kept.end());
    const auto closedNow = [&zorbel] {
        QStringList names = storedPins(storePath(zorbel), false);
        std::sort(names.begin(), names.end());
        return names;
    };
    ZOR_TRY_COMPARE_WITH_TIMEOUT(closedNow(), kept, 20000);
    // The files go once the rows are gone.
    const auto pictures = [&zorbel] {
        QStringList names = QDir(dataFolder(zorbel)).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (QString &name : names)
            name.chop(4);
        return names;
    };
    ZOR_TRY_COMPARE_WITH_TIMEOUT(pictures(), kept, 20000);
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!zorbel.isRunning(), 20000);
}

QTEST_MAIN(TestPinStoreE2eX11)
#include "test_pinstore_e2e_x11.moc"
