// The run analytics of the onboarding window, on a stand-in built on the
// window's interface, with a hand-driven clock.

#include "tutorialanalytics.h"

#include "zorlocalstorage.h"
#include "zoronboardingwindow.h"
#include "zortutorialhost.h"
#include "zortesttime.h"

#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using ZorTutorial::Feature;

class FakeShortcutHint : public ZorTutorial::ShortcutHint
{
    Q_OBJECT
public:
    explicit FakeShortcutHint(QWidget *parent)
        : ShortcutHint(parent)
    {
    }
    void setState(State state) { emit sigStateChanged(state); }
};

class FakeOnboardingWindow : public ZorTutorial::OnboardingWindow
{
    Q_OBJECT
public:
    QList<Feature> lessons() const override
    {
        return {ZorTutorial::Screenshot, ZorTutorial::LongScreenshot, ZorTutorial::PinToScreen, ZorTutorial::Shapes,
                ZorTutorial::TextRecognition, ZorTutorial::FloatingBall};
    }
    Feature currentFeature() const override
    {
        return closing || index < 0 ? ZorTutorial::NoFeature : lessons().at(index);
    }
    int currentLessonIndex() const override { return closing ? -1 : index; }
    bool isClosingPageVisible() const override { return closing; }
    void refreshShortcuts() override {}
    void refreshPreferences() override {}

    void enterLesson(int lesson)
    {
        closing = false;
        index = lesson;
        emit sigPageEntered();
    }
    void enterClosing()
    {
        closing = true;
        emit sigPageEntered();
    }

    int index = 0;
    bool closing = false;
};

struct Event {
    QString name;
    QJsonObject properties;
};

