// The plan that carries an automatic upgrade across a restart: what a start
// does with each kind of plan, how the installer is staged and started, and
// what the start after the upgrade tells the user.

#include "upgradeteststand.h"

#include "zornotification.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorUpgradeInternal;

namespace {

const QString kArchive = QStringLiteral("2.0.0_linux_x64.zip");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QStringList stagedHelpers()
{
    return QDir(getAppDataPath(TempDir)).entryList({QStringLiteral("ZorbelAuxiliary-*")}, QDir::Files);
}

} // namespace

class TestUpgradePlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pendingPlanAtStart_data();
    void pendingPlanAtStart();
    void startedInstallerGetsItsWords();
    void stagedName_data();
    void stagedName();
    void outcome_data();
    void outcome();
    void failureReportedOncePerTarget();
    void successShowsCornerNotification();

private:
    void plantPlan(int authorization, const QString &target, bool withFile);

    UpgradeTestStand m_stand;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_installer;
    QString m_installFolder;
};

void TestUpgradePlan::initTestCase()
{
    UpgradeTestStand::prepareProcess();
    QVERIFY(m_stand.start());
}

void TestUpgradePlan::init()
{
    m_stand.notices.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    // A stand-in installer: records the words it was started with.
    m_installer = m_dir->filePath(QStringLiteral("ZorbelAuxiliary"));
    writeFile(m_installer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.words\"\n");
    QVERIFY(QFile::setPermissions(m_installer, QFile::ReadOwner | QFile::WriteOwner));
    m_installFolder = m_dir->filePath(QStringLiteral("opt/Zorbel"));
    writeFile(m_installFolder + QStringLiteral("/share/zorbel/manifest.json"), "{}");
    SetHandOverLocator([this] { return HandOverPaths{m_installer, m_installFolder}; });
}

void TestUpgradePlan::cleanup()
{
    for (const QString &name : QDir(getAppDataPath(TempDir)).entryList(QDir::Files))
        QFile::remove(QDir(getAppDataPath(TempDir)).filePath(name));
    UpgradeTestStand::reset();
    m_dir.reset();
}

void TestUpgradePlan::plantPlan(int authorization, const QString &target, bool withFile)
{
    const QString archive = genUpgradeFileName(kArchive);
    if (withFile)
        writeFile(archive, "archive");
    LocalStorage.set(key(kUpgradeFilePath), archive);
    LocalStorage.set(key(kUpgradePlanAuthorization), authorization);
    if (!target.isEmpty())
        LocalStorage.set(key(kUpgradeTargetVersion), target);
    LocalStorage.set(key(kUpgradeDescUrl), QStringLiteral("https://zorbel.example/notes"));
    LocalStorage.set(key(kUpgradeFromVersion), QStringLiteral("1.0.0"));
}

void TestUpgradePlan::pendingPlanAtStart_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QStringList>("keysLeft");
    QTest::addColumn<bool>("archiveLeft");

    const QStringList describing{"UpgradeTargetVersion", "UpgradeDescUrl", "UpgradeFromVersion"};
    QTest::newRow("none") << "none" << false << QStringList() << false;
    QTest::newRow("unauthorised") << "unauthorised" << false << QStringList() << false;
    QTest::newRow("incomplete") << "incomplete" << false << QStringList() << false;
    QTest::newRow("already installed") << "installed" << false << describing << false;
    QTest::newRow("helper missing") << "helper missing" << false << describing << false;
    QTest::newRow("archive missing") << "archive missing" << false << describing << false;
    QTest::newRow("not an installed copy") << "no manifest" << false << describing << false;
    // 2.0.0 is installed and runs; a plan for 1.0.0 is no upgrade and is
    // dropped whole, so no outcome is reported for it either.
    QTest::newRow("rollback to 1.0.0 over 2.0.0") << "rollback" << false << QStringList() << false;
    QTest::newRow("started") << "started" << true << describing << true;
}

