#include "zorscreenstreamer.h"

#include "screencaptureprotection.h"
#include "zorscreenbackend_p.h"
#include "zorscreenmanager.h"

ZorScreenStreamer::ZorScreenStreamer(int, QRect area, bool withCursor) : m_area(area), m_withCursor(withCursor) {}

ZorScreenStreamer::~ZorScreenStreamer() = default;

void ZorScreenStreamer::captureTo(QImage &image)
{
    ZorScreenManager *manager = ZorScreenManager::instance();
    // Opened on the thread that captures, on first use.
    if (!m_channelTried) {
        m_channelTried = true;
        m_channel = manager->openGrabChannel();
    }
    image = manager->grabScreenImage(m_area, m_withCursor, m_channel.get());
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
