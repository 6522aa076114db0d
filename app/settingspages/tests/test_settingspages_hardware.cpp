// The hardware acceleration switch over the real store: the boxes around
// the encoder self test, which runs off the GUI thread with a time limit.

#include "confwidgethardware.h"
#include "settingspagestestsupport.h"
#include "zormsgbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace SettingsPagesTest;

namespace {

const QString kKey = QStringLiteral("EnableHardwareAcceleration");

// Answers the boxes that come, in order: each step waits for a box whose
// text holds its words and presses its button (1 confirm, 0 cancel, -1
// press "Test" twice).
class BoxScript : public QObject
{
public:
    struct Step {
        QString words;
        int button;
    };
    explicit BoxScript(QList<Step> steps)
        : mSteps(std::move(steps))
    {
        mTimer.setInterval(10);
        connect(&mTimer, &QTimer::timeout, this, &BoxScript::poll);
        mTimer.start();
    }
    bool finished() const { return mSteps.isEmpty(); }

private:
    void poll()
    {
        auto *box = qobject_cast<ZorMsgBox *>(QApplication::activeModalWidget());
        if (mSteps.isEmpty() || !box || !box->isVisible() || box == mLast)
            return;
        QString text;
        for (const QLabel *label : box->findChildren<QLabel *>())
            text += label->text();
        if (!text.contains(mSteps.first().words))
            return;
        const int button = mSteps.takeFirst().button;
        mLast = box;
        if (button < 0) {
            emit box->button(ZorMsgBox::Confirm)->clicked();
            emit box->button(ZorMsgBox::Confirm)->clicked();
        } else {
            box->button(button == 1 ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
        }
    }

    QList<Step> mSteps;
    QTimer mTimer;
    QPointer<ZorMsgBox> mLast;
};

} // namespace

Q_DECLARE_METATYPE(BoxScript::Step)

namespace {

const QString kAsk = QStringLiteral("needs to test");
const QString kAvailable = QStringLiteral("is available on this computer");
const QString kNotAvailable = QStringLiteral("is not available on this computer");
const QString kAnyway = QStringLiteral("has not been tested");

} // namespace

class TestSettingsPagesHardware : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void enabling_data();
    void enabling();
    void uncheckingAsksNothing();
    void guiAnswersDuringTheTest();
    void overrunningTestCountsAsFailed();

private:
    ConfWidgetHardwareAcceleration *row();

    QTemporaryDir m_dir;
    std::atomic<int> m_runs{0};
};

void TestSettingsPagesHardware::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsPagesHardware::init()
{
    ConfStorage::instance()->set(kKey, false);
    m_runs = 0;
    ConfWidgetHardwareAcceleration::testLimitMs = zorTestCeiling(30000);
}

ConfWidgetHardwareAcceleration *TestSettingsPagesHardware::row()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Screenshot"));
    return window ? rowFor<ConfWidgetHardwareAcceleration>(window, kKey) : nullptr;
}

void TestSettingsPagesHardware::enabling_data()
{
    QTest::addColumn<bool>("testPasses");
    QTest::addColumn<QList<BoxScript::Step>>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("runs");
    QTest::newRow("pass, OK") << true << QList<BoxScript::Step>{{kAsk, 1}, {kAvailable, 1}} << true << 1;
    QTest::newRow("fail, Keep Disabled") << false << QList<BoxScript::Step>{{kAsk, 1}, {kNotAvailable, 0}} << false
                                         << 1;
    QTest::newRow("fail, Enable Anyway") << false << QList<BoxScript::Step>{{kAsk, 1}, {kNotAvailable, 1}} << true
                                         << 1;
    QTest::newRow("Skip, Cancel") << true << QList<BoxScript::Step>{{kAsk, 0}, {kAnyway, 0}} << false << 0;
    QTest::newRow("Skip, Enable Anyway") << true << QList<BoxScript::Step>{{kAsk, 0}, {kAnyway, 1}} << true << 0;
    QTest::newRow("Test twice runs once") << true << QList<BoxScript::Step>{{kAsk, -1}, {kAvailable, 1}} << true << 1;
}

void TestSettingsPagesHardware::enabling()
{
    QFETCH(bool, testPasses);
    QFETCH(QList<BoxScript::Step>, steps);
    QFETCH(bool, enabled);
    QFETCH(int, runs);
    ConfWidgetHardwareAcceleration::selfTest = [this, testPasses] {
        ++m_runs;
        return testPasses;
    };
    ConfWidgetHardwareAcceleration *editor = row();
    QVERIFY(editor);
    BoxScript script(steps);
    editor->checkBox()->click();
    QVERIFY(script.finished());
    QCOMPARE(ConfStorage::instance()->get<bool>(kKey), enabled);
    QCOMPARE(editor->checkBox()->isChecked(), enabled);
    QCOMPARE(int(m_runs), runs);
}

void TestSettingsPagesHardware::uncheckingAsksNothing()
{
    ConfStorage::instance()->set(kKey, true);
    ConfWidgetHardwareAcceleration *editor = row();
    QVERIFY(editor && editor->checkBox()->isChecked());
    editor->checkBox()->click();
    QVERIFY(!ConfStorage::instance()->get<bool>(kKey));
    QVERIFY(!editor->checkBox()->isChecked());
}

// The test waits for a tick of the GUI thread: it passes only when the GUI
// thread is free while the test runs.
void TestSettingsPagesHardware::guiAnswersDuringTheTest()
{
    bool ticked = false;
    QSemaphore tickSeen;
    ConfWidgetHardwareAcceleration::selfTest = [&tickSeen] {
        return tickSeen.tryAcquire(1, zorTestCeiling(kZorTestWaitMs));
    };
    ConfWidgetHardwareAcceleration *editor = row();
    QVERIFY(editor);
    BoxScript script({{kAsk, 1}, {kAvailable, 1}});
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&ticked, &tickSeen] {
        auto *box = qobject_cast<ZorMsgBox *>(QApplication::activeModalWidget());
        if (!ticked && box && !box->button(ZorMsgBox::Confirm)->isEnabled()
            && box->button(ZorMsgBox::Confirm)->text() == QStringLiteral("Testing...")) {
            ticked = true;
            tickSeen.release();
        }
    });
    tick.start(20);
    editor->checkBox()->click();
    QVERIFY(script.finished());
    QVERIFY(ticked);
    QVERIFY(ConfStorage::instance()->get<bool>(kKey));
}

void TestSettingsPagesHardware::overrunningTestCountsAsFailed()
{
    ConfWidgetHardwareAcceleration::testLimitMs = 100;
    // The self test runs until the row has given up on it.
    QSemaphore running;
    QSemaphore release;
    QPointer<QThread> worker;
    ConfWidgetHardwareAcceleration::selfTest = [&running, &release, &worker] {
        worker = QThread::currentThread();
        running.release();
        release.tryAcquire(1, zorTestCeiling(kZorTestWaitMs));
        return true;
    };
    ConfWidgetHardwareAcceleration *editor = row();
    QVERIFY(editor);
    BoxScript script({{kAsk, 1}, {kNotAvailable, 0}});
    editor->checkBox()->click();
    QVERIFY(script.finished());
    QVERIFY(!ConfStorage::instance()->get<bool>(kKey));
    // The overrun test ends unseen, and its thread goes with it.
    QVERIFY(running.tryAcquire(1, zorTestCeiling(kZorTestWaitMs)));
    release.release();
    ZOR_TRY_VERIFY(worker.isNull());
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesHardware)

#include "test_settingspages_hardware.moc"
