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
    // The edges of the screen's device pixels in logical coordinates, with
    // the fractions a ratio leaves (a 3000 pixel wide monitor at 1.75 is
    // 1714.29 points wide; geometry() rounds that to 1714, which leave its
    // last device column out). What a selection may reach.
    QRectF exactGeometry() const;
    // The whole logical points that cover every device pixel of the screen:
    // exactGeometry() rounded outwards (1715 points for those 3000 pixels).
    // What a window showing the whole screen spans.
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
    // As a capture starts: the memory that grab goes into is mapped on a
    // thread of its own meanwhile (once: a grab's memory that served before
    // stays mapped), so that the grab writes into pages already there.
    // Nothing is mapped before a capture starts.
    void mapGrabAhead() const;
    // Gives back what grabs keep between them (memory of the screen's size),
    // so that a program at rest is light; prepareGrab() makes ready again
    // what costs time and no memory.
    void releaseGrab() const;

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
