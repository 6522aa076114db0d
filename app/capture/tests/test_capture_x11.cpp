// The capture road end to end, as a user drives it: a running Zorbel, its
// hot key, a drag over a known picture and the copy key; the clipboard must
// then hold exactly the dragged pixels. Runs on the test session's display
// and on a private Xvfb whose one root is split into two RandR monitors. A
// refresh of the open capture grabs what lies below it, also when the
// compositor paints late.
#include "zorcapturedesktop_x11.h"
#include "zorfreshwindowid_x11.h"
#include "zorprocesspause.h"
#include "zortestcompositor.h"
#include "zortesttime.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace ZorCaptureDesktop;

namespace {

// How long the compositor of the refresh test stands still: longer than a
// guessed wait before the grab would be, well within the grab's ceiling.
constexpr int kLateCompositorMs = 300;

QImage expectedPixels(const QRect &rect)
{
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x)
            image.setPixel(x, y, PatternWindow::colourAt(rect.left() + x, rect.top() + y));
    }
    return image;
}

// Whether a compositing manager owns the screen's compositor selection.
bool compositorRunning(const QByteArray &display)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        static const char name[] = "_NET_WM_CM_S0";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(sizeof(name) - 1), name), nullptr), &std::free);
        Reply<xcb_get_selection_owner_reply_t> owner(
            atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr,
            &std::free);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
    }
    xcb_disconnect(c);
    return owned;
}

// A window of one colour that another program puts up while a capture is
// open: below the capture's windows, right above the desktop's picture.
class SolidWindowBelow
{
public:
    SolidWindowBelow(const QByteArray &display, const PatternWindow &desktop, const QRect &rect, QRgb colour)
        : m_conn(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_conn))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = zorFreshWindowId(m_conn);
        const uint32_t values[] = {colour & 0xffffff, 1};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const uint32_t stacking[] = {desktop.window(), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_conn, m_window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stacking);
        xcb_map_window(m_conn, m_window);
        Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr),
                                                &std::free);
        m_shown = bool(sync);
    }
    ~SolidWindowBelow() { xcb_disconnect(m_conn); }
    bool isShown() const { return m_shown; }

private:
    xcb_connection_t *m_conn;
    xcb_window_t m_window = XCB_NONE;
    bool m_shown = false;
};

} // namespace

class TestCaptureX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hotKeyDragAndCopyKey_data();
    void hotKeyDragAndCopyKey();
    void freeHandStrokeCopiesOnlyTheStroke();
    void hotKeyNeverShowsABlackFrame();
    void escapeAsSoonAsTheCaptureShowsClosesIt();
    void refreshGrabsWhatLiesBelow_data();
    void refreshGrabsWhatLiesBelow();

private:
    void captureOnce(const QByteArray &display, PatternWindow &pattern, int expectedWindows, const QRect &drag,
                     const QString &copyKey);
};

void TestCaptureX11::captureOnce(const QByteArray &display, PatternWindow &pattern, int expectedWindows,
                                 const QRect &drag, const QString &copyKey)
{
    putOldTextOnClipboard(display);
    QCOMPARE(openCaptureByHotKey(display, pattern, expectedWindows).size(), expectedWindows);
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside(drag.left() - 40, drag.top() - 40);
    const QRgb original = PatternWindow::colourAt(outside.x(), outside.y());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(outside) != original, 10000);

    const QString x1 = QString::number(drag.left()), y1 = QString::number(drag.top());
    const QString x2 = QString::number(drag.right()), y2 = QString::number(drag.bottom());
    const QString xm = QString::number(drag.center().x()), ym = QString::number(drag.center().y());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), x1, y1, QStringLiteral("mousedown"), QStringLiteral("1"),
         QStringLiteral("mousemove"), xm, ym, QStringLiteral("mousemove"), x2, y2, QStringLiteral("mouseup"),
         QStringLiteral("1")});
    // Without a compositor the capture paints every pixel itself: the
    // selection shows the picture, the rest of the screen is dimmed, not black.
    const QPoint inside = drag.center();
    QImage shown;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((shown = pattern.rootImage()).pixel(inside)
                                 == PatternWindow::colourAt(inside.x(), inside.y()),
                             10000);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
        const QString name = QStringLiteral("capture_x11_%1_%2.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                                      copyKey.contains(QLatin1Char('+')) ? QStringLiteral("ctrl_c") : copyKey);
        shown.save(QDir(artifacts).filePath(name));
    }
    // The label tells the device pixels the copy holds: the pressed and the
    // released pixel are both corners of the selection.
    const QRect selected = drag;
    QRect label;
    waitFor([&] { return (label = sizeLabelRect(pattern.rootImage(), selected)) == selected; }, 5000);
    QCOMPARE(label, selected);
    // Above the selection: the annotation bar sits under it.
    const QRgb dimmed = shown.pixel(outside);
    QVERIFY2(dimmed != original && qGray(dimmed) > 0 && qGray(dimmed) < qGray(original),
             qPrintable(QStringLiteral("outside the selection: %1 over %2").arg(dimmed, 0, 16).arg(original, 0, 16)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), copyKey});

    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), "no PNG on the clipboard");
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), expectedPixels(selected));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
}

