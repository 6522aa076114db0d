#pragma once

// The always-on-top, click-through window over the whole desktop that marks
// the capture rectangle of a long screenshot: a border just outside it and,
// with a compositor, the rest of the desktop dimmed. The rectangle itself is
// never part of the window, so grabs of it see only the application below.

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QWidget>

class LongShotMaskOverlay : public QWidget
{
    Q_OBJECT
public:
    LongShotMaskOverlay(const QRect &captureRect, int borderWidth);

    void updateCaptureRect(const QRect &rect);
    void setBorderWidth(int width);
    QRect getCaptureRect() const { return captureRect; }
    // The window's shape for the overlay's geometry: the desktop minus the
    // rectangle with a compositor, only the border ring without one (the
    // X server would show the translucent rest black).
    QRegion shapeRegion() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMask();

    QRect captureRect;
    int borderWidth;
    QColor maskColor;
    QColor borderColor;
    bool dims;
};
