// The demonstration clock: timeline checks, playback states, seeking,
// looping, the rate and what hiding does, with a widget that records the
// frames it is asked for.

#include "animationwidget.h"
#include "tutorialtestsupport.h"
#include "zorlogcapture.h"
#include "zortesttime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

#include <cmath>

namespace {

class RecordingClock : public AnimationWidget
{
public:
    QVector<double> frames;
    using AnimationWidget::AnimationWidget;

    QVariantAnimation *clock() const { return findChild<QVariantAnimation *>(); }

protected:
    void applyFrame(double milliseconds) override { frames.append(milliseconds); }
};

// Names of the signals in the order they came, from the spies' shared log.
class SignalLog : public QObject
{
public:
    QStringList names;
    explicit SignalLog(AnimationWidget *clock)
    {
        connect(clock, &AnimationWidget::sigPlaybackStateChanged, this,
                [this](AnimationWidget::PlaybackState s) { names << QStringLiteral("state%1").arg(int(s)); });
        connect(clock, &AnimationWidget::sigFinished, this, [this] { names << QStringLiteral("finished"); });
        connect(clock, &AnimationWidget::sigLooped, this, [this] { names << QStringLiteral("looped"); });
        connect(clock, &AnimationWidget::sigStepChanged, this,
                [this](int step) { names << QStringLiteral("step%1").arg(step); });
    }
};

const QStringList kThreeNames{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

} // namespace

class TestTutorialClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyClockIgnoresControls();
    void timelineRejections_data();
    void timelineRejections();
    void stepsFollowPosition_data();
    void stepsFollowPosition();
    void seekClampsAndPausesAtEnd_data();
    void seekClampsAndPausesAtEnd();
    void rateRejections_data();
    void rateRejections();
    void stepNames();
    void pauseFromStoppedThenPlay();
    void shorterTimelineLeavesIdlePlayingClock();
    void loopingEmitsOnlyLooped();
    void finishingStopsBeforeFinished();
    void subMillisecondMovesAreDrawnNotAnnounced();
    void hidingFreezesThePicture();
    void disablingPausesTheMotion();
    void rateTwoHalvesTheRun();
};

void TestTutorialClock::emptyClockIgnoresControls()
{
    RecordingClock clock;
    QSignalSpy state(&clock, &AnimationWidget::sigPlaybackStateChanged);
    clock.play();
    clock.seek(40);
    clock.restart();
    clock.jumpToStep(1);
    QCOMPARE(clock.playbackState(), AnimationWidget::Stopped);
    QCOMPARE(clock.currentStep(), 0);
    QCOMPARE(clock.stepStartTime(1), -1);
    QCOMPARE(clock.stepName(1), QString());
    QVERIFY(clock.frames.isEmpty());
    QCOMPARE(state.count(), 0);
}

void TestTutorialClock::timelineRejections_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QVector<int>>("starts");
    QTest::addColumn<int>("names");
    QTest::newRow("one name for two steps") << 1000 << QVector<int>{0, 400} << 1;
    QTest::newRow("first start not 0") << 1000 << QVector<int>{10, 400} << 2;
    QTest::newRow("equal starts") << 1000 << QVector<int>{0, 400, 400} << 3;
    QTest::newRow("falling starts") << 1000 << QVector<int>{0, 500, 400} << 3;
    QTest::newRow("start at the end") << 1000 << QVector<int>{0, 1000} << 2;
    QTest::newRow("no duration") << 0 << QVector<int>{0} << 1;
    QTest::newRow("no steps") << 1000 << QVector<int>{} << 0;
}

void TestTutorialClock::timelineRejections()
{
    QFETCH(int, duration);
    QFETCH(QVector<int>, starts);
    QFETCH(int, names);
    RecordingClock clock;
    clock.setTimeline(600, {0, 200}, {QStringLiteral("x"), QStringLiteral("y")});
    clock.seek(250);
    clock.frames.clear();
    QSignalSpy steps(&clock, &AnimationWidget::sigStepsChanged);
    ZorLogCapture log;
    clock.setTimeline(duration, starts, kThreeNames.mid(0, names));
    QCOMPARE(log.count(QStringLiteral("[AnimationWidget::setTimeline] Invalid duration, step starts or names")), 1);
    QCOMPARE(clock.duration(), 600);
    QCOMPARE(clock.stepCount(), 2);
    QCOMPARE(clock.currentTime(), 250);
    QCOMPARE(clock.currentStep(), 2);
    QVERIFY(clock.frames.isEmpty());
    QCOMPARE(steps.count(), 0);
}

void TestTutorialClock::stepsFollowPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("step");
    QTest::newRow("start") << 0 << 1;
    QTest::newRow("before second") << 399 << 1;
    QTest::newRow("on second") << 400 << 2;
    QTest::newRow("on third") << 700 << 3;
    QTest::newRow("end") << 1000 << 3;
}

