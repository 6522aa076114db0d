// The capture after the desk changed under the running Zorbel, as a user
// docks a laptop or rearranges monitors with xrandr: on the dummy Xorg's
// two real RandR outputs, the program started on one desk, then a monitor
// added right or below, removed, moved past the root the program started
// with, re-moded, or the primary changed. Every capture after the change
// opens one window per monitor as the desk is now, and a drag inside each
// monitor copies exactly the desktop's device pixels under it and is drawn
// at its monitor's ratio, at pixel ratio 1 and with the second monitor at
// ratio 2, whether it was there from the start or plugged in while the
// program runs.
#include "zorcapturedesktop_x11.h"
#include "zorpatterndesk_x11.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace ZorCaptureDesktop;

namespace {

// The dummy Xorg's outputs as the desk has them: the root, DUMMY0 and
// DUMMY1 (null: turned off), and whether DUMMY1 is the primary.
struct DeskState
{
    QSize root;
    QRect landscape;
    QRect portrait;
    bool portraitPrimary = false;

    QList<QRect> monitors() const
    {
        QList<QRect> shown;
        for (const QRect &m : {landscape, portrait}) {
            if (!m.isNull())
                shown << m;
        }
        return shown;
    }
};

const QRect kLandscape(0, 0, 1920, 1080);
const DeskState kAlone{QSize(1920, 1080), kLandscape, QRect()};
const DeskState kSide{QSize(3000, 1920), kLandscape, QRect(1920, 0, 1080, 1920)};
const DeskState kBelow{QSize(1920, 3000), kLandscape, QRect(0, 1080, 1080, 1920)};
const DeskState kPastTheRoot{QSize(4080, 1920), kLandscape, QRect(3000, 0, 1080, 1920)};
const DeskState kReModed{QSize(2360, 1920), QRect(0, 0, 1280, 720), QRect(1280, 0, 1080, 1920)};
const DeskState kPrimaryMoved{QSize(3000, 1920), kLandscape, QRect(1920, 0, 1080, 1920), true};
// Large enough for every desk of the rows: the desktop's pattern is shown
// while the root is this large and stays over the smaller ones.
const DeskState kLargest{QSize(4080, 3000), kLandscape, QRect(3000, 1080, 1080, 1920)};

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
    }
    return differing;
}

// The desktop's pattern over a rectangle of device pixels of the root.
QImage patternOf(const QRect &rect)
{
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x)
            image.setPixel(x, y, PatternWindow::colourAt(rect.x() + x, rect.y() + y));
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(DeskState)

class TestCaptureDeskChangesX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void captureFollowsTheDesk_data();
    void captureFollowsTheDesk();

private:
    ZorPrivateXorgDummy m_xorg;
    std::unique_ptr<PatternWindow> m_desktop;
};

