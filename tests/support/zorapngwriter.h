#pragma once

// Writes a small animated PNG of the test's own: every frame encoded as a
// PNG by Qt, its image data moved into the animation chunks (fcTL, fdAT)
// with the given delays in milliseconds and the number of plays (0 forever).

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

namespace ZorApngWriter {

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// The IHDR data and the joined IDAT data of a PNG.
inline bool splitPng(const QByteArray &png, QByteArray *header, QByteArray *data)
{
    int at = 8;
    while (at + 12 <= png.size()) {
        const int length = int(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR")
            *header = png.mid(at + 8, length);
        else if (type == "IDAT")
            *data += png.mid(at + 8, length);
        at += 12 + length;
    }
    return !header->isEmpty() && !data->isEmpty();
}

inline bool write(const QString &path, const QList<QImage> &frames, const QList<int> &delaysMs, int plays)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    quint32 sequence = 0;
    for (int i = 0; i < frames.size(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!frames[i].convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
            return false;
        QByteArray header;
        QByteArray data;
        if (!splitPng(png, &header, &data))
            return false;
        if (i == 0) {
            out += chunk("IHDR", header);
            out += chunk("acTL", be32(quint32(frames.size())) + be32(quint32(plays)));
        }
        // Whole-canvas frames at (0, 0), delay in milliseconds, no disposal or blending.
        const QByteArray control = be32(sequence++) + be32(quint32(frames[i].width()))
                                   + be32(quint32(frames[i].height())) + be32(0) + be32(0)
                                   + be16(quint16(delaysMs.value(i))) + be16(1000) + QByteArray(1, '\0')
                                   + QByteArray(1, '\0');
        out += chunk("fcTL", control);
        if (i == 0)
            out += chunk("IDAT", data);
        else
            out += chunk("fdAT", be32(sequence++) + data);
    }
    out += chunk("IEND", QByteArray());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace ZorApngWriter
