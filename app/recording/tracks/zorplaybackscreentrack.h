#pragma once

// The screen video of a recording folder: picks the video file, opens a
// decoder (FFV1, else H.264 with a software fallback), maps logical frames
// onto the stored ones and decodes on demand, one frame per new index.

#include "zorplaybacktrack.h"

#include <QVector>

#include <memory>

struct ZorPlaybackScreenTrackPrivate;

class ZorPlaybackScreenTrack : public ZorPlaybackTrack
{
    Q_OBJECT

public:
    ZorPlaybackScreenTrack(const QString &trackDir, bool preferHardwareDecoding, double devicePixelRatio);
    ~ZorPlaybackScreenTrack() override;

    void setCurrentFrame(int logicFrame) override;
    void paint(QPainter *painter) override;
    int nextFrame() const override;

    int logicFrameCount() const;
    int decodedFrameCount() const;
    QVector<int> frameIndexes() const;
    // Makes the map at least count entries long.
    void ensureLogicalFrameCount(int count);
    void setUseImageFrames(bool on);
    bool reinitializeDecoder();
    void releaseResources();

    QString videoPath() const;
    // Frames decoded since construction (tests).
    int decodeCount() const;

private:
    std::unique_ptr<ZorPlaybackScreenTrackPrivate> d;
};
