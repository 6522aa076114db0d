#pragma once

// What the long screenshot takes from the desktop while it captures: the
// pixels of the region, synthetic wheel steps, the mouse position, the time,
// and where failures are reported. The program uses the real desktop; tests
// hand in a page that scrolls under the wheel and a clock they move.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class LongShotCapturePort
{
public:
    virtual ~LongShotCapturePort() = default;

    // False while the desktop may not be captured now.
    virtual bool captureAvailable() const = 0;
    // The device pixels of the region without the cursor; null when the
    // grab failed.
    virtual QImage grab(const QRect &deviceRect) = 0;
    // One wheel step of step points that scrolls the content towards its end.
    virtual void scroll(bool vertical, int step) = 0;
    // The device pixel under the pointer (zordevicepointer.h).
    virtual QPoint cursorPos() const = 0;
    // Milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;
    virtual void reportFailure(const QString &reason, const QString &action) = 0;
};
