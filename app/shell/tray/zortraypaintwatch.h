#pragma once

// Runs a step once the tray icon has first been painted: the start-up work
// the icon does not need waits until the user sees it. Without a tray that
// paints an icon of this process (none, a hidden icon, a tray reached over
// D-Bus) the step runs after a short wait at most.

#include <QObject>

#include <functional>

class QSystemTrayIcon;

class ZorTrayPaintWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLongestWaitMs = 1000;

    // Runs `then` once, from the event loop, unless `context` is gone by then.
    static void whenPainted(QSystemTrayIcon *icon, QObject *context, std::function<void()> then,
                            int longestWaitMs = kLongestWaitMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZorTrayPaintWatch(QObject *context, std::function<void()> then);
    void finish();

    std::function<void()> m_then;
    bool m_done = false;
};
