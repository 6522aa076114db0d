#pragma once

// The playback window as the commands and the recorder see it: the player
// derives its window from this class, which makes it the current instance
// while it lives, and registers how one opens on a recording folder.

#include <QMap>
#include <QRect>
#include <QString>

#include <functional>

class ScreenPlaybackWindow
{
public:
    // folder: a finished recording folder; flags: 2 screen, 4 keyboard.
    using Factory = std::function<bool(const QString &folder, const QRect &rect, int flags,
                                       const QMap<QString, QString> &pathVars)>;

    static ScreenPlaybackWindow *getCurrentInstance();
    static void registerFactory(Factory factory);
    // Opens playback on the folder; false when no player is registered.
    static bool open(const QString &folder, const QRect &rect, int flags, const QMap<QString, QString> &pathVars);

    virtual ~ScreenPlaybackWindow();
    ScreenPlaybackWindow(const ScreenPlaybackWindow &) = delete;
    ScreenPlaybackWindow &operator=(const ScreenPlaybackWindow &) = delete;

    // A video export is running.
    virtual bool isExporting() const = 0;
    // Closing now would lose something: an export runs or nothing was saved.
    virtual bool hasOpenWork() const { return isExporting(); }

protected:
    ScreenPlaybackWindow();
};
