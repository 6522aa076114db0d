// The frozen desktop a capture shows stands on the very device pixels it
// was grabbed from, as a user sees it over the real desktop: on one screen
// under QT_SCALE_FACTOR (factors whose logical points are no whole device
// pixels) and on an Xorg with two real RandR outputs at ratio 1 and 2, 1.5,
// 1.25 or 1.75. With a selection at an odd device position open, the screen shows
// the selection's inside exactly as the desktop was before the capture, and
// every monitor's dimmed part the desktop's pixels at their own places
// (compared with a grab of the same device region before the capture).
#include "zorcapturedesktop_x11.h"
#include "zorpatterndesk_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

using namespace ZorPatternDesk;

// The offset of up to two device pixels at which `plain` moved best
// explains `shown` over `area`, and how many of its sampled pixels it
// leaves unexplained. The dimming makes a shown pixel a function of the
// desktop's pixel under it, channel by channel: at the right offset each
// desktop value always gives the same shown value, at a wrong one the
// desktop's pattern (a new colour every pixel) scatters them.
QPoint bestOffset(const QImage &shown, const QImage &plain, const QRect &area, int *unexplained)
{
    QPoint best;
    int least = INT_MAX;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint offset(dx, dy);
            // Per channel: desktop value -> counts of the shown values.
            QVector<QMap<int, int>> seen(3 * 256);
            int samples = 0;
            for (int y = area.top() + 2; y < area.bottom() - 2; y += 3) {
                for (int x = area.left() + 2; x < area.right() - 2; x += 3) {
                    const QRgb from = plain.pixel(QPoint(x, y) + offset);
                    const QRgb to = shown.pixel(x, y);
                    ++seen[qRed(from)][qRed(to)];
                    ++seen[256 + qGreen(from)][qGreen(to)];
                    ++seen[512 + qBlue(from)][qBlue(to)];
                    ++samples;
                }
            }
            int off = 0;
            for (const QMap<int, int> &counts : qAsConst(seen)) {
                int total = 0;
                int most = 0;
                for (const int count : counts) {
                    total += count;
                    most = std::max(most, count);
                }
                off += total - most;
            }
            if (off < least) {
                least = off;
                best = offset;
            }
            Q_UNUSED(samples)
        }
    }
    *unexplained = least;
    return best;
}

// The first pixel of the area where `shown` is not `plain`; (-1, -1) for
// none.
QPoint firstDifference(const QImage &shown, const QImage &plain, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((shown.pixel(x, y) & 0xffffff) != (plain.pixel(x, y) & 0xffffff))
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

// A pixel on the outermost rows and columns of the monitor that shows the
// desktop as it is, undimmed; (-1, -1) for none. Pixels of the pattern
// too dark to change when dimmed are left out.
QPoint undimmedEdgePixel(const QImage &shown, const QImage &plain, const QRect &monitor)
{
    QList<QPoint> edge;
    for (int x = monitor.left(); x <= monitor.right(); ++x)
        edge << QPoint(x, monitor.top()) << QPoint(x, monitor.bottom());
    for (int y = monitor.top(); y <= monitor.bottom(); ++y)
        edge << QPoint(monitor.left(), y) << QPoint(monitor.right(), y);
    for (const QPoint &p : qAsConst(edge)) {
        const QRgb desktop = plain.pixel(p);
        if (std::max({qRed(desktop), qGreen(desktop), qBlue(desktop)}) > 60
            && (shown.pixel(p) & 0xffffff) == (desktop & 0xffffff))
            return p;
    }
    return QPoint(-1, -1);
}

// Where near `at` the desktop has the colour shown there, for a failure
// message.
QString whereFrom(const QImage &shown, const QImage &plain, const QPoint &at)
{
    const QRgb colour = shown.pixel(at) & 0xffffff;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (plain.rect().contains(p) && (plain.pixel(p) & 0xffffff) == colour && (dx || dy))
                return QStringLiteral("the desktop's pixel at %1,%2").arg(p.x()).arg(p.y());
        }
    }
    return QStringLiteral("no desktop pixel near it");
}

} // namespace

