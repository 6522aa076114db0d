#pragma once

#include "zorstyletheme.h"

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

// Styles a window of this library with one sheet of the current theme.
inline void applySheet(QWidget *widget, const QString &path, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList(path);
    params.pixelRatio = ratio;
    params.addCommonQss = true;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(widget, params);
}

} // namespace ZorNotificationDetail
