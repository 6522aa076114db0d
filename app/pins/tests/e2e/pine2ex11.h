#pragma once

// What the pin end-to-end tests read of a running program: the rows of its
// pin store, its pin windows and their frames, and screen areas kept as
// pictures; and how they start it and pin a region, as a user does.
//
// Each step waits for what shows it is done (a pin painted, a window shown
// or active, the capture's bar), never for a fixed time, with a ceiling on
// the test time scale (zortesttime.h) that only a fault reaches.

#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"
#include "zorwmstacking_x11.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>
#include <optional>

// An xdotool command on the display: a user's keys, clicks and moves.
inline void xdotool(const QByteArray &display, const QStringList &arguments)
{
    ZorCaptureDesktop::run(display, QStringLiteral("xdotool"), arguments);
}

inline int onScreenRows(const QString &database)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 1")) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return count;
}

inline void saveArtifact(const QImage &screen, const QRect &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.copy(area).save(QDir(folder).filePath(name));
}

// The window's frame on the root, as the X server has it.
inline QRect frameOf(xcb_connection_t *connection, const QString &window)
{
    using ZorCaptureDesktop::Reply;
    const xcb_window_t id = window.toUInt();
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id),
                                                                    nullptr),
                                             &std::free);
    if (!geometry)
        return QRect();
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                        nullptr),
        &std::free);
    if (!origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// True while the clipboard's owner offers `type`.
inline bool clipboardOffers(const QByteArray &display, const QString &type)
{
    return QString::fromLatin1(ZorCaptureDesktop::run(display, QStringLiteral("xclip"),
                                                      {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                       QStringLiteral("-t"), QStringLiteral("TARGETS"),
                                                       QStringLiteral("-o")}))
        .split(QLatin1Char('\n'))
        .contains(type);
}

// The program's visible pin windows, by id.
inline QStringList pinWindows(const QByteArray &display)
{
    return ZorWmStacking::visibleWindows(display, QStringLiteral("^Zorbel Pin$"));
}

// The border a painted pin draws round its content: in from the frame's
// left edge across its middle row, the first two like pixels side by side,
// and the same colour in from its top edge down its middle column. The
// desktop's pattern, of another colour at every pixel, shows no such pair;
// a pin window not painted yet shows the desktop.
inline bool pinBorderPainted(const ZorCaptureDesktop::PatternWindow &screen, const QRect &frame)
{
    const auto firstPair = [&screen](const QPoint &from, const QPoint &step) -> std::optional<QRgb> {
        QRgb last = screen.rootPixel(from);
        for (int i = 1; i < 40; ++i) {
            const QRgb next = screen.rootPixel(from + step * i);
            if (next == last)
                return next;
            last = next;
        }
        return std::nullopt;
    };
    const std::optional<QRgb> left = firstPair(QPoint(frame.left(), frame.center().y()), QPoint(1, 0));
    const std::optional<QRgb> top = firstPair(QPoint(frame.center().x(), frame.top()), QPoint(0, 1));
    return left && top && *left == *top;
}

// True once the pin window `pin` has shown: its frame where it stays (alike
// in two looks in a row) and its border painted.
inline bool waitForPinShown(const QByteArray &display, const QString &pin)
{
    const ZorCaptureDesktop::PatternWindow screen(display);
    QRect before;
    return ZorCaptureDesktop::waitFor(
        [&] {
            const QRect frame = frameOf(screen.connection(), pin);
            const bool still = frame.isValid() && frame == before;
            before = frame;
            return still && pinBorderPainted(screen, frame);
        },
        20000);
}

// True once the program's pins, which may overlap, have shown: their frames
// where they stay (alike in two looks in a row) and the screen held still.
inline bool waitForPinsShown(const QByteArray &display, const ZorCaptureDesktop::PatternWindow &pattern)
{
    QList<QRect> before;
    const bool placed = ZorCaptureDesktop::waitFor(
        [&] {
            QList<QRect> frames;
            for (const QString &pin : pinWindows(display))
                frames << frameOf(pattern.connection(), pin);
            const bool still = !frames.isEmpty() && frames == before;
            before = frames;
            return still;
        },
        20000);
    return placed && !ZorCaptureDesktop::settledRootImage(pattern).isNull();
}

// Every window shown on the display, by id: a window the program opens
// shows as one more.
inline QSet<QString> shownWindows(const QByteArray &display)
{
    const QStringList ids = ZorWmStacking::visibleWindows(display, QStringLiteral(".*"));
    return QSet<QString>(ids.begin(), ids.end());
}

// The windows shown besides `before`, once there are some; empty when none
// shows.
inline QSet<QString> waitForNewWindows(const QByteArray &display, const QSet<QString> &before)
{
    QSet<QString> added;
    ZorCaptureDesktop::waitFor([&] { return !(added = shownWindows(display) - before).isEmpty(); }, 15000);
    return added;
}

// True once the window manager has made `window` the active window, the one
// that gets the keyboard.
inline bool waitForActive(const QByteArray &display, const QString &window)
{
    const ZorCaptureDesktop::PatternWindow screen(display);
    return ZorCaptureDesktop::waitFor(
        [&] { return QString::number(ZorWmStacking::activeWindow(screen.connection())) == window; }, 10000);
}

// The one pin window once it shows; empty when none or several do.
inline QString waitForPin(const QByteArray &display, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(timeoutMs)) {
        const QStringList pins = pinWindows(display);
        if (pins.size() == 1)
            return pins.first();
        ZorCaptureDesktop::waitWithEvents(100);
    }
    return QString();
}

