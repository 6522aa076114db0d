#include "zorscreenstreamer.h"

#include "screencaptureprotection.h"
#include "zorcursor_x11_p.h"
#include "zorscreenbackend_p.h"
#include "zorscreenmanager.h"

ZorScreenStreamer::ZorScreenStreamer(int, QRect area, bool withCursor) : m_area(area), m_withCursor(withCursor) {}

ZorScreenStreamer::~ZorScreenStreamer() = default;

// Opened on the thread that captures, on first use.
void ZorScreenStreamer::openChannel()
{
    if (m_channelTried)
        return;
    m_channelTried = true;
    m_channel = ZorScreenManager::instance()->openGrabChannel();
}

bool ZorScreenStreamer::readCursor(ZorStreamCursor *cursor)
{
    openChannel();
    const ZorCursorShot shot = ZorXFixesCursor::readOn(m_channel.get());
    if (shot.image.isNull())
        return false;
    cursor->position = shot.topLeft + shot.hotSpot;
    cursor->hotSpot = shot.hotSpot;
    cursor->image = shot.image;
    cursor->hash = shot.hash;
    return true;
}

void ZorScreenStreamer::captureTo(QImage &image)
{
    openChannel();
    image = ZorScreenManager::instance()->grabScreenDeviceImage(m_area, m_withCursor, m_channel.get());
    if (!image.isNull())
        return;
    // A frame lost to the program's other screen calls (a grab, a permission
    // check, a refresh of the screen list) is only skipped, and a failed read
    // has been reported by the screen itself. An area off every screen is a
    // broken capture path: it counts as a failed capture, so the guard pauses
    // it instead of it being retried every tick.
    for (const ZorScreen &screen : ZorScreenManager::instance()->screenList()) {
        if (screen.deviceGeometry().intersects(m_area))
            return;
    }
    ZorCaptureScope report(ScreenCaptureProtection::Capture, "ZorScreenStreamer::captureTo");
    report.setSuccess(false);
}

void ZorScreenStreamer::updateArea(QRect area)
{
    m_area = area;
}
