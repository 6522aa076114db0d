#include "longshotmask.h"

#include "longshotmaskoverlay.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

LongShotMask::LongShotMask(const QRect &deviceRect, int borderWidth) : captureRect(deviceRect)
{
    for (QScreen *screen : QGuiApplication::screens())
        overlays << new LongShotMaskOverlay(deviceRect, borderWidth, screen);
    if (overlays.isEmpty())
        overlays << new LongShotMaskOverlay(deviceRect, borderWidth);
}

LongShotMask::~LongShotMask()
{
    for (const QPointer<LongShotMaskOverlay> &overlay : overlays)
        delete overlay.data();
}

void LongShotMask::updateCaptureRect(const QRect &deviceRect)
{
    if (deviceRect == captureRect)
        return;
    captureRect = deviceRect;
    bool onAMonitor = false;
    for (const QPointer<LongShotMaskOverlay> &overlay : overlays) {
        if (!overlay)
            continue;
        overlay->updateCaptureRect(deviceRect);
        onAMonitor = onAMonitor || overlay->rect().intersects(overlay->localCaptureRect());
    }
    if (shown)
        show();
    if (!onAMonitor)
        qWarning().noquote() << "[LongShotMask::updateCaptureRect] Capture rect on no monitor:" << rectText(deviceRect);
}

void LongShotMask::show()
{
    shown = true;
    for (const QPointer<LongShotMaskOverlay> &overlay : overlays) {
        if (overlay)
            overlay->setVisible(!overlay->shapeRegion().isEmpty());
    }
}

void LongShotMask::hide()
{
    shown = false;
    for (const QPointer<LongShotMaskOverlay> &overlay : overlays) {
        if (overlay)
            overlay->hide();
    }
}
