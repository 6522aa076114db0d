#pragma once

#include "zorocr2_export.h"
#include "zormodelrunner.h"

#include <QByteArray>
#include <QString>

namespace ZorOcr {

// Digest names of the packed models the build puts into the model folder
// (PP-OCRv4 detection; PP-OCRv4 recognition with its character table), both
// rewritten by scripts/fuse-ocr-model.py.
constexpr const char kDetModelFile[] = "57c4fac87c5314ae1086a6a1dc9c6fc8.bin";
// PP-OCRv4 detection in 8 bits (scripts/quantize-ocr-model.py). Not read:
// on a processor without VNNI its box edges move by a pixel or two, which
// cuts descenders ("digit" read as "diqit"), splits a line or adds a space,
// so the document pages read worse than with the float model, for a
// detection stage at most a quarter faster there and on some sets no faster
// (bench_ocr's detection set compares the two).
constexpr const char kInt8DetModelFile[] = "eb3405569236e6dcc5d7a29646f91318.bin";
constexpr const char kDefaultRecModelFile[] = "affe35e538edd529cb9c2b90442ac833.bin";
// PP-OCRv4 recognition with its convolutional backbone in 8 bits, which
// recognition reads in place of the default model where both share a folder
// (see runnableRecModelPath). A quarter less work a line, and the same text
// as the float model: its first convolution stays float.
constexpr const char kInt8RecModelFile[] = "db6f5e2c29f4a9c91c3b4a11439a9cb2.bin";

// Whether the CPU has the VNNI dot products, with which ONNX Runtime's 8-bit
// convolutions sum exactly. Its other x86 path adds pairs of products in 16
// bits, which saturate: the 8-bit detection model's box edges move further.
ZOROCR2_TESTS_EXPORT bool cpuHasVnni();

// The file recognition reads for `filePath`: the 8-bit twin of the default
// model when it lies beside it, on every processor; `filePath` otherwise.
// Every road reads with the same model, so a pin's text is the text the
// recognition window shows for the same picture.
ZOROCR2_TESTS_EXPORT QString runnableRecModelPath(const QString &filePath);

// A model runner call that reads the packed model file: the runner reads
// and de-scrambles it only to make a session, which keeps a copy of its own,
// so the file's bytes are not held while the session waits for requests.
// A missing or empty file throws "Model file missing: <name>".
ZOROCR2_TESTS_EXPORT ZorModelRunner::Params modelFileCall(const QString &filePath);

} // namespace ZorOcr
