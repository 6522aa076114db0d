// Pins on a desk of two real monitors of different pixel ratios (an Xorg
// with the dummy driver, the ratio-1 monitor the primary): a pin's menu
// opened on either monitor shows whole, every entry on the screen, with a
// compositor and without one (where it is cut to what it paints); a pin
// dragged across the seam comes back where it was after a restart; a pin
// lying across the seam takes a drag, a wheel turn, a middle click and a
// right click on each of its parts, on either monitor, at the very point of
// the pointer, with and without a compositor.

#include "zorcapturedesktop_x11.h"
#include "zorwmstacking_x11.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <QScopeGuard>
#include <QtTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace ZorCaptureDesktop;

namespace {

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QStringList visiblePins(const QByteArray &display)
{
    return ZorWmStacking::visibleWindows(display, QStringLiteral("^Zorbel Pin$"));
}

// A picture of `size` in one colour pinned from a file by the running
// program; the pin's window once it shows, empty when none came.
QString pinOnePicture(RunningZorbel &zorbel, const QByteArray &display, const QSize &size)
{
    const QString file = zorbel.home() + QStringLiteral("/picture.png");
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 90));
    if (!picture.save(file)
        || !zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file)})
        || !waitFor([&] { return visiblePins(display).size() == 1; }, 20000))
        return QString();
    return visiblePins(display).constFirst();
}

QSet<QString> visibleWindowsOf(const QByteArray &display, qint64 pid)
{
    const QStringList ids = ZorWmStacking::visibleWindowsOf(display, pid);
    return QSet<QString>(ids.begin(), ids.end());
}

// The bounding shape of a window, in its own pixels: its whole rectangle
// when it has no shape of its own.
QRegion boundingShape(const QByteArray &display, const QString &window)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    QRegion region;
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window.toULong()), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (!reply)
        return region;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    free(reply);
    return region;
}

// Whether a compositor holds the display's compositing selection.
bool composited(const QByteArray &display)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(sizeof(name) - 1), name), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool held = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return held;
}

// xcompmgr on a display, stopped by its own process when the object goes.
class Xcompmgr
{
public:
    // Once it holds the display's compositing selection.
    bool start(const QByteArray &display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("xcompmgr"), QStringList());
        return m_process.waitForStarted(zorTestCeiling(5000)) && waitFor([&] { return composited(display); }, 10000);
    }
    ~Xcompmgr()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(zorTestCeiling(5000));
    }

private:
    QProcess m_process;
};

void saveArtifact(const QImage &screen, const QRect &area, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    screen.copy(area).save(QDir(artifacts).filePath(name));
}

// The monitor holding a device point.
QRect monitorAt(const ZorPrivateXorgDummy::Layout &layout, const QPoint &point)
{
    return layout.landscape.contains(point) ? layout.landscape : layout.portrait;
}

// Where a menu of `size` opened at `point` stands: there, moved back into
// the point's monitor as far as it has to (the desk has no panels).
QPoint menuPlace(const QRect &monitor, const QPoint &point, const QSize &size)
{
    return QPoint(std::clamp(point.x(), monitor.left(), monitor.right() + 1 - size.width()),
                  std::clamp(point.y(), monitor.top(), monitor.bottom() + 1 - size.height()));
}

// The largest window of the program that shows after `before`, once its
// place holds still; empty when none shows. A window that goes again before
// its place settles (one the program shows for a moment) is passed over
// for the next one that shows, within the one wait; `seen`, when given, lists what showed.
QRect newWindowOf(const QByteArray &display, qint64 pid, const QSet<QString> &before, QStringList *seen = nullptr)
{
    QRect place;
    waitFor(
        [&] {
            QString largest;
            int area = 0;
            for (const QString &id : visibleWindowsOf(display, pid) - before) {
                const QRect geometry = windowGeometry(display, id);
                if (seen)
                    seen->append(QStringLiteral("%1 at %2,%3 %4x%5").arg(id).arg(geometry.x()).arg(geometry.y())
                                     .arg(geometry.width()).arg(geometry.height()));
                if (geometry.width() * geometry.height() > area) {
                    area = geometry.width() * geometry.height();
                    largest = id;
                }
            }
            if (area == 0)
                return false;
            // A window that goes again never settles: the next look picks anew.
            place = settledWindowGeometry(display, largest, 3000);
            return !place.isNull();
        },
        15000);
    if (seen)
        seen->removeDuplicates();
    return place;
}

} // namespace

class TestPinMonitorsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinMenuShowsWholeOnEveryMonitor_data();
    void pinMenuShowsWholeOnEveryMonitor();
    void pinAcrossTheSeamComesBackInPlace_data();
    void pinAcrossTheSeamComesBackInPlace();
    void pinAcrossTheSeamTakesThePointer_data();
    void pinAcrossTheSeamTakesThePointer();
    void pinMovedAcrossKeepsItsSize_data();
    void pinMovedAcrossKeepsItsSize();
};

void TestPinMonitorsE2eX11::pinMenuShowsWholeOnEveryMonitor_data()
{
    QTest::addColumn<QByteArray>("desk");
    QTest::addColumn<bool>("onScaled");
    QTest::addColumn<bool>("compositor");
    for (const char *desk : {"1|2", "1|1.5"}) {
        for (bool onScaled : {true, false}) {
            for (bool compositor : {false, true}) {
                QTest::addRow("%s %s %s", desk, onScaled ? "scaled monitor" : "ratio-1 monitor",
                              compositor ? "xcompmgr" : "no compositor")
                    << QByteArray(desk) << onScaled << compositor;
            }
        }
    }
}

void TestPinMonitorsE2eX11::pinMenuShowsWholeOnEveryMonitor()
{
    QFETCH(QByteArray, desk);
    QFETCH(bool, onScaled);
    QFETCH(bool, compositor);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
    QVERIFY(xorg.arrange(layout));
    const QByteArray display = xorg.display;

    Xcompmgr xcompmgr;
    if (compositor)
        QVERIFY(xcompmgr.start(display));

    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    const QString pin = pinOnePicture(zorbel, display, QSize(240, 160));
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    // Moved as a user's window manager moves it, clear of the monitor's edges.
    const QRect monitor = onScaled ? layout.portrait : layout.landscape;
    const QPoint to = monitor.topLeft() + QPoint(160, 220);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), pin, QString::number(to.x()), QString::number(to.y())});
    QRect frame;
    QVERIFY2(waitFor(
                 [&] {
                     const QRect now = windowGeometry(display, pin);
                     const bool still = now == frame && monitor.contains(now);
                     frame = now;
                     return still;
                 },
                 15000),
             qPrintable(text(frame)));
    QTest::qWait(500); // its size for the monitor it is on now

    const QSet<QString> before = visibleWindowsOf(display, zorbel.processId());
    const QPoint at = windowGeometry(display, pin).center();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("3")});
    QString menu;
    QVERIFY2(waitFor(
                 [&] {
                     int largest = 0;
                     for (const QString &id : visibleWindowsOf(display, zorbel.processId()) - before) {
                         const QRect geometry = windowGeometry(display, id);
                         if (geometry.width() * geometry.height() > largest) {
                             largest = geometry.width() * geometry.height();
                             menu = id;
                         }
                     }
                     return largest > 0;
                 },
                 15000),
             qPrintable(zorbel.log()));
    // Shown and painted, its shape where it stays.
    QRegion shape;
    QVERIFY(waitFor(
        [&] {
            const QRegion now = boundingShape(display, menu);
            const bool still = now == shape;
            shape = now;
            return still;
        },
        5000));
    QTest::qWait(300);
    shape = boundingShape(display, menu);
    const QRect window = windowGeometry(display, menu);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                            .replace(QLatin1Char('|'), QLatin1Char('-'));
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-menu-%1.png").arg(tag));
    // The menu stands on the monitor of the pin, and its shape covers all
    // of it but the rounded corners' few pixels: the last entries too.
    QVERIFY2(monitor.contains(window), qPrintable(text(window)));
    const QRect extent = shape.boundingRect();
    const QString what = QStringLiteral("window %1, shape %2").arg(text(window), text(extent));
    QVERIFY2(extent.width() >= window.width() - 4 && extent.height() >= window.height() - 4, qPrintable(what));
    QVERIFY2(extent.left() <= 2 && extent.top() <= 2, qPrintable(what));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(zorbel.isRunning());
}

void TestPinMonitorsE2eX11::pinAcrossTheSeamComesBackInPlace_data()
{
    QTest::addColumn<QByteArray>("desk");
    QTest::addColumn<int>("reach"); // device pixels of the pin left of the seam
    for (const char *desk : {"1|2", "1|1.5", "2|1"}) {
        for (int reach : {100, 300}) {
            QTest::addRow("%s %d px left of the seam", desk, reach) << QByteArray(desk) << reach;
        }
    }
}