class TestCaptureFrozenDesktopX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frozenDesktopStandsOnItsDevicePixels_data();
    void frozenDesktopStandsOnItsDevicePixels();
};

void TestCaptureFrozenDesktopX11::frozenDesktopStandsOnItsDevicePixels_data()
{
    QTest::addColumn<QByteArray>("deskName");
    // The selection, at odd device positions and sizes.
    QTest::addColumn<QRect>("selection");
    for (const char *scale : {"scale=1.25", "scale=1.5", "scale=1.75"})
        QTest::addRow("%s", scale) << QByteArray(scale) << QRect(701, 601, 401, 301);
    for (const Layout &l : layouts()) {
        QTest::addRow("%s", l.name) << QByteArray(l.name)
                                    << QRect(l.portrait.topLeft() + QPoint(201, 301), QSize(401, 301));
    }
}

void TestCaptureFrozenDesktopX11::frozenDesktopStandsOnItsDevicePixels()
{
    QFETCH(QByteArray, deskName);
    QFETCH(QRect, selection);
    Desk d;
    QString why;
    // No shortcut tips over the desktop's picture.
    QVERIFY2(d.start(deskName, R"({"Screenshot.showShortCutTips": {"v": false, "t": 1700000000}})", &why),
             qPrintable(why));
    QVERIFY2(d.openCapture(selection.center()), qPrintable(d.zorbel.log()));
    QVERIFY2(dragAreaInCapture(d.display, *d.desktop, selection), "the capture never showed the desktop dimmed");
    // The pointer far off the selection: the magnifier by it covers none of
    // the selection, nor the label and bar by it.
    const QPoint away = selection.bottomRight() + QPoint(400, 400);
    d.pointerTo(away);
    QVERIFY(waitFor([&] { return actionsBarShownBelow(*d.desktop, selection); }, 30000));
    const QImage shown = settledRootImage(*d.desktop).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shown.isNull());
    saveArtifact(shown, QStringLiteral("capture_frozendesktop_%1.png").arg(fileStem(QTest::currentDataTag())));
    d.key(QStringLiteral("Escape"));

    // Inside the selection, off its outline and handles: the desktop itself.
    const QRect inside = selection.adjusted(30, 30, -30, -30);
    const QPoint differs = firstDifference(shown, d.plain, inside);
    QVERIFY2(differs.x() < 0,
             qPrintable(QStringLiteral("inside the selection %1 the capture shows at %2,%3 %4")
                            .arg(rectText(selection))
                            .arg(differs.x())
                            .arg(differs.y())
                            .arg(whereFrom(shown, d.plain, differs))));
    // Each monitor's dimmed part: a band of it clear of the selection, its
    // label and bar and the magnifier, the desktop's pixels in place.
    for (const QRect &monitor : qAsConst(d.monitors)) {
        const QRect band = QRect(monitor.left() + 8, monitor.top() + 8, monitor.width() - 16, 180);
        int unexplained = 0;
        const QPoint offset = bestOffset(shown, d.plain, band, &unexplained);
        QVERIFY2(offset.isNull(), qPrintable(QStringLiteral("the dimmed desktop on the monitor %1 stands %2,%3 device "
                                                            "pixels off the desktop (%4 samples unexplained)")
                                                 .arg(rectText(monitor))
                                                 .arg(-offset.x())
                                                 .arg(-offset.y())
                                                 .arg(unexplained)));
        // Dimmed out to its last device pixel on every side: no live
        // desktop shows through a strip the capture's windows leave.
        const QPoint undimmed = undimmedEdgePixel(shown, d.plain, monitor);
        QVERIFY2(undimmed.x() < 0, qPrintable(QStringLiteral("the monitor %1 shows the live desktop undimmed at %2,%3")
                                                  .arg(rectText(monitor))
                                                  .arg(undimmed.x())
                                                  .arg(undimmed.y())));
    }
    QVERIFY(waitFor([&] { return d.desktop->overlayWindows().isEmpty(); }, 5000));
    QVERIFY(d.zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureFrozenDesktopX11)
#include "test_capture_frozendesktop_x11.moc"
