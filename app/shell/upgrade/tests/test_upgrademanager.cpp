// The update manager against an update service on 127.0.0.1 and the real
// download manager: the request it sends, which entry it takes, what it
// does with it in each mode, and how answers, settings changes and
// downloads move its state.

#include "upgradeteststand.h"

#include "updatewindow.h"
#include "zordeviceinfo.h"
#include "zortesttime.h"

#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorUpgradeInternal;
using Result = ZorUpgrade::CheckVersionResult;

Q_DECLARE_METATYPE(VersionFoundAction)

class TestUpgradeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestPath();
    void grayscaleValue_data();
    void grayscaleValue();
    void grayscaleGate_data();
    void grayscaleGate();
    void decide_data();
    void decide();
    void versionCheck_data();
    void versionCheck();
    void readsEntry();

    void answers_data();
    void answers();
    void automaticCheckWithModeNoCheckSendsNothing();
    void automaticModeDownloadsAndSchedules();
    void manualCheckJoinsRunningOne();
    void manualCheckSeesEveryRelease();
    void channelChangeDropsAnswerAndChecksAgain_data();
    void channelChangeDropsAnswerAndChecksAgain();
    void skippedVersionIsForgottenOnChannelChange();
    void sameUpdateKeepsDownloadNewMd5DeletesIt();
    void md5MismatchFails();
    void modeChangeToPopupsKeepsUpdateWithoutPlan();
    void unlockHandsOverOnlyWithoutOpenWork();
    void installRefusesWhatIsNoLongerNewer();

private:
    // Runs one check in the given mode and waits for its result.
    Result check(int mode, bool manual);

    UpgradeTestStand m_stand;
    int m_mode = 0;
    int m_channel = 0;
};

void TestUpgradeManager::initTestCase()
{
    UpgradeTestStand::prepareProcess();
    QVERIFY(m_stand.start());
}

void TestUpgradeManager::init()
{
    m_mode = 0;
    m_channel = 0;
    m_stand.answer = {};
    m_stand.checkStatus = 200;
    m_stand.checkPaths.clear();
    m_stand.boxes.clear();
    m_stand.notices.clear();
    ZorUpgrade::getInstance()->init({&m_mode, &m_channel, nullptr});
}

void TestUpgradeManager::cleanup()
{
    UpgradeTestStand::reset();
}

Result TestUpgradeManager::check(int mode, bool manual)
{
    m_mode = mode;
    QSignalSpy results(ZorUpgrade::getInstance(), &ZorUpgrade::sigCheckVersionResult);
    ZorUpgrade::getInstance()->checkNewVersion(manual);
    if (!results.wait(zorTestCeiling(10000)))
        return Result(-1);
    return results.last().at(0).value<Result>();
}

void TestUpgradeManager::requestPath()
{
    qApp->setProperty("AppDistRegion", QStringLiteral("cn"));
    qApp->setProperty("AppLanguage", QStringLiteral("zh_CN"));
    m_channel = 1;
    QCOMPARE(check(2, false), ZorUpgrade::NoNewVersion);
    const QString arch = QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64")
        ? QStringLiteral("x64")
        : QSysInfo::currentCpuArchitecture();
    QCOMPARE(m_stand.checkPaths, QStringList{"/api/check/1/1.0.0/linux/" + arch + "/cn/zh_CN/_linux_x64.zip"});
}

void TestUpgradeManager::grayscaleValue_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("value");
    // MD5("abc") starts 90 01 50 98: 0x90015098 = 2416005272.
    QTest::newRow("abc") << QStringLiteral("abc") << 72;
    QTest::newRow("no id") << QString() << 0;
}

void TestUpgradeManager::grayscaleValue()
{
    QFETCH(QString, deviceId);
    QFETCH(int, value);
    QCOMPARE(GrayscaleValue(deviceId), value);
}