void TestUpgradePlan::pendingPlanAtStart()
{
    QFETCH(QString, plan);
    QFETCH(bool, handedOver);
    QFETCH(QStringList, keysLeft);
    QFETCH(bool, archiveLeft);

    if (plan == QLatin1String("unauthorised"))
        plantPlan(0, QStringLiteral("2.0.0"), true);
    else if (plan == QLatin1String("incomplete"))
        plantPlan(1, QString(), true);
    else if (plan == QLatin1String("installed"))
        plantPlan(1, QStringLiteral("1.0.0"), true);
    else if (plan == QLatin1String("rollback"))
        plantPlan(1, QStringLiteral("1.0.0"), true);
    else if (plan != QLatin1String("none"))
        plantPlan(1, QStringLiteral("2.0.0"), plan != QLatin1String("archive missing"));
    if (plan == QLatin1String("helper missing"))
        QVERIFY(QFile::remove(m_installer));
    if (plan == QLatin1String("no manifest"))
        QVERIFY(QFile::remove(m_installFolder + QStringLiteral("/share/zorbel/manifest.json")));
    if (plan == QLatin1String("rollback")) {
        writeFile(m_installFolder + QStringLiteral("/share/zorbel/manifest.json"), R"({"version":"2.0.0"})");
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    }
    LocalStorage.set(key(kUpgradeFailedVersion), QStringLiteral("2.0.0"));

    QCOMPARE(ZorUpgrade::CheckAndRunUpgrade(), handedOver);
    QStringList expected = keysLeft;
    if (!handedOver)
        expected << key(kUpgradeFailedVersion); // only a started installer clears it
    QStringList present = UpgradeTestStand::planKeys();
    present.sort();
    expected.sort();
    QCOMPARE(present, expected);
    QCOMPARE(QFile::exists(genUpgradeFileName(kArchive)), archiveLeft);
    ZOR_TRY_COMPARE(stagedHelpers().size(), handedOver ? 2 : 0); // the copy and the words it wrote
}

void TestUpgradePlan::startedInstallerGetsItsWords()
{
    plantPlan(1, QStringLiteral("2.0.0"), true);
    int quits = 0;
    int mode = 1;
    ZorUpgrade::getInstance()->init({&mode, nullptr, [&quits] { ++quits; }});
    QVERIFY(ZorUpgrade::RunUpgrade(genUpgradeFileName(kArchive)));
    QCOMPARE(quits, 1);

    ZOR_TRY_COMPARE(stagedHelpers().size(), 2);
    const QString staged = stagedHelpers().filter(QRegularExpression(QStringLiteral("^[^.]*$"))).value(0);
    QVERIFY2(QRegularExpression(QStringLiteral("^ZorbelAuxiliary-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                 .match(staged)
                 .hasMatch(),
             qPrintable(staged));
    const QFile::Permissions permissions = QFile::permissions(QDir(getAppDataPath(TempDir)).filePath(staged));
    QVERIFY(permissions & QFile::ExeOwner && permissions & QFile::ExeGroup && permissions & QFile::ExeOther);

    QFile words(QDir(getAppDataPath(TempDir)).filePath(staged + QStringLiteral(".words")));
    ZOR_TRY_VERIFY(words.size() > 0);
    QVERIFY(words.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(words.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"Upgrade", m_installFolder, genUpgradeFileName(kArchive),
                          QString::number(QCoreApplication::applicationPid())}));
}

void TestUpgradePlan::stagedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("no extension") << "ZorbelAuxiliary" << "^ZorbelAuxiliary-[0-9a-f-]{36}$";
    QTest::newRow("extension kept") << "tool.tar.gz" << "^tool-[0-9a-f-]{36}\\.tar\\.gz$";
    QTest::newRow("empty name") << "" << "";
}

void TestUpgradePlan::stagedName()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QString output = QStringLiteral("left over");
    const bool staged = StageUpgradeHelper(m_installer, m_dir->path(), name, &output);
    QCOMPARE(staged, !pattern.isEmpty());
    if (staged) {
        QVERIFY2(QRegularExpression(pattern).match(QFileInfo(output).fileName()).hasMatch(), qPrintable(output));
        QVERIFY(QFile::exists(output));
    } else {
        QVERIFY(output.isEmpty());
    }
    QVERIFY(!StageUpgradeHelper(m_dir->filePath(QStringLiteral("missing")), m_dir->path(), name, &output));
    QVERIFY(!StageUpgradeHelper(m_installer, m_dir->path(), QStringLiteral("x"), nullptr));
}