void TestTutorialClock::stepsFollowPosition()
{
    QFETCH(int, position);
    QFETCH(int, step);
    RecordingClock clock;
    clock.setTimeline(1000, {0, 400, 700}, kThreeNames);
    QCOMPARE(clock.currentStep(), 1);
    QSignalSpy changed(&clock, &AnimationWidget::sigStepChanged);
    clock.seek(position);
    QCOMPARE(clock.currentStep(), step);
    QCOMPARE(changed.count(), step == 1 ? 0 : 1);
    QCOMPARE(clock.frames.last(), double(position));
    clock.jumpToStep(2);
    QCOMPARE(clock.currentTime(), 400);
    clock.jumpToStep(4);
    clock.jumpToStep(0);
    QCOMPARE(clock.currentTime(), 400);
}

void TestTutorialClock::seekClampsAndPausesAtEnd_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("landed");
    QTest::addColumn<int>("state");
    QTest::newRow("before start, stopped") << false << -5 << 0 << int(AnimationWidget::Stopped);
    QTest::newRow("before start, playing") << true << -5 << 0 << int(AnimationWidget::Playing);
    QTest::newRow("past end, stopped") << false << 1100 << 1000 << int(AnimationWidget::Stopped);
    QTest::newRow("past end, playing") << true << 1100 << 1000 << int(AnimationWidget::Paused);
    QTest::newRow("middle, playing") << true << 500 << 500 << int(AnimationWidget::Playing);
}

void TestTutorialClock::seekClampsAndPausesAtEnd()
{
    QFETCH(bool, playing);
    QFETCH(int, target);
    QFETCH(int, landed);
    QFETCH(int, state);
    RecordingClock clock;
    clock.setTimeline(1000, {0}, {QStringLiteral("only")});
    if (playing)
        clock.play();
    clock.seek(target);
    QCOMPARE(clock.currentTime(), landed);
    QCOMPARE(int(clock.playbackState()), state);
}

void TestTutorialClock::rateRejections_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<double>("stored");
    QTest::newRow("not a number") << std::nan("") << true << 1.0;
    QTest::newRow("infinite") << double(INFINITY) << true << 1.0;
    QTest::newRow("too slow") << 0.09 << true << 1.0;
    QTest::newRow("too fast") << 10.5 << true << 1.0;
    QTest::newRow("slowest") << 0.1 << false << 0.1;
    QTest::newRow("fastest") << 10.0 << false << 10.0;
    QTest::newRow("same under fuzz") << 1.0 + 1e-14 << false << 1.0;
}

void TestTutorialClock::rateRejections()
{
    QFETCH(double, rate);
    QFETCH(bool, warned);
    QFETCH(double, stored);
    RecordingClock clock;
    QSignalSpy changed(&clock, &AnimationWidget::sigPlaybackRateChanged);
    ZorLogCapture log;
    clock.setPlaybackRate(rate);
    QCOMPARE(log.count(QStringLiteral("[AnimationWidget::setPlaybackRate] Expected a finite rate in [0.1, 10]")),
             warned ? 1 : 0);
    QCOMPARE(clock.playbackRate(), stored);
    QCOMPARE(changed.count(), stored == 1.0 ? 0 : 1);
}

void TestTutorialClock::stepNames()
{
    RecordingClock clock;
    QSignalSpy steps(&clock, &AnimationWidget::sigStepsChanged);
    clock.setTimeline(1000, {0, 400, 700}, kThreeNames);
    QCOMPARE(steps.count(), 1);
    clock.setStepNames({QStringLiteral("one")});
    clock.setStepNames(kThreeNames);
    QCOMPARE(steps.count(), 1);
    clock.setStepNames({QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")});
    QCOMPARE(steps.count(), 2);
    QCOMPARE(clock.stepName(2), QStringLiteral("B"));
    QCOMPARE(clock.stepName(4), QString());
    QCOMPARE(clock.stepStartTime(3), 700);
}

void TestTutorialClock::pauseFromStoppedThenPlay()
{
    RecordingClock clock;
    clock.setTimeline(1000, {0}, {QStringLiteral("only")});
    clock.seek(300);
    clock.pause();
    QCOMPARE(clock.playbackState(), AnimationWidget::Paused);
    clock.play();
    QCOMPARE(clock.playbackState(), AnimationWidget::Playing);
    QCOMPARE(clock.currentTime(), 300);
    clock.stop();
    QCOMPARE(clock.currentTime(), 0);
    QCOMPARE(clock.playbackState(), AnimationWidget::Stopped);
}

void TestTutorialClock::shorterTimelineLeavesIdlePlayingClock()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(1000, {0}, {QStringLiteral("only")});
    clock.seek(800);
    clock.play();
    QSignalSpy looped(&clock, &AnimationWidget::sigLooped);
    QSignalSpy finished(&clock, &AnimationWidget::sigFinished);
    clock.setTimeline(500, {0}, {QStringLiteral("only")});
    QCOMPARE(clock.currentTime(), 500);
    QCOMPARE(clock.playbackState(), AnimationWidget::Playing);
    QCOMPARE(clock.clock()->state(), QAbstractAnimation::Stopped);
    // A pause: a clock past its new end neither loops nor finishes.
    zorTestPause(50);
    QCOMPARE(looped.count() + finished.count(), 0);
    clock.seek(100);
    QCOMPARE(clock.clock()->state(), QAbstractAnimation::Running);
}

void TestTutorialClock::loopingEmitsOnlyLooped()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(60, {0}, {QStringLiteral("only")});
    QSignalSpy finished(&clock, &AnimationWidget::sigFinished);
    QSignalSpy looped(&clock, &AnimationWidget::sigLooped);
    clock.play();
    QVERIFY(looped.wait(zorTestCeiling(2000)));
    QVERIFY(looped.wait(zorTestCeiling(2000)));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(clock.playbackState(), AnimationWidget::Playing);
}