void TestUpgradeManager::grayscaleGate_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("eligible");
    const QJsonObject absent{{"version", "2"}};
    const struct {
        const char *name;
        QJsonObject entry;
    } gates[] = {
        {"100", QJsonObject{{"grayscale", 100}}}, {"0", QJsonObject{{"grayscale", 0}}},
        {"1", QJsonObject{{"grayscale", 1}}},     {"-5", QJsonObject{{"grayscale", -5}}},
        {"absent", absent},
    };
    const QMap<QString, QList<bool>> expected{
        // values 0, 1, 99
        {"100", {false, false, false}}, {"0", {false, true, true}}, {"1", {false, true, true}},
        {"-5", {false, true, true}},    {"absent", {true, true, true}},
    };
    const int values[] = {0, 1, 99};
    for (const auto &gate : gates) {
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("gate %s, value %d", gate.name, values[i])
                << gate.entry << values[i] << expected.value(QString::fromLatin1(gate.name)).at(i);
        }
    }
    QTest::newRow("fraction counts as 0") << QJsonObject{{"grayscale", 0.5}} << 1 << true;
    QTest::newRow("text counts as 0") << QJsonObject{{"grayscale", "50"}} << 1 << true;
}

void TestUpgradeManager::grayscaleGate()
{
    QFETCH(QJsonObject, entry);
    QFETCH(int, value);
    QFETCH(bool, eligible);
    QCOMPARE(PassesGrayscaleGate(entry, value), eligible);
}

void TestUpgradeManager::decide_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<VersionFoundAction>("action");
    QTest::newRow("auto, automatic") << 1 << false << VersionFoundAction::Download;
    QTest::newRow("auto, manual") << 1 << true << VersionFoundAction::Download;
    QTest::newRow("popups, automatic") << 2 << false << VersionFoundAction::Notify;
    QTest::newRow("popups, manual") << 2 << true << VersionFoundAction::Notify;
    QTest::newRow("no check, manual") << 0 << true << VersionFoundAction::Notify;
    QTest::newRow("no check, automatic") << 0 << false << VersionFoundAction::Ignore;
    QTest::newRow("unknown mode") << 7 << true << VersionFoundAction::Ignore;
}

void TestUpgradeManager::decide()
{
    QFETCH(int, mode);
    QFETCH(bool, manual);
    QFETCH(VersionFoundAction, action);
    QCOMPARE(DecideVersionFoundAction(mode, manual), action);
}

void TestUpgradeManager::versionCheck_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("complete");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1.2.3.4") << "1.2.3.4" << true;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("../x") << "../x" << false;
    QTest::newRow("path") << "2.0/evil" << false;
    QTest::newRow("empty part") << "2..0" << false;
    QTest::newRow("letters") << "2.0-beta" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUpgradeManager::versionCheck()
{
    QFETCH(QString, version);
    QFETCH(bool, complete);
    ZorUpgradeInfo info;
    info.version = version;
    info.direct_md5 = QStringLiteral("00");
    info.direct_url = QStringList{QStringLiteral("https://x")};
    QCOMPARE(info.isComplete(), complete);
}

void TestUpgradeManager::readsEntry()
{
    const QJsonObject object = QJsonDocument::fromJson(R"({"version": "2.1", "desc": 5, "type": 1,
        "direct_md5": "ab", "direct_url": ["https://a/x.zip", 7, "https://b/x.zip"]})").object();
    const ZorUpgradeInfo info = ZorUpgradeInfo::fromJson(object);
    QCOMPARE(info.version, QStringLiteral("2.1"));
    QCOMPARE(info.desc, QString()); // not a string
    QVERIFY(info.isBeta());
    // Every element in order; one that is not a string becomes empty.
    QCOMPARE(info.direct_url, (QStringList{"https://a/x.zip", "", "https://b/x.zip"}));
    // An address list that is not an array gives no address.
    QVERIFY(ZorUpgradeInfo::fromJson(QJsonObject{{"direct_url", "https://a/x.zip"}}).direct_url.isEmpty());
    QCOMPARE(ZorUpgradeInfo::fromJson(QJsonObject{{"type", "1"}}).type, 0);
}

