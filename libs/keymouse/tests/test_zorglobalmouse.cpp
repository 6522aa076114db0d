#include "fakeeventtap.h"
#include "zorglobalmouse.h"
#include "zorwindownotify.h"
#include "zortesttime.h"

#include <QCursor>
#include <QtTest>

namespace {

constexpr int kCtrl = 0x04000000;
constexpr int kShift = 0x02000000;
constexpr int kLeftClick = 0x1;
constexpr int kLeftDrag = 0x80;
// Hook types while waiting for a combination and while one is held.
constexpr int kWaiting = ZorHookModifierKeys;
constexpr int kArmed = ZorHookModifierKeys | ZorHookMouseButton | ZorHookMouseMove | ZorHookWheel;

// The front application the watcher reports.
struct FrontApp
{
    QString path = QStringLiteral("/usr/bin/editor");
    qint64 pid = 100;
    int listReads = 0;
};

class FakeWindows final : public ZorWindowSource
{
public:
    explicit FakeWindows(FrontApp *front) : m_front(front) {}
    std::optional<QVector<ZorWindowEntry>> windowsFrontToBack() override
    {
        ++m_front->listReads;
        return QVector<ZorWindowEntry>{{0, quint64(m_front->pid) * 10, m_front->pid}};
    }
    QString processPath(qint64) override { return m_front->path; }

private:
    FrontApp *m_front;
};

struct Click
{
    Qt::MouseButton button;
    QPoint press, release;
};

} // namespace

class TestZorGlobalMouse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dragWithCombination();
    void pressAndReleaseWithoutMoveReplaysClick();
    void clickActionKeepsPressedState();
    void firstMatchingCodeWins_data();
    void firstMatchingCodeWins();
    void extraModifierDoesNotArm();
    void releasingCombinationEndsDrag();
    void otherButtonDuringDragIsSwallowed();
    void wheelSwallowedOnlyWhilePressed();
    void ignoredApplications();
    void ignoreListPatterns_data();
    void ignoreListPatterns();
    void emptyIgnoreListReadsNoWindows();
    void frontWindowReadAtMostEvery50ms();
    void timeoutWhileDraggingReleases();
    void pressWhileWaitingPasses();
    void noActionsWatchesNothing();
    void typingIsNeverListenedTo();
    void validActions_data();
    void validActions();

private:
    bool key(int qtKey, bool down);
    bool mouse(quint32 type, QPoint pos, int buttonNumber = 0);
    void arm(const QVector<int> &codes);
    void switchFront(const QString &path, qint64 pid);

    FakeTapLog m_log;
    FrontApp m_front;
    qint64 m_now = 0;
    std::unique_ptr<ZorGloabalMouse> m_mouse;
    QVector<Click> m_clicks;
};

void TestZorGlobalMouse::initTestCase()
{
    ZorWindowNotify::setWindowSource(std::make_unique<FakeWindows>(&m_front));
}

void TestZorGlobalMouse::init()
{
    m_log = FakeTapLog();
    m_front = FrontApp();
    zorSetEventTapBackend(std::make_unique<FakeEventTap>(&m_log));
    m_mouse = std::make_unique<ZorGloabalMouse>();
    m_now = 1000;
    m_mouse->setClock([this] { return m_now; });
    m_clicks.clear();
    m_mouse->setClickSimulator([this](Qt::MouseButton b, const QPoint &p, const QPoint &r) { m_clicks.append({b, p, r}); });
}

void TestZorGlobalMouse::cleanup()
{
    m_mouse.reset();
    zorSetEventTapBackend(nullptr);
}

bool TestZorGlobalMouse::key(int qtKey, bool down)
{
    const quint64 flag = qtKey == Qt::Key_Shift ? ZorRawFlagShift : ZorRawFlagControl;
    return zorEventTapCallback(rawKey(ZorRawFlagsChanged, qtKey, down ? flag : 0));
}

// Switching windows takes the user longer than the watcher's refresh interval.
void TestZorGlobalMouse::switchFront(const QString &path, qint64 pid)
{
    m_front.path = path;
    m_front.pid = pid;
    m_now += 50;
}

bool TestZorGlobalMouse::mouse(quint32 type, QPoint pos, int buttonNumber)
{
    return zorEventTapCallback(rawMouse(type, pos, buttonNumber));
}

