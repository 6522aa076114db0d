// The stores the program keeps across runs (the local store, the pin store,
// the log) while one of their file calls fails for half a second, in a child
// process of this program with the system call shim: every call kind by
// every errno by every store, each row generated. Each row runs twice: once
// killed with SIGKILL right after its call returns, where nothing readable
// before may be lost or replaced, and once to the end, where the change must
// be on disk once the fault is over. Nothing is set aside as damaged. The
// same stores on a FUSE vfat home (fusefat): a damaged pin store set aside
// leaves a valid new one, and the log of two runs has no holes.
// A row's children mostly wait out their fault, so the rows' children run a
// few rows ahead on threads of their own, each row in its own home; every
// row's checks run in QtTest's order on what its own children left.
// Every save road's failure names the system's own cause; settings unread at
// a start are told and taken up once they read. A quit on a home that is
// full, read-only or failing keeps what it holds in a second place and the
// next start takes it back, or names what is lost in one notice.

#include "confstorage.h"
#include "pindatabase.h"
#include "pindataitem.h"
#include "zorfileutils.h"
#include "zorfatmount.h"
#include "zorlocalstorage.h"
#include "zorlog.h"
#include "zorprivatemounts.h"
#include "zorsavefile.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <unistd.h>

namespace {

// Before main(), while the test has one thread; the children inherit it.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

constexpr int kFaultMs = 500;
const QStringList kCalls = {"open", "read", "write", "fsync", "rename", "chmod", "append", "tmpfile"};
const QStringList kErrors = {"EIO", "EACCES", "EMFILE", "ENOSPC", "ENOSYS", "EPERM"};
const QStringList kStores = {"local store", "pin store", "log"};

// The local store's values of an earlier run: a device id, the first-run
// mark and two "Don't ask again" answers.
const QByteArray kLocalStore = "[General]\nfirstRun=done\n\n[Device]\nid=d-7\n\n[DontAsk]\nclosePin=true\nquit=true\n";
const QByteArray kEarlierLog = "[2026-01-01 00:00:00.000] [1.0] [info] Qt: an earlier run's line\n";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString localPath(const QString &home) { return home + "/local/LocalStorage.data"; }
QString dataFolder(const QString &home) { return home + "/data/Zorbel/Data"; }
QString logPath(const QString &home) { return home + "/log/zorbel.log"; }
QString settingsPath(const QString &home) { return home + "/settings/ZorbelConfig.json"; }

// The part of the paths a fault of the store's calls names.
QString faultPart(const QString &store, const QString &home)
{
    if (store == "local store")
        return home + "/local";
    if (store == "pin store")
        return dataFolder(home);
    if (store == "settings file")
        return home + "/settings";
    return home + "/log";
}

struct ChildRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QByteArray output;
};

// This program, for its children; set before any row runs.
QString gChildProgram;

// Any thread: the child runs on the caller's, waited for without an event loop.
ChildRun runChild(const QStringList &arguments, const QString &fault,
                  const QMap<QString, QString> &extra = QMap<QString, QString>())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!fault.isEmpty()) {
        environment.insert("LD_PRELOAD", ZOR_SYSCALL_SHIM);
        environment.insert("ZOR_SHIM_FAIL", fault);
        // The fault's time starts where the child says (startFault()), not
        // at its load: a child slow to start on a busy machine meets it all
        // the same.
        environment.insert("ZOR_SHIM_FAIL_WAIT", "1");
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environment);
    child.start(gChildProgram, QStringList{"--child"} + arguments);
    ChildRun run;
    if (!child.waitForFinished(zorTestCeiling(60000))) {
        child.kill();
        child.waitForFinished(zorTestCeiling(5000));
        run.output = "the child did not finish in 60 s\n";
    }
    run.status = child.exitStatus();
    run.code = child.exitCode();
    run.output += child.readAll();
    return run;
}

QStringList setAside(const QString &folder)
{
    return QDir(folder).entryList({"*.broken-*"}, QDir::Files | QDir::Hidden);
}

// The pins the store holds, by base name, read in a child without faults.
QByteArray pinsOf(const QString &home)
{
    return runChild({"pin store", home, "list"}, QString()).output;
}

// What a row's step left: the child's run and what was read after it.
struct Step
{
    ChildRun run;
    QByteArray bytes;        // the store's file
    QSettings::Status iniStatus = QSettings::NoError;
    QVariantMap ini;         // the local store's file as QSettings reads it
    QStringList setAside;    // the store's folder's files set aside
    QByteArray pins;         // the pin store's pins, read by a child
};

struct RowRecord
{
    std::shared_ptr<QTemporaryDir> dir;
    bool prepared = true;    // the home before the row is as the row wants it
    QVector<Step> steps;
};

