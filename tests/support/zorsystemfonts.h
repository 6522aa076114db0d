#pragma once

// Whether this process has read the system's font list: fontconfig maps its
// caches of the font folders (from /proc/self/maps) the first time a font
// database or a font match is asked for, and keeps them mapped.

#include <QFile>

namespace ZorSystemFonts {

inline bool listRead()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/fontconfig/") && line.contains(".cache-"))
            return true;
    }
    return false;
}

} // namespace ZorSystemFonts