void TestZorGlobalMouse::arm(const QVector<int> &codes)
{
    m_mouse->onSettingChanged(codes);
    QCOMPARE(m_mouse->hookType(), kWaiting);
    key(Qt::Key_Control, true);
    QCOMPARE(m_mouse->state(), 1);
    QCOMPARE(m_mouse->hookType(), kArmed);
}

void TestZorGlobalMouse::dragWithCombination()
{
    arm({kCtrl | kLeftDrag});
    QSignalSpy start(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragStart);
    QSignalSpy move(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragMove);
    QSignalSpy release(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragRelease);

    QVERIFY(mouse(ZorRawLeftDown, {100, 100}));
    QCOMPARE(m_mouse->state(), 2);
    QVERIFY(!mouse(ZorRawLeftDragged, {101, 100}));
    QCOMPARE(m_mouse->state(), 3);
    ZOR_TRY_COMPARE(move.count(), 1);
    QCOMPARE(start.count(), 1);
    QCOMPARE(start[0][0].toInt(), kCtrl | kLeftDrag);
    QCOMPARE(start[0][1].toPoint(), QPoint(100, 100));
    QCOMPARE(move[0][1].toPoint(), QPoint(101, 100));

    QVERIFY(mouse(ZorRawLeftUp, {120, 130}));
    QCOMPARE(m_mouse->state(), 0);
    ZOR_TRY_COMPARE(release.count(), 1);
    QCOMPARE(release[0][0].toInt(), kCtrl | kLeftDrag);
    QCOMPARE(release[0][1].toPoint(), QPoint(120, 130));
    ZOR_TRY_COMPARE(m_mouse->hookType(), kWaiting);
    QVERIFY(m_clicks.isEmpty());
}

void TestZorGlobalMouse::pressAndReleaseWithoutMoveReplaysClick()
{
    arm({kCtrl | kLeftDrag});
    QVERIFY(mouse(ZorRawLeftDown, {40, 50}));
    QVERIFY(mouse(ZorRawLeftUp, {40, 50}));
    QCOMPARE(m_mouse->state(), 0);
    ZOR_TRY_COMPARE(m_clicks.size(), 1);
    QCOMPARE(m_clicks[0].button, Qt::LeftButton);
    QCOMPARE(m_clicks[0].press, QPoint(40, 50));
    QCOMPARE(m_clicks[0].release, QPoint(40, 50));
    // The grab is dropped before the replayed click reaches the desktop.
    QCOMPARE(m_mouse->hookType(), kWaiting);
}

void TestZorGlobalMouse::clickActionKeepsPressedState()
{
    arm({kCtrl | kLeftClick});
    QSignalSpy click(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseClick);
    QVERIFY(mouse(ZorRawLeftDown, {5, 5}));
    QVERIFY(mouse(ZorRawLeftUp, {6, 7}));
    ZOR_TRY_COMPARE(click.count(), 1);
    QCOMPARE(click[0][1].toPoint(), QPoint(6, 7));
    QCOMPARE(m_mouse->state(), 2);
    QVERIFY(m_clicks.isEmpty());
}

void TestZorGlobalMouse::firstMatchingCodeWins_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<int>("dragStarts");
    QTest::addColumn<int>("clicks");
    QTest::newRow("click first: no drag") << QVector<int>{kCtrl | kLeftClick, kCtrl | kLeftDrag} << 0 << 1;
    QTest::newRow("drag first: no click") << QVector<int>{kCtrl | kLeftDrag, kCtrl | kLeftClick} << 1 << 0;
}

void TestZorGlobalMouse::firstMatchingCodeWins()
{
    QFETCH(QVector<int>, codes);
    QFETCH(int, dragStarts);
    QFETCH(int, clicks);
    arm(codes);
    QSignalSpy start(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragStart);
    QSignalSpy click(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseClick);
    mouse(ZorRawLeftDown, {0, 0});
    mouse(ZorRawLeftDragged, {3, 0});
    QCoreApplication::processEvents();
    mouse(ZorRawLeftUp, {3, 0});
    QCoreApplication::processEvents();
    QCOMPARE(start.count(), dragStarts);
    QCOMPARE(click.count(), clicks);
}

void TestZorGlobalMouse::extraModifierDoesNotArm()
{
    m_mouse->onSettingChanged({kCtrl | kLeftDrag});
    key(Qt::Key_Shift, true);
    key(Qt::Key_Control, true);
    QCOMPARE(m_mouse->state(), 0);
    QCOMPARE(m_mouse->hookType(), kWaiting);
    key(Qt::Key_Shift, false);
    QCOMPARE(m_mouse->state(), 1);
}

