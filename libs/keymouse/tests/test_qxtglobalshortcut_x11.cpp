// Hot keys on the test display: real key grabs, keys typed by xdotool (another
// client), and a grab held by a third client.

#include "qxtglobalshortcut.h"

#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    return process.waitForFinished(zorTestCeiling(5000)) && process.exitCode() == 0;
}

// A pause long enough for a key that should not fire to have arrived.
void settle()
{
    zorTestPause(150);
}

} // namespace

class TestQxtGlobalShortcutX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void pressFiresOnce_data();
    void pressFiresOnce();
    void heldKeyFiresOnce();
    void pressesWhileBusyCount_data();
    void pressesWhileBusyCount();
    void keyboardIsFreeWhileTheHotKeyIsHeld();
    void keyTakenByAnotherClientIsInvalid();
    void switchedOffKeyStaysSilent_data();
    void switchedOffKeyStaysSilent();
    void changingTheKeyReleasesTheOldOne();
};

void TestQxtGlobalShortcutX11::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
}

void TestQxtGlobalShortcutX11::cleanup()
{
    GlobalShortcutAppClass::instance()->setGlobalIgnoreProgramList(QString());
    GlobalShortcutAppClass::instance()->setCurrentProcessNameForTesting(QString());
}

void TestQxtGlobalShortcutX11::pressFiresOnce_data()
{
    QTest::addColumn<QString>("lockKey");
    QTest::newRow("no locks") << QString();
    QTest::newRow("NumLock on") << QStringLiteral("Num_Lock");
    QTest::newRow("CapsLock on") << QStringLiteral("Caps_Lock");
}

void TestQxtGlobalShortcutX11::pressFiresOnce()
{
    QFETCH(QString, lockKey);
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Meta+1")));
    QVERIFY(shortcut.isValid());
    QCOMPARE(shortcut.state(), QxtGlobalShortcut::StateRegistered);
    QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);

    if (!lockKey.isEmpty())
        QVERIFY(xdotool({QStringLiteral("key"), lockKey}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+1")}));
    ZOR_TRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().value<QxtGlobalShortcut *>(), &shortcut);
    // Other modifiers make another key.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+1")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("1")}));
    settle();
    QCOMPARE(activated.count(), 1);
    if (!lockKey.isEmpty())
        QVERIFY(xdotool({QStringLiteral("key"), lockKey}));
}

// A key held past the keyboard's repeat delay is one press; the next press
// after its release is another.
void TestQxtGlobalShortcutX11::heldKeyFiresOnce()
{
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Meta+1")));
    QVERIFY(shortcut.isValid());
    QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("super+1")}));
    // A pause: the key is held past the keyboard's repeat delay.
    zorTestPause(1500);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super+1")}));
    settle();
    QCOMPARE(activated.count(), 1);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+1")}));
    ZOR_TRY_COMPARE(activated.count(), 2);
}

void TestQxtGlobalShortcutX11::pressesWhileBusyCount_data()
{
    QTest::addColumn<QStringList>("whileBusy");
    QTest::addColumn<int>("presses");
    QTest::newRow("let go and pressed again") << QStringList{QStringLiteral("keyup"), QStringLiteral("super+1"),
                                                             QStringLiteral("key"), QStringLiteral("super+1")}
                                              << 2;
    QTest::newRow("held past the repeat delay") << QStringList{QStringLiteral("sleep"), QStringLiteral("1.5"),
                                                               QStringLiteral("keyup"), QStringLiteral("super+1")}
                                                << 1;
    QTest::newRow("held, let go and pressed again")
        << QStringList{QStringLiteral("sleep"), QStringLiteral("1.5"), QStringLiteral("keyup"), QStringLiteral("super+1"),
                       QStringLiteral("key"), QStringLiteral("super+1")}
        << 2;
}

// What a hot key starts may keep the program from reading its events for a
// while (a recording starting on a busy machine): the key's release and the
// presses made meanwhile are read afterwards, each new press once, the held
// key's repeats not at all.
void TestQxtGlobalShortcutX11::pressesWhileBusyCount()
{
    QFETCH(QStringList, whileBusy);
    QFETCH(int, presses);
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Meta+1")));
    QVERIFY(shortcut.isValid());
    QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
    bool busyRan = false;
    bool busyTyped = false;
    // The first press's handler types the rest while blocking this thread.
    connect(&shortcut, &QxtGlobalShortcut::activated, this, [&] {
        if (busyRan)
            return;
        busyRan = true;
        busyTyped = xdotool(whileBusy);
    });
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("super+1")}));
    ZOR_TRY_VERIFY(busyRan);
    QVERIFY(busyTyped);
    ZOR_TRY_COMPARE(activated.count(), presses);
    settle();
    QCOMPARE(activated.count(), presses);
}

