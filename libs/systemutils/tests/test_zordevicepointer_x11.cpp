// The pointer's one device coordinate (zordevicepointer.h) on real X servers:
// a two-output Xorg in every desk of mixed ratios (QT_SCREEN_SCALE_FACTORS)
// and one screen under QT_SCALE_FACTOR. Each desk runs this program once
// more as a child on that server, where the rows are: every device pixel of
// lines through every monitor and across every seam maps to a logical point
// on its own monitor and back to itself; every pixel of every monitor's
// edges is handed to Qt, which rounds to whole points, as a point that
// rounds onto its own monitor and maps back to itself (the last column and
// row at ratio 2 too); the pointer put on odd pixels of
// every monitor is read back from the server; and a window pressed on one
// monitor, its pointer then dragged onto every other one, gets events whose
// device pixel is the pointer's, whatever ratio the window's monitor has;
// a window on every monitor and across every seam takes the pointer on each
// of its parts at the point of its own plane (zorscreenpixels.h) that Qt's
// local position gives, read from the event's global position and from the
// server alike, and maps it back to the global position;
// the screen's colour at odd pixels of every monitor is that very pixel's
// (GetScreenDevicePixelColor, which the colour picks read); and a key
// pressed over odd pixels of every monitor while the program is busy, the
// pointer moved on before the program gets to it, reads the pixel of its
// press in its key events and its shortcut (zorDevicePointerAtKey), and the
// server's pixel once it is handled.
#include "zordevicepointer.h"
#include "zorscreenpixels.h"
#include "zorwindowlist.h"
#include "zorprivatexvfb.h"
#include "zortesttime.h"
#include "zorwindowbackground_x11.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const char kChildVariable[] = "ZOR_DEVICEPOINTER_CHILD";

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(zorTestCeiling(10000)) && process.exitCode() == 0;
}

QString pointText(const QPoint &p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// The screens' device rectangles as the server has them.
QList<QRect> deviceScreens()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        screens << QRect(g.topLeft(), QSize(qRound(g.width() * screen->devicePixelRatio()),
                                            qRound(g.height() * screen->devicePixelRatio())));
    }
    return screens;
}

// Odd and even pixels near every corner and the middle of every monitor.
QList<QPoint> samplePixels()
{
    QList<QPoint> points;
    for (const QRect &s : deviceScreens()) {
        for (const QPoint &base : {s.topLeft(), s.center(), s.bottomRight() - QPoint(3, 3)}) {
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx)
                    points << base + QPoint(dx, dy);
            }
        }
    }
    return points;
}

// A colour of its own for every device pixel near another.
QRgb patternAt(const QPoint &p)
{
    return qRgb((p.x() * 7) % 256, (p.y() * 5) % 256, ((p.x() / 64) * 37 + (p.y() / 64) * 71) % 256);
}

// Records the mouse events it gets.
class PointerWindow : public QWidget
{
public:
    QList<QPoint> devicePixels;
    QList<QPointF> localPositions;

protected:
    void mousePressEvent(QMouseEvent *event) override { record(event); }
    void mouseMoveEvent(QMouseEvent *event) override { record(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { record(event); }

private:
    void record(const QMouseEvent *event)
    {
        devicePixels << zorDevicePointerOf(event);
        localPositions << event->localPos();
    }
};

// Records the pointer of its mouse events in its plane three ways: Qt's
// local position, the global position mapped and the server's pointer.
class PlaneWindow : public QWidget
{
public:
    struct Seen
    {
        QPointF byLocal;
        QPointF byGlobal;
        QPointF byServer;
        QPointF global;
        QPointF globalBack;
        QPoint pixel;
    };
    QList<Seen> seen;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPointF byGlobal = zorWindowPlaneFromGlobal(this, event->screenPos());
        seen << Seen{QPointF(geometry().topLeft()) + event->localPos(), byGlobal, zorWindowPlaneOfPointer(this),
                     event->screenPos(), zorGlobalFromWindowPlane(this, byGlobal), zorDevicePointerOf(event)};
    }
};

// Records, at each key event and shortcut, the key's pixel and the server's;
// at each pointer event, the key's pixel.
class KeyWindow : public QWidget
{
public:
    struct Seen
    {
        QString what;
        QPoint atKey;
        QPoint now;
    };
    QList<Seen> seen;
    QList<QPoint> atKeyInPointerEvents;

