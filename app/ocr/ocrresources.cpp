#include "ocrresources.h"

#include <QtGlobal>

void InitOcrUiResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zorocrui);
        return true;
    }();
    Q_UNUSED(done)
}