QVariantMap iniValues(const QString &path, QSettings::Status *status)
{
    const QSettings read(path, QSettings::IniFormat);
    *status = read.status();
    QVariantMap values;
    for (const QString &key : read.allKeys())
        values.insert(key, read.value(key));
    return values;
}

// The rows of a test function, each row's work (its children and what is
// read after each) run on a pool's thread a few rows ahead of QtTest's order:
// its children mostly wait out their faults. take() waits for the row's own
// record; the row's checks then run on the test's thread. Rows share no
// files, each has its own home.
class RowsAhead
{
public:
    using Work = std::function<RowRecord()>;
    explicit RowsAhead(int ahead) : m_ahead(ahead) { m_pool.setMaxThreadCount(ahead); }
    ~RowsAhead() { stop(); }
    // In the _data function, with the row it adds.
    void add(const QString &tag, Work work)
    {
        m_order.append(tag);
        m_work.insert(tag, std::move(work));
    }
    RowRecord take(const QString &tag)
    {
        const int index = int(m_order.indexOf(tag));
        if (index < 0) {
            RowRecord unknown;
            unknown.prepared = false;
            return unknown;
        }
        for (int i = index; i < std::min(int(m_order.size()), index + 2 * m_ahead); ++i)
            start(m_order.at(i));
        return m_records.value(tag).get();
    }
    // Rows not started yet are dropped; running ones are waited for.
    void stop()
    {
        m_pool.clear();
        m_pool.waitForDone();
    }

private:
    void start(const QString &tag)
    {
        if (m_records.contains(tag))
            return;
        auto promise = std::make_shared<std::promise<RowRecord>>();
        m_records.insert(tag, promise->get_future().share());
        Work work = m_work.value(tag);
        m_pool.start(QRunnable::create([promise, work] { promise->set_value(work()); }));
    }
    const int m_ahead;
    QThreadPool m_pool;
    QStringList m_order;
    QHash<QString, Work> m_work;
    QHash<QString, std::shared_future<RowRecord>> m_records;
};

// --- the child ---------------------------------------------------------

void startFault()
{
    using Start = void (*)();
    if (const auto start = reinterpret_cast<Start>(::dlsym(RTLD_DEFAULT, "zorShimFailNow")))
        start();
}

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The notices on screen, as the user reads them.
void sayShownNotices()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (const QLabel *label : window->findChildren<QLabel *>())
            say("shown=" + label->text().toUtf8());
    }
}

