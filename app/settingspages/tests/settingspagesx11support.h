#pragma once

// Driving the running Zorbel's settings window from outside: the program
// starts on a page with its own data files, and where a control sits on
// the screen comes from the same page built here at the real window's size.

#include "settingspagestestsupport.h"
#include "zorcapturedesktop_x11.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace ZorCaptureDesktop;

namespace SettingsPagesX11 {

using namespace SettingsPagesTest;

// The program's local store with the settings window to open at start-up.
inline QMap<QString, QByteArray> pageFirst(const QString &page, const QByteArray &settings,
                                           const QMap<QString, QByteArray> &moreFiles = {},
                                           const QVariantMap &localKeys = {})
{
    QTemporaryDir folder;
    LocalStorage.init(folder.filePath(QStringLiteral("LocalStorage.data")));
    LocalStorage.set(QStringLiteral("OpenConfigurationAfterStart"), page);
    for (auto it = localKeys.cbegin(); it != localKeys.cend(); ++it)
        LocalStorage.set(it.key(), it.value());
    LocalStorage.save();
    QFile file(folder.filePath(QStringLiteral("LocalStorage.data")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QByteArray> files = moreFiles;
    files.insert(QStringLiteral("LocalStorage.data"), file.readAll());
    files.insert(QStringLiteral("Config/ZorbelConfig.json"), settings);
    return files;
}

// The first window whose title matches, once it is mapped.
inline QString waitForWindow(const QByteArray &display, const QString &title, int timeoutMs = 30000)
{
    QString id;
    waitFor(
        [&] {
            id = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), title}))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .value(0);
            return !id.isEmpty() && windowGeometry(display, id).width() > 100;
        },
        timeoutMs);
    return id;
}

// A window's area on the root, read from the server: xdotool's geometry of
// a framed window counts the frame's title twice.
inline QRect clientRect(xcb_connection_t *conn, const QString &id)
{
    const xcb_window_t window = id.toUInt();
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr),
                                             &std::free);
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(conn, xcb_translate_coordinates(conn, window, screen->root, 0, 0), nullptr),
        &std::free);
    if (!geometry || !origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

inline void click(const QByteArray &display, const QPoint &at)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QStringLiteral("1")});
    waitWithEvents(300);
}

inline void type(const QByteArray &display, const QString &text)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    waitWithEvents(300);
}

inline void key(const QByteArray &display, const QString &combo)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), combo});
    waitWithEvents(300);
}

// Wheels the real page to its end, as the replica's scroll bar is set.
inline void wheelToEnd(const QByteArray &display, const QPoint &over)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()), QStringLiteral("click"),
         QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"), QStringLiteral("10"),
         QStringLiteral("5")});
    waitWithEvents(500);
}

inline void scrollReplicaToEnd(QWidget *window)
{
    QCoreApplication::processEvents();
    auto *area = window->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

// A widget's centre on the real screen: its place in the replica window,
// moved to where the real window is.
inline QPoint onScreen(const QWidget *widget, const QWidget *replica, const QRect &real)
{
    return real.topLeft() + widget->mapTo(replica, widget->rect().center());
}

// The replica window on a page, at the real window's size.
inline KvConf::ConfigurationWindow *replicaAt(const QString &page, const QSize &size)
{
    KvConf::ConfigurationWindow *window = openPage(page);
    window->resize(size);
    QCoreApplication::processEvents();
    return window;
}

// Starts the program with its settings window on a page; the window's area,
// or an empty rectangle when the program or the window never came.
inline QRect startOnPage(RunningZorbel &zorbel, PatternWindow &screen, const QString &page, const QByteArray &settings,
                         const QMap<QString, QByteArray> &moreFiles = {}, const QVariantMap &localKeys = {})
{
    const QByteArray display = qgetenv("DISPLAY");
    if (!zorbel.start(display, pageFirst(page, settings, moreFiles, localKeys)) || !zorbel.waitUntilReady())
        return QRect();
    const QString window = waitForWindow(display, QStringLiteral("^Zorbel Configuration$"));
    if (window.isEmpty())
        return QRect();
    waitWithEvents(1000);
    return clientRect(screen.connection(), window);
}

inline void saveScreen(PatternWindow &screen, const QString &name) { screen.rootImage().save(artifactPath(name)); }

} // namespace SettingsPagesX11

