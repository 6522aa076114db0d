#include "zorsolidpng.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace {

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    uchar length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(reinterpret_cast<const char *>(length), 4);
    const int start = png.size();
    png.append(type, 4);
    png.append(data);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + start), uInt(png.size() - start));
    uchar sum[4];
    qToBigEndian(quint32(crc), sum);
    png.append(reinterpret_cast<const char *>(sum), 4);
}

} // namespace

QByteArray zorSolidPng(const QSize &size, QRgb colour)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian(quint32(size.height()), reinterpret_cast<uchar *>(header.data() + 4));
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    appendChunk(png, "IHDR", header);

    QByteArray row(1 + 3 * size.width(), '\0');
    for (int x = 0; x < size.width(); ++x) {
        row[1 + 3 * x] = char(qRed(colour));
        row[2 + 3 * x] = char(qGreen(colour));
        row[3 + 3 * x] = char(qBlue(colour));
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    QByteArray compressed;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y <= size.height(); ++y) {
        const bool last = y == size.height();
        stream.next_in = reinterpret_cast<Bytef *>(last ? nullptr : row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

bool zorWriteSolidPng(const QString &path, const QSize &size, QRgb colour)
{
    const QByteArray png = zorSolidPng(size, colour);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}
