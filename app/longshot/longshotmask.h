#pragma once

// The long screenshot's mask over the whole desk: one LongShotMaskOverlay
// per monitor, each a window at that monitor's own ratio. One window over
// the union of the monitors' logical rectangles would be scaled by one
// monitor's ratio only: on a desk of mixed ratios it would miss parts of
// the others and draw the border over the pixels grabbed.
// Invariant: no window of the mask covers a device pixel of the capture
// rectangle, on any monitor at any ratio. Callers: LongShotWindow.

#include <QList>
#include <QPointer>
#include <QRect>

class LongShotMaskOverlay;

class LongShotMask
{
public:
    LongShotMask(const QRect &captureDeviceRect, int borderWidth);
    ~LongShotMask();
    LongShotMask(const LongShotMask &) = delete;
    LongShotMask &operator=(const LongShotMask &) = delete;

    void updateCaptureRect(const QRect &deviceRect);
    QRect getCaptureRect() const { return captureRect; }
    // Shows the parts that have something to show.
    void show();
    void hide();

private:
    QRect captureRect;
    bool shown = false;
    QList<QPointer<LongShotMaskOverlay>> overlays;
};
