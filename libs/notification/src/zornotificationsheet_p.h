#pragma once

#include <QFile>
#include <QString>

namespace ZorNotificationDetail {

// Developer override sheets below the working folder are read by debug
// builds only; a shipped build always uses its own resources.
inline QString sheetPath(const char *overrideFile, const char *resource)
{
#ifndef NDEBUG
    if (QFile::exists(QLatin1String(overrideFile)))
        return QLatin1String(overrideFile);
#else
    Q_UNUSED(overrideFile)
#endif
    return QLatin1String(resource);
}

} // namespace ZorNotificationDetail
