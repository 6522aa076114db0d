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

// 64-bit FNV-1a over the length and the content; long inputs hash their
// first and last 4096 units and the count left out, so hashing stays cheap.
// mixRange(hash, from, count) mixes count units from position from.
template <class MixRange>
inline QString fnv1aHashForLog(qsizetype length, MixRange mixRange)
{
    if (length == 0)
        return QStringLiteral("empty");
    constexpr qsizetype kLong = 8192;
    constexpr qsizetype kEdge = 4096;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    fnv1aMixInt64(hash, length);
    if (length > kLong) {
        mixRange(hash, 0, kEdge);
        fnv1aMixInt64(hash, length - kLong);
        mixRange(hash, length - kEdge, kEdge);
    } else {
        mixRange(hash, 0, length);
    }
    return QStringLiteral("%1").arg(static_cast<qulonglong>(hash), 16, 16, QLatin1Char('0'));
}

// Over UTF-16 code units, each low byte first.
inline QString HashForLog(const QString &text)
{
    return fnv1aHashForLog(text.size(), [&text](std::uint64_t &hash, qsizetype from, qsizetype count) {
        fnv1aMixUnits(hash, text.constData() + from, count);
    });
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

// Number of URLs and one fingerprint of the whole list (the count, then each
// URL's length and units), never the URLs themselves.
inline QString SafeUrlListForLog(const QStringList &list)
{
    if (list.isEmpty())
        return QStringLiteral("count=0");
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    Detail::fnv1aMixInt64(hash, list.size());
    for (const QString &url : list) {
        Detail::fnv1aMixInt64(hash, url.size());
        Detail::fnv1aMixUnits(hash, url.constData(), url.size());
    }
    return QStringLiteral("count=%1 listHash=%2")
        .arg(QString::number(list.size()))
        .arg(static_cast<qulonglong>(hash), 16, 16, QLatin1Char('0'));
}

} // namespace ZorLogSanitizer