class TestTutorialAnalytics : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QList<Event> m_events;
    qint64 m_time = 1000;
    QPointer<FakeOnboardingWindow> m_window;
    TutorialAnalytics *m_recorder = nullptr;

    void open(int hints = 1)
    {
        m_window = new FakeOnboardingWindow;
        for (int i = 0; i < hints; ++i)
            new FakeShortcutHint(m_window);
        m_recorder = TutorialAnalytics::create<FakeShortcutHint>(
            m_window.data(), QJsonObject{{"entry_point", "first_run"}, {"run_id", "base"}},
            [this](const QString &name, const QJsonObject &properties) { m_events.append({name, properties}); });
        m_recorder->setClock([this] { return m_time; });
    }
    QStringList names() const
    {
        QStringList list;
        for (const Event &event : m_events)
            list.append(event.name.mid(int(qstrlen(TutorialAnalytics::kEventPrefix))));
        return list;
    }
    Event last(const QString &shortName) const
    {
        for (int i = m_events.size() - 1; i >= 0; --i) {
            if (m_events.at(i).name == QLatin1String(TutorialAnalytics::kEventPrefix) + shortName)
                return m_events.at(i);
        }
        return {};
    }
    QList<FakeShortcutHint *> hints() const { return m_window->findChildren<FakeShortcutHint *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    }

    void init()
    {
        m_events.clear();
        m_time = 1000;
        LocalStorage.remove(QStringLiteral("Tutorial"));
        ZorTutorial::FeatureUsageTracker::instance()->reload();
        ZorTutorial::registerShortcutCheckfunc({});
    }

    void cleanup() { delete m_window.data(); }

    void firstEntryStartsTheRun()
    {
        ZorTutorial::registerShortcutCheckfunc(
            [](Feature f) { return f == ZorTutorial::Screenshot ? QKeySequence("Meta+1") : QKeySequence(); });
        open();
        m_window->enterLesson(0);
        QCOMPARE(names(), QStringList({"started", "step_viewed"}));
        const QJsonObject started = m_events.at(0).properties;
        QCOMPARE(m_events.at(0).name, QStringLiteral("onboarding_v2_started"));
        QCOMPARE(started.value("event_index").toInt(), 1);
        QVERIFY(!started.contains("step_elapsed_ms"));
        QCOMPARE(started.value("basic_lesson_count").toInt(), 6);
        QCOMPARE(started.value("entry_point").toString(), QStringLiteral("first_run"));
        // Run properties win over base properties of the same name.
        QVERIFY(started.value("run_id").toString() != QLatin1String("base"));
        const QJsonObject viewed = m_events.at(1).properties;
        QCOMPARE(viewed.value("event_index").toInt(), 2);
        QCOMPARE(viewed.value("feature").toString(), QStringLiteral("screen_capture"));
        QCOMPARE(viewed.value("step_number").toInt(), 1);
        QCOMPARE(viewed.value("step_count").toInt(), 6);
        QCOMPARE(viewed.value("already_used").toBool(), false);
        QCOMPARE(viewed.value("shortcut_available_at_entry").toBool(), true);
        QCOMPARE(viewed.value("step_elapsed_ms").toDouble(), 0.0);
        QCOMPARE(viewed.value("flow_version").toInt(), 2);
        QCOMPARE(viewed.value("schema_version").toInt(), 1);

        m_time += 250;
        m_window->enterLesson(0);
        QCOMPARE(m_events.size(), 2);
        emit m_window->sigLessonContinued(ZorTutorial::Screenshot, false);
        m_window->enterLesson(1);
        const Event exited = last("step_exited");
        QCOMPARE(exited.properties.value("reason").toString(), QStringLiteral("continue"));
        QCOMPARE(exited.properties.value("completion_state").toString(), QStringLiteral("not_used"));
        QCOMPARE(exited.properties.value("step_elapsed_ms").toDouble(), 250.0);
        QCOMPARE(exited.properties.value("elapsed_ms").toDouble(), 250.0);
        QCOMPARE(exited.properties.value("feature").toString(), QStringLiteral("screen_capture"));
        QCOMPARE(last("lesson_advanced").properties.value("outcome").toString(), QStringLiteral("skipped"));
    }

    void featurePractice()
    {
        open();
        m_window->enterLesson(0);
        ZorTutorial::TrackFeatureUsage(ZorTutorial::PinToScreen); // not this lesson
        QVERIFY(!names().contains("feature_practiced"));
        ZorTutorial::TrackFeatureUsage(ZorTutorial::Screenshot);
        ZorTutorial::TrackFeatureUsage(ZorTutorial::Screenshot); // only once per run
        QCOMPARE(names().count("feature_practiced"), 1);
        QCOMPARE(last("feature_practiced").properties.value("first_use").toBool(), true);
        emit m_window->sigLessonContinued(ZorTutorial::Screenshot, true);
        QCOMPARE(last("lesson_advanced").properties.value("outcome").toString(), QStringLiteral("practiced"));
        m_window->enterLesson(1);
        QCOMPARE(last("step_exited").properties.value("completion_state").toString(), QStringLiteral("practiced"));
    }

    // A lesson whose feature was used before the tutorial counts as
    // already used, unless it is practised during the run as well.
    void alreadyUsedBeforeTheRun()
    {
        ZorTutorial::TrackFeatureUsage(ZorTutorial::LongScreenshot);
        open();
        m_window->enterLesson(1);
        QCOMPARE(last("step_viewed").properties.value("already_used").toBool(), true);
        emit m_window->sigLessonContinued(ZorTutorial::LongScreenshot, true);
        QCOMPARE(last("lesson_advanced").properties.value("outcome").toString(), QStringLiteral("already_used"));
        m_window->enterLesson(2);
        QCOMPARE(last("step_exited").properties.value("completion_state").toString(), QStringLiteral("already_used"));

        m_window->enterLesson(1);
        ZorTutorial::TrackFeatureUsage(ZorTutorial::LongScreenshot);
        QCOMPARE(last("feature_practiced").properties.value("first_use").toBool(), false);
        emit m_window->sigDismissed();
        QCOMPARE(last("exited").properties.value("first_used_lesson_count").toInt(), 0);
        QCOMPARE(last("exited").properties.value("practiced_lesson_count").toInt(), 1);
    }

    void shortcutEdits_data()
    {
        QTest::addColumn<int>("endState");
        QTest::addColumn<QString>("result");
        QTest::newRow("saved") << 3 << "saved";
        QTest::newRow("conflict") << 4 << "failed";
        QTest::newRow("error") << 5 << "failed";
        QTest::newRow("idle") << 0 << "cancelled";
    }
    void shortcutEdits()
    {
        QFETCH(int, endState);
        QFETCH(QString, result);
        open();
        m_window->enterLesson(0);
        FakeShortcutHint *hint = hints().first();
        hint->setState(FakeShortcutHint::State::Listening);
        hint->setState(FakeShortcutHint::State::Listening);
        hint->setState(FakeShortcutHint::State::Pending);
        hint->setState(FakeShortcutHint::State(endState));
        hint->setState(FakeShortcutHint::State(endState));
        QCOMPARE(names().count("shortcut_edit_started"), 1);
        QCOMPARE(names().count("shortcut_edit_finished"), 1);
        QCOMPARE(last("shortcut_edit_finished").properties.value("result").toString(), result);
    }

    // Every shortcut field of the window is followed; leaving the page while
    // one records ends the edit as cancelled first.
    void leavingWhileRecording()
    {
        open(2);
        m_window->enterLesson(0);
        hints().last()->setState(FakeShortcutHint::State::Listening);
        QCOMPARE(names().count("shortcut_edit_started"), 1);
        m_window->enterLesson(1);
        const QStringList tail = names().mid(names().size() - 3);
        QCOMPARE(tail, QStringList({"shortcut_edit_finished", "step_exited", "step_viewed"}));
        QCOMPARE(last("shortcut_edit_finished").properties.value("result").toString(), QStringLiteral("cancelled"));
    }

    void lastLessonFinishesTheStage()
    {
        open();
        m_window->enterLesson(5);
        emit m_window->sigLessonContinued(ZorTutorial::FloatingBall, false);
        QCOMPARE(names().mid(names().size() - 2), QStringList({"lesson_advanced", "stage_finished"}));
        QCOMPARE(last("stage_finished").properties.value("basic_skipped_count").toInt(), 1);
        m_window->enterClosing();
        QCOMPARE(last("step_exited").properties.value("reason").toString(), QStringLiteral("continue"));
        emit m_window->sigFinished(0);
        const Event finished = last("finished");
        QCOMPARE(finished.properties.value("reason").toString(), QStringLiteral("finished"));
        QCOMPARE(finished.properties.value("closing_path").toString(), QString());
        QCOMPARE(last("step_exited").properties.value("completion_state").toString(), QStringLiteral("not_applicable"));
    }

    void resumedOnTheClosingPage()
    {
        open();
        m_window->enterClosing();
        QCOMPARE(last("step_viewed").properties.value("stage").toString(), QStringLiteral("closing"));
        emit m_window->sigFinished(3);
        QCOMPARE(last("finished").properties.value("closing_path").toString(), QStringLiteral("resumed_closing"));
    }

    void tipsAndFloatingBall()
    {
        open();
        emit m_window->sigLearnMoreRequested(true); // before the run: dropped
        QVERIFY(m_events.isEmpty());
        m_window->enterLesson(5);
        emit m_window->sigLearnMoreRequested(false);
        emit m_window->sigFloatingBallSettingChanged(false, true);
        QCOMPARE(last("tips_clicked").properties.value("opened").toBool(), false);
        QCOMPARE(last("floating_ball_setting_changed").properties.value("enabled").toBool(), false);
        QCOMPARE(last("floating_ball_setting_changed").properties.value("saved").toBool(), true);
    }

    // A window closed without finishing or dismissing ends the run before
    // it goes; a window deleted outright ends it from the cached lessons.
    void closingWithoutASignal_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("closed, deleted later") << true;
        QTest::newRow("deleted at once") << false;
    }
    void closingWithoutASignal()
    {
        QFETCH(bool, deferred);
        open();
        m_window->enterLesson(2);
        if (deferred) {
            m_window->deleteLater();
            ZOR_TRY_VERIFY(m_window.isNull());
        } else {
            delete m_window.data();
        }
        QCOMPARE(names().mid(names().size() - 2), QStringList({"step_exited", "exited"}));
        const Event exited = last("exited");
        QCOMPARE(exited.properties.value("reason").toString(), QStringLiteral("application_exit"));
        QCOMPARE(exited.properties.value("basic_lesson_count").toInt(), 6);
        QCOMPARE(exited.properties.value("viewed_lesson_count").toInt(), 1);
    }

    void runsAreNumberedAndSeparate()
    {
        open();
        m_window->enterLesson(0);
        m_window->enterLesson(1);
        emit m_window->sigDismissed();
        emit m_window->sigDismissed(); // the run is over: nothing more
        const QString firstRun = m_events.first().properties.value("run_id").toString();
        int index = 0;
        for (const Event &event : qAsConst(m_events)) {
            QCOMPARE(event.properties.value("run_id").toString(), firstRun);
            QCOMPARE(event.properties.value("event_index").toInt(), ++index);
        }
        QCOMPARE(names().last(), QStringLiteral("exited"));
        const int firstCount = m_events.size();
        m_window->enterLesson(0);
        QCOMPARE(m_events.at(firstCount).name, QStringLiteral("onboarding_v2_started"));
        QCOMPARE(m_events.at(firstCount).properties.value("event_index").toInt(), 1);
        QVERIFY(m_events.at(firstCount).properties.value("run_id").toString() != firstRun);
        QVERIFY(!QUuid(m_events.at(firstCount).properties.value("run_id").toString()).isNull());
    }
};

QTEST_MAIN(TestTutorialAnalytics)
#include "test_tutorialanalytics.moc"
