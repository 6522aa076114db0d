// The screenshot command over a capture port that records what it is asked:
// every outcome, the permission and guard checks, the recording questions,
// the re-entrancy guard and the window hand-over.

#include "longshotwidget.h"
#include "screenplaybackwindow.h"
#include "screenrecordwindow.h"
#include "zorbel.h"
#include "zorcaptureport.h"

#include "screencaptureprotection.h"
#include "zorcountdowndialog.h"
#include "zorbelactionmanage.h"
#include "zorlocalstorage.h"
#include "zorpermissions.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList gLog;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    gLog << message;
}

QStringList finishLines()
{
    QStringList lines;
    for (const QString &line : gLog) {
        if (line.startsWith("[Zorbel::screenShot] Screenshot response finished"))
            lines << line.section("success=", 1);
    }
    return lines;
}

// Counts the mouse events a capture view receives.
class MouseRecorder : public QObject
{
public:
    QStringList events;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            events << "press";
        else if (event->type() == QEvent::MouseMove)
            events << "move";
        else if (event->type() == QEvent::MouseButtonRelease)
            events << "release";
        return false;
    }
};

class FakePort : public ZorCapturePort
{
public:
    QStringList calls;
    bool screenImages = true;
    bool destroyOnShow = false;
    bool destroyOnRefresh = false;
    QuickShotParams params;
    int action = -1;
    QPointer<QWidget> lastWindow;
    MouseRecorder mouse;
    QRect shotRect;
    double ratio = 0;

    void runBeforeCapture() override { calls << "runBeforeCapture"; }
    void prepareScreenShotBgLayer() override { calls << "prepare"; }
    QWidget *createShotWindow() override
    {
        calls << "create";
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(50, 50);
        if (destroyOnShow)
            QTimer::singleShot(0, window, [window] { delete window; });
        lastWindow = window;
        window->installEventFilter(&mouse);
        return window;
    }
    bool hasAllScreenImages(QWidget *) const override { return screenImages; }
    void setQuickShotParams(QWidget *, const QuickShotParams &p) override
    {
        calls << "params";
        params = p;
    }
    void refreshScreenShot(QWidget *window) override
    {
        calls << "refresh";
        if (destroyOnRefresh)
            delete window;
    }
    QList<quint64> windowIds(QWidget *) const override { return {}; }
    void setAfterSelectAction(QWidget *, int a) override { action = a; }
    QWidget *shotView(QWidget *window) const override { return window; }
    QWidget *getScreenShotView(QWidget *window, const QPoint &) const override { return window; }
    QuickShotParams quickShotParams(QWidget *) const override { return params; }
    void setQuickShotEndPos(QWidget *, const QPoint &pos) override { params.endPos = pos; }
    void exitShot(QWidget *window) override
    {
        calls << "exitShot";
        window->close();
    }
    void setShotScreenRect(QWidget *, const QRect &rect) override { shotRect = rect; }
    void setShotRectRatio(QWidget *, double r) override { ratio = r; }
    bool switchSelectModeFromShortcut(QWidget *) override { return true; }
    void pinToScreen(QWidget *) override { calls << "pinToScreen"; }
    void directScreenShot(const QRect &rect, int a) override
    {
        calls << QStringLiteral("direct %1,%2 %3x%4 action=%5")
                     .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).arg(a);
    }
    void directScreenShotAndSaveTo(const QRect &, const QString &) override { calls << "directSave"; }
    QRect historyShotRect(int) const override { return QRect(); }
    QRect historyShotDeviceRect(int) const override { return QRect(); }
};

class FakeRecorder : public ScreenRecordWindow
{
public:
    bool recording = false;
    bool paused = false;
    QStringList calls;
    QWidget *window() override { return nullptr; }
    bool isRecording() const override { return recording; }
    bool isPause() const override { return paused; }
    void pauseRecord(bool pause) override
    {
        paused = pause;
        calls << (pause ? "pause" : "resume");
    }
    void setRecording(bool on) override
    {
        recording = on;
        calls << (on ? "start" : "stop");
    }
    void setShotDeviceRect(const QRect &) override {}
    void setPathVars(const QMap<QString, QString> &) override {}
};

class FakePlayback : public ScreenPlaybackWindow
{
public:
    bool isExporting() const override { return true; }
};