// Lets the event loop run until the shim's faults are over, for atMostMs at
// most (at once without the shim): by default a fault of kFaultMs passes,
// one that lasts all through the start still holds after it.
void idleThroughFaults(qint64 atMostMs = kFaultMs)
{
    using Left = long long (*)();
    const auto left = reinterpret_cast<Left>(::dlsym(RTLD_DEFAULT, "zorShimFaultsLeftMs"));
    QElapsedTimer clock;
    clock.start();
    for (long long ms = left ? left() : 0; ms > 0 && clock.elapsed() < atMostMs; ms = left()) {
        QEventLoop loop;
        QTimer::singleShot(int(std::min<long long>(ms, atMostMs - clock.elapsed())), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

int localStoreChild(const QString &home, const QString &mode)
{
    // At the start the store's first read meets the fault.
    if (mode == "start")
        startFault();
    LocalStorage.init(localPath(home));
    LocalStorage.setTroubleNotice([](ZorLocalStorage::Trouble trouble) {
        say("told=" + QByteArray::number(int(trouble)));
    });
    if (mode == "start") {
        // The program's start reads what it keeps; then it changes one value.
        say(LocalStorage.get("Device/id").toString() == "d-7" ? "held=true" : "held=false");
        LocalStorage.set("change/start", 1);
        say(LocalStorage.save() ? "saved=true" : "saved=false");
        // Once the file can be read and written again, the exit writes
        // what is pending: a store that would write over the file it could
        // not read does it then.
        idleThroughFaults(std::numeric_limits<qint64>::max());
        return 0;
    }
    startFault();
    LocalStorage.set(mode == "kill" ? "change/killed" : "change/kept", 1);
    say(LocalStorage.save() ? "saved=true" : "saved=false");
    if (mode == "kill")
        ::kill(::getpid(), SIGKILL);
    // Held in memory while the file was out of reach.
    say(LocalStorage.get("Device/id").toString() == "d-7" ? "held=true" : "held=false");
    idleThroughFaults();
    say(LocalStorage.waitUntilWritten(20000) ? "written=true" : "written=false");
    return 0;
}

int pinStoreChild(const QString &home, const QString &mode)
{
    if (mode == "list") {
        for (const PinDataItem &item : PinDataQuery::queryPinScreenItems(QString()))
            say("pin=" + item.saveBasename().toUtf8());
        sayShownNotices();
        PinDataQuery::release();
        return 0;
    }
    PinDataItem row;
    row.setType("Image");
    row.setDevice("host");
    row.setPos(QPoint(1, 2));
    row.setSaveBasename(mode == "make" ? "earlier" : mode);
    row.setPinOnScreen(true);
    row.setGroup("default");
    // The store opens with the first row: it meets the fault at its start.
    startFault();
    row.create();
    say(PinDataQuery::entry()->openedPath().startsWith("file:") ? "store=memory" : "store=file");
    if (mode == "kill")
        ::kill(::getpid(), SIGKILL);
    idleThroughFaults();
    PinDataQuery::release();
    Q_UNUSED(home);
    return 0;
}

// A quit with two new pins, each a row with a title and a picture, or with
// the earlier pin closed, on a home the parent made refuse writes.
int pinQuitChild(const QString &home, const QString &mode)
{
    PinDataQuery::entry();
    startFault();
    if (mode == "quit closed") {
        for (PinDataItem &row : PinDataQuery::queryPinScreenItems(QString())) {
            row.setPinOnScreen(false);
            row.update();
        }
    } else {
        for (const QString &name : {QStringLiteral("new1"), QStringLiteral("new2")}) {
            PinDataItem row;
            row.setType("Image");
            row.setDevice("host");
            row.setPos(QPoint(3, 4));
            row.setSaveBasename(name);
            row.setTitle("Trip photo " + name.right(1));
            row.setPinOnScreen(true);
            row.setGroup("default");
            row.create();
            QByteArray picture(150 * 1024, Qt::Uninitialized);
            for (char &c : picture)
                c = char(QRandomGenerator::global()->bounded(256));
            PinDataQuery::keepFile(dataFolder(home) + "/" + name + ".png", picture);
        }
    }
    PinDataQuery::settle();
    // The quit: what the store takes is written, the rest kept or named.
    PinDataQuery::release();
    return 0;
}

// One save of each road while its call fails; what the user is told.
int saveRoadChild(const QString &home, const QString &road)
{
    const QString folder = home + "/saves";
    QDir().mkpath(folder);
    if (road == "file") {
        startFault();
        QString reason;
        say(ZorWriteFileAtomically(folder + "/file.bin", "bytes", &reason) ? "saved=true" : "told=" + reason.toUtf8());
        return 0;
    }
    if (road == "settings file") {
        ConfStorage store;
        QString changed;
        store.addConf("Test.Changed", &changed);
        store.mLocalSaveFile = folder + "/ZorbelConfig.json";
        store.loadLocalConfFile();
        store.setSaveFailedHandler([](const QString &, const QString &reason) { say("told=" + reason.toUtf8()); });
        store.set<QString>("Test.Changed", "changed");
        startFault();
        say(store.saveToLocalConfFile() ? "saved=true" : "saved=false");
        return 0;
    }
    // The pin store: a pin's picture the writer writes.
    PinDataQuery::entry();
    startFault();
    PinDataQuery::keepFile(dataFolder(home) + "/pic.png", "bytes");
    PinDataQuery::settle();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    sayShownNotices();
    return 0;
}

int logChild(const QString &home, const QString &mode)
{
    set_rotating_log(logPath(home), 524288, 0);
    qInstallMessageHandler(QtLogOutputMessage);
    startFault();
    qInfo("[child] during the fault");
    if (mode == "kill")
        ::kill(::getpid(), SIGKILL);
    idleThroughFaults();
    qInfo("[child] after the fault");
    return 0;
}

// The settings file as the program loads it at start and saves it: with
// "make" an earlier run's value, else one change.
int settingsChild(const QString &home, const QString &mode)
{
    ConfStorage store;
    QString kept;
    QString changed;
    store.addConf("Test.Kept", &kept);
    store.addConf("Test.Changed", &changed);
    store.mLocalSaveFile = settingsPath(home);
    // The load at the start meets the fault.
    startFault();
    store.loadLocalConfFile();
    store.setSaveFailedHandler([](const QString &, const QString &reason) { say("told=" + reason.toUtf8()); });
    if (mode == "reread") {
        // Told of the failed read with its cause, then the file's value is
        // taken up once it reads, with no save in between.
        ConfStorage again;
        QString value;
        again.addConf("Test.Kept", &value);
        again.mLocalSaveFile = settingsPath(home);
        again.setReadFailedHandler([](const QString &, const QString &cause) { say("told=" + cause.toUtf8()); });
        again.loadLocalConfFile();
        say("at start=" + value.toUtf8());
        idleThroughFaults(std::numeric_limits<qint64>::max());
        QElapsedTimer clock;
        clock.start();
        while (value != "earlier" && clock.elapsed() < 10000) {
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        say("taken=" + value.toUtf8());
        return 0;
    }
    if (mode == "make") {
        store.set<QString>("Test.Kept", "earlier");
        return store.saveToLocalConfFile() ? 0 : 1;
    }
    store.set<QString>("Test.Changed", mode);
    say(store.saveToLocalConfFile() ? "saved=true" : "saved=false");
    if (mode == "kill")
        ::kill(::getpid(), SIGKILL);
    // The fault is over; the save is tried again.
    idleThroughFaults();
    say(store.saveToLocalConfFile() ? "saved=true" : "saved=false");
    return 0;
}

int runAsChild(int argc, char **argv)
{
    if (argc != 5)
        return 3;
    const QString store = QString::fromLocal8Bit(argv[2]);
    const QString home = QString::fromLocal8Bit(argv[3]);
    const QString mode = QString::fromLocal8Bit(argv[4]);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Zorbel");
    if (store == "local store")
        return localStoreChild(home, mode);
    if (store == "pin store")
        return mode.startsWith("quit") ? pinQuitChild(home, mode) : pinStoreChild(home, mode);
    if (store == "save road")
        return saveRoadChild(home, mode);
    if (store == "settings file")
        return settingsChild(home, mode);
    return logChild(home, mode);
}

// How many rows' children run at once: each mostly waits.
constexpr int kRowsAhead = 6;

// The row's home, made as the row needs it before its children run.
RowRecord faultRowWork(const QString &store, const QString &call, const QString &error)
{
    RowRecord record;
    record.dir = std::make_shared<QTemporaryDir>();
    const QString home = record.dir->path();
    const QString fault = QStringLiteral("%1:%2:%3:%4").arg(call, error, faultPart(store, home)).arg(kFaultMs);
    if (store == "local store")
        record.prepared = writeFile(localPath(home), kLocalStore);
    else if (store == "log")
        record.prepared = writeFile(logPath(home), kEarlierLog);
    else
        record.prepared = !pinsOf(home).contains("pin=") && runChild({store, home, "make"}, QString()).code == 0;
    if (!record.prepared)
        return record;
    for (const QString &mode : {QStringLiteral("kill"), QStringLiteral("end")}) {
        Step step;
        step.run = runChild({store, home, mode}, fault);
        if (store == "local store") {
            step.bytes = readFile(localPath(home));
            step.ini = iniValues(localPath(home), &step.iniStatus);
            step.setAside = setAside(home + "/local");
        } else if (store == "pin store") {
            step.pins = pinsOf(home);
            step.setAside = setAside(dataFolder(home));
        } else {
            step.bytes = readFile(logPath(home));
        }
        record.steps.append(step);
    }
    return record;
}

} // namespace

class TestWritersFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void failingCallLosesNothing_data();
    void failingCallLosesNothing();
    void localStoreUnreadableAtItsStart_data();
    void localStoreUnreadableAtItsStart();
    void unreadablePinStoreIsLeftAsItIs_data();
    void unreadablePinStoreIsLeftAsItIs();
    void unreadableSettingsFileIsKept_data();
    void unreadableSettingsFileIsKept();
    void fusefatHome_data();
    void fusefatHome();
    void saveFailureNamesItsCause_data();
    void saveFailureNamesItsCause();
    void unreadSettingsAreTakenUp_data();
    void unreadSettingsAreTakenUp();
    void quitOnARefusingHome_data();
    void quitOnARefusingHome();

private:
    RowsAhead m_faultRows{kRowsAhead};
    RowsAhead m_startRows{kRowsAhead};
    RowsAhead m_pinStoreRows{kRowsAhead};
};

void TestWritersFaults::initTestCase()
{
    gChildProgram = QCoreApplication::applicationFilePath();
}

void TestWritersFaults::cleanupTestCase()
{
    for (RowsAhead *rows : {&m_faultRows, &m_startRows, &m_pinStoreRows})
        rows->stop();
}

void TestWritersFaults::failingCallLosesNothing_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    for (const QString &store : kStores) {
        for (const QString &call : kCalls) {
            for (const QString &error : kErrors) {
                const QString tag = QStringLiteral("%1, %2, %3").arg(store, call, error);
                QTest::newRow(qPrintable(tag)) << store << call << error;
                m_faultRows.add(tag, [=] { return faultRowWork(store, call, error); });
            }
        }
    }
}

void TestWritersFaults::failingCallLosesNothing()
{
    QFETCH(QString, store);
    const RowRecord record = m_faultRows.take(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY2(record.prepared, "the row's home could not be made");
    QCOMPARE(record.steps.size(), 2);
    for (int i = 0; i < record.steps.size(); ++i) {
        const Step &step = record.steps.at(i);
        const ChildRun &run = step.run;
        const QString mode = i == 0 ? QStringLiteral("kill") : QStringLiteral("end");
        const QByteArray said = mode.toUtf8() + ": " + run.output;
        QCOMPARE(run.status == QProcess::CrashExit, mode == "kill");
        if (store == "local store") {
            const QByteArray &bytes = step.bytes;
            const QVariantMap &read = step.ini;
            QVERIFY2(step.iniStatus == QSettings::NoError, bytes.constData());
            // Nothing of the earlier run is lost or replaced.
            QVERIFY2(read.value("firstRun").toString() == "done" && read.value("Device/id").toString() == "d-7"
                         && read.value("DontAsk/closePin").toBool() && read.value("DontAsk/quit").toBool(),
                     (said + bytes).constData());
            if (mode == "end") {
                QVERIFY2(read.value("change/kept").toInt() == 1, (said + bytes).constData());
                QVERIFY2(run.output.contains("held=true") && run.output.contains("written=true"), said.constData());
                // A failed save was told.
                if (run.output.contains("saved=false"))
                    QVERIFY2(run.output.contains("told="), said.constData());
            }
            QCOMPARE(step.setAside, QStringList());
        } else if (store == "pin store") {
            const QByteArray &pins = step.pins;
            QVERIFY2(pins.contains("pin=earlier"), (said + "then: " + pins).constData());
            if (mode == "end") {
                // Kept in memory for the run only if the store could not be
                // read all the while, and then the user is told.
                if (run.output.contains("store=memory"))
                    QVERIFY2(run.output.contains("pin store notice"), said.constData());
                else
                    QVERIFY2(pins.contains("pin=end"), (said + "then: " + pins).constData());
            }
            QCOMPARE(step.setAside, QStringList());
        } else {
            const QByteArray &bytes = step.bytes;
            QVERIFY2(bytes.startsWith(kEarlierLog), (said + bytes).constData());
            QVERIFY2(!bytes.contains('\0'), (said + bytes).constData());
            if (mode == "end")
                QVERIFY2(bytes.endsWith("[child] after the fault\n"), (said + bytes).constData());
        }
    }
}

// The local store whose opens or reads fail as the program starts: read once
// they work again within the store's tries, and then written; never written
// that run when they fail all through, and the user told.
void TestWritersFaults::localStoreUnreadableAtItsStart_data()
{
    QTest::addColumn<int>("ms");
    for (const int ms : {1000, 6000}) {
        for (const QString &call : {QStringLiteral("open"), QStringLiteral("read")}) {
            for (const QString &error : kErrors) {
                const QString tag = QStringLiteral("%1, %2, %3 ms").arg(call, error).arg(ms);
                QTest::newRow(qPrintable(tag)) << ms;
                m_startRows.add(tag, [=] {
                    RowRecord record;
                    record.dir = std::make_shared<QTemporaryDir>();
                    const QString home = record.dir->path();
                    record.prepared = writeFile(localPath(home), kLocalStore);
                    if (!record.prepared)
                        return record;
                    const QString fault =
                        QStringLiteral("%1:%2:%3:%4").arg(call, error, faultPart("local store", home)).arg(ms);
                    Step step;
                    step.run = runChild({"local store", home, "start"}, fault);
                    step.bytes = readFile(localPath(home));
                    step.ini = iniValues(localPath(home), &step.iniStatus);
                    step.setAside = setAside(home + "/local");
                    record.steps.append(step);
                    return record;
                });
            }
        }
    }
}

void TestWritersFaults::localStoreUnreadableAtItsStart()
{
    QFETCH(int, ms);
    const RowRecord record = m_startRows.take(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY2(record.prepared, "the row's home could not be made");
    const ChildRun &run = record.steps.value(0).run;
    const QByteArray &bytes = record.steps.value(0).bytes;
    if (ms > 3000) {
        QVERIFY2(bytes == kLocalStore, (run.output + bytes).constData());
        QVERIFY2(run.output.contains("told=" + QByteArray::number(int(ZorLocalStorage::Trouble::Unreadable))),
                 run.output.constData());
    } else {
        const QVariantMap &read = record.steps.value(0).ini;
        QVERIFY2(run.output.contains("held=true") && run.output.contains("saved=true"), run.output.constData());
        QVERIFY2(read.value("Device/id").toString() == "d-7" && read.value("firstRun").toString() == "done"
                     && read.value("DontAsk/quit").toBool() && read.value("change/start").toInt() == 1,
                 (run.output + bytes).constData());
    }
    QCOMPARE(record.steps.value(0).setAside, QStringList());
}

// A pin store whose opens or reads fail all through the start: the run keeps
// pins in memory and says so, the file stays as it was, and its pins come
// back at the next start.
void TestWritersFaults::unreadablePinStoreIsLeftAsItIs_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    for (const QString &call : {QStringLiteral("open"), QStringLiteral("read")}) {
        for (const QString &error : kErrors) {
            const QString tag = QStringLiteral("%1, %2").arg(call, error);
            QTest::newRow(qPrintable(tag)) << call << error;
            m_pinStoreRows.add(tag, [=] {
                RowRecord record;
                record.dir = std::make_shared<QTemporaryDir>();
                const QString home = record.dir->path();
                Step made;
                made.run = runChild({"pin store", home, "make"}, QString());
                const QString file = dataFolder(home) + "/PinWindowd.sqlite";
                made.bytes = readFile(file);
                record.prepared = made.run.code == 0;
                record.steps.append(made);
                if (!record.prepared)
                    return record;
                // Longer than the store's tries at its start.
                const QString fault = QStringLiteral("%1:%2:%3:%4").arg(call, error, dataFolder(home)).arg(6000);
                Step step;
                step.run = runChild({"pin store", home, "end"}, fault);
                step.bytes = readFile(file);
                step.setAside = setAside(dataFolder(home));
                step.pins = pinsOf(home);
                record.steps.append(step);
                return record;
            });
        }
    }
}

void TestWritersFaults::unreadablePinStoreIsLeftAsItIs()
{
    const RowRecord record = m_pinStoreRows.take(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY2(record.prepared, record.steps.value(0).run.output.constData());
    QCOMPARE(record.steps.size(), 2);
    const Step &before = record.steps.first();
    const Step &step = record.steps.last();
    QVERIFY2(step.run.output.contains("store=memory") && step.run.output.contains("pin store notice: not read"),
             step.run.output.constData());
    QCOMPARE(step.bytes, before.bytes);
    QCOMPARE(step.setAside, QStringList());
    QVERIFY2(step.pins.contains("pin=earlier") && !step.pins.contains("pin=end"), step.pins.constData());
}

// The settings file whose open or read fails at the start: not set aside,
// not written over, and the change saved once it reads again.
void TestWritersFaults::unreadableSettingsFileIsKept_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    for (const QString &call : {QStringLiteral("open"), QStringLiteral("read")}) {
        for (const QString &error : kErrors)
            QTest::addRow("%s, %s", qPrintable(call), qPrintable(error)) << call << error;
    }
}

void TestWritersFaults::unreadableSettingsFileIsKept()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString home = dir.path();
    QVERIFY(QDir().mkpath(home + "/settings"));
    QCOMPARE(runChild({"settings file", home, "make"}, QString()).code, 0);
    const QString fault =
        QStringLiteral("%1:%2:%3:%4").arg(call, error, faultPart("settings file", home)).arg(kFaultMs);
    for (const QString &mode : {QStringLiteral("kill"), QStringLiteral("end")}) {
        const ChildRun run = runChild({"settings file", home, mode}, fault);
        const QByteArray said = mode.toUtf8() + ": " + run.output;
        const QByteArray bytes = readFile(settingsPath(home));
        const QJsonObject values = QJsonDocument::fromJson(bytes).object();
        QVERIFY2(values.value("Test.Kept").toObject().value("v").toString() == "earlier", (said + bytes).constData());
        if (mode == "end") {
            QVERIFY2(values.value("Test.Changed").toObject().value("v").toString() == "end", (said + bytes).constData());
            if (run.output.contains("saved=false"))
                QVERIFY2(run.output.contains("told="), said.constData());
        }
        QCOMPARE(setAside(home + "/settings"), QStringList());
    }
}

void TestWritersFaults::fusefatHome_data()
{
    QTest::addColumn<QString>("store");
    for (const QString &store : kStores)
        QTest::newRow(qPrintable(store)) << store;
}

void TestWritersFaults::fusefatHome()
{
    QFETCH(QString, store);
    QTemporaryDir dir;
    ZorFatMount mount(dir.filePath("vfat.img"), dir.filePath("home"));
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString home = dir.filePath("home");
    if (store == "local store") {
        QVERIFY(writeFile(localPath(home), kLocalStore));
        for (const QString &mode : {QStringLiteral("kill"), QStringLiteral("end")})
            runChild({store, home, mode}, QString());
        const QSettings read(localPath(home), QSettings::IniFormat);
        QVERIFY2(read.value("Device/id").toString() == "d-7" && read.value("change/kept").toInt() == 1,
                 readFile(localPath(home)).constData());
    } else if (store == "pin store") {
        // A damaged store: set aside, and the new one takes the pins.
        QByteArray noise(8192, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        QVERIFY(writeFile(dataFolder(home) + "/PinWindowd.sqlite", noise));
        const ChildRun made = runChild({store, home, "make"}, QString());
        QVERIFY2(made.code == 0 && made.output.contains("store=file"), made.output.constData());
        QCOMPARE(setAside(dataFolder(home)).size(), 1);
        const QByteArray pins = pinsOf(home);
        QVERIFY2(pins.contains("pin=earlier"), (made.output + "then: " + pins).constData());
        const ChildRun next = runChild({store, home, "end"}, QString());
        const QByteArray after = pinsOf(home);
        QVERIFY2(after.contains("pin=earlier") && after.contains("pin=end"), (next.output + "then: " + after).constData());
        QCOMPARE(setAside(dataFolder(home)).size(), 1);
    } else {
        QVERIFY(writeFile(logPath(home), kEarlierLog));
        runChild({store, home, "end"}, QString());
        runChild({store, home, "end"}, QString());
        const QByteArray bytes = readFile(logPath(home));
        QVERIFY2(!bytes.contains('\0'), bytes.toPercentEncoding(" []:.\n").constData());
        QVERIFY2(bytes.startsWith(kEarlierLog) && bytes.count("[child] after the fault\n") == 2
                     && bytes.endsWith("[child] after the fault\n"),
                 bytes.constData());
    }
}

// Each save road with one of its calls failing with EIO: what the user is
// told names the system's cause, not a guess at the folder.
void TestWritersFaults::saveFailureNamesItsCause_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("call");
    for (const QString &road : {QStringLiteral("file"), QStringLiteral("settings file"), QStringLiteral("pin store")}) {
        for (const QString &call :
             {QStringLiteral("open"), QStringLiteral("write"), QStringLiteral("fsync"), QStringLiteral("rename")})
            QTest::addRow("%s, %s", qPrintable(road), qPrintable(call)) << road << call;
    }
}

void TestWritersFaults::saveFailureNamesItsCause()
{
    QFETCH(QString, road);
    QFETCH(QString, call);
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString part = road == "pin store" ? dataFolder(home) : home + "/saves";
    const ChildRun run = runChild({"save road", home, road}, QStringLiteral("%1:EIO:%2:30000").arg(call, part));
    const QByteArray cause = QByteArray(::strerror(EIO));
    const QByteArray said = run.output;
    if (road == "pin store")
        QVERIFY2(said.contains("shown=Pins can't be saved: " + cause), said.constData());
    else
        QVERIFY2(said.contains("told=" + cause), said.constData());
    QVERIFY2(!said.contains("blocked by the system") && !said.contains("refuses the changes"), said.constData());
}

// The settings file's open or read failing for 4 s at the start: the user is
// told with the system's words, and the session takes the file's values up
// once it reads, before any save.
void TestWritersFaults::unreadSettingsAreTakenUp_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("open") << QStringLiteral("open");
    QTest::newRow("read") << QStringLiteral("read");
}

