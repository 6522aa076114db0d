#include "fakeeventtap.h"
#include "recordinghook.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestZorEventTap : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void maskFollowsHookUnion();
    void sameUnionLeavesTapAlone();
    void failedCreationIsNotRetriedForSameUnion();
    void keyboardSwallowStopsDispatchOnFakeBackend();
    void modifierKeyHooks_data();
    void modifierKeyHooks();
    void modifierChanges_data();
    void modifierChanges();
    void unknownKeyCodeIsDispatched();
    void dragsAreMovesForMoveHooks_data();
    void dragsAreMovesForMoveHooks();
    void ignoredHookIsSkipped();
    void wheelModifiers_data();
    void wheelModifiers();
    void positionsRoundHalfUp_data();
    void positionsRoundHalfUp();
    void positionsAreLogical_data();
    void positionsAreLogical();
    void buttonsByNumber_data();
    void buttonsByNumber();
    void hookTypeOfEvents_data();
    void hookTypeOfEvents();
    void retypeInsideHandlerTakesEffectAtOnce();

private:
    FakeTapLog m_log;
};

void TestZorEventTap::init()
{
    m_log = FakeTapLog();
    zorSetEventTapBackend(std::make_unique<FakeEventTap>(&m_log));
}

void TestZorEventTap::cleanup() { zorSetEventTapBackend(nullptr); }

void TestZorEventTap::maskFollowsHookUnion()
{
    auto keys = std::make_unique<RecordingHook>(1);
    QCOMPARE(zorEventTapCurrentMask(), quint64(0x1C00));
    auto buttons = std::make_unique<RecordingHook>(2);
    QCOMPARE(zorEventTapCurrentMask(), quint64(0xE0000DE | 0x1C00));
    buttons.reset();
    QCOMPARE(zorEventTapCurrentMask(), quint64(0x1C00));
    keys.reset();
    QCOMPARE(zorEventTapCurrentMask(), quint64(0));
    QCOMPARE(m_log.removes, 1);
}

void TestZorEventTap::sameUnionLeavesTapAlone()
{
    RecordingHook a(1);
    const int installs = m_log.installs;
    RecordingHook b(1);
    a.setHookType(1);
    QCOMPARE(m_log.installs, installs);
}

void TestZorEventTap::failedCreationIsNotRetriedForSameUnion()
{
    m_log.failInstall = true;
    QTest::ignoreMessage(QtWarningMsg, "Failed to create event tap");
    RecordingHook a(8);
    QCOMPARE(m_log.installs, 1);
    QCOMPARE(zorEventTapCurrentMask(), quint64(0x400000));
    RecordingHook b(8);
    QCOMPARE(m_log.installs, 1);
}

// Runs on the fake back end: the X11 tap cannot swallow keys and ignores
// the answer (see zorkeymousehook.h).
void TestZorEventTap::keyboardSwallowStopsDispatchOnFakeBackend()
{
    RecordingHook first(1), second(1);
    first.swallowKeys = true;
    QVERIFY(zorEventTapCallback(rawKey(ZorRawFlagsChanged, Qt::Key_Shift, ZorRawFlagShift)));
    QCOMPARE(first.keys.size(), 1);
    QCOMPARE(second.keys.size(), 0);
}

void TestZorEventTap::modifierKeyHooks_data()
{
    QTest::addColumn<int>("hookType");
    QTest::addColumn<quint64>("mask");
    QTest::addColumn<int>("plainKeys"); // key events of 'A' the hook gets
    QTest::newRow("modifier keys only") << int(ZorHookModifierKeys) << quint64(0x1000) << 0;
    QTest::newRow("every key") << int(ZorHookKeyboard) << quint64(0x1C00) << 2;
    QTest::newRow("both") << int(ZorHookKeyboard | ZorHookModifierKeys) << quint64(0x1C00) << 2;
}

void TestZorEventTap::modifierKeyHooks()
{
    QFETCH(int, hookType);
    QFETCH(quint64, mask);
    QFETCH(int, plainKeys);
    RecordingHook hook(hookType);
    QCOMPARE(zorEventTapCurrentMask(), mask);
    zorEventTapCallback(rawKey(ZorRawKeyDown, Qt::Key_A));
    zorEventTapCallback(rawKey(ZorRawKeyUp, Qt::Key_A));
    QCOMPARE(hook.keys.size(), plainKeys);
    zorEventTapCallback(rawKey(ZorRawFlagsChanged, Qt::Key_Alt, ZorRawFlagAlt));
    QCOMPARE(hook.keys.size(), plainKeys + 1);
    QCOMPARE(hook.keys.last().key, int(Qt::Key_Alt));
    QCOMPARE(hook.keys.last().type, 1);
}