void TestCaptureX11::hotKeyDragAndCopyKey_data()
{
    QTest::addColumn<bool>("twoMonitors");
    QTest::addColumn<QString>("ratio");
    // Device pixels: the press point and the release point.
    QTest::addColumn<QRect>("drag");
    QTest::newRow("test session") << false << QStringLiteral("1") << QRect(QPoint(100, 120), QPoint(399, 299));
    // The right monitor is an auxiliary window: input goes through it.
    QTest::newRow("two monitors, right one") << true << QStringLiteral("1") << QRect(QPoint(700, 100), QPoint(901, 250));
    // Points no whole logical pixel lies on: the selection is still the
    // device pixels between press and release.
    QTest::newRow("ratio 1.5") << false << QStringLiteral("1.5") << QRect(QPoint(100, 120), QPoint(401, 341));
    QTest::newRow("ratio 1.5, odd edges") << false << QStringLiteral("1.5") << QRect(QPoint(301, 121), QPoint(904, 562));
    QTest::newRow("ratio 2, odd edges") << false << QStringLiteral("2") << QRect(QPoint(161, 121), QPoint(764, 562));
}

void TestCaptureX11::hotKeyDragAndCopyKey()
{
    QFETCH(bool, twoMonitors);
    QFETCH(QString, ratio);
    QFETCH(QRect, drag);
    PrivateXvfb xvfb;
    QByteArray display = qgetenv("DISPLAY");
    if (twoMonitors) {
        QVERIFY(xvfb.start("1440x600x24"));
        display = xvfb.display;
        QVERIFY(splitIntoMonitors(display, {QRect(0, 0, 640, 600), QRect(640, 0, 800, 600)}));
    }
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY(zorbel.start(display));
    const int windows = twoMonitors ? 2 : 1;
    captureOnce(display, pattern, windows, drag, QStringLiteral("Return"));
    if (QTest::currentTestFailed())
        qWarning().noquote() << zorbel.log();
    captureOnce(display, pattern, windows, drag.translated(20, 10), QStringLiteral("ctrl+c"));
    if (QTest::currentTestFailed())
        qWarning().noquote() << zorbel.log();
    QVERIFY(zorbel.isRunning());
}

