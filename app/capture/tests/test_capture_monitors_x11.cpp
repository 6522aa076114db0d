// The capture's bars on a display of two RandR monitors of different sizes,
// as a user drives the running Zorbel: the hot key, a drag, then a look at
// the screen. The actions bar (wider than the narrow monitor) and the info
// label stand wholly on the monitor holding most of the selection, the
// label clear of the option column.
#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kDesktop = qRgb(200, 200, 200);
// The narrow monitor is shorter too: below it lies no monitor at all.
const QRect kLeft(0, 0, 640, 480);
const QRect kRight(640, 0, 800, 600);

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

// The dimmed desktop, read where no chrome ever goes: the top-right corner.
QRgb dimmedColour(const QImage &screen)
{
    return screen.pixel(screen.width() - 3, 2);
}

bool onAMonitor(int x, int y)
{
    return kLeft.contains(x, y) || kRight.contains(x, y);
}

// The key tips: the one nearly black panel, in a corner of the monitor
// under the pointer. A null rectangle while they are not shown.
QRect tipsPanel(const QImage &screen)
{
    QRect box;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (onAMonitor(x, y) && qGray(screen.pixel(x, y)) < 16)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box.isNull() ? box : box.adjusted(-3, -3, 3, 3);
}

// The box of every pixel on a monitor that is neither the dimmed desktop
// nor inside the selection (grown by its frame) nor the tips within `band`:
// the bars drawn there.
QRect chromeIn(const QImage &screen, const QRect &selection, const QRect &band)
{
    const QRgb dimmed = dimmedColour(screen);
    const QRect frame = selection.adjusted(-12, -12, 12, 12);
    const QRect tips = tipsPanel(screen);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    const QRect area = band.intersected(screen.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!onAMonitor(x, y) || frame.contains(x, y) || tips.contains(x, y) || screen.pixel(x, y) == dimmed)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestCaptureMonitorsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void barsStayOnOneMonitor_data();
    void barsStayOnOneMonitor();
};

void TestCaptureMonitorsX11::barsStayOnOneMonitor_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QRect>("monitor");
    // Where no chrome may show: right of the option column beside the
    // selection, where a label under the column would stick out.
    QTest::addColumn<QRect>("clear");
    // Whether the bar stands just under the selection, its first tool a
    // click away.
    QTest::addColumn<bool>("barBelow");
    QTest::newRow("narrow monitor") << QRect(QPoint(150, 80), QPoint(449, 229)) << kLeft << QRect() << true;
    QTest::newRow("narrow monitor, at its right edge")
        << QRect(QPoint(380, 80), QPoint(629, 229)) << kLeft << QRect() << true;
    // Its centre lies below the narrow monitor, nearer to it than to the
    // wide one, which holds most of the selection.
    QTest::newRow("across the edge, mostly on the wide one")
        << QRect(QPoint(200, 430), QPoint(899, 589)) << kRight << QRect() << false;
    // No room above: the label goes right of the selection unless the option
    // column stands there.
    QTest::newRow("wide monitor, at its top")
        << QRect(QPoint(700, 4), QPoint(999, 199)) << kRight << QRect(QPoint(1070, 0), QPoint(1200, 199)) << false;
}

void TestCaptureMonitorsX11::barsStayOnOneMonitor()
{
    QFETCH(QRect, selection);
    QFETCH(QRect, monitor);
    QFETCH(QRect, clear);
    QFETCH(bool, barBelow);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start("1440x600x24"));
    const QByteArray display = xvfb.display;
    QVERIFY(splitIntoMonitors(display, {kLeft, kRight}));
    PatternWindow desktop(display);
    QImage plain(1440, 600, QImage::Format_RGB32);
    plain.fill(kDesktop);
    QVERIFY(desktop.show(plain));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    QVERIFY2(openCaptureByHotKey(display, desktop, 2).size() == 2, qPrintable(zorbel.log()));
    QVERIFY(waitFor([&] { return desktop.rootImage().pixel(1437, 2) != kDesktop; }, 10000));
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    // The pointer rests outside the selection, where no magnifier shows,
    // away from every bar.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1435"), QStringLiteral("5")});
    const QRect band(0, selection.top() - 150, 1440, selection.height() + 300);
    QImage screen;
    QRect chrome;
    // Until the chrome has settled: the same box twice, half a second apart.
    waitFor([&] {
        const QRect before = chrome;
        waitWithEvents(500);
        screen = desktop.rootImage();
        chrome = chromeIn(screen, selection, band);
        return chrome.isValid() && chrome == before;
    }, 20000);
    saveArtifact(screen, QStringLiteral("capture_monitors_x11_%1.png")
                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[ ,]+"), "_")));
    qInfo().noquote() << "chrome" << text(chrome);
    QVERIFY2(chrome.isValid(), qPrintable(zorbel.log(3000)));
    QVERIFY2(monitor.contains(chrome), qPrintable(QStringLiteral("chrome at %1, monitor %2").arg(text(chrome), text(monitor))));
    if (clear.isValid()) {
        const QRect inClear = chromeIn(screen, selection, clear);
        QVERIFY2(!inClear.isValid(), qPrintable(QStringLiteral("chrome at %1 beside the column").arg(text(inClear))));
    }
    // The bar's first tool, after the drag marker, opens the tool's options
    // under the bar, on the same monitor.
    const QRect below = chromeIn(screen, selection, QRect(0, selection.bottom() + 13, 1440, 100));
    if (barBelow) {
        QVERIFY2(below.isValid(), "no bar under the selection");
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(below.left() + 48), QString::number(below.top() + 21),
             QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("1435"),
             QStringLiteral("5")});
        const QRect before = chrome;
        waitFor([&] {
            const QRect last = chrome;
            waitWithEvents(500);
            screen = desktop.rootImage();
            chrome = chromeIn(screen, selection, band);
            return chrome == last && chrome.height() > before.height();
        }, 10000);
        saveArtifact(screen, QStringLiteral("capture_monitors_x11_%1_tool.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[ ,]+"), "_")));
        QVERIFY2(chrome.height() > before.height(), qPrintable(QStringLiteral("no options under the bar: %1").arg(text(chrome))));
        QVERIFY2(monitor.contains(chrome),
                 qPrintable(QStringLiteral("chrome with options at %1, monitor %2").arg(text(chrome), text(monitor))));
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }, 5000));
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureMonitorsX11)
#include "test_capture_monitors_x11.moc"
