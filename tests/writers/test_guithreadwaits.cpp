// The GUI thread on a disk that stalls every sync (the syscall shim,
// preloaded): each road that writes a file from the GUI thread leaves it
// to a writer thread, so the thread's longest stall stays under a bound
// while the disk holds, and once the disk answers everything is written.
// The roads: a setting changed (the store's debounced save), a setting
// saved at once (a dialog's apply, a "don't ask again"), and a pin made
// while the recognition language's model is still to be fetched (the
// download's resume metadata). The stall is the test's own event loop's,
// measured by a timer of the same thread.

#include "confstorage.h"
#include "ocrlanguageconfig.h"
#include "zordownload.h"
#include "zordownloaditem.h"
#include "zoreventloopstallprobe.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

bool shimLoaded()
{
    return qgetenv("LD_PRELOAD").contains("ZorSyscallShim");
}

// The store's delay, shortened to the next turn of the event loop.
class NextTurnSaveTimer : public ConfSaveTimer
{
public:
    NextTurnSaveTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { timedOut(); });
    }
    void start(int) override { m_timer.start(0); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// Holds every sync of the process while it lives, and frees the disk from
// a thread of its own after ms: a GUI thread the disk holds cannot free it.
class StalledDisk
{
public:
    StalledDisk(const QString &marker, int ms) : m_marker(marker)
    {
        QFile file(marker);
        m_made = file.open(QIODevice::WriteOnly);
        qputenv("ZOR_SHIM_SYNC_STALL_WHILE", QFile::encodeName(marker));
        m_freer = std::thread([this, ms] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!m_free.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QFile::remove(m_marker);
        });
    }
    ~StalledDisk()
    {
        free();
        qunsetenv("ZOR_SHIM_SYNC_STALL_WHILE");
    }
    bool made() const { return m_made; }
    void free()
    {
        m_free = true;
        if (m_freer.joinable())
            m_freer.join();
    }
    bool stalled() const { return QFile::exists(m_marker); }

private:
    QString m_marker;
    bool m_made = false;
    std::atomic<bool> m_free{false};
    std::thread m_freer;
};

// A store of one setting, "Test.Value", saved in a folder of its own.
struct SettingsOnDisk
{
    SettingsOnDisk()
    {
        store.setSaveTimer(std::make_unique<NextTurnSaveTimer>());
        store.mLocalSaveFile = folder.filePath(QStringLiteral("ZorbelConfig.json"));
        store.addConf(QStringLiteral("Test.Value"), &value);
    }
    QTemporaryDir folder;
    int value = 0;
    ConfStorage store;
};

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestGuiThreadWaits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noRoadHoldsTheGuiThreadOnAStalledDisk_data();
    void noRoadHoldsTheGuiThreadOnAStalledDisk();
    void theQuitsSaveWritesTheNewestAfterTheWriters_data();
    void theQuitsSaveWritesTheNewestAfterTheWriters();

private:
    QTemporaryDir m_home;
    ZorTestHttpServer m_server;
};

void TestGuiThreadWaits::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The model's download is asked for and never answered: its metadata is
    // written as it starts.
    m_server.setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.held = true;
        return response;
    });
    QVERIFY(m_server.listen());
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = m_home.filePath(QStringLiteral("shipped"));
    params.downloadModelPath = m_home.filePath(QStringLiteral("downloads/OcrModel"));
    params.langPackDownloadUrl = QStringList{m_server.url(QStringLiteral("/ZorOcrBin/"))};
    QDir().mkpath(params.buildInModelPath);
    QDir().mkpath(params.downloadModelPath);
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    ZorOcr::LanguageConfig::Init(params, QStringLiteral("follow_software,en-us,zh-cn"));
    QVERIFY(ZorOcr::LanguageConfig::getInstance());
    // As the program's start chooses it; its fetch starts over in the row.
    ZorOcr::LanguageConfig::getInstance()->setDefaultLanguage(QStringLiteral("en-us"));
    ZorDownload::getInstance()->cancelAll();
    QVERIFY(ZorDownloadItem::waitForMetadataWrites(zorTestCeiling(kZorTestWaitMs)));
}

void TestGuiThreadWaits::noRoadHoldsTheGuiThreadOnAStalledDisk_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("a setting changed, its save timer") << QStringLiteral("timer");
    QTest::newRow("a setting saved at once") << QStringLiteral("at once");
    QTest::newRow("a pin made, the language's model to fetch") << QStringLiteral("pin");
}

