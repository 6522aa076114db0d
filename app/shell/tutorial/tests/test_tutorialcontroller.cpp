// The tutorial driver over the real command road and settings: shortcut
// reading and writing, the listening switch, feature reports from shown
// windows and the switch callbacks.

#include "tutorialcontroller.h"
#include "tutorialshortcuts.h"
#include "tutorialtestenv.h"

#include "builtinshortcutmanage.h"
#include "confstorage.h"
#include "qxtglobalshortcut.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortranslatedialog.h"
#include "zortutorialhost.h"
#include "zortesttime.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using ZorTutorial::Feature;

// Stand-ins named like the program's windows: the report goes by class name.
class PinWindow : public QWidget
{
    Q_OBJECT
};
class ImagePinWindow : public PinWindow
{
    Q_OBJECT
};

class TestTutorialController : public QObject
{
    Q_OBJECT

private:
    QMenu m_menu;
    TutorialController *m_controller = nullptr;

    static ZorbelAction *systemAction(const QString &title)
    {
        return ZorbelActionManage::instance()->findActionByTitle(title);
    }

private Q_SLOTS:
    void initTestCase()
    {
        initCommandRoad(&m_menu);
        BuiltInShortcutManage::instance();
        // Every action's hot key holds its record's key.
        ZOR_TRY_VERIFY([] {
            const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
            return std::all_of(actions.begin(), actions.end(), [](ZorbelAction *action) {
                return action->shortcut()->shortcut() == ZorbelActionConf::shortCut(action->conf);
            });
        }());
        m_controller = new TutorialController(qApp);
    }

    void cleanupTestCase() { delete m_controller; }

    void readsTheFeatureShortcuts()
    {
        QCOMPARE(ZorTutorial::GetFeatureShortcut(ZorTutorial::Shapes), QKeySequence(QStringLiteral("Shift+1")));
        QCOMPARE(TutorialShortcuts::Read(ZorTutorial::LongScreenshot),
                 BuiltInShortcutManage::instance()->getKeySequenceById(23));
        QVERIFY(TutorialShortcuts::Read(ZorTutorial::GlobalMouse).isEmpty());
        // A hot key the system refused reads as none.
        ZorbelAction *screenshot = systemAction(QStringLiteral("Screenshot"));
        QVERIFY(screenshot);
        const bool failed = screenshot->shortcut()->state() == QxtGlobalShortcut::StateFailed;
        QCOMPARE(TutorialShortcuts::Read(ZorTutorial::Screenshot),
                 failed ? QKeySequence() : screenshot->keySequence());
    }

    void writeRefusals_data()
    {
        QTest::addColumn<int>("feature");
        QTest::addColumn<QString>("sequence");
        QTest::newRow("empty") << int(ZorTutorial::Shapes) << QString();
        QTest::newRow("two chords") << int(ZorTutorial::Shapes) << QStringLiteral("Ctrl+K, Ctrl+L");
        QTest::newRow("no shortcut source") << int(ZorTutorial::GlobalMouse) << QStringLiteral("Ctrl+Alt+G");
        QTest::newRow("another built-in of the scope") << int(ZorTutorial::Shapes) << QStringLiteral("Shift+2");
        QTest::newRow("another global action") << int(ZorTutorial::Screenshot) << QStringLiteral("Meta+2");
    }
    void writeRefusals()
    {
        QFETCH(int, feature);
        QFETCH(QString, sequence);
        const QJsonObject storedBefore = ConfStorage::instance()->get<QJsonObject>(QStringLiteral("Action.Screenshot"));
        const QKeySequence shapesBefore = TutorialShortcuts::Read(ZorTutorial::Shapes);
        QVERIFY(!ZorTutorial::SetFeatureShortcut(Feature(feature), QKeySequence(sequence)));
        QVERIFY(!TutorialShortcuts::Write(Feature(feature), QKeySequence(sequence)));
        QCOMPARE(TutorialShortcuts::Read(ZorTutorial::Shapes), shapesBefore);
        QCOMPARE(ConfStorage::instance()->get<QJsonObject>(QStringLiteral("Action.Screenshot")), storedBefore);
    }