// The program started over the desktop pattern, lowered below every window
// so that the pointer reaches the program's windows; dataFiles as
// RunningZorbel::start() takes them.
inline bool startOnPattern(const QByteArray &display, ZorCaptureDesktop::PatternWindow &pattern,
                           ZorCaptureDesktop::RunningZorbel &zorbel, const QMap<QString, QByteArray> &dataFiles = {})
{
    if (!pattern.show())
        return false;
    pattern.lowerToBottom();
    return zorbel.start(display, dataFiles) && zorbel.waitUntilReady();
}

// An orderly quit by signal and a new start on the same home: the one pin
// it restores, once it has shown; empty when the quit leaves a pin on screen
// or no pin comes back.
inline QString restartAndWaitForPin(const QByteArray &display, ZorCaptureDesktop::RunningZorbel &zorbel)
{
    using namespace ZorCaptureDesktop;
    if (::kill(pid_t(zorbel.processId()), SIGTERM) != 0 || !waitFor([&] { return !zorbel.isRunning(); }, 20000))
        return QString();
    if (!pinWindows(display).isEmpty() || !zorbel.start(display) || !zorbel.waitUntilReady())
        return QString();
    const QString pin = waitForPin(display);
    return !pin.isEmpty() && waitForPinShown(display, pin) ? pin : QString();
}

// A capture opened by the hot key, and `selection` dragged out in it once it
// takes input (it has painted: the desktop shows dimmed at one corner of the
// screen at least, the window it proposes undimmed); false when it never
// paints.
inline bool dragByHotKey(const QByteArray &display, ZorCaptureDesktop::PatternWindow &pattern, const QRect &selection)
{
    using namespace ZorCaptureDesktop;
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(pattern.connection())).data;
    const QList<QPoint> corners{QPoint(2, 2), QPoint(root->width_in_pixels - 3, 2),
                                QPoint(2, root->height_in_pixels - 3),
                                QPoint(root->width_in_pixels - 3, root->height_in_pixels - 3)};
    QList<QRgb> desktop;
    for (const QPoint &corner : corners)
        desktop << pattern.rootPixel(corner);
    const auto dimmed = [&] {
        for (int i = 0; i < corners.size(); ++i) {
            if (pattern.rootPixel(corners.at(i)) != desktop.at(i))
                return true;
        }
        return false;
    };
    if (openCaptureByHotKey(display, pattern, 1).isEmpty() || !waitFor(dimmed, 10000))
        return false;
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    return true;
}

// As dragByHotKey; true once the actions bar shows below the selection.
inline bool selectByHotKey(const QByteArray &display, ZorCaptureDesktop::PatternWindow &pattern,
                           const QRect &selection)
{
    return dragByHotKey(display, pattern, selection)
           && ZorCaptureDesktop::waitFor(
               [&] { return ZorCaptureDesktop::actionsBarShownBelow(pattern, selection); }, 15000);
}

// `selection` captured by the hot key and pinned over itself with Ctrl+T:
// the pin window once it has shown; empty when the capture, its actions bar
// or the pin never shows.
inline QString pinRegionByHotKey(const QByteArray &display, ZorCaptureDesktop::PatternWindow &pattern,
                                 const QRect &selection)
{
    using namespace ZorCaptureDesktop;
    if (!selectByHotKey(display, pattern, selection))
        return QString();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
    const QString pin = waitForPin(display);
    return !pin.isEmpty() && waitForPinShown(display, pin) ? pin : QString();
}

// Annotating as a user does: a click on the pin's content, Space, the pencil
// (Shift+5), a stroke from `from` to `to`, a pause of `pauseMs` (scaled),
// and Space again, which ends it. Each key goes once the step before shows:
// the pin active, its annotation bar shown; the program takes the pencil
// key, the stroke and the last key in the order they come. False when a step
// never shows or the bar stays after the last Space.
inline bool drawStrokeOnPin(const QByteArray &display, const QRect &content, const QPoint &from, const QPoint &to,
                            int pauseMs = 500)
{
    using namespace ZorCaptureDesktop;
    const auto key = [&display](const QString &keys) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    };
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(content.center().x()), QString::number(content.center().y()),
         QStringLiteral("click"), QStringLiteral("1")});
    const PatternWindow screen(display);
    if (!waitFor([&] { return pinWindows(display).contains(QString::number(ZorWmStacking::activeWindow(screen.connection()))); },
                 10000)) {
        qWarning() << "the pin did not become the active window";
        return false;
    }
    // The annotation bar: windows of their own (the window manager's
    // clients) shown at the first Space, gone at the last. The pin's canvas
    // gets a native child window then too, which stays: it is no bar.
    const auto clients = [&screen] {
        const QVector<quint32> ids = ZorWmStacking::stacking(screen.connection());
        return QSet<quint32>(ids.begin(), ids.end());
    };
    const QSet<quint32> before = clients();
    key(QStringLiteral("space"));
    QSet<quint32> bar;
    if (!waitFor([&] { return !(bar = clients() - before).isEmpty(); }, 15000)) {
        qWarning() << "no annotation bar showed at Space";
        return false;
    }
    // A drag before the tool's key is taken selects the pin's text, and a
    // Space before the stroke ends drops it; neither shows anything a test
    // can read, so each is given scaled time. What the stroke left is for
    // the caller to look for.
    key(QStringLiteral("shift+5"));
    zorTestPause(500);
    dragWithMouse(display, from, to);
    zorTestPause(pauseMs);
    key(QStringLiteral("space"));
    if (!waitFor([&] { return (clients() & bar).isEmpty(); }, 10000)) {
        qWarning() << "the annotation bar stayed after the last Space";
        return false;
    }
    return true;
}