void TestZorEventTap::modifierChanges_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<int>("expectedType"); // 0: no event

    QTest::newRow("menu down with its flag") << int(Qt::Key_Menu) << quint64(ZorRawFlagMenu) << 1;
    QTest::newRow("menu up") << int(Qt::Key_Menu) << quint64(0) << 2;
    QTest::newRow("shift down") << int(Qt::Key_Shift) << quint64(ZorRawFlagShift) << 1;
    QTest::newRow("control up, shift still held") << int(Qt::Key_Control) << quint64(ZorRawFlagShift) << 2;
    QTest::newRow("meta down") << int(Qt::Key_Meta) << quint64(ZorRawFlagMeta) << 1;
    QTest::newRow("plain key is no modifier change") << int(Qt::Key_A) << quint64(ZorRawFlagShift) << 0;
}

void TestZorEventTap::modifierChanges()
{
    QFETCH(int, key);
    QFETCH(quint64, flags);
    QFETCH(int, expectedType);
    RecordingHook hook(1);
    QVERIFY(!zorEventTapCallback(rawKey(ZorRawFlagsChanged, key, flags)));
    if (expectedType == 0) {
        QVERIFY(hook.keys.isEmpty());
        return;
    }
    QCOMPARE(hook.keys.size(), 1);
    QCOMPARE(hook.keys[0].key, key);
    QCOMPARE(hook.keys[0].type, expectedType);
}

void TestZorEventTap::unknownKeyCodeIsDispatched()
{
    RecordingHook hook(1);
    zorEventTapCallback(rawKey(ZorRawKeyDown, Qt::Key_unknown));
    zorEventTapCallback(rawKey(ZorRawKeyUp, Qt::Key_unknown));
    QCOMPARE(hook.keys.size(), 2);
    QCOMPARE(hook.keys[0].type, 1);
    QCOMPARE(hook.keys[1].type, 2);
}

void TestZorEventTap::dragsAreMovesForMoveHooks_data()
{
    QTest::addColumn<int>("hookType");
    QTest::addColumn<int>("seen");
    QTest::newRow("buttons only") << 2 << 0;
    QTest::newRow("buttons and moves") << 6 << 1;
}

void TestZorEventTap::dragsAreMovesForMoveHooks()
{
    QFETCH(int, hookType);
    QFETCH(int, seen);
    RecordingHook hook(hookType);
    QVERIFY(!zorEventTapCallback(rawMouse(ZorRawLeftDragged, QPointF(5, 6))));
    QCOMPARE(hook.mice.size(), seen);
    if (seen) {
        QCOMPARE(hook.mice[0].type, 4);
        QCOMPARE(hook.mice[0].button, 0);
        QCOMPARE(hook.mice[0].position, QPoint(5, 6));
    }
}

void TestZorEventTap::ignoredHookIsSkipped()
{
    RecordingHook ignoring(2), next(2);
    ignoring.ignoreMouse = true;
    ignoring.swallowMouse = true;
    next.swallowMouse = true;
    QVERIFY(zorEventTapCallback(rawMouse(ZorRawLeftDown, QPointF(1, 1))));
    QVERIFY(ignoring.mice.isEmpty());
    QCOMPARE(next.mice.size(), 1);
    QCOMPARE(next.mice[0].button, int(Qt::LeftButton));
    QCOMPARE(next.mice[0].type, 1);
}

void TestZorEventTap::wheelModifiers_data()
{
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<double>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedDelta");
    QTest::newRow("shift held") << quint64(ZorRawFlagShift) << 3.0 << int(Qt::ShiftModifier) << 3;
    QTest::newRow("meta held reports none") << quint64(ZorRawFlagMeta) << -2.7 << 0 << -2;
    QTest::newRow("shift and control report shift") << quint64(ZorRawFlagShift | ZorRawFlagControl) << 1.9
                                                    << int(Qt::ShiftModifier) << 1;
}

void TestZorEventTap::wheelModifiers()
{
    QFETCH(quint64, flags);
    QFETCH(double, delta);
    QFETCH(int, modifiers);
    QFETCH(int, expectedDelta);
    RecordingHook hook(8);
    zorEventTapCallback(rawWheel(delta, flags));
    QCOMPARE(hook.wheels.size(), 1);
    QCOMPARE(hook.wheels[0].modifiers, modifiers);
    QCOMPARE(hook.wheels[0].delta, expectedDelta);
}