// With the free-hand mode remembered, the hot key, a round stroke and Return
// put the stroke's bounding box on the clipboard, transparent outside it.
void TestCaptureX11::freeHandStrokeCopiesOnlyTheStroke()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("LocalStorage.data"),
                                    QByteArray("[General]\nScreenshot.SelectMode=free\n")}}));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    // A circle of radius 80 round (300, 220), drawn in 32 steps.
    const QPoint centre(300, 220);
    const int radius = 80;
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside = centre - QPoint(radius + 40, radius + 40);
    ZOR_TRY_VERIFY(pattern.rootImage().pixel(outside) != PatternWindow::colourAt(outside.x(), outside.y()));

    QStringList stroke;
    for (int i = 0; i <= 32; ++i) {
        const double a = 2.0 * M_PI * i / 32.0;
        stroke << QStringLiteral("mousemove") << QString::number(centre.x() + qRound(radius * std::cos(a)))
               << QString::number(centre.y() + qRound(radius * std::sin(a)));
        if (i == 0)
            stroke << QStringLiteral("mousedown") << QStringLiteral("1");
        else
            stroke << QStringLiteral("sleep") << QStringLiteral("0.02");
    }
    stroke << QStringLiteral("mouseup") << QStringLiteral("1");
    run(display, QStringLiteral("xdotool"), stroke);
    // The stroke is taken once the actions bar shows under its box.
    const QRect box(centre - QPoint(radius, radius), centre + QPoint(radius, radius));
    ZOR_TRY_VERIFY(actionsBarShownBelow(pattern, box));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    QImage copied;
    QVERIFY2(!(copied = waitForClipboardPng(display)).isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_ARGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    copied.save(QDir(artifacts).filePath(QStringLiteral("capture_free_hand_clipboard.png")));
    // The stroke's box, give or take the smoothing of the curve.
    QVERIFY2(qAbs(copied.width() - 2 * radius) <= 8 && qAbs(copied.height() - 2 * radius) <= 8,
             qPrintable(QStringLiteral("%1x%2").arg(copied.width()).arg(copied.height())));
    // Outside the circle, in the box's corners: transparent.
    for (const QPoint &corner : {QPoint(2, 2), QPoint(copied.width() - 3, 2), QPoint(2, copied.height() - 3),
                                 QPoint(copied.width() - 3, copied.height() - 3)})
        QCOMPARE(qAlpha(copied.pixel(corner)), 0);
    // Inside: the frozen desktop's own pixels.
    const QPoint middle(copied.width() / 2, copied.height() / 2);
    QCOMPARE(qAlpha(copied.pixel(middle)), 255);
    // The box starts near centre - radius; the smoothing moves it by a few pixels.
    const QRgb inside = copied.pixel(middle) & 0xffffff;
    bool found = false;
    for (int dy = -4; dy <= 4 && !found; ++dy) {
        for (int dx = -4; dx <= 4 && !found; ++dx)
            found = (PatternWindow::colourAt(centre.x() + dx, centre.y() + dy) & 0xffffff) == inside;
    }
    QVERIFY2(found, qPrintable(QString::number(inside, 16)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

// From the hot key on, a pixel of the screen goes from the desktop straight
// to its dimmed form: no frame of the capture window shows black first.
void TestCaptureX11::hotKeyNeverShowsABlackFrame()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // The first capture may find the program still starting; it is not counted.
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);

    const QList<QPoint> probes{QPoint(300, 300), QPoint(40, 500), QPoint(700, 60)};
    for (int capture = 0; capture < 6; ++capture) {
        QList<QRgb> originals;
        for (const QPoint &probe : probes)
            originals << pattern.rootPixel(probe);
        QProcess key;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        key.setProcessEnvironment(env);
        key.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QVERIFY(key.waitForStarted(zorTestCeiling(5000)));
        QElapsedTimer timer;
        timer.start();
        int dimmedReads = 0;
        int reads = 0;
        // Until every probe has shown its dimmed form for a while.
        while (dimmedReads < 200 && timer.elapsed() < zorTestCeiling(10000)) {
            bool allDimmed = true;
            for (int i = 0; i < probes.size(); ++i) {
                const QRgb pixel = pattern.rootPixel(probes.at(i));
                ++reads;
                QVERIFY2(qRed(pixel) > 4 || qGreen(pixel) > 4 || qBlue(pixel) > 4,
                         qPrintable(QStringLiteral("capture %1: black at (%2,%3) %4 ms after the hot key, read %5")
                                        .arg(capture)
                                        .arg(probes.at(i).x())
                                        .arg(probes.at(i).y())
                                        .arg(timer.elapsed())
                                        .arg(reads)));
                allDimmed = allDimmed && pixel != originals.at(i);
            }
            dimmedReads = allDimmed ? dimmedReads + 1 : 0;
        }
        QVERIFY2(dimmedReads >= 200, qPrintable(zorbel.log()));
        key.waitForFinished(zorTestCeiling(5000));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    }
    QVERIFY(zorbel.isRunning());
}

// A user who changes their mind presses Escape the moment the capture
// appears: the key is the capture's from its first mapped frame on.
void TestCaptureX11::escapeAsSoonAsTheCaptureShowsClosesIt()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    for (int capture = 0; capture < 5; ++capture) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
        QElapsedTimer timer;
        timer.start();
        while (pattern.overlayWindows().isEmpty() && timer.elapsed() < zorTestCeiling(10000))
            QThread::msleep(2);
        QVERIFY2(!pattern.overlayWindows().isEmpty(), qPrintable(zorbel.log()));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(),
                                  qPrintable(QStringLiteral("capture %1 stayed open after Escape").arg(capture)), 15000);
    }
    QVERIFY(zorbel.isRunning());
}

