#pragma once

// H.264 MP4 recording behind a bounded queue: addFrame never blocks, it
// refuses (-1) while the queue is full. Frame k is stamped k at 1/fps.

#include "zoravcodec_export.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class ZORAVCODEC_EXPORT ZorAsyncEncoder
{
public:
    struct Params
    {
        QSize frameSize;
        int imageFormat = QImage::Format_ARGB32_Premultiplied;
        QString outputPath;
        int fps = 25;
        int quality = 80;
        bool hardwareAcceleration = false;
        int bitRateKbps = 0;     // 0: constant quality from `quality`
        int maxKeyInterval = 10; // frames
        int minKeyInterval = 10; // frames
        int threads = 4;         // libx264's threads
        bool fragmented = false; // frag_keyframe+empty_moov
    };

    explicit ZorAsyncEncoder(const Params &params);
    ~ZorAsyncEncoder();

    // -1: refused, offer again later; otherwise the frames now queued.
    int addFrame(int index, const QImage &image);
    bool isAllWorkersIdle() const;
    void requestClose();
    bool isClosed() const;
    // Closes and blocks until the file is complete.
    void waitForClosed();
    bool isValid() const;
    bool hasFailed() const;
    static constexpr int kQueueLimit = 8;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