void TestUpgradeManager::answers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: one complete entry for 2.0.0
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("error");

    const QString incomplete = QStringLiteral("The update information is incomplete.");
    QTest::newRow("popups: notify") << 2 << false << 200 << QByteArray() << int(ZorUpgrade::NewVersion)
                                    << int(ZorUpgrade::UpdateAvailable) << true << QString();
    QTest::newRow("no check, manual: notify") << 0 << true << 200 << QByteArray() << int(ZorUpgrade::NewVersion)
                                              << int(ZorUpgrade::UpdateAvailable) << true << QString();
    QTest::newRow("empty array") << 2 << false << 200 << QByteArray("[]") << int(ZorUpgrade::NoNewVersion)
                                 << int(ZorUpgrade::Idle) << false << QString();
    QTest::newRow("not JSON") << 2 << false << 200 << QByteArray("[{") << int(ZorUpgrade::CheckFailed)
                              << int(ZorUpgrade::Idle) << false << QStringLiteral("*");
    QTest::newRow("not an array") << 2 << false << 200 << QByteArray("{\"version\":\"2\"}")
                                  << int(ZorUpgrade::CheckFailed) << int(ZorUpgrade::Idle) << false
                                  << QStringLiteral("version info is not array");
    QTest::newRow("server error") << 2 << false << 500 << QByteArray("[]") << int(ZorUpgrade::CheckFailed)
                                  << int(ZorUpgrade::Idle) << false << QStringLiteral("*");
    QTest::newRow("no object entries") << 2 << false << 200 << QByteArray("[1, \"x\"]")
                                       << int(ZorUpgrade::NoNewVersion) << int(ZorUpgrade::Idle) << false
                                       << QString();
    QTest::newRow("only gated entries") << 2 << false << 200 << QByteArray("[{\"version\":\"2\",\"grayscale\":100}]")
                                        << int(ZorUpgrade::NoNewVersion) << int(ZorUpgrade::Idle) << false
                                        << QString();
    QTest::newRow("version ../x refused")
        << 1 << false << 200
        << QByteArray("[{\"version\":\"../x\",\"direct_md5\":\"00\",\"direct_url\":[\"https://h/a.zip\"]}]")
        << int(ZorUpgrade::CheckFailed) << int(ZorUpgrade::Idle) << false << incomplete;
    // Only a later release is an update, whatever the service says.
    QTest::newRow("older version not offered")
        << 1 << false << 200
        << QByteArray("[{\"version\":\"0.9.9\",\"direct_md5\":\"00\",\"direct_url\":[\"https://h/a.zip\"]}]")
        << int(ZorUpgrade::NoNewVersion) << int(ZorUpgrade::Idle) << false << QString();
    QTest::newRow("same version not offered")
        << 2 << true << 200
        << QByteArray("[{\"version\":\"1.0\",\"direct_md5\":\"00\",\"direct_url\":[\"https://h/a.zip\"]}]")
        << int(ZorUpgrade::NoNewVersion) << int(ZorUpgrade::Idle) << false << QString();
    QTest::newRow("no address") << 1 << false << 200 << QByteArray("[{\"version\":\"2\",\"direct_md5\":\"00\"}]")
                                << int(ZorUpgrade::CheckFailed) << int(ZorUpgrade::Idle) << false << incomplete;
}

void TestUpgradeManager::answers()
{
    QFETCH(int, mode);
    QFETCH(bool, manual);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(int, state);
    QFETCH(bool, window);
    QFETCH(QString, error);

    m_stand.checkStatus = status;
    m_stand.answer = body.isEmpty() ? QJsonArray{m_stand.entry(QStringLiteral("2.0.0"), "archive")}
                                    : QJsonDocument::fromJson(body).array();
    if (!body.isEmpty() && !QJsonDocument::fromJson(body).isArray()) {
        // Not an array or not JSON: hand the bytes over as the service would.
        ZorUpgrade::getInstance()->init({&m_mode, &m_channel, nullptr});
        m_mode = mode;
        QSignalSpy results(ZorUpgrade::getInstance(), &ZorUpgrade::sigCheckVersionResult);
        ZorUpgrade::getInstance()->onHasNewVersionInfo(body);
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.first().at(0).value<Result>()), result);
    } else {
        QCOMPARE(int(check(mode, manual)), result);
    }
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QCOMPARE(int(manager->state()), state);
    QCOMPARE(manager->updateWindow() != nullptr, window);
    if (error == QLatin1String("*"))
        QVERIFY(!manager->lastError().isEmpty());
    else
        QCOMPARE(manager->lastError(), error);
    if (result != ZorUpgrade::NewVersion)
        QVERIFY(!manager->downloadItem());
}