    KeyWindow()
    {
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F8), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { record(QStringLiteral("shortcut")); });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->isAutoRepeat())
            record(QStringLiteral("press"));
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (!event->isAutoRepeat())
            record(QStringLiteral("release"));
    }
    void mouseMoveEvent(QMouseEvent *) override { atKeyInPointerEvents << zorDevicePointerAtKey(); }

private:
    void record(const QString &what) { seen << Seen{what, zorDevicePointerAtKey(), zorDevicePointerNow()}; }
};

} // namespace

// The rows run on one desk, in the child.
class TestDevicePointerOnDesk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPixelMapsBackToItself()
    {
        const QList<QRect> screens = deviceScreens();
        QVERIFY(!screens.isEmpty());
        const QRect desk = std::accumulate(screens.begin(), screens.end(), QRect(), [](QRect a, const QRect &b) {
            return a | b;
        });
        // A line through every monitor's middle both ways, across the seams.
        QList<QPoint> pixels;
        for (const QRect &s : screens) {
            for (int x = desk.left(); x <= desk.right(); ++x)
                pixels << QPoint(x, s.center().y());
            for (int y = desk.top(); y <= desk.bottom(); ++y)
                pixels << QPoint(s.center().x(), y);
        }
        int checked = 0;
        for (const QPoint &device : pixels) {
            const auto on = std::find_if(screens.begin(), screens.end(), [&](const QRect &s) { return s.contains(device); });
            if (on == screens.end())
                continue;
            const QPointF logical = zorGlobalOfDevicePointer(device);
            const QScreen *screen = QGuiApplication::screens().at(int(on - screens.begin()));
            const QRectF area(screen->geometry().topLeft(), QSizeF(on->size()) / screen->devicePixelRatio());
            QVERIFY2(area.contains(logical), qPrintable(QStringLiteral("device %1 lies at %2,%3, off its monitor")
                                                            .arg(pointText(device))
                                                            .arg(logical.x())
                                                            .arg(logical.y())));
            QCOMPARE(zorDevicePointerFromGlobal(logical), device);
            ++checked;
        }
        QVERIFY(checked > 1000);
    }

    // Where Qt rounds to whole points, every pixel of every monitor's edges
    // stands for a point on its own monitor, also its last column and row
    // (half a point in from the edge at ratio 2), and still for that pixel;
    // inside a monitor it is the pixel's corner.
    void pickPointRoundsOntoThePixelsMonitor()
    {
        const QList<QRect> screens = deviceScreens();
        QVERIFY(!screens.isEmpty());
        int checked = 0;
        for (int i = 0; i < screens.size(); ++i) {
            const QRect &s = screens.at(i);
            const QScreen *screen = QGuiApplication::screens().at(i);
            const QRectF exact(screen->geometry().topLeft(), QSizeF(s.size()) / screen->devicePixelRatio());
            const QRect whole(exact.topLeft().toPoint(),
                              QPoint(int(std::ceil(exact.right() - 1e-9)) - 1, int(std::ceil(exact.bottom() - 1e-9)) - 1));
            QList<QPoint> pixels;
            for (int x = s.left(); x <= s.right(); ++x)
                pixels << QPoint(x, s.top()) << QPoint(x, s.bottom());
            for (int y = s.top(); y <= s.bottom(); ++y)
                pixels << QPoint(s.left(), y) << QPoint(s.right(), y);
            for (const QPoint &device : pixels) {
                const QPointF pick = zorPickPointOfDevicePointer(device);
                QVERIFY2(whole.contains(pick.toPoint()),
                         qPrintable(QStringLiteral("device %1 stands for %2,%3, which rounds off its monitor %4,%5 %6x%7")
                                        .arg(pointText(device))
                                        .arg(pick.x())
                                        .arg(pick.y())
                                        .arg(whole.x())
                                        .arg(whole.y())
                                        .arg(whole.width())
                                        .arg(whole.height())));
                QCOMPARE(zorDevicePointerFromGlobal(pick), device);
                ++checked;
            }
            const QPoint inside = s.center();
            QCOMPARE(zorPickPointOfDevicePointer(inside), zorGlobalOfDevicePointer(inside));
        }
        QVERIFY(checked > 1000);
    }

    void pointerReadFromTheServer()
    {
        for (const QPoint &device : samplePixels()) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())}));
            QCOMPARE(zorDevicePointerNow(), device);
        }
    }

    void screenColourOfEveryPixel()
    {
        // The root's size as the server has it (the screens' rounded logical
        // sizes may make one pixel more).
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        QVERIFY(info.waitForFinished(zorTestCeiling(10000)));
        const QString rootInfo = QString::fromLatin1(info.readAllStandardOutput());
        const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(rootInfo);
        const QRegularExpressionMatch height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(rootInfo);
        QVERIFY2(width.hasMatch() && height.hasMatch(), qPrintable(rootInfo));
        const QRect desk(0, 0, width.captured(1).toInt(), height.captured(1).toInt());
        QImage pattern(desk.size(), QImage::Format_RGB32);
        for (int y = 0; y < pattern.height(); ++y) {
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, patternAt(desk.topLeft() + QPoint(x, y)));
        }
        // The root's own background: no window of this program in the way.
        xcb_connection_t *server = xcb_connect(nullptr, nullptr);
        const bool shown = !xcb_connection_has_error(server)
                           && zorSetWindowBackground(server, xcb_setup_roots_iterator(xcb_get_setup(server)).data->root,
                                                     pattern);
        xcb_disconnect(server);
        QVERIFY2(shown, "the server did not take the root's background");
        const QPoint first = samplePixels().first();
        ZOR_TRY_COMPARE(GetScreenDevicePixelColor(first).rgb(), patternAt(first));
        for (const QPoint &device : samplePixels()) {
            const QString shown = QColor(GetScreenDevicePixelColor(device).rgb()).name();
            QVERIFY2(shown == QColor(patternAt(device)).name(),
                     qPrintable(QStringLiteral("device %1 reads %2, shows %3")
                                    .arg(pointText(device), shown, QColor(patternAt(device)).name())));
        }
    }

    void eventsUnderAGrabOnEveryMonitor_data()
    {
        QTest::addColumn<int>("pressedScreen");
        for (int i = 0; i < QGuiApplication::screens().size(); ++i)
            QTest::addRow("pressed on screen %d", i) << i;
    }
    void eventsUnderAGrabOnEveryMonitor()
    {
        QFETCH(int, pressedScreen);
        QScreen *screen = QGuiApplication::screens().at(pressedScreen);
        PointerWindow window;
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        window.setMouseTracking(true);
        window.setGeometry(QRect(screen->geometry().topLeft() + QPoint(40, 40), QSize(200, 160)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect pressedOn = deviceScreens().at(pressedScreen);
        const QPoint press = pressedOn.topLeft() + QPoint(2 * 40 + 21, 2 * 40 + 31);
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y()),
                         QStringLiteral("mousedown"), QStringLiteral("1")}));
        ZOR_TRY_VERIFY(window.devicePixels.contains(press));
        // Held down, the window has the pointer wherever it goes.
        for (const QPoint &device : samplePixels()) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())}));
            if (!zorWaitFor([&] { return !window.devicePixels.isEmpty() && window.devicePixels.last() == device; }, 5000,
                            QStringLiteral("the event at device %1, the last at %2 (local %3,%4)")
                                .arg(pointText(device), pointText(window.devicePixels.value(window.devicePixels.size() - 1)))
                                .arg(window.localPositions.value(window.localPositions.size() - 1).x())
                                .arg(window.localPositions.value(window.localPositions.size() - 1).y())))
                break;
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    void windowPlaneOnEveryPart_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("across"); // over the seam to its right, onto the monitor there
        const QList<QRect> devices = deviceScreens();
        for (int i = 0; i < devices.size(); ++i) {
            QTest::addRow("screen %d inside", i) << i << false;
            const QPoint right(devices.at(i).right() + 2, devices.at(i).center().y());
            if (std::any_of(devices.begin(), devices.end(), [&](const QRect &r) { return r.contains(right); }))
                QTest::addRow("screen %d over the seam to its right", i) << i << true;
        }
    }
    // A window held by the pointer, its middle on the given monitor, takes
    // the pointer on every monitor at its plane's point.
    void windowPlaneOnEveryPart()
    {
        QFETCH(int, screen);
        QFETCH(bool, across);
        const QScreen *own = QGuiApplication::screens().at(screen);
        const QRect logical = own->geometry();
        const QSize size(300, 200);
        QPoint topLeft = logical.topLeft() + QPoint(40, 40);
        if (across)
            topLeft.setX(logical.right() - size.width() / 2 + 20);
        PlaneWindow window;
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        window.setMouseTracking(true);
        window.setGeometry(QRect(topLeft, size));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const ZorWindowPlane plane = zorWindowPlane(&window);
        QCOMPARE(plane.ratio, window.devicePixelRatioF());
        const QPointF device = plane.toDevice(QPointF(window.geometry().center()));
        const QPoint press = device.toPoint();
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y()),
                         QStringLiteral("mousedown"), QStringLiteral("1")}));
        // Qt hands whole local points under a scale.
        const auto near = [](const QPointF &a, const QPointF &b) {
            return std::abs(a.x() - b.x()) <= 1.0 && std::abs(a.y() - b.y()) <= 1.0;
        };
        QList<QPoint> pixels;
        for (const QRect &s : deviceScreens())
            pixels << s.topLeft() + QPoint(1, 1) << s.center() << s.bottomRight() - QPoint(2, 2);
        for (const QPoint &pixel : pixels) {
            window.seen.clear();
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(pixel.x()), QString::number(pixel.y())}));
            ZOR_TRY_VERIFY(!window.seen.isEmpty() && window.seen.last().pixel == pixel);
            const PlaneWindow::Seen last = window.seen.last();
            const QString what = QStringLiteral("device %1: local %2,%3 global-mapped %4,%5 server %6,%7")
                                     .arg(pointText(pixel)).arg(last.byLocal.x()).arg(last.byLocal.y())
                                     .arg(last.byGlobal.x()).arg(last.byGlobal.y())
                                     .arg(last.byServer.x()).arg(last.byServer.y());
            QVERIFY2(near(last.byGlobal, last.byLocal) && near(last.byServer, last.byLocal), qPrintable(what));
            QVERIFY2(near(last.globalBack, last.global), qPrintable(what));
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    void keysReadWhereThePointerWasPressed_data()
    {
        QTest::addColumn<QPoint>("pressedAt");
        QTest::addColumn<QString>("key");
        const QList<QRect> screens = deviceScreens();
        for (int i = 0; i < screens.size(); ++i) {
            const QRect &s = screens.at(i);
            for (const QPoint &p : {s.topLeft() + QPoint(301, 207), s.center() + QPoint(1, 1), s.bottomRight() - QPoint(2, 4)}) {
                // F7 reaches the window's key events, F8 its shortcut.
                for (const char *key : {"F7", "F8"})
                    QTest::addRow("%s on screen %d at %d,%d", key, i, p.x(), p.y()) << p << QString::fromLatin1(key);
            }
        }
    }
    void keysReadWhereThePointerWasPressed()
    {
        QFETCH(QPoint, pressedAt);
        QFETCH(QString, key);
        KeyWindow window;
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        window.setMouseTracking(true);
        window.setGeometry(QRect(QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40), QSize(200, 160)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        window.grabKeyboard();
        // The pointer moves on into the window, which gets its moves (Qt
        // hands on no move to where the last one was).
        const QPoint first = zorDevicePointerFromGlobal(QPointF(window.mapToGlobal(QPoint(61, 41))));
        const QPoint movedTo = zorDevicePointerFromGlobal(QPointF(window.mapToGlobal(QPoint(101, 81))));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(first.x()), QString::number(first.y())}));
        ZOR_TRY_VERIFY(!window.atKeyInPointerEvents.isEmpty());
        window.atKeyInPointerEvents.clear();
        // Busy: nothing is handled while the key goes down and up over the
        // pixel and the pointer moves on.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(pressedAt.x()), QString::number(pressedAt.y()),
                         QStringLiteral("key"), key, QStringLiteral("mousemove"), QString::number(movedTo.x()),
                         QString::number(movedTo.y())}));
        const QStringList wanted{key == QLatin1String("F8") ? QStringLiteral("shortcut") : QStringLiteral("press"),
                                 QStringLiteral("release")};
        const auto kinds = [&] {
            QStringList all;
            for (const KeyWindow::Seen &s : window.seen)
                all << s.what;
            return all;
        };
        ZOR_TRY_VERIFY(kinds().contains(wanted.last()));
        window.releaseKeyboard();
        QCOMPARE(kinds(), wanted);
        for (const KeyWindow::Seen &s : window.seen) {
            QVERIFY2(s.atKey == pressedAt && s.now == movedTo,
                     qPrintable(QStringLiteral("%1: the key's pixel %2, the server's %3; pressed at %4, moved on to %5")
                                    .arg(s.what, pointText(s.atKey), pointText(s.now), pointText(pressedAt),
                                         pointText(movedTo))));
        }
        // The moves after the key read the pointer, as does all once the key
        // is handled.
        ZOR_TRY_VERIFY(!window.atKeyInPointerEvents.isEmpty());
        QCOMPARE(window.atKeyInPointerEvents.last(), movedTo);
        QTest::qWait(0);
        QCOMPARE(zorDevicePointerAtKey(), movedTo);
    }
};

