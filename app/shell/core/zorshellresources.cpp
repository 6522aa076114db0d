#include "zorshellresources.h"

#include <QtGlobal>

static void initResourcesOnce()
{
    Q_INIT_RESOURCE(shell);
}

void initShellResources()
{
    static const bool done = [] {
        initResourcesOnce();
        return true;
    }();
    Q_UNUSED(done)
}
