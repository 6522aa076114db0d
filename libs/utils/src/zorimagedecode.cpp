#include "zorimagedecode.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

// Reads whole items or tells that the file ended.
class GifBlocks
{
public:
    explicit GifBlocks(QIODevice *device) : m_device(device) {}
    bool read(int length, QByteArray *bytes)
    {
        *bytes = m_device->read(length);
        return bytes->size() == length;
    }
    bool skip(qint64 length) { return length == 0 || m_device->skip(length) == length; }
    // Data sub-blocks up to their terminator.
    bool skipSubBlocks()
    {
        char length = 0;
        while (m_device->getChar(&length)) {
            if (length == 0)
                return true;
            if (!skip(quint8(length)))
                return false;
        }
        return false;
    }
    bool byte(quint8 *value)
    {
        char c = 0;
        if (!m_device->getChar(&c))
            return false;
        *value = quint8(c);
        return true;
    }

private:
    QIODevice *m_device;
};

int le16(const QByteArray &bytes, int at)
{
    return quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8);
}

qint64 colourTableBytes(quint8 flags)
{
    return (flags & 0x80) ? 3 * (2 << (flags & 0x07)) : 0;
}

// The GIF canvas of a file or of bytes; invalid when they are no GIF.
QSize gifCanvas(QIODevice *device)
{
    ZorGifLayout layout;
    return ZorReadGifLayout(device, &layout) ? layout.canvas : QSize();
}

QImage readCapped(QImageReader &reader, qint64 maxPixels, bool *tooLarge, const QSize &gif)
{
    *tooLarge = false;
    const auto over = [maxPixels](const QSize &size) { return qint64(size.width()) * size.height() > maxPixels; };
    const QSize size = gif.isValid() ? gif : reader.size();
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

bool ZorReadGifLayout(QIODevice *device, ZorGifLayout *layout)
{
    GifBlocks blocks(device);
    QByteArray header;
    if (!blocks.read(13, &header) || !(header.startsWith("GIF87a") || header.startsWith("GIF89a")))
        return false;
    const int screenWidth = le16(header, 6);
    const int screenHeight = le16(header, 8);
    int width = screenWidth;
    int height = screenHeight;
    qint64 frames = 0;
    // A file cut short, or a block Qt's reader stops at, ends the count.
    if (blocks.skip(colourTableBytes(quint8(header.at(10))))) {
        quint8 introducer = 0;
        while (blocks.byte(&introducer)) {
            if (introducer == 0x2c) {
                QByteArray descriptor;
                if (!blocks.read(9, &descriptor))
                    break;
                ++frames;
                width = std::max(width, le16(descriptor, 0) + le16(descriptor, 4));
                height = std::max(height, le16(descriptor, 2) + le16(descriptor, 6));
                if (!blocks.skip(colourTableBytes(quint8(descriptor.at(8)))) || !blocks.skip(1) || !blocks.skipSubBlocks())
                    break;
            } else if (introducer == 0x21) {
                if (!blocks.skip(1) || !blocks.skipSubBlocks())
                    break;
            } else {
                break;
            }
        }
    }
    layout->canvas = QSize(width, height);
    layout->frames = frames;
    return true;
}

bool ZorGifWithinAnimationBudget(const QString &path, QString *why)
{
    QFile file(path);
    ZorGifLayout layout;
    if (!file.open(QIODevice::ReadOnly) || !ZorReadGifLayout(&file, &layout))
        return true;
    if (zorAnimationWithinBudget(layout.canvas.width(), layout.canvas.height(), layout.frames))
        return true;
    if (why)
        *why = QStringLiteral("The GIF animation is over the memory budget (%1 x %2, %3 frames)")
                   .arg(layout.canvas.width())
                   .arg(layout.canvas.height())
                   .arg(layout.frames);
    return false;
}

QSize ZorDecodedPictureSize(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QSize gif = gifCanvas(&file);
        if (gif.isValid())
            return gif;
    }
    return QImageReader(path).size();
}

QSize ZorDecodedPictureSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize gif = gifCanvas(&buffer);
    if (gif.isValid())
        return gif;
    buffer.seek(0);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

QImage ZorDecodeImageCapped(const QByteArray &bytes, qint64 maxPixels, bool *tooLarge)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize gif = gifCanvas(&buffer);
    buffer.seek(0);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return readCapped(reader, maxPixels, tooLarge, gif);
}

QImage ZorDecodeImageFileCapped(const QString &path, qint64 maxPixels, bool *tooLarge)
{
    QSize gif;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        gif = gifCanvas(&file);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return readCapped(reader, maxPixels, tooLarge, gif);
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