void TestZorGlobalMouse::releasingCombinationEndsDrag()
{
    arm({kCtrl | kLeftDrag});
    QCursor::setPos(300, 200);
    QSignalSpy release(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragRelease);
    mouse(ZorRawLeftDown, {10, 10});
    mouse(ZorRawLeftDragged, {20, 10});
    key(Qt::Key_Control, false);
    QCOMPARE(release.count(), 1);
    QCOMPARE(release[0][1].toPoint(), QCursor::pos());
    QCOMPARE(m_mouse->state(), 0);
}

void TestZorGlobalMouse::otherButtonDuringDragIsSwallowed()
{
    arm({kCtrl | kLeftDrag});
    mouse(ZorRawLeftDown, {10, 10});
    mouse(ZorRawLeftDragged, {20, 10});
    QVERIFY(mouse(ZorRawRightDown, {20, 10}, 1));
    QVERIFY(mouse(ZorRawRightUp, {20, 10}, 1));
    QCOMPARE(m_mouse->state(), 3);
}

void TestZorGlobalMouse::wheelSwallowedOnlyWhilePressed()
{
    arm({kCtrl | kLeftDrag});
    QVERIFY(!zorEventTapCallback(rawWheel(1)));
    mouse(ZorRawLeftDown, {10, 10});
    QVERIFY(zorEventTapCallback(rawWheel(1)));
    mouse(ZorRawLeftDragged, {20, 10});
    QVERIFY(zorEventTapCallback(rawWheel(-1)));
}

void TestZorGlobalMouse::ignoredApplications()
{
    m_mouse->onSettingChanged({kCtrl | kLeftDrag});
    m_mouse->setIgnoreProcessList(QStringLiteral("Safari;\n*Terminal*"));
    switchFront(QStringLiteral("/Applications/Safari.app/Contents/MacOS/Safari"), 7);
    key(Qt::Key_Control, true);
    QCOMPARE(m_mouse->state(), 0);
    QCOMPARE(m_mouse->hookType(), kWaiting);
    key(Qt::Key_Control, false);

    switchFront(QStringLiteral("/usr/bin/editor"), 8);
    key(Qt::Key_Control, true);
    QCOMPARE(m_mouse->state(), 1);
    switchFront(QStringLiteral("/usr/bin/xfce4-terminal"), 9);
    QVERIFY(!mouse(ZorRawLeftDown, {1, 1}));
    QCOMPARE(m_mouse->state(), 0);
    QCOMPARE(m_mouse->hookType(), kWaiting);
}

void TestZorGlobalMouse::ignoreListPatterns_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ignored");
    const QString safari = QStringLiteral("/Applications/Safari.app/Contents/MacOS/Safari");
    QTest::newRow("name at the end") << "Safari" << safari << true;
    QTest::newRow("bundle name is not the end") << "Safari.app" << safari << false;
    QTest::newRow("case does not matter") << "safari" << safari << true;
    QTest::newRow("wildcards inside") << "*Terminal*" << "/usr/bin/gnome-terminal-server" << true;
    QTest::newRow("whole path with question mark") << "/usr/bin/?im" << "/usr/bin/vim" << true;
    QTest::newRow("bracket set") << "[gn]edit" << "/usr/bin/gedit" << true;
    QTest::newRow("backslashes are slashes") << "bin\\firefox" << "/usr/bin/firefox" << true;
    QTest::newRow("separators and blanks") << " ,;\r\n  gimp  ,," << "/usr/bin/gimp" << true;
    QTest::newRow("empty list") << "" << "/usr/bin/gimp" << false;
    QTest::newRow("no match") << "krita" << "/usr/bin/gimp" << false;
}

void TestZorGlobalMouse::ignoreListPatterns()
{
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(bool, ignored);
    m_front.path = path;
    static qint64 pid = 1000;
    m_front.pid = ++pid; // a new process, so the watcher reads the path again
    m_mouse->setIgnoreProcessList(list);
    QCOMPARE(m_mouse->isProcessIgnoredAt(QPoint()), ignored);
}

