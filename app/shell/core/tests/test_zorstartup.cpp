#include "threadworker.h"
#include "zorlog.h"
#include "zorshellsettings.h"
#include "zorshellslots.h"
#include "zorstartup.h"

#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zorteststatistics.h"
#include "zortoastsmessage.h"

#include "zorfileutils.h"
#include "zortesttime.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QtTest>

class TestZorStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpOrder();
    void failedSaveShowsAToast();
    void cutLocalStoreIsToldToTheUser();
    void endpoints();
    void apiEndpointByRegion_data();
    void apiEndpointByRegion();
    void identityReports_data();
    void identityReports();

private:
    QStringList m_trace;
    ZorTestStatistics m_statistics;
    int m_desktopToolBar = 0;
};

void TestZorStartup::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.2.1"));
    qputenv("ZORBEL_API_CN_URL", "https://api.example.cn");
    qputenv("ZORBEL_API_INTL_URL", "https://api.example.com");
    QVERIFY(m_statistics.listen());
}

// The account library comes before the log file, the log and the local
// store come next; an obsolete local-store key is gone.
void TestZorStartup::startUpOrder()
{
    const QString storePath = pathAppend(getAppDataPath(AppDataDir), QStringLiteral("LocalStorage.data"));
    QFile::remove(getAppRootPath(QStringLiteral("zorbel.log")));
    {
        QSettings seed(storePath, QSettings::IniFormat);
        seed.clear();
        seed.setValue(QStringLiteral("Ocr.RemoveSpaces"), true);
        seed.setValue(QStringLiteral("Kept"), 1);
    }
    shellSlots().initAccount = [this] {
        m_trace << QStringLiteral("account log=%1").arg(isRotatingLogOpen());
    };
    InitializeAfterQApp();
    m_trace << QStringLiteral("after log=%1 store=%2")
                   .arg(isRotatingLogOpen())
                   .arg(LocalStorage.get(QStringLiteral("Kept")).toInt());
    QCOMPARE(m_trace, QStringList({"account log=0", "after log=1 store=1"}));
    QVERIFY(!LocalStorage.contains(QStringLiteral("Ocr.RemoveSpaces")));
    ZOR_TRY_VERIFY(!QSettings(storePath, QSettings::IniFormat).contains(QStringLiteral("Ocr.RemoveSpaces")));
    QSettings stored(storePath, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Kept")).toInt(), 1);
    QVERIFY(QApplication::testAttribute(Qt::AA_DisableWindowContextHelpButton));
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
    qWarning("[TestZorStartup] into the file");
    QFile log(getAppRootPath(QStringLiteral("zorbel.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("[3.2.1] [warning] Qt: [TestZorStartup] into the file"));
}

void TestZorStartup::failedSaveShowsAToast()
{
    // A folder whose parent is a regular file cannot be written, even by root.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    ThreadWorker::globalInstance()->savePixmap(pixmap, dir.filePath(QStringLiteral("file/a.png")), nullptr, -1);
    const auto toastShown = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *toast = qobject_cast<ZorToastsMessage *>(widget);
            if (toast && toast->messageLabel()->text() == QStringLiteral("The image could not be saved"))
                return true;
        }
        return false;
    };
    ZOR_TRY_VERIFY(toastShown());
}

// A store file cut short (by another program, a crash of the disk) is set
// aside at the next save, and the user hears of it.
void TestZorStartup::cutLocalStoreIsToldToTheUser()
{
    QFile store(LocalStorage.path());
    QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write("[");
    store.close();
    LocalStorage.set(QStringLiteral("TestZorStartup/kept"), 1);
    QVERIFY(LocalStorage.save());
    const QString told = QStringLiteral("The file of your choices could not be read; it was set aside and a new one started");
    const auto toastShown = [&told] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *toast = qobject_cast<ZorToastsMessage *>(widget);
            if (toast && toast->messageLabel()->text() == told)
                return true;
        }
        return false;
    };
    ZOR_TRY_VERIFY(toastShown());
    QSettings written(LocalStorage.path(), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("TestZorStartup/kept")).toInt(), 1);
}

void TestZorStartup::endpoints()
{
    const QStringList names{"FormulaRec",       "TableRecognition", "TranslateImage", "TranslateText",
                            "TranslateImageAI", "TranslateTextAI",  "TTSSynthesize"};
    for (const QString &name : names) {
        QVERIFY2(ZorNetwork::instance()->hasEndpoint(name), qPrintable(name));
        const ZorNetwork::EndpointInfo &info = ZorNetwork::instance()->getEndpointInfo(name);
        QVERIFY(info.url.startsWith(QStringLiteral("{API_ENDPOINT}/api2/")));
        QVERIFY(info.needJwtAuth);
    }
    QCOMPARE(ZorNetwork::instance()->getEndpointInfo(QStringLiteral("FormulaRec")).url,
             QStringLiteral("{API_ENDPOINT}/api2/ai/ocr/latexformula"));
}

