#include "zortranslucency.h"

#include "zorcompositor.h"

#include <QWidget>

namespace ZorWidget {

bool TranslucencyAvailable()
{
    return ZorHasCompositor();
}

QRegion OpaqueBodyRegion(const QPainterPath &shape)
{
    const QRegion filled(shape.toFillPolygon().toPolygon(), Qt::WindingFill);
    // One pixel of erosion drops the edge pixels that antialiasing blends.
    return filled.intersected(filled.translated(1, 0))
        .intersected(filled.translated(-1, 0))
        .intersected(filled.translated(0, 1))
        .intersected(filled.translated(0, -1));
}

void ApplyBodyMask(QWidget *window, const QPainterPath &body, bool composited)
{
    if (!window)
        return;
    if (composited || body.isEmpty()) {
        if (!window->mask().isEmpty())
            window->clearMask();
        return;
    }
    const QRegion region = OpaqueBodyRegion(body);
    if (window->mask() != region)
        window->setMask(region);
}

void SetWindowOpacitySafe(QWidget *window, double opacity, bool composited)
{
    if (!window)
        return;
    if (composited) {
        window->setWindowOpacity(opacity);
        return;
    }
    if (opacity <= 0.0) {
        window->hide();
        return;
    }
    window->setWindowOpacity(1.0);
}

void PreparePopupWindow(QWidget *popup)
{
    if (!popup || popup->testAttribute(Qt::WA_WState_Created) || !popup->testAttribute(Qt::WA_TranslucentBackground))
        return;
    if (!TranslucencyAvailable())
        popup->setAttribute(Qt::WA_TranslucentBackground, false);
}

} // namespace ZorWidget
