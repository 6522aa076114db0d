#pragma once

#include "zorutils_export.h"

#include <QByteArray>
#include <QImage>

// Decodes bytes of any format Qt reads, told by their content. A picture of
// more than maxPixels is refused before its pixels are allocated (tooLarge
// set, null image); undecodable bytes give a null image with tooLarge unset.
ZORUTILS_EXPORT QImage ZorDecodeImageCapped(const QByteArray &bytes, qint64 maxPixels, bool *tooLarge);
