#include "picturemimedata.h"

#include "jpegimagehandler.h"
#include "zorimageoutput.h"

#include <QBuffer>
#include <QDebug>
#include <QtEndian>

#include <limits>

namespace {

const QString kQtImageType = QStringLiteral("application/x-qt-image");

template <typename T>
void appendLittleEndian(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, int(sizeof(T)));
}

// A 24-bit bottom-up BMP with the picture's resolution, as Qt's own writer
// makes it. Qt's writer is reached only through QImageWriter, which opens
// every image plug-in to ask whether one would rather write the format.
QByteArray encodeBmp(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // A picture whose file would not fit a byte array (a very long
    // screenshot) is not offered as BMP rather than written past its end.
    const qint64 rowBytes = (qint64(rgb.width()) * 3 + 3) & ~qint64(3);
    if (rgb.isNull() || rowBytes * rgb.height() > std::numeric_limits<int>::max() - 54)
        return QByteArray();
    const quint32 pixelBytes = quint32(rowBytes * rgb.height());
    QByteArray out;
    out.reserve(int(54 + pixelBytes));
    out.append("BM", 2);
    appendLittleEndian<quint32>(out, 54 + pixelBytes);
    appendLittleEndian<quint32>(out, 0);
    appendLittleEndian<quint32>(out, 54);
    appendLittleEndian<quint32>(out, 40);
    appendLittleEndian<qint32>(out, rgb.width());
    appendLittleEndian<qint32>(out, rgb.height());
    appendLittleEndian<quint16>(out, 1);
    appendLittleEndian<quint16>(out, 24);
    appendLittleEndian<quint32>(out, 0);
    appendLittleEndian<quint32>(out, pixelBytes);
    appendLittleEndian<qint32>(out, picture.dotsPerMeterX());
    appendLittleEndian<qint32>(out, picture.dotsPerMeterY());
    appendLittleEndian<quint32>(out, 0);
    appendLittleEndian<quint32>(out, 0);
    QByteArray row(int(rowBytes), '\0');
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar *source = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            row[x * 3] = char(source[x * 3 + 2]);
            row[x * 3 + 1] = char(source[x * 3 + 1]);
            row[x * 3 + 2] = char(source[x * 3]);
        }
        out.append(row);
    }
    return out;
}

QByteArray encodeJpeg(const QImage &picture)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    JpegImageHandler handler;
    handler.setDevice(&buffer);
    // A copy is no place to lose detail: full quality keeps the colour at
    // full resolution too.
    handler.setOption(QImageIOHandler::Quality, 100);
    if (!handler.write(picture))
        out.clear();
    return out;
}

QByteArray encode(const QImage &picture, const QString &mimeType)
{
    if (mimeType == QLatin1String("image/jpeg"))
        return encodeJpeg(picture);
    if (mimeType == QLatin1String("image/bmp"))
        return encodeBmp(picture);
    QString error;
    const QByteArray png = EncodeImageOutput(picture, "png", 100, false, &error);
    if (png.isEmpty())
        qWarning().noquote() << "[PictureMimeData] PNG encoding failed:" << error;
    return png;
}

} // namespace

PictureMimeData::PictureMimeData(const QImage &picture)
    : m_picture(picture)
{
}

QStringList PictureMimeData::pictureTypes()
{
    return {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/bmp")};
}

bool PictureMimeData::hasFormat(const QString &mimeType) const
{
    if (m_picture.isNull())
        return QMimeData::hasFormat(mimeType);
    return mimeType == kQtImageType || pictureTypes().contains(mimeType) || QMimeData::hasFormat(mimeType);
}

QStringList PictureMimeData::formats() const
{
    // The Qt image type stays out of the list: the X clipboard would expand
    // it into every writable format.
    QStringList list = QMimeData::formats();
    if (m_picture.isNull())
        return list;
    for (const QString &type : pictureTypes())
        if (!list.contains(type))
            list << type;
    return list;
}

QVariant PictureMimeData::retrieveData(const QString &mimeType, QVariant::Type type) const
{
    if (m_picture.isNull())
        return QMimeData::retrieveData(mimeType, type);
    if (mimeType == kQtImageType)
        return m_picture;
    // Bytes set for a type (the PNG with its metadata) stand as they are.
    if (!pictureTypes().contains(mimeType) || QMimeData::formats().contains(mimeType))
        return QMimeData::retrieveData(mimeType, type);
    auto found = m_encoded.constFind(mimeType);
    if (found == m_encoded.constEnd()) {
        const QByteArray bytes = encode(m_picture, mimeType);
        if (bytes.isEmpty())
            qWarning().noquote() << "[PictureMimeData] Could not encode" << mimeType;
        found = m_encoded.insert(mimeType, bytes);
    }
    return *found;
}
