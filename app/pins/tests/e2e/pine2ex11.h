#pragma once

// What the pin end-to-end tests read of a running program: the rows of its
// pin store, its pin windows and their frames, and screen areas kept as
// pictures; and how they start it and pin a region, as a user does.

#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>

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

// The program's visible pin windows, by id.
inline QStringList pinWindows(const QByteArray &display)
{
    const QString ids = QString::fromLatin1(ZorCaptureDesktop::run(
        display, QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^Zorbel Pin$")}));
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
// it restores, once its frame has appeared; empty when the quit leaves a pin
// on screen or no pin comes back.
inline QString restartAndWaitForPin(const QByteArray &display, ZorCaptureDesktop::RunningZorbel &zorbel)
{
    using namespace ZorCaptureDesktop;
    if (::kill(pid_t(zorbel.processId()), SIGTERM) != 0 || !waitFor([&] { return !zorbel.isRunning(); }, 20000))
        return QString();
    if (!pinWindows(display).isEmpty() || !zorbel.start(display) || !zorbel.waitUntilReady())
        return QString();
    const QString pin = waitForPin(display);
    if (!pin.isEmpty())
        waitWithEvents(1500); // the frame's appearance
    return pin;
}

// `selection` captured by the hot key and pinned over itself with Ctrl+T:
// the pin window once its frame has appeared; empty when the capture or the
// pin never shows.
inline QString pinRegionByHotKey(const QByteArray &display, ZorCaptureDesktop::PatternWindow &pattern,
                                 const QRect &selection)
{
    using namespace ZorCaptureDesktop;
    if (openCaptureByHotKey(display, pattern, 1).isEmpty())
        return QString();
    waitWithEvents(300);
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    waitWithEvents(300);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
    const QString pin = waitForPin(display);
    if (!pin.isEmpty())
        waitWithEvents(1500); // the frame's appearance
    return pin;
}

// Annotating as a user does: a click on the pin's content, Space, the pencil
// (Shift+5), a stroke from `from` to `to`, and Space again, which ends it.
inline void drawStrokeOnPin(const QByteArray &display, const QRect &content, const QPoint &from, const QPoint &to)
{
    using namespace ZorCaptureDesktop;
    const auto key = [&display](const QString &keys) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    };
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(content.center().x()), QString::number(content.center().y()),
         QStringLiteral("click"), QStringLiteral("1")});
    waitWithEvents(300);
    key(QStringLiteral("space"));
    waitWithEvents(500);
    key(QStringLiteral("shift+5"));
    waitWithEvents(500);
    dragWithMouse(display, from, to);
    waitWithEvents(500);
    key(QStringLiteral("space"));
}
