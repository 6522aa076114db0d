// The capture's chrome end to end, as a user drives the running Zorbel over
// a plain grey desktop: the hot key and a drag show the info bar above the
// selection, the actions bar under its right edge and the key tips in the
// screen's bottom-left corner. Super+Tab (held, applied when Super is let
// go) switches to free-hand; a stroke and Return copy a free-hand picture,
// transparent at its corners; the keep-mode question answered Yes by
// keyboard makes the next capture start free-hand. Every step waits for what
// the screen shows.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

#include <cmath>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kDesktop = qRgb(200, 200, 200);
// High enough that the actions bar under it stays clear of the tips.
const QRect kSelection(QPoint(300, 140), QPoint(699, 419));
// A circle of 24 points around (450,315): however many motion events a busy
// server merges, no point of the outline sits in a corner of its box.
QList<QPoint> circleStroke()
{
    QList<QPoint> points;
    for (int i = 0; i <= 24; ++i) {
        const double angle = 2 * M_PI * i / 24 + 0.1;
        points.append(QPoint(450 + qRound(110 * std::cos(angle)), 315 + qRound(110 * std::sin(angle))));
    }
    return points;
}

void key(const QByteArray &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
}

// The desktop under the capture's dimming: every pixel the same, darker
// than the desktop and not the black of an unpainted window.
bool dimmedAt(const QImage &screen, const QPoint &point)
{
    const int gray = qGray(screen.pixel(point));
    return gray > 0 && gray < qGray(kDesktop);
}

QRgb dimmedColour(const QImage &screen)
{
    return screen.pixel(5, 5);
}

// Pixels along a row segment that differ from the plain dimmed desktop.
int changedAlong(const QImage &screen, int y, int fromX, int toX)
{
    const QRgb plain = dimmedColour(screen);
    int changed = 0;
    for (int x = fromX; x <= toX; ++x)
        changed += screen.pixel(x, y) != plain ? 1 : 0;
    return changed;
}

// Pixels along a row segment as white as the actions bar's background.
int whiteAlong(const QImage &screen, int y, int fromX, int toX)
{
    int white = 0;
    for (int x = fromX; x <= toX; ++x)
        white += qGray(screen.pixel(x, y)) >= 250 ? 1 : 0;
    return white;
}

// The tips: a dark panel, darker than the dimmed desktop, in the
// bottom-left corner: its left margin, 15 px from the screen's edge.
int darkPixelsBottomLeft(const QImage &screen)
{
    const int plain = qGray(dimmedColour(screen));
    int dark = 0;
    for (int y = screen.height() - 200; y < screen.height() - 20; ++y)
        dark += qGray(screen.pixel(15, y)) < plain / 2 ? 1 : 0;
    return dark;
}

// The tips panel in the bottom-left corner, below `fromY`: the box of its
// dark background and the box of its light key caps and texts.
struct TipsBoxes
{
    QRect dark;
    QRect light;
};

TipsBoxes tipsBoxes(const QImage &screen, int fromY)
{
    const int plain = qGray(dimmedColour(screen));
    TipsBoxes boxes;
    for (int y = fromY; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width() / 2; ++x) {
            const int gray = qGray(screen.pixel(x, y));
            if (gray < plain / 2)
                boxes.dark |= QRect(x, y, 1, 1);
        }
    }
    for (int y = boxes.dark.top(); y <= boxes.dark.bottom(); ++y) {
        for (int x = boxes.dark.left(); x <= boxes.dark.right(); ++x) {
            if (qGray(screen.pixel(x, y)) > 200)
                boxes.light |= QRect(x, y, 1, 1);
        }
    }
    return boxes;
}

// The dark background holds its rows with a margin, and no more: a place
// the larger panel left and nothing painted again stays dark beside them.
QString tipsFitFault(const TipsBoxes &boxes)
{
    if (boxes.dark.isEmpty() || boxes.light.isEmpty())
        return QStringLiteral("no tips panel");
    const int left = boxes.light.left() - boxes.dark.left();
    const int right = boxes.dark.right() - boxes.light.right();
    const int top = boxes.light.top() - boxes.dark.top();
    const int bottom = boxes.dark.bottom() - boxes.light.bottom();
    for (const int margin : {left, right, top, bottom}) {
        if (margin < 3 || margin > 30)
            return QStringLiteral("panel %1,%2 %3x%4, rows %5,%6 %7x%8: margins left %9 right %10 top %11 bottom %12")
                .arg(boxes.dark.x())
                .arg(boxes.dark.y())
                .arg(boxes.dark.width())
                .arg(boxes.dark.height())
                .arg(boxes.light.x())
                .arg(boxes.light.y())
                .arg(boxes.light.width())
                .arg(boxes.light.height())
                .arg(left)
                .arg(right)
                .arg(top)
                .arg(bottom);
    }
    return QString();
}