class FakeLongShot : public LongShotWidget
{
public:
    QWidget widget;
    QWidget *window() override { return &widget; }
    void setShotDeviceRect(const QRect &) override {}
    void setPathVars(const QMap<QString, QString> &) override {}
    void pinToScreen() override {}
    bool execShortcut(const QKeySequence &key, bool) override
    {
        offered.append(key);
        return key == QKeySequence(QStringLiteral("Alt+1"));
    }
    QList<QKeySequence> offered;
};

} // namespace

class TestZorbelScreenShot : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void permissionOutcomes_data();
    void permissionOutcomes();
    void opensAndHandsOverTheSession();
    void refusals();
    void vanishingWindows();
    void recordingQuestions_data();
    void recordingQuestions();
    void nestedCallsAreSilent();
    void hiddenWindowIsStillTheOpenCapture();
    void delayedCapturesReplaceEachOther();
    void directCapturesRefuseInvalidRectangles();
    void countdownCaptureAppliesItsPreset();
    void gestures_data();
    void gestures();

private:
    QTemporaryDir m_dir;
    FakePort m_port;
    QList<QList<int>> m_dialogs;
    qint64 m_now = 0;
    ScreenCaptureProtection m_guard{nullptr, [this] { return m_now; }};
};

void TestZorbelScreenShot::initTestCase()
{
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    Zorbel::instance()->setCapturePort(&m_port);
    Zorbel::instance()->setCaptureGuard(&m_guard);
    Zorbel::instance()->setPermissionDialog([this](QList<int> kinds) { m_dialogs << kinds; });
}

void TestZorbelScreenShot::init()
{
    gLog.clear();
    m_dialogs.clear();
    m_now += 3600000; // past any cool-down of the case before
    m_port.calls.clear();
    m_port.screenImages = true;
    m_port.destroyOnShow = m_port.destroyOnRefresh = false;
    m_port.action = -1;
    Zorbel::instance()->setPermissionProvider([](int, bool) { return 3; });
    qInstallMessageHandler(&collect);
}

void TestZorbelScreenShot::cleanup()
{
    qInstallMessageHandler(nullptr);
    if (QWidget *window = Zorbel::instance()->getScreenShotWindow())
        delete window;
    QVERIFY(!Zorbel::instance()->getScreenShotWindow());
}

void TestZorbelScreenShot::permissionOutcomes_data()
{
    QTest::addColumn<bool>("fromScript");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("accessibility");
    QTest::addColumn<bool>("guardCoolsDown");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QList<int>>("dialog");
    QTest::newRow("screen denied, prompting") << false << 2 << 3 << false << "Screen capture permission denied"
                                              << QList<int>{ScreenRecording, Accessibility};
    QTest::newRow("screen denied, script") << true << 2 << 3 << false << "screen capture permission unavailable"
                                           << QList<int>{};
    QTest::newRow("guard cools down") << false << 3 << 3 << true << "screen permission check entered cooldown"
                                      << QList<int>{};
    QTest::newRow("accessibility denied, script") << true << 3 << 2 << false << "accessibility permission unavailable"
                                                  << QList<int>{};
    QTest::newRow("accessibility denied, prompting") << false << 3 << 2 << false << "accessibility permission denied"
                                                     << QList<int>{Accessibility};
}

void TestZorbelScreenShot::permissionOutcomes()
{
    QFETCH(bool, fromScript);
    QFETCH(int, screen);
    QFETCH(int, accessibility);
    QFETCH(bool, guardCoolsDown);
    QFETCH(QString, detail);
    QFETCH(QList<int>, dialog);
    QList<bool> prompts;
    Zorbel::instance()->setPermissionProvider([&](int kind, bool prompt) {
        prompts << prompt;
        if (kind == ScreenRecording && guardCoolsDown)
            m_guard.setSuspended(ScreenCaptureProtection::SystemSleeping, true);
        return kind == ScreenRecording ? screen : accessibility;
    });
    if (fromScript)
        Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    const bool result = Zorbel::instance()->screenShotAndPin();
    if (fromScript)
        Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    m_guard.setSuspended(ScreenCaptureProtection::SystemSleeping, false);

    QVERIFY(!result);
    QVERIFY(!finishLines().isEmpty());
    QCOMPARE(finishLines(), QStringList{"false detail=" + detail});
    QCOMPARE(m_dialogs, dialog.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{dialog});
    QVERIFY(!prompts.isEmpty());
    for (bool prompt : prompts)
        QCOMPARE(prompt, !fromScript);
    QVERIFY(!m_port.calls.contains("create"));
}

