#include "zormultiscreenshot.h"

namespace ZorMultiScreenShot {

SelectMode SelectModeFromName(const QString &name)
{
    if (name == QLatin1String("free"))
        return SelectFree;
    if (name == QLatin1String("polygon"))
        return SelectPolygon;
    if (name == QLatin1String("window"))
        return SelectWindow;
    return SelectRect;
}

QString SelectModeName(SelectMode mode)
{
    switch (mode) {
    case SelectFree:
        return QStringLiteral("free");
    case SelectPolygon:
        return QStringLiteral("polygon");
    case SelectWindow:
        return QStringLiteral("window");
    case SelectRect:
        break;
    }
    return QStringLiteral("rect");
}

} // namespace ZorMultiScreenShot
