#include "zorimagedecode.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

namespace {

QImage readCapped(QImageReader &reader, qint64 maxPixels, bool *tooLarge)
{
    *tooLarge = false;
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

// The outcome goes through the application object, which outlives the
// pool's tasks; the context is checked on its own (GUI) thread.
void decodeInBackground(std::function<QImage(bool *)> decode, QObject *context, ZorDecodedImage done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([decode = std::move(decode), guard, done = std::move(done)] {
        bool tooLarge = false;
        QImage image = decode(&tooLarge);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, image = std::move(image), tooLarge] {
                if (guard)
                    done(image, tooLarge);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

QImage ZorDecodeImageCapped(const QByteArray &bytes, qint64 maxPixels, bool *tooLarge)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return readCapped(reader, maxPixels, tooLarge);
}

QImage ZorDecodeImageFileCapped(const QString &path, qint64 maxPixels, bool *tooLarge)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return readCapped(reader, maxPixels, tooLarge);
}

void ZorDecodeImageCappedInBackground(const QByteArray &bytes, qint64 maxPixels, QObject *context,
                                      ZorDecodedImage done)
{
    decodeInBackground([bytes, maxPixels](bool *tooLarge) { return ZorDecodeImageCapped(bytes, maxPixels, tooLarge); },
                       context, std::move(done));
}

void ZorDecodeImageFileCappedInBackground(const QString &path, qint64 maxPixels, QObject *context,
                                          ZorDecodedImage done)
{
    decodeInBackground([path, maxPixels](bool *tooLarge) { return ZorDecodeImageFileCapped(path, maxPixels, tooLarge); },
                       context, std::move(done));
}