// The mode buttons: squares at nine tenths of the screen's height.
bool modeButtonsShown(const QImage &screen)
{
    return changedAlong(screen, screen.height() * 9 / 10, screen.width() / 2 - 250, screen.width() / 2 + 250) > 100;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    // True once it held: a state that holds for a moment only is not asked
    // again after it was seen.
    while (!condition()) {
        if (timer.elapsed() >= zorTestCeiling(timeoutMs))
            return false;
        waitWithEvents(50);
    }
    return true;
}

void stroke(const QByteArray &display, const QList<QPoint> &points)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(points.first().x()),
                          QString::number(points.first().y()), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (const QPoint &point : points.mid(1)) {
        arguments << QStringLiteral("mousemove") << QString::number(point.x()) << QString::number(point.y());
        arguments << QStringLiteral("sleep") << QStringLiteral("0.03");
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    key(display, arguments);
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

// The plain desktop shown and Zorbel started over it, ready for the hot key.
bool startOverPlainDesktop(const QByteArray &display, PatternWindow &desktop, RunningZorbel &zorbel)
{
    QImage plain(4096, 4096, QImage::Format_RGB32);
    plain.fill(kDesktop);
    return desktop.show(plain) && zorbel.start(display) && zorbel.waitUntilReady();
}

// A capture by the hot key that has painted its dimmed desktop.
bool openPaintedCapture(const QByteArray &display, PatternWindow &desktop)
{
    return !openCaptureByHotKey(display, desktop, 1).isEmpty()
           && waitFor([&] { return dimmedAt(desktop.rootImage(), QPoint(5, 5)); });
}

// A free-hand stroke copied with Return: the picture, transparent outside
// the stroke's outline.
QImage copyFreeHandStroke(const QByteArray &display)
{
    putOldTextOnClipboard(display);
    stroke(display, circleStroke());
    waitWithEvents(300);
    key(display, {QStringLiteral("key"), QStringLiteral("Return")});
    return waitForClipboardPng(display);
}

bool cornersTransparent(const QImage &copied)
{
    const QRect r = copied.rect();
    for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        if (qAlpha(copied.pixel(corner)) != 0)
            return false;
    }
    return qAlpha(copied.pixel(r.center())) == 255;
}

} // namespace

class TestCaptureChromeX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void barsTipsAndModeSwitch();
    void tipsFitTheirRowsDuringADrag();
    void magnifierKeepsOffTheActionsBar_data();
    void magnifierKeepsOffTheActionsBar();
};

// The button held down hides rows: at every step of the drag the panel's
// background is just as large as the rows it shows.
void TestCaptureChromeX11::tipsFitTheirRowsDuringADrag()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow desktop(display);
    RunningZorbel zorbel;
    QVERIFY2(startOverPlainDesktop(display, desktop, zorbel), qPrintable(zorbel.log()));
    key(display, {QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("20")});
    QVERIFY2(openPaintedCapture(display, desktop), qPrintable(zorbel.log()));
    // Below where the magnifier goes at the drag's end.
    const int fromY = 520;
    QVERIFY(waitFor([&] { return tipsFitFault(tipsBoxes(desktop.rootImage(), fromY)).isEmpty(); }));
    const TipsBoxes before = tipsBoxes(desktop.rootImage(), fromY);
    saveArtifact(desktop.rootImage(), QStringLiteral("capture_tips_x11_before_drag.png"));
    key(display, {QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 6; ++step) {
        key(display, {QStringLiteral("mousemove"), QString::number(20 + step * 100), QString::number(20 + step * 40)});
        // The tips make room for the growing selection, and hold still.
        QImage screen;
        waitFor([&] { return tipsBoxes(screen = desktop.rootImage(), fromY).dark.height() < before.dark.height(); });
        screen = settledRootImage(desktop);
        saveArtifact(screen, QStringLiteral("capture_tips_x11_drag_%1.png").arg(step));
        const TipsBoxes during = tipsBoxes(screen, fromY);
        const QString fault = tipsFitFault(during);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(fault)));
        QVERIFY(during.dark.height() < before.dark.height());
    }
    key(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    key(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }));
    QVERIFY(zorbel.isRunning());
}

