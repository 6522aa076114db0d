#pragma once

#include "zorscreenmanager_export.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QRect>

#include <memory>

class ZorScreenGrabChannel;

// The pointer as a recorder sees it.
struct ZorStreamCursor
{
    QPoint position; // the hot spot, desktop coordinates
    QPoint hotSpot;  // within the image
    QImage image;
    QString hash;    // SHA-256 of the image's pixels
};

// Successive frames of one desktop area of device pixels for recording. Frames are QImages
// read on a display connection of the streamer's own where the back end has
// them, so a capture thread never waits for the program's other grabs.
// One thread at a time uses a streamer.
class ZORSCREENMANAGER_EXPORT ZorScreenStreamer
{
public:
    ZorScreenStreamer(int mode, QRect area, bool withCursor);
    ~ZorScreenStreamer();

    // A null image afterwards: no frame this time.
    void captureTo(QImage &image);
    // On the streamer's connection; false when the display does not tell.
    bool readCursor(ZorStreamCursor *cursor);
    bool hasFrameChanged() const { return true; }
    void updateArea(QRect area);
    QRect area() const { return m_area; }
    bool withCursor() const { return m_withCursor; }
    // Draw the cursor into frames from the next capture on.
    void setWithCursor(bool withCursor) { m_withCursor = withCursor; }

private:
    void openChannel();

    QRect m_area;
    bool m_withCursor = false;
    bool m_channelTried = false;
    std::unique_ptr<ZorScreenGrabChannel> m_channel;
};
