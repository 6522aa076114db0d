#pragma once

#include "zorocr2_export.h"

#include <QByteArray>
#include <QString>

namespace ZorOcr {

// Digest names of the packed models the build puts into the model folder,
// all rewritten by scripts/fuse-ocr-model.py. Detection reads with PP-OCRv4
// detection in 8 bits (scripts/quantize-ocr-model.py): it finds the same
// lines as the float model in about half the time. The float model stays
// beside it to compare against. Recognition stays float (PP-OCRv4 with its
// character table): in 8 bits it misread four times as many characters.
constexpr const char kDetModelFile[] = "eb3405569236e6dcc5d7a29646f91318.bin";
constexpr const char kFloatDetModelFile[] = "57c4fac87c5314ae1086a6a1dc9c6fc8.bin";
constexpr const char kDefaultRecModelFile[] = "affe35e538edd529cb9c2b90442ac833.bin";

// getDecFileData, but a missing or empty file throws "Model file missing: <name>".
ZOROCR2_TESTS_EXPORT QByteArray readModelBytes(const QString &filePath);

} // namespace ZorOcr
