// The program's windows on a display split into RandR monitors, when the
// user removes the monitor a pin sits on (xrandr --delmonitor), as docks and
// virtual-monitor set-ups do: the pin moves onto the remaining monitor, both
// while running and at the next start, and the "Repeat run" notification
// and the first-start window open on the remaining monitor, never where
// only the root window is. At pixel ratios 1 and 2 where the window fits.
// On two real RandR outputs of their own pixel ratios, pins on the output
// the user turns off (xrandr --output --off) come wholly onto the other.
#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// The right monitor is shorter and starts lower: above it lies no monitor.
const QRect kLeft(0, 0, 1280, 800);
const QRect kRight(1280, 100, 1024, 700);
const char kScreenSize[] = "2304x800x24";

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

QString text(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The left monitor (MONITOR0) removed, as the user does.
bool removeLeftMonitor(const QByteArray &display)
{
    bool ok = false;
    run(display, QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("MONITOR0")}, &ok);
    return ok;
}

// The display split into both monitors (the left one removed again when
// asked), the pattern desktop below every window.
bool showDesktop(const QByteArray &display, PatternWindow &desktop, bool leftRemoved)
{
    if (!splitIntoMonitors(display, {kLeft, kRight}) || (leftRemoved && !removeLeftMonitor(display))
        || !desktop.show())
        return false;
    desktop.lowerToBottom();
    return true;
}

QStringList visibleWindows(const QByteArray &display, const QStringList &search)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool startAtRatio(const QByteArray &display, RunningZorbel &zorbel, const QString &ratio)
{
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    return zorbel.start(display) && zorbel.waitUntilReady();
}

// The one pin window's frame once it shows; invalid when none does.
QRect waitForPinFrame(const QByteArray &display)
{
    QRect frame;
    waitFor([&] {
        const QStringList pins = visibleWindows(display, {QStringLiteral("--name"), QStringLiteral("^Zorbel Pin$")});
        frame = pins.size() == 1 ? windowGeometry(display, pins.first()) : QRect();
        return frame.isValid();
    }, 20000);
    return frame;
}

// Most of the window (nine tenths) on the monitor, its centre too.
bool standsOn(const QRect &window, const QRect &monitor)
{
    const QRect shown = window.intersected(monitor);
    return monitor.contains(window.center())
        && qint64(shown.width()) * shown.height() * 10 >= qint64(window.width()) * window.height() * 9;
}

} // namespace

class TestMonitorRemovalX11 : public QObject
{
    Q_OBJECT

private slots:
    void pinMovesToRemainingMonitor_data();
    void pinMovesToRemainingMonitor();
    void notificationOnRemainingMonitor_data();
    void notificationOnRemainingMonitor();
    void firstStartWindowOnRemainingMonitor();
    void pinsOfAnOutputTurnedOffComeWhole_data();
    void pinsOfAnOutputTurnedOffComeWhole();
};

void TestMonitorRemovalX11::pinMovesToRemainingMonitor_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("ratio");
    QTest::newRow("while running") << false << QStringLiteral("1");
    QTest::newRow("at the next start") << true << QStringLiteral("1");
    QTest::newRow("while running, ratio 2") << false << QStringLiteral("2");
    QTest::newRow("at the next start, ratio 2") << true << QStringLiteral("2");
}

void TestMonitorRemovalX11::notificationOnRemainingMonitor_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::newRow("ratio 1") << QStringLiteral("1");
    QTest::newRow("ratio 2") << QStringLiteral("2");
}

