// The desk bar's ball on two real monitors of different pixel ratios (an
// Xorg with a 1920x1080 output at ratio 1 beside a 1080x1920 portrait one
// at ratio 2): a position stored by a run under other ratios brings the
// ball back whole on a monitor, and a ball left on the portrait monitor
// comes back at the same place on it.
#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kLandscape(0, 0, 1920, 1080);
const QRect kPortrait(1920, 0, 1080, 1920);
// The ball's window at ratio 1.
constexpr int kBallWindow = 104;

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The ball's window, device pixels: the program's visible window of the
// ball's size at ratio 1 or 2. Null while it is not shown.
QRect ballGeometry(const QByteArray &display, qint64 pid)
{
    const QStringList ids = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(pid)}))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        const QRect geometry = windowGeometry(display, id);
        if (geometry.width() == geometry.height()
            && (geometry.width() == kBallWindow || geometry.width() == 2 * kBallWindow))
            return geometry;
    }
    return QRect();
}

QByteArray storedPosition(const QPoint &topLeft)
{
    return QStringLiteral("[ZorDesktopBar]\nToolBallPosX=%1\nToolBallPosY=%2\n")
        .arg(topLeft.x())
        .arg(topLeft.y())
        .toLatin1();
}

void saveArtifact(const QImage &screen, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    screen.save(QDir(artifacts).filePath(name));
}

} // namespace

class TestDeskBarRatiosX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedUnderOtherRatios_data();
    void storedUnderOtherRatios();
    void comesBackOnItsMonitor();
    void movedByTheWindowManager_data();
    void movedByTheWindowManager();
};

void TestDeskBarRatiosX11::storedUnderOtherRatios_data()
{
    // The ball's top-left corner as a run with both monitors at ratio 1
    // stored it: logical pixels were device ones then.
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QRect>("monitor");
    // Away from every edge the idle ball keeps where it is; at an edge it
    // slides half off after a while, so only its centre is on the monitor.
    QTest::addColumn<bool>("whole");
    // Half of it below the portrait monitor's logical height.
    QTest::newRow("middle of the portrait monitor") << QPoint(2300, 900) << kPortrait << true;
    // Below the portrait monitor's logical height: nearest to that monitor.
    QTest::newRow("low on the portrait monitor") << QPoint(2500, 1700) << kPortrait << false;
    QTest::newRow("on the landscape monitor") << QPoint(900, 500) << kLandscape << true;
}

