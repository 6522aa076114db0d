#include "zorplaybacktrack.h"

ZorPlaybackTrack::ZorPlaybackTrack(const QString &name, const QString &path)
    : mName(name)
    , mPath(path)
{
}

ZorPlaybackTrack::~ZorPlaybackTrack() = default;