void TestCaptureX11::refreshGrabsWhatLiesBelow_data()
{
    QTest::addColumn<bool>("composited");
    QTest::newRow("no compositor") << false;
    // The capture's windows leave the screen only once the compositor has
    // painted their place again.
    QTest::newRow("xcompmgr") << true;
}

// A window comes up under an open capture and the user refreshes it (F5):
// the new picture holds that window, not the capture's own windows that
// stood over it, and the selection copies it.
void TestCaptureX11::refreshGrabsWhatLiesBelow()
{
    QFETCH(bool, composited);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([&] { return compositorRunning(display); }));
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    const QRect selection(QPoint(200, 200), QPoint(499, 379));
    QVERIFY2(selectAreaInCapture(display, pattern, selection), qPrintable(zorbel.log()));

    const QRgb solid = qRgb(30, 200, 90);
    const QRect solidRect(150, 150, 450, 300);
    SolidWindowBelow below(display, pattern, solidRect, solid);
    QVERIFY(below.isShown());
    // Left of the selection, over the new window: the capture shows it
    // dimmed once it has grabbed it.
    const QPoint outside(165, 165);
    const QRgb before = pattern.rootImage().pixel(outside);
    // A compositor on a busy machine paints the capture's place late: here
    // it stands still for a while from before the refresh on. Meanwhile the
    // screen still shows the capture, and a grab would hold it.
    std::unique_ptr<ProcessPause> late;
    if (composited) {
        late = std::make_unique<ProcessPause>(compositor.processId(), pattern.connection());
        QVERIFY(late->stopped());
    }
    // Held as a user taps it; the refresh comes as it is let go.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("keydown"), QStringLiteral("F5"), QStringLiteral("sleep"), QStringLiteral("0.2"),
         QStringLiteral("keyup"), QStringLiteral("F5")});
    if (composited) {
        // How late it is: input of the test, not a wait for a state.
        QTest::qWait(kLateCompositorMs);
        late.reset();
    }
    QRgb shown = before;
    QVERIFY2(waitFor([&] {
                 shown = pattern.rootImage().pixel(outside);
                 return shown != before && shown != solid;
             }, 10000),
             qPrintable(QStringLiteral("after the refresh the screen showed %1 beside the selection\n")
                            .arg(shown, 0, 16)
                        + zorbel.log()));
    // The whole screen as the new picture holds it: the window below where
    // it stands, the desktop round it, nothing of the capture's own.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    const QImage screen = pattern.rootImage();
    // Selected, the window below shows undimmed beside the old selection.
    QVERIFY2(waitFor([&] { return pattern.rootImage().pixel(outside) == solid; }, 10000), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        copied.save(QDir(artifacts).filePath(
            QStringLiteral("capture_x11_refresh_%1.png").arg(composited ? "xcompmgr" : "nocomp")));
    QCOMPARE(copied.size(), screen.size());
    int other = 0;
    QPoint first;
    for (int y = 0; y < copied.height(); ++y) {
        for (int x = 0; x < copied.width(); ++x) {
            const QRgb want = solidRect.contains(x, y) ? solid : PatternWindow::colourAt(x, y);
            if ((copied.pixel(x, y) & 0xffffff) != (want & 0xffffff) && other++ == 0)
                first = QPoint(x, y);
        }
    }
    QVERIFY2(other == 0, qPrintable(QStringLiteral("%1 of %2 copied pixels are not what lies below the capture (the "
                                                   "first at %3,%4: %5)")
                                        .arg(other)
                                        .arg(copied.width() * copied.height())
                                        .arg(first.x())
                                        .arg(first.y())
                                        .arg(copied.pixel(first) & 0xffffff, 6, 16, QLatin1Char('0'))));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().size() == 1, 15000);
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureX11)
#include "test_capture_x11.moc"