void TestDeskBarRatiosX11::storedUnderOtherRatios()
{
    QFETCH(QPoint, stored);
    QFETCH(QRect, monitor);
    QFETCH(bool, whole);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const QByteArray display = xorg.display;
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("DUMMY0=1;DUMMY1=2"));
    QVERIFY(zorbel.start(display, {{QStringLiteral("LocalStorage.data"), storedPosition(stored)}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QRect ball;
    QVERIFY2(waitFor([&] { return (ball = ballGeometry(display, zorbel.processId())).isValid(); }, 10000),
             qPrintable(zorbel.log()));
    waitWithEvents(500); // its last move
    ball = ballGeometry(display, zorbel.processId());
    saveArtifact(desktop.rootImage(),
                 QStringLiteral("deskbar_ratios_%1_%2.png").arg(stored.x()).arg(stored.y()));
    QVERIFY2(whole ? monitor.contains(ball) : monitor.contains(ball.center()),
             qPrintable(QStringLiteral("ball at %1, monitor %2").arg(text(ball), text(monitor))));
}

// Left on the portrait monitor under ratio 1, it comes back at the same
// place on that monitor under ratio 2.
void TestDeskBarRatiosX11::comesBackOnItsMonitor()
{
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const QByteArray display = xorg.display;
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("DUMMY0=1;DUMMY1=1"));
    const QPoint stored(2400, 1300);
    QVERIFY(zorbel.start(display, {{QStringLiteral("LocalStorage.data"), storedPosition(stored)}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QRect before;
    QVERIFY2(waitFor([&] { return (before = ballGeometry(display, zorbel.processId())).isValid(); }, 10000),
             qPrintable(zorbel.log()));
    QCOMPARE(before, QRect(stored, QSize(kBallWindow, kBallWindow)));
    zorbel.quit();

    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("DUMMY0=1;DUMMY1=2"));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QRect after;
    QVERIFY2(waitFor([&] { return (after = ballGeometry(display, zorbel.processId())).isValid(); }, 10000),
             qPrintable(zorbel.log()));
    waitWithEvents(500);
    after = ballGeometry(display, zorbel.processId());
    saveArtifact(desktop.rootImage(), QStringLiteral("deskbar_ratios_back_on_its_monitor.png"));
    QVERIFY2(kPortrait.contains(after), qPrintable(QStringLiteral("ball at %1").arg(text(after))));
    // The same share of the room the monitor leaves it, within a pixel of
    // the logical grid.
    const auto share = [](const QRect &window) {
        return QPointF(double(window.left() - kPortrait.left()) / (kPortrait.width() - window.width()),
                       double(window.top() - kPortrait.top()) / (kPortrait.height() - window.height()));
    };
    const QPointF was = share(before);
    const QPointF now = share(after);
    QVERIFY2(qAbs(was.x() - now.x()) < 0.01 && qAbs(was.y() - now.y()) < 0.01,
             qPrintable(QStringLiteral("at %1 of the room before, %2 after")
                            .arg(QStringLiteral("%1,%2").arg(was.x()).arg(was.y()),
                                 QStringLiteral("%1,%2").arg(now.x()).arg(now.y()))));
}

// Moved by the window manager (not dragged) onto a monitor of another
// ratio, the ball is drawn whole there: its window at that monitor's size,
// shaped to the ball, with no black where its picture should be.
void TestDeskBarRatiosX11::movedByTheWindowManager_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("side"); // the window's side there, device pixels
    QTest::newRow("onto the ratio-2 monitor") << QPoint(900, 500) << QPoint(2300, 900) << 2 * kBallWindow;
    QTest::newRow("onto the ratio-1 monitor") << QPoint(2300, 900) << QPoint(900, 500) << kBallWindow;
}

void TestDeskBarRatiosX11::movedByTheWindowManager()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, side);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const QByteArray display = xorg.display;
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("DUMMY0=1;DUMMY1=2"));
    QVERIFY(zorbel.start(display, {{QStringLiteral("LocalStorage.data"), storedPosition(from)}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QRect ball;
    QVERIFY2(waitFor([&] { return (ball = ballGeometry(display, zorbel.processId())).isValid(); }, 10000),
             qPrintable(zorbel.log()));
    waitWithEvents(500);
    ball = ballGeometry(display, zorbel.processId());
    const QStringList ids = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(zorbel.processId())}))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString id;
    for (const QString &candidate : ids) {
        if (windowGeometry(display, candidate) == ball)
            id = candidate;
    }
    QVERIFY(!id.isEmpty());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), id, QString::number(to.x()), QString::number(to.y())});
    const QRect monitor = kPortrait.contains(to) ? kPortrait : kLandscape;
    QRect moved;
    QVERIFY(waitFor(
        [&] {
            const QRect now = windowGeometry(display, id);
            const bool still = now == moved && monitor.contains(now.center());
            moved = now;
            return still;
        },
        10000));
    waitWithEvents(800); // drawn at its new size
    moved = windowGeometry(display, id);
    const QImage screen = desktop.rootImage();
    saveArtifact(screen.copy(moved.adjusted(-20, -20, 20, 20)),
                 QStringLiteral("deskbar_moved_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())
                                                                 .replace(QLatin1Char(' '), QLatin1Char('-'))));
    int black = 0;
    for (int y = moved.top(); y <= moved.bottom(); ++y) {
        for (int x = moved.left(); x <= moved.right(); ++x)
            black += (screen.pixel(x, y) & 0xffffff) == 0;
    }
    const QString what = QStringLiteral("ball at %1, %2 black pixels").arg(text(moved)).arg(black);
    QVERIFY2(moved.width() == side && moved.height() == side, qPrintable(what));
    QVERIFY2(black < side * side / 50, qPrintable(what));
}

QTEST_GUILESS_MAIN(TestDeskBarRatiosX11)
#include "test_deskbar_ratios_x11.moc"
