#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

// The cursor at one moment: its picture (premultiplied ARGB), the picture's
// top-left corner in desktop pixels, the hot spot within it and the SHA-256
// of its pixels. A null picture when the display does not tell.
struct ZorCursorShot
{
    QImage image;
    QPoint topLeft;
    QSize size; // also when the pixels are missing
    QPoint hotSpot;
    QString hash;
};

// A back end's own display connection for one caller that grabs often from
// a thread of its own (the recording streamer), so it never waits for the
// connection every other grab shares.
class ZorScreenGrabChannel
{
public:
    virtual ~ZorScreenGrabChannel() = default;
    virtual ZorCursorShot cursor() = 0;
};

// What every screen back end provides: a description and a guarded grab.
class ZorScreenBackend
{
public:
    virtual ~ZorScreenBackend() = default;
    virtual QImage grabWindowImage(int x, int y, int width, int height) = 0;
    // Through the caller's channel where the back end has them.
    virtual QImage grabWindowImage(int x, int y, int width, int height, ZorScreenGrabChannel *)
    {
        return grabWindowImage(x, y, width, height);
    }
    virtual std::unique_ptr<ZorScreenGrabChannel> openChannel() const { return nullptr; }
    // Makes ready what the next grab of the whole screen goes into, reading
    // no pixel; nothing where grabs need nothing made ready.
    virtual void prepareGrab() {}
    virtual void mapGrabAhead() {}
    // Gives back the memory grabs keep between them; nothing where none is kept.
    virtual void releaseGrab() {}
    // Device pixels relative to deviceGeometry's top-left corner. By default
    // cut from a grab of the logical points around them.
    virtual QImage grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel);

    QString name;
    QString adapterName;
    QRect geometry;
    // The screen's device pixels on the desktop: its logical top-left corner
    // (as Qt keeps it), its size in device pixels.
    QRect deviceGeometry;
    // The device pixels' edges in logical coordinates, fractions kept: where
    // the ratio does not divide the size, geometry's edges round to the
    // nearest point and may leave the last device row or column out. Null:
    // geometry.
    QRectF exactGeometry;
    QRect availableGeometry;
    bool isPrimary = false;
};