void TestZorbelScreenShot::opensAndHandsOverTheSession()
{
    QuickShotParams params;
    params.isQuickShot = true;
    params.mouseButton = Qt::LeftButton;
    params.startPos = QPoint(5, 6);
    Zorbel::instance()->beginTrigger(Zorbel::TriggerGlobalAction);
    QVERIFY(Zorbel::instance()->screenShot(2, &params));
    Zorbel::instance()->endTrigger(Zorbel::TriggerGlobalAction);

    QVERIFY(gLog.contains("[Zorbel::screenShot] Screenshot response started globalHotkey=true quickShot=true "
                          "afterSelectAction=2"));
    QCOMPARE(finishLines(), QStringList{"true detail=screenshot window displayed"});
    QStringList stages;
    for (const QString &line : gLog) {
        if (line.startsWith("[Zorbel::screenShot] Stage reached stage="))
            stages << line.section('=', 1);
    }
    QCOMPARE(stages, (QStringList{"prechecksComplete", "beforeCaptureComplete", "screenBackgroundAndWindowInitialized",
                                  "screenShotViewRefreshed", "screenShotWindowDisplayed"}));
    // Once shown, the capture tells where its time went, step by step.
    QStringList steps;
    for (const QString &line : gLog) {
        if (line.startsWith("[Zorbel::screenShot] Step times ms: ")) {
            for (QString part : line.section(": ", 1).split(", "))
                steps << part.remove(QRegularExpression(" \\(.*\\)")).section(' ', 0, -2);
        }
    }
    QCOMPARE(steps, (QStringList{"leaving windows", "screens", "grab and window", "view", "first frame", "after",
                                 "total"}));
    QCOMPARE(m_port.calls, (QStringList{"runBeforeCapture", "prepare", "create", "params", "refresh"}));
    QCOMPARE(m_port.params.startPos, QPoint(5, 6));
    QCOMPARE(m_port.action, 2);
    QWidget *window = Zorbel::instance()->getScreenShotWindow();
    QVERIFY(window && window->isVisible());

    // The script slots reach the open session.
    QVERIFY(Zorbel::instance()->setScreenShotRect(10, 20, 300, 200));
    QCOMPARE(m_port.shotRect, QRect(10, 20, 300, 200));
    QVERIFY(Zorbel::instance()->setScreenShotRectRadius(1.5));
    QCOMPARE(m_port.ratio, 1.5);
    QVERIFY(Zorbel::instance()->switchScreenshotMode());
    QCOMPARE(Zorbel::instance()->pinFromClipBoard(), 1);
    QVERIFY(m_port.calls.contains("pinToScreen"));

    // A second command leaves the visible session alone.
    gLog.clear();
    QVERIFY(!Zorbel::instance()->screenShotAndCopy());
    QCOMPARE(finishLines(), QStringList{"false detail=ScreenShotWindow is already exist"});
    QCOMPARE(Zorbel::instance()->getScreenShotWindow(), window);

    window->close();
    ZOR_TRY_VERIFY(!Zorbel::instance()->getScreenShotWindow());
    QVERIFY(!Zorbel::instance()->setScreenShotRect(0, 0, 1, 1));
    QVERIFY(!Zorbel::instance()->switchScreenshotMode());
}

