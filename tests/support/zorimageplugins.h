#pragma once

// The image format plug-ins mapped into this process, by file name, read
// from /proc/self/maps.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace ZorImagePlugins {

inline QStringList loaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    QStringList names;
    const QRegularExpression plugin(QStringLiteral("/imageformats/([^/\\s]+)$"));
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = plugin.match(QString::fromLocal8Bit(line.trimmed()));
        if (match.hasMatch() && !names.contains(match.captured(1)))
            names << match.captured(1);
    }
    return names;
}

} // namespace ZorImagePlugins
