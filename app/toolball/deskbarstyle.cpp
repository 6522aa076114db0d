#include "deskbarstyle.h"

#include "zorstyletheme.h"

#include <QWidget>

void ApplyDeskBarStyle(QWidget *widget, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorDesktopBar/qss/desktopbar.qss")};
    params.pixelRatio = ratio;
    ZorStyleTheme::instance()->appleStyleTo(widget, params);
}

QColor DeskBarShadowColor()
{
    return ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark ? QColor(255, 255, 255, 70)
                                                                       : QColor(0, 0, 0, 60);
}

QColor DeskBarThemeColor(const char *name)
{
    return ZorStyleTheme::instance()->color(QString::fromLatin1(name));
}