void TestMonitorRemovalX11::pinMovesToRemainingMonitor()
{
    QFETCH(bool, restart);
    QFETCH(QString, ratio);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(kScreenSize));
    const QByteArray display = xvfb.display;
    PatternWindow desktop(display);
    QVERIFY(showDesktop(display, desktop, false));
    RunningZorbel zorbel;
    QVERIFY2(startAtRatio(display, zorbel, ratio), qPrintable(zorbel.log()));

    // A region of the left monitor pinned over itself.
    QVERIFY2(openCaptureByHotKey(display, desktop, 2).size() == 2, qPrintable(zorbel.log()));
    waitWithEvents(300);
    const QRect selection(400, 300, 240, 160);
    QVERIFY(selectAreaInCapture(display, desktop, selection));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
    QRect frame = waitForPinFrame(display);
    QVERIFY2(standsOn(frame, kLeft), qPrintable(text(frame) + QLatin1Char('\n') + zorbel.log(3000)));

    if (restart) {
        zorbel.quit();
        QVERIFY(removeLeftMonitor(display));
        QVERIFY(zorbel.start(display));
        QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    } else {
        QVERIFY(removeLeftMonitor(display));
    }
    // Until the pin has settled on the remaining monitor (or 10 s passed).
    waitFor([&] {
        frame = waitForPinFrame(display);
        return standsOn(frame, kRight);
    }, 10000);
    waitWithEvents(500);
    frame = waitForPinFrame(display);
    saveArtifact(desktop.rootImage(), QStringLiteral("monitorremoval_pin_%1_%2.png").arg(restart ? "restart" : "running", ratio));
    QVERIFY2(standsOn(frame, kRight),
             qPrintable(QStringLiteral("pin at %1, remaining monitor %2\n").arg(text(frame), text(kRight))
                        + zorbel.log(3000)));
}

void TestMonitorRemovalX11::notificationOnRemainingMonitor()
{
    QFETCH(QString, ratio);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(kScreenSize));
    const QByteArray display = xvfb.display;
    PatternWindow desktop(display);
    QVERIFY(showDesktop(display, desktop, true));
    RunningZorbel zorbel;
    QVERIFY2(startAtRatio(display, zorbel, ratio), qPrintable(zorbel.log()));
    const QString pid = QString::number(zorbel.processId());
    const QStringList before = visibleWindows(display, {QStringLiteral("--pid"), pid});

    // A second start: the running program says so in its notification.
    QVERIFY(zorbel.secondStart({}));
    QString notification;
    QVERIFY2(waitFor([&] {
        for (const QString &id : visibleWindows(display, {QStringLiteral("--pid"), pid})) {
            const QRect frame = windowGeometry(display, id);
            if (!before.contains(id) && frame.width() > 100 && frame.height() > 30)
                notification = id;
        }
        return !notification.isEmpty();
    }, 10000), qPrintable(zorbel.log(3000)));
    waitWithEvents(800); // the slide in
    const QRect notice = windowGeometry(display, notification);
    saveArtifact(desktop.rootImage(), QStringLiteral("monitorremoval_notification_%1.png").arg(ratio));
    QVERIFY2(kRight.contains(notice),
             qPrintable(QStringLiteral("notification at %1, remaining monitor %2").arg(text(notice), text(kRight))));
}

void TestMonitorRemovalX11::firstStartWindowOnRemainingMonitor()
{
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(kScreenSize));
    const QByteArray display = xvfb.display;
    PatternWindow desktop(display);
    QVERIFY(showDesktop(display, desktop, true));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(kRight.center().x()),
                                             QString::number(kRight.center().y())});
    RunningZorbel zorbel;
    zorbel.setFirstRun(true);
    QVERIFY(zorbel.start(display));
    QString window;
    QVERIFY2(waitFor([&] {
        window = visibleWindows(display, {QStringLiteral("--name"), QStringLiteral("^Welcome to Zorbel$")}).value(0);
        return !window.isEmpty();
    }, 60000), qPrintable(zorbel.log(3000)));
    waitWithEvents(500);
    const QRect frame = windowGeometry(display, window);
    saveArtifact(desktop.rootImage(), QStringLiteral("monitorremoval_firststart.png"));
    QVERIFY2(standsOn(frame, kRight),
             qPrintable(QStringLiteral("first-start window at %1, remaining monitor %2").arg(text(frame), text(kRight))));
}

void TestMonitorRemovalX11::pinsOfAnOutputTurnedOffComeWhole_data()
{
    QTest::addColumn<QString>("ratios");
    QTest::addColumn<QString>("name");
    QTest::newRow("1 | 2") << QStringLiteral("DUMMY0=1;DUMMY1=2") << QStringLiteral("1_2");
    QTest::newRow("1 | 1") << QStringLiteral("DUMMY0=1;DUMMY1=1") << QStringLiteral("1_1");
}