void TestUpgradeManager::automaticCheckWithModeNoCheckSendsNothing()
{
    m_mode = 0;
    QSignalSpy results(ZorUpgrade::getInstance(), &ZorUpgrade::sigCheckVersionResult);
    ZorUpgrade::getInstance()->checkNewVersion(false);
    QVERIFY(!results.wait(zorTestCeiling(300)));
    QVERIFY(m_stand.checkPaths.isEmpty());
}

void TestUpgradeManager::automaticModeDownloadsAndSchedules()
{
    const QByteArray archive(200000, 'z');
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), archive)};
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(ready.wait(zorTestCeiling(10000)));
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
    QVERIFY(manager->isRestartToUpdateAvailable());
    QVERIFY(!manager->updateWindow());

    const QString file = genUpgradeFileName(QStringLiteral("2.0.0_linux_x64.zip"));
    QCOMPARE(manager->upgradeFilePath(), file);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), archive);
    QCOMPARE(LocalStorage.get(QString::fromLatin1(kUpgradeFilePath)).toString(), file);
    QCOMPARE(LocalStorage.get(QString::fromLatin1(kUpgradePlanAuthorization)).toInt(), 1);
    QCOMPARE(LocalStorage.get(QString::fromLatin1(kUpgradeTargetVersion)).toString(), QStringLiteral("2.0.0"));
    QCOMPARE(LocalStorage.get(QString::fromLatin1(kUpgradeFromVersion)).toString(), QStringLiteral("1.0.0"));
    QCOMPARE(LocalStorage.get(QString::fromLatin1(kUpgradeDescUrl)).toString(),
             QStringLiteral("https://zorbel.example/notes"));

    // Cancelling drops the archive and every plan key and tells the tray.
    QSignalSpy canceled(manager, &ZorUpgrade::sigUpgradePlanCanceled);
    manager->cancelUpgradePlan();
    QCOMPARE(canceled.size(), 1);
    QCOMPARE(manager->state(), ZorUpgrade::Idle);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(UpgradeTestStand::planKeys(), QStringList());
}

void TestUpgradeManager::manualCheckJoinsRunningOne()
{
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive")};
    m_mode = 1;
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy results(manager, &ZorUpgrade::sigCheckVersionResult);
    manager->checkNewVersion(false);
    manager->checkNewVersion(true);
    QVERIFY(results.wait(zorTestCeiling(10000)));
    // A pause: the joined check gives no second result.
    zorTestPause(100);
    QCOMPARE(results.size(), 1);
    QCOMPARE(m_stand.checkPaths.size(), 1);
    // The answer counts as manual: the window comes up beside the download.
    QVERIFY(manager->updateWindow());
    ZOR_TRY_COMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
}

void TestUpgradeManager::manualCheckSeesEveryRelease()
{
    // A gated entry is out of reach for roll-out value 0 only, so find out
    // whether this machine's value lets it through.
    const int value = ZorUpgrade::getInstance()->grayscaleValue();
    m_stand.answer = {m_stand.entry(QStringLiteral("3.0.0"), "a", {{"grayscale", 1}}),
                      m_stand.entry(QStringLiteral("2.0.0"), "b")};
    QCOMPARE(check(2, false), ZorUpgrade::NewVersion);
    QCOMPARE(ZorUpgrade::getInstance()->knownUpdate().version,
             value >= 1 ? QStringLiteral("3.0.0") : QStringLiteral("2.0.0"));
    // After a manual check the value is 0 for the rest of the run: only the
    // ungated entry is eligible.
    QCOMPARE(check(2, true), ZorUpgrade::NewVersion);
    QCOMPARE(ZorUpgrade::getInstance()->grayscaleValue(), 0);
    QCOMPARE(ZorUpgrade::getInstance()->knownUpdate().version, QStringLiteral("2.0.0"));
}