void TestZorGlobalMouse::emptyIgnoreListReadsNoWindows()
{
    m_mouse->setIgnoreProcessList(QStringLiteral(" ;, "));
    arm({kCtrl | kLeftDrag});
    const int reads = m_front.listReads;
    for (int i = 0; i < 5; ++i) {
        m_now += 100;
        mouse(ZorRawMouseMoved, {i, i});
    }
    QCOMPARE(m_front.listReads, reads);
    QCOMPARE(m_mouse->state(), 1);
}

void TestZorGlobalMouse::frontWindowReadAtMostEvery50ms()
{
    const qint64 listSetAt = m_now;
    m_mouse->setIgnoreProcessList(QStringLiteral("*Terminal*"));
    arm({kCtrl | kLeftDrag});
    const int reads = m_front.listReads;
    // The terminal comes to the front 10 ms after the last reading: events
    // within the interval still see the editor.
    m_front.path = QStringLiteral("/usr/bin/xfce4-terminal");
    m_front.pid = 9;
    for (qint64 at : {10, 30, 49}) {
        m_now = listSetAt + at;
        QVERIFY(!mouse(ZorRawMouseMoved, {1, 1}));
        QCOMPARE(m_front.listReads, reads);
        QCOMPARE(m_mouse->state(), 1);
    }
    m_now = listSetAt + 50;
    mouse(ZorRawMouseMoved, {1, 1});
    QCOMPARE(m_front.listReads, reads + 1);
    QCOMPARE(m_mouse->state(), 0);
}

void TestZorGlobalMouse::timeoutWhileDraggingReleases()
{
    m_mouse->setTimeoutInterval(20);
    arm({kCtrl | kLeftDrag});
    QSignalSpy release(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragRelease);
    mouse(ZorRawLeftDown, {10, 10});
    mouse(ZorRawLeftDragged, {20, 10});
    QTest::ignoreMessage(QtWarningMsg, "ZorGloabalMouse: Reset state to wait modifier due to timeout");
    ZOR_TRY_COMPARE(release.count(), 1);
    QCOMPARE(m_mouse->state(), 0);
    ZOR_TRY_COMPARE(m_mouse->hookType(), kWaiting);
}

void TestZorGlobalMouse::pressWhileWaitingPasses()
{
    arm({kCtrl | kLeftDrag});
    // A press that matches nothing resets; the hook still watches buttons
    // until the posted retype runs. Presses meanwhile belong to the desktop.
    QVERIFY(!mouse(ZorRawRightDown, {1, 1}, 1));
    QCOMPARE(m_mouse->state(), 0);
    QCOMPARE(m_mouse->hookType(), kArmed);
    QVERIFY(!mouse(ZorRawLeftDown, {1, 1}));
    QVERIFY(!mouse(ZorRawLeftUp, {1, 1}));
}

void TestZorGlobalMouse::noActionsWatchesNothing()
{
    m_mouse->onSettingChanged({});
    QCOMPARE(m_mouse->hookType(), 0);
    QCOMPARE(zorEventTapCurrentMask(), quint64(0));
}

void TestZorGlobalMouse::typingIsNeverListenedTo()
{
    const quint64 typing = (quint64(1) << ZorRawKeyDown) | (quint64(1) << ZorRawKeyUp);
    const quint64 modifiers = quint64(1) << ZorRawFlagsChanged;
    m_mouse->onSettingChanged({kCtrl | kLeftDrag});
    QCOMPARE(zorEventTapCurrentMask() & (typing | modifiers), modifiers);
    arm({kCtrl | kLeftDrag});
    QCOMPARE(zorEventTapCurrentMask() & (typing | modifiers), modifiers);
}

void TestZorGlobalMouse::validActions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("allowBare");
    QTest::addColumn<bool>("valid");
    QTest::newRow("wheel only") << 0x40 << true << false;
    QTest::newRow("modifier only") << kCtrl << true << false;
    QTest::newRow("bare click") << kLeftClick << false << false;
    QTest::newRow("bare click allowed") << kLeftClick << true << true;
    QTest::newRow("shift click") << (kShift | kLeftClick) << false << true;
    QTest::newRow("meta drag") << int(0x10000000 | kLeftDrag) << false << true;
}

void TestZorGlobalMouse::validActions()
{
    QFETCH(int, code);
    QFETCH(bool, allowBare);
    QFETCH(bool, valid);
    QCOMPARE(ZorGloabalMouse::isVaildMouseAction(code, allowBare), valid);
}

QTEST_MAIN(TestZorGlobalMouse)
#include "test_zorglobalmouse.moc"
