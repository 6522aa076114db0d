#include "btnactiongroupresources.h"

#include <QtGlobal>

void InitBtnActionGroupResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zorbtnactiongroup);
        return true;
    }();
    Q_UNUSED(done)
}