void TestZorbelScreenShot::refusals()
{
    // A locked screen refuses without a word.
    m_guard.setSuspended(ScreenCaptureProtection::ScreenLocked, true);
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    m_guard.setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    QVERIFY(gLog.filter("[Zorbel::screenShot]").isEmpty());
    m_now += 3600000;

    // Without a capture session nothing opens, and the log says why.
    Zorbel::instance()->setCapturePort(nullptr);
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    Zorbel::instance()->setCapturePort(&m_port);
    QVERIFY(gLog.contains("[Zorbel::screenShot] No capture session registered, nothing to open"));
    QCOMPARE(finishLines(), QStringList{"false detail=screen capture protection activated"});

    // A screen that could not be grabbed ends the half-built session.
    m_port.screenImages = false;
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    QVERIFY(!finishLines().isEmpty());
    QCOMPARE(finishLines().last(), QStringLiteral("false detail=screen capture protection activated"));
    QVERIFY(m_port.calls.contains("exitShot"));
    ZOR_TRY_VERIFY(!Zorbel::instance()->getScreenShotWindow());
    m_port.screenImages = true;

    {
        FakePlayback playback;
        QVERIFY(!Zorbel::instance()->screenShotAndEdit());
        QVERIFY(!finishLines().isEmpty());
        QCOMPARE(finishLines().last(), QStringLiteral("false detail=screen playback is exporting"));
    }

    FakeLongShot *longShot = new FakeLongShot;
    LongShotWidget::registerFactory([longShot](const QRect &) { return longShot; });
    Zorbel::instance()->longScreenShot(QRect(0, 0, 100, 100));
    QVERIFY(Zorbel::instance()->hasLongShotWidget());
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    QVERIFY(!finishLines().isEmpty());
    QCOMPARE(finishLines().last(), QStringLiteral("false detail=long screenshot widget is active"));
    // Global hot keys go to the open long screenshot's own shortcuts first.
    QVERIFY(Zorbel::instance()->offerKeyToLongShot(QKeySequence(QStringLiteral("Alt+1"))));
    QVERIFY(!Zorbel::instance()->offerKeyToLongShot(QKeySequence(QStringLiteral("Meta+1"))));
    QCOMPARE(longShot->offered.size(), 2);
    QSignalSpy used(Zorbel::instance(), &Zorbel::sigFeatureUsed);
    delete longShot;
    QVERIFY(!Zorbel::instance()->hasLongShotWidget());
    QVERIFY(!Zorbel::instance()->offerKeyToLongShot(QKeySequence(QStringLiteral("Alt+1"))));
    QCOMPARE(used.count(), 1);
    QCOMPARE(used.at(0).at(0).toInt(), 1);
    LongShotWidget::registerFactory(nullptr);
    QVERIFY(!m_port.calls.contains("create") || m_port.calls.count("create") == 1);
}

void TestZorbelScreenShot::vanishingWindows()
{
    m_port.destroyOnShow = true;
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    QVERIFY(!finishLines().isEmpty());
    // The window is made ready before it is shown: it goes while shown.
    QCOMPARE(finishLines().last(), QStringLiteral("false detail=screenshot window destroyed while shown"));
    QVERIFY(gLog.contains("[Zorbel::screenShot] ScreenShotWindow was destroyed while it was shown"));
    m_port.destroyOnShow = false;

    m_port.destroyOnRefresh = true;
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    QVERIFY(!finishLines().isEmpty());
    QCOMPARE(finishLines().last(), QStringLiteral("false detail=screenshot window destroyed during refresh"));
    QVERIFY(!Zorbel::instance()->getScreenShotWindow());
}

void TestZorbelScreenShot::recordingQuestions_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("wasPaused");
    QTest::addColumn<bool>("noAskStored");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("noAskAfter");
    QTest::newRow("running, don't ask") << true << false << true << false << false << "" << QStringList{"stop"} << true;
    QTest::newRow("running, confirm") << true << false << false << true << false << "Stop Recording"
                                      << QStringList{"pause", "stop"} << false;
    QTest::newRow("running, confirm and tick") << true << false << false << true << true << "Stop Recording"
                                               << QStringList{"pause", "stop"} << true;
    // Declining keeps asking, even with the box ticked.
    QTest::newRow("running, cancel and tick") << true << false << false << false << true << "Stop Recording"
                                              << QStringList{"pause", "resume"} << false;
    QTest::newRow("paused, cancel") << true << true << false << false << false << "Stop Recording" << QStringList{}
                                    << false;
    QTest::newRow("prepared, don't ask") << false << false << true << false << false << "" << QStringList{"start"}
                                         << true;
    QTest::newRow("prepared, confirm and tick") << false << false << false << true << true << "Start Recording"
                                                << QStringList{"start"} << true;
    QTest::newRow("prepared, cancel") << false << false << false << false << true << "Start Recording" << QStringList{}
                                      << false;
}

