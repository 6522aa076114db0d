#pragma once

// Log-safe descriptions of paths, identifiers and texts. Every deliverable
// includes this header and compiles the helpers in, so nothing private
// (file names, account ids, URLs) ever reaches a log line in the clear.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace ZorLogSanitizer {
namespace Detail {

inline void fnv1aMix(std::uint64_t &hash, std::uint8_t byte)
{
    hash ^= byte;
    hash *= 0x100000001b3ULL;
}

inline void fnv1aMixInt64(std::uint64_t &hash, std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        fnv1aMix(hash, static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline void fnv1aMixUnits(std::uint64_t &hash, const QChar *units, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        const ushort unit = units[i].unicode();
        fnv1aMix(hash, static_cast<std::uint8_t>(unit & 0xff));
        fnv1aMix(hash, static_cast<std::uint8_t>(unit >> 8));
    }
}

// 64-bit FNV-1a over the length and the UTF-16 units; long texts hash their
// first and last 4096 units and the count left out, so hashing stays cheap.
inline QString HashForLog(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("empty");
    constexpr qsizetype kLongText = 8192;
    constexpr qsizetype kEdge = 4096;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const qsizetype length = text.size();
    fnv1aMixInt64(hash, length);
    if (length > kLongText) {
        fnv1aMixUnits(hash, text.constData(), kEdge);
        fnv1aMixInt64(hash, length - kLongText);
        fnv1aMixUnits(hash, text.constData() + length - kEdge, kEdge);
    } else {
        fnv1aMixUnits(hash, text.constData(), length);
    }
    return QStringLiteral("%1").arg(static_cast<qulonglong>(hash), 16, 16, QLatin1Char('0'));
}

inline void fnv1aMixBytes(std::uint64_t &hash, const char *bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        fnv1aMix(hash, static_cast<std::uint8_t>(bytes[i]));
}

// The same hash over bytes: length, then the content (edges of long buffers).
inline QString HashForLog(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("empty");
    constexpr qsizetype kLongData = 8192;
    constexpr qsizetype kEdge = 4096;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const qsizetype length = bytes.size();
    fnv1aMixInt64(hash, length);
    if (length > kLongData) {
        fnv1aMixBytes(hash, bytes.constData(), kEdge);
        fnv1aMixInt64(hash, length - kLongData);
        fnv1aMixBytes(hash, bytes.constData() + length - kEdge, kEdge);
    } else {
        fnv1aMixBytes(hash, bytes.constData(), length);
    }
    return QStringLiteral("%1").arg(static_cast<qulonglong>(hash), 16, 16, QLatin1Char('0'));
}

// A literal is text: the QString form.
inline QString HashForLog(const char *text)
{
    return HashForLog(QString::fromUtf8(text));
}

} // namespace Detail

inline QString SafePathForLog(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("empty");
    const QString cleaned = QDir::cleanPath(path);
    const QFileInfo info(cleaned);
    const QString name = info.fileName().isEmpty() ? cleaned : info.fileName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("none") : info.suffix();
    return QStringLiteral("nameHash=%1 suffix=%2 pathHash=%3")
        .arg(Detail::HashForLog(name), suffix, Detail::HashForLog(cleaned));
}

inline QString SafeIdForLog(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("idHash=%1 length=%2").arg(Detail::HashForLog(id)).arg(id.size());
}

inline QString SafeIdForLog(const char *id)
{
    return SafeIdForLog(QString::fromUtf8(id));
}

// Fingerprint and size of an identifier held as bytes (a machine id).
inline QString SafeIdForLog(const QByteArray &id)
{
    if (id.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("idHash=%1 byteSize=%2").arg(Detail::HashForLog(id)).arg(id.size());
}

// Number of keys and a fingerprint of the key names and value types of a
// JSON object (a server answer), never its values.
inline QString SafeJsonObjectForLog(const QJsonObject &object)
{
    QString shape;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        shape += it.key() + QLatin1Char(':') + QString::number(static_cast<int>(it.value().type())) + QLatin1Char('\n');
    return QStringLiteral("keyCount=%1 shapeHash=%2").arg(object.size()).arg(Detail::HashForLog(shape));
}

// Length and fingerprint of a text (messages, server answers), never the text.
inline QString SafeTextForLog(const QString &text)
{
    return QStringLiteral("charSize=%1 textHash=%2").arg(QString::number(text.size()), Detail::HashForLog(text));
}

// Scheme, host and port of a URL with fingerprints of its path and of the
// whole URL; user, password, path, query and fragment never appear.
inline QString SafeUrlForLog(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("urlHash=%1 valid=false").arg(Detail::HashForLog(url.toString()));
    const QString host = url.host(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    return QStringLiteral("scheme=%1 host=%2 port=%3 pathHash=%4 urlHash=%5")
        .arg(url.scheme(), host.isEmpty() ? QStringLiteral("none") : host,
             url.port() < 0 ? QStringLiteral("none") : QString::number(url.port()),
             Detail::HashForLog(path), Detail::HashForLog(url.toString()));
}

inline QString SafeUrlForLog(const QString &url)
{
    if (url.isEmpty())
        return QStringLiteral("empty");
    return SafeUrlForLog(QUrl::fromUserInput(url));
}

} // namespace ZorLogSanitizer