void TestUpgradePlan::outcome_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("title"); // empty: no notification
    QTest::addColumn<QString>("message");

    QTest::newRow("2.1.0 to 2.1.3: silent") << "2.1.0" << "2.1.3" << "2.1.3" << "" << "";
    QTest::newRow("2.1.3 to 2.2.0: notice") << "2.1.3" << "2.2.0" << "2.2.0" << "Zorbel Upgrade Success"
                                            << "Zorbel successful upgrade to 2.2.0";
    QTest::newRow("version without a dot") << "2" << "2.0" << "2.0" << "Zorbel Upgrade Success"
                                           << "Zorbel successful upgrade to 2.0.0";
    QTest::newRow("failed") << "2.1.3" << "2.2" << "2.1.3" << "Upgrade Failed" << "Failed to upgrade to 2.2.0";
}

void TestUpgradePlan::outcome()
{
    QFETCH(QString, from);
    QFETCH(QString, target);
    QFETCH(QString, running);
    QFETCH(QString, title);
    QFETCH(QString, message);

    QCoreApplication::setApplicationVersion(running);
    writeFile(genUpgradeFileName(kArchive), "archive");
    LocalStorage.set(key(kUpgradeFromVersion), from);
    LocalStorage.set(key(kUpgradeTargetVersion), target);
    LocalStorage.set(key(kUpgradeDescUrl), QStringLiteral("https://zorbel.example/notes"));

    ZorUpgrade::CheckUpgradeSuccess();
    QCOMPARE(m_stand.notices.size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        const ZorUpgradeNotice &notice = m_stand.notices.first();
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.message, message);
        const bool success = title == QLatin1String("Zorbel Upgrade Success");
        QCOMPARE(notice.buttonText, success ? QStringLiteral("Update Details") : QStringLiteral("Manual Download"));
        QCOMPARE(notice.durationMs, success ? 15000 : -1);
        QCOMPARE(notice.noAskAgainId, success ? QStringLiteral("UpgradeSuccess") : QString());
        QVERIFY(notice.onButton);
    }
    // The describing keys and the archives are gone; a failure is remembered.
    QStringList expected;
    if (running != target)
        expected << key(kUpgradeFailedVersion);
    QCOMPARE(UpgradeTestStand::planKeys(), expected);
    QVERIFY(!QFile::exists(genUpgradeFileName(kArchive)));
}

void TestUpgradePlan::failureReportedOncePerTarget()
{
    const auto attempt = [] {
        LocalStorage.set(key(kUpgradeFromVersion), QStringLiteral("1.0.0"));
        LocalStorage.set(key(kUpgradeTargetVersion), QStringLiteral("2.0.0"));
        LocalStorage.set(key(kUpgradeDescUrl), QStringLiteral("http://zorbel.example/notes"));
        ZorUpgrade::CheckUpgradeSuccess();
    };
    attempt();
    attempt();
    QCOMPARE(m_stand.notices.size(), 1);
    // An address that is not https is never opened.
    QVERIFY(!ZorUpgradeUi::openServicePage(QStringLiteral("http://zorbel.example/notes")));
    QVERIFY(!ZorUpgradeUi::openServicePage(QStringLiteral("file:///etc/passwd")));

    // Starting the installer again allows a new report.
    plantPlan(1, QStringLiteral("2.0.0"), true);
    QVERIFY(ZorUpgrade::CheckAndRunUpgrade());
    attempt();
    QCOMPARE(m_stand.notices.size(), 2);
}

void TestUpgradePlan::successShowsCornerNotification()
{
    // Without a watcher the report is the program's own notification.
    ZorUpgradeUi::setNoticePresenter(nullptr);
    ZorNotification::SetSoundPlayer([] {});
    QCoreApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    LocalStorage.set(key(kUpgradeFromVersion), QStringLiteral("2.1.3"));
    LocalStorage.set(key(kUpgradeTargetVersion), QStringLiteral("2.2.0"));
    LocalStorage.set(key(kUpgradeDescUrl), QStringLiteral("https://zorbel.example/notes"));
    ZorUpgrade::CheckUpgradeSuccess();
    ZorNotificationWindow *window = ZorNotification::CurrentWindow();
    QVERIFY(window);
    QCOMPARE(window->displayInterval(), 15000);
    QVERIFY(!window->noAskAgainBox()->isHidden()); // "UpgradeSuccess" may be turned off
    window->closeImmediately();
    ZorUpgradeUi::setNoticePresenter([this](const ZorUpgradeNotice &notice) { m_stand.notices << notice; });
}

QTEST_MAIN(TestUpgradePlan)
#include "test_upgradeplan.moc"
