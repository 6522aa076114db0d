#include "zoractionsbarfollow.h"

#include "actionsbar.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"

#include <QDebug>

void AdjustActionBarByFllowRect(ActionsBar *bar, QRect followRect, QPoint screenOffset, bool useAvailableGeometry)
{
    if (!bar)
        return;
    const QRect globalRect = followRect.translated(screenOffset);
    // Inclusive edges: the centre of a 1-pixel rectangle is that pixel.
    const QPoint centre((globalRect.left() + globalRect.right()) / 2, (globalRect.top() + globalRect.bottom()) / 2);
    // Not the screen under the centre: a rectangle across two screens of
    // different sizes may have its centre on the one holding less of it.
    ZorScreen screen = ZorScreenManager::instance()->screenHoldingMost(globalRect);
    if (!screen)
        screen = ZorScreenManager::instance()->primaryScreen();
    if (!screen) {
        qWarning().noquote() << "[RectUtils::AdjustActionBarByFllowRect] Failed to resolve screen"
                             << "targetRect:" << followRect << "screenOffset:" << screenOffset
                             << "globalRect:" << globalRect;
        return;
    }
    const QRect screenRect = useAvailableGeometry ? screen.availableGeometry() : screen.geometry();
    bar->resetPixelRatio(float(getPixelRatio(centre)));
    bar->updateLimitRefRectGlobal(screenRect);
    bar->updatePrimaryRefRectGlobal(globalRect);
}