void TestWritersFaults::unreadSettingsAreTakenUp()
{
    QFETCH(QString, call);
    QTemporaryDir dir;
    const QString home = dir.path();
    QVERIFY(QDir().mkpath(home + "/settings"));
    QCOMPARE(runChild({"settings file", home, "make"}, QString()).code, 0);
    const QString fault = QStringLiteral("%1:EIO:%2:4000").arg(call, faultPart("settings file", home));
    const ChildRun run = runChild({"settings file", home, "reread"}, fault);
    QVERIFY2(run.output.contains("told=" + QByteArray(::strerror(EIO))), run.output.constData());
    QVERIFY2(run.output.contains("at start=\n"), run.output.constData());
    QVERIFY2(run.output.contains("taken=earlier"), run.output.constData());
}

// A quit nobody watches on a home that is full (40 KiB left), read-only or
// failing its writes with EIO, with new pins or a closed pin pending: after
// the next start on a healthy home every pending thing is back, or named in
// one notice. The second place is on another file system, or on the same
// refusing home ("no second place").
void TestWritersFaults::quitOnARefusingHome_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<bool>("secondPlace");
    for (const QString &disk : {QStringLiteral("full"), QStringLiteral("EIO")}) {
        for (const QString &pending : {QStringLiteral("new pins"), QStringLiteral("closed pin")}) {
            QTest::addRow("%s, %s", qPrintable(disk), qPrintable(pending)) << disk << pending << true;
            if (disk == "full")
                QTest::addRow("%s, %s, no second place", qPrintable(disk), qPrintable(pending))
                    << disk << pending << false;
        }
    }
}

