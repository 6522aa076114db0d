// Opening the onboarding window: a stand-in window made through the tutorial
// library's factory, the real hot keys of the command road, run events over
// HTTP to a local statistics server, and the application object's delayed
// start on a first run.

#include "tutorialanalytics.h"
#include "tutorialcontroller.h"
#include "tutorialshortcuts.h"
#include "tutorialtestenv.h"

#include "mainapplication.h"
#include "qxtglobalshortcut.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorlocalstorage.h"
#include "zorlogcapture.h"
#include "zorsettings.h"
#include "zorshellslots.h"
#include "zorteststatistics.h"
#include "zortrack.h"
#include "zw2shortcutinput.h"
#include "zortesttime.h"

#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

using ZorTutorial::Feature;

namespace {

// Where the stand-in places itself before anyone moves it.
const QPoint kOwnPosition(13, 17);

// Two lesson pages, each with a shortcut hint and its field. Entering
// the first page when shown starts a run.
class TestOnboardingWindow : public ZorTutorial::OnboardingWindow
{
    Q_OBJECT
public:
    TestOnboardingWindow(QSize size, QWidget *parent)
        : OnboardingWindow(parent)
    {
        auto *pages = new QWidget(this);
        auto *layout = new QVBoxLayout(pages);
        for (int page = 0; page < 2; ++page) {
            auto *lesson = new QWidget(pages);
            // Outside any layout: the window keeps the size the table gives it.
            new ZorTutorial::ShortcutHint(lesson);
            layout->addWidget(lesson);
        }
        setMainWidget(pages);
        resize(size);
        move(kOwnPosition);
    }

    QList<Feature> lessons() const override { return {ZorTutorial::Screenshot, ZorTutorial::Shapes}; }
    Feature currentFeature() const override { return ZorTutorial::Screenshot; }
    int currentLessonIndex() const override { return 0; }
    bool isClosingPageVisible() const override { return false; }
    void refreshShortcuts() override {}
    void refreshPreferences() override {}

protected:
    void showEvent(QShowEvent *event) override
    {
        OnboardingWindow::showEvent(event);
        if (!m_entered) {
            m_entered = true;
            emit sigPageEntered();
        }
    }

private:
    bool m_entered = false;
};

} // namespace

class TestTutorialShow : public QObject
{
    Q_OBJECT

private:
    QMenu m_menu;
    ZorTestStatistics m_statistics;
    bool m_sendStatistics = true;
    QSize m_windowSize{320, 240};
    int m_created = 0;

    void registerTestWindow()
    {
        ZorTutorial::OnboardingWindow::registerFactory([this](QWidget *parent) {
            ++m_created;
            return new TestOnboardingWindow(m_windowSize, parent);
        });
    }

    int startedRuns() const { return m_statistics.events(QStringLiteral("onboarding_v2_started")).size(); }

