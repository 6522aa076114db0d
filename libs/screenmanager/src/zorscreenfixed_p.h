#pragma once

#include "zorscreenbackend_p.h"
#include "zorscreentesting.h"

#include <QList>

#include <memory>

// A screen whose grabs cut from a fixed picture (test builds).
class ZorScreenFixed : public ZorScreenBackend
{
public:
    explicit ZorScreenFixed(const ZorFixedScreen &screen);
    QImage grabWindowImage(int x, int y, int width, int height) override;
    QImage grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel) override;

    // The list set by zorSetFixedScreens, empty when none is.
    static QList<std::shared_ptr<ZorScreenBackend>> enumScreens();

private:
    QImage m_picture;
};
