#pragma once

#include "zorcursorpixmap.h"

#include <QImage>

#include <xcb/xcb.h>

// One XFixes reading of the cursor: its picture (premultiplied ARGB), where
// the picture's top-left corner is, the hot spot within it and the SHA-256
// of its pixels.
struct ZorXFixesCursor
{
    QImage image;
    QPoint topLeft;
    QSize size; // also when the pixels are missing
    QPoint hotSpot;
    QString hash;

    // Any thread, on the caller's connection; a null image when XFixes is
    // missing or does not answer.
    static ZorXFixesCursor read(xcb_connection_t *connection);
    // The same on a connection opened for this one reading.
    static ZorXFixesCursor readOnce();
};

// The cursor read through XFixes, with the SHA-256 of its pixels.
class ZorCursorX11 : public ZorCursorPixmap
{
public:
    QString cursorHash() const override { return imageHash; }
    static QSharedPointer<ZorCursorPixmap> capture();

    QString imageHash;
};
