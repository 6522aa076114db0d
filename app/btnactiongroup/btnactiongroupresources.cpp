#include "btnactiongroupresources.h"

#include <QFileInfo>
#include <QtGlobal>

void InitBtnActionGroupResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zorbtnactiongroup);
        return true;
    }();
    Q_UNUSED(done)
}

QString BtnActionGroupStyleSheet(const QString &name)
{
#ifdef ZOR_DEVELOPER_QSS_DIR
    const QString developerCopy = QStringLiteral(ZOR_DEVELOPER_QSS_DIR "/") + name + QStringLiteral(".qss");
    if (QFileInfo::exists(developerCopy))
        return developerCopy;
#endif
    return QStringLiteral(":/qss/") + name;
}