void TestZorStartup::apiEndpointByRegion_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cn") << "cn" << "https://api.example.cn/x";
    QTest::newRow("CN") << "CN" << "https://api.example.com/x";
    QTest::newRow("empty") << "" << "https://api.example.com/x";
    QTest::newRow("intl") << "intl" << "https://api.example.com/x";
}

void TestZorStartup::apiEndpointByRegion()
{
    QFETCH(QString, region);
    QFETCH(QString, expected);
    const QString before = ZorMetaDataClass::instance()->region;
    ZorMetaDataClass::instance()->region = region;
    QCOMPARE(ZorNetwork::instance()->resolveUrlVariables(QStringLiteral("{API_ENDPOINT}/x")), expected);
    ZorMetaDataClass::instance()->region = before;
}

void TestZorStartup::identityReports_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<qint64>("closedUntilOffsetMs");
    QTest::addColumn<int>("desktopToolBar");
    QTest::addColumn<QString>("desktopBar");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("first run") << true << qint64(0) << 0 << "" << QStringList{"FirstRun", "AppStart"};
    QTest::newRow("ball") << false << qint64(0) << 0 << "Ball" << QStringList{"AppStart"};
    QTest::newRow("hidden today") << false << qint64(3600000) << 1 << "HideToday" << QStringList{"AppStart"};
    QTest::newRow("toolbar") << false << qint64(-1000) << 1 << "Toolbar" << QStringList{"AppStart"};
    QTest::newRow("disabled") << false << qint64(0) << 2 << "Disabled" << QStringList{"AppStart"};
    QTest::newRow("unknown mode") << false << qint64(0) << 5 << "Unknown" << QStringList{"AppStart"};
}

void TestZorStartup::identityReports()
{
    QFETCH(bool, firstRun);
    QFETCH(qint64, closedUntilOffsetMs);
    QFETCH(int, desktopToolBar);
    QFETCH(QString, desktopBar);
    QFETCH(QStringList, events);
    if (!ConfStorage::instance()->mConfValues.contains(ShellSettingKeys::DesktopToolBar))
        ConfStorage::instance()->addConf(ShellSettingKeys::DesktopToolBar, &m_desktopToolBar);
    ConfStorage::instance()->set<int>(ShellSettingKeys::DesktopToolBar, desktopToolBar);
    if (closedUntilOffsetMs != 0)
        LocalStorage.set(QStringLiteral("ZorDesktopBar.CloseUntil"),
                         QDateTime::currentMSecsSinceEpoch() + closedUntilOffsetMs);
    else
        LocalStorage.remove(QStringLiteral("ZorDesktopBar.CloseUntil"));
    shellSlots().isFirstRun = [firstRun] { return firstRun; };
    // What an earlier row sent may still be on its way.
    QVERIFY(m_statistics.beginCase());

    InitializeDelayed1s();

    ZOR_TRY_COMPARE(m_statistics.requests().size(), 1 + events.size());
    QJsonObject identity;
    QStringList sent;
    for (const ZorTestHttpRequest &request : m_statistics.requests()) {
        QCOMPARE(request.path(), QByteArray("/api/track"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value(QStringLiteral("type")).toString() == QStringLiteral("identify"))
            identity = body.value(QStringLiteral("payload")).toObject().value(QStringLiteral("properties")).toObject();
        else
            sent << body.value(QStringLiteral("payload")).toObject().value(QStringLiteral("name")).toString();
    }
    QCOMPARE(identity.value(QStringLiteral("version")).toString(), QStringLiteral("3.2.1"));
    QCOMPARE(identity.value(QStringLiteral("buildType")).toString(), QStringLiteral(ZORBEL_BUILD_TYPE));
    QVERIFY(identity.value(QStringLiteral("buildType")).toString() != QStringLiteral("Debug")
            || QStringLiteral(ZORBEL_BUILD_TYPE) == QStringLiteral("Debug"));
    QCOMPARE(identity.value(QStringLiteral("runAfterBoot")).toBool(), false);
    QCOMPARE(identity.value(QStringLiteral("runAsAdmin")).toBool(), false);
    QCOMPARE(identity.value(QStringLiteral("screenCount")).toInt(), QGuiApplication::screens().size());
    QVERIFY(identity.value(QStringLiteral("primaryScreenSize")).toString().contains(QLatin1Char('x')));
    QCOMPARE(identity.contains(QStringLiteral("desktopBarSetting")), !firstRun);
    if (!firstRun)
        QCOMPARE(identity.value(QStringLiteral("desktopBarSetting")).toString(), desktopBar);
    sent.sort();
    events.sort();
    QCOMPARE(sent, events);
}

QTEST_MAIN(TestZorStartup)
#include "test_zorstartup.moc"
