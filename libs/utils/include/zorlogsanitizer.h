#pragma once

// Log-safe descriptions of paths, identifiers and texts. Every deliverable
// includes this header and compiles the helpers in, so nothing private
// (file names, account ids, URLs) ever reaches a log line in the clear.

#include <QDir>
#include <QFileInfo>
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