// Dragged with the mouse so that it stands across the seam between the
// monitors, partly on each, the pin comes back at the very same device
// pixels after an orderly quit and a new start.
void TestPinMonitorsE2eX11::pinAcrossTheSeamComesBackInPlace()
{
    QFETCH(QByteArray, desk);
    QFETCH(int, reach);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
    QVERIFY(xorg.arrange(layout));
    const QByteArray display = xorg.display;
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    QString pin = pinOnePicture(zorbel, display, QSize(420, 320));
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    QRect frame;
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    // The seam: the right monitor's left edge.
    const int seam = std::max(layout.landscape.left(), layout.portrait.left());
    const int top = std::max(layout.landscape.top(), layout.portrait.top()) + 300;
    const QPoint grip = frame.center();
    const QPoint to = grip + QPoint(seam - reach - frame.left(), top - frame.top());
    // In steps, as a hand drags: the pin crosses onto the other monitor.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(grip.x()),
                                             QString::number(grip.y()), QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = grip + (to - grip) * step / 8;
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(60);
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    QTest::qWait(800); // its size for the monitor it went onto, then stored
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    QVERIFY2(frame.left() < seam && frame.right() >= seam, qPrintable(text(frame)));

    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    QVERIFY(waitFor([&] { return !zorbel.isRunning(); }, 20000));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return visiblePins(display).size() == 1; }, 20000), qPrintable(zorbel.log()));
    pin = visiblePins(display).constFirst();
    QRect back;
    QVERIFY(settledWindowGeometry(display, pin, &back));
    QTest::qWait(500);
    QVERIFY(settledWindowGeometry(display, pin, &back));
    QCOMPARE(text(back), text(frame));
}

void TestPinMonitorsE2eX11::pinAcrossTheSeamTakesThePointer_data()
{
    QTest::addColumn<QByteArray>("desk");
    QTest::addColumn<bool>("rightPart");
    QTest::addColumn<bool>("compositor");
    for (const char *desk : {"2|1", "1|2"}) {
        for (bool rightPart : {false, true}) {
            for (bool compositor : {true, false}) {
                QTest::addRow("%s %s part %s", desk, rightPart ? "right" : "left",
                              compositor ? "xcompmgr" : "no compositor")
                    << QByteArray(desk) << rightPart << compositor;
            }
        }
    }
}