    void writesABuiltInShortcut()
    {
        // Its own sequence is no conflict.
        QVERIFY(TutorialShortcuts::Write(ZorTutorial::Shapes, QKeySequence(QStringLiteral("Shift+1"))));
        QVERIFY(TutorialShortcuts::Write(ZorTutorial::Shapes, QKeySequence(QStringLiteral("Ctrl+Alt+F9"))));
        QCOMPARE(TutorialShortcuts::Read(ZorTutorial::Shapes), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
        QCOMPARE(BuiltInShortcutManage::instance()->getKeySequenceById(49), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
        BuiltInShortcutManage::instance()->resetDefault();
    }

    // Recording keys in the tutorial switches every hot key off under its
    // own reason, leaving the user's on/off switch alone.
    void listeningSwitchesHotKeysOff()
    {
        const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
        QVERIFY(!actions.isEmpty());
        QVector<bool> switchedOff;
        for (ZorbelAction *action : actions)
            switchedOff.append(action->shortcut()->isDisabledBy(QxtGlobalShortcut::DisableByConfig));
        TutorialShortcuts::SetListening(true);
        for (ZorbelAction *action : actions)
            QVERIFY(action->shortcut()->isDisabledBy(QxtGlobalShortcut::DisableByTutorial));
        TutorialShortcuts::SetListening(false);
        for (int i = 0; i < actions.size(); ++i) {
            QVERIFY(!actions.at(i)->shortcut()->isDisabledBy(QxtGlobalShortcut::DisableByTutorial));
            QCOMPARE(actions.at(i)->shortcut()->isDisabledBy(QxtGlobalShortcut::DisableByConfig), switchedOff.at(i));
        }
    }

    void shownWindowsReportTheirFeature()
    {
        QSignalSpy spy(ZorTutorial::FeatureUsageTracker::instance(), &ZorTutorial::FeatureUsageTracker::sigFeatureUsed);
        ImagePinWindow pin;
        pin.show();
        QCOMPARE(spy.count(), 0); // queued
        ZOR_TRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Feature>(), ZorTutorial::PinToScreen);
        QVERIFY(ZorTutorial::HasFeatureBeenUsed(ZorTutorial::PinToScreen));
        pin.hide();
        pin.show();
        ZOR_TRY_COMPARE(spy.count(), 2);

        // The real window; without a text it stops on its error page.
        ZorTranslateDialog translate(ZorTranslateDialog::TextParams{});
        QWidget plain;
        plain.show();
        translate.show();
        ZOR_TRY_COMPARE(spy.count(), 3);
        QCOMPARE(spy.at(2).at(0).value<Feature>(), ZorTutorial::ImageTranslation);
        // A pause: the plain window reports no feature.
        zorTestPause(20);
        QCOMPARE(spy.count(), 3);
    }

    void floatingBallSwitch_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("expected");
        QTest::newRow("disable the ball") << 0 << false << 2;
        QTest::newRow("enable from disabled") << 2 << true << 0;
        QTest::newRow("enable keeps the toolbar") << 1 << true << 1;
        QTest::newRow("disable the toolbar") << 1 << false << 2;
    }
    void floatingBallSwitch()
    {
        QFETCH(int, mode);
        QFETCH(bool, enable);
        QFETCH(int, expected);
        ConfStorage::instance()->set<int>(QStringLiteral("System.DesktopToolBar"), mode);
        LocalStorage.set(QStringLiteral("ZorDesktopBar.CloseUntil"), 12345);
        QCOMPARE(ZorTutorial::IsFloatingBallEnabled(), mode != 2);
        QVERIFY(ZorTutorial::SetFloatingBallEnabled(enable));
        QCOMPARE(gSet.systemDesktopToolBar, expected);
        QVERIFY(!LocalStorage.contains(QStringLiteral("ZorDesktopBar.CloseUntil")));
    }

    void startAtLoginSwitch()
    {
        QVERIFY(ZorTutorial::CanSetStartupEnabled());
        QVERIFY(ZorTutorial::SetStartupEnabled(true));
        QCOMPARE(gSet.systemRunAfterBoot, true);
        QVERIFY(ZorTutorial::SetStartupEnabled(false));
        QCOMPARE(gSet.systemRunAfterBoot, false);
    }

    void baseProperties()
    {
        qApp->setProperty("AppLanguage", QVariant());
        QJsonObject base = TutorialController::analyticsBaseProperties();
        QCOMPARE(base.value("entry_point").toString(), QStringLiteral("first_run"));
        QCOMPARE(base.value("locale").toString(), QStringLiteral("unknown"));
        QCOMPARE(base.value("language_setting").toString(), gSet.systemLanguage);
        QCOMPARE(base.value("region").toString(), QStringLiteral("global"));
        qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
        base = TutorialController::analyticsBaseProperties();
        QCOMPARE(base.value("locale").toString(), QStringLiteral("en-us"));
    }

    // Last: the controller goes and takes every registration with it.
    void destructionUnregisters()
    {
        TutorialShortcuts::SetListening(true);
        delete m_controller;
        m_controller = nullptr;
        QVERIFY(!ZorTutorial::CanSetFeatureShortcut());
        QVERIFY(!ZorTutorial::CanSetFloatingBallEnabled());
        QVERIFY(!ZorTutorial::CanSetStartupEnabled());
        QVERIFY(ZorTutorial::GetFeatureShortcut(ZorTutorial::Shapes).isEmpty());
        for (ZorbelAction *action : ZorbelActionManage::instance()->actions())
            QVERIFY(!action->shortcut()->isDisabledBy(QxtGlobalShortcut::DisableByTutorial));
        QSignalSpy spy(ZorTutorial::FeatureUsageTracker::instance(), &ZorTutorial::FeatureUsageTracker::sigFeatureUsed);
        PinWindow pin;
        pin.show();
        // A pause: with the controller gone, a shown pin reports no feature.
        zorTestPause(20);
        QCOMPARE(spy.count(), 0);
    }
};

int main(int argc, char *argv[])
{
    return runInEmptyHome<TestTutorialController>(argc, argv);
}

#include "test_tutorialcontroller.moc"
