// The capture on monitors of different pixel ratios, as a user drives the
// running Zorbel: an Xorg with two real RandR outputs (a 1920x1080 monitor
// at ratio 1 beside a 1080x1920 portrait one at ratio 2), the hot key, a
// look at the screen, a drag, a copy. Every monitor shows the frozen
// desktop dimmed over its whole area, the size label above a selection,
// the key tips, and a copy holds exactly the monitor's device pixels; a
// window on either monitor or across the seam is proposed over its own
// pixels and copied as it stands.
#include "zorcapturedesktop_x11.h"
#include "zorforeignwindows_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kLandscape(0, 0, 1920, 1080);
const QRect kPortrait(1920, 0, 1080, 1920);

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Points of a grid over the monitor where the desktop's pattern still shows
// undimmed; points whose pattern is nearly black look the same dimmed and
// are left out.
QList<QPoint> undimmedPoints(const QImage &screen, const QRect &monitor)
{
    QList<QPoint> points;
    for (int y = monitor.top() + 2; y < monitor.bottom(); y += 37) {
        for (int x = monitor.left() + 2; x < monitor.right(); x += 37) {
            const QRgb pattern = PatternWindow::colourAt(x, y);
            if (qGray(pattern) > 40 && (screen.pixel(x, y) & 0xffffff) == (pattern & 0xffffff))
                points << QPoint(x, y);
        }
    }
    return points;
}

// The size label's light box, just above the selection's top edge.
bool labelAbove(const QImage &screen, const QRect &selection)
{
    for (int y = selection.top() - 6; y > selection.top() - 60 && y >= 0; --y) {
        int light = 0;
        for (int x = selection.left(); x < selection.left() + 60; ++x)
            light += qGray(screen.pixel(x, y)) > 200 ? 1 : 0;
        if (light > 40)
            return true;
    }
    return false;
}

// The key tips: the one nearly black panel on the monitor; null when none.
QRect tipsPanel(const QImage &screen, const QRect &monitor)
{
    QRect box;
    for (int y = monitor.top(); y <= monitor.bottom(); y += 2) {
        for (int x = monitor.left(); x <= monitor.right(); x += 2) {
            if (qGray(screen.pixel(x, y)) < 12)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Openbox on the display; stopped by its own pid.
class WindowManager
{
public:
    bool start(const QByteArray &display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(zorTestCeiling(5000)))
            return false;
        return waitFor([&] {
            return run(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains("window id");
        }, 10000);
    }
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(zorTestCeiling(5000));
    }

private:
    QProcess m_process;
};

ZorForeignWindowSpec windowSpec(const QString &title, const QRect &geometry)
{
    ZorForeignWindowSpec spec;
    spec.title = title;
    spec.className = "RatioSnap";
    spec.pid = 4747;
    spec.geometry = geometry;
    return spec;
}

} // namespace

class TestCaptureRatiosX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyMonitorAtItsOwnRatio_data();
    void everyMonitorAtItsOwnRatio();
    void windowSnapsOnEachMonitor_data();
    void windowSnapsOnEachMonitor();
};

void TestCaptureRatiosX11::everyMonitorAtItsOwnRatio_data()
{
    QTest::addColumn<QRect>("monitor");
    // Device pixels of the root.
    QTest::addColumn<QRect>("selection");
    QTest::newRow("landscape monitor at ratio 1") << kLandscape << QRect(300, 200, 400, 300);
    QTest::newRow("portrait monitor at ratio 2") << kPortrait << QRect(2100, 500, 400, 300);
    // The lower half of the portrait monitor lies beyond its logical size.
    QTest::newRow("portrait monitor at ratio 2, its lower half") << kPortrait << QRect(2400, 1400, 400, 300);
}

void TestCaptureRatiosX11::everyMonitorAtItsOwnRatio()
{
    QFETCH(QRect, monitor);
    QFETCH(QRect, selection);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const QByteArray display = xorg.display;
    const QByteArray monitors = run(display, QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    QVERIFY2(monitors.contains("DUMMY0 1920/") && monitors.contains("DUMMY1 1080/"), monitors.constData());
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    const QImage plain = desktop.rootImage();

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("DUMMY0=1;DUMMY1=2"));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);
    const QPoint inside = monitor.center();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())});
    QVERIFY2(openCaptureByHotKey(display, desktop, 2).size() == 2, qPrintable(zorbel.log()));

    // The whole monitor dimmed, its far corners too.
    QImage screen;
    const bool dimmed = waitFor([&] { return undimmedPoints(screen = desktop.rootImage(), monitor).isEmpty(); }, 10000);
    saveArtifact(screen, QStringLiteral("capture_ratios_%1_open.png").arg(monitor.width()));
    const QList<QPoint> live = undimmedPoints(screen, monitor);
    QVERIFY2(dimmed, qPrintable(QStringLiteral("%1 points of monitor %2 undimmed, the first at %3,%4")
                                    .arg(live.size())
                                    .arg(text(monitor))
                                    .arg(live.value(0).x())
                                    .arg(live.value(0).y())));
    // The key tips in a corner of the monitor under the pointer.
    const QRect tips = tipsPanel(screen, monitor);
    QVERIFY2(tips.width() > 100 && tips.height() > 50 && monitor.contains(tips),
             qPrintable(QStringLiteral("tips at %1").arg(text(tips))));

    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    // The pointer rests outside the selection, where no magnifier shows: at
    // the selection's corner by the monitor's edge the magnifier stands
    // beside it over the size label.
    const QPoint away = monitor.bottomLeft() + QPoint(10, -10);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    const bool labelled = waitFor([&] { return labelAbove(screen = desktop.rootImage(), selection); }, 10000);
    saveArtifact(screen, QStringLiteral("capture_ratios_%1_selection_%2.png").arg(monitor.width()).arg(selection.y()));
    QVERIFY2(labelled, qPrintable(QStringLiteral("no size label above %1").arg(text(selection))));

    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 5000));
    saveArtifact(copied, QStringLiteral("capture_ratios_%1_copy_%2.png").arg(monitor.width()).arg(selection.y()));
    QCOMPARE(copied.size(), selection.size());
    const QImage wanted = plain.copy(selection).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < wanted.height(); ++y) {
        for (int x = 0; x < wanted.width(); ++x)
            differing += (copied.pixel(x, y) & 0xffffff) != (wanted.pixel(x, y) & 0xffffff) ? 1 : 0;
    }
    QCOMPARE(differing, 0);
    QVERIFY(zorbel.isRunning());
}

