#include "longshotresources.h"

#include <QtGlobal>

void initLongShotResources()
{
    Q_INIT_RESOURCE(longshot);
}