void TestUpgradeManager::channelChangeDropsAnswerAndChecksAgain_data()
{
    QTest::addColumn<bool>("throughHook");
    QTest::newRow("setting hook") << true;
    QTest::newRow("setting changed without hook") << false;
}

void TestUpgradeManager::channelChangeDropsAnswerAndChecksAgain()
{
    QFETCH(bool, throughHook);
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive")};
    m_mode = 2;
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy results(manager, &ZorUpgrade::sigCheckVersionResult);
    manager->checkNewVersion(false);
    m_channel = 1;
    if (throughHook)
        manager->onUpgradeTypeChanged(1);
    QVERIFY(results.wait(zorTestCeiling(10000)));
    // A pause: the dropped answer gives no second result.
    zorTestPause(200);
    QCOMPARE(results.size(), 1);
    QCOMPARE(m_stand.checkPaths.size(), 2);
    QVERIFY(m_stand.checkPaths.at(0).startsWith(QStringLiteral("/api/check/0/")));
    QVERIFY(m_stand.checkPaths.at(1).startsWith(QStringLiteral("/api/check/1/")));
}

void TestUpgradeManager::skippedVersionIsForgottenOnChannelChange()
{
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive")};
    QCOMPARE(check(2, false), ZorUpgrade::NewVersion);
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    manager->skipCurVersion();
    QCOMPARE(manager->state(), ZorUpgrade::Idle);
    QCOMPARE(LocalStorage.get(QString::fromLatin1(kSkipUpgradeVersion)).toString(), QStringLiteral("2.0.0"));
    QCOMPARE(check(2, true), ZorUpgrade::NoNewVersion);

    QSignalSpy results(manager, &ZorUpgrade::sigCheckVersionResult);
    m_channel = 1;
    manager->onUpgradeTypeChanged(1);
    QVERIFY(!LocalStorage.contains(QString::fromLatin1(kSkipUpgradeVersion)));
    QVERIFY(results.wait(zorTestCeiling(10000)));
    QCOMPARE(results.last().at(0).value<Result>(), ZorUpgrade::NewVersion);
}

void TestUpgradeManager::sameUpdateKeepsDownloadNewMd5DeletesIt()
{
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive one")};
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(ready.wait(zorTestCeiling(10000)));
    const QString file = manager->upgradeFilePath();
    QVERIFY(QFile::exists(file));

    // Announced again unchanged: the archive and the plan stay.
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(QFile::exists(file));
    ZOR_TRY_COMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
    QVERIFY(LocalStorage.contains(QString::fromLatin1(kUpgradeFilePath)));

    // A new MD5 for the same version: the old archive goes; the new download
    // fails here (nothing served), so nothing replaces it.
    QJsonObject changed = m_stand.answer.at(0).toObject();
    changed.insert(QStringLiteral("direct_md5"), UpgradeTestStand::md5("archive two"));
    changed.insert(QStringLiteral("direct_url"), QJsonArray{m_stand.server.url(QStringLiteral("/gone.zip"))});
    m_stand.answer = {changed};
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(!QFile::exists(file));
    QVERIFY(!LocalStorage.contains(QString::fromLatin1(kUpgradeFilePath)));
    ZOR_TRY_COMPARE(manager->state(), ZorUpgrade::Failed);
}

void TestUpgradeManager::md5MismatchFails()
{
    QJsonObject entry = m_stand.entry(QStringLiteral("2.0.0"), "archive");
    entry.insert(QStringLiteral("direct_md5"), UpgradeTestStand::md5("something else"));
    m_stand.answer = {entry};
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(manager->state(), ZorUpgrade::Failed, 10000);
    QCOMPARE(ready.size(), 0);
    QVERIFY(!QFile::exists(manager->upgradeFilePath()));
    QCOMPARE(UpgradeTestStand::planKeys(), QStringList());
    // The update stays known, so the window can offer it again.
    QCOMPARE(manager->knownUpdate().version, QStringLiteral("2.0.0"));
}

