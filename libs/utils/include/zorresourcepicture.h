#pragma once

// Pictures the program ships in its resources, read with the reader of the
// format their own first bytes show (PNG, JPEG, WebP, GIF, BMP, SVG) and no
// other. Qt's own detection loads every installed image plug-in (HEIF, JPEG
// XL, OpenEXR, camera raw...) to ask whether it reads a picture, and the
// resources' names carry no ending to go by.

#include "zorutils_export.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace ZorResourcePicture {

// The Qt format name ("png", "jpeg", "webp", "gif", "bmp", "svg", "svgz")
// the bytes begin as; empty for anything else.
ZORUTILS_EXPORT QByteArray formatOf(const QByteArray &head);

// Null, with a warning, when the resource is missing or its bytes are of
// no known picture format. A valid size reads the picture fitted into it
// (SVG drawn at that size rather than scaled afterwards).
ZORUTILS_EXPORT QImage image(const QString &path, const QSize &fitInto = QSize());
ZORUTILS_EXPORT QPixmap pixmap(const QString &path, const QSize &fitInto = QSize());
// For a screen of `devicePixelRatio` device pixels per point: read fitted
// into `logicalSize` times that ratio (the picture's own size in points when
// invalid), carrying the ratio, so it is drawn sharp and never scaled up.
ZORUTILS_EXPORT QPixmap pixmapForScreen(const QString &path, const QSize &logicalSize, qreal devicePixelRatio);

// An icon drawn from the resource at each size asked of it.
ZORUTILS_EXPORT QIcon icon(const QString &path);

} // namespace ZorResourcePicture
