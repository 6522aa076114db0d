#pragma once

#include "zorocr2_export.h"

#include <QByteArray>
#include <QString>

namespace ZorOcr {

// Digest names of the packed models the build puts into the model folder
// (PP-OCRv4 detection; PP-OCRv4 recognition with its character table).
constexpr const char kDetModelFile[] = "25bf846b25fc8937bc6b82df25439616.bin";
constexpr const char kDefaultRecModelFile[] = "b4362bcea579b81c7907adf9eb0624bb.bin";

// getDecFileData, but a missing or empty file throws "Model file missing: <name>".
ZOROCR2_TESTS_EXPORT QByteArray readModelBytes(const QString &filePath);

} // namespace ZorOcr
