#include "zorauthresources_p.h"

#include <QFileInfo>

namespace ZorAuth {

QString styleSheetPath(const QString &name)
{
#ifndef NDEBUG
    const QString local = QStringLiteral("./ThirdParty/ZorAuthOS/res/") + name;
    if (QFileInfo(local).isFile())
        return local;
#endif
    return QStringLiteral(":/ZorAuthOS/qss/") + name;
}

} // namespace ZorAuth
