#pragma once

#include "zorscreenmanager_export.h"

#include <QImage>
#include <QRect>

// Successive frames of one desktop area for recording; every frame is one
// desktop grab.
class ZORSCREENMANAGER_EXPORT ZorScreenStreamer
{
public:
    ZorScreenStreamer(int mode, QRect area, bool withCursor);
    ~ZorScreenStreamer();

    // A null image afterwards: no frame this time.
    void captureTo(QImage &image);
    bool hasFrameChanged() const { return true; }
    void updateArea(QRect area);
    QRect area() const { return m_area; }

private:
    QRect m_area;
    bool m_withCursor = false;
};
