#pragma once

// The 16-byte key that scrambles the first 16 KiB of every model file. The
// build's model packer and the engine share it; it only keeps the files from
// being plain ONNX and guards nothing secret.

#include <QByteArray>

namespace ZorOcr {

constexpr int kModelScrambledBytes = 16384;

inline QByteArray modelFileKey()
{
    static const char key[16] = { 'Z', 'o', 'r', 'b', 'e', 'l', '-', 'O', 'C', 'R', '-', 'm', 'o', 'd', 'e', 'l' };
    return QByteArray(key, 16);
}

} // namespace ZorOcr