void TestGuiThreadWaits::noRoadHoldsTheGuiThreadOnAStalledDisk()
{
    QFETCH(QString, road);
    if (!shimLoaded())
        QSKIP("needs the syscall shim preloaded (run through CTest)");
    const int boundMs = zorTestCeiling(200);
    // Long beside the bound: a write on the GUI thread shows as the whole.
    const int stallMs = 5 * boundMs + 1000;
    SettingsOnDisk settings;
    QVERIFY(settings.folder.isValid());
    ConfStorage &store = settings.store;
    QTemporaryDir &folder = settings.folder;

    StalledDisk disk(folder.filePath(QStringLiteral("disk-stalled")), stallMs);
    QVERIFY(disk.made());
    ZorEventLoopStallProbe probe;
    QElapsedTimer call;
    call.start();
    if (road == QLatin1String("timer")) {
        store.set<int>(QStringLiteral("Test.Value"), 42);
    } else if (road == QLatin1String("at once")) {
        store.set<int>(QStringLiteral("Test.Value"), 42);
        store.saveInBackground();
    } else {
        // What a pin asks as it is made: the language to read it in, which
        // starts the fetch of the default language's missing model.
        getOcrLanguageInfo();
        QVERIFY(!ZorDownload::getInstance()->downloadItems().isEmpty());
    }
    const qint64 callMs = call.elapsed();
    // The event loop runs on while the disk holds.
    QTest::qWait(stallMs / 2);
    const bool stillStalled = disk.stalled();
    const qint64 stall = probe.longestStallMs();
    disk.free();
    QVERIFY2(stall < boundMs && callMs < boundMs,
             qPrintable(QStringLiteral("the GUI thread stalled %1 ms (the road's call %2 ms) on a stalled disk; "
                                       "bound %3 ms")
                            .arg(stall)
                            .arg(callMs)
                            .arg(boundMs)));
    QVERIFY2(stillStalled, "the disk answered before the stall was measured: a busy machine; run again");

    // The disk answers: what was asked is written.
    if (road == QLatin1String("pin")) {
        ZorDownloadItem *item = ZorDownload::getInstance()->downloadItems().constFirst();
        const QString meta = item->metadataFilePath();
        ZOR_TRY_VERIFY(readJson(meta).value(QStringLiteral("taskName")).toString() == item->taskName());
        ZorDownload::getInstance()->cancelAll();
        QVERIFY(!QFile::exists(meta));
    } else {
        ZOR_TRY_VERIFY(readJson(store.mLocalSaveFile).value(QStringLiteral("Test.Value")).toObject().value(
                           QStringLiteral("v"))
                       == 42);
        QVERIFY(store.waitUntilSaved(zorTestCeiling(kZorTestWaitMs)));
        QVERIFY(!store.mChanged);
    }
}

void TestGuiThreadWaits::theQuitsSaveWritesTheNewestAfterTheWriters_data()
{
    QTest::addColumn<bool>("changedAfter");
    QTest::newRow("nothing changed after the background save") << false;
    QTest::newRow("a change after the background save") << true;
}

// The quit writes on its own thread (its watchdog bounds it): after the
// save the writer holds, never under it, and nothing older lands after.
void TestGuiThreadWaits::theQuitsSaveWritesTheNewestAfterTheWriters()
{
    QFETCH(bool, changedAfter);
    if (!shimLoaded())
        QSKIP("needs the syscall shim preloaded (run through CTest)");
    SettingsOnDisk settings;
    QVERIFY(settings.folder.isValid());
    ConfStorage &store = settings.store;
    QTemporaryDir &folder = settings.folder;
    bool saved = false;
    {
        StalledDisk disk(folder.filePath(QStringLiteral("disk-stalled")), zorTestCeiling(1000));
        QVERIFY(disk.made());
        store.set<int>(QStringLiteral("Test.Value"), 42);
        store.saveInBackground();
        QVERIFY(!store.mChanged);
        if (changedAfter)
            store.set<int>(QStringLiteral("Test.Value"), 43);
        // As the quit does; the disk answers meanwhile.
        saved = store.saveToLocalConfFile();
    }
    QVERIFY(saved);
    const int expected = changedAfter ? 43 : 42;
    QCOMPARE(readJson(store.mLocalSaveFile).value(QStringLiteral("Test.Value")).toObject().value(QStringLiteral("v")),
             QJsonValue(expected));
    QTest::qWait(50);
    QVERIFY(store.waitUntilSaved(zorTestCeiling(kZorTestWaitMs)));
    QCOMPARE(readJson(store.mLocalSaveFile).value(QStringLiteral("Test.Value")).toObject().value(QStringLiteral("v")),
             QJsonValue(expected));
    QVERIFY(!store.mChanged);
}

QTEST_MAIN(TestGuiThreadWaits)
#include "test_guithreadwaits.moc"
