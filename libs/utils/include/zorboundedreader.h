#pragma once

// Reads variants from untrusted bytes in the form QDataStream writes them.
// Qt's own readers reserve whatever a count claims and walk it to the end, so
// a few hostile bytes abort the process or keep it busy. This reader checks every count against the bytes left, limits
// nesting and accepts only plain value types: numbers, text, bytes, text
// lists, points, sizes, lines, rectangles, colours, ids, finite transforms,
// dates, times and date-times (not in a named zone), pens and brushes without textures, fonts, the registered "QPainterPath",
// lists of finite points (named "QVector<QPointF>", as Qt writes them, or
// "QPointFVec"), and nested variant lists, maps and hashes. Anything else
// reads as a failure.

#include "zorutils_export.h"

#include <QByteArray>
#include <QDataStream>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace ZorBoundedReader {

constexpr int kDefaultVersion = QDataStream::Qt_DefaultCompiledVersion;

// A QVariantMap or QVariantList as QDataStream writes it; empty when the
// bytes are not one.
ZORUTILS_EXPORT QVariantMap readVariantMap(const QByteArray &bytes, int version = kDefaultVersion);
ZORUTILS_EXPORT QVariantList readVariantList(const QByteArray &bytes, int version = kDefaultVersion);

// One streamed QVariant; false (and value untouched) when the bytes are not
// one of the accepted types. Bytes after the variant are ignored, as Qt does.
ZORUTILS_EXPORT bool readVariant(const QByteArray &bytes, int version, QVariant *value);

// Qt 5.15's form of a map: the count, then the entries from the last key to
// the first. The build leaves out Qt's deprecated parts, which turns the
// order of Qt's own map writer around; readers take either order.
ZORUTILS_EXPORT void writeVariantMap(QDataStream &stream, const QVariantMap &map);

class Reader;

// Reads a record of several fields in turn. Each read returns false once the
// bytes do not hold what is asked for; later reads then fail too.
class ZORUTILS_EXPORT ZorBoundedStream
{
public:
    explicit ZorBoundedStream(const QByteArray &bytes, int version = kDefaultVersion);
    ~ZorBoundedStream();

    bool ok() const;
    bool atEnd();
    bool readVariantMap(QVariantMap *out);
    bool readString(QString *out);
    // A count of entries taking at least minBytesEach bytes each, checked
    // against the bytes left.
    bool readCount(quint32 *n, qint64 minBytesEach);
    bool readInt32(qint32 *value);
    bool readInt64(qint64 *value);

private:
    std::unique_ptr<Reader> d;
};

} // namespace ZorBoundedReader
