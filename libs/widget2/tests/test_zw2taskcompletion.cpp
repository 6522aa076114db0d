// The task card's state transitions, driven on the animation's own clock.

#include "zw2taskcompletion.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <limits>

using namespace ZorWidget2;

class TestTaskCompletion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void newCompletedCardJumps();
    void celebrationRun();
    void fullRunPassesTheCelebration();
    void backToDoIn100ms();
    void sameStateWithoutAnimationSnaps();
    void pausedTransitionHolds();
    void disablingJumpsToTarget();
    void positionClamped_data();
    void positionClamped();
    void namesWrapAndGrow();
};

void TestTaskCompletion::init()
{
    ThemeControl::instance()->setAnimationEnable(true);
}

void TestTaskCompletion::newCompletedCardJumps()
{
    TaskCompletion card(QStringLiteral("Pin a capture"), TaskCompletion::State::Completed);
    QCOMPARE(card.visualPosition(), 2.0);
    QCOMPARE(card.displayedState(), TaskCompletion::State::Completed);
}

void TestTaskCompletion::celebrationRun()
{
    TaskCompletion card(QStringLiteral("Pin a capture"));
    card.show();
    card.setState(TaskCompletion::State::Celebrating);
    QPropertyAnimation *run = card.transition();
    QCOMPARE(run->duration(), 720);
    run->setCurrentTime(259);
    QCOMPARE(card.displayedState(), TaskCompletion::State::Incomplete);
    run->setCurrentTime(260);
    QCOMPARE(card.displayedState(), TaskCompletion::State::Celebrating);
    run->setCurrentTime(720);
    QCOMPARE(card.visualPosition(), 1.0);
    QCOMPARE(card.displayedState(), TaskCompletion::State::Celebrating);
}

void TestTaskCompletion::fullRunPassesTheCelebration()
{
    TaskCompletion card(QStringLiteral("Pin a capture"));
    card.show();
    QSignalSpy changed(&card, &TaskCompletion::sigStateChanged);
    card.setState(TaskCompletion::State::Completed, true);
    QCOMPARE(changed.count(), 1);
    QPropertyAnimation *run = card.transition();
    QCOMPARE(run->duration(), 1040);
    run->setCurrentTime(720);
    QVERIFY(qAbs(card.visualPosition() - 1.0) < 1e-9);
    run->setCurrentTime(1040);
    QCOMPARE(card.visualPosition(), 2.0);
    QCOMPARE(card.displayedState(), TaskCompletion::State::Completed);
    QCOMPARE(changed.count(), 1);
}

void TestTaskCompletion::backToDoIn100ms()
{
    TaskCompletion card(QStringLiteral("Pin a capture"), TaskCompletion::State::Completed);
    card.show();
    card.setState(TaskCompletion::State::Incomplete);
    QCOMPARE(card.transition()->duration(), 100);
    card.transition()->setCurrentTime(100);
    QCOMPARE(card.visualPosition(), 0.0);
}

void TestTaskCompletion::sameStateWithoutAnimationSnaps()
{
    TaskCompletion card(QStringLiteral("Pin a capture"));
    card.show();
    card.setState(TaskCompletion::State::Completed);
    card.transition()->setCurrentTime(300);
    QSignalSpy changed(&card, &TaskCompletion::sigStateChanged);
    card.setState(TaskCompletion::State::Completed, false);
    QCOMPARE(card.visualPosition(), 2.0);
    QCOMPARE(card.transition()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(changed.count(), 0);
}

void TestTaskCompletion::pausedTransitionHolds()
{
    TaskCompletion card(QStringLiteral("Pin a capture"));
    card.show();
    card.setTransitionPaused(true);
    card.setState(TaskCompletion::State::Celebrating);
    QCOMPARE(card.transition()->state(), QAbstractAnimation::Paused);
    card.setTransitionPaused(false);
    QCOMPARE(card.transition()->state(), QAbstractAnimation::Running);
}

void TestTaskCompletion::disablingJumpsToTarget()
{
    TaskCompletion card(QStringLiteral("Pin a capture"));
    card.show();
    card.setState(TaskCompletion::State::Completed);
    card.transition()->setCurrentTime(200);
    card.setEnabled(false);
    QCOMPARE(card.visualPosition(), 2.0);
    card.setState(TaskCompletion::State::Incomplete);
    QCOMPARE(card.visualPosition(), 0.0);
}

void TestTaskCompletion::positionClamped_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("stored");
    QTest::newRow("5") << 5.0 << 2.0;
    QTest::newRow("-1") << -1.0 << 0.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("1.5") << 1.5 << 1.5;
}

void TestTaskCompletion::positionClamped()
{
    QFETCH(double, position);
    QFETCH(double, stored);
    TaskCompletion card(QStringLiteral("Pin a capture"), TaskCompletion::State::Celebrating);
    card.setVisualPosition(position);
    QCOMPARE(card.visualPosition(), stored);
}

void TestTaskCompletion::namesWrapAndGrow()
{
    TaskCompletion card(QStringLiteral("Short"));
    const int oneLine = card.heightForWidth(card.width());
    card.setTaskName(QStringLiteral("First line\nSecond line"));
    QVERIFY(card.heightForWidth(card.width()) > oneLine);
    card.setTaskName(QString(200, QLatin1Char('w')));
    QVERIFY(card.height() > oneLine);
}

ZW2_TEST_MAIN(TestTaskCompletion)
#include "test_zw2taskcompletion.moc"
