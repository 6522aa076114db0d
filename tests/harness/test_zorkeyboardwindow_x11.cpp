// The window the keyboard goes to (tests/support/zorwmstacking_x11.h) and
// the wait for it to be a program's window round an area: a managed window
// with the focus is found with its pid and its place, the focus on none,
// the pointer's root or the root is on no window, and the wait ends true for
// the window's process and an area it holds, also when the focus comes only
// after the wait began, and false, naming where the keyboard was, for
// another process, an area past the window or the focus on another window.

#include "zorforeignwindows_x11.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <QTimer>
#include <QtTest>

namespace {

const QRect kClient(120, 140, 300, 200);
const QRect kOtherClient(600, 400, 200, 150);
constexpr uint32_t kPid = 4242;
constexpr uint32_t kOtherPid = 4343;

enum class Focus { Window, OtherWindow, None, PointerRoot, Root };

} // namespace

Q_DECLARE_METATYPE(Focus)

class TestZorKeyboardWindowX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitsForTheKeyboard_data();
    void waitsForTheKeyboard();
};

void TestZorKeyboardWindowX11::waitsForTheKeyboard_data()
{
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<bool>("late");
    QTest::addColumn<uint32_t>("pid");
    QTest::addColumn<QRect>("area"); // within the client area
    QTest::addColumn<bool>("reached");
    const QRect inside(10, 10, 50, 40);
    const QRect whole(QPoint(0, 0), kClient.size());
    QTest::newRow("the window, an area inside") << Focus::Window << false << kPid << inside << true;
    QTest::newRow("the window, its whole area") << Focus::Window << false << kPid << whole << true;
    QTest::newRow("the window, focused after the wait began") << Focus::Window << true << kPid << inside << true;
    QTest::newRow("the window, a pixel past its right") << Focus::Window << false << kPid << whole.adjusted(0, 0, 1, 0)
                                                       << false;
    QTest::newRow("the window, a pixel past its top") << Focus::Window << false << kPid << whole.adjusted(0, -1, 0, 0)
                                                     << false;
    QTest::newRow("another process") << Focus::Window << false << kPid + 1 << inside << false;
    QTest::newRow("another window focused") << Focus::OtherWindow << false << kPid << inside << false;
    // The focus on no window: the window the keyboard goes to is none.
    QTest::newRow("no focus") << Focus::None << false << kPid << inside << false;
    QTest::newRow("the pointer's root") << Focus::PointerRoot << false << kPid << inside << false;
    QTest::newRow("the root") << Focus::Root << false << kPid << inside << false;
}

void TestZorKeyboardWindowX11::waitsForTheKeyboard()
{
    QFETCH(Focus, focus);
    QFETCH(bool, late);
    QFETCH(uint32_t, pid);
    QFETCH(QRect, area);
    QFETCH(bool, reached);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorXcbConnection connection(display.constData());
    QVERIFY(connection.isValid());
    xcb_connection_t *c = connection.get();
    ZorForeignWindowSpec spec;
    spec.title = QStringLiteral("Keyboard probe");
    spec.className = "KeyboardProbe";
    spec.pid = kPid;
    spec.geometry = kClient;
    ZorForeignWindowSpec otherSpec = spec;
    otherSpec.pid = kOtherPid;
    otherSpec.geometry = kOtherClient;
    ZorForeignWindows windows({spec, otherSpec});
    QVERIFY(windows.isValid());
    const xcb_window_t window = windows.windows().first();
    QVERIFY(zorWaitFor([&] { return windows.allManaged(); }, 15000, QStringLiteral("the probe windows managed")));
    // The window manager focuses a new window; the row then puts the focus
    // where it says (a window that is not viewable yet refuses it).
    const auto give = [&](xcb_window_t to) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, to, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    const xcb_window_t other = focus == Focus::OtherWindow   ? windows.windows().last()
                               : focus == Focus::Root        ? connection.root()
                               : focus == Focus::PointerRoot ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT)
                                                             : xcb_window_t(XCB_NONE);
    QVERIFY(zorWaitFor(
        [&] {
            give(window);
            return ZorWmStacking::keyboardWindow(c).id == window;
        },
        15000, QStringLiteral("the probe window focused")));
    const ZorWmStacking::KeyboardWindow focused = ZorWmStacking::keyboardWindow(c);
    QCOMPARE(focused.pid, kPid);
    QCOMPARE(focused.geometry.size(), kClient.size());
    QVERIFY2(windows.frameOf(window).contains(focused.geometry), qPrintable(focused.text()));
    if (focus == Focus::OtherWindow) {
        QVERIFY(zorWaitFor(
            [&] {
                give(other);
                return ZorWmStacking::keyboardWindow(c).id == other;
            },
            15000, QStringLiteral("the other probe window focused")));
        QCOMPARE(ZorWmStacking::keyboardWindow(c).pid, kOtherPid);
    } else if (focus != Focus::Window || late) {
        // On no window. The server held meanwhile: a window manager behind
        // with its own focusing of the new window, or putting the focus back
        // on one, would act between the two otherwise.
        xcb_grab_server(c);
        give(other);
        const ZorWmStacking::KeyboardWindow away = ZorWmStacking::keyboardWindow(c);
        xcb_ungrab_server(c);
        xcb_flush(c);
        QVERIFY2(away.id == 0 && away.pid == 0 && away.geometry.isNull(), qPrintable(away.text()));
        if (!late)
            return;
    }
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, [&] { give(window); });
    if (late)
        later.start(100);

    QString report;
    const bool waited = ZorWmStacking::waitForKeyboardAt(display, pid, area.translated(focused.geometry.topLeft()),
                                                         &report, 500);
    QCOMPARE(waited, reached);
    if (!reached) {
        QVERIFY2(report.contains(zorTestCeilingText(500)), qPrintable(report));
        const QString at = focus == Focus::Window ? QStringLiteral("at window %1 of pid %2").arg(window).arg(kPid)
                                                  : QStringLiteral("at window %1 of pid %2").arg(other).arg(kOtherPid);
        QVERIFY2(report.contains(at), qPrintable(report));
    } else {
        QVERIFY2(report.isEmpty(), qPrintable(report));
    }
}

QTEST_MAIN(TestZorKeyboardWindowX11)
#include "test_zorkeyboardwindow_x11.moc"