void TestWritersFaults::quitOnARefusingHome()
{
    QFETCH(QString, disk);
    QFETCH(QString, pending);
    QFETCH(bool, secondPlace);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const QString second = dir.filePath("second");
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(second));
    QVERIFY(ZorPrivateMounts::mountSmallTmpfs(home, 4 * 1024 * 1024));
    bool readOnly = false;
    auto unmount = qScopeGuard([&] {
        if (readOnly)
            ZorPrivateMounts::undo(home);
        ZorPrivateMounts::undo(home);
    });
    QMap<QString, QString> environment{{"XDG_CACHE_HOME", home + "/cache"},
                                       {"TMPDIR", secondPlace ? second : home + "/tmp"},
                                       {"XDG_RUNTIME_DIR", secondPlace ? second + "/runtime" : home + "/runtime"}};
    for (const QString &folder : {home + "/tmp", home + "/runtime", second + "/runtime"}) {
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const ChildRun made = runChild({"pin store", home, "make"}, QString(), environment);
    QVERIFY2(made.code == 0 && pinsOf(home).contains("pin=earlier"), made.output.constData());
    QString fault;
    if (disk == "full") {
        QVERIFY(ZorPrivateMounts::fill(home));
        QFile filler(home + "/filler");
        QVERIFY(filler.resize(filler.size() - 40 * 1024));
    } else if (disk == "read-only") {
        QVERIFY(ZorPrivateMounts::makeReadOnly(home));
        readOnly = true;
    } else {
        fault = QStringLiteral("write:EIO:%1/:60000,fsync:EIO:%1/:60000,rename:EIO:%1/:60000,tmpfile:EIO:%1/:60000")
                    .arg(home);
    }
    const ChildRun quit = runChild({"pin store", home, pending == "new pins" ? "quit new" : "quit closed"}, fault,
                                   environment);
    QCOMPARE(quit.status, QProcess::NormalExit);
    // The home is healthy again.
    if (readOnly) {
        QVERIFY(ZorPrivateMounts::undo(home));
        readOnly = false;
    }
    QFile::remove(home + "/filler");
    const ChildRun next = runChild({"pin store", home, "list"}, QString(), environment);
    const QByteArray said = "quit: " + quit.output + "\nnext start: " + next.output;
    QCOMPARE(next.output.count("pin store notice: lost at the last quit"), next.output.contains("lost at the") ? 1 : 0);
    const bool named = next.output.contains("pin store notice: lost at the last quit");
    // QtTest cuts long messages: the whole of both runs for the reader.
    if (pending == "new pins") {
        for (const QString &name : {QStringLiteral("new1"), QStringLiteral("new2")}) {
            const bool back = next.output.contains("pin=" + name.toUtf8())
                && QFileInfo(dataFolder(home) + "/" + name + ".png").size() == 150 * 1024;
            // By its title, or where its row was written and only its
            // picture is lost, by the name of its files.
            const QByteArray notice = next.output.mid(next.output.indexOf("shown=When the program last ended"));
            const bool told = named
                && (notice.contains("Trip photo " + name.right(1).toUtf8()) || notice.contains(name.toUtf8()));
            QVERIFY2(back || told, said.constData());
        }
    } else {
        QVERIFY2(!next.output.contains("pin=earlier") || named, said.constData());
    }
    // Taken back: nothing is left in the second place. A start that ends
    // before its writer has put the changes where they belong keeps the file
    // for the start after, and says so (a busy machine's short run, maybe
    // more than one); a start that wrote them all leaves nothing.
    const QStringList kept{"*.recovery*", "*.lost*"};
    const auto leftFile = [&] {
        QDirIterator left(second, kept, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return left.hasNext() ? left.next() : QString();
    };
    QByteArray last = next.output;
    for (int start = 0; start < 5 && !leftFile().isEmpty(); ++start) {
        QVERIFY2(last.contains("the store did not take the changes in time"),
                 qPrintable(QStringLiteral("left by a start that did not say why: %1\n").arg(leftFile())
                            + QString::fromUtf8(last)));
        const ChildRun again = runChild({"pin store", home, "list"}, QString(), environment);
        QCOMPARE(again.code, 0);
        last = again.output;
    }
    QVERIFY2(leftFile().isEmpty(), qPrintable(QStringLiteral("left: %1\n").arg(leftFile()) + QString::fromUtf8(last)));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runAsChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestWritersFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_writersfaults.moc"
