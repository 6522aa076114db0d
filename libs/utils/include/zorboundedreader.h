#pragma once

// Reads variants from untrusted bytes in the form QDataStream writes them.
// Qt's own readers reserve whatever a count claims and walk it to the end, so
// a few hostile bytes abort the process or keep it busy. This reader checks every count against the bytes left, limits
// nesting and accepts only plain value types: numbers, text, bytes, text
// lists, points, sizes, lines, rectangles, colours, ids and nested variant
// lists, maps and hashes. Anything else reads as a failure.

#include "zorutils_export.h"

#include <QByteArray>
#include <QDataStream>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace ZorBoundedReader {

constexpr int kDefaultVersion = QDataStream::Qt_DefaultCompiledVersion;

// A QVariantMap or QVariantList as QDataStream writes it; empty when the
// bytes are not one.
ZORUTILS_EXPORT QVariantMap readVariantMap(const QByteArray &bytes, int version = kDefaultVersion);
ZORUTILS_EXPORT QVariantList readVariantList(const QByteArray &bytes, int version = kDefaultVersion);

// One streamed QVariant; false (and value untouched) when the bytes are not
// one of the accepted types. Bytes after the variant are ignored, as Qt does.
ZORUTILS_EXPORT bool readVariant(const QByteArray &bytes, int version, QVariant *value);

} // namespace ZorBoundedReader