// The pin stands across the seam of monitors of different ratios; on its
// part on the given one a drag moves it by the pointer's travel, a wheel turn
// zooms it about the pointer, a middle click zooms it back about the pointer
// and a right click opens its menu at the pointer; the Menu key opens it at
// the content's corner.
void TestPinMonitorsE2eX11::pinAcrossTheSeamTakesThePointer()
{
    QFETCH(QByteArray, desk);
    QFETCH(bool, rightPart);
    QFETCH(bool, compositor);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
    QVERIFY(xorg.arrange(layout));
    const QByteArray display = xorg.display;
    Xcompmgr xcompmgr;
    if (compositor)
        QVERIFY(xcompmgr.start(display));
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors());
    // The wheel zooms about the pointer.
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    QByteArray(R"({"Pin.MouseWheelScaleMode": {"v": 1, "t": 1700000000}})")}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    const QString pin = pinOnePicture(zorbel, display, QSize(800, 500));
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const auto xdotool = [&](const QStringList &args) { run(display, QStringLiteral("xdotool"), args); };
    const auto move = [&](const QPoint &at) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    };
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                            .replace(QLatin1Char('|'), QLatin1Char('-'));
    const int seam = std::max(layout.landscape.left(), layout.portrait.left());
    const int top = std::max(layout.landscape.top(), layout.portrait.top()) + 200;
    // Dragged by its middle in steps, as a hand drags, until 300 device
    // pixels of it stand left of the seam.
    QRect frame;
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    const QPoint grip = frame.center();
    const QPoint to = grip + QPoint(seam - 300 - frame.left(), top - frame.top());
    move(grip);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step) {
        move(grip + (to - grip) * step / 8);
        QTest::qWait(60);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    QTest::qWait(800); // its size for the monitor it went onto
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    QVERIFY2(frame.left() < seam - 120 && frame.right() > seam + 120, qPrintable(text(frame)));
    // Its middle came along under the pointer, across the seam too, at the
    // size it has on the monitor its window went onto.
    QVERIFY2((frame.center() - to).manhattanLength() <= 6,
             qPrintable(QStringLiteral("%1 dragged by its middle to %2,%3").arg(text(frame)).arg(to.x()).arg(to.y())));
    QTest::qWait(400);

    // A drag down on the part, as a hand drags.
    QPoint at(rightPart ? seam + 80 : seam - 80, frame.top() + 120);
    const QPoint travel(0, 160);
    move(at);
    QTest::qWait(200);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step) {
        move(at + travel * step / 8);
        QTest::qWait(60);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QRect dragged;
    QVERIFY(settledWindowGeometry(display, pin, &dragged));
    saveArtifact(pattern.rootImage(), layout.root(), QStringLiteral("pin-seam-drag-%1.png").arg(tag));
    const QString drag = QStringLiteral("%1 dragged by 0,%2 from %3").arg(text(dragged)).arg(travel.y()).arg(text(frame));
    QVERIFY2(dragged.size() == frame.size(), qPrintable(drag));
    QVERIFY2(std::abs(dragged.left() - frame.left()) <= 2 && std::abs(dragged.top() - frame.top() - travel.y()) <= 2,
             qPrintable(drag + QStringLiteral(", its shape %1").arg(text(boundingShape(display, pin).boundingRect()))));
    at += travel;

    // One notch up zooms in about the pointer: the point under it stays.
    QTest::qWait(400);
    xdotool({QStringLiteral("click"), QStringLiteral("4")});
    QRect zoomed;
    QVERIFY(waitFor([&] { return windowGeometry(display, pin).width() > dragged.width(); }, 10000));
    QVERIFY(settledWindowGeometry(display, pin, &zoomed));
    saveArtifact(pattern.rootImage(), layout.root(), QStringLiteral("pin-seam-wheel-%1.png").arg(tag));
    const double k = double(zoomed.width()) / dragged.width();
    const QPointF expected = QPointF(at) - QPointF(at - dragged.topLeft()) * k;
    const QString wheel = QStringLiteral("%1 zoomed at %2,%3 from %4, top-left expected near %5,%6")
                              .arg(text(zoomed)).arg(at.x()).arg(at.y()).arg(text(dragged))
                              .arg(expected.x()).arg(expected.y());
    QVERIFY2(std::abs(zoomed.left() - expected.x()) <= 8 && std::abs(zoomed.top() - expected.y()) <= 8,
             qPrintable(wheel));

    // A middle click takes the zoom back about the pointer.
    QTest::qWait(400);
    xdotool({QStringLiteral("click"), QStringLiteral("2")});
    QRect reset;
    QVERIFY(waitFor([&] { return windowGeometry(display, pin).width() < zoomed.width(); }, 10000));
    QVERIFY(settledWindowGeometry(display, pin, &reset));
    const double back = double(reset.width()) / zoomed.width();
    const QPointF kept = QPointF(at) - QPointF(at - zoomed.topLeft()) * back;
    const QString click = QStringLiteral("%1 reset at %2,%3 from %4, top-left expected near %5,%6")
                              .arg(text(reset)).arg(at.x()).arg(at.y()).arg(text(zoomed)).arg(kept.x()).arg(kept.y());
    QVERIFY2(std::abs(reset.width() - dragged.width()) <= 2, qPrintable(click));
    QVERIFY2(std::abs(reset.left() - kept.x()) <= 8 && std::abs(reset.top() - kept.y()) <= 8, qPrintable(click));

    // A right click opens the menu at the pointer, on the pointer's
    // monitor, moved in only as far as that monitor leaves no room.
    QSet<QString> before = visibleWindowsOf(display, zorbel.processId());
    QTest::qWait(400);
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QRect menu = newWindowOf(display, zorbel.processId(), before);
    QVERIFY2(!menu.isEmpty(), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), layout.root(), QStringLiteral("pin-seam-menu-%1.png").arg(tag));
    QRect monitor = monitorAt(layout, at);
    QPoint place = menuPlace(monitor, at, menu.size());
    QVERIFY2(monitor.contains(menu) && (menu.topLeft() - place).manhattanLength() <= 4,
             qPrintable(QStringLiteral("menu %1, pointer %2,%3, expected at %4,%5")
                            .arg(text(menu)).arg(at.x()).arg(at.y()).arg(place.x()).arg(place.y())));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(waitFor([&] { return (visibleWindowsOf(display, zorbel.processId()) - before).isEmpty(); }, 10000));

    // The Menu key opens it at the content's top-left corner, which stands
    // on the left monitor.
    QRect shown;
    QVERIFY(settledWindowGeometry(display, pin, &shown));
    const qreal ratio = monitorAt(layout, shown.center()) == layout.portrait ? layout.portraitRatio : 1.0;
    const QPoint corner = shown.topLeft() + QPoint(15, 15) * ratio;
    before = visibleWindowsOf(display, zorbel.processId());
    // The key goes where the keyboard is: on the pin again once its menu went.
    QVERIFY2(waitFor([&] { return pattern.inputFocusRect() == shown; }, 10000),
             qPrintable(QStringLiteral("the keyboard on %1, the pin at %2")
                            .arg(text(pattern.inputFocusRect()), text(shown))));
    xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
    QStringList seen;
    menu = newWindowOf(display, zorbel.processId(), before, &seen);
    if (menu.isEmpty())
        saveArtifact(pattern.rootImage(), layout.root(), QStringLiteral("pin-seam-nokeymenu-%1.png").arg(tag));
    QVERIFY2(!menu.isEmpty(), qPrintable(QStringLiteral("no menu for the Menu key, the keyboard on %1, new windows seen: %2\n")
                                             .arg(text(pattern.inputFocusRect()), seen.join(QStringLiteral("; ")))
                                         + zorbel.log()));
    saveArtifact(pattern.rootImage(), layout.root(), QStringLiteral("pin-seam-keymenu-%1.png").arg(tag));
    monitor = monitorAt(layout, corner);
    place = menuPlace(monitor, corner, menu.size());
    QVERIFY2(monitor.contains(menu) && (menu.topLeft() - place).manhattanLength() <= 6,
             qPrintable(QStringLiteral("menu %1, content corner %2,%3, expected at %4,%5")
                            .arg(text(menu)).arg(corner.x()).arg(corner.y()).arg(place.x()).arg(place.y())));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(zorbel.isRunning());
}

