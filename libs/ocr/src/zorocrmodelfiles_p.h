#pragma once

#include "zorocr2_export.h"

#include <QByteArray>
#include <QString>

namespace ZorOcr {

// Digest names of the packed models the build puts into the model folder
// (PP-OCRv4 detection; PP-OCRv4 recognition with its character table), both
// rewritten by scripts/fuse-ocr-model.py.
constexpr const char kDetModelFile[] = "57c4fac87c5314ae1086a6a1dc9c6fc8.bin";
// PP-OCRv4 detection in 8 bits (scripts/quantize-ocr-model.py), about twice
// as fast. Not read yet: its box edges move by a pixel or two, which changes
// the spaces read on some lines (one line of the mixed Chinese and English
// screens, the kept results of the engine's own test pictures).
constexpr const char kInt8DetModelFile[] = "eb3405569236e6dcc5d7a29646f91318.bin";
constexpr const char kDefaultRecModelFile[] = "affe35e538edd529cb9c2b90442ac833.bin";

// getDecFileData, but a missing or empty file throws "Model file missing: <name>".
ZOROCR2_TESTS_EXPORT QByteArray readModelBytes(const QString &filePath);

} // namespace ZorOcr