void TestZorEventTap::positionsRoundHalfUp_data()
{
    QTest::addColumn<QPointF>("location");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("halves go up") << QPointF(10.5, -3.5) << QPoint(11, -3);
    QTest::newRow("nearest") << QPointF(-3.6, 2.4) << QPoint(-4, 2);
}

void TestZorEventTap::positionsRoundHalfUp()
{
    QFETCH(QPointF, location);
    QFETCH(QPoint, position);
    RecordingHook hook(4);
    zorEventTapCallback(rawMouse(ZorRawMouseMoved, location));
    QCOMPARE(hook.mice.size(), 1);
    QCOMPARE(hook.mice[0].position, position);
}

// The server reports device pixels; the hooks, like the rest of the
// program, get Qt's logical coordinates (this test runs again under
// QT_SCALE_FACTOR=2).
void TestZorEventTap::positionsAreLogical_data()
{
    QTest::addColumn<quint32>("type");
    QTest::newRow("move") << quint32(ZorRawMouseMoved);
    QTest::newRow("press") << quint32(ZorRawLeftDown);
    QTest::newRow("drag") << quint32(ZorRawLeftDragged);
}

void TestZorEventTap::positionsAreLogical()
{
    QFETCH(quint32, type);
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    RecordingHook hook(type == ZorRawLeftDown ? 2 : 4);
    zorEventTapCallback(rawMouse(type, QPointF(400, 240)));
    QCOMPARE(hook.mice.size(), 1);
    QCOMPARE(hook.mice[0].position, QPoint(qRound(400 / ratio), qRound(240 / ratio)));
}

void TestZorEventTap::buttonsByNumber_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<int>("buttonNumber");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("mouseType");
    QTest::newRow("left down") << quint32(ZorRawLeftDown) << 0 << int(Qt::LeftButton) << 1;
    QTest::newRow("right up") << quint32(ZorRawRightUp) << 1 << int(Qt::RightButton) << 2;
    QTest::newRow("middle") << quint32(ZorRawOtherDown) << 2 << int(Qt::MiddleButton) << 1;
    QTest::newRow("back") << quint32(ZorRawOtherUp) << 3 << int(Qt::BackButton) << 2;
    QTest::newRow("forward") << quint32(ZorRawOtherDown) << 4 << int(Qt::ForwardButton) << 1;
    QTest::newRow("any other") << quint32(ZorRawOtherDown) << 7 << 32 << 1;
}

void TestZorEventTap::buttonsByNumber()
{
    QFETCH(quint32, type);
    QFETCH(int, buttonNumber);
    QFETCH(int, button);
    QFETCH(int, mouseType);
    RecordingHook hook(2);
    zorEventTapCallback(rawMouse(type, QPointF(0, 0), buttonNumber));
    QCOMPARE(hook.mice.size(), 1);
    QCOMPARE(hook.mice[0].button, button);
    QCOMPARE(hook.mice[0].type, mouseType);
}

void TestZorEventTap::hookTypeOfEvents_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<int>("hookType");
    QTest::newRow("key down") << quint32(10) << 1;
    QTest::newRow("flags changed") << quint32(12) << 1;
    QTest::newRow("other up") << quint32(26) << 2;
    QTest::newRow("right dragged") << quint32(7) << 4;
    QTest::newRow("wheel") << quint32(22) << 8;
    QTest::newRow("tap disabled") << quint32(0xFFFFFFFE) << 0;
    QTest::newRow("unknown") << quint32(9) << 0;
}

void TestZorEventTap::hookTypeOfEvents()
{
    QFETCH(quint32, type);
    QFETCH(int, hookType);
    QCOMPARE(getHookType(type), hookType);
}

void TestZorEventTap::retypeInsideHandlerTakesEffectAtOnce()
{
    // A keyboard hook that starts watching buttons when a key goes down.
    class Arming : public RecordingHook
    {
    public:
        Arming() : RecordingHook(1) {}
        bool OnKeyboardEvent(ZorKeyboardEvent e) override
        {
            setHookType(3);
            return RecordingHook::OnKeyboardEvent(e);
        }
    } hook;
    zorEventTapCallback(rawKey(ZorRawKeyDown, Qt::Key_A));
    QCOMPARE(zorEventTapCurrentMask(), quint64(0xE0000DE | 0x1C00));
    zorEventTapCallback(rawMouse(ZorRawLeftDown, QPointF(2, 2)));
    QCOMPARE(hook.mice.size(), 1);
}

// With screens: positions follow the screens' pixel ratios.
QTEST_MAIN(TestZorEventTap)
#include "test_zoreventtap.moc"
