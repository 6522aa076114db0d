#pragma once

// The program's own windows over the long screenshot's rectangle, set aside
// while it captures: a pin, the desk-bar ball or a settings window laid over
// the scrolled window would otherwise be stitched into every frame and, not
// scrolling with the page, end the matching after a few lines.
//
// Invariant: the program's own windows are never in its pictures. Frames
// are grabbed only while every window of the program over the rectangle,
// but the long screenshot's own frame, mask, bar, strip and panels, is
// hidden; each comes back as it was once the capture stops, restarts or the
// long screenshot ends. The capture leaves out the ball and the magnifier
// on its own roads. Callers: LongShotWindow (beginShot, stops, teardown).

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class LongShotOwnWindows
{
public:
    // Hides the program's visible top-level windows whose device rectangle
    // meets captureDeviceRect, except those of keep and the mask overlays.
    LongShotOwnWindows(const QRect &captureDeviceRect, const QList<QWidget *> &keep);
    // Shows again what it hid.
    ~LongShotOwnWindows();
    LongShotOwnWindows(const LongShotOwnWindows &) = delete;
    LongShotOwnWindows &operator=(const LongShotOwnWindows &) = delete;

    bool hidAny() const { return !hidden.isEmpty(); }

private:
    QList<QPointer<QWidget>> hidden;
};