    static int allHotKeys() { return ZorbelActionManage::instance()->actions().size(); }
    static int silencedHotKeys()
    {
        int silenced = 0;
        for (ZorbelAction *action : ZorbelActionManage::instance()->actions())
            silenced += action->shortcut()->isDisabledBy(QxtGlobalShortcut::DisableByTutorial) ? 1 : 0;
        return silenced;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_statistics.listen());
        const QByteArray closed = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort()).toUtf8();
        for (const char *name : {"ZORBEL_UPDATE_URL", "ZORBEL_API_CN_URL", "ZORBEL_API_INTL_URL"})
            qputenv(name, closed);
        initCommandRoad(&m_menu);
        QVERIFY(!ZorbelActionManage::instance()->actions().isEmpty());
        ZorTrack::instance()->init({&m_sendStatistics});
        // The centring table is worked out for the offscreen screen.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    }

    void init()
    {
        // What an earlier case sent may still be on its way.
        QVERIFY(m_statistics.beginCase());
        registerTestWindow();
        QCursor::setPos(400, 300);
    }

    void cleanup()
    {
        ZorTutorial::OnboardingWindow::registerFactory({});
        shellSlots() = ZorShellSlots();
        m_windowSize = QSize(320, 240);
        m_created = 0;
        TutorialShortcuts::SetListening(false);
    }

    void withoutAWindowOnlyWarns()
    {
        ZorTutorial::OnboardingWindow::registerFactory({});
        TutorialController controller;
        ZorLogCapture log;
        controller.show();
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.count(QStringLiteral("[TutorialController::show] The onboarding window is not available yet")), 1);
        QVERIFY(!controller.window());
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->metaObject()->className()));
    }

    // A second show brings the open window back; closing it ends it, and the
    // next show starts over with a new window and a new run.
    void secondShowOnlyRaises()
    {
        TutorialController controller;
        controller.show();
        QPointer<ZorTutorial::OnboardingWindow> window = controller.window();
        QVERIFY(window);
        QVERIFY(!window->parentWidget());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window->isVisible());
        ZOR_TRY_VERIFY(window->isActiveWindow());
        ZOR_TRY_COMPARE(startedRuns(), 1);

        window->showMinimized();
        controller.show();
        QCOMPARE(controller.window(), window.data());
        QCOMPARE(m_created, 1);
        QVERIFY(!window->isMinimized());
        QCOMPARE(window->findChildren<TutorialAnalytics *>().size(), 1);
        // A pause past the window's own activation delay: the shown window starts no second run.
        zorTestPause(ZorTutorial::OnboardingWindow::kActivateDelayMs * 2);
        QCOMPARE(startedRuns(), 1);

        window->close();
        ZOR_TRY_VERIFY(window.isNull());
        QVERIFY(!controller.window());
        controller.show();
        QVERIFY(controller.window());
        QCOMPARE(m_created, 2);
        ZOR_TRY_COMPARE(startedRuns(), 2);
    }

    void closingWhileListeningRestoresHotKeys_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("first page's field") << 0;
        QTest::newRow("second page's field") << 1;
    }
    // Any shortcut field silences the hot keys while it listens; a window
    // that goes while a field still listens turns them back on.
    void closingWhileListeningRestoresHotKeys()
    {
        QFETCH(int, field);
        TutorialController controller;
        controller.show();
        QPointer<ZorTutorial::OnboardingWindow> window = controller.window();
        QVERIFY(window);
        const QList<ZorWidget2::ShortcutInput *> inputs = window->findChildren<ZorWidget2::ShortcutInput *>();
        QCOMPARE(inputs.size(), 2);
        ZorWidget2::ShortcutInput *input = inputs.at(field);
        input->beginListening();
        QCOMPARE(silencedHotKeys(), allHotKeys());
        input->finishListening();
        QCOMPARE(silencedHotKeys(), 0);

        input->beginListening();
        QCOMPARE(silencedHotKeys(), allHotKeys());
        // The field never reports that it stopped.
        input->blockSignals(true);
        window->close();
        ZOR_TRY_VERIFY(window.isNull());
        QCOMPARE(silencedHotKeys(), 0);
    }

    void controllerTakesTheWindowAlong()
    {
        auto *controller = new TutorialController;
        controller->show();
        QPointer<ZorTutorial::OnboardingWindow> window = controller->window();
        QVERIFY(window);
        window->findChild<ZorWidget2::ShortcutInput *>()->beginListening();
        QCOMPARE(silencedHotKeys(), allHotKeys());
        delete controller;
        QVERIFY(window.isNull());
        QCOMPARE(silencedHotKeys(), 0);
    }

    void centring_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("position");
        // Screen (0,0)-(799,599): x = 399 - (width - 1) / 2, y = 299 - (height - 1) / 2.
        QTest::newRow("even size") << QSize(300, 200) << QPoint(400, 300) << QPoint(250, 200);
        QTest::newRow("odd size") << QSize(301, 201) << QPoint(400, 300) << QPoint(249, 199);
        QTest::newRow("pointer in a corner") << QSize(300, 201) << QPoint(799, 0) << QPoint(250, 199);
        QTest::newRow("larger than the screen") << QSize(1001, 700) << QPoint(10, 10) << QPoint(-101, -50);
        QTest::newRow("no screen under the pointer") << QSize(301, 201) << QPoint(-5000, -5000) << kOwnPosition;
    }
    void centring()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, position);
        m_windowSize = size;
        QCursor::setPos(pointer);
        QCOMPARE(QCursor::pos(), pointer);
        TutorialController controller;
        controller.show();
        QVERIFY(controller.window());
        QCOMPARE(controller.window()->size(), size);
        QCOMPARE(controller.window()->pos(), position);
    }

    // The application object's delayed start opens the window on the
    // program's first run only.
    void firstRunOpensTheWindow_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("later run") << false;
    }
    void firstRunOpensTheWindow()
    {
        QFETCH(bool, firstRun);
        TutorialController::connectToShell();
        shellSlots().isFirstRun = [firstRun] { return firstRun; };
        bool delayedStartDone = false;
        shellSlots().executePendingScript = [&delayedStartDone] { delayedStartDone = true; };
        MainApplication application;
        // The tutorial's controller comes with the steps after the tray icon.
        ZOR_TRY_VERIFY(application.startUpStepsDone());
        auto *controller = qobject_cast<TutorialController *>(application.tutorialController());
        QVERIFY(controller);
        QCOMPARE(controller->parent(), &application);
        QVERIFY(!controller->window());
        ZOR_TRY_VERIFY_WITH_TIMEOUT(delayedStartDone, 3000);
        QCOMPARE(m_created, firstRun ? 1 : 0);
        QCOMPARE(bool(controller->window()), firstRun);
        if (firstRun)
            QVERIFY(controller->window()->isVisible());
    }
};

int main(int argc, char *argv[])
{
    return runInEmptyHome<TestTutorialShow>(argc, argv);
}

#include "test_tutorialshow.moc"
