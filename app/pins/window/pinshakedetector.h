#pragma once

// Detects a horizontal back-and-forth drag of a pin: five or more strokes of
// at least the threshold within 600 ms, then nothing for 1000 ms.

#include <QList>
#include <QPoint>

class PinShakeDetector
{
public:
    static constexpr qint64 kWindowMs = 600;
    static constexpr qint64 kCooldownMs = 1000;
    static constexpr int kStrokes = 5;

    // One window move at `nowMs`; true when it completes a shake.
    bool addMove(const QPoint &pos, qint64 nowMs, int threshold);

private:
    QList<QPoint> m_positions;
    QList<qint64> m_times;
    qint64 m_lastDetection = 0;
};