void TestMonitorRemovalX11::pinsOfAnOutputTurnedOffComeWhole()
{
    QFETCH(QString, ratios);
    QFETCH(QString, name);
    // The outputs of scripts/xorg-dummy.sh, device pixels.
    const QRect landscape(0, 0, 1920, 1080);
    const QRect portrait(1920, 0, 1080, 1920);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const QByteArray display = xorg.display;
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), ratios);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    // Pins of regions of the portrait output: in the middle, in its lower
    // half (beyond its logical size at ratio 2), and one at its left edge
    // the user then drags a fifth over the seam, most of it still on the
    // portrait output.
    const QList<QRect> regions{QRect(2300, 800, 400, 300), QRect(2400, 1500, 500, 300), QRect(1924, 300, 500, 300)};
    const auto pins = [&display] {
        QList<QRect> frames;
        for (const QString &id : visibleWindows(display, {QStringLiteral("--name"), QStringLiteral("^Zorbel Pin$")}))
            frames << windowGeometry(display, id);
        return frames;
    };
    for (const QRect &region : regions) {
        const int before = pins().size();
        // The pins shown so far stand over the desktop as the capture will.
        const int shown = desktop.overlayWindows().size();
        run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(region.center().x()),
                                                 QString::number(region.center().y())});
        QVERIFY2(openCaptureByHotKey(display, desktop, shown + 2).size() == shown + 2, qPrintable(zorbel.log()));
        QVERIFY(dragAreaInCapture(display, desktop, region));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
        const bool pinned = waitFor([&] { return pins().size() == before + 1; }, 20000);
        if (!pinned)
            saveArtifact(desktop.rootImage(), QStringLiteral("monitorremoval_output_off_no_pin.png"));
        QVERIFY2(pinned, qPrintable(text(region) + QLatin1Char('\n') + zorbel.log(3000)));
        QVERIFY(waitFor([&] { return desktop.overlayWindows().size() <= shown + 1; }, 10000));
    }
    const QRect edge = regions.last();
    const QPoint grip = edge.center();
    const QPoint dropped = grip - QPoint(edge.width() / 5, 0);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()), QStringLiteral("mousedown"),
         QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(grip.x() - 20), QString::number(grip.y()),
         QStringLiteral("mousemove"), QString::number(dropped.x()), QString::number(dropped.y()),
         QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY2(waitFor([&] {
        const QList<QRect> frames = pins();
        return std::any_of(frames.begin(), frames.end(), [&](const QRect &f) {
            return f.intersects(landscape) && portrait.contains(f.center());
        });
    }, 10000), qPrintable(zorbel.log(3000)));
    for (const QRect &frame : pins())
        QVERIFY2(portrait.contains(frame.center()), qPrintable(text(frame)));

    bool ok = false;
    run(display, QStringLiteral("xrandr"), {QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--off")},
        &ok);
    QVERIFY(ok);
    const auto wholeOnLandscape = [&] {
        const QList<QRect> frames = pins();
        return frames.size() == regions.size()
            && std::all_of(frames.begin(), frames.end(), [&](const QRect &f) { return landscape.contains(f); });
    };
    // Until every pin has settled on the remaining output (or 10 s passed).
    waitFor(wholeOnLandscape, 10000);
    waitWithEvents(500);
    // Every pin shows its picture: the desktop's pattern and the pictures
    // of it have next to no black, a window not drawn at its size shows it.
    const QImage screen = desktop.rootImage();
    const QString shot = QStringLiteral("monitorremoval_output_off_%1.png").arg(name);
    saveArtifact(screen, shot);
    QVERIFY2(!screen.isNull(), qPrintable(shot));
    int black = 0;
    for (int y = 0; y < std::min(screen.height(), landscape.height()); ++y) {
        for (int x = 0; x < std::min(screen.width(), landscape.width()); ++x)
            black += (screen.pixel(x, y) & 0xffffff) == 0 ? 1 : 0;
    }
    QStringList where;
    for (const QRect &frame : pins())
        where << text(frame);
    QVERIFY2(wholeOnLandscape(), qPrintable(QStringLiteral("pins at %1, remaining output %2\n")
                                                 .arg(where.join(QStringLiteral(", ")), text(landscape))
                                             + zorbel.log(3000)));
    QVERIFY2(black < 100, qPrintable(QStringLiteral("%1 black pixels on the remaining output").arg(black)));
}

QTEST_GUILESS_MAIN(TestMonitorRemovalX11)
#include "test_monitorremoval_x11.moc"
