#pragma once

// One monitor's part of the long screenshot's mask (LongShotMask): an
// always-on-top, click-through window over that monitor that marks the
// capture rectangle with a border just outside it and, with a compositor,
// dims the rest of the monitor. The rectangle is held in device pixels, so
// the window leaves out exactly the pixels grabbed at the monitor's own
// ratio: grabs of them see only the application below.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class QScreen;

class LongShotMaskOverlay : public QWidget
{
    Q_OBJECT
public:
    // Over screen (the primary one when null).
    LongShotMaskOverlay(const QRect &captureDeviceRect, int borderWidth, QScreen *screen = nullptr);

    void updateCaptureRect(const QRect &deviceRect);
    void setBorderWidth(int width);
    QRect getCaptureRect() const { return captureRect; }
    // The capture rectangle in this window's coordinates, out to whole
    // logical pixels, so no device pixel of it is covered.
    QRect localCaptureRect() const;
    // The window's shape for the overlay's geometry: the monitor minus the
    // rectangle with a compositor, only the border ring without one (the
    // X server would show the translucent rest black); empty without a
    // compositor when the rectangle is on another monitor.
    QRegion shapeRegion() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMask();

    QPointer<QScreen> screen;
    QRect captureRect;
    int borderWidth;
    QColor maskColor;
    QColor borderColor;
    bool dims;
};
