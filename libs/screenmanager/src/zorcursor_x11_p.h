#pragma once

#include "zorcursorpixmap.h"
#include "zorscreenbackend_p.h"

#include <QImage>

#include <xcb/xcb.h>

// XFixes readings of the cursor, on any thread.
namespace ZorXFixesCursor {
// On the caller's connection.
ZorCursorShot read(xcb_connection_t *connection);
// On a connection opened for this one reading.
ZorCursorShot readOnce();
// On the channel's connection, or on one of its own without a channel.
inline ZorCursorShot readOn(ZorScreenGrabChannel *channel)
{
    return channel ? channel->cursor() : readOnce();
}
} // namespace ZorXFixesCursor

// The cursor read through XFixes, with the SHA-256 of its pixels.
class ZorCursorX11 : public ZorCursorPixmap
{
public:
    QString cursorHash() const override { return imageHash; }
    static QSharedPointer<ZorCursorPixmap> capture();

    QString imageHash;
};
