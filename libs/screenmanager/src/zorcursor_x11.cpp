#include "zorcursor_x11_p.h"

#include "zorxcb_x11.h"

#include <xcb/xfixes.h>

#include <QCryptographicHash>
#include <QImage>

QSharedPointer<ZorCursorPixmap> ZorCursorPixmap::GetCursor(QRect)
{
    return ZorCursorX11::capture();
}

ZorCursorShot ZorXFixesCursor::read(xcb_connection_t *c)
{
    ZorCursorShot cursor;
    const xcb_query_extension_reply_t *ext = c ? xcb_get_extension_data(c, &xcb_xfixes_id) : nullptr;
    if (!ext || !ext->present) {
        qWarning() << "Failed to get current system cursor";
        return cursor;
    }
    // XFixes answers cursor requests only after the version handshake.
    ZorXcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    ZorXcbReply<xcb_xfixes_get_cursor_image_reply_t> image(
        version ? xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr) : nullptr);
    if (!image) {
        qWarning() << "Failed to get cursor image";
        return cursor;
    }
    cursor.hotSpot = QPoint(image->xhot, image->yhot);
    cursor.topLeft = QPoint(image->x, image->y) - cursor.hotSpot;
    cursor.size = QSize(image->width, image->height);
    const int pixelCount = xcb_xfixes_get_cursor_image_cursor_image_length(image.get());
    if (pixelCount <= 0 || pixelCount < int(image->width) * int(image->height)) {
        qWarning() << "Cursor image data is empty";
        return cursor;
    }
    const uint32_t *pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    const QByteArray bytes(reinterpret_cast<const char *>(pixels), pixelCount * 4);
    cursor.hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // XFixes gives premultiplied ARGB, one 32-bit value per pixel.
    cursor.image = QImage(reinterpret_cast<const uchar *>(pixels), image->width, image->height, image->width * 4,
                          QImage::Format_ARGB32_Premultiplied)
                       .copy();
    return cursor;
}

ZorCursorShot ZorXFixesCursor::readOnce()
{
    ZorXcbConnection connection;
    return read(connection.isValid() ? connection.get() : nullptr);
}

QSharedPointer<ZorCursorPixmap> ZorCursorX11::capture()
{
    QSharedPointer<ZorCursorX11> record(new ZorCursorX11);
    const ZorCursorShot cursor = ZorXFixesCursor::readOnce();
    record->hotSpot = cursor.hotSpot;
    record->pos = cursor.topLeft + cursor.hotSpot;
    record->rect = QRect(cursor.topLeft, cursor.size);
    if (cursor.image.isNull())
        return record;
    record->imageHash = cursor.hash;
    record->pixmap = QPixmap::fromImage(cursor.image);
    record->pixmap.setDevicePixelRatio(1.0);
    return record;
}
