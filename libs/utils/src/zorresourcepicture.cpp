#include "zorresourcepicture.h"

#include <QFileInfo>
#include <QImageReader>

namespace ZorResourcePicture {

QImage image(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap pixmap(const QString &path)
{
    return QPixmap::fromImage(image(path));
}

} // namespace ZorResourcePicture