// The program's windows on the screen other than the capture's own, which
// cover it: here the magnifier beside the pointer.
QList<QRect> smallWindowsOf(const QByteArray &display, qint64 pid, const QSize &screen)
{
    QList<QRect> found;
    const QString ids = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid)}));
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                     {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}));
        QMap<QString, int> values;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        const QRect rect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
        if (rect.width() > 20 && rect.height() > 20 && rect.width() < screen.width() && rect.height() < screen.height())
            found << rect;
    }
    return found;
}

void TestCaptureChromeX11::magnifierKeepsOffTheActionsBar_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::newRow("ratio 1") << QStringLiteral("1");
    QTest::newRow("ratio 2") << QStringLiteral("2");
}

// A drag that ends at the selection's lower right leaves the pointer just
// above the actions bar: the magnifier there covers no part of the bar, and
// it shows again at every hover over the selection.
void TestCaptureChromeX11::magnifierKeepsOffTheActionsBar()
{
    QFETCH(QString, ratio);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow desktop(display);
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY2(startOverPlainDesktop(display, desktop, zorbel), qPrintable(zorbel.log()));
    key(display, {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("100")});
    QVERIFY2(openPaintedCapture(display, desktop), qPrintable(zorbel.log()));
    const QSize screen = desktop.rootImage().size();
    dragWithMouse(display, kSelection.topLeft(), kSelection.bottomRight());
    const int barRow = kSelection.bottom() + 20 * ratio.toInt();
    // The bar's white across most of the row: the key tips' dark panel, which
    // reaches this row at ratio 2 until the program hides it for the
    // selection, changes the row as well.
    QVERIFY2(waitFor([&] {
                 return whiteAlong(desktop.rootImage(), barRow, kSelection.left(), kSelection.right())
                        > kSelection.width() / 2;
             }),
             "no actions bar under the selection");
    QList<QRect> magnifier;
    QVERIFY2(waitFor([&] { return !(magnifier = smallWindowsOf(display, zorbel.processId(), screen)).isEmpty(); }),
             "no magnifier at the pointer after the drag");
    // Where it settles once the bar is there: the same place twice, 200 ms apart.
    QVERIFY2(waitFor([&] {
                 const QList<QRect> before = smallWindowsOf(display, zorbel.processId(), screen);
                 waitWithEvents(200);
                 magnifier = smallWindowsOf(display, zorbel.processId(), screen);
                 return !magnifier.isEmpty() && magnifier == before;
             }),
             "the magnifier did not come to rest");
    saveArtifact(desktop.rootImage(), QStringLiteral("capture_magnifier_after_drag_r%1.png").arg(ratio));

    // The bar as it shows with the pointer away: every changed pixel below
    // the selection.
    key(display, {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("40")});
    QVERIFY2(waitFor([&] { return smallWindowsOf(display, zorbel.processId(), screen).isEmpty(); }),
             "the magnifier stayed with the pointer away from the selection");
    const QImage away = settledRootImage(desktop);
    QVERIFY2(!away.isNull(), "the screen kept changing with the pointer away");
    const QRgb plain = dimmedColour(away);
    QRect bar;
    for (int y = kSelection.bottom() + 3; y < qMin(screen.height(), kSelection.bottom() + 60 * ratio.toInt()); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (away.pixel(x, y) != plain)
                bar |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(bar.width() > 100);
    for (const QRect &window : magnifier)
        QVERIFY2(!window.intersects(bar), qPrintable(QStringLiteral("the magnifier at %1,%2 %3x%4 covers the bar at "
                                                                    "%5,%6 %7x%8")
                                                         .arg(window.x()).arg(window.y()).arg(window.width())
                                                         .arg(window.height()).arg(bar.x()).arg(bar.y())
                                                         .arg(bar.width()).arg(bar.height())));

    // Every hover over the selection brings it.
    const QList<QPoint> hovers = {QPoint(400, 220), QPoint(600, 300), QPoint(360, 380)};
    for (int i = 0; i < hovers.size(); ++i) {
        key(display, {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("40")});
        QVERIFY(waitFor([&] { return smallWindowsOf(display, zorbel.processId(), screen).isEmpty(); }));
        key(display, {QStringLiteral("mousemove"), QString::number(hovers.at(i).x()), QString::number(hovers.at(i).y())});
        const bool shown = waitFor([&] { return !smallWindowsOf(display, zorbel.processId(), screen).isEmpty(); });
        saveArtifact(desktop.rootImage(), QStringLiteral("capture_magnifier_hover_%1_r%2.png").arg(i).arg(ratio));
        QVERIFY2(shown, qPrintable(QStringLiteral("no magnifier at hover %1").arg(i)));
    }
    key(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }));
}