void TestZorbelScreenShot::recordingQuestions()
{
    QFETCH(bool, recording);
    QFETCH(bool, wasPaused);
    QFETCH(bool, noAskStored);
    QFETCH(bool, confirm);
    QFETCH(bool, tick);
    QFETCH(QString, asked);
    QFETCH(QStringList, calls);
    QFETCH(bool, noAskAfter);
    const QString key = recording ? "Recording.ScreenshotNoAskAgain" : "Recording.StartRecordingNoAskAgain";
    LocalStorage.set(key, noAskStored);
    FakeRecorder recorder;
    recorder.recording = recording;
    recorder.paused = wasPaused;
    QString title;
    Zorbel::instance()->setAsker([&](const ZorQuestion &question) {
        title = question.title;
        return ZorAnswer{confirm, tick};
    });
    QVERIFY(Zorbel::instance()->screenShotAndEdit());
    Zorbel::instance()->setAsker(&AskWithMsgBox);
    QCOMPARE(finishLines(), QStringList{"true detail=handled existing screen recording window"});
    QCOMPARE(title, asked);
    QCOMPARE(recorder.calls, calls);
    QCOMPARE(LocalStorage.get(key, false).toBool(), noAskAfter);
    QVERIFY(!Zorbel::instance()->getScreenShotWindow());
    LocalStorage.remove(key);
}

void TestZorbelScreenShot::nestedCallsAreSilent()
{
    FakeRecorder recorder;
    recorder.recording = true;
    bool nested = true;
    Zorbel::instance()->setAsker([&](const ZorQuestion &) {
        nested = Zorbel::instance()->screenShotAndCopy();
        return ZorAnswer{false, false};
    });
    QVERIFY(Zorbel::instance()->screenShotAndEdit());
    Zorbel::instance()->setAsker(&AskWithMsgBox);
    QVERIFY(!nested);
    QCOMPARE(gLog.filter("Screenshot response started").size(), 1);
    QCOMPARE(finishLines().size(), 1);
}

// Off the screen while its session runs (a regrab, a long screenshot
// starting), the window is still the open capture: a second command opens
// none and deletes nothing (the window serves every capture); once its
// session ends, the next command opens one.
void TestZorbelScreenShot::hiddenWindowIsStillTheOpenCapture()
{
    QVERIFY(Zorbel::instance()->screenShotAndEdit());
    QPointer<QWidget> open = Zorbel::instance()->getScreenShotWindow();
    open->setAttribute(Qt::WA_DeleteOnClose, false);
    open->hide();
    m_port.calls.clear();
    gLog.clear();
    QVERIFY(!Zorbel::instance()->screenShotAndEdit());
    QCOMPARE(finishLines(), QStringList{"false detail=ScreenShotWindow is already exist"});
    QVERIFY2(!m_port.calls.contains("create"), qPrintable(m_port.calls.join(", ")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(open);
    QCOMPARE(Zorbel::instance()->getScreenShotWindow(), open.data());
    QVERIFY(Zorbel::instance()->setScreenShotRect(1, 2, 3, 4));

    Q_EMIT m_port.sigShotWindowClosed(open);
    QVERIFY(!Zorbel::instance()->getScreenShotWindow());
    QVERIFY(Zorbel::instance()->screenShotAndEdit());
    QWidget *next = Zorbel::instance()->getScreenShotWindow();
    QVERIFY(next && next != open);
    delete open.data();
    QCOMPARE(Zorbel::instance()->getScreenShotWindow(), next);
}

void TestZorbelScreenShot::delayedCapturesReplaceEachOther()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Zorbel::instance()->delayScreenShot(0.1, true, 10, 20, 1, 300, 200, 0, 0));
    QVERIFY(Zorbel::instance()->delayScreenShot(0.3, true, 30, 40, 1, 120, 80, 0, 2.0));
    ZOR_TRY_VERIFY(Zorbel::instance()->getScreenShotWindow());
    QVERIFY(clock.elapsed() >= 290);
    // A pause: the replaced capture opens no second window.
    zorTestPause(100);
    QCOMPARE(m_port.calls.count("create"), 1);
    QCOMPARE(m_port.shotRect, QRect(30, 40, 120, 80));
    QCOMPARE(m_port.ratio, 2.0);
    QCOMPARE(m_port.action, 0);
}

void TestZorbelScreenShot::directCapturesRefuseInvalidRectangles()
{
    Zorbel::instance()->directScreenShot(QRect(), 1);
    Zorbel::instance()->directScreenShotSpRect(7, 1);
    Zorbel::instance()->directScreenShotAndSaveTo(QRect(5, 5, 0, 0), "/tmp/x.png");
    QVERIFY(m_port.calls.isEmpty());
    QCOMPARE(gLog.filter("Refused invalid capture rectangle").size(), 3);
    Zorbel::instance()->directScreenShot(QRect(1, 2, 30, 40), 2);
    QCOMPARE(m_port.calls, QStringList{"direct 1,2 30x40 action=2"});
    QCOMPARE(Zorbel::instance()->getSpRect(7), QRect());
}

