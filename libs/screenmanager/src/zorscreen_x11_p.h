#pragma once

#include "zorscreenbackend_p.h"

#include <QList>

#include <memory>

// Native back end: RandR monitors, grabs of the root window on a connection
// of our own (MIT-SHM where available).
class ZorScreenX11 : public ZorScreenBackend
{
public:
    QImage grabWindowImage(int x, int y, int width, int height) override;
    QImage grabWindowImage(int x, int y, int width, int height, ZorScreenGrabChannel *channel) override;
    std::unique_ptr<ZorScreenGrabChannel> openChannel() const override;
    void prepareGrab() override;
    void mapGrabAhead() override;
    void releaseGrab() override;
    QImage grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel) override;

    static QList<std::shared_ptr<ZorScreenBackend>> enumScreens();

    QRect nativeGeometry; // device pixels on the root window
    qreal devicePixelRatio = 1.0;

private:
    QImage grabNative(const QRect &native, qreal ratio, ZorScreenGrabChannel *channel);
};