void TestCaptureChromeX11::barsTipsAndModeSwitch()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow desktop(display);
    RunningZorbel zorbel;
    QVERIFY2(startOverPlainDesktop(display, desktop, zorbel), qPrintable(zorbel.log()));

    // Bars and tips around a rectangle.
    key(display, {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("100")});
    QVERIFY2(openPaintedCapture(display, desktop), qPrintable(zorbel.log()));
    const bool tips = waitFor([&] { return darkPixelsBottomLeft(desktop.rootImage()) > 80; });
    saveArtifact(desktop.rootImage(), QStringLiteral("capture_chrome_x11_start.png"));
    QVERIFY2(tips, qPrintable(zorbel.log(3000)));
    dragWithMouse(display, kSelection.topLeft(), kSelection.bottomRight());
    key(display, {QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("100")});
    const int barRow = kSelection.bottom() + 20;
    const bool shown = waitFor([&] {
        const QImage screen = desktop.rootImage();
        return changedAlong(screen, kSelection.top() - 12, kSelection.left(), kSelection.left() + 60) > 30
               && changedAlong(screen, barRow, kSelection.right() - 40, kSelection.right()) > 20;
    });
    QImage screen = desktop.rootImage();
    saveArtifact(screen, QStringLiteral("capture_chrome_x11_bars.png"));
    QVERIFY2(shown, qPrintable(zorbel.log(2000)));
    // The info bar sits above the selection's left edge, not beside it.
    QCOMPARE(changedAlong(screen, kSelection.top() - 12, kSelection.left() - 60, kSelection.left() - 5), 0);
    // The actions bar ends at the selection's right edge (plus the frame's margin).
    QCOMPARE(changedAlong(screen, barRow, kSelection.right() + 40, kSelection.right() + 90), 0);
    QVERIFY(darkPixelsBottomLeft(screen) > 80);
    key(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }));

    // Super+Tab held: the mode buttons show; letting Super go applies free-hand.
    QVERIFY(openPaintedCapture(display, desktop));
    key(display, {QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("key"), QStringLiteral("Tab")});
    QVERIFY(waitFor([&] { return modeButtonsShown(desktop.rootImage()); }));
    // Held on for a while, the mode still does not apply: only time shows it.
    zorTestPause(1500);
    QVERIFY2(modeButtonsShown(desktop.rootImage()), "the mode applied before Super was let go");
    key(display, {QStringLiteral("keyup"), QStringLiteral("super")});
    QVERIFY(waitFor([&] { return !modeButtonsShown(desktop.rootImage()); }));
    QImage copied = copyFreeHandStroke(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    saveArtifact(copied, QStringLiteral("capture_chrome_x11_freehand.png"));
    QVERIFY(cornersTransparent(copied));

    // The keep-mode question, answered Yes by keyboard.
    QVERIFY(waitFor([&] {
        return !run(display, QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("Keep Screenshot Mode")})
                    .trimmed()
                    .isEmpty();
    }));
    key(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(waitFor([&] { return desktop.overlayWindows().isEmpty(); }));
    waitWithEvents(500);

    // The next capture starts free-hand.
    QVERIFY(openPaintedCapture(display, desktop));
    copied = copyFreeHandStroke(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QVERIFY(cornersTransparent(copied));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestCaptureChromeX11)
#include "test_capture_chrome_x11.moc"