void TestTutorialClock::finishingStopsBeforeFinished()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(60, {0, 30}, {QStringLiteral("a"), QStringLiteral("b")});
    clock.setLooping(false);
    SignalLog log(&clock);
    QSignalSpy finished(&clock, &AnimationWidget::sigFinished);
    clock.play();
    QVERIFY(finished.wait(zorTestCeiling(2000)));
    QCOMPARE(log.names, (QStringList{QStringLiteral("state1"), QStringLiteral("step2"), QStringLiteral("state0"),
                                     QStringLiteral("finished")}));
    QCOMPARE(clock.currentTime(), 60);
}

void TestTutorialClock::subMillisecondMovesAreDrawnNotAnnounced()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(1000, {0}, {QStringLiteral("only")});
    clock.setPlaybackRate(0.1);
    clock.play();
    QVariantAnimation *driver = clock.clock();
    driver->pause();
    QSignalSpy position(&clock, &AnimationWidget::sigPositionChanged);
    driver->setCurrentTime(104);
    QCOMPARE(position.count(), 1);
    QCOMPARE(clock.frames.last(), 10.4);
    driver->setCurrentTime(107);
    QCOMPARE(clock.frames.last(), 10.7);
    QCOMPARE(position.count(), 1);
    QCOMPARE(clock.currentTime(), 10);
}

void TestTutorialClock::hidingFreezesThePicture()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(5000, {0}, {QStringLiteral("only")});
    clock.play();
    ZOR_TRY_VERIFY(clock.currentTime() > 0);
    clock.hide();
    const int frozen = clock.currentTime();
    // A pause: a hidden clock's time stands still.
    zorTestPause(80);
    QCOMPARE(clock.currentTime(), frozen);
    QCOMPARE(clock.playbackState(), AnimationWidget::Playing);
    clock.show();
    ZOR_TRY_VERIFY(clock.currentTime() > frozen);
    QVERIFY(clock.currentTime() < frozen + 2000);
}

void TestTutorialClock::disablingPausesTheMotion()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(5000, {0}, {QStringLiteral("only")});
    clock.play();
    clock.setEnabled(false);
    QCOMPARE(clock.clock()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(clock.playbackState(), AnimationWidget::Playing);
    clock.setEnabled(true);
    QCOMPARE(clock.clock()->state(), QAbstractAnimation::Running);
}

void TestTutorialClock::rateTwoHalvesTheRun()
{
    RecordingClock clock;
    clock.show();
    clock.setTimeline(400, {0}, {QStringLiteral("only")});
    clock.setLooping(false);
    clock.setPlaybackRate(2);
    QSignalSpy finished(&clock, &AnimationWidget::sigFinished);
    QElapsedTimer elapsed;
    elapsed.start();
    clock.play();
    QCOMPARE(clock.clock()->duration(), 200);
    QVERIFY(finished.wait(zorTestCeiling(3000)));
    // Loose bounds: the run shares the machine, so only the upper one
    // stretches with it.
    QVERIFY2(elapsed.elapsed() >= 150 && elapsed.elapsed() < zorTestCeiling(1500), qPrintable(QString::number(elapsed.elapsed())));
    // Re-timing mid-run keeps the position and stretches only the rest.
    clock.seek(100);
    clock.play();
    clock.setPlaybackRate(0.5);
    QCOMPARE(clock.currentTime(), 100);
    QVERIFY(qAbs(clock.clock()->duration() - 600) <= 30);
}

QTEST_MAIN(TestTutorialClock)
#include "test_tutorialclock.moc"