// One row per desk: the child's rows on its own server.
class TestDevicePointer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onEveryDesk_data()
    {
        QTest::addColumn<QByteArray>("desk");
        for (const ZorPrivateXorgDummy::Layout &l : ZorPrivateXorgDummy::layouts())
            QTest::newRow(l.name) << QByteArray(l.name);
        for (const char *scale : {"scale=1.25", "scale=1.75", "scale=2"})
            QTest::newRow(scale) << QByteArray(scale);
    }
    void onEveryDesk()
    {
        QFETCH(QByteArray, desk);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        ZorPrivateXorgDummy xorg;
        ZorPrivateXvfb xvfb;
        if (desk.startsWith("scale=")) {
            QVERIFY(xvfb.start("1920x1200x24"));
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xvfb.display));
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(desk.mid(6)));
        } else {
            QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
            const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
            QVERIFY(xorg.arrange(layout));
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xorg.display));
            env.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors());
        }
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(zorTestCeiling(120000)));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // Its rows ran, not just its start.
        QVERIFY2(output.contains("PASS   : TestDevicePointerOnDesk::eventsUnderAGrabOnEveryMonitor(pressed on screen 0)"),
                 output.constData());
        QVERIFY2(output.contains("PASS   : TestDevicePointerOnDesk::keysReadWhereThePointerWasPressed("), output.constData());
        QVERIFY2(output.contains("PASS   : TestDevicePointerOnDesk::windowPlaneOnEveryPart(screen 0 inside)"),
                 output.constData());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QApplication app(argc, argv);
        TestDevicePointerOnDesk test;
        return QTest::qExec(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestDevicePointer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zordevicepointer_x11.moc"
