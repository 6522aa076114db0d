#pragma once

// Pictures the program ships in its resources, read with the reader of the
// format their name ends in (".png", ".svg", ".webp") and no other. Qt's own
// detection loads every installed image plug-in (HEIF, JPEG XL, OpenEXR,
// camera raw...) to ask whether it reads a picture, even one whose name ends
// in ".png", and a name without an ending leaves it nothing else to go by.

#include "zorutils_export.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace ZorResourcePicture {

// Null when the resource is missing or is not of the format its name says.
ZORUTILS_EXPORT QImage image(const QString &path);
ZORUTILS_EXPORT QPixmap pixmap(const QString &path);

} // namespace ZorResourcePicture