// What a hot key opens can take the keyboard at once, before the user lets
// go of the key; the release it then misses does not swallow the next press.
void TestQxtGlobalShortcutX11::keyboardIsFreeWhileTheHotKeyIsHeld()
{
    QxtGlobalShortcut shortcut(QKeySequence(QStringLiteral("Meta+1")));
    QVERIFY(shortcut.isValid());
    QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("super+1")}));
    ZOR_TRY_COMPARE(activated.count(), 1);

    ZorXcbConnection other;
    QVERIFY(other.isValid());
    ZorXcbReply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
        other.get(),
        xcb_grab_keyboard(other.get(), 0, other.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    QVERIFY(grab);
    QCOMPARE(int(grab->status), int(XCB_GRAB_STATUS_SUCCESS));
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super+1")}));
    xcb_ungrab_keyboard(other.get(), XCB_CURRENT_TIME);
    xcb_flush(other.get());
    settle();

    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+1")}));
    ZOR_TRY_COMPARE(activated.count(), 2);
}

void TestQxtGlobalShortcutX11::keyTakenByAnotherClientIsInvalid()
{
    ZorXcbConnection other;
    QVERIFY(other.isValid());
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(other.get());
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, XK_2);
    QVERIFY(codes && *codes);
    const xcb_keycode_t code = codes[0];
    std::free(codes);
    xcb_key_symbols_free(syms);
    ZorXcbReply<xcb_generic_error_t> error(xcb_request_check(
        other.get(), xcb_grab_key_checked(other.get(), 1, other.root(), XCB_MOD_MASK_1, code,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    QVERIFY(!error);

    QxtGlobalShortcut shortcut;
    QSignalSpy states(&shortcut, &QxtGlobalShortcut::stateChanged);
    QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Alt+2"))));
    QVERIFY(!shortcut.isValid());
    QCOMPARE(shortcut.state(), QxtGlobalShortcut::StateFailed);
    QCOMPARE(states.last().first().value<QxtGlobalShortcut::ShortcutState>(), QxtGlobalShortcut::StateFailed);
    QCOMPARE(shortcut.shortcut(), QKeySequence(QStringLiteral("Alt+2")));

    // Once the other program lets go, a retry takes the key.
    xcb_ungrab_key(other.get(), code, other.root(), XCB_MOD_MASK_1);
    // A round trip: the server has let the key go once it answers.
    free(xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr));
    QVERIFY(shortcut.setShortcutAgain());
    QVERIFY(shortcut.isValid());
    QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+2")}));
    ZOR_TRY_COMPARE(activated.count(), 1);
}

void TestQxtGlobalShortcutX11::switchedOffKeyStaysSilent_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("ownIgnoreList");
    QTest::addColumn<QString>("globalIgnoreList");
    QTest::newRow("switched off") << false << QString() << QString();
    QTest::newRow("own ignore list") << true << QStringLiteral("editor, gimp") << QString();
    QTest::newRow("global ignore list") << true << QString() << QStringLiteral("/usr/bin/GIMP");
}

void TestQxtGlobalShortcutX11::switchedOffKeyStaysSilent()
{
    QFETCH(bool, enabled);
    QFETCH(QString, ownIgnoreList);
    QFETCH(QString, globalIgnoreList);
    GlobalShortcutAppClass::instance()->setCurrentProcessNameForTesting(QStringLiteral("gimp"));

    QxtGlobalShortcut shortcut(QKeySequence(), enabled);
    shortcut.ignoreProgramList = ownIgnoreList;
    QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K"))));
    GlobalShortcutAppClass::instance()->setGlobalIgnoreProgramList(globalIgnoreList);
    QVERIFY(shortcut.isValid());
    QCOMPARE(shortcut.state(), QxtGlobalShortcut::StateDisabled);
    QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    settle();
    QCOMPARE(activated.count(), 0);

    // Leaving the ignored program, or switching on, grabs the key again.
    GlobalShortcutAppClass::instance()->setCurrentProcessNameForTesting(QStringLiteral("other"));
    shortcut.setEnabled(QxtGlobalShortcut::DisableByConfig, true);
    QCOMPARE(shortcut.state(), QxtGlobalShortcut::StateRegistered);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    ZOR_TRY_COMPARE(activated.count(), 1);
}

void TestQxtGlobalShortcutX11::changingTheKeyReleasesTheOldOne()
{
    QxtGlobalShortcut first(QKeySequence(QStringLiteral("Meta+3")));
    QVERIFY(first.setShortcut(QKeySequence(QStringLiteral("Meta+4"))));
    // Another hot key of this process may now take the old key.
    QxtGlobalShortcut second(QKeySequence(QStringLiteral("Meta+3")));
    QSignalSpy firstActivated(&first, &QxtGlobalShortcut::activated);
    QSignalSpy secondActivated(&second, &QxtGlobalShortcut::activated);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+3")}));
    ZOR_TRY_COMPARE(secondActivated.count(), 1);
    QCOMPARE(firstActivated.count(), 0);
    QVERIFY(first.setShortcut(QKeySequence()));
    QCOMPARE(first.state(), QxtGlobalShortcut::StateEmpty);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+4")}));
    settle();
    QCOMPARE(firstActivated.count(), 0);
}

QTEST_MAIN(TestQxtGlobalShortcutX11)
#include "test_qxtglobalshortcut_x11.moc"