void TestCaptureRatiosX11::windowSnapsOnEachMonitor_data()
{
    // The frame wanted, device pixels: edges ratio 2 divides.
    QTest::addColumn<QRect>("wantedFrame");
    // Where the pointer proposes it: on its middle, or on its part left of
    // the seam.
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("landscape monitor at ratio 1") << QRect(400, 300, 500, 400) << QPoint(650, 500);
    QTest::newRow("portrait monitor at ratio 2") << QRect(2100, 1200, 600, 400) << QPoint(2400, 1400);
    QTest::newRow("across the seam, its ratio 1 part") << QRect(1700, 100, 600, 400) << QPoint(1800, 450);
}

void TestCaptureRatiosX11::windowSnapsOnEachMonitor()
{
    QFETCH(QRect, wantedFrame);
    QFETCH(QPoint, pointer);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const QByteArray display = xorg.display;
    WindowManager manager;
    QVERIFY(manager.start(display));
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();
    qputenv("DISPLAY", display); // the foreign windows' connection

    // A probe tells the decoration's size, then the window gets the client
    // size that makes its frame the wanted one.
    const QSize probeSize(100, 60);
    ZorForeignWindows probe({windowSpec(QStringLiteral("Probe"), QRect(QPoint(100, 900), probeSize))});
    QVERIFY(probe.isValid());
    // Known to fail now and then for the first row: openbox on the private
    // server leaves the probe unmanaged. The snapping at ratio 1 is also
    // held by test_capture_snap_x11.
    if (!QTest::qWaitFor([&] { return probe.allManaged(); }, 15000))
        QSKIP("the window manager on the private server did not manage the probe window");
    // Decorated: the frame holds the whole window and more (on a busy
    // machine it is seen first as made, smaller than the window).
    const auto decorated = [&] {
        const QSize frame = probe.frameOf(probe.windows().first()).size();
        return frame != probeSize && frame.width() >= probeSize.width() && frame.height() >= probeSize.height();
    };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(decorated(), 15000);
    const QSize decoration = probe.frameOf(probe.windows().first()).size() - probeSize;
    ZorForeignWindows windows(
        {windowSpec(QStringLiteral("Snapped"), QRect(wantedFrame.topLeft(), wantedFrame.size() - decoration))});
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 15000);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(windows.frameOf(windows.windows().first()), wantedFrame, 15000);
    // The window manager's frame painted.
    const QImage plain = settledRootImage(desktop).convertToFormat(QImage::Format_RGB32);

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("DUMMY0=1;DUMMY1=2"));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())});
    QVERIFY2(openCaptureByHotKey(display, desktop, 2).size() == 2, qPrintable(zorbel.log()));
    // The proposal and its size label above the window.
    QImage screen;
    const bool labelled = waitFor([&] { return labelAbove(screen = desktop.rootImage(), wantedFrame); }, 10000);
    saveArtifact(screen, QStringLiteral("capture_ratios_snap_%1.png").arg(wantedFrame.x()));
    QVERIFY2(labelled, qPrintable(QStringLiteral("no size label above %1").arg(text(wantedFrame))));
    // The proposal over the window's own pixels on every monitor it covers:
    // its top corners' insides show undimmed, the desktop beside them dimmed.
    const QPoint inLeft = wantedFrame.topLeft() + QPoint(30, 40);
    const QPoint inRight = wantedFrame.topRight() + QPoint(-30, 40);
    const QPoint besideLeft = wantedFrame.topLeft() + QPoint(-30, 40);
    const bool framed = waitFor(
        [&] {
            screen = desktop.rootImage();
            return screen.pixel(inLeft) == plain.pixel(inLeft) && screen.pixel(inRight) == plain.pixel(inRight)
                   && screen.pixel(besideLeft) != plain.pixel(besideLeft);
        },
        10000);
    saveArtifact(screen, QStringLiteral("capture_ratios_snap_%1_proposed.png").arg(wantedFrame.x()));
    QVERIFY2(framed, qPrintable(QStringLiteral("the proposal of %1 leaves %2,%3 or %4,%5 dimmed, or %6,%7 undimmed")
                                    .arg(text(wantedFrame))
                                    .arg(inLeft.x())
                                    .arg(inLeft.y())
                                    .arg(inRight.x())
                                    .arg(inRight.y())
                                    .arg(besideLeft.x())
                                    .arg(besideLeft.y())));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    waitWithEvents(300);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 5000));
    QCOMPARE(copied.size(), wantedFrame.size());
    // The client area inside the frame: the window's own background where it
    // was on the desktop (the decoration changes with the focus).
    const auto clientArea = [](const QImage &image) {
        QRect area;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xffffff) == 0x3070b0u)
                    area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    };
    const QRect client = clientArea(plain.copy(wantedFrame));
    QVERIFY(client.width() > 300 && client.height() > 300);
    QCOMPARE(clientArea(copied), client);
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureRatiosX11)
#include "test_capture_ratios_x11.moc"