void TestCaptureDeskChangesX11::initTestCase()
{
    QVERIFY2(m_xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    QVERIFY(m_xorg.set(kLargest.root, kLargest.landscape, kLargest.portrait));
    m_desktop = std::make_unique<PatternWindow>(m_xorg.display);
    QVERIFY(m_desktop->show());
}

void TestCaptureDeskChangesX11::captureFollowsTheDesk_data()
{
    QTest::addColumn<DeskState>("before");
    QTest::addColumn<DeskState>("after");
    QTest::addColumn<QString>("factors");
    struct Change
    {
        const char *name;
        DeskState before, after;
    };
    const QList<Change> changes{
        {"monitor added right", kAlone, kSide},
        {"monitor added below", kAlone, kBelow},
        {"monitor removed", kSide, kAlone},
        {"monitor moved past the old root", kSide, kPastTheRoot},
        {"monitor re-moded", kSide, kReModed},
        {"primary changed", kSide, kPrimaryMoved},
        {"monitor added right, both re-moded", kAlone, kReModed},
        {"monitor added right as the primary", kAlone, kPrimaryMoved},
    };
    // Every change at ratio 1 and with the second monitor at ratio 2, also
    // one added while the program runs: it takes the ratio its name is given.
    for (const Change &change : changes) {
        QTest::addRow("%s, ratio 1", change.name) << change.before << change.after << QStringLiteral("DUMMY0=1;DUMMY1=1");
        QTest::addRow("%s, ratios 1 and 2", change.name)
            << change.before << change.after << QStringLiteral("DUMMY0=1;DUMMY1=2");
    }
}

void TestCaptureDeskChangesX11::captureFollowsTheDesk()
{
    QFETCH(DeskState, before);
    QFETCH(DeskState, after);
    QFETCH(QString, factors);
    const QByteArray display = m_xorg.display;
    QVERIFY(m_xorg.set(before.root, before.landscape, before.portrait, before.portraitPrimary));
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), factors);
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    QVERIFY(m_xorg.set(after.root, after.landscape, after.portrait, after.portraitPrimary));
    QVERIFY2(waitFor([&] { return zorbel.log().contains(QLatin1String("Screens changed")); }, 15000),
             qPrintable(zorbel.log()));
    const QList<QRect> monitors = after.monitors();
    const qreal portraitRatio = factors.section(QLatin1Char('='), -1).toDouble();
    int firstLabelHeight = 1;
    const QString stem = ZorPatternDesk::fileStem(QTest::currentDataTag());
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect &monitor = monitors.at(i);
        // Odd device positions and sizes, the selection wholly inside.
        const QRect selection(monitor.topLeft() + QPoint(201, 301), QSize(401, 301));
        putOldTextOnClipboard(display);
        run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(selection.center().x()),
                                                 QString::number(selection.center().y())});
        const QList<QRect> windows = openCaptureByHotKey(display, *m_desktop, monitors.size());
        QVERIFY2(windows.size() == monitors.size(),
                 qPrintable(QStringLiteral("%1 capture windows for %2 monitors\n").arg(windows.size()).arg(monitors.size())
                            + zorbel.log(3000)));
        QStringList shown;
        for (const QRect &w : windows)
            shown << ZorPatternDesk::rectText(w);
        // Each monitor under a capture window of its own (the windows reach
        // a little past their monitor's edges).
        for (const QRect &m : monitors) {
            QVERIFY2(std::any_of(windows.cbegin(), windows.cend(), [&](const QRect &w) { return w.contains(m); }),
                     qPrintable(ZorPatternDesk::rectText(m) + QStringLiteral(" has no capture window; ")
                                + shown.join(QStringLiteral(", "))));
        }
        QVERIFY(dragAreaInCapture(display, *m_desktop, selection));
        waitWithEvents(300);
        QImage screen;
        QRect label;
        const bool labelled =
            waitFor([&] { return !(label = sizeLabelBox(screen = m_desktop->rootImage(), selection)).isNull(); }, 5000);
        ZorPatternDesk::saveArtifact(screen, QStringLiteral("capture_deskchanges_%1_monitor%2.png").arg(stem).arg(i));
        // The monitor is drawn at its ratio: the label's device height is
        // that many times the one on the ratio-1 monitor, the first.
        QVERIFY2(labelled, qPrintable(QStringLiteral("no size label above %1").arg(ZorPatternDesk::rectText(selection))));
        if (i == 0)
            firstLabelHeight = label.height();
        const qreal ratio = monitor == after.portrait ? portraitRatio : 1.0;
        const qreal drawnAt = qreal(label.height()) / firstLabelHeight;
        QVERIFY2(std::abs(drawnAt - ratio) < 0.2 * ratio,
                 qPrintable(QStringLiteral("monitor %1 at ratio %2 is drawn at %3 (label %4 device pixels high, %5 on "
                                           "the ratio-1 monitor)\n")
                                .arg(ZorPatternDesk::rectText(monitor))
                                .arg(ratio)
                                .arg(drawnAt)
                                .arg(label.height())
                                .arg(firstLabelHeight)
                            + zorbel.log(3000)));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
        QVERIFY(waitFor([&] { return m_desktop->overlayWindows().isEmpty(); }, 10000));
        ZorPatternDesk::saveArtifact(copied, QStringLiteral("capture_deskchanges_%1_monitor%2_copy.png").arg(stem).arg(i));
        const int differing = differingPixels(copied, patternOf(selection));
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("monitor %1, selection %2: copy %3x%4, %5 pixels differ\n")
                                                .arg(ZorPatternDesk::rectText(monitor), ZorPatternDesk::rectText(selection))
                                                .arg(copied.width())
                                                .arg(copied.height())
                                                .arg(differing)
                                            + zorbel.log(3000)));
    }
    QVERIFY(zorbel.isRunning());
    zorbel.quit();
}

QTEST_GUILESS_MAIN(TestCaptureDeskChangesX11)
#include "test_capture_deskchanges_x11.moc"