void TestZorbelScreenShot::countdownCaptureAppliesItsPreset()
{
    m_port.shotRect = QRect();
    Zorbel::instance()->delayScreenShotWithTips(0.4, QRect(5, 6, 120, 80), QSize(), 1.5);
    ZorCountdownDialog *countdown = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<ZorCountdownDialog *>(widget))
            countdown = found;
    }
    QVERIFY(countdown);
    QCOMPARE(countdown->remainingSeconds(), 1);
    QVERIFY(!Zorbel::instance()->getScreenShotWindow());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(Zorbel::instance()->getScreenShotWindow(), 3000);
    QCOMPARE(m_port.shotRect, QRect(5, 6, 120, 80));
    QCOMPARE(m_port.ratio, 1.5);
}

void TestZorbelScreenShot::gestures_data()
{
    // Codes: modifier bits plus a button, as the hook reports them.
    QTest::addColumn<int>("pin");
    QTest::addColumn<int>("copy");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("mask");
    const int code = 0x2000001;
    QTest::newRow("pin beats copy on one code") << code << code << 0 << code << 2 << false;
    QTest::newRow("copy") << 0 << code << 0 << code << 1 << false;
    QTest::newRow("edit always shows the mask") << 0 << 0 << code << code << 0 << true;
    QTest::newRow("unknown code") << 0 << 0 << 0 << code << -1 << false;
}

void TestZorbelScreenShot::gestures()
{
    QFETCH(int, pin);
    QFETCH(int, copy);
    QFETCH(int, edit);
    QFETCH(int, code);
    QFETCH(int, action);
    QFETCH(bool, mask);
    gSet.shotAndPin = pin;
    gSet.shotAndCopy = copy;
    gSet.shotAndEdit = edit;
    gSet.displayMaskOnShot = false;
    m_port.mouse.events.clear();
    QSignalSpy used(Zorbel::instance(), &Zorbel::sigFeatureUsed);
    Zorbel::instance()->onGlobalMouseDragStart(code, QPoint(20, 20));
    Zorbel::instance()->onGlobalMouseDragMove(code, QPoint(30, 30));
    Zorbel::instance()->onGlobalMouseDragRelease(code, QPoint(40, 40));
    gSet.shotAndPin = gSet.shotAndCopy = gSet.shotAndEdit = 0;
    QCOMPARE(m_port.action, action);
    if (action < 0) {
        QVERIFY(gLog.filter("Unknown mouse action button").size() == 1);
        QVERIFY(!Zorbel::instance()->getScreenShotWindow());
        return;
    }
    QVERIFY(gLog.contains(QStringLiteral("[Zorbel::screenShot] Screenshot response started globalHotkey=false "
                                         "quickShot=true afterSelectAction=%1").arg(action)));
    QVERIFY(m_port.params.isQuickShot);
    QCOMPARE(m_port.params.mouseButton, int(Qt::LeftButton));
    QCOMPARE(m_port.params.displayMask, mask);
    QCOMPARE(m_port.params.startPos, QPoint(20, 20));
    QCOMPARE(m_port.params.endPos, QPoint(40, 40));
    QCOMPARE(m_port.mouse.events, (QStringList{"press", "move", "release"}));
    QCOMPARE(used.count(), 1);
    QCOMPARE(used.at(0).at(0).toInt(), 7);

    // With shortcuts off a gesture starts nothing.
    delete Zorbel::instance()->getScreenShotWindow();
    gSet.shotAndPin = code;
    Zorbel::instance()->disableShortcuts(true);
    QVERIFY(!Zorbel::instance()->canGloablMouseUse());
    Zorbel::instance()->onGlobalMouseDragStart(code, QPoint(20, 20));
    Zorbel::instance()->disableShortcuts(false);
    gSet.shotAndPin = 0;
    QVERIFY(!Zorbel::instance()->getScreenShotWindow());
    QVERIFY(Zorbel::instance()->canGloablMouseUse());
}

QTEST_MAIN(TestZorbelScreenShot)
#include "test_zorbelscreenshot.moc"
