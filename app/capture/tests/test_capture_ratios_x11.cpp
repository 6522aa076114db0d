// The capture on monitors of different pixel ratios, as a user drives the
// running Zorbel: an Xorg with two real RandR outputs (a 1920x1080 monitor
// at ratio 1 beside a 1080x1920 portrait one at ratio 2), the hot key, a
// look at the screen, a drag, a copy. Every monitor shows the frozen
// desktop dimmed over its whole area, the size label above a selection,
// the key tips, and a copy holds exactly the monitor's device pixels.
#include "zorcapturedesktop_x11.h"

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

} // namespace

class TestCaptureRatiosX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyMonitorAtItsOwnRatio_data();
    void everyMonitorAtItsOwnRatio();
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

    dragWithMouse(display, selection.topLeft(), selection.bottomRight() + QPoint(1, 1));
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

QTEST_GUILESS_MAIN(TestCaptureRatiosX11)
#include "test_capture_ratios_x11.moc"