void TestPinMonitorsE2eX11::pinMovedAcrossKeepsItsSize_data()
{
    QTest::addColumn<QByteArray>("desk");
    for (const char *desk : {"1|2", "2|1", "1|1.5"})
        QTest::addRow("%s", desk) << QByteArray(desk);
}

// Moved by the window manager (xdotool windowmove) onto the other monitor,
// back, and across the seam, the pin stands where it was put at its logical
// size on the monitor holding its middle: that monitor's device size.
void TestPinMonitorsE2eX11::pinMovedAcrossKeepsItsSize()
{
    QFETCH(QByteArray, desk);
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
    QVERIFY(xorg.arrange(layout));
    const QByteArray display = xorg.display;
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors());
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    const QString pin = pinOnePicture(zorbel, display, QSize(400, 300));
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    QRect frame;
    QVERIFY(settledWindowGeometry(display, pin, &frame));
    const auto ratioAt = [&](const QPoint &point) {
        return monitorAt(layout, point) == layout.portrait ? layout.portraitRatio : 1.0;
    };
    const QSizeF logical = QSizeF(frame.size()) / ratioAt(frame.center());
    const QRect own = monitorAt(layout, frame.center());
    const QRect other = own == layout.landscape ? layout.portrait : layout.landscape;
    const int seam = std::max(layout.landscape.left(), layout.portrait.left());
    const int top = std::max(layout.landscape.top(), layout.portrait.top()) + 200;
    // Onto the other monitor, back, then with its left edge 60 px left of
    // the seam (its middle on the right monitor at either size).
    const QList<QPoint> places{other.topLeft() + QPoint(100, 200), own.topLeft() + QPoint(100, 200),
                               QPoint(seam - 60, top)};
    for (const QPoint &to : places) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("windowmove"), pin, QString::number(to.x()), QString::number(to.y())});
        QVERIFY(settledWindowGeometry(display, pin, &frame));
        QTest::qWait(800); // its size for the monitor it went onto
        QVERIFY(settledWindowGeometry(display, pin, &frame));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('|'), QLatin1Char('-'));
        saveArtifact(pattern.rootImage(), layout.root(),
                     QStringLiteral("pin-moved-%1-to-%2-%3.png").arg(tag).arg(to.x()).arg(to.y()));
        const qreal ratio = ratioAt(frame.center());
        const QString what = QStringLiteral("%1 moved to %2,%3; %4x%5 logical at ratio %6")
                                 .arg(text(frame)).arg(to.x()).arg(to.y())
                                 .arg(logical.width()).arg(logical.height()).arg(ratio);
        QVERIFY2((frame.topLeft() - to).manhattanLength() <= 3, qPrintable(what));
        QVERIFY2(std::abs(frame.width() - logical.width() * ratio) <= 3
                     && std::abs(frame.height() - logical.height() * ratio) <= 3,
                 qPrintable(what));
    }
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestPinMonitorsE2eX11)
#include "test_pinmonitors_e2e_x11.moc"
