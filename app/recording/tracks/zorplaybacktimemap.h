#pragma once

// Times and frames of the playback window: n frames over D milliseconds.
// Products are 64-bit; divisions truncate.

#include <QtGlobal>

struct ZorPlaybackTimeMap
{
    int frames = 0;   // n
    qint64 duration = 0; // D

    bool valid() const { return frames > 0 && duration > 0; }
    int last() const { return frames - 1; }
    // f·D/last, and D for the last frame.
    qint64 timeOfFrame(int frame) const
    {
        if (!valid())
            return 0;
        return frame < last() ? qint64(frame) * duration / last() : duration;
    }
    // A time asked on the progress bar, and the resume frame of a trim start.
    int frameOfTime(qint64 ms) const { return valid() ? int(qBound<qint64>(0, ms * frames / duration, last())) : 0; }
    // A trim boundary.
    int frameOfBoundary(qint64 ms) const
    {
        return valid() ? int(qBound<qint64>(0, qint64(last()) * ms / duration, last())) : 0;
    }
};
