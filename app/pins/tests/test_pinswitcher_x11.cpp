// The group switcher on a real X server with openbox: with Control held
// down through XTest while the switch command runs twice, releasing it
// switches two groups on; without a modifier the count-down switches after
// one second.
#include "confstorage.h"
#include "pingroup.h"
#include "pingroupwindows.h"
#include "pintesthome.h"
#include "pinwindowmanager.h"
#include "zorfileutils.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

} // namespace

class TestPinSwitcherX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void heldControlSwitchesOnRelease();
    void countdownSwitchesAfterOneSecond();

private:
    PinGroupManage &groups() const { return PinWindowManager::manager()->pinGroupManage(); }
};

void TestPinSwitcherX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPinSwitcherX11::init()
{
    ConfStorage::mInstance = new ConfStorage;
    const QString file = QDir(getAppDataPath(TempDir)).filePath(QStringLiteral("switcher-config.json"));
    QFile::remove(file);
    ConfStorage::instance()->mLocalSaveFile = file;
    PinWindowRoute::registerInstance(new PinWindowManager);
    ConfStorage::instance()->loadLocalConfFile();
    groups().afterConfLoad();
    for (const char *id : {"a", "b"})
        ConfStorage::instance()->createDynamicConf(QStringLiteral("PinGroup.%1").arg(id),
                                                   QJsonObject{{"id", id}, {"name", QString(id).toUpper()}}, nullptr);
    QCOMPARE(groups().groups().size(), 3);
}

void TestPinSwitcherX11::cleanup()
{
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    delete PinWindowManager::manager()->groupSwitchWindow();
    PinWindowRoute::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete ConfStorage::mInstance;
    ConfStorage::mInstance = nullptr;
}

void TestPinSwitcherX11::heldControlSwitchesOnRelease()
{
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier, 2000);
    PinWindowManager::manager()->triggerPinGroupSwitch();
    PinWindowManager::manager()->triggerPinGroupSwitch();
    auto *switcher = qobject_cast<PinGroupWindow *>(PinWindowManager::manager()->groupSwitchWindow());
    QVERIFY(switcher);
    QVERIFY(!switcher->isCountdownMode());
    QVERIFY(QTest::qWaitForWindowExposed(switcher));
    // Held, it waits for the key however long: only time shows it.
    zorTestPause(1500);
    QCOMPARE(groups().currentId(), QStringLiteral("default"));
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    ZOR_TRY_COMPARE_WITH_TIMEOUT(groups().currentId(), QStringLiteral("b"), 3000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!PinWindowManager::manager()->groupSwitchWindow(), 3000);
}

void TestPinSwitcherX11::countdownSwitchesAfterOneSecond()
{
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier, 2000);
    QElapsedTimer clock;
    clock.start();
    PinWindowManager::manager()->triggerPinGroupSwitch();
    auto *switcher = qobject_cast<PinGroupWindow *>(PinWindowManager::manager()->groupSwitchWindow());
    QVERIFY(switcher && switcher->isCountdownMode());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(groups().currentId(), QStringLiteral("a"), 4000);
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
}

PIN_TEST_MAIN(TestPinSwitcherX11)
#include "test_pinswitcher_x11.moc"