void TestUpgradeManager::modeChangeToPopupsKeepsUpdateWithoutPlan()
{
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive")};
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    m_mode = 1;
    manager->init({&m_mode, &m_channel, nullptr});
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(ready.wait(zorTestCeiling(10000)));
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);

    QSignalSpy canceled(manager, &ZorUpgrade::sigUpgradePlanCanceled);
    m_mode = 2;
    manager->onUpgradeModeChanged(2);
    QCOMPARE(canceled.size(), 1);
    QCOMPARE(manager->state(), ZorUpgrade::UpdateAvailable);
    QCOMPARE(UpgradeTestStand::planKeys(), QStringList());
    QVERIFY(!QFile::exists(manager->upgradeFilePath()));

    // Back to automatic: the known update downloads and is planned again.
    m_mode = 1;
    manager->onUpgradeModeChanged(1);
    QVERIFY(ready.wait(zorTestCeiling(10000)));
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
    QCOMPARE(m_stand.checkPaths.size(), 1);
}

void TestUpgradeManager::unlockHandsOverOnlyWithoutOpenWork()
{
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive")};
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(ready.wait(zorTestCeiling(10000)));

    // The installer cannot start here (no helper), which shows as the box.
    SetHandOverLocator([] { return HandOverPaths{QStringLiteral("/nonexistent/ZorbelAuxiliary"), QString()}; });
    manager->onSessionUnlocked(); // no query set yet: wait
    bool workOpen = true;
    bool otherWorkOpen = false;
    manager->addOpenWorkQuery([&workOpen] { return workOpen; });
    manager->addOpenWorkQuery([&otherWorkOpen] { return otherWorkOpen; });
    manager->onSessionUnlocked();
    // A pause: open work holds the hand-over back, so no box comes.
    zorTestPause(50);
    QCOMPARE(m_stand.boxes, QStringList());

    // Any owner's open work holds the hand-over back.
    workOpen = false;
    otherWorkOpen = true;
    manager->onSessionUnlocked();
    zorTestPause(50);
    QCOMPARE(m_stand.boxes, QStringList());

    otherWorkOpen = false;
    manager->onSessionUnlocked();
    ZOR_TRY_COMPARE(m_stand.boxes,
                 QStringList{"Update failed|Failed to start the software update. Please try again."});
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);

    m_stand.boxes.clear();
    manager->restartToUpdate();
    ZOR_TRY_COMPARE(m_stand.boxes.size(), 1);
}

void TestUpgradeManager::installRefusesWhatIsNoLongerNewer()
{
    m_stand.answer = {m_stand.entry(QStringLiteral("2.0.0"), "archive")};
    ZorUpgrade *manager = ZorUpgrade::getInstance();
    QSignalSpy ready(manager, &ZorUpgrade::sigUpgradeFileReady);
    QCOMPARE(check(1, false), ZorUpgrade::NewVersion);
    QVERIFY(ready.wait(zorTestCeiling(10000)));

    // Meanwhile 2.0.0 got installed by other means (the manifest says so):
    // the downloaded 2.0.0 is not handed to the installer.
    QTemporaryDir folder;
    const QString installer = folder.filePath(QStringLiteral("ZorbelAuxiliary"));
    QFile script(installer);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$0.started\"\n");
    script.close();
    QDir().mkpath(folder.filePath(QStringLiteral("opt/Zorbel/share/zorbel")));
    QFile manifest(folder.filePath(QStringLiteral("opt/Zorbel/share/zorbel/manifest.json")));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"version":"2.0.0"})");
    manifest.close();
    SetHandOverLocator([&folder, installer] {
        return HandOverPaths{installer, folder.filePath(QStringLiteral("opt/Zorbel"))};
    });
    const auto staged = [] {
        return QDir(getAppDataPath(TempDir)).entryList({QStringLiteral("ZorbelAuxiliary-*")}, QDir::Files);
    };
    const QStringList stagedBefore = staged();
    QVERIFY(!manager->startInstall());
    QCOMPARE(manager->state(), ZorUpgrade::ScheduledForRestart);
    // A pause: no installer is staged later either.
    zorTestPause(200);
    QCOMPARE(staged(), stagedBefore);
}

QTEST_MAIN(TestUpgradeManager)
#include "test_upgrademanager.moc"
