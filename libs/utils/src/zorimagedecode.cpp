#include "zorimagedecode.h"

#include <QBuffer>
#include <QImageReader>

QImage ZorDecodeImageCapped(const QByteArray &bytes, qint64 maxPixels, bool *tooLarge)
{
    *tooLarge = false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const auto over = [maxPixels](const QSize &size) { return qint64(size.width()) * size.height() > maxPixels; };
    const QSize size = reader.size();
    if (size.isValid() && over(size)) {
        *tooLarge = true;
        return QImage();
    }
    // Formats that give no size before decoding are checked after.
    QImage image = reader.read();
    if (!image.isNull() && over(image.size())) {
        *tooLarge = true;
        return QImage();
    }
    return image;
}
