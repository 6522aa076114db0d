#include "pinshakedetector.h"

#include <cstdlib>

bool PinShakeDetector::addMove(const QPoint &pos, qint64 nowMs, int threshold)
{
    if (nowMs - m_lastDetection < kCooldownMs)
        return false;
    m_positions.append(pos);
    m_times.append(nowMs);
    while (!m_times.isEmpty() && nowMs - m_times.first() > kWindowMs) {
        m_times.removeFirst();
        m_positions.removeFirst();
    }
    if (m_positions.size() < 3)
        return false;

    int strokes = 0;
    int direction = 0;
    int length = 0;
    for (int i = 1; i < m_positions.size(); ++i) {
        const int dx = m_positions[i].x() - m_positions[i - 1].x();
        if (dx == 0)
            continue;
        const int dir = dx > 0 ? 1 : -1;
        if (dir != direction) {
            if (direction != 0 && length >= threshold)
                ++strokes;
            direction = dir;
            length = 0;
        }
        length += std::abs(dx);
    }
    if (direction != 0 && length >= threshold)
        ++strokes;
    if (strokes < kStrokes)
        return false;
    m_positions.clear();
    m_times.clear();
    m_lastDetection = nowMs;
    return true;
}
