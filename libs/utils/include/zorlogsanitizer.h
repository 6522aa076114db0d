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
#include <QStringList>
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

inline void fnv1aMixBytes(std::uint64_t &hash, const char *bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        fnv1aMix(hash, static_cast<std::uint8_t>(bytes[i]));
}

// Feeds the length, then the content; long inputs feed their first and last
// 4096 units and the count left out, so hashing stays cheap.
// mixRange(hash, from, count) mixes count units from position from.
template <class MixRange>
inline void fnv1aFeedEdges(std::uint64_t &hash, qsizetype length, MixRange mixRange)
{
    constexpr qsizetype kLong = 8192;
    constexpr qsizetype kEdge = 4096;
    fnv1aMixInt64(hash, length);
    if (length > kLong) {
        mixRange(hash, 0, kEdge);
        fnv1aMixInt64(hash, length - kLong);
        mixRange(hash, length - kEdge, kEdge);
    } else {
        mixRange(hash, 0, length);
    }
}

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;

inline QString hashText(std::uint64_t hash)
{
    return QStringLiteral("%1").arg(static_cast<qulonglong>(hash), 16, 16, QLatin1Char('0'));
}

// 64-bit FNV-1a of the edge feed as 16 hexadecimal digits; "empty" for no content.
template <class MixRange>
inline QString fnv1aHashForLog(qsizetype length, MixRange mixRange)
{
    if (length == 0)
        return QStringLiteral("empty");
    std::uint64_t hash = kFnvOffsetBasis;
    fnv1aFeedEdges(hash, length, mixRange);
    return hashText(hash);
}

// The text feed: the length in UTF-16 units, then the units, low byte first.
inline void UpdateFnv1a64(std::uint64_t &hash, const QString &text)
{
    fnv1aFeedEdges(hash, text.size(), [&text](std::uint64_t &h, qsizetype from, qsizetype count) {
        fnv1aMixUnits(h, text.constData() + from, count);
    });
}

// Over UTF-16 code units, each low byte first.
inline QString HashForLog(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("empty");
    std::uint64_t hash = kFnvOffsetBasis;
    UpdateFnv1a64(hash, text);
    return hashText(hash);
}

// Over bytes.
inline QString HashForLog(const QByteArray &bytes)
{
    return fnv1aHashForLog(bytes.size(), [&bytes](std::uint64_t &hash, qsizetype from, qsizetype count) {
        fnv1aMixBytes(hash, bytes.constData() + from, count);
    });
}

// A literal is text: the QString form.
inline QString HashForLog(const char *text)
{
    return HashForLog(QString::fromUtf8(text));
}

// The entry count, then every entry's text feed; lists over 256 entries feed
// their first and last 128 and the count left out.
inline QString HashListForLog(const QStringList &list)
{
    if (list.isEmpty())
        return QStringLiteral("empty");
    constexpr qsizetype kLongList = 256;
    constexpr qsizetype kEdge = 128;
    std::uint64_t hash = kFnvOffsetBasis;
    const qsizetype count = list.size();
    fnv1aMixInt64(hash, count);
    if (count > kLongList) {
        for (qsizetype i = 0; i < kEdge; ++i)
            UpdateFnv1a64(hash, list.at(i));
        fnv1aMixInt64(hash, count - kLongList);
        for (qsizetype i = count - kEdge; i < count; ++i)
            UpdateFnv1a64(hash, list.at(i));
    } else {
        for (const QString &entry : list)
            UpdateFnv1a64(hash, entry);
    }
    return hashText(hash);
}

// Key names, value types and nested key counts; values never enter the hash.
inline QString JsonObjectShapeHashForLog(const QJsonObject &object)
{
    if (object.isEmpty())
        return QStringLiteral("empty");
    std::uint64_t hash = kFnvOffsetBasis;
    fnv1aMixInt64(hash, object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        UpdateFnv1a64(hash, it.key());
        const QJsonValue value = it.value();
        fnv1aMix(hash, static_cast<std::uint8_t>(value.type()));
        fnv1aMixInt64(hash, value.isObject() ? value.toObject().size() : 0);
    }
    return hashText(hash);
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
    return QStringLiteral("keyCount=%1 shapeHash=%2")
        .arg(QString::number(object.size()), Detail::JsonObjectShapeHashForLog(object));
}

// Size and fingerprint of a byte buffer (a reply body, image bytes).
inline QString SafeDataForLog(const QByteArray &data)
{
    return QStringLiteral("byteSize=%1 dataHash=%2").arg(QString::number(data.size()), Detail::HashForLog(data));
}

// Count and fingerprint of a list of URLs or paths.
inline QString SafeUrlListForLog(const QStringList &list)
{
    if (list.isEmpty())
        return QStringLiteral("count=0");
    return QStringLiteral("count=%1 listHash=%2").arg(QString::number(list.size()), Detail::HashListForLog(list));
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
