#pragma once

// Writes a small GIF of the test's own: a logical screen of any size and
// frames of any size, each frame's data one pixel (the reader fills the
// rest). A few bytes name canvases of up to 65535 x 65535.

#include <QByteArray>
#include <QSize>
#include <QVector>

namespace ZorHostileGif {

inline QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xff);
    bytes[1] = char((value >> 8) & 0xff);
    return bytes;
}

// One frame of `size` at the origin: its descriptor, then one pixel's LZW
// data (clear, index 0, end in 3-bit codes) and the block terminator.
inline QByteArray frame(const QSize &size)
{
    QByteArray out;
    out += "\x21\xf9\x04";
    out += QByteArray("\x04\x0a\x00\x00\x00", 5); // keep the frame, 100 ms, no transparency
    out += ',';
    out += le16(0) + le16(0) + le16(size.width()) + le16(size.height());
    out += '\0';
    out += QByteArray("\x02\x02\x44\x01\x00", 5);
    return out;
}

// A GIF89a of `screen` with the frames given, looping forever.
inline QByteArray write(const QSize &screen, const QVector<QSize> &frames)
{
    QByteArray out("GIF89a");
    out += le16(screen.width()) + le16(screen.height());
    out += QByteArray("\x80\x00\x00", 3); // a global table of two colours
    out += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    out += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QSize &size : frames)
        out += frame(size);
    out += ';';
    return out;
}

// `count` frames of `size`.
inline QByteArray write(const QSize &screen, int count, const QSize &size = QSize(1, 1))
{
    return write(screen, QVector<QSize>(count, size));
}

} // namespace ZorHostileGif
