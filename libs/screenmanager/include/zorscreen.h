#pragma once

#include "zorscreenmanager_export.h"

#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>

class ZorScreenBackend;
class ZorScreenGrabChannel;

// One display of the screen list, handed out by value: a copy stays usable
// after the manager rebuilds its list (it then describes the old layout, and
// its grabs still go to the same display area).
class ZORSCREENMANAGER_EXPORT ZorScreen
{
public:
    ZorScreen(); // the null screen: "no screen here"
    explicit ZorScreen(std::shared_ptr<ZorScreenBackend> backend);
    ~ZorScreen();
    ZorScreen(const ZorScreen &);
    ZorScreen &operator=(const ZorScreen &);

    bool isNull() const { return !d; }
    explicit operator bool() const { return bool(d); }
    bool operator==(const ZorScreen &other) const { return d == other.d; }
    bool operator!=(const ZorScreen &other) const { return d != other.d; }

    QString name() const;
    QString adapterName() const;
    QRect geometry() const;
    QRect availableGeometry() const;
    // Device pixels: the logical top-left corner and the size times the
    // screen's pixel ratio.
    QRect deviceGeometry() const;
    // The whole logical points that cover every device pixel of the screen:
    // geometry() with its edges rounded outwards instead of to the nearest
    // point (at 1.75 a 3000 pixel wide monitor is 1714 points wide, which
    // leave its last device column out; this is 1715). What a window
    // showing the whole screen spans.
    QRect coveringGeometry() const;
    bool isPrimary() const;

    QString toString() const;
    // Coordinates relative to the screen's top-left corner, logical points.
    // A width or height below 1 grabs the whole screen. Null when refused.
    QPixmap grabWindow(int x, int y, int width, int height) const;
    QImage grabWindowImage(int x, int y, int width, int height) const;
    // Makes ready, reading no pixel, what the next grab of the whole screen
    // goes into (its connection and memory), so that it takes no longer
    // than later ones.
    void prepareGrab() const;

private:
    friend class ZorScreenManager;
    QImage grabWindowImage(int x, int y, int width, int height, ZorScreenGrabChannel *channel) const;
    std::unique_ptr<ZorScreenGrabChannel> openChannel() const;
    // Device pixels relative to deviceGeometry's top-left corner.
    QImage grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel) const;

    std::shared_ptr<ZorScreenBackend> d;
};

ZORSCREENMANAGER_EXPORT QString zorRectText(const QRect &rect);
ZORSCREENMANAGER_EXPORT QDebug operator<<(QDebug debug, const ZorScreen &screen);
