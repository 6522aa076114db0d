#include "zorscreenstreamer.h"

#include "screencaptureprotection.h"
#include "zorscreenmanager.h"

ZorScreenStreamer::ZorScreenStreamer(int, QRect area, bool withCursor) : m_area(area), m_withCursor(withCursor) {}

ZorScreenStreamer::~ZorScreenStreamer() = default;

void ZorScreenStreamer::captureTo(QImage &image)
{
    image = ZorScreenManager::instance()->grabScreen(m_area, m_withCursor).toImage();
    if (!image.isNull())
        return;
    // A lost frame counts as a failed capture, so a broken capture path is
    // paused by the guard instead of being retried every tick.
    ZorCaptureScope report(ScreenCaptureProtection::Capture, "ZorScreenStreamer::captureTo");
    report.setSuccess(false);
}

void ZorScreenStreamer::updateArea(QRect area)
{
    m_area = area;
}
