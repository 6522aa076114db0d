// A default key another program holds, end to end: a client of the display
// grabs Alt+` (a desktop's "switch windows of the application" key) before
// Zorbel starts. The first start says which shortcut and key another
// program holds; a second start in the same situation says nothing.

#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <QtTest>

#include <cstdlib>

using namespace ZorCaptureDesktop;

namespace {

// Holds a key on the root window for as long as it lives, with and without
// Num Lock and Caps Lock, as a window manager's key binding does.
class KeyHolder
{
public:
    bool hold(xcb_keysym_t symbol, uint16_t modifiers)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, symbol);
        bool held = codes && *codes;
        const uint16_t lockCombinations[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
        for (const uint16_t locks : lockCombinations) {
            if (!held)
                break;
            xcb_generic_error_t *error = xcb_request_check(
                m_connection, xcb_grab_key_checked(m_connection, 1, root, uint16_t(modifiers | locks), codes[0],
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            held = !error;
            std::free(error);
        }
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return held;
    }
    ~KeyHolder()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

private:
    xcb_connection_t *m_connection = nullptr;
};

} // namespace

class TestShortcutConflictE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!ZorAtspi::startRegistry(qgetenv("DISPLAY")))
            QFAIL("no accessibility bus");
    }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void heldDefaultKeyToldOnce();
};

void TestShortcutConflictE2eX11::heldDefaultKeyToldOnce()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    KeyHolder desktop;
    QVERIFY(desktop.hold(XK_grave, XCB_MOD_MASK_1));

    const QString expected = QStringLiteral("Pin selected file (Alt+`)");
    const auto tells = [&expected](const QString &name) {
        return name.contains(QLatin1String("Another program holds")) && name.contains(expected);
    };
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const ZorAtspi::Found first = ZorAtspi::findMatching(zorbel.processId(), tells, 20000);
    QVERIFY2(first.found, qPrintable(ZorAtspi::describeApplications(zorbel.processId()) + zorbel.log()));
    zorbel.quit();

    // The same key held at the next start: nothing new to tell.
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const ZorAtspi::Found second = ZorAtspi::findMatching(
        zorbel.processId(), [](const QString &name) { return name.contains(QLatin1String("Another program holds")); },
        5000);
    QVERIFY2(!second.found, qPrintable(second.name));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestShortcutConflictE2eX11)
#include "test_shortcutconflict_e2e_x11.moc"
