#include "zorsolidpng.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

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

// Raw deflate blocks of the bytes, none of them the last, ended by a full
// flush: they decode on their own after any blocks before them.
QByteArray rawDeflateBlocks(const QByteArray &bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray compressed;
    QByteArray buffer(1 << 16, '\0');
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        deflate(&stream, Z_FULL_FLUSH);
        compressed.append(buffer.constData(), buffer.size() - int(stream.avail_out));
    } while (stream.avail_out == 0);
    deflateEnd(&stream);
    return compressed;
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
    // Every row is the same, so a band of rows is compressed once, closed
    // with a full flush (nothing after it refers back into it), and repeated:
    // making a 20000 x 20000 file takes milliseconds instead of deflating
    // 1.2 GB, which a busy machine stretches past a client's time-out.
    const int height = std::max(0, size.height());
    const int bandRows = std::clamp(int((4 << 20) / row.size()), 1, std::max(1, height));
    const QByteArray band = row.repeated(bandRows);
    const QByteArray rest = row.repeated(height % bandRows);
    QByteArray compressed("\x78\xda", 2); // zlib header: deflate, 32 KiB window, best compression
    const QByteArray compressedBand = rawDeflateBlocks(band);
    for (int i = 0; i < height / bandRows; ++i)
        compressed.append(compressedBand);
    if (!rest.isEmpty())
        compressed.append(rawDeflateBlocks(rest));
    compressed.append("\x03\x00", 2); // the last block, empty
    const uLong empty = adler32(0, nullptr, 0);
    const uLong bandSum = adler32(empty, reinterpret_cast<const Bytef *>(band.constData()), uInt(band.size()));
    uLong sum = empty;
    for (int i = 0; i < height / bandRows; ++i)
        sum = adler32_combine(sum, bandSum, band.size());
    sum = adler32(sum, reinterpret_cast<const Bytef *>(rest.constData()), uInt(rest.size()));
    uchar trailer[4];
    qToBigEndian(quint32(sum), trailer);
    compressed.append(reinterpret_cast<const char *>(trailer), 4);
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
