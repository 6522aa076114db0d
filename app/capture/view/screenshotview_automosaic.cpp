// What the automatic mosaic tool needs of the capture: its state, its
// decoded codes, copy-and-close, and the mask kept out of output pictures.

#include "edititemautomosaic.h"
#include "markautomosaicconfig.h"
#include "screenshotedit.h"
#include "screenshotview.h"
#include "trigergraphiceditmanage.h"

void ScreenShotView::connectCaptureStatus(QObject *context, std::function<void(int)> onStatus)
{
    connect(this, &ScreenShotView::sigStatusChanged, context,
            [onStatus = std::move(onStatus)](ScreenShotStatus status) { onStatus(int(status)); });
}

bool ScreenShotView::runCopyAndClose()
{
    runAction(1);
    return true;
}

void ScreenShotEdit::prepareForOutputAction()
{
    if (!mEditManage || mEditManage->getCurrentEditTypeName() != MarkAutoMosaicConfig::name())
        return;
    for (QGraphicsItem *child : mEditManage->childItems()) {
        if (auto *automosaic = dynamic_cast<EditItemAutoMosaic *>(child))
            automosaic->hideMask();
    }
}
